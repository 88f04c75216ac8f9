#pragma once

#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>

#include <cstdint>
#include <optional>

class QWidget;

namespace platform {

struct NotifyIconData;

// One tray icon of a window, as notifyIcon() adds it. Its mouse events are posted to the window
// as its callback message. A click counts on the button's release over the icon (a press alone
// does nothing); a left double click reports the double click and then a second release. Where
// no tray exists yet, the icon appears once one comes up.
class TrayIcon : public QObject {
    Q_OBJECT
public:
    TrayIcon(QWidget* window, unsigned id);

    unsigned id() const { return id_; }
    void update(const NotifyIconData& data);
    void show();
    // Takes the icon off the tray and deletes this object.
    void remove();

    QSystemTrayIcon* systemTrayIcon() const { return tray_; }
    // Whether the desktop has a tray to show icons in. Tests may settle the answer.
    static bool isTrayAvailable();
    static void setTrayAvailableForTesting(std::optional<bool> available);

    // The mouse event reported for an activation that the tray itself interpreted.
    static std::intptr_t mouseCode(QSystemTrayIcon::ActivationReason reason);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void post(std::intptr_t mouseCode);
    void onActivated(QSystemTrayIcon::ActivationReason reason);
    void watchDockedWidget();
private Q_SLOTS:
    // The X11 tray came, went or was replaced (its host restarted).
    void trayWindowChanged();

private:

    QWidget* window_;
    unsigned id_;
    unsigned callbackMessage_ = 0;
    bool sendsMessages_ = false;
    QSystemTrayIcon* tray_;
    QPointer<QWidget> docked_;
};

} // namespace platform
