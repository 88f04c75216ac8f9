#pragma once

#include <QObject>

#include <optional>

class QString;

namespace platform {

// The desktop's trays: a StatusNotifierItem host (a D-Bus protocol; the desktop draws the icon
// and, given one, its menu) and an XEmbed system tray (X11; the tray embeds the program's own
// icon window). The toolkit settles once per process which protocol its icons speak, when the
// first icon is made, so an icon is best made only once a tray of either kind is there.
//
// The StatusNotifierItem side is kept as the watcher last told it: its coming and going, its
// hosts' registrations, and its answer when asked as it comes. Nothing here waits on the bus,
// so a slow or hung watcher only leaves the answer at "no host" until it speaks.
class TrayHosts : public QObject {
    Q_OBJECT
public:
    // The object name of a window's tray icon, a direct child of the window: how the window
    // operations see that a window keeps an icon without knowing the icon.
    static constexpr const char* kTrayIconName = "platformTrayIcon";

    // The program's one record of the trays, made on first use; it goes with the application.
    static TrayHosts* instance();

    // Whether the desktop has a tray to show icons in, as last heard: never waits on the bus.
    // Tests may settle the answer.
    static bool isTrayAvailable();
    static void setTrayAvailableForTesting(std::optional<bool> available);

    // A StatusNotifierWatcher is on the session bus and, as it last told, a host has registered
    // with it.
    bool statusNotifierHostReady() const { return statusNotifierHost_; }
    // False while a question to the watcher is unanswered: the toolkit, which asks the watcher
    // itself as it makes an icon, may know more than statusNotifierHostReady() for that while.
    bool statusNotifierKnown() const { return known_; }
    // An XEmbed tray holds the first screen's tray selection (asked of the X server).
    static bool xembedTrayPresent();
    bool anyTray() const { return statusNotifierHostReady() || xembedTrayPresent(); }

Q_SIGNALS:
    // A tray of either kind came, went or was replaced, or the watcher answered.
    void changed();

private:
    explicit TrayHosts(QObject* parent);
    void watcherOwnerChanged(const QString& newOwner);
    void hostRegistered();
    void hostUnregistered();
    void askWatcher();
    void notify();

    bool statusNotifierHost_ = false;
    bool known_ = true;
    // Counts what the watcher said unasked; an answer to a question put before the last of it
    // is stale.
    unsigned long long heard_ = 0;
};

} // namespace platform
