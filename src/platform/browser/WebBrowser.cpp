#include "WebBrowser.h"

#include "BrowserKeys.h"
#include "BrowserPage.h"
#include "BrowserProfile.h"
#include "DesktopLinks.h"
#include "Error.h"
#include "FullScreenWindow.h"
#include "LoadRetry.h"
#include "MinimisedPicture.h"
#include "PageMedia.h"
#include "PageNotifications.h"
#include "PagePictureInPicture.h"
#include "PageWakeLock.h"
#include "PictureInPictureWindow.h"
#include "PlaybackWatch.h"
#include "RendererRecovery.h"
#include "ScreenSaverInhibitor.h"
#include "ViewerGesture.h"
#include "Window.h"

#include "X11Desktop.h"

#include <QEvent>
#include <QTimer>
#include <QUrl>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineSettings>
#include <QWebEngineView>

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

// The engine's view, seen by its browser alone. The browser is its child, and goes first when
// the view goes with its window: the page must go before the engine's view does.
class WebBrowser::View : public QWebEngineView {
public:
    View(WebBrowser* browser, QWidget* parent) : QWebEngineView(parent), browser_(browser) {}
    ~View() override
    {
        if (WebBrowser* browser = std::exchange(browser_, nullptr)) {
            browser->view_ = nullptr;
            delete browser;
        }
    }

    // The browser is going first, and takes this view with it.
    void release() { browser_ = nullptr; }

protected:
    void showEvent(QShowEvent* event) override
    {
        browser_->shown();
        QWebEngineView::showEvent(event);
        browser_->updateScreenSaver();
    }

    void hideEvent(QHideEvent* event) override
    {
        // Hidden on the way between parents only: the page is seen before and after, and the
        // view's own hide would tell it "hidden" (see moveTo). Without the program's page, the
        // view's own hide (Qt 6.8, even for a view never shown) makes a page of the default
        // profile to tell.
        if (!browser_ || browser_->moving_ || !browser_->page_)
            QWidget::hideEvent(event); // NOLINT(bugprone-parent-virtual-call): skips the view's own on purpose
        else
            QWebEngineView::hideEvent(event);
    }

private:
    WebBrowser* browser_;
};

WebBrowser::WebBrowser(QWidget* parent) : view_(new View(this, parent)), screenSaver_(new ScreenSaverInhibitor(this))
{
    setParent(view_);
    // The view carries its browser's name, as the widget it is in its window.
    connect(this, &QObject::objectNameChanged, view_, [this](const QString& name) { view_->setObjectName(name); });
    // Shown, a view without a page makes one of the default profile: hidden until makePage.
    // Its parent paints the place meanwhile, with the window around it.
    view_->hide();
    if (!view_->isWindow()) {
        paintWatched_ = view_->parentWidget();
        paintWatched_->installEventFilter(this);
    }
    new BrowserKeys(view_, [this] { toggleFullScreen(); });
    new MinimisedPicture(view_);
    // What the page does on its own waits for the viewer's clicks and keys (see BrowserPage).
    ViewerGesture::watch();
}

WebBrowser::~WebBrowser()
{
    // The view may be in the full-screen window. It is not handed back: the window around its
    // place is being torn down (its focus chain half gone), and the page is deleted here
    // anyway. A window that holds this view goes once this view has left it.
    if (fullScreen_) {
        fullScreen_->keepPage();
        if (fullScreen_->holdsBrowser()) {
            fullScreen_->hide();
            fullScreen_->deleteLater();
        } else {
            delete fullScreen_;
        }
    }
    if (pictureInPicture_) {
        if (pictureInPicture_->holdsBrowser()) {
            pictureInPicture_->hide();
            pictureInPicture_->deleteLater();
        } else {
            delete pictureInPicture_;
        }
    }
    screenSaver_->setInhibited(false);
    if (page_) {
        // The page goes before its profile.
        delete page_;
        profile_.reset();
    }
    if (View* view = std::exchange(view_, nullptr)) {
        // Deleted itself rather than with its view: the view goes too.
        view->release();
        setParent(nullptr);
        delete view;
    }
}

QWidget* WebBrowser::widget() const
{
    return view_;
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
    page_ = new BrowserPage(profile_.get(), view_);
    retry_ = new LoadRetry(page_);
    view_->setPage(page_);
    QWebEngineSettings* s = page_->settings();
    s->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, true);
    s->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false); // a TV page starts playing
    connect(page_, &QWebEnginePage::fullScreenRequested, this, &WebBrowser::onFullScreenRequested);
    connect(page_, &BrowserPage::fullScreenEnding, this, &WebBrowser::leaveFullScreen);
    // The disk may fill while the program runs for days: what a page is about to store is
    // looked at as it loads.
    connect(page_, &QWebEnginePage::loadStarted, this, [this] { profile_->checkRoom(); });
    connect(page_, &QWebEnginePage::loadStarted, this, &WebBrowser::loadStarted);
    connect(page_, &QWebEnginePage::loadFinished, this, &WebBrowser::loadFinished);
    connect(page_->playback(), &PlaybackWatch::playingChanged, this, &WebBrowser::updateScreenSaver);
    connect(page_->wakeLock(), &PageWakeLock::heldChanged, this, &WebBrowser::updateScreenSaver);
    connect(page_->media(), &PageMedia::changed, this, &WebBrowser::mediaChanged);
    // A compositing window manager (mutter 43 on X11) can miss what a window draws in the moments
    // after it is mapped; a still page is drawn once, so its window would show the blank view until
    // something else is drawn. Once, a little after the first load has ended (an error page is
    // as still), the whole window is drawn again.
    connect(page_, &QWebEnginePage::loadFinished, this, [this] {
        if (drawnAgain_)
            return;
        drawnAgain_ = true;
        QTimer::singleShot(kDrawAgainMs, this, [this] { view_->window()->update(); });
    });
    // A page without its renderer cannot be asked to leave full screen: bring it home here.
    // A click on one of the page's notifications shows the window the page is watched in.
    if (PageNotifications* notifications = PageNotifications::of(profile_.get()))
        connect(notifications, &PageNotifications::clicked, this, [this] {
            if (QWidget* window = home())
                showWindow(window);
        });
    connect(page_->pictureInPicture(), &PagePictureInPicture::requested, this,
            &WebBrowser::onPictureInPictureRequested);
    connect(page_->pictureInPicture(), &PagePictureInPicture::exitRequested, this, &WebBrowser::leavePictureInPicture);
    // A new document has no picture in picture.
    connect(page_, &QWebEnginePage::loadStarted, this, &WebBrowser::leavePictureInPicture);
    connect(page_->recovery(), &RendererRecovery::rendererLost, this, [this] {
        viewersScreen_ = pagesScreen_ = false;
        entering_.reset();
        leavePictureInPicture();
        delete fullScreen_;
        updateScreenSaver();
    });
    if (!pending_.isEmpty())
        page_->load(std::exchange(pending_, QUrl()));
    if (!view_->isWindow()) {
        view_->show();
        // Nothing else in the window takes the keys; the page's shortcuts need them.
        if (!view_->window()->focusWidget())
            view_->setFocus(Qt::OtherFocusReason);
    }
}

QWebEnginePage* WebBrowser::page()
{
    makePage();
    return page_;
}

QWebEngineSettings* WebBrowser::settings()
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
        page_->load(url);
    else
        pending_ = url; // loaded when the page is made
}

void WebBrowser::onFullScreenRequested(QWebEngineFullScreenRequest request)
{
    if (request.toggleOn()) {
        if (pagesScreen_ || entering_ || (fullScreen_ && !viewersScreen_))
            return request.reject();
        // The picture comes back from its own window first: the page takes the screen.
        leavePictureInPicture();
        pagesScreen_ = true;
        // The page is told once this view is on the whole screen with the screen's size, as a
        // browser tells it: players lay themselves out for the size they see then.
        entering_ = request;
        if (fullScreen_)
            fullScreen_->showTakenBy(request.origin());
        else
            enterFullScreen(new FullScreenWindow(this, request.origin()));
        if (fullScreen_->holdsBrowser())
            std::exchange(entering_, std::nullopt)->accept();
    } else {
        // Leaving before it was told it entered.
        if (entering_)
            std::exchange(entering_, std::nullopt)->reject();
        pagesScreen_ = false;
        if (viewersScreen_) {
            // The viewer's full screen stands: the whole page on it.
            request.accept();
        } else {
            // Home first, with the size it had there: the page is told it left with that size.
            if (fullScreen_)
                fullScreen_->bringHome();
            request.accept();
            delete fullScreen_;
        }
        if (pictureAfterFullScreen_ && !fullScreen_)
            enterPictureInPicture(*std::exchange(pictureAfterFullScreen_, std::nullopt));
    }
    updateScreenSaver();
}

void WebBrowser::toggleFullScreen()
{
    if (fullScreen_)
        return leaveFullScreen();
    if (!page_)
        return;
    leavePictureInPicture();
    viewersScreen_ = true;
    enterFullScreen(new FullScreenWindow(this));
    updateScreenSaver();
}

void WebBrowser::enterFullScreen(FullScreenWindow* window)
{
    fullScreen_ = window;
    // Queued: the window asks from inside its own key and close handlers.
    connect(window, &FullScreenWindow::leaveAsked, this, &WebBrowser::leaveFullScreen, Qt::QueuedConnection);
    connect(window, &FullScreenWindow::ready, this, [this] {
        if (entering_)
            std::exchange(entering_, std::nullopt)->accept();
        updateScreenSaver();
    });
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
    // Queued, as the page's answer is: this may be the window around this view's home hiding
    // as it is destroyed, where the view must not be handed back (see ~WebBrowser).
    QTimer::singleShot(0, this, [this] {
        delete fullScreen_;
        updateScreenSaver();
        if (pictureAfterFullScreen_ && !fullScreen_)
            enterPictureInPicture(*std::exchange(pictureAfterFullScreen_, std::nullopt));
    });
}

void WebBrowser::onPictureInPictureRequested(QSize video)
{
    // As in browsers, on the viewer's click or key only: a window above all others.
    if (!ViewerGesture::take())
        return page_->pictureInPicture()->refuse(QStringLiteral("NotAllowedError"));
    if (fullScreen_) {
        // The picture leaves the whole screen first, as in browsers.
        pictureAfterFullScreen_ = video;
        return leaveFullScreen();
    }
    enterPictureInPicture(video);
}

void WebBrowser::enterPictureInPicture(QSize video)
{
    if (!page_)
        return;
    if (!pictureInPicture_) {
        pictureInPicture_ = new PictureInPictureWindow(this, video);
        // Queued: the window asks from inside its own events.
        connect(pictureInPicture_, &PictureInPictureWindow::leaveAsked, this, &WebBrowser::leavePictureInPicture,
                Qt::QueuedConnection);
        connect(pictureInPicture_, &PictureInPictureWindow::resized, page_->pictureInPicture(),
                &PagePictureInPicture::resized);
        // The main window steps aside to the tray meanwhile; shown again, it brings the
        // picture back (see eventFilter).
        if (QWidget* window = home(); window && window->isVisible()) {
            homeSteppedAside_ = true;
            hideWindow(window);
        }
    }
    page_->pictureInPicture()->entered(pictureInPicture_->size());
    updateScreenSaver();
}

void WebBrowser::leavePictureInPicture()
{
    pictureAfterFullScreen_.reset();
    if (!pictureInPicture_)
        return;
    // The window first, so that the page comes back into a window that is shown.
    QWidget* window = home();
    PictureInPictureWindow* away = pictureInPicture_;
    pictureInPicture_ = nullptr;
    if (std::exchange(homeSteppedAside_, false) && window)
        showWindow(window);
    away->bringHome();
    delete away;
    if (page_)
        page_->pictureInPicture()->left();
    updateScreenSaver();
}

QWidget* WebBrowser::home() const
{
    // While visiting another window, home is still the window of its place.
    return watchedWindow_ ? watchedWindow_.data() : view_->window();
}

void WebBrowser::mediaCommand(MediaCommand which)
{
    if (page_)
        page_->media()->command(which);
}

void WebBrowser::moveTo(QWidget* parent, const QRect& geometry)
{
    moving_ = true;
    view_->setParent(parent);
    view_->setGeometry(geometry);
    view_->show();
    moving_ = false;
}

void WebBrowser::updateScreenSaver()
{
    const QWidget* window = home();
    const QWidget* shown = pictureInPicture_ ? static_cast<QWidget*>(pictureInPicture_.data())
                           : fullScreen_     ? static_cast<QWidget*>(fullScreen_.data())
                                             : window;
    const bool seen = shown->isVisible() && !shown->isMinimized();
    // A video playing, or the page's own wake lock (released by the page when it is hidden).
    screenSaver_->setInhibited(seen && page_ && (page_->playback()->playing() || page_->wakeLock()->held()));
}

void WebBrowser::shown()
{
    makePage();
    // Whether the viewer sees the page follows the window it lives in (its home, not the
    // full-screen window it visits).
    QWidget* window = view_->window();
    const bool visiting = qobject_cast<FullScreenWindow*>(window) || qobject_cast<PictureInPictureWindow*>(window);
    if (!visiting && window != watchedWindow_) {
        if (watchedWindow_)
            watchedWindow_->removeEventFilter(this);
        watchedWindow_ = window;
        watchedWindow_->installEventFilter(this);
    }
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
            // Shown again by the viewer (the tray) while the picture is in its window: the
            // picture comes back.
            if (pictureInPicture_)
                QTimer::singleShot(0, this, &WebBrowser::leavePictureInPicture);
            updateScreenSaver();
            break;
        case QEvent::WindowStateChange:
            updateScreenSaver();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace platform
