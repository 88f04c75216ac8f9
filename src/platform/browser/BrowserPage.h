#pragma once

#include <QWebEnginePage>

namespace platform {

class PageMedia;
class PlaybackWatch;
class RendererRecovery;

// The embedded browser's page. A page that asks for a new window (target=_blank, window.open)
// gets one that hands its address to the desktop's browser instead of showing it. Its
// alert, confirm and prompt are the program's own dialogs; every permission it asks for is
// answered (refused: a TV page needs none of them); window.print() saves the page as PDF into
// the download folder. A renderer that ends abnormally is brought back (see RendererRecovery).
// Only web and mail addresses leave the program for the desktop's handlers (DesktopLinks).
class BrowserPage : public QWebEnginePage {
    Q_OBJECT
public:
    BrowserPage(QWebEngineProfile* profile, QObject* parent);

    PlaybackWatch* playback() const { return playback_; }
    PageMedia* media() const { return media_; }
    RendererRecovery* recovery() const { return recovery_; }

    // Whether the engine shows the address itself rather than handing it to the desktop.
    static bool shownByEngine(const QUrl& url);

    // Where window.print() puts the page: the download folder, named after the page's title,
    // with a number added when that name is taken.
    static QString pdfPath(const QString& folder, const QString& title);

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
    void print();
    // A dialog of the page is shown in the main window: full screen would cover it.
    void leaveFullScreen();

    PlaybackWatch* playback_;
    PageMedia* media_;
    RendererRecovery* recovery_;
};

} // namespace platform
