/*
 * Watches the events of the whole application and refits a top-level window when its device pixel
 * ratio changes, passing each event on.
 */
#include "ScaleFollowing.h"

#include "X11Desktop.h"

#include <QEvent>
#include <QWidget>

namespace platform {

ScaleFollowing::ScaleFollowing(QObject* application) : QObject(application)
{
    // Reaches windows made later too, with no registration.
    application->installEventFilter(this);
}

bool ScaleFollowing::eventFilter(QObject* watched, QEvent* event)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
    if (event->type() == QEvent::DevicePixelRatioChange)
        if (auto* widget = qobject_cast<QWidget*>(watched); widget && widget->isWindow())
            x11::fitToScale(widget);
#endif
    return QObject::eventFilter(watched, event);
}

} // namespace platform
