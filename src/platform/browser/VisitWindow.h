#pragma once

#include "BrowserVisit.h"

#include <QWidget>

class QVBoxLayout;

namespace platform {

class WebBrowser;

// A window a browser's view stays in for a while (full screen, picture in picture): the view
// itself comes here (BrowserVisit), on the screen its window is on. Closing or minimising it,
// however that is asked for, asks for the page back (leaveAsked): a page left in a window that
// is closed or iconified would play on where nobody sees or reaches it. Its browser then brings
// the view home and deletes this window. Not a form: a skin leaves it alone (skinDisabled).
class VisitWindow : public QWidget {
    Q_OBJECT
public:
    bool holdsBrowser() const { return visit_.away(); }
    // The browser back in its place, with the size it had there.
    void bringHome() { visit_.comeHome(); }

signals:
    // The viewer wants the page back in its window.
    void leaveAsked();

protected:
    // Titled after the browser's window (%1 in title).
    VisitWindow(WebBrowser* browser, const QString& title, Qt::WindowFlags flags);

    // The browser here, filling this window, with the keyboard focus.
    void takeBrowser();
    // Null once the browser is gone.
    WebBrowser* browser() const { return visit_.browser(); }

    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    BrowserVisit visit_;
    QVBoxLayout* layout_;
};

} // namespace platform
