#include "ScreenPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace platform {

namespace {

int fitted(int position, int size, int first, int last)
{
    // Inside [first, last] when it fits; otherwise at first, so the title bar stays in reach.
    return std::max(first, std::min(position, last - size + 1));
}

} // namespace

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
