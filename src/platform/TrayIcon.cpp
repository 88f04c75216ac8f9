#include "TrayIcon.h"

#include "NotifyIcon.h"
#include "WindowMessage.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

namespace platform {

namespace {
constexpr char kClaimedProperty[] = "platformTrayIconClaimed";

// The platform's native interface as the QObject it is. Its class is not among the public
// headers; it derives from QObject alone, so the object starts with its QObject part.
QObject* platformNativeObject()
{
    return reinterpret_cast<QObject*>(QGuiApplication::platformNativeInterface());
}

std::optional<bool>& trayAvailableForTesting()
{
    static std::optional<bool> value;
    return value;
}
} // namespace

bool TrayIcon::isTrayAvailable()
{
    if (trayAvailableForTesting())
        return *trayAvailableForTesting();
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void TrayIcon::setTrayAvailableForTesting(std::optional<bool> available)
{
    trayAvailableForTesting() = available;
}

TrayIcon::TrayIcon(QWidget* window, unsigned id)
    : QObject(window), window_(window), id_(id), tray_(new QSystemTrayIcon(this))
{
    connect(tray_, &QSystemTrayIcon::activated, this, &TrayIcon::onActivated);
    // The X11 platform announces every change of the tray's manager window, so no timer has
    // to look for a tray. Queued: the toolkit re-docks its own icon on the same signal first.
    if (QObject* native = platformNativeObject();
        native && native->metaObject()->indexOfSignal("systemTrayWindowChanged(QScreen*)") >= 0)
        connect(native, SIGNAL(systemTrayWindowChanged(QScreen*)), this, SLOT(trayWindowChanged()),
                Qt::QueuedConnection);
}

void TrayIcon::update(const NotifyIconData& data)
{
    if (data.uFlags & NIF_MESSAGE) {
        callbackMessage_ = data.uCallbackMessage;
        sendsMessages_ = true;
    }
    if (data.uFlags & NIF_ICON)
        tray_->setIcon(data.hIcon);
    if (data.uFlags & NIF_TIP)
        tray_->setToolTip(data.szTip);
}

void TrayIcon::show()
{
    tray_->show();
    watchDockedWidget();
}

void TrayIcon::remove()
{
    tray_->hide();
    deleteLater();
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
    // icon's presses are taken by eventFilter() and never get here.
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
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->inherits("QSystemTrayIconSys") && !widget->property(kClaimedProperty).toBool()) {
            widget->setProperty(kClaimedProperty, true);
            widget->installEventFilter(this);
            docked_ = widget;
            return;
        }
    }
}

void TrayIcon::trayWindowChanged()
{
    if (!tray_->isVisible() || !isTrayAvailable())
        return;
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
