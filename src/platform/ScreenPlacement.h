#pragma once

class QWidget;

namespace platform {

// Moves a top-level window, keeping its size, so that its frame lies inside the available
// area of its screen (top-left first when it is larger). A window hidden on a larger screen,
// or on a screen since removed, would otherwise come back with its title bar and caption
// buttons out of reach.
void keepOnScreen(QWidget* window);

} // namespace platform
