#include "KeyCommand.h"

#include "EventDispatch.h"

#include <QWidget>

#include <utility>

namespace platform {

KeyCommand::KeyCommand(QWidget* window, const QKeySequence& keys, Reach reach, std::function<void()> handler)
    : QShortcut(keys, window), handler_(std::move(handler))
{
    setContext(reach == Reach::EveryWindow ? Qt::ApplicationShortcut : Qt::WindowShortcut);
    // Held down, a key repeats: one command per press.
    setAutoRepeat(false);
    connect(
        this, &QShortcut::activated, this, [this] { dispatch(handler_); }, Qt::QueuedConnection);
}

} // namespace platform
