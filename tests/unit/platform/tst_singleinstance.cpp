// One running program per user: the first start holds the lock and answers; a later start
// hands over (the first shows itself) and is told to end; a lock left by a program that is
// gone does not stop the next start. The lock and the socket are in a folder only the user
// can use, and neither side talks to a process of another user; a running program that does
// not answer is waited for once and then replaced. Every later or earlier start is a process
// of its own: this test program run again with one of the roles below.
#include "Application.h"
#include "EngineStart.h"
#include "InstancePeer.h"
#include "SingleInstance.h"

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <memory>
#include <sys/stat.h>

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

mode_t modeOf(const QString& path)
{
    struct stat info = {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : mode_t(-1);
}

// The lock as a running program holds it.
class HeldLock {
public:
    explicit HeldLock(const QString& path)
        : fd_(::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600))
    {
    }
    ~HeldLock() { release(); }
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;

    bool take() { return fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) == 0; }
    void release()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

// The runtime folder (XDG_RUNTIME_DIR): private, not set, open to others (0755), a plain file,
// a relative path, or another user's.
enum class Runtime { Private, Unset, Open, File, Relative, OtherUsers };
// The program's own folder under the cache folder, as a start finds it.
enum class Own { Absent, Open, OtherUsers, CannotBeMade };
enum class Used { Runtime, Own, None };
// Who else may be found where a later start looks.
enum class Peer { OwnSilent, OtherAnswering, OtherSilent };
// Where: the runtime folder, holding this user's lock; or, without XDG_RUNTIME_DIR, the
// shared temporary folder that such a start used to fall back to.
enum class Place { Runtime, SharedTemporary };

} // namespace

Q_DECLARE_METATYPE(Runtime)
Q_DECLARE_METATYPE(Own)
Q_DECLARE_METATYPE(Used)
Q_DECLARE_METATYPE(Peer)
Q_DECLARE_METATYPE(Place)

class tst_singleinstance : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        runtime_ = std::make_unique<QTemporaryDir>();
        cache_ = std::make_unique<QTemporaryDir>();
        QVERIFY(runtime_->isValid() && cache_->isValid());
        // The processes inherit them.
        qputenv("XDG_RUNTIME_DIR", runtime_->path().toLocal8Bit());
        qputenv("XDG_CACHE_HOME", cache_->path().toLocal8Bit());
    }

    void laterStartsHandOverAndEndOnceTheFirstIsTold()
    {
        SingleInstance first(QStringLiteral("tv-test"));
        QVERIFY(!first.handOver());
        QVERIFY(first.lockPath().startsWith(runtime_->path()));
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
        HeldLock lock(paths.lockPath());
        QVERIFY(lock.take());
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
        lock.release();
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

    // Which folder holds the lock and the socket: one only this user can use, or none (then
    // each start runs on its own), and the log says what was refused or repaired.
    void privateFolder_data()
    {
        QTest::addColumn<Runtime>("runtime");
        QTest::addColumn<Own>("own");
        QTest::addColumn<Used>("used");
        QTest::addColumn<QtMsgType>("level");
        QTest::addColumn<QString>("logged"); // nothing logged at all when empty
        const QString notUsed = QStringLiteral("^the runtime folder .* is not used for the single instance: ");
        const QString none = QStringLiteral("^no private folder for the single instance: ");
        QTest::newRow("private runtime folder")
            << Runtime::Private << Own::Absent << Used::Runtime << QtWarningMsg << QString();
        QTest::newRow("no runtime folder") << Runtime::Unset << Own::Absent << Used::Own << QtInfoMsg
                                           << QStringLiteral("^XDG_RUNTIME_DIR is not set: the single instance is "
                                                             "kept in .*/tv-test/instance$");
        QTest::newRow("runtime folder open to others, left as it is")
            << Runtime::Open << Own::Absent << Used::Own << QtWarningMsg
            << notUsed + QStringLiteral("open to others \\(mode 0755\\)$");
        QTest::newRow("runtime folder a file")
            << Runtime::File << Own::Absent << Used::Own << QtWarningMsg << notUsed + QStringLiteral("not a folder$");
        QTest::newRow("runtime folder relative") << Runtime::Relative << Own::Absent << Used::Own << QtWarningMsg
                                                 << notUsed + QStringLiteral("not an absolute path$");
        QTest::newRow("runtime folder of another user")
            << Runtime::OtherUsers << Own::Absent << Used::Own << QtWarningMsg
            << notUsed + QStringLiteral("owned by uid \\d+, not 0$");
        QTest::newRow("own folder open to others, made private")
            << Runtime::Unset << Own::Open << Used::Own << QtWarningMsg
            << QStringLiteral("/tv-test/instance was open to others \\(mode 0777\\): made private \\(0700\\)$");
        QTest::newRow("own folder of another user")
            << Runtime::Unset << Own::OtherUsers << Used::None << QtWarningMsg
            << none + QStringLiteral(".*/tv-test/instance: owned by uid \\d+, not 0$");
        QTest::newRow("own folder cannot be made") << Runtime::Unset << Own::CannotBeMade << Used::None << QtWarningMsg
                                                   << none + QStringLiteral("cannot make .*/tv-test/instance: ");
    }
    void privateFolder()
    {
        QFETCH(Runtime, runtime);
        QFETCH(Own, own);
        QFETCH(Used, used);
        QFETCH(QtMsgType, level);
        QFETCH(QString, logged);
        uid_t uid = 0;
        gid_t gid = 0;
        if ((runtime == Runtime::OtherUsers || own == Own::OtherUsers) && !otherUser(&uid, &gid))
            QSKIP("only root can make a folder of another user");

        const QString runtimePath = runtime_->path();
        const QByteArray runtimeNative = QFile::encodeName(runtimePath);
        switch (runtime) {
        case Runtime::Private:
            break;
        case Runtime::Unset:
            qunsetenv("XDG_RUNTIME_DIR");
            break;
        case Runtime::Open:
            QCOMPARE(::chmod(runtimeNative.constData(), 0755), 0);
            break;
        case Runtime::File: {
            const QString file = runtimePath + QStringLiteral("/a-file");
            QVERIFY(QFile(file).open(QIODevice::WriteOnly));
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(file));
            break;
        }
        case Runtime::Relative:
            qputenv("XDG_RUNTIME_DIR", "relative/runtime");
            break;
        case Runtime::OtherUsers:
            QCOMPARE(::chown(runtimeNative.constData(), uid, gid), 0);
            break;
        }
        const QString ownPath = cache_->path() + QStringLiteral("/tv-test/instance");
        const QByteArray ownNative = QFile::encodeName(ownPath);
        if (own == Own::Open || own == Own::OtherUsers) {
            QVERIFY(QDir().mkpath(ownPath));
            QCOMPARE(::chmod(ownNative.constData(), own == Own::Open ? 0777 : 0700), 0);
            if (own == Own::OtherUsers)
                QCOMPARE(::chown(ownNative.constData(), uid, gid), 0);
        } else if (own == Own::CannotBeMade) {
            const QString file = cache_->path() + QStringLiteral("/a-file");
            QVERIFY(QFile(file).open(QIODevice::WriteOnly));
            qputenv("XDG_CACHE_HOME", QFile::encodeName(file));
        }
        const mode_t runtimeModeBefore = modeOf(runtimePath);

        if (logged.isEmpty())
            QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
        else
            QTest::ignoreMessage(level, QRegularExpression(logged));
        SingleInstance instance(QStringLiteral("tv-test"));
        QVERIFY(!instance.handOver());

        switch (used) {
        case Used::Runtime:
            QCOMPARE(instance.lockPath(), runtimePath + QStringLiteral("/tv-test.lock"));
            QVERIFY(!QFile::exists(ownPath));
            break;
        case Used::Own:
            QCOMPARE(instance.lockPath(), ownPath + QStringLiteral("/tv-test.lock"));
            QCOMPARE(modeOf(ownPath), mode_t(0700));
            QVERIFY(!QFile::exists(runtimePath + QStringLiteral("/tv-test.lock")));
            break;
        case Used::None:
            QVERIFY(instance.lockPath().isEmpty());
            QVERIFY(instance.serverPath().isEmpty());
            QVERIFY(!QFile::exists(ownPath + QStringLiteral("/tv-test.lock")));
            break;
        }
        // The desktop's runtime folder is never changed.
        QCOMPARE(modeOf(runtimePath), runtimeModeBefore);
        QCOMPARE(::chown(runtimeNative.constData(), ::geteuid(), ::getegid()), 0); // for its removal
    }

    // The program finds, where it looks, a lock that is held and a socket that does not give
    // the running program's answer: its own running program gone silent, or a process of
    // another user. It starts as the running program (another user's process hears nothing
    // from it; its own is waited for once), and the next start reaches it, not the other.
    void unreachableRunningProgram_data()
    {
        QTest::addColumn<Peer>("peer");
        QTest::addColumn<Place>("place");
        QTest::addColumn<QString>("logged"); // what the start says in its log
        QTest::newRow("own program that never answers")
            << Peer::OwnSilent << Place::Runtime << "did not answer in 10 s: this start takes its place";
        QTest::newRow("another user's, answering, in the shared temporary folder")
            << Peer::OtherAnswering << Place::SharedTemporary << "XDG_RUNTIME_DIR is not set";
        QTest::newRow("another user's, silent, in the shared temporary folder")
            << Peer::OtherSilent << Place::SharedTemporary << "XDG_RUNTIME_DIR is not set";
        QTest::newRow("another user's, answering, holding the lock in the runtime folder")
            << Peer::OtherAnswering << Place::Runtime
            << "a process of uid \\d+, not this user's \\(0\\), listens at .*: not asked; this start takes its place";
        QTest::newRow("another user's, silent, holding the lock in the runtime folder")
            << Peer::OtherSilent << Place::Runtime
            << "a process of uid \\d+, not this user's \\(0\\), listens at .*: not asked; this start takes its place";
    }
    void unreachableRunningProgram()
    {
        QFETCH(Peer, peer);
        QFETCH(Place, place);
        QFETCH(QString, logged);
        uid_t uid = uid_t(-1);
        gid_t gid = gid_t(-1);
        const bool other = peer != Peer::OwnSilent;
        if (other && !otherUser(&uid, &gid))
            QSKIP("only root can run a process of another user");

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        QList<InstancePeer::Place> places;
        QTemporaryDir shared;
        if (place == Place::Runtime) {
            const QByteArray at = QFile::encodeName(runtime_->path()) + "/tv-test";
            places.append({at + ".lock", at + ".socket"});
        } else {
            // What another user can leave there: the lock and socket where such a start looked
            // before, and a runtime folder in this user's name.
            QVERIFY(shared.isValid());
            QCOMPARE(::chmod(QFile::encodeName(shared.path()).constData(), 01777), 0);
            const QByteArray sharedNative = QFile::encodeName(shared.path());
            const QByteArray runtimeOfOurs = sharedNative + "/runtime-" + ::getpwuid(::geteuid())->pw_name;
            QCOMPARE(::mkdir(runtimeOfOurs.constData(), 0777), 0);
            QCOMPARE(::chown(runtimeOfOurs.constData(), uid, gid), 0);
            places.append({sharedNative + "/tv-test.lock", sharedNative + "/tv-test.socket"});
            places.append({runtimeOfOurs + "/tv-test.lock", runtimeOfOurs + "/tv-test.socket"});
            environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
            environment.insert(QStringLiteral("TMPDIR"), shared.path());
        }
        InstancePeer running(places, peer == Peer::OtherAnswering, other ? long(uid) : -1, other ? long(gid) : -1);
        QVERIFY(running.start());
        // Root reaches any socket whatever its folder's mode: only who listens can tell it apart.
        for (const InstancePeer::Place& at : places)
            QCOMPARE(listenerUid(at.socket), other ? long(uid) : long(::geteuid()));

        QProcess first;
        first.setProcessEnvironment(environment);
        first.start(self(), {QString::fromLatin1(kFirstStart), QStringLiteral("tv-test")});
        QCOMPARE(readLine(first), QByteArray("listening\n"));

        QProcess later;
        later.setProcessEnvironment(environment);
        later.setProcessChannelMode(QProcess::ForwardedChannels);
        later.start(self(), {QString::fromLatin1(kLaterStart), QStringLiteral("tv-test")});
        QVERIFY(later.waitForFinished(kProcessWaitMs));
        QCOMPARE(later.exitCode(), 0); // it reached the new running program
        QCOMPARE(readLine(first), QByteArray("activated\n"));

        // Asked to show itself: only the program's own silent start, never another user's.
        QCOMPARE(running.heard(), peer == Peer::OwnSilent);
        first.terminate();
        QVERIFY(first.waitForFinished(kProcessWaitMs));
        const QString log = QString::fromLocal8Bit(first.readAllStandardError());
        QVERIFY2(log.contains(QRegularExpression(logged)), qPrintable(log));
    }

    // The running program does not answer a process of another user (root here, whom the
    // folder's mode does not stop), and still answers its own user's next start.
    void requestOfAnotherUserIsNotAnswered()
    {
        uid_t uid = 0;
        gid_t gid = 0;
        if (!otherUser(&uid, &gid))
            QSKIP("only root can run the program as another user");
        for (const QString& folder : {runtime_->path(), cache_->path()})
            QCOMPARE(::chown(QFile::encodeName(folder).constData(), uid, gid), 0);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), cache_->path());
        const auto asOther = [&](QProcess& process) {
            process.setProcessEnvironment(environment);
            process.setChildProcessModifier([uid, gid] {
                if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
                    ::_exit(20);
            });
        };

        QProcess running;
        asOther(running);
        running.start(self(), {QString::fromLatin1(kFirstStart), QStringLiteral("tv-test")});
        QCOMPARE(readLine(running), QByteArray("listening\n"));
        const QString path = runtime_->path() + QStringLiteral("/tv-test.socket");
        QCOMPARE(listenerUid(QFile::encodeName(path)), long(uid));

        QLocalSocket asking;
        asking.connectToServer(path);
        QVERIFY2(asking.waitForConnected(kProcessWaitMs), qPrintable(asking.errorString()));
        // Said or not (the program may have closed the connection first), never answered.
        asking.write("show\n");
        while (asking.state() == QLocalSocket::ConnectedState)
            QVERIFY(asking.waitForDisconnected(kProcessWaitMs));
        QCOMPARE(asking.readAll(), QByteArray());

        QProcess later;
        asOther(later);
        later.setProcessChannelMode(QProcess::ForwardedChannels);
        later.start(self(), {QString::fromLatin1(kLaterStart), QStringLiteral("tv-test")});
        QVERIFY(later.waitForFinished(kProcessWaitMs));
        QCOMPARE(later.exitCode(), 0);
        // The first line since it listened: root's request made none.
        QCOMPARE(readLine(running), QByteArray("activated\n"));
        running.terminate();
        QVERIFY(running.waitForFinished(kProcessWaitMs));
        const QString log = QString::fromLocal8Bit(running.readAllStandardError());
        QVERIFY2(log.contains(QStringLiteral("a process of uid 0 asked this one to show itself: not answered")),
                 qPrintable(log));
        for (const QString& folder : {runtime_->path(), cache_->path()})
            QCOMPARE(::chown(QFile::encodeName(folder).constData(), ::geteuid(), ::getegid()), 0);
    }

private:
    static QByteArray readLine(QProcess& process)
    {
        while (!process.canReadLine()) {
            if (!process.waitForReadyRead(kProcessWaitMs)) {
                const QByteArray how = process.state() == QProcess::NotRunning
                                           ? "ended with " + QByteArray::number(process.exitCode())
                                           : process.errorString().toUtf8();
                return "(no line: " + how + "; " + process.readAllStandardError() + ")";
            }
        }
        return process.readLine();
    }

    std::unique_ptr<QTemporaryDir> runtime_;
    std::unique_ptr<QTemporaryDir> cache_;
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
