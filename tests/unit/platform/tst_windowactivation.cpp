// What shows the window system that the viewer asked for a window: the token a launcher gives a
// start (an activation token or a startup id), handed by a later start to the running program
// in its request to show ("show TOKEN"), and kept there for the window brought forward next.
// Offscreen there is no X server: the running program keeps it where the toolkit's Wayland
// platform takes it (XDG_ACTIVATION_TOKEN). A later start is this test program run again.
#include "SingleInstance.h"
#include "WindowActivation.h"

#include <QApplication>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using platform::SingleInstance;
using platform::WindowActivation;

namespace {

const char kLaterStart[] = "--as-later-start";
const char kName[] = "tv-activation-test";
constexpr int kProcessWaitMs = 60000;
const char kActivationToken[] = "XDG_ACTIVATION_TOKEN";
const char kStartupId[] = "DESKTOP_STARTUP_ID";

} // namespace

class tst_windowactivation : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        QVERIFY(runtime_.isValid());
        qputenv("XDG_RUNTIME_DIR", runtime_.path().toLocal8Bit());
        qunsetenv(kActivationToken);
        qunsetenv(kStartupId);
    }

    void usableTokens_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<bool>("usable");
        QTest::newRow("a launcher's startup id") << "gnome-shell/maiduo-tv/2213-6-host_TIME391827" << true;
        QTest::newRow("an activation token") << "4f1c2b7e-9d1a-4c58-b0b6-1e2f3a4b5c6d" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("255 characters") << QString(255, QLatin1Char('a')) << true;
        QTest::newRow("256 characters") << QString(256, QLatin1Char('a')) << false;
        QTest::newRow("a space") << "one two" << false;
        QTest::newRow("a quote") << "one\"two" << false;
        QTest::newRow("a backslash") << "one\\two" << false;
        QTest::newRow("a new line") << "one\ntwo" << false;
        QTest::newRow("a control character") << QStringLiteral("one\x01two") << false;
        QTest::newRow("beyond ASCII") << QStringLiteral("令牌") << false;
    }

    void usableTokens()
    {
        QFETCH(QString, token);
        QFETCH(bool, usable);
        QCOMPARE(WindowActivation::isUsableToken(token), usable);
    }

    // What a running program makes of each request a later start (or anything else of this
    // user) may send it: it answers a request to show, plain or with a token, and keeps only a
    // token that the window system can be given.
    void runningProgramKeepsTheTokenOfARequestToShow_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QByteArray>("kept");
        QTest::newRow("plain, as before tokens") << QByteArray("show\n") << true << QByteArray();
        QTest::newRow("with a token") << QByteArray("show launcher-1_TIME42\n") << true
                                      << QByteArray("launcher-1_TIME42");
        QTest::newRow("with a token the window system cannot take")
            << QByteArray("show bad\"token\n") << true << QByteArray();
        QTest::newRow("with a token too long") << "show " + QByteArray(300, 'a') + '\n' << true << QByteArray();
        QTest::newRow("a line too long for a request") << "show " + QByteArray(600, 'a') + '\n'
                                                       << false << QByteArray();
        QTest::newRow("another word") << QByteArray("shows\n") << false << QByteArray();
        QTest::newRow("show with nothing after its space") << QByteArray("show \n") << true << QByteArray();
    }

    void runningProgramKeepsTheTokenOfARequestToShow()
    {
        QFETCH(QByteArray, request);
        QFETCH(bool, shown);
        QFETCH(QByteArray, kept);
        SingleInstance running(QString::fromLatin1(kName));
        QVERIFY(!running.handOver());
        QSignalSpy activated(&running, &SingleInstance::activated);

        QLocalSocket later;
        later.connectToServer(running.serverPath());
        QVERIFY(later.waitForConnected(kProcessWaitMs));
        later.write(request);
        // Both ends are in this process: the running one answers from the event loop, and
        // closes the connection either way.
        QTRY_VERIFY_WITH_TIMEOUT(later.state() == QLocalSocket::UnconnectedState, kProcessWaitMs);
        QCOMPARE(later.readAll(), shown ? QByteArray("ok\n") : QByteArray());
        QCOMPARE(activated.size(), shown ? 1 : 0);
        QCOMPARE(qgetenv(kActivationToken), kept);
    }

    // A later start sends what its launcher gave it; the running program keeps it for the
    // window it brings forward.
    void laterStartHandsOnItsLaunch_data()
    {
        QTest::addColumn<QByteArray>("variable");
        QTest::addColumn<QByteArray>("given");
        QTest::addColumn<QByteArray>("kept");
        QTest::newRow("an activation token")
            << QByteArray(kActivationToken) << QByteArray("4f1c2b7e-9d1a") << QByteArray("4f1c2b7e-9d1a");
        QTest::newRow("a startup id") << QByteArray(kStartupId) << QByteArray("launcher-7_TIME99")
                                      << QByteArray("launcher-7_TIME99");
        QTest::newRow("nothing") << QByteArray() << QByteArray() << QByteArray();
        QTest::newRow("something unusable") << QByteArray(kActivationToken) << QByteArray("two words") << QByteArray();
    }

    void laterStartHandsOnItsLaunch()
    {
        QFETCH(QByteArray, variable);
        QFETCH(QByteArray, given);
        QFETCH(QByteArray, kept);
        SingleInstance running(QString::fromLatin1(kName));
        QVERIFY(!running.handOver());
        QSignalSpy activated(&running, &SingleInstance::activated);

        QProcess later;
        later.setProcessChannelMode(QProcess::ForwardedChannels);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (!variable.isEmpty())
            env.insert(QString::fromLatin1(variable), QString::fromLatin1(given));
        later.setProcessEnvironment(env);
        QSignalSpy ended(&later, &QProcess::finished);
        later.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kLaterStart)});
        QVERIFY(ended.wait(kProcessWaitMs));
        QCOMPARE(later.exitCode(), 0);
        QCOMPARE(activated.size(), 1);
        QCOMPARE(qgetenv(kActivationToken), kept);
    }

private:
    QTemporaryDir runtime_;
};

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc == 2 && qstrcmp(argv[1], kLaterStart) == 0)
        return SingleInstance(QString::fromLatin1(kName)).handOver() ? 0 : 3;
    tst_windowactivation test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_windowactivation.moc"
