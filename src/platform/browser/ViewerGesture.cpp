/*
 * Remembers the latest click or key press in a browser view and lets it be spent once. An event
 * filter on the application sorts each event and hands gestures to note(), which overwrites the
 * one shared record; take() and takeActivation() spend it while it is fresh. Events are only
 * observed and go on to their targets.
 */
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
    // Starts as used, so nothing can be taken before the first gesture.
    bool used = true;
    bool activates = false;
};

Last& last()
{
    static Last instance;
    return instance;
}

bool insideBrowserView(QObject* watched)
{
    // Input reaches a child widget inside the view, hence the climb through the parents. An object
    // that is no widget, such as a QWindow, ends the loop at once.
    for (const QWidget* w = qobject_cast<QWidget*>(watched); w; w = w->parentWidget())
        if (qobject_cast<const QWebEngineView*>(w))
            return true;
    return false;
}

enum class Gesture { None, Typing, Activation };

Gesture gestureOf(const QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    // Qt sends this in place of the second press of a double click.
    case QEvent::MouseButtonDblClick:
        return Gesture::Activation;
    case QEvent::KeyPress: {
        // A held key repeats without the viewer doing anything new; a modifier alone is no act.
        const auto* key = static_cast<const QKeyEvent*>(event);
        if (key->isAutoRepeat())
            return Gesture::None;
        switch (key->key()) {
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Alt:
        case Qt::Key_Meta:
        case Qt::Key_AltGr:
            return Gesture::None;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            return Gesture::Activation;
        default:
            return Gesture::Typing;
        }
    }
    default:
        return Gesture::None;
    }
}

bool recent(const Last& l)
{
    return !l.used && l.since.isValid() && l.since.elapsed() <= ViewerGesture::kLifetimeMs;
}

} // namespace

void ViewerGesture::watch()
{
    static ViewerGesture* filter = nullptr;
    // A call before the application exists leaves the filter unset, so a later call can still
    // install it.
    if (filter || !QCoreApplication::instance())
        return;
    filter = new ViewerGesture(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(filter);
}

void ViewerGesture::note(bool activates)
{
    last().since.start();
    last().used = false;
    last().activates = activates;
}

bool ViewerGesture::take()
{
    Last& l = last();
    if (!recent(l))
        return false;
    l.used = true;
    return true;
}

bool ViewerGesture::takeActivation()
{
    // The kind is checked first, so a typed letter is refused here without being spent and take()
    // can still use it. A letter typed after a click replaces the click, and this then returns
    // false.
    return last().activates && take();
}

bool ViewerGesture::eventFilter(QObject* watched, QEvent* event)
{
    const Gesture gesture = gestureOf(event);
    if (gesture != Gesture::None && insideBrowserView(watched))
        note(gesture == Gesture::Activation);
    return QObject::eventFilter(watched, event);
}

} // namespace platform
