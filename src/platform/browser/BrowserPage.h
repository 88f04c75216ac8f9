#pragma once

#include <QWebEnginePage>

class QWebEngineNewWindowRequest;

namespace platform {

class PageMedia;
class PagePictureInPicture;
class PageWakeLock;
class PlaybackWatch;
class RendererRecovery;

// The embedded browser's page. A page that asks for a new window (target=_blank, window.open)
// on the viewer's click or key gets one that hands its address to the desktop's browser
// instead of showing it; one asked for without is refused, and so is an address for the
// desktop's handlers (DesktopLinks: only web and mail addresses) that no gesture of the
// viewer's asked for. Its alert, confirm and prompt are the program's own dialogs, naming the
// frame that asks; every permission it asks for is answered: notifications by the viewer
// (PageNotifications), the rest refused (a TV page needs none of them). The screen wake lock,
// which the engine refuses, is granted (PageWakeLock); picture in picture, which the engine has
// switched off, is the program's own (PagePictureInPicture). window.print() on the viewer's
// gesture saves the page as PDF into the download folder. What it writes to its
// console goes to the log's own category for pages. A renderer that ends abnormally is
// brought back (see RendererRecovery).
class BrowserPage : public QWebEnginePage {
    Q_OBJECT
public:
    BrowserPage(QWebEngineProfile* profile, QObject* parent);
    ~BrowserPage() override;

    PlaybackWatch* playback() const { return playback_; }
    PageMedia* media() const { return media_; }
    PageWakeLock* wakeLock() const { return wakeLock_; }
    PagePictureInPicture* pictureInPicture() const { return pictureInPicture_; }
    RendererRecovery* recovery() const { return recovery_; }

    // Whether the engine shows the address itself rather than handing it to the desktop.
    static bool shownByEngine(const QUrl& url);

    // Where window.print() puts the page: the download folder, named after the page's title,
    // with a number added when that name is taken.
    static QString pdfPath(const QString& folder, const QString& title);

    // The first line of a page's dialog: who asks, the frame's origin, said as the embedded
    // page it is when it is not the page's own.
    static QString askerLine(const QUrl& frameOrigin, const QUrl& pageUrl);
    // How an origin is shown: its host as the network knows it (no look-alike letters), with
    // a port that is not the scheme's own.
    static QString shownOrigin(const QUrl& origin);

    // A dialog of the page's is coming, shown in the main window: full screen, the page's own
    // or the viewer's, would cover it.
    void leaveFullScreen();

signals:
    // The page's browser brings it home from the viewer's full screen as well.
    void fullScreenEnding();

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;
    void javaScriptAlert(const QUrl& securityOrigin, const QString& msg) override;
    bool javaScriptConfirm(const QUrl& securityOrigin, const QString& msg) override;
    bool javaScriptPrompt(const QUrl& securityOrigin, const QString& msg, const QString& defaultValue,
                          QString* result) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int lineNumber,
                                  const QString& sourceID) override;

private:
    void onNewWindow(QWebEngineNewWindowRequest& request);
    // Something the page tried on its own, without the viewer: logged at the first, counted
    // after, the count logged when the page's document goes.
    void refused(const char* what, const QUrl& url);
    void endRefusals();
    void print();

    PlaybackWatch* playback_;
    PageMedia* media_;
    PageWakeLock* wakeLock_;
    PagePictureInPicture* pictureInPicture_;
    RendererRecovery* recovery_;
    int refusals_ = 0;
    QUrl refusedOn_;
};

} // namespace platform
