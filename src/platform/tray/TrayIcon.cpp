#include "TrayIcon.h"

#include "DrawnIconEngine.h"
#include "ExportedMenu.h"
#include "NotifyIconData.h"
#include "PlatformLog.h"
#include "PopupMenu.h"
#include "TrayHosts.h"
#include "WindowMessage.h"
#include "X11Desktop.h"

#include <QCoreApplication>
#include <QMenu>
#include <QWidget>

namespace platform {

namespace {
constexpr char kClaimedProperty[] = "platformTrayIconClaimed";
} // namespace

bool TrayIcon::isTrayAvailable()
{
    return TrayHosts::isTrayAvailable();
}

void TrayIcon::setTrayAvailableForTesting(std::optional<bool> available)
{
    TrayHosts::setTrayAvailableForTesting(available);
}

TrayIcon::TrayIcon(QWidget* window, unsigned id)
    : QObject(window), window_(window), id_(id), hosts_(TrayHosts::instance())
{
    // How the window operations see that the window keeps an icon.
    setObjectName(QLatin1String(TrayHosts::kTrayIconName));
    // Queued: Qt (6.4) re-docks its own icon on the same change first.
    connect(hosts_, &TrayHosts::changed, this, &TrayIcon::trayChanged, Qt::QueuedConnection);
}

void TrayIcon::update(const NotifyIconData& data)
{
    if (data.uFlags & NIF_MESSAGE) {
        callbackMessage_ = data.uCallbackMessage;
        sendsMessages_ = true;
    }
    if (data.uFlags & NIF_ICON)
        icon_ = QIcon(new DrawnIconEngine(data.hIcon, [self = QPointer<TrayIcon>(this)](DrawnIconEngine::Drawing how) {
            if (self)
                self->drawn(how);
        }));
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
    if (!tray_) {
        makeIconWhenReady();
        return;
    }
    tray_->show();
    shown();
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

bool TrayIcon::isShownInTray() const
{
    if (const std::optional<bool> forced = TrayHosts::trayAvailableForTesting())
        return *forced;
    if (!tray_ || !tray_->isVisible() || !drawn_)
        return false;
    // An item is read again by every new host, and what one read is forgotten with the last
    // host; a painted icon is shown only while its XEmbed tray holds it.
    return *drawn_ == DrawnIconEngine::Drawing::Read || x11::systemTrayPresent();
}

void TrayIcon::makeIconWhenReady()
{
    if (!isTrayAvailable())
        return;
    // Tests that settle the trays have the icon at once; otherwise changed() comes when ready.
    if (!TrayHosts::trayAvailableForTesting() && !hosts_->readyForIcon())
        return;
    makeIcon();
    tray_->show();
    shown();
}

void TrayIcon::drawn(DrawnIconEngine::Drawing how)
{
    if (drawn_ == how || !tray_)
        return;
    // Qt (6.4) paints the icon only where an XEmbed tray has mapped it, and on the root window
    // where a tray that went left it.
    if (how == DrawnIconEngine::Drawing::Painted && !x11::systemTrayPresent())
        return;
    drawn_ = how;
    qCInfo(lcTray) << "the tray drew the icon:"
                   << (how == DrawnIconEngine::Drawing::Read ? "a host read it" : "painted");
}

void TrayIcon::forgetDrawnIfTrayGone()
{
    if (!drawn_)
        return;
    const bool gone = *drawn_ == DrawnIconEngine::Drawing::Painted
                          ? !x11::systemTrayPresent()
                          : hosts_->statusNotifierKnown() && !hosts_->statusNotifierHostReady();
    if (gone) {
        drawn_.reset();
        qCInfo(lcTray) << "the tray that drew the icon is gone";
    }
}

void TrayIcon::makeIcon()
{
    tray_ = new QSystemTrayIcon(this);
    tray_->setIcon(icon_);
    tray_->setToolTip(toolTip_);
    connect(tray_, &QSystemTrayIcon::activated, this, &TrayIcon::onActivated);
    // The menu goes with the icon from the start: a host reads an item's menu as the item
    // registers and hears of no later change, and the item registers as the icon is shown,
    // perhaps before the watcher has told us there is a host. An icon the toolkit docks as
    // its own X11 widget drops it again (watchDockedWidget): there the skinned menu opens.
    if (auto* menu = window_->findChild<PopupMenu*>(QString(), Qt::FindDirectChildrenOnly)) {
        exported_ = new ExportedMenu(menu, this);
        tray_->setContextMenu(exported_->menu());
    }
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
        // The docked widget is found by Qt's own class name (QSystemTrayIconSys in 6.4 and 6.8),
        // which Qt does not promise to keep.
        toldUndocked = true;
        qCWarning(lcTray) << "no docked tray icon widget found: a click on the icon is seen only as Qt "
                             "reports it";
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

std::intptr_t TrayIcon::mouseCode(x11::DockedIconClick click)
{
    switch (click) {
    case x11::DockedIconClick::Left:
        return WM_LBUTTONUP;
    case x11::DockedIconClick::Right:
        return WM_RBUTTONUP;
    case x11::DockedIconClick::Middle:
        return WM_MBUTTONUP;
    case x11::DockedIconClick::LeftDouble:
        return WM_LBUTTONDBLCLK;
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
    // icon's presses are taken by its click watch (watchDockedWidget) and never get here. A host's secondary
    // activation (its middle click) shows the window, as its primary one does.
    if (statusNotifier_ && reason == QSystemTrayIcon::MiddleClick)
        reason = QSystemTrayIcon::Trigger;
    post(mouseCode(reason));
}

void TrayIcon::watchDockedWidget()
{
    if (docked_)
        return;
    // Qt docks an X11 icon as a widget of its own; it is the one no other icon has claimed.
    for (QWidget* widget : x11::dockedTrayIconWidgets()) {
        if (!widget->property(kClaimedProperty).toBool()) {
            widget->setProperty(kClaimedProperty, true);
            docked_ = widget;
            x11::watchDockedIconClicks(widget, this, [this](x11::DockedIconClick click) { post(mouseCode(click)); });
            // The toolkit would open the exported menu on a right click itself.
            tray_->setContextMenu(nullptr);
            delete exported_;
            exported_ = nullptr;
            return;
        }
    }
}

void TrayIcon::trayChanged()
{
    forgetDrawnIfTrayGone();
    // One look at the trays; what follows acts on it and on the icon it made.
    if (!wanted_ || !isTrayAvailable())
        return;
    if (!tray_) {
        makeIconWhenReady();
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
