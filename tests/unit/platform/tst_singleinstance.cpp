// One running program per user: the first start holds the lock and answers; a later start
// hands over (the first shows itself) and is told to end; a lock left by a program that is
// gone does not stop the next start. Every later or earlier start is a process of its own:
// this test program run again with one of the roles below.
#include "Application.h"
#include "EngineStart.h"
#include "SingleInstance.h"

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>

using platform::SingleInstance;

namespace {

// A start of the program after the first: exits 0 once it has handed over, 3 when it
// believes itself the first.
const char kLaterStart[] = "--as-later-start";
// The first start: says "listening" once it answers, "activated" for each later start.
const char kFirstStart[] = "--as-first-start";
constexpr int kStartedFirst = 3;
// A later start gives a running program that does not answer 10 s; this leaves room for a
// busy machine beyond that.
constexpr int kProcessWaitMs = 60000;

void say(const char* line)
{
    std::fputs(line, stdout);
    std::fflush(stdout);
}

// The start of the program up to its hand-over, as its main does it.
int runRole(const QByteArray& role, const QString& name)
{
    SingleInstance instance(name);
    if (role == kLaterStart)
        return instance.handOver() ? 0 : kStartedFirst;
    if (instance.handOver())
        return 4;
    QObject::connect(&instance, &SingleInstance::activated, [] { say("activated\n"); });
    say("listening\n");
    return QCoreApplication::exec();
}

QString self()
{
    return QCoreApplication::applicationFilePath();
}

} // namespace

class tst_singleinstance : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        QVERIFY(runtime_.isValid());
        qputenv("XDG_RUNTIME_DIR", runtime_.path().toLocal8Bit()); // the processes inherit it
    }

    void laterStartsHandOverAndEndOnceTheFirstIsTold()
    {
        SingleInstance first(QStringLiteral("tv-test"));
        QVERIFY(!first.handOver());
        QVERIFY(first.lockPath().startsWith(runtime_.path()));
        int shown = 0;
        connect(&first, &SingleInstance::activated, this, [&] { ++shown; });

        for (int start = 1; start <= 2; ++start) {
            QProcess later;
            later.setProcessChannelMode(QProcess::ForwardedChannels);
            int shownWhenItEnded = -1;
            connect(&later, &QProcess::finished, this, [&] { shownWhenItEnded = shown; });
            QSignalSpy ended(&later, &QProcess::finished);
            later.start(self(), {QString::fromLatin1(kLaterStart), QStringLiteral("tv-test")});
            QVERIFY2(later.waitForStarted(kProcessWaitMs), qPrintable(later.errorString()));
            // this process answers from its event loop, which the wait runs
            QVERIFY(ended.wait(kProcessWaitMs));
            QCOMPARE(later.exitStatus(), QProcess::NormalExit);
            QCOMPARE(later.exitCode(), 0); // handed over; did not start as a first
            // it ended only after the first had been told to show itself
            QCOMPARE(shownWhenItEnded, start);
            QCOMPARE(shown, start);
        }
    }

    // The running program ends while a later start asks it (its viewer chose to exit just
    // then): without an answer the later start does not end, it becomes the running one.
    void runningProgramThatEndsBeforeItAnswers()
    {
        const SingleInstance paths(QStringLiteral("tv-test"));
        QLockFile lock(paths.lockPath());
        QVERIFY(lock.tryLock(0));
        QLocalServer running;
        QVERIFY(running.listen(paths.serverPath()));

        QProcess later;
        later.setProcessChannelMode(QProcess::ForwardedChannels);
        later.start(self(), {QString::fromLatin1(kLaterStart), QStringLiteral("tv-test")});
        QVERIFY(running.waitForNewConnection(kProcessWaitMs));
        QLocalSocket* asked = running.nextPendingConnection();
        while (!asked->canReadLine())
            QVERIFY(asked->waitForReadyRead(kProcessWaitMs));
        running.close();
        lock.unlock();
        asked->abort();
        QVERIFY(later.waitForFinished(kProcessWaitMs));
        QCOMPARE(later.exitCode(), kStartedFirst);
    }

    void anotherProgramNameIsNotOurs()
    {
        SingleInstance first(QStringLiteral("tv-test"));
        QVERIFY(!first.handOver());
        QProcess other;
        other.setProcessChannelMode(QProcess::ForwardedChannels);
        other.start(self(), {QString::fromLatin1(kLaterStart), QStringLiteral("another-program")});
        QVERIFY(other.waitForFinished(kProcessWaitMs));
        QCOMPARE(other.exitCode(), kStartedFirst);
    }

    // A running first start answers this process; killed, it leaves its lock file and its
    // socket behind, and the next start takes over from them.
    void firstInAnotherProcessAnswersAndItsLeftoversDoNotCount()
    {
        QProcess running;
        running.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        running.start(self(), {QString::fromLatin1(kFirstStart), QStringLiteral("tv-test")});
        QVERIFY2(running.waitForStarted(kProcessWaitMs), qPrintable(running.errorString()));
        QCOMPARE(readLine(running), QByteArray("listening\n"));

        {
            SingleInstance later(QStringLiteral("tv-test"));
            QVERIFY(later.handOver());
        }
        QCOMPARE(readLine(running), QByteArray("activated\n"));

        SingleInstance probe(QStringLiteral("tv-test"));
        running.kill();                                   // SIGKILL: nothing of it is cleaned up
        QVERIFY(running.waitForFinished(kProcessWaitMs)); // reaped: its process id is gone
        QVERIFY(QFile::exists(probe.lockPath()));
        QVERIFY(QFile::exists(probe.serverPath()));

        SingleInstance next(QStringLiteral("tv-test"));
        QVERIFY(!next.handOver());
        int shown = 0;
        connect(&next, &SingleInstance::activated, this, [&] { ++shown; });
        QProcess later;
        later.setProcessChannelMode(QProcess::ForwardedChannels);
        QSignalSpy ended(&later, &QProcess::finished);
        later.start(self(), {QString::fromLatin1(kLaterStart), QStringLiteral("tv-test")});
        QVERIFY(ended.wait(kProcessWaitMs));
        QCOMPARE(later.exitCode(), 0);
        QCOMPARE(shown, 1);
    }

private:
    static QByteArray readLine(QProcess& process)
    {
        while (!process.canReadLine())
            if (!process.waitForReadyRead(kProcessWaitMs))
                return QByteArray("(no line: ") + process.errorString().toUtf8() + ")";
        return process.readLine();
    }

    QTemporaryDir runtime_;
};

int main(int argc, char* argv[])
{
    platform::Application::initialize(QStringLiteral("maiduo-tv-test"));
    platform::Application app(argc, argv);
    if (argc == 3 && (qstrcmp(argv[1], kLaterStart) == 0 || qstrcmp(argv[1], kFirstStart) == 0))
        return runRole(argv[1], QString::fromLocal8Bit(argv[2]));
    platform::startEngine(app);
    app.setTitle(QStringLiteral("麦朵网络电视"));
    tst_singleinstance test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_singleinstance.moc"
