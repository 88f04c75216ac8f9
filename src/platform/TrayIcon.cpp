#include "TrayIcon.h"

#include "ExportedMenu.h"
#include "NotifyIcon.h"
#include "PlatformLog.h"
#include "PopupMenu.h"
#include "TrayHosts.h"
#include "WindowMessage.h"
#include "X11Desktop.h"

#include <QCoreApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QWidget>

namespace platform {

namespace {
constexpr char kClaimedProperty[] = "platformTrayIconClaimed";

std::optional<bool>& trayAvailableForTesting()
{
    static std::optional<bool> value;
    return value;
}
} // namespace

bool TrayIcon::isTrayAvailable()
{
    if (const std::optional<bool> forced = trayAvailableForTesting())
        return *forced;
    // Asked of the desktop directly: asking the toolkit would settle its tray protocol for the
    // whole run, before a tray may even be there.
    return TrayHosts::instance()->anyTray();
}

void TrayIcon::setTrayAvailableForTesting(std::optional<bool> available)
{
    trayAvailableForTesting() = available;
}

TrayIcon::TrayIcon(QWidget* window, unsigned id)
    : QObject(window), window_(window), id_(id), hosts_(TrayHosts::instance())
{
    // Queued: the toolkit re-docks its own icon on the same change first.
    connect(hosts_, &TrayHosts::changed, this, &TrayIcon::trayChanged, Qt::QueuedConnection);
}

void TrayIcon::update(const NotifyIconData& data)
{
    if (data.uFlags & NIF_MESSAGE) {
        callbackMessage_ = data.uCallbackMessage;
        sendsMessages_ = true;
    }
    if (data.uFlags & NIF_ICON)
        icon_ = data.hIcon;
    if (data.uFlags & NIF_TIP)
        toolTip_ = data.szTip;
    if (tray_) {
        tray_->setIcon(icon_);
        tray_->setToolTip(toolTip_);
    }
}

void TrayIcon::show()
{
    wanted_ = true;
    if (!tray_ && isTrayAvailable())
        makeIcon();
    if (tray_) {
        tray_->show();
        shown();
    }
}

void TrayIcon::remove()
{
    wanted_ = false;
    if (tray_)
        tray_->hide();
    deleteLater();
}

QMenu* TrayIcon::exportedMenu() const
{
    return exported_ ? exported_->menu() : nullptr;
}

void TrayIcon::makeIcon()
{
    tray_ = new QSystemTrayIcon(this);
    tray_->setIcon(icon_);
    tray_->setToolTip(toolTip_);
    connect(tray_, &QSystemTrayIcon::activated, this, &TrayIcon::onActivated);
}

void TrayIcon::shown()
{
    watchDockedWidget();
    // The toolkit asked the watcher itself as it made the icon; until the watcher has answered
    // here too, which protocol the icon speaks is told on the next change of the trays.
    if (!hosts_->statusNotifierKnown())
        return;
    kindKnown_ = true;
    // The toolkit docks an X11 icon as a widget of its own at once, and makes none for an
    // icon that speaks StatusNotifierItem.
    statusNotifier_ = !docked_ && hosts_->statusNotifierHostReady();
    qCInfo(lcTray) << "tray icon shown as" << (statusNotifier_ ? "StatusNotifierItem" : "XEmbed icon");
    static bool toldUndocked = false;
    if (!docked_ && !statusNotifier_ && x11::systemTrayPresent() && !toldUndocked) {
        // The docked widget is found by Qt's own class name, which Qt does not promise to keep.
        toldUndocked = true;
        qCWarning(lcTray) << "no docked tray icon widget found: a click on the icon is seen only as Qt "
                             "reports it";
    }
    if (!statusNotifier_ || exported_)
        return;
    // The window's one popup menu is the icon's menu.
    if (auto* menu = window_->findChild<PopupMenu*>(QString(), Qt::FindDirectChildrenOnly)) {
        exported_ = new ExportedMenu(menu, this);
        tray_->setContextMenu(exported_->menu());
    }
}

std::intptr_t TrayIcon::mouseCode(QSystemTrayIcon::ActivationReason reason)
{
    switch (reason) {
    case QSystemTrayIcon::Trigger:
        return WM_LBUTTONUP;
    case QSystemTrayIcon::Context:
        return WM_RBUTTONUP;
    case QSystemTrayIcon::DoubleClick:
        return WM_LBUTTONDBLCLK;
    case QSystemTrayIcon::MiddleClick:
        return WM_MBUTTONUP;
    case QSystemTrayIcon::Unknown:
        break;
    }
    return 0;
}

void TrayIcon::post(std::intptr_t mouseCode)
{
    if (sendsMessages_ && mouseCode != 0)
        QCoreApplication::postEvent(window_, new WindowMessage(callbackMessage_, id_, mouseCode));
}

void TrayIcon::onActivated(QSystemTrayIcon::ActivationReason reason)
{
    // Trays that report whole clicks (StatusNotifierItem hosts) come this way; a docked X11
    // icon's presses are taken by eventFilter() and never get here. A host's secondary
    // activation (its middle click) shows the window, as its primary one does.
    if (statusNotifier_ && reason == QSystemTrayIcon::MiddleClick)
        reason = QSystemTrayIcon::Trigger;
    post(mouseCode(reason));
}

bool TrayIcon::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != docked_)
        return QObject::eventFilter(watched, event);
    // Qt's docked X11 icon reports a click when the button goes down; a click here is the
    // release over the icon, so presses are swallowed and releases reported.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        return true;
    case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton)
            post(WM_LBUTTONDBLCLK);
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (docked_->rect().contains(mouse->position().toPoint())) {
            if (mouse->button() == Qt::LeftButton)
                post(WM_LBUTTONUP);
            else if (mouse->button() == Qt::RightButton)
                post(WM_RBUTTONUP);
            else if (mouse->button() == Qt::MiddleButton)
                post(WM_MBUTTONUP);
        }
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}

void TrayIcon::watchDockedWidget()
{
    if (docked_)
        return;
    // Qt docks an X11 icon as a widget of its own; it is the one no other icon has claimed.
    for (QWidget* widget : x11::dockedTrayIconWidgets()) {
        if (!widget->property(kClaimedProperty).toBool()) {
            widget->setProperty(kClaimedProperty, true);
            widget->installEventFilter(this);
            docked_ = widget;
            return;
        }
    }
}

void TrayIcon::trayChanged()
{
    // One look at the trays; what follows acts on it and on the icon it made.
    if (!wanted_ || !isTrayAvailable())
        return;
    if (!tray_) {
        makeIcon();
        tray_->show();
        shown();
        return;
    }
    if (!kindKnown_)
        shown();
    if (statusNotifier_)
        return; // the toolkit registers its item again with a new watcher by itself
    // After a restart of the tray the toolkit docks its icon as a new widget, which needs the
    // release filter again; an icon shown while there was no tray was never docked at all,
    // and showing it again docks it.
    watchDockedWidget();
    if (docked_)
        return;
    tray_->hide();
    tray_->show();
    watchDockedWidget();
}

} // namespace platform
