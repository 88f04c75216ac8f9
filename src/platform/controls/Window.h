#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace platform {

// Window operations the handlers call.

// Displays and activates the window in its current size and position, restoring it first
// when it is minimised. A window hidden by hideWindow or withdrawWindow gets back the focus
// widget it had.
void showWindow(QWidget* window);
// Hides the window. A window that keeps a tray icon is minimised instead while no tray is known
// to show the icon, as hidden it could not be brought back.
void hideWindow(QWidget* window);
// Hides a window that the program itself shows again later (showWindow).
void withdrawWindow(QWidget* window);

// Puts the window into the topmost band or takes it out, in place: it neither moves, resizes
// nor gets activated, and its other flags stay. Works while the window is hidden (it takes
// effect when shown). While a modal window is open the band is held off (see ModalLoop).
void setTopmost(QWidget* window, bool on);
// Makes a window that is about to show modally a window owned by another at the window-system
// level: a dialog transient for its owner and modal to it, with no taskbar entry of its own, so
// that tiling window managers float it over its owner instead of tiling it.
void setOwnedModal(QWidget* window, QWidget* owner);

// Whether the window system can keep windows in the topmost band at all.
bool canSetTopmost();
bool isTopmost(const QWidget* window);
// Whether the window is in the band now (or will be once shown): on top and not held off.
bool isInTopmostBand(const QWidget* window);
// Re-applies every program window's topmost band after a modal window opened or closed.
void refreshTopmostBands();

// The mouse cursor's position in screen coordinates.
QPoint cursorPos();
// Makes the window the active one, when it is on screen.
void setForegroundWindow(QWidget* window);

// Where a window of the given outer size goes when centred on the virtual screen: half the
// spare room on each axis, never less than the screen's origin.
QPoint desktopCentre(const QRect& virtualScreen, const QSize& outerSize);

} // namespace platform
