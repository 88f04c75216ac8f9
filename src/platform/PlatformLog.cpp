#include "PlatformLog.h"

namespace platform {

Q_LOGGING_CATEGORY(lcTray, "maiduo.tray")

} // namespace platform
