#pragma once

#include "WebBrowser.h"

#include <QPointer>
#include <QRect>

class QBoxLayout;
class QWidget;

namespace platform {

// A browser view's stay in another window (full screen, picture in picture): the view itself
// goes there, page and all, and back to its place in its window with the size it had there.
// Moving the page between views instead would hide it from itself on the way (the engine tells
// it "hidden" and then "visible", and players pause). A home torn down while the view is away
// (the program ending) takes the view with it, as it would have had it there.
class BrowserVisit {
public:
    explicit BrowserVisit(WebBrowser* browser) : browser_(browser) {}
    ~BrowserVisit();
    BrowserVisit(const BrowserVisit&) = delete;
    BrowserVisit& operator=(const BrowserVisit&) = delete;

    WebBrowser* browser() const { return browser_; }
    // Whether the view is in the window it visits.
    bool away() const;
    // Into the layout of that window, with the keyboard focus.
    void go(QWidget* window, QBoxLayout* layout);
    // Back in its place, with the keyboard focus.
    void comeHome();

private:
    QPointer<WebBrowser> browser_;
    QPointer<QWidget> window_;
    QPointer<QBoxLayout> layout_;
    QPointer<QWidget> home_;
    QRect homeGeometry_;
    QPointer<QObject> homeWatch_;
};

} // namespace platform
