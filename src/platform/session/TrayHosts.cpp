#include "TrayHosts.h"

#include "CallbackSlot.h"
#include "PlatformLog.h"
#include "X11Desktop.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QPointer>

#include <functional>
#include <utility>

namespace platform {

namespace {
const QString kWatcher = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kWatcherPath = QStringLiteral("/StatusNotifierWatcher");

std::optional<bool>& trayAvailableForTesting()
{
    static std::optional<bool> value;
    return value;
}

void connectWatcherSignal(const QDBusConnection& bus, const QString& name, QObject* context,
                          std::function<void()> callback)
{
    // From any sender: naming the watcher's service here would have the toolkit ask the bus for
    // its owner, and wait for the answer.
    if (!CallbackSlot::connect(bus, QString(), kWatcherPath, kWatcher, name, context, std::move(callback)))
        qCWarning(lcTray) << "cannot listen for the StatusNotifierWatcher's" << name << bus.lastError().message();
}
} // namespace

bool TrayHosts::isTrayAvailable()
{
    if (const std::optional<bool> forced = trayAvailableForTesting())
        return *forced;
    // Asked of the desktop directly: asking the toolkit would settle its tray protocol for the
    // whole run, before a tray may even be there.
    return instance()->anyTray();
}

void TrayHosts::setTrayAvailableForTesting(std::optional<bool> available)
{
    trayAvailableForTesting() = available;
}

TrayHosts* TrayHosts::instance()
{
    static QPointer<TrayHosts> hosts;
    if (!hosts)
        hosts = new TrayHosts(QCoreApplication::instance());
    return hosts;
}

TrayHosts::TrayHosts(QObject* parent) : QObject(parent)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        auto* watcher = new QDBusServiceWatcher(kWatcher, bus, QDBusServiceWatcher::WatchForOwnerChange, this);
        connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
                [this](const QString&, const QString&, const QString& newOwner) { watcherOwnerChanged(newOwner); });
        // A watcher may come before its host (the panel starts the one, then registers the other).
        connectWatcherSignal(bus, QStringLiteral("StatusNotifierHostRegistered"), this, [this] { hostRegistered(); });
        connectWatcherSignal(bus, QStringLiteral("StatusNotifierHostUnregistered"), this,
                             [this] { hostUnregistered(); });
        askWatcher();
    }
    // A new X11 tray announces itself; once the toolkit docks an icon it also reports every
    // change of the tray's manager window (a restarted tray).
    x11::onSystemTrayAnnounced(this, [this] { notify(); });
    if (x11::available() && !x11::onSystemTrayWindowChanged(this, [this] { notify(); }))
        qCInfo(lcTray) << "the X11 platform reports no changes of the system tray";
}

bool TrayHosts::xembedTrayPresent()
{
    return x11::systemTrayPresent();
}

void TrayHosts::watcherOwnerChanged(const QString& newOwner)
{
    ++heard_;
    // A new watcher knows of no host until it says so.
    statusNotifierHost_ = false;
    known_ = true;
    if (!newOwner.isEmpty())
        askWatcher();
    notify();
}

void TrayHosts::hostRegistered()
{
    ++heard_;
    statusNotifierHost_ = true;
    known_ = true;
    notify();
}

void TrayHosts::hostUnregistered()
{
    // Other hosts may still be there: the watcher knows.
    ++heard_;
    askWatcher();
}

void TrayHosts::askWatcher()
{
    QDBusMessage get = QDBusMessage::createMethodCall(
        kWatcher, kWatcherPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << kWatcher << QStringLiteral("IsStatusNotifierHostRegistered");
    // A watcher that is not running is no host; none is started for the question.
    get.setAutoStartService(false);
    known_ = false;
    const unsigned long long asked = heard_;
    auto* call = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(get), this);
    connect(call, &QDBusPendingCallWatcher::finished, this, [this, asked](QDBusPendingCallWatcher* answered) {
        answered->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *answered;
        if (reply.isError()) {
            // The bus's answer for a name no one holds, as the call does not start a service.
            if (reply.error().name() == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner"))
                qCDebug(lcTray) << "no StatusNotifierWatcher on the session bus";
            else
                qCWarning(lcTray) << "the StatusNotifierWatcher did not tell whether a host is there:"
                                  << reply.error().name() << reply.error().message();
        }
        if (asked != heard_)
            return; // the watcher has spoken since
        statusNotifierHost_ = !reply.isError() && reply.value().variant().toBool();
        known_ = true;
        notify();
    });
}

void TrayHosts::notify()
{
    qCDebug(lcTray) << "trays changed: StatusNotifierItem host" << statusNotifierHost_ << "known" << known_
                    << "XEmbed tray" << xembedTrayPresent();
    emit changed();
}

} // namespace platform
