#pragma once

#include <QLoggingCategory>

namespace platform {

// The platform's log categories; QT_LOGGING_RULES="maiduo.*.debug=true" shows all of them.
// The tray: which hosts are there, how the icon was shown, what could not be found.
Q_DECLARE_LOGGING_CATEGORY(lcTray)
// The browser: renderers lost and brought back, addresses refused to the desktop, storage.
Q_DECLARE_LOGGING_CATEGORY(lcBrowser)
// The screen saver held off: what a desktop's screen-saver service answered.
Q_DECLARE_LOGGING_CATEGORY(lcScreenSaver)
// The media player the desktop sees: the bus name, what could not be offered.
Q_DECLARE_LOGGING_CATEGORY(lcMedia)
// One running program per user: the folder its lock and socket are in, and who was not
// answered or was replaced.
Q_DECLARE_LOGGING_CATEGORY(lcInstance)
// What pages write to their console: the page's text, not the program's, so at debug level
// only (off unless asked for) and under a name of its own.
Q_DECLARE_LOGGING_CATEGORY(lcPage)

} // namespace platform
