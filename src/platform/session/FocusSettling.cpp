#include "FocusSettling.h"

#include "X11Desktop.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QThread>

namespace platform {

void settlePendingDeactivation()
{
    if (!x11::available() || QGuiApplication::applicationState() != Qt::ApplicationActive)
        return;
    // Bounded: Qt's delay is 400 ms. The focus may also come back (the window is being
    // brought forward), which cancels the deactivation without any signal. Even when the
    // server says the focus is ours, a focus-out and focus-in may still be on their way to
    // Qt; they are let in first, so the late deactivation cannot land on the open menu.
    constexpr int kLimitMs = 600;
    QElapsedTimer waited;
    waited.start();
    do {
        QThread::msleep(10);
        QEventLoop().processEvents(QEventLoop::ExcludeUserInputEvents);
    } while (waited.elapsed() < kLimitMs && QGuiApplication::applicationState() == Qt::ApplicationActive
             && x11::focusIsElsewhere());
}

} // namespace platform
