#include "ViewerGesture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QWebEngineView>
#include <QWidget>

namespace platform {

namespace {

struct Last {
    QElapsedTimer since;
    bool used = true;
};

Last& last()
{
    static Last instance;
    return instance;
}

bool insideBrowserView(QObject* watched)
{
    for (const QWidget* w = qobject_cast<QWidget*>(watched); w; w = w->parentWidget())
        if (qobject_cast<const QWebEngineView*>(w))
            return true;
    return false;
}

bool isGesture(const QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        return true;
    case QEvent::KeyPress: {
        // A held key repeats without the viewer doing anything new; a modifier alone is no act.
        const auto* key = static_cast<const QKeyEvent*>(event);
        if (key->isAutoRepeat())
            return false;
        switch (key->key()) {
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Alt:
        case Qt::Key_Meta:
        case Qt::Key_AltGr:
            return false;
        default:
            return true;
        }
    }
    default:
        return false;
    }
}

} // namespace

void ViewerGesture::watch()
{
    static ViewerGesture* filter = nullptr;
    if (filter || !QCoreApplication::instance())
        return;
    filter = new ViewerGesture(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(filter);
}

void ViewerGesture::note()
{
    last().since.start();
    last().used = false;
}

bool ViewerGesture::take()
{
    Last& l = last();
    if (l.used || !l.since.isValid() || l.since.elapsed() > kLifetimeMs)
        return false;
    l.used = true;
    return true;
}

bool ViewerGesture::eventFilter(QObject* watched, QEvent* event)
{
    if (isGesture(event) && insideBrowserView(watched))
        note();
    return QObject::eventFilter(watched, event);
}

} // namespace platform
