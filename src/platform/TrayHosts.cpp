#include "TrayHosts.h"

#include "PlatformLog.h"
#include "X11Desktop.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QGuiApplication>

namespace platform {

namespace {
const QString kWatcher = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kWatcherPath = QStringLiteral("/StatusNotifierWatcher");
} // namespace

TrayHosts::TrayHosts(QObject* parent) : QObject(parent)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        auto* watcher = new QDBusServiceWatcher(kWatcher, bus, QDBusServiceWatcher::WatchForOwnerChange, this);
        connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this, &TrayHosts::notify);
        // A watcher may come before its host (the panel starts the one, then registers the other).
        bus.connect(kWatcher, kWatcherPath, kWatcher, QStringLiteral("StatusNotifierHostRegistered"), this,
                    SLOT(notify()));
    }
    // A new X11 tray announces itself; once the toolkit docks an icon it also reports every
    // change of the tray's manager window (a restarted tray).
    x11::onSystemTrayAnnounced(this, [this] { notify(); });
    if (x11::available() && !x11::onSystemTrayWindowChanged(this, SLOT(notify())))
        qCInfo(lcTray) << "the X11 platform reports no changes of the system tray";
}

void TrayHosts::notify()
{
    qCDebug(lcTray) << "trays changed: StatusNotifierItem host" << statusNotifierHostReady() << "XEmbed tray"
                    << xembedTrayPresent();
    emit changed();
}

bool TrayHosts::statusNotifierHostReady()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(kWatcher))
        return false;
    QDBusMessage get = QDBusMessage::createMethodCall(
        kWatcher, kWatcherPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << kWatcher << QStringLiteral("IsStatusNotifierHostRegistered");
    const QDBusMessage reply = bus.call(get, QDBus::Block, 2000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return false;
    return reply.arguments().constFirst().value<QDBusVariant>().variant().toBool();
}

bool TrayHosts::xembedTrayPresent()
{
    return x11::systemTrayPresent();
}

} // namespace platform
