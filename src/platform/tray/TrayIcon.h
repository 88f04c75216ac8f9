#pragma once

#include "DrawnIconEngine.h"

#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>

#include <QIcon>
#include <QString>

#include <cstdint>
#include <optional>

class QMenu;
class QWidget;

namespace platform {

namespace x11 {
enum class DockedIconClick;
}

struct NotifyIconData;

class ExportedMenu;
class TrayHosts;

// One tray icon of a window, as notifyIcon() adds it. Its mouse events are posted to the window
// as its callback message. A click counts on the button's release over the icon (a press alone
// does nothing); a left double click reports the double click and then a second release. Where
// no tray exists yet, the icon is made and appears once one comes up. The toolkit's icon is
// made only when that keeps the GUI thread off the bus (TrayHosts::readyForIcon), so the
// window never waits for a tray.
//
// Whether a tray really shows the icon is told by the tray itself: it drew the icon (an XEmbed
// tray maps the docked icon, which then paints; a StatusNotifierItem host reads the item's
// icon). A watcher that says a host is there proves nothing until a host reads the item.
//
// Trays that draw menus themselves (StatusNotifierItem hosts: XFCE's panel, waybar, GNOME's
// extension, Plasma) never ask the program for its menu on a right click; they are handed the
// window's popup menu instead, mirrored (ExportedMenu), and the desktop draws it. There the
// middle click (the host's secondary activation) shows the window as a left click does.
class TrayIcon : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool shownInTray READ isShownInTray)
public:
    TrayIcon(QWidget* window, unsigned id);

    unsigned id() const { return id_; }
    void update(const NotifyIconData& data);
    void show();
    // Takes the icon off the tray and deletes this object.
    void remove();

    // The toolkit's icon; none until a tray was there to show it in.
    QSystemTrayIcon* systemTrayIcon() const { return tray_; }
    // Whether the icon speaks StatusNotifierItem (the desktop draws it and its menu).
    bool isStatusNotifierItem() const { return statusNotifier_; }
    // Whether a tray is known to show the icon now (TrayHosts::kTrayIconShownProperty): it drew
    // the icon since the tray of its kind last went, and an XEmbed tray is still there.
    bool isShownInTray() const;
    // The menu handed to a tray that draws menus itself; none once the icon is docked in an
    // X11 tray.
    QMenu* exportedMenu() const;
    // Whether the desktop has a tray to show icons in (TrayHosts::isTrayAvailable).
    static bool isTrayAvailable();
    static void setTrayAvailableForTesting(std::optional<bool> available);

    // The mouse event reported for an activation that the tray itself interpreted.
    static std::intptr_t mouseCode(QSystemTrayIcon::ActivationReason reason);
    // The mouse event reported for a click on the docked X11 icon.
    static std::intptr_t mouseCode(x11::DockedIconClick click);

private:
    void post(std::intptr_t mouseCode);
    void onActivated(QSystemTrayIcon::ActivationReason reason);
    void watchDockedWidget();
    // Makes and shows the toolkit's icon once a tray is there and the toolkit can make it
    // without waiting on the bus.
    void makeIconWhenReady();
    void makeIcon();
    void shown();
    void drawn(DrawnIconEngine::Drawing how);
    // Forgets that the icon was drawn once the tray of its kind is gone.
    void forgetDrawnIfTrayGone();
    // A tray came, went or was replaced (its host restarted).
    void trayChanged();

    QWidget* window_;
    unsigned id_;
    unsigned callbackMessage_ = 0;
    bool sendsMessages_ = false;
    bool wanted_ = false;
    bool statusNotifier_ = false;
    // How a tray last drew the icon, since the tray of that kind last went.
    std::optional<DrawnIconEngine::Drawing> drawn_;
    // Whether statusNotifier_ is settled (the watcher had answered when the icon was shown).
    bool kindKnown_ = false;
    QIcon icon_;
    QString toolTip_;
    QSystemTrayIcon* tray_ = nullptr;
    TrayHosts* hosts_;
    ExportedMenu* exported_ = nullptr;
    QPointer<QWidget> docked_;
};

} // namespace platform
