/*
 * Filters the events of a view's whole widget tree, swallowing the hide events that come with
 * minimising.
 */
#include "MinimisedPicture.h"

#include <QChildEvent>
#include <QEvent>
#include <QWidget>

namespace platform {

MinimisedPicture::MinimisedPicture(QWidget* view) : QObject(view), view_(view)
{
    watch(view);
}

void MinimisedPicture::watch(QWidget* widget)
{
    widget->installEventFilter(this);
    // Direct children suffice, as the recursion reaches the deeper ones.
    for (QWidget* child : widget->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        watch(child);
}

bool MinimisedPicture::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ChildAdded) {
        if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child()))
            watch(child);
    } else if (event->type() == QEvent::Hide && event->spontaneous() && view_->window()->isMinimized()) {
        // Only hides from the window system are spontaneous; the program's own hide() still gets
        // through.
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace platform
