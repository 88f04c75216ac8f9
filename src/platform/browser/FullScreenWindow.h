#pragma once

#include <QUrl>
#include <QWidget>

class QLabel;
class QWebEngineView;

namespace platform {

// Shows a browser's page on the whole screen while the page asks for it (HTML5 fullscreen);
// Escape leaves. So does closing or minimising it, however that is asked for: the page goes
// back to its browser, which deletes this window. Not a form: a skin leaves it alone
// (skinDisabled) and it is never disabled by a modal window.
//
// On entering, a notice at the top says who took the screen (origin: the frame that asked)
// and how to leave, for a few seconds: a page on the whole screen could otherwise pass for
// the desktop or the program itself, a login included.
class FullScreenWindow : public QWidget {
    Q_OBJECT
public:
    FullScreenWindow(QWebEngineView* browser, const QUrl& origin);
    ~FullScreenWindow() override;

    QWebEngineView* view() const { return view_; }
    // The browser is going: on deletion the page goes with this window's view instead of
    // being handed back into a window that is being torn down.
    void keepPage() { handBack_ = false; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void leave();
    void placeNotice();

    QWebEngineView* browser_;
    QWebEngineView* view_;
    QLabel* notice_;
    bool handBack_ = true;
};

} // namespace platform
