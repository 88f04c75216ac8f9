#include "SingleInstance.h"

#include "InstanceLock.h"
#include "PlatformLog.h"
#include "PrivateFolder.h"
#include "WindowActivation.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <optional>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {

namespace {
// A later start asks "show", followed by the token its launcher gave it when there is one
// ("show TOKEN"); a running program answers "ok".
const QByteArray kShow = "show";
const QByteArray kShown = "ok\n";
// Room for "show", a token and the line's end.
constexpr qint64 kLongestLine = 512;
// How long a later start waits, in all, for a running one that is still starting up to answer.
constexpr int kAnswerWaitMs = 10000;
constexpr int kPollMs = 100;
constexpr int kBacklog = 16;

int msLeft(const QDeadlineTimer& deadline)
{
    return int(qMax<qint64>(0, deadline.remainingTime()));
}

// Whether the process at the other end of a local socket is of this process's user: for the
// listening end, as it was when it began to listen; for the connecting one, when it connected.
bool ofOurUser(qintptr fd, unsigned* uid)
{
    struct ucred peer = {};
    socklen_t size = sizeof peer;
    if (::getsockopt(int(fd), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0)
        return false;
    *uid = peer.uid;
    return peer.uid == ::geteuid();
}

QString lastError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// The token of a request to show, or nullopt when the line asks nothing this program knows.
std::optional<QString> showRequest(const QByteArray& line)
{
    if (!line.endsWith('\n'))
        return std::nullopt;
    const QByteArray words = line.chopped(1);
    if (words == kShow)
        return QString();
    if (!words.startsWith(kShow + ' '))
        return std::nullopt;
    const QString token = QString::fromLatin1(words.mid(kShow.size() + 1));
    // A token that is not a plain word is no use to the window system, but the request stands.
    return WindowActivation::isUsableToken(token) ? token : QString();
}
} // namespace

SingleInstance::SingleInstance(const QString& name, QObject* parent)
    : QObject(parent), folder_(PrivateFolder::choose(name + QLatin1String("/instance"))), name_(name)
{
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::lockPath() const
{
    return folder_.isEmpty() ? QString() : folder_ + QLatin1Char('/') + name_ + QLatin1String(".lock");
}

QString SingleInstance::serverPath() const
{
    return folder_.isEmpty() ? QString() : folder_ + QLatin1Char('/') + name_ + QLatin1String(".socket");
}

bool SingleInstance::handOver()
{
    if (folder_.isEmpty())
        return false;
    lock_ = std::make_unique<InstanceLock>(lockPath());
    QDeadlineTimer deadline(kAnswerWaitMs);
    bool replacedMeanwhile = false;
    while (true) {
        InstanceLock::State state = lock_->take();
        if (state == InstanceLock::State::Held) {
            // The running program may be starting still, before it listens, or ending.
            const Answer answer = askRunning(deadline);
            if (answer == Answer::Shown)
                return true;
            if (answer == Answer::Gone && !deadline.hasExpired()) {
                QThread::msleep(kPollMs);
                continue;
            }
            tellWhyReplaced(answer);
            state = lock_->takeOver();
            if (state == InstanceLock::State::Held && !replacedMeanwhile) {
                // Another start has just taken its place, and is starting: that one is asked.
                replacedMeanwhile = true;
                deadline.setRemainingTime(kAnswerWaitMs);
                continue;
            }
        }
        if (state == InstanceLock::State::Ours)
            listen();
        else
            qCWarning(lcInstance).noquote()
                << "cannot hold" << lockPath() + QLatin1Char(':') << "this start runs on its own";
        return false;
    }
}

SingleInstance::Answer SingleInstance::askRunning(const QDeadlineTimer& deadline)
{
    QLocalSocket socket;
    socket.connectToServer(serverPath());
    if (!socket.waitForConnected(msLeft(deadline)))
        return Answer::Gone;
    // Nothing is said to a process of another user, nor taken from it.
    if (!ofOurUser(socket.socketDescriptor(), &peerUid_))
        return Answer::Foreign;
    const QString token = plainRequest_ ? QString() : WindowActivation::launchToken();
    socket.write(token.isEmpty() ? kShow + '\n' : kShow + ' ' + token.toLatin1() + '\n');
    // A running program of before tokens leaves a request with one unanswered: the next try
    // asks plainly.
    plainRequest_ = !token.isEmpty();
    if (!socket.waitForBytesWritten(msLeft(deadline)))
        return socket.state() == QLocalSocket::ConnectedState ? Answer::Silent : Answer::Gone;
    while (!socket.canReadLine()) {
        if (socket.state() != QLocalSocket::ConnectedState)
            return Answer::Gone;
        if (!socket.waitForReadyRead(msLeft(deadline)))
            return socket.state() == QLocalSocket::ConnectedState ? Answer::Silent : Answer::Gone;
    }
    return socket.readLine(kLongestLine) == kShown ? Answer::Shown : Answer::Gone;
}

void SingleInstance::tellWhyReplaced(Answer answer) const
{
    const QString running = QStringLiteral("the running program (process %1)").arg(lock_->holder());
    const QString replaced = QStringLiteral("this start takes its place");
    if (answer == Answer::Foreign)
        qCWarning(lcInstance).noquote() << QStringLiteral("a process of uid %1, not this user's (%2), listens at %3:")
                                               .arg(peerUid_)
                                               .arg(::geteuid())
                                               .arg(serverPath())
                                        << "not asked;" << replaced;
    else if (answer == Answer::Silent)
        qCWarning(lcInstance).noquote() << running << "did not answer in" << kAnswerWaitMs / 1000 << "s:" << replaced;
    else
        qCWarning(lcInstance).noquote() << running << "did not listen in" << kAnswerWaitMs / 1000 << "s:" << replaced;
}

void SingleInstance::listen()
{
    // Bound under a name of its own, then moved into place under the guard while the lock is
    // still ours. The server knows only the first name, so it removes nothing at exit: a
    // program that was replaced never takes its successor's socket away, and a socket left
    // behind is replaced by the next holder of the lock.
    const QByteArray path = QFile::encodeName(serverPath());
    const QByteArray bound = path + '.' + QByteArray::number(QCoreApplication::applicationPid());
    struct sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    if (size_t(bound.size()) >= sizeof address.sun_path) {
        qCWarning(lcInstance).noquote() << "later starts cannot reach this one: the path" << serverPath()
                                        << "is too long for a socket";
        return;
    }
    std::memcpy(address.sun_path, bound.constData(), size_t(bound.size()));
    ::unlink(bound.constData());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool listening = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
                           && ::listen(fd, kBacklog) == 0;
    const bool placed =
        listening && lock_->whileOurs([&] { return ::rename(bound.constData(), path.constData()) == 0; });
    if (!placed) {
        qCWarning(lcInstance).noquote() << "later starts cannot reach this one at" << serverPath() + QLatin1Char(':')
                                        << (listening ? QStringLiteral("replaced meanwhile") : lastError());
        if (fd >= 0)
            ::close(fd);
        ::unlink(bound.constData());
        return;
    }
    server_ = new QLocalServer(this);
    if (!server_->listen(fd)) {
        qCWarning(lcInstance) << "later starts cannot reach this one:" << server_->errorString();
        ::close(fd);
        return;
    }
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_->nextPendingConnection())
            answer(socket);
    });
}

void SingleInstance::answer(QLocalSocket* socket)
{
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    unsigned uid = 0;
    if (!ofOurUser(socket->socketDescriptor(), &uid)) {
        qCWarning(lcInstance) << "a process of uid" << uid << "asked this one to show itself: not answered";
        socket->abort();
        socket->deleteLater();
        return;
    }
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
        if (!socket->canReadLine())
            return;
        const std::optional<QString> token = showRequest(socket->readLine(kLongestLine));
        if (token) {
            socket->write(kShown);
            socket->flush();
        }
        socket->disconnectFromServer();
        if (token) {
            // For the window system: the viewer's launch is what brings the window forward.
            WindowActivation::offer(*token);
            emit activated();
        }
    });
}

} // namespace platform
