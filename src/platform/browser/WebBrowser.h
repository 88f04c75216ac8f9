#pragma once

#include "MediaPlayerService.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QUrl>
#include <QVariant>
#include <QWebEngineFullScreenRequest>

#include <memory>
#include <optional>

class QWebEnginePage;
class QWebEngineSettings;
class QWidget;

namespace platform {

class BrowserPage;
class BrowserProfile;
class FullScreenWindow;
class LoadRetry;
class PictureInPictureWindow;
class ScreenSaverInhibitor;

// The embedded web browser, driven through navigate. A navigation that asks for a window of its
// own opens in the desktop's default browser, as does a page asking for a new window
// (target=_blank, window.open). Pages may take the whole screen (HTML5 fullscreen), and F11
// shows the whole page on it, as a browser's full screen; F11 or Escape bring it back. What the
// portal stores is kept on disk (see BrowserProfile); a page that fails to load is loaded
// again until it does (see LoadRetry); while a video plays where the viewer sees it, the
// screen saver is held off.
//
// The browser engine starts with the view's first page and holds this thread for a good part of
// a second. So the page is made only once the place of the view has been painted (or when
// the view itself is shown, or the page asked for): the window is on screen at once, and an
// address given before then is loaded when the page is made.
//
// The engine's view is this browser's own and is handed out to nobody: each of its calls that
// reaches the page (its url, title, history, zoom, load...) makes a page of the engine's default
// profile while this one's is not made yet. The browser and its view go together: deleting
// either deletes the other.
class WebBrowser : public QObject {
    Q_OBJECT
public:
    // The navigation flag that asks for a window of its own.
    static constexpr int navOpenInNewWindow = 1;

    explicit WebBrowser(QWidget* parent);
    ~WebBrowser() override;

    // The widget the page shows in, to be placed and aligned in its window (see BrowserVisit for
    // its stays in others). Typed as a plain widget: the engine's view is not to be reached
    // through it (see above).
    QWidget* widget() const;

    // Loads the address here. Raises Error for an address that is not a valid absolute URL.
    void navigate(const QString& url);
    // With flags holding navOpenInNewWindow (−1 holds every flag), the address opens in the
    // desktop's browser and this page stays as it is; otherwise it loads here. The target frame
    // is not used. Raises Error when the address is not valid or the desktop cannot open it.
    void navigate(const QString& url, const QVariant& flags, const QVariant& targetFrameName);

    // The page, of the program's profile, and its settings: made first if they are not yet.
    QWebEnginePage* page();
    QWebEngineSettings* settings();

    // Commands to the page's media (none before the page is made).
    void mediaCommand(MediaCommand which);
    // Puts the view into another parent with that geometry, shown, the page seeing nothing
    // of the move (it stays visible to itself; see FullScreenWindow).
    void moveTo(QWidget* parent, const QRect& geometry);

signals:
    void mediaChanged(const platform::MediaState& state);
    // The page's loads, from its first one on.
    void loadStarted();
    void loadFinished(bool ok);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class View;

    void makePage();
    void loadHere(const QUrl& url);
    void shown();
    void onFullScreenRequested(QWebEngineFullScreenRequest request);
    // F11: the page on the whole screen, or back from it, whoever had put it there.
    void toggleFullScreen();
    void enterFullScreen(FullScreenWindow* window);
    // The page back in this view, from the page's full screen and the viewer's alike.
    void leaveFullScreen();
    void onPictureInPictureRequested(QSize video);
    void enterPictureInPicture(QSize video);
    void leavePictureInPicture();
    QWidget* home() const;
    void updateScreenSaver();

    View* view_; // null once the view is going first (see View)
    // The program's one profile, shared with its other browsers, held while this has a page.
    std::shared_ptr<BrowserProfile> profile_;
    BrowserPage* page_ = nullptr;
    LoadRetry* retry_ = nullptr;
    ScreenSaverInhibitor* screenSaver_;
    QUrl pending_;                   // the address to load once the page is made
    QPointer<QWidget> paintWatched_; // the parent whose first paint makes the page
    QPointer<FullScreenWindow> fullScreen_;
    // The page's request to enter, answered once the full-screen window is ready.
    std::optional<QWebEngineFullScreenRequest> entering_;
    // What holds the full-screen window: the viewer's F11, the page's request, or both (the
    // page took the screen while the viewer had it); the page leaving its own full screen
    // leaves the viewer's standing.
    bool viewersScreen_ = false;
    bool pagesScreen_ = false;
    QPointer<PictureInPictureWindow> pictureInPicture_;
    std::optional<QSize> pictureAfterFullScreen_; // asked for in full screen: once home
    bool homeSteppedAside_ = false;               // hidden while the picture is in its window
    QPointer<QWidget> watchedWindow_;
    bool drawnAgain_ = false; // the window, once after the first page (see makePage)
    bool moving_ = false;     // between parents (moveTo)
};

} // namespace platform
