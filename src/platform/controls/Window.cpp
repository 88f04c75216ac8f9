#include "Window.h"

#include "ApplicationState.h"
#include "ScreenPlacement.h"
#include "TopmostBand.h"
#include "TrayHosts.h"
#include "WindowActivation.h"
#include "X11Desktop.h"

#include <QCursor>
#include <QGuiApplication>
#include <QEvent>
#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace platform {

namespace {

// The focus widget of a hidden window, for when it shows again. Hidden, a window can still be made
// the active one: the window manager's focus-in for it, sent before the hide (a menu that closed
// gave it back the focus), reaches Qt after it. Qt (6.4, X11) then finds the focus widget hidden
// and moves the focus on as by Tab, or drops it: a dialog's Return answered otherwise (取消 for a
// confirm, the default for a prompt), and the page lost its keys until a click.
constexpr char kKeptFocusProperty[] = "platformKeptFocus";
using KeptFocus = QPointer<QWidget>;

void keepFocus(QWidget* window)
{
    window->setProperty(kKeptFocusProperty, QVariant::fromValue(KeptFocus(window->focusWidget())));
}

// Given back before the window shows: showing a dialog hands the focus widget it then has a
// focus-in of its own, and a button that gets one becomes the default.
void restoreFocus(QWidget* window)
{
    const QVariant kept = window->property(kKeptFocusProperty);
    if (!kept.isValid())
        return;
    window->setProperty(kKeptFocusProperty, QVariant());
    QWidget* focus = kept.value<KeptFocus>();
    if (focus && focus->window() == window)
        focus->setFocus(Qt::OtherFocusReason);
}

} // namespace

void showWindow(QWidget* window)
{
    keepOnScreen(window);
    // A minimised window is restored as well (keeping a maximised one maximised): the tray
    // icon is how this window comes back, and where the desktop has no taskbar nothing else
    // could ever restore it.
    // Hidden while minimised, a window still asks to be mapped minimised, whatever its state
    // says since: a window manager that minimises owned windows together (openbox 3.6) would take
    // the main window down with it.
    if (!window->isVisible()) {
        x11::clearIconicBeforeMap(window);
        restoreFocus(window);
    }
    if (window->isMinimized())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    const WindowActivation asked(window);
    window->show();
    window->raise();
    window->activateWindow();
}

void hideWindow(QWidget* window)
{
    // Hidden, a window with a tray icon comes back only through that icon. Where no tray is
    // known to show it (GNOME without its tray extension, a tray still starting, a watcher that
    // says a host is there when none draws), hiding would leave a running program that nothing
    // on screen reaches, so the window is minimised instead: the taskbar, the dash and Alt+Tab
    // still have it. Once a tray has drawn the icon, hiding works as usual. The icon tells from
    // what it has heard: nothing here waits on the session bus.
    const QObject* icon =
        window->findChild<QObject*>(QLatin1String(TrayHosts::kTrayIconName), Qt::FindDirectChildrenOnly);
    if (icon && !icon->property(TrayHosts::kTrayIconShownProperty).toBool()) {
        window->showMinimized();
        return;
    }
    withdrawWindow(window);
}

void withdrawWindow(QWidget* window)
{
    const bool shown = window->isVisible();
    window->hide();
    // Taken after the hide, which may give the focus a new place on purpose (a page that leaves
    // the whole screen comes home with it).
    if (shown)
        keepFocus(window);
}

void setTopmost(QWidget* window, bool on)
{
    TopmostBand* band = TopmostBand::of(window);
    const ApplicationState* app = ApplicationState::current();
    band->setHeld(app && app->modalOpen());
    band->setRequested(on);
}

namespace {
// Marks a window whose owned-window handling is already installed.
constexpr char kOwnedWindowProperty[] = "platformOwnedWindow";

// The window-system side of an owned window, done as it shows: after the skin engine (which
// listens application-wide, so first) has given it its frame, which makes its native window
// anew, and before it is mapped.
class OwnedWindowShow : public QObject {
public:
    OwnedWindowShow(QWidget* window, QWidget* owner) : QObject(window), window_(window), owner_(owner)
    {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == window_ && event->type() == QEvent::Show && !event->spontaneous()) {
            window_->winId();
            // Only where a window manager reads it: the offscreen platform would hand the
            // activation to the owner.
            if (owner_ && owner_->windowHandle() && QGuiApplication::platformName() != QLatin1String("offscreen"))
                window_->windowHandle()->setTransientParent(owner_->windowHandle());
            x11::addStateBeforeMap(window_, "_NET_WM_STATE_SKIP_TASKBAR");
            x11::addStateBeforeMap(window_, "_NET_WM_STATE_MODAL");
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* window_;
    QPointer<QWidget> owner_;
};
} // namespace

void setOwnedModal(QWidget* window, QWidget* owner)
{
    if (window->isVisible())
        return;
    // Modal to the window manager only: the program's own modal loop decides which of its
    // windows take input, and the tray icon and its menu stay live.
    window->setWindowFlag(Qt::Dialog, true);
    if (!window->property(kOwnedWindowProperty).toBool()) {
        window->setProperty(kOwnedWindowProperty, true);
        new OwnedWindowShow(window, owner);
    }
}

bool canSetTopmost()
{
    return TopmostBand::isAvailable();
}

bool isTopmost(const QWidget* window)
{
    const TopmostBand* band = TopmostBand::find(window);
    return band && band->requested();
}

bool isInTopmostBand(const QWidget* window)
{
    const TopmostBand* band = TopmostBand::find(window);
    return band && band->inBand();
}

void refreshTopmostBands()
{
    const ApplicationState* app = ApplicationState::current();
    if (!app)
        return;
    const bool modalOpen = app->modalOpen();
    for (QWidget* window : app->programWindows())
        if (TopmostBand* band = TopmostBand::find(window))
            band->setHeld(modalOpen);
}

QPoint cursorPos()
{
    return QCursor::pos();
}

void setForegroundWindow(QWidget* window)
{
    // While a modal window is open the others take no input; bringing one of them forward
    // brings the innermost modal window instead, as it would otherwise vanish behind it.
    if (const ApplicationState* app = ApplicationState::current(); app && app->modalOpen())
        if (QWidget* modal = app->innermostModalWindow(); modal && modal->isVisible())
            window = modal;
    if (!window->isVisible() || window->isMinimized())
        return;
    const WindowActivation asked(window);
    window->raise();
    window->activateWindow();
}

QPoint desktopCentre(const QRect& virtualScreen, const QSize& outerSize)
{
    const int left = std::max(0, (virtualScreen.width() - outerSize.width()) / 2);
    const int top = std::max(0, (virtualScreen.height() - outerSize.height()) / 2);
    return virtualScreen.topLeft() + QPoint(left, top);
}

} // namespace platform
