#pragma once

#include <QVariantMap>

namespace platform {

// Whether an assistive technology (a screen reader, a magnifier) is at work on the desktop, as
// the desktop tells its programs: the accessibility bus's status (org.a11y.Status on the
// session bus, IsEnabled or ScreenReaderEnabled), or QT_LINUX_ACCESSIBILITY_ALWAYS_ON, with
// which Qt itself acts as if one were. The bus is asked once, early, without waiting (ask());
// the answer is waited for only where it must be known (active()), and then for what is left
// of kAnswerMs since the question: a bus that has not answered by then counts as none.
class AssistiveTechnology {
public:
    static constexpr int kAnswerMs = 250;

    static void ask();
    static bool active();

    // What the bus's status and the environment say together.
    static bool activeFrom(const QVariantMap& status, bool alwaysOn);
};

} // namespace platform
