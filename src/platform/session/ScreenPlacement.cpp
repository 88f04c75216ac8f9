#include "ScreenPlacement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace platform {

namespace {

int fitted(int position, int size, int first, int last)
{
    // Inside [first, last] when it fits; otherwise at first, so the title bar stays in reach.
    return std::max(first, std::min(position, last - size + 1));
}

// Once the window is exposed, tells the window system again where the widget is, if Qt's
// window disagrees; the window manager's answer then gives Qt the real position.
class PositionResync : public QObject {
public:
    PositionResync(QWidget* window, QWindow* handle) : QObject(handle), window_(window), handle_(handle)
    {
        handle->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == handle_ && event->type() == QEvent::Expose && handle_->isExposed()) {
            handle_->removeEventFilter(this);
            const QPoint wanted = window_->geometry().topLeft();
            if (handle_->position() != wanted)
                handle_->setPosition(wanted);
            deleteLater();
        }
        return false;
    }

private:
    QWidget* window_;
    QWindow* handle_;
};

} // namespace

void moveAtFirstShow(QWidget* window, const QPoint& to)
{
    window->move(to);
    if (QWindow* handle = window->windowHandle())
        new PositionResync(window, handle);
}

void keepOnScreen(QWidget* window)
{
    const QRect frame = window->frameGeometry();
    for (QScreen* screen : QGuiApplication::screens())
        if (screen->availableGeometry().contains(frame))
            return;
    QScreen* screen = QGuiApplication::screenAt(frame.center());
    if (!screen)
        screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QPoint to(fitted(frame.x(), frame.width(), area.left(), area.right()),
                    fitted(frame.y(), frame.height(), area.top(), area.bottom()));
    if (to != frame.topLeft())
        window->move(to);
}

} // namespace platform
