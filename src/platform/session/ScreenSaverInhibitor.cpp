#include "ScreenSaverInhibitor.h"

#include "PlatformLog.h"
#include "X11Desktop.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>

namespace platform {

namespace {

const QString kService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kPath = QStringLiteral("/org/freedesktop/ScreenSaver");

} // namespace

ScreenSaverInhibitor::ScreenSaverInhibitor(QObject* parent) : QObject(parent) {}

ScreenSaverInhibitor::~ScreenSaverInhibitor()
{
    setInhibited(false);
}

void ScreenSaverInhibitor::setInhibited(bool inhibited)
{
    if (inhibited == inhibited_)
        return;
    inhibited_ = inhibited;
    setX11Suspended(inhibited);
    if (inhibited)
        inhibitOnBus();
    else
        releaseOnBus();
}

void ScreenSaverInhibitor::setX11Suspended(bool suspended)
{
    if (suspended != x11Suspended_ && x11::suspendScreenSaver(suspended))
        x11Suspended_ = suspended;
}

void ScreenSaverInhibitor::inhibitOnBus()
{
    if (busCookie_ || busCallPending_)
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("Inhibit"));
    // The program id (the application name is the title desktops show).
    call << QGuiApplication::desktopFileName() << QStringLiteral("Playing video");
    // Only a service that runs is asked (the answer says whether one does): none is started for it.
    call.setAutoStartService(false);
    busCallPending_ = true;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        busCallPending_ = false;
        QDBusPendingReply<uint> reply = *w;
        if (reply.isError()) {
            // The bus's answer for a name no one holds, as the call does not start a service.
            if (reply.error().name() == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner"))
                qCDebug(lcScreenSaver) << "no screen-saver service on the session bus";
            else
                qCWarning(lcScreenSaver) << "the screen-saver service did not inhibit:" << reply.error().name()
                                         << reply.error().message();
            return;
        }
        busCookie_ = reply.value();
        // released while the answer was on its way
        if (!inhibited_)
            releaseOnBus();
    });
}

void ScreenSaverInhibitor::releaseOnBus()
{
    if (!busCookie_)
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("UnInhibit"));
    call << busCookie_;
    busCookie_ = 0;
    QDBusConnection::sessionBus().call(call, QDBus::NoBlock);
}

} // namespace platform
