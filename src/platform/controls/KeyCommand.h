#pragma once

#include <QShortcut>

#include <functional>

namespace platform {

// A key of the program's own on a window, as a browser has keys of its own: taken before the
// widget with the focus sees it, so a page in a browser view can neither see nor keep it. Reach
// says where it works: in the window (its focus anywhere in it), or in every window of the
// program that is not held by a modal one. The handler runs queued, after the key's event was
// delivered, under the application's error handling.
class KeyCommand : public QShortcut {
    Q_OBJECT
public:
    enum class Reach { Window, EveryWindow };

    KeyCommand(QWidget* window, const QKeySequence& keys, Reach reach, std::function<void()> handler);

private:
    std::function<void()> handler_;
};

} // namespace platform
