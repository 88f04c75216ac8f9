#pragma once

#include "FrameHolds.h"

#include <QObject>
#include <QString>

class QWebEnginePage;

namespace platform {

// The Screen Wake Lock for pages (navigator.wakeLock.request('screen')), which the engine
// refuses every page: a page that asks, on a secure page as browsers require, gets a lock
// (a WakeLockSentinel, release() and its release event included) from a script of the
// program's own in the page's world, and the program holds the screen saver off while a
// frame holds one (see WebBrowser). The lock goes, as in browsers, when the page releases it,
// when it is hidden (the page hears the release) and when the document goes.
//
// The page's world tells the program's world by events of the document, which reports them
// as console lines with the run's secret (ScriptReports). A page can make those events up, but
// that only asks for what it may ask for anyway; the program lets every lock go on its own
// when the page is hidden, loads anew or loses its renderer.
class PageWakeLock : public QObject {
    Q_OBJECT
public:
    explicit PageWakeLock(QWebEnginePage* page);

    bool held() const { return holding_.any(); }

    // Takes a console message of the page; true when it was one of the script's reports.
    bool report(const QString& message);

    // The prefix of the reports, for tests.
    static QString marker();

signals:
    void heldChanged(bool held);

private:
    QWebEnginePage* page_;
    FrameHolds holding_; // the frames that hold a lock
};

} // namespace platform
