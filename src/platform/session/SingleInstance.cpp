#include "SingleInstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>

namespace platform {

namespace {
const QByteArray kShow = "show\n";
const QByteArray kShown = "ok\n";
// How long a later start waits for a running one that is still starting up to answer.
constexpr int kAnswerWaitMs = 10000;
constexpr int kPollMs = 100;
} // namespace

SingleInstance::SingleInstance(const QString& name, QObject* parent)
    : QObject(parent), folder_(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation)), name_(name)
{
    if (folder_.isEmpty())
        folder_ = QDir::tempPath();
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::lockPath() const
{
    return folder_ + QLatin1Char('/') + name_ + QLatin1String(".lock");
}

QString SingleInstance::serverPath() const
{
    return folder_ + QLatin1Char('/') + name_ + QLatin1String(".socket");
}

bool SingleInstance::handOver()
{
    lock_ = std::make_unique<QLockFile>(lockPath());
    // A lock is stale only when its process is gone, never because it is old: the program
    // runs for days.
    lock_->setStaleLockTime(0);
    const QDeadlineTimer deadline(kAnswerWaitMs);
    while (true) {
        if (lock_->tryLock(0)) {
            listen();
            return false;
        }
        // The running program may be starting still, before it listens, or ending.
        if (askRunning())
            return true;
        if (deadline.hasExpired())
            return false; // one that never answers is not a program a viewer can reach
        QThread::msleep(kPollMs);
    }
}

bool SingleInstance::askRunning()
{
    QLocalSocket socket;
    socket.connectToServer(serverPath());
    if (!socket.waitForConnected(kPollMs * 5))
        return false;
    socket.write(kShow);
    if (!socket.waitForBytesWritten(kPollMs * 10))
        return false;
    while (!socket.canReadLine())
        if (!socket.waitForReadyRead(kAnswerWaitMs))
            return false;
    return socket.readLine() == kShown;
}

void SingleInstance::listen()
{
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // We hold the lock: a socket file left over is from a program that is gone.
    QLocalServer::removeServer(serverPath());
    if (!server_->listen(serverPath()))
        return;
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (!socket->canReadLine())
                    return;
                const bool show = socket->readLine() == kShow;
                if (show) {
                    socket->write(kShown);
                    socket->flush();
                }
                socket->disconnectFromServer();
                if (show)
                    emit activated();
            });
        }
    });
}

} // namespace platform
