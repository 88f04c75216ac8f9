/*
 * Talks to the desktop's notification service through asynchronous session bus calls. The first
 * whenKnown() starts two questions about the service; when both are answered and the service is
 * available, a third asks for its capabilities, and only then do the queued callers run. A watcher
 * keeps following the service's owner, and two signal connections turn the service's reports into
 * activated and closed. Call notify() from a whenKnown() callback, because the escaping of its
 * body depends on the capabilities answer.
 */
#include "DesktopNotifications.h"

#include "CallbackSlot.h"
#include "PlatformLog.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QGuiApplication>
#include <QVariantMap>

namespace platform {

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kBus = QStringLiteral("org.freedesktop.DBus");

QDBusMessage busCall(const QString& method)
{
    return QDBusMessage::createMethodCall(kBus, QStringLiteral("/org/freedesktop/DBus"), kBus, method);
}

} // namespace

DesktopNotifications::DesktopNotifications(QObject* parent) : QObject(parent)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    auto* watcher = new QDBusServiceWatcher(kService, bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    // An empty new owner means that the service has left the bus. Only owned_ follows this; a
    // service that the bus can start stays available through activatable_.
    connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& owner) { owned_ = !owner.isEmpty(); });
    CallbackSlot::connect(bus, QString(), kPath, kService, QStringLiteral("ActionInvoked"), this,
                          [this](const QDBusMessage& m) {
                              const QVariantList args = m.arguments();
                              // The key compared here is the one notify() sends in its action
                              // list. Ids are passed on unfiltered, so a listener has to match
                              // them against those its done callbacks received.
                              if (args.size() == 2 && args[1].toString() == QLatin1String("default"))
                                  emit activated(args[0].toUInt());
                          });
    CallbackSlot::connect(bus, QString(), kPath, kService, QStringLiteral("NotificationClosed"), this,
                          [this](const QDBusMessage& m) {
                              if (!m.arguments().isEmpty())
                                  emit closed(m.arguments().constFirst().toUInt());
                          });
}

void DesktopNotifications::ask()
{
    asked_ = true;
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Without a bus pending_ stays 0 and known() runs the waiting callers at once, inside the
    // whenKnown() call that led here.
    if (!bus.isConnected())
        return known();
    QDBusMessage owner = busCall(QStringLiteral("NameHasOwner"));
    owner << kService;
    const QList<QDBusMessage> calls{owner, busCall(QStringLiteral("ListActivatableNames"))};
    // Set to the full count before any answer can be handled: it goes 2, 1, 0, and known() runs on
    // the last one.
    pending_ = int(calls.size());
    for (const QDBusMessage& call : calls) {
        auto* w = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
        connect(w, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* done) {
            done->deleteLater();
            const QDBusMessage reply = done->reply();
            const QVariant value = reply.arguments().value(0);
            // The two answers may come in either order and are told apart by type: a boolean from
            // NameHasOwner, a list of names from ListActivatableNames. An error reply matches
            // neither and still counts as answered. The "or" keeps an owner that the watcher has
            // reported meanwhile.
            if (value.userType() == QMetaType::Bool)
                owned_ = owned_ || value.toBool();
            else if (value.toStringList().contains(kService))
                activatable_ = true;
            if (--pending_ == 0)
                known();
        });
    }
}

void DesktopNotifications::known()
{
    if (!available()) {
        qCDebug(lcBrowser) << "no notification service on the session bus";
        // The list is emptied before the calls, so a callback that calls whenKnown() again runs at
        // once instead of growing the list being walked.
        for (const auto& then : std::exchange(waiting_, {}))
            then();
        return;
    }
    // What the service reads in a body; asked once, before the first is shown.
    QDBusMessage caps = QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("GetCapabilities"));
    auto* w = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(caps), this);
    connect(w, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* done) {
        done->deleteLater();
        QDBusPendingReply<QStringList> reply = *done;
        // A failed answer counts as no markup, and bodies then go out unescaped.
        markup_ = !reply.isError() && reply.value().contains(QStringLiteral("body-markup"));
        for (const auto& then : std::exchange(waiting_, {}))
            then();
    });
}

void DesktopNotifications::whenKnown(const std::function<void()>& then)
{
    // While the capabilities are being asked for, pending_ is already 0 but the first caller still
    // waits in the list. Testing the list as well makes a later caller queue until markup_ is
    // settled.
    if (asked_ && pending_ == 0 && waiting_.isEmpty()) {
        // answered before (or no bus)
        then();
        return;
    }
    waiting_.append(then);
    if (!asked_)
        ask();
}

QString DesktopNotifications::bodyText(const QString& body, bool markup)
{
    // With markup, "a<b" is sent as "a&lt;b" and reads as typed; without it, the escape itself
    // would be displayed.
    return markup ? body.toHtmlEscaped() : body;
}

void DesktopNotifications::notify(const QString& summary, const QString& body, uint replaces,
                                  const std::function<void(uint)>& done)
{
    // Notify takes its arguments by position and D-Bus type, hence the uint id and the explicit
    // int. Actions alternate key and label, and -1 leaves the display time to the service.
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("Notify"));
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QGuiApplication::desktopFileName());
    // The application name is the title the desktop shows; the icon is the program's own.
    call << QGuiApplication::applicationName() << replaces << QGuiApplication::desktopFileName() << summary
         << bodyText(body, markup_) << QStringList{QStringLiteral("default"), QStringLiteral("查看")} << hints
         << int(-1);
    auto* w = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call), this);
    connect(w, &QDBusPendingCallWatcher::finished, this, [done](QDBusPendingCallWatcher* answered) {
        answered->deleteLater();
        QDBusPendingReply<uint> reply = *answered;
        if (reply.isError())
            qCWarning(lcBrowser) << "the notification service did not show one:" << reply.error().name();
        done(reply.isError() ? 0U : reply.value());
    });
}

void DesktopNotifications::close(uint id)
{
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("CloseNotification"));
    call << id;
    // Sent without waiting, and no reply is looked at.
    QDBusConnection::sessionBus().call(call, QDBus::NoBlock);
}

} // namespace platform
