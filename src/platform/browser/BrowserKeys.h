#pragma once

#include <QObject>

#include <functional>

class QWebEngineView;

namespace platform {

// The keys a viewer expects of a browser, on a view and whatever page it shows: F5 and
// Ctrl+R load the page again, Alt+Left goes back, Alt+Right forward, Ctrl+plus (or Ctrl+=) and
// Ctrl+minus zoom in and out by a browser's steps, Ctrl+0 puts the zoom (also Ctrl+wheel)
// back to 100 %; F11 is the full-screen key, whose command the view's owner gives. Like a
// browser's, these keys are the program's: they are taken before the page sees them.
class BrowserKeys : public QObject {
    Q_OBJECT
public:
    BrowserKeys(QWebEngineView* view, std::function<void()> fullScreenKey);

    // The zoom factor one step in (direction > 0) or out from the given one: the next of a
    // browser's levels, 25 % to 500 %; a factor between levels goes to the neighbouring one.
    static double zoomStep(double factor, int direction);
};

} // namespace platform
