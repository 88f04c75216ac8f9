#pragma once

#include "VisitWindow.h"

#include <QUrl>

class QLabel;
class QTimer;

namespace platform {

class WebBrowser;

// Shows a browser's page on the whole screen: while the page asks for it (HTML5 fullscreen, an
// element of it on the whole screen) or while the viewer does (F11, the whole page). Escape and
// F11 leave, and so does closing or minimising it (see VisitWindow). It is never disabled by a
// modal window.
//
// The browser itself comes here and goes back to its place (BrowserVisit), only once this
// window has the screen's size (ready), so that the page, told then, has that size when it
// hears it is full screen, as in a browser; it is back home, with its size there, before the
// page is told it left (bringHome).
//
// When a page takes the screen, a notice at the top says who (origin: the frame that asked)
// and how to leave, for a few seconds: a page on the whole screen could otherwise pass for the
// desktop or the program itself, a login included. When the viewer does, it says how to leave.
class FullScreenWindow : public VisitWindow {
    Q_OBJECT
public:
    // The page asked, from a frame of this origin.
    FullScreenWindow(WebBrowser* browser, const QUrl& origin);
    // The viewer asked.
    explicit FullScreenWindow(WebBrowser* browser);
    ~FullScreenWindow() override;

    // The browser is going: on deletion it is not handed back into a window that is being
    // torn down.
    void keepPage() { handBack_ = false; }
    // A frame of the page took the screen while the page was on it already.
    void showTakenBy(const QUrl& origin);

signals:
    // The browser is here with the screen's size: the page may be told it is full screen.
    // (Escape and F11 ask to leave as closing does: leaveAsked.)
    void ready();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showNotice(const QString& text);
    void placeNotice();
    void takeBrowserOnce();

    QLabel* notice_;
    QTimer* noticeTime_;
    bool handBack_ = true;
    bool taken_ = false;
};

} // namespace platform
