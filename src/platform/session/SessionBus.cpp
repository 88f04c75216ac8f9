/*
 * Holds one D-Bus connection at a time and replaces it when it ends. The end of the connection
 * leads through goneAway() to waitForBus(), which arms a timer and a folder watch, and to
 * attempt(), which connects on a thread; attempted() takes the result back on this object's thread
 * and either adopts the connection and watches it in turn, or sets the next wait. connecting_
 * keeps attempts from overlapping, whichever trigger fires.
 */
#include "SessionBus.h"

#include "CallbackSlot.h"

#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QStringList>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <utility>

namespace platform {

namespace {

constexpr int kFirstRetryMs = 250;
constexpr int kLongestRetryMs = 30000;

// Numbers the connection names across all objects and attempts, as Qt returns the existing
// connection when a name is used again.
std::atomic<int> connections{0};

// The socket files of the address's unix:path= entries.
QStringList socketPaths(const QString& address)
{
    QStringList paths;
    for (const QString& entry : address.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (!entry.startsWith(QLatin1String("unix:")))
            continue;
        // Values are percent-encoded: path=/tmp/a%20b gives /tmp/a b. Entries without a path add
        // nothing, so only the timer serves them.
        for (const QString& pair : entry.mid(5).split(QLatin1Char(','), Qt::SkipEmptyParts))
            if (pair.startsWith(QLatin1String("path=")))
                paths << QString::fromLocal8Bit(QByteArray::fromPercentEncoding(pair.mid(5).toLatin1()));
    }
    return paths;
}

} // namespace

SessionBus::SessionBus(QObject* parent)
    : QObject(parent), connection_(QDBusConnection::sessionBus()), retry_(new QTimer(this))
{
    retry_->setSingleShot(true);
    connect(retry_, &QTimer::timeout, this, &SessionBus::attempt);
    if (isConnected())
        watchForEnd();
    else
        waitForBus();
}

SessionBus::~SessionBus()
{
    // Qt's own shared connection is left open; only one made here is closed.
    if (!ownName_.isEmpty())
        QDBusConnection::disconnectFromBus(ownName_);
}

QString SessionBus::address()
{
    QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    if (address.isEmpty()) {
        // Where the bus library looks when no address is given.
        const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        if (runtime.isEmpty())
            return {};
        // Escaped as an address's values are, all but a few characters.
        const QByteArray path = QFile::encodeName(runtime + QStringLiteral("/bus"));
        return QStringLiteral("unix:path=")
               + QString::fromLatin1(path.toPercentEncoding(QByteArrayLiteral("/\\*"), QByteArrayLiteral("~")));
    }
    QStringList entries;
    // Each entry keeps its transport and loses its id: unix:path=/tmp/bus,guid=12ab becomes
    // unix:path=/tmp/bus.
    for (const QString& entry : address.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype colon = entry.indexOf(QLatin1Char(':'));
        QStringList pairs = entry.mid(colon + 1).split(QLatin1Char(','), Qt::SkipEmptyParts);
        pairs.removeIf([](const QString& pair) { return pair.startsWith(QLatin1String("guid=")); });
        entries << entry.left(colon + 1) + pairs.join(QLatin1Char(','));
    }
    return entries.join(QLatin1Char(';'));
}

void SessionBus::watchForEnd()
{
    delete endWatch_;
    endWatch_ = new QObject(this);
    // What the bus library tells each connection when its bus has gone.
    CallbackSlot::connect(connection_, QString(), QStringLiteral("/org/freedesktop/DBus/Local"),
                          QStringLiteral("org.freedesktop.DBus.Local"), QStringLiteral("Disconnected"), endWatch_,
                          [this] { goneAway(); });
    // Gone before the watch was set: nothing would say so.
    if (!isConnected())
        QTimer::singleShot(0, this, &SessionBus::goneAway);
}

void SessionBus::goneAway()
{
    // The end can be reported twice, by the bus library and by the timer in watchForEnd(); the
    // second report finds no watch and stops here.
    if (endWatch_ == nullptr)
        return;
    // Not deleted from within its own slot.
    endWatch_->deleteLater();
    endWatch_ = nullptr;
    if (!ownName_.isEmpty())
        QDBusConnection::disconnectFromBus(std::exchange(ownName_, QString()));
    emit lost();
    // Must come before attempt(), which stops the timer started here.
    waitForBus();
    attempt();
}

void SessionBus::waitForBus()
{
    const QStringList sockets = socketPaths(address());
    if (folders_ == nullptr && !sockets.isEmpty()) {
        folders_ = new QFileSystemWatcher(this);
        connect(folders_, &QFileSystemWatcher::directoryChanged, this, [this, sockets] {
            for (const QString& socket : sockets) {
                if (QFileInfo::exists(socket)) {
                    retryMs_ = 0;
                    attempt();
                    return;
                }
            }
        });
    }
    // The folder is watched, as the socket may not exist yet. A folder that is missing now is
    // tried again at the next loss.
    for (const QString& socket : sockets) {
        const QString folder = QFileInfo(socket).absolutePath();
        if (QFileInfo(folder).isDir() && !folders_->directories().contains(folder))
            folders_->addPath(folder);
    }
    retryMs_ = 0;
    if (!address().isEmpty())
        retry_->start(kFirstRetryMs);
}

void SessionBus::attempt()
{
    // A trigger during a running attempt is dropped; if that attempt fails, attempted() starts the
    // timer again.
    if (connecting_ || isConnected())
        return;
    const QString to = address();
    if (to.isEmpty())
        return;
    connecting_ = true;
    retry_->stop();
    const QString name = QStringLiteral("maiduo-session-bus-%1").arg(++connections);
    // Connecting waits for the bus's first answer. The thread deletes itself once done, even
    // after this object has gone.
    QThread* thread = QThread::create([to, name] { QDBusConnection::connectToBus(to, name); });
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    connect(thread, &QThread::finished, this, [this, name] { attempted(name); });
    thread->start();
}

void SessionBus::attempted(const QString& name)
{
    connecting_ = false;
    const QDBusConnection bus(name);
    if (!bus.isConnected()) {
        QDBusConnection::disconnectFromBus(name);
        // From 0 the waits run 250, 500, 1000 and so on to 16000, then stay at 30000 ms.
        retryMs_ = qBound(kFirstRetryMs, retryMs_ * 2, kLongestRetryMs);
        retry_->start(retryMs_);
        return;
    }
    // Set before connected() is emitted, so that receivers calling connection() get the new one.
    connection_ = bus;
    ownName_ = name;
    // No folder needs watching while connected; waitForBus() adds them again.
    if (folders_ != nullptr && !folders_->directories().isEmpty())
        folders_->removePaths(folders_->directories());
    watchForEnd();
    emit connected();
}

} // namespace platform
