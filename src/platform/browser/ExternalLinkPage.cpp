#include "ExternalLinkPage.h"

#include "Application.h"
#include "DesktopLinks.h"
#include "PlatformLog.h"

#include <QTimer>

namespace platform {

ExternalLinkPage::ExternalLinkPage(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent)
{
    // Some new windows announce their address only as a URL change.
    connect(this, &QWebEnginePage::urlChanged, this, &ExternalLinkPage::open);
    // A window that has no web address to hand over soon (window.open('') and then written
    // into) would run on where nobody sees it, with its opener at hand: it goes, and with it
    // its scripts and its memory.
    QTimer::singleShot(kAddressWaitMs, this, [this] {
        if (done_)
            return;
        done_ = true;
        qCWarning(lcBrowser) << "closed a new window that had no address to hand to the desktop";
        deleteLater();
    });
}

bool ExternalLinkPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame)
{
    if (isMainFrame)
        open(url);
    return false;
}

void ExternalLinkPage::open(const QUrl& url)
{
    if (done_ || url.isEmpty() || url.scheme() == QLatin1String("about"))
        return;
    done_ = true;
    deleteLater();
    if (!DesktopLinks::checkLeaving(url))
        return;
    // Leave the engine's call first: the error box runs a loop of its own.
    QTimer::singleShot(0, Application::instance(), [url] { Application::dispatch([&] { DesktopLinks::open(url); }); });
}

} // namespace platform
