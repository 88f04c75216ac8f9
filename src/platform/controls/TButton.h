#pragma once

#include <QPushButton>

#include <functional>

namespace platform {

// A push button that Enter and Space press while it has the keyboard focus, and only then: it
// is never a window's default button, and Escape is not its business. The click handler runs
// under the application's error handling.
class TButton : public QPushButton {
    Q_OBJECT
public:
    TButton(QWidget* parent, const QRect& bounds, const QString& caption);

    std::function<void(QObject* Sender)> OnClick;
};

} // namespace platform
