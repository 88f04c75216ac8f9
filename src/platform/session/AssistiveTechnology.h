#pragma once

#include <QDBusPendingCall>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace platform {

// Whether an assistive technology (a screen reader, a magnifier) is at work on the desktop, as
// the desktop tells its programs: the accessibility bus's status (org.a11y.Status on the
// session bus, IsEnabled or ScreenReaderEnabled), or QT_LINUX_ACCESSIBILITY_ALWAYS_ON, with
// which Qt itself acts as if one were. The bus is asked as the object is made, without waiting;
// the answer is waited for only where it must be known (active()), and then for what is left
// of kAnswerMs since the question: a bus that has not answered by then counts as none. The
// question never starts an accessibility bus that is not running.
class AssistiveTechnology {
public:
    static constexpr int kAnswerMs = 250;

    // Asks on the session bus at this address (none: nothing to ask).
    AssistiveTechnology(const QString& sessionBusAddress, bool alwaysOn);
    ~AssistiveTechnology();
    AssistiveTechnology(const AssistiveTechnology&) = delete;
    AssistiveTechnology& operator=(const AssistiveTechnology&) = delete;

    bool active();

    // What the bus's status and the environment say together.
    static bool activeFrom(const QVariantMap& status, bool alwaysOn);

    // The program's, asked on first use (the start asks it early) on the session bus of the
    // environment (DBUS_SESSION_BUS_ADDRESS, else the user's runtime folder's, as the bus
    // library finds it).
    static AssistiveTechnology& program();

private:
    void letGo();

    bool alwaysOn_;
    QString connection_;
    std::optional<QDBusPendingCall> call_;
    std::optional<bool> answer_;
};

} // namespace platform
