// The browser engine's switches: gathered from every unit that wants one, after the user's own,
// each once, and written to the environment in one go before the engine reads them.
#include "EngineFlags.h"

#include <QtTest>

using platform::EngineFlags;

class tst_engineflags : public QObject {
    Q_OBJECT
private slots:
    void joined_data()
    {
        QTest::addColumn<QByteArray>("user");
        QTest::addColumn<QList<QByteArray>>("added");
        QTest::addColumn<QByteArray>("joined");
        QTest::newRow("program's only") << QByteArray() << QList<QByteArray>{"--lang=zh-CN", "--disable-gpu"}
                                        << QByteArray("--lang=zh-CN --disable-gpu");
        QTest::newRow("user's first") << QByteArray("  --proxy-server=x ") << QList<QByteArray>{"--disable-gpu"}
                                      << QByteArray("--proxy-server=x --disable-gpu");
        QTest::newRow("asked twice, once")
            << QByteArray() << QList<QByteArray>{"--disable-gpu", "--lang=zh-CN", "--disable-gpu"}
            << QByteArray("--disable-gpu --lang=zh-CN");
        QTest::newRow("the user's already")
            << QByteArray("--disable-gpu --no-sandbox") << QList<QByteArray>{"--disable-gpu"}
            << QByteArray("--disable-gpu --no-sandbox");
        // a switch that only starts like one of the user's is another switch
        QTest::newRow("prefix of the user's")
            << QByteArray("--disable-gpu-compositing") << QList<QByteArray>{"--disable-gpu"}
            << QByteArray("--disable-gpu-compositing --disable-gpu");
        QTest::newRow("none") << QByteArray() << QList<QByteArray>{} << QByteArray();
    }

    void joined()
    {
        QFETCH(QByteArray, user);
        QFETCH(QList<QByteArray>, added);
        QFETCH(QByteArray, joined);
        EngineFlags flags(user);
        for (const QByteArray& flag : added)
            flags.add(flag);
        QCOMPARE(flags.joined(), joined);
        for (const QByteArray& flag : added)
            QVERIFY(flags.contains(flag));
        QVERIFY(!flags.contains("--lang"));
    }

    // One list of features switched off, the user's first: the engine reads only the last
    // --disable-features, so a second switch would undo the user's.
    void featuresOff_data()
    {
        QTest::addColumn<QByteArray>("user");
        QTest::addColumn<QByteArray>("joined");
        QTest::newRow("program's only") << QByteArray("--no-sandbox")
                                        << QByteArray("--no-sandbox --disable-gpu --disable-features=A,B");
        QTest::newRow("user's merged") << QByteArray("--disable-features=X,A --no-sandbox")
                                       << QByteArray("--no-sandbox --disable-gpu --disable-features=X,A,B");
        QTest::newRow("user's twice") << QByteArray("--disable-features=X --disable-features=Y")
                                      << QByteArray("--disable-gpu --disable-features=X,Y,A,B");
        QTest::newRow("user's empty list")
            << QByteArray("--disable-features=") << QByteArray("--disable-gpu --disable-features=A,B");
    }

    void featuresOff()
    {
        QFETCH(QByteArray, user);
        QFETCH(QByteArray, joined);
        EngineFlags flags(user);
        flags.disableFeature("A");
        flags.add("--disable-gpu");
        flags.disableFeature("B");
        flags.disableFeature("A");
        QCOMPARE(flags.joined(), joined);
    }

    // The environment is written once, with the user's switches as the program found them; a
    // switch asked for later would not be read by the engine, and is not written.
    void programSwitchesWrittenOnce()
    {
        QVERIFY(!EngineFlags::applied());
        EngineFlags::program().add("--disable-gpu");
        EngineFlags::program().add("--user-switch");
        EngineFlags::apply();
        QVERIFY(EngineFlags::applied());
        QCOMPARE(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"), QByteArray("--user-switch --disable-gpu"));

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("--too-late")));
        EngineFlags::program().add("--too-late");
        EngineFlags::apply();
        QVERIFY(!EngineFlags::program().contains("--too-late"));
        QCOMPARE(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"), QByteArray("--user-switch --disable-gpu"));
    }
};

int main(int argc, char* argv[])
{
    // The user's own switch, there before the program asks for any.
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--user-switch");
    QCoreApplication app(argc, argv);
    tst_engineflags test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_engineflags.moc"
