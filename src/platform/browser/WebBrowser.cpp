#include "WebBrowser.h"

#include "BrowserKeys.h"
#include "BrowserPage.h"
#include "BrowserProfile.h"
#include "DesktopLinks.h"
#include "Error.h"
#include "FullScreenWindow.h"
#include "LoadRetry.h"
#include "PageMedia.h"
#include "PlaybackWatch.h"
#include "RendererRecovery.h"
#include "ScreenSaverInhibitor.h"
#include "ViewerGesture.h"

#include "X11Desktop.h"

#include <QEvent>
#include <QTimer>
#include <QUrl>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineSettings>

#include <utility>

namespace platform {

namespace {

QUrl checkedUrl(const QString& url)
{
    QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.isRelative())
        throw Error(QStringLiteral("The address \"%1\" is not valid").arg(url));
    return parsed;
}

// After the first load has ended: past the window manager's own handling of a new window.
constexpr int kDrawAgainMs = 500;

} // namespace

WebBrowser::WebBrowser(QWidget* parent) : QWebEngineView(parent), screenSaver_(new ScreenSaverInhibitor(this))
{
    // Shown, a view without a page makes one of the default profile: hidden until makePage.
    // Its parent paints the place meanwhile, with the window around it.
    hide();
    if (!isWindow()) {
        paintWatched_ = parentWidget();
        paintWatched_->installEventFilter(this);
    }
    new BrowserKeys(this, [this] { toggleFullScreen(); });
    // What the page does on its own waits for the viewer's clicks and keys (see BrowserPage).
    ViewerGesture::watch();
}

WebBrowser::~WebBrowser()
{
    // The page may be shown by the full-screen window. Its widgets are not handed back: the
    // window around this view is being torn down (its focus chain half gone), and the page
    // is deleted here anyway.
    if (fullScreen_) {
        fullScreen_->keepPage();
        delete fullScreen_;
    }
    screenSaver_->setInhibited(false);
    if (page_) {
        // The page goes before its profile.
        delete page_;
        profile_.reset();
    }
}

void WebBrowser::makePage()
{
    if (page_)
        return;
    if (paintWatched_)
        paintWatched_->removeEventFilter(this);
    // The window's first picture goes out before the engine takes this thread.
    x11::flush();
    profile_ = BrowserProfile::shared();
    page_ = new BrowserPage(profile_.get(), this);
    retry_ = new LoadRetry(page_);
    setPage(page_);
    QWebEngineSettings* s = page_->settings();
    s->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, true);
    s->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false); // a TV page starts playing
    connect(page_, &QWebEnginePage::fullScreenRequested, this, &WebBrowser::onFullScreenRequested);
    connect(page_, &BrowserPage::fullScreenEnding, this, &WebBrowser::leaveFullScreen);
    // The disk may fill while the program runs for days: what a page is about to store is
    // looked at as it loads.
    connect(page_, &QWebEnginePage::loadStarted, this, [this] { profile_->checkRoom(); });
    connect(page_->playback(), &PlaybackWatch::playingChanged, this, &WebBrowser::updateScreenSaver);
    connect(page_->media(), &PageMedia::changed, this, &WebBrowser::mediaChanged);
    // A compositing window manager (mutter) can miss what a window draws in the moments after
    // it is mapped; a still page is drawn once, so its window would show the blank view until
    // something else is drawn. Once, a little after the first load has ended (an error page is
    // as still), the whole window is drawn again.
    connect(page_, &QWebEnginePage::loadFinished, this, [this] {
        if (drawnAgain_)
            return;
        drawnAgain_ = true;
        QTimer::singleShot(kDrawAgainMs, this, [this] { window()->update(); });
    });
    // A page without its renderer cannot be asked to leave full screen: bring it home here.
    connect(page_->recovery(), &RendererRecovery::rendererLost, this, [this] {
        viewersScreen_ = pagesScreen_ = false;
        delete fullScreen_;
        updateScreenSaver();
    });
    if (!pending_.isEmpty())
        load(std::exchange(pending_, QUrl()));
    if (!isWindow()) {
        show();
        // Nothing else in the window takes the keys; the page's shortcuts need them.
        if (!window()->focusWidget())
            setFocus(Qt::OtherFocusReason);
    }
}

QWebEnginePage* WebBrowser::page() const
{
    const_cast<WebBrowser*>(this)->makePage();
    return page_;
}

QWebEngineSettings* WebBrowser::settings() const
{
    return page()->settings();
}

void WebBrowser::navigate(const QString& url)
{
    loadHere(checkedUrl(url));
}

void WebBrowser::navigate(const QString& url, const QVariant& flags, const QVariant& targetFrameName)
{
    Q_UNUSED(targetFrameName);
    const QUrl parsed = checkedUrl(url);
    bool isNumber = false;
    const int bits = flags.toInt(&isNumber);
    if (isNumber && (bits & navOpenInNewWindow))
        DesktopLinks::open(parsed);
    else
        loadHere(parsed);
}

void WebBrowser::loadHere(const QUrl& url)
{
    if (page_)
        load(url);
    else
        pending_ = url; // loaded when the page is made
}

void WebBrowser::onFullScreenRequested(QWebEngineFullScreenRequest request)
{
    if (request.toggleOn()) {
        if (pagesScreen_ || (fullScreen_ && !viewersScreen_))
            return request.reject();
        request.accept();
        pagesScreen_ = true;
        if (fullScreen_)
            fullScreen_->showTakenBy(request.origin());
        else
            enterFullScreen(new FullScreenWindow(this, request.origin()));
    } else {
        request.accept();
        pagesScreen_ = false;
        if (!viewersScreen_)
            delete fullScreen_;
    }
    updateScreenSaver();
}

void WebBrowser::toggleFullScreen()
{
    if (fullScreen_)
        return leaveFullScreen();
    if (!page_)
        return;
    viewersScreen_ = true;
    enterFullScreen(new FullScreenWindow(this));
    updateScreenSaver();
}

void WebBrowser::enterFullScreen(FullScreenWindow* window)
{
    fullScreen_ = window;
    // Queued: the window asks from inside its own key and close handlers.
    connect(window, &FullScreenWindow::leaveAsked, this, &WebBrowser::leaveFullScreen, Qt::QueuedConnection);
}

void WebBrowser::leaveFullScreen()
{
    viewersScreen_ = false;
    if (pagesScreen_ && page_) {
        // The page's answer takes the window away.
        page_->triggerAction(QWebEnginePage::ExitFullScreen);
        return;
    }
    if (!fullScreen_)
        return;
    // Queued, as the page's answer is: this may be the window around this view hiding as it
    // is destroyed, where the page must not be handed back (the destructor keeps it with the
    // full-screen view instead).
    QTimer::singleShot(0, this, [this] {
        delete fullScreen_;
        updateScreenSaver();
    });
}

FullScreenWindow* WebBrowser::fullScreenWindow() const
{
    return fullScreen_;
}

MediaState WebBrowser::mediaState() const
{
    return page_ ? page_->media()->state() : MediaState();
}

void WebBrowser::mediaCommand(MediaCommand which)
{
    if (page_)
        page_->media()->command(which);
}

bool WebBrowser::holdsScreenSaver() const
{
    return screenSaver_->inhibited();
}

void WebBrowser::updateScreenSaver()
{
    const QWidget* home = window();
    const bool homeSeen = home->isVisible() && !home->isMinimized();
    const bool seen = fullScreen_ ? fullScreen_->isVisible() && !fullScreen_->isMinimized() : homeSeen;
    screenSaver_->setInhibited(seen && page_ && page_->playback()->playing());
}

void WebBrowser::showEvent(QShowEvent* event)
{
    makePage();
    // Whether the viewer sees the page follows the window it lives in.
    if (window() != watchedWindow_) {
        if (watchedWindow_)
            watchedWindow_->removeEventFilter(this);
        watchedWindow_ = window();
        watchedWindow_->installEventFilter(this);
    }
    QWebEngineView::showEvent(event);
    updateScreenSaver();
}

bool WebBrowser::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == paintWatched_ && event->type() == QEvent::Paint) {
        // Queued: the picture being painted is sent to the screen first. Later paints before
        // then queue calls that find the page made.
        QTimer::singleShot(0, this, &WebBrowser::makePage);
    }
    if (watched == watchedWindow_) {
        switch (event->type()) {
        case QEvent::Hide:
            // Hidden to the tray (or by the menu's hide): the full-screen page comes home
            // rather than staying on a screen the viewer has just cleared. The disk is looked
            // at too: the page may then play on unseen for days without another load.
            leaveFullScreen();
            updateScreenSaver();
            if (profile_)
                profile_->checkRoom();
            break;
        case QEvent::Show:
        case QEvent::WindowStateChange:
            updateScreenSaver();
            break;
        default:
            break;
        }
    }
    return QWebEngineView::eventFilter(watched, event);
}

} // namespace platform
