#include "ScreenCentring.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>

ScreenCentring::ScreenCentring(QWidget* window) : QObject(window), window_(window)
{
    window->installEventFilter(this);
}

bool ScreenCentring::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window_ && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) {
        if (QScreen* screen = window_->screen()) {
            const QRect area = screen->availableGeometry();
            const QSize size = window_->frameGeometry().size();
            window_->move(area.left() + (area.width() - size.width()) / 2,
                          area.top() + (area.height() - size.height()) / 2);
        }
    }
    return false;
}
