#include "WebBrowser.h"

#include "BrowserPage.h"
#include "Error.h"
#include "FullScreenWindow.h"

#include <QDesktopServices>
#include <QUrl>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineSettings>

namespace platform {

namespace {

QUrl checkedUrl(const QString& url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.isRelative())
        throw Error(QStringLiteral("The address \"%1\" is not valid").arg(url));
    return parsed;
}

} // namespace

WebBrowser::WebBrowser(QWidget* parent) : QWebEngineView(parent)
{
    setPage(new BrowserPage(this));
    QWebEngineSettings* s = settings();
    s->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, true);
    s->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false); // a TV page starts playing
    connect(page(), &QWebEnginePage::fullScreenRequested, this, &WebBrowser::onFullScreenRequested);
}

WebBrowser::~WebBrowser()
{
    // The page may be shown by the full-screen window; bring it home so it goes with this view.
    delete fullScreen_;
}

void WebBrowser::navigate(const QString& url)
{
    load(checkedUrl(url));
}

void WebBrowser::navigate(const QString& url, const QVariant& flags, const QVariant& targetFrameName)
{
    Q_UNUSED(targetFrameName);
    const QUrl parsed = checkedUrl(url);
    bool isNumber = false;
    const int bits = flags.toInt(&isNumber);
    if (isNumber && (bits & navOpenInNewWindow))
        openInDesktopBrowser(parsed);
    else
        load(parsed);
}

void WebBrowser::openInDesktopBrowser(const QUrl& url)
{
    if (!QDesktopServices::openUrl(url))
        throw Error(QStringLiteral("Cannot open \"%1\" in the desktop's web browser")
                        .arg(url.toString()));
}

void WebBrowser::onFullScreenRequested(QWebEngineFullScreenRequest request)
{
    if (request.toggleOn()) {
        if (fullScreen_)
            return request.reject();
        request.accept();
        fullScreen_ = new FullScreenWindow(this);
    } else {
        request.accept();
        delete fullScreen_;
    }
}

} // namespace platform
