#pragma once

#include <QPushButton>

namespace platform {

// A push button that Enter and Space press while it has the keyboard focus, and only then: it
// is never a window's default button, and Escape is not its business.
class TButton : public QPushButton {
public:
    TButton(QWidget* parent, const QRect& bounds, const QString& caption);
};

} // namespace platform
