#pragma once

namespace platform {

// Qt's X11 backend (6.4) reports that the application lost the input focus only some 400 ms late,
// in case a focus-in follows at once. A popup opened in between is closed when that late
// deactivation lands, so a menu opened just after the user switched to another program
// flashed and vanished. When the focus has already left the program, this waits (at most
// about half a second) until the deactivation has landed or the focus has come back.
void settlePendingDeactivation();

} // namespace platform
