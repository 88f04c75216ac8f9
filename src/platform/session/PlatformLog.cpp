#include "PlatformLog.h"

namespace platform {

Q_LOGGING_CATEGORY(lcTray, "maiduo.tray")
Q_LOGGING_CATEGORY(lcBrowser, "maiduo.browser")
Q_LOGGING_CATEGORY(lcScreenSaver, "maiduo.screensaver")
Q_LOGGING_CATEGORY(lcMedia, "maiduo.media")
Q_LOGGING_CATEGORY(lcInstance, "maiduo.instance")
Q_LOGGING_CATEGORY(lcPage, "maiduo.page", QtInfoMsg)

} // namespace platform
