/*
 * Decides once per process, through an environment variable, whether pages are made accessible.
 */
#include "PageAccessibility.h"

#include "AssistiveTechnology.h"
#include "PlatformLog.h"

#include <QtGlobal>

#include <optional>

namespace platform {

namespace {
constexpr char kVariable[] = "QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY";
} // namespace

bool PageAccessibility::settle()
{
    // Remembered because, after the qputenv below, a second look would take the program's own
    // value for the user's.
    static std::optional<bool> settled;
    if (settled)
        return *settled;
    // A variable set to an empty value counts as set too, and is left alone.
    if (qEnvironmentVariableIsSet(kVariable)) {
        // 6.4 takes any value as on; newer engines take only "1".
        settled = true;
        qCDebug(lcBrowser) << "page accessibility as the environment sets it:" << qgetenv(kVariable);
    } else if (AssistiveTechnology::program().active()) {
        qputenv(kVariable, "1");
        settled = true;
        qCDebug(lcBrowser) << "page accessibility on: an assistive technology is at work";
    } else {
        settled = false;
    }
    return *settled;
}

} // namespace platform
