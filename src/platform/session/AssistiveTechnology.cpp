#include "AssistiveTechnology.h"

#include "PlatformLog.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QFileInfo>

#include <optional>

namespace platform {

namespace {

constexpr char kConnection[] = "maiduo-assistive-technology";

// Where the session bus is, as the bus library finds it: the environment, else the user's
// runtime folder.
QString sessionBusAddress()
{
    const QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    if (!address.isEmpty())
        return address;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus")))
        return QStringLiteral("unix:path=") + runtime + QStringLiteral("/bus");
    return {};
}

struct Question {
    bool alwaysOn = false;
    std::optional<QDBusPendingCall> call;
    std::optional<bool> answer;
};

Question& question()
{
    static std::optional<Question> asked;
    if (!asked) {
        asked.emplace();
        asked->alwaysOn = qEnvironmentVariableIsSet("QT_LINUX_ACCESSIBILITY_ALWAYS_ON");
        if (!asked->alwaysOn) {
            QDBusMessage get = QDBusMessage::createMethodCall(
                QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("GetAll"));
            get << QStringLiteral("org.a11y.Status");
            // A desktop where the accessibility bus can be started but is not running has no
            // assistive technology at work; asking must not start it.
            get.setAutoStartService(false);
            // A connection of its own, by address, let go once answered: the bus library keeps
            // the session bus's address from the first connection by type, and the program's
            // own connection is made where it always was.
            const QString address = sessionBusAddress();
            if (!address.isEmpty()) {
                QDBusConnection bus = QDBusConnection::connectToBus(address, QLatin1String(kConnection));
                asked->call = bus.asyncCall(get, AssistiveTechnology::kAnswerMs);
            }
        }
    }
    return *asked;
}

} // namespace

void AssistiveTechnology::ask()
{
    question();
}

bool AssistiveTechnology::active()
{
    Question& q = question();
    if (q.answer)
        return *q.answer;
    QVariantMap status;
    if (q.call) {
        // Returns at once when the answer came while the window was being made; the call's own
        // timeout, counted from the question, bounds the wait otherwise.
        q.call->waitForFinished();
        const QDBusPendingReply<QVariantMap> reply(*q.call);
        if (reply.isError())
            qCDebug(lcBrowser) << "no accessibility bus status:" << reply.error().name() << reply.error().message();
        else
            status = reply.value();
        q.call.reset();
        QDBusConnection::disconnectFromBus(QLatin1String(kConnection));
    }
    q.answer = activeFrom(status, q.alwaysOn);
    return *q.answer;
}

bool AssistiveTechnology::activeFrom(const QVariantMap& status, bool alwaysOn)
{
    return alwaysOn || status.value(QStringLiteral("IsEnabled")).toBool()
           || status.value(QStringLiteral("ScreenReaderEnabled")).toBool();
}

} // namespace platform
