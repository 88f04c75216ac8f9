#include "AssistiveTechnology.h"

#include "PlatformLog.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingReply>
#include <QFileInfo>

#include <atomic>
#include <utility>

namespace platform {

namespace {

QString sessionBusAddress()
{
    QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    if (!address.isEmpty())
        return address;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus")))
        return QStringLiteral("unix:path=") + runtime + QStringLiteral("/bus");
    return {};
}

} // namespace

AssistiveTechnology::AssistiveTechnology(const QString& sessionBusAddress, bool alwaysOn) : alwaysOn_(alwaysOn)
{
    if (alwaysOn_ || sessionBusAddress.isEmpty())
        return;
    QDBusMessage get =
        QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                       QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("GetAll"));
    get << QStringLiteral("org.a11y.Status");
    // A desktop where the accessibility bus could be started but is not running has no
    // assistive technology at work; asking must not start it.
    get.setAutoStartService(false);
    // A connection of its own, by address, let go once answered: the bus library keeps the
    // session bus's address from the first connection by type, and the program's own connection
    // is made where it always was.
    static std::atomic<int> made{0};
    connection_ = QStringLiteral("maiduo-assistive-technology-%1").arg(++made);
    QDBusConnection bus = QDBusConnection::connectToBus(sessionBusAddress, connection_);
    call_ = bus.asyncCall(get, kAnswerMs);
}

AssistiveTechnology::~AssistiveTechnology()
{
    letGo();
}

void AssistiveTechnology::letGo()
{
    call_.reset();
    if (!connection_.isEmpty())
        QDBusConnection::disconnectFromBus(std::exchange(connection_, QString()));
}

bool AssistiveTechnology::active()
{
    if (answer_)
        return *answer_;
    QVariantMap status;
    if (call_) {
        // Returns at once when the answer came while the start went on; the call's own timeout,
        // counted from the question, bounds the wait otherwise.
        call_->waitForFinished();
        const QDBusPendingReply<QVariantMap> reply(*call_);
        if (reply.isError())
            qCDebug(lcBrowser) << "no accessibility bus status:" << reply.error().name() << reply.error().message();
        else
            status = reply.value();
        letGo();
    }
    answer_ = activeFrom(status, alwaysOn_);
    return *answer_;
}

bool AssistiveTechnology::activeFrom(const QVariantMap& status, bool alwaysOn)
{
    return alwaysOn || status.value(QStringLiteral("IsEnabled")).toBool()
           || status.value(QStringLiteral("ScreenReaderEnabled")).toBool();
}

AssistiveTechnology& AssistiveTechnology::program()
{
    // Kept to the end of the process, never destroyed: an unanswered question must not be
    // let go after the bus library has shut down with the application object.
    static auto* asked =
        new AssistiveTechnology(sessionBusAddress(), qEnvironmentVariableIsSet("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"));
    return *asked;
}

} // namespace platform
