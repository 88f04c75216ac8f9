#pragma once

#include <QByteArray>
#include <QString>

class QWidget;

namespace platform {

// A window brought forward because the viewer asked for it (the tray icon, a later start, the
// media controls' Raise), told to the window system with what shows that the viewer asked.
// Desktops that guard the focus (mutter 43 and 48, on X11 and through XWayland) weigh a request to
// activate a window by the time of the viewer's action it answers, or by a token the desktop
// gave for that action; a request without either only marks the window as wanting attention.
//
// Made just before a window is shown, raised and activated, and gone just after:
//   - on X11 the requests carry the X server's present time, and a launch's startup id handed on
//     by a later start (offer) is given to the window and its launch ended;
//   - on Wayland an activation token handed on waits where the toolkit takes it for the next
//     activation (XDG_ACTIVATION_TOKEN).
class WindowActivation {
public:
    explicit WindowActivation(QWidget* window);
    ~WindowActivation();
    WindowActivation(const WindowActivation&) = delete;
    WindowActivation& operator=(const WindowActivation&) = delete;

    // What this start was given by whoever launched it (an activation token or a startup id),
    // for the running program it hands over to; empty when nothing or nothing usable.
    static QString launchToken();
    // Keeps a token a later start was given for the next window brought forward here.
    // Tokens that are not plain printable words are dropped.
    static void offer(const QString& token);
    // Up to 255 printable ASCII characters, no space, quote or backslash: what launchers make,
    // and what passes unquoted through a line of text or a startup-notification message.
    static bool isUsableToken(const QString& token);

private:
    QByteArray startupId_;
};

} // namespace platform
