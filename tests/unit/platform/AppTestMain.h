#pragma once

// A test main that runs the test object under the program's own application object, as the
// handlers and the error handling need it.
#include "Application.h"
#include "EngineStart.h"

#include <QtTest>

#define MAIDUO_APP_TEST_MAIN(TestObject)                                                                               \
    int main(int argc, char* argv[])                                                                                   \
    {                                                                                                                  \
        platform::Application::initialize(QStringLiteral("maiduo-tv-test"));                                           \
        platform::Application app(argc, argv);                                                                         \
        platform::startEngine(app);                                                                                    \
        app.setTitle(QStringLiteral("麦朵网络电视"));                                                                  \
        TestObject test;                                                                                               \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }
