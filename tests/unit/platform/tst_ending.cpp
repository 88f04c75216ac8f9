// How the program ends besides its exit command: termination signals (a logout, Ctrl+C, a
// closed terminal) and the session's end.
#include "AppTestMain.h"
#include "Form.h"
#include "TerminationSignals.h"

#include <QSignalSpy>

#include <csignal>

class tst_ending : public QObject {
    Q_OBJECT
private slots:
    void terminationSignalsReachTheEventLoop_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
        QTest::newRow("SIGHUP") << SIGHUP;
    }
    void terminationSignalsReachTheEventLoop()
    {
        QFETCH(int, signal);
        auto* signals_ = qApp->findChild<platform::TerminationSignals*>();
        QVERIFY(signals_);
        // Connected to terminate; only the delivery is looked at here, so the application
        // stays usable for the next case.
        QObject::disconnect(signals_, &platform::TerminationSignals::received, nullptr, nullptr);
        QSignalSpy received(signals_, &platform::TerminationSignals::received);
        std::raise(signal);
        QVERIFY(received.wait(5000));
        QVERIFY(!platform::Application::instance()->terminated());
    }

    // Last: the application is terminated afterwards.
    void sessionEndTerminatesWithoutClosingWindows()
    {
        platform::Form form;
        int closes = 0;
        form.OnClose = [&](QObject*, platform::CloseAction& a) {
            ++closes;
            a = platform::caNone;
        };
        form.show();
        QEvent quit(QEvent::Quit); // what the session manager's end becomes
        QCoreApplication::sendEvent(qApp, &quit);
        QVERIFY(platform::Application::instance()->terminated());
        QCOMPARE(closes, 0);
        QVERIFY(form.isVisible());
    }
};

MAIDUO_APP_TEST_MAIN(tst_ending)
#include "tst_ending.moc"
