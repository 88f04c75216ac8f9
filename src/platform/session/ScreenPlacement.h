#pragma once

class QPoint;
class QWidget;

namespace platform {

// Moves a top-level window, keeping its size, so that its frame lies inside the available
// area of its screen (top-left first when it is larger). A window hidden on a larger screen,
// or on a screen since removed, would otherwise come back with its title bar and caption
// buttons out of reach.
void keepOnScreen(QWidget* window);

// Moves a top-level window as it is shown for the first time, and once more when it is on screen. A
// window whose frame is taken away at its first show and that is moved in the same show event is
// placed right by the window manager, but Qt (6.4, xcb) may keep (0, 0) as its position: every
// popup it opens (a page's menus and lists) then lands off by the window's position.
void moveAtFirstShow(QWidget* window, const QPoint& to);

} // namespace platform
