#include "TopmostBand.h"

#include "X11Desktop.h"

#include <QEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace platform {

TopmostBand::TopmostBand(QWidget* window) : QObject(window), window_(window)
{
    setObjectName(QStringLiteral("topmostBand"));
    window_->installEventFilter(this);
}

bool TopmostBand::isAvailable()
{
    // X11: only a window manager that announces the state keeps a window above the others.
    // While none runs (one is being replaced) the request is kept for the next one.
    if (x11::available())
        return !x11::wmRunning() || x11::wmSupports("_NET_WM_STATE_ABOVE");
    // A Wayland client cannot ask to stay above other windows.
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

TopmostBand* TopmostBand::of(QWidget* window)
{
    if (TopmostBand* band = find(window))
        return band;
    return new TopmostBand(window);
}

TopmostBand* TopmostBand::find(const QWidget* window)
{
    return window->findChild<TopmostBand*>(QStringLiteral("topmostBand"), Qt::FindDirectChildrenOnly);
}

void TopmostBand::setRequested(bool on)
{
    const bool before = inBand();
    requested_ = on;
    if (inBand() != before)
        apply();
}

void TopmostBand::setHeld(bool held)
{
    const bool before = inBand();
    held_ = held;
    if (inBand() != before)
        apply();
}

void TopmostBand::apply()
{
    if (!window_->isVisible() || !window_->windowHandle())
        return; // asked for again when the window shows
    if (!x11::requestState(window_, "_NET_WM_STATE_ABOVE", inBand()))
        window_->windowHandle()->setFlag(Qt::WindowStaysOnTopHint, inBand());
}

bool TopmostBand::eventFilter(QObject* watched, QEvent* event)
{
    // After the map request has gone out: the manager sees the state change for a window it
    // manages.
    if (watched == window_ && event->type() == QEvent::Show && inBand())
        QTimer::singleShot(0, this, [this] {
            if (inBand())
                apply();
        });
    return QObject::eventFilter(watched, event);
}

} // namespace platform
