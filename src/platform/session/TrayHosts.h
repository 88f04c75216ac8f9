#pragma once

#include <QObject>

#include <optional>

class QString;

namespace platform {

// The desktop's trays: a StatusNotifierItem host (a D-Bus protocol; the desktop draws the icon
// and, given one, its menu) and an XEmbed system tray (X11; the tray embeds the program's own
// icon window). Qt (6.4) settles once per process which protocol its icons speak, when the
// first icon is made, so an icon is best made only once a tray of either kind is there.
//
// The StatusNotifierItem side is kept as the watcher last told it: its coming and going, its
// hosts' registrations, and its answer when asked as it comes. Nothing here waits on the bus,
// so a slow or hung watcher only leaves the answer at "no host" until it speaks.
//
// The toolkit is less patient: with a watcher on the bus, Qt 6.4 asks it, synchronously and
// with the bus's 25 s timeout, as it makes its first icon (which protocol to speak) and again
// as it makes an icon that speaks StatusNotifierItem. readyForIcon() keeps both off the GUI
// thread's way: the first question is put on a thread of its own, and an icon is made only
// while the watcher answers in time.
class TrayHosts : public QObject {
    Q_OBJECT
public:
    // The object name of a window's tray icon, a direct child of the window: how the window
    // operations see that a window keeps an icon without knowing the icon.
    static constexpr const char* kTrayIconName = "platformTrayIcon";
    // The icon's boolean property that says whether a tray is known to show it now: it was
    // drawn there (a host read it, or the XEmbed tray painted it) and that tray is still there.
    static constexpr const char* kTrayIconShownProperty = "shownInTray";
    // How long the watcher may take over an answer and still count as answering in time.
    static constexpr int kPromptAnswerMs = 2000;

    // The program's one record of the trays, made on first use; it goes with the application.
    static TrayHosts* instance();

    // Whether the desktop has a tray to show icons in, as last heard: never waits on the bus.
    // Tests may settle the answer.
    static bool isTrayAvailable();
    static void setTrayAvailableForTesting(std::optional<bool> available);
    // The answer tests settled, if any: with it, an icon is made at once and counts as shown.
    static std::optional<bool> trayAvailableForTesting();

    // A StatusNotifierWatcher is on the session bus and, as it last told, a host has registered
    // with it.
    bool statusNotifierHostReady() const { return statusNotifierHost_; }
    // False while a question to the watcher is unanswered: the toolkit, which asks the watcher
    // itself as it makes an icon, may know more than statusNotifierHostReady() for that while.
    bool statusNotifierKnown() const { return known_; }
    // An XEmbed tray holds the first screen's tray selection (asked of the X server).
    static bool xembedTrayPresent();
    bool anyTray() const { return statusNotifierHostReady() || xembedTrayPresent(); }

    // Whether the toolkit's icon can be made now without the toolkit waiting on the bus on this
    // thread: once the toolkit has settled its protocol (asked here off the GUI thread, started
    // by the first call), and, where the icon may speak StatusNotifierItem, while the watcher
    // answers in time. When false, changed() follows once that may be otherwise.
    bool readyForIcon();

Q_SIGNALS:
    // A tray of either kind came, went or was replaced, the watcher answered, or the toolkit
    // settled its protocol.
    void changed();

private:
    explicit TrayHosts(QObject* parent);
    void watcherOwnerChanged(const QString& newOwner);
    void hostRegistered();
    void hostUnregistered();
    void askWatcher();
    void settleToolkit();
    void notify();

    bool statusNotifierHost_ = false;
    bool known_ = true;
    // The watcher answers in time, as last seen: the latest answer, to the program or to the
    // toolkit, came within kPromptAnswerMs, and no question has been open for longer since.
    bool prompt_ = true;
    // Questions asked again, in a row, because the answers were late.
    int lateAnswers_ = 0;
    // The last question asked, to tell whether it is still open.
    unsigned long long lastQuestion_ = 0;
    bool lastAnswered_ = true;
    bool toolkitSettling_ = false;
    bool toolkitSettled_ = false;
    // Counts what the watcher said unasked; an answer to a question put before the last of it
    // is stale.
    unsigned long long heard_ = 0;
};

} // namespace platform
