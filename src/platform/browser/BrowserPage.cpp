#include "BrowserPage.h"

#include "DesktopLinks.h"
#include "DownloadSaver.h"
#include "ExternalLinkPage.h"
#include "PageDialog.h"
#include "PageLogin.h"
#include "PlatformLog.h"
#include "PageMedia.h"
#include "PageNotifications.h"
#include "PagePictureInPicture.h"
#include "PageWakeLock.h"
#include "PlaybackWatch.h"
#include "RendererRecovery.h"
#include "ScriptReports.h"
#include "ViewerGesture.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>
#include <QWebEngineFileSystemAccessRequest>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineProfile>
#include <QWebEngineRegisterProtocolHandlerRequest>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QtWebEngineCore/qtwebenginecoreversion.h>

#include <algorithm>

// Location, camera, microphone, the desktop, the pointer lock: a page asking gets a settled
// "no" at once rather than a question nobody is shown; notifications get the program's own
// question (PageNotifications). Qt 6.8 asks through QWebEnginePermission and deprecates the
// feature signal that older versions use.
#if QTWEBENGINECORE_VERSION >= QT_VERSION_CHECK(6, 8, 0)
#include <QWebEnginePermission>
namespace {
void answerPermissions(QWebEnginePage* page, const std::function<void()>& beforeAsking)
{
    QObject::connect(
        page, &QWebEnginePage::permissionRequested, page, [page, beforeAsking](QWebEnginePermission permission) {
            auto* notifications = platform::PageNotifications::of(page->profile());
            if (permission.permissionType() != QWebEnginePermission::PermissionType::Notifications || !notifications)
                return permission.deny();
            notifications->request(
                permission.origin(),
                [permission](bool allowed) mutable {
                    if (allowed)
                        permission.grant();
                    else
                        permission.deny();
                },
                beforeAsking);
        });
}
} // namespace
#else
namespace {
void answerPermissions(QWebEnginePage* page, const std::function<void()>& beforeAsking)
{
    QObject::connect(page, &QWebEnginePage::featurePermissionRequested, page,
                     [page, beforeAsking](const QUrl& origin, QWebEnginePage::Feature feature) {
                         auto* notifications = platform::PageNotifications::of(page->profile());
                         if (feature != QWebEnginePage::Notifications || !notifications)
                             return page->setFeaturePermission(origin, feature, QWebEnginePage::PermissionDeniedByUser);
                         QPointer<QWebEnginePage> asker(page);
                         notifications->request(
                             origin,
                             [asker, origin](bool allowed) {
                                 if (asker)
                                     asker->setFeaturePermission(origin, QWebEnginePage::Notifications,
                                                                 allowed ? QWebEnginePage::PermissionGrantedByUser
                                                                         : QWebEnginePage::PermissionDeniedByUser);
                             },
                             beforeAsking);
                     });
}
} // namespace
#endif

namespace platform {

namespace {

// The engine refuses a window opened without the viewer's gesture where the script runs, and
// tells nobody; window.open() then gives null. In the page's own world, so its count can be
// made up by the page, which only raises a figure in the log.
const char kRefusedMarker[] = "\x01maiduo-refused-window ";
const char kCountScript[] = R"JS(
(function () {
  var open = window.open, tell = console.debug.bind(console);
  window.open = function (url, target, features) {
    var opened = open.apply(this, arguments);
    if (opened === null && !/noopener|noreferrer/i.test(String(features || '')))
      tell('%MARKER%' + String(url || ''));
    return opened;
  };
})();
)JS";

// The engine draws the focus ring of an element the viewer reached by keys (a player's own
// box, on the whole screen in full screen) in its embedder default, orange; browsers draw it
// dark. Of no weight at all (:where), first in the head: any rule of the page's own wins.
const char kFocusRingScript[] = R"JS(
(function () {
  var style = document.createElement('style');
  style.textContent = ':where(:focus-visible) { outline-color: #101010; }';
  var head = document.head || document.documentElement;
  if (head) head.insertBefore(style, head.firstChild);
})();
)JS";

void darkFocusRing(QWebEnginePage* page)
{
    QWebEngineScript script;
    script.setName(QStringLiteral("maiduo-focus-ring"));
    script.setSourceCode(QString::fromLatin1(kFocusRingScript));
    script.setInjectionPoint(QWebEngineScript::DocumentReady);
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    script.setRunsOnSubFrames(true);
    page->scripts().insert(script);
}

void countRefusedWindows(QWebEnginePage* page)
{
    QWebEngineScript script;
    script.setName(QStringLiteral("maiduo-refused-windows"));
    script.setSourceCode(
        QString::fromLatin1(kCountScript).replace(QStringLiteral("%MARKER%"), QLatin1String(kRefusedMarker)));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(true);
    page->scripts().insert(script);
}

} // namespace

BrowserPage::BrowserPage(QWebEngineProfile* profile, QObject* parent)
    : QWebEnginePage(profile, parent), playback_(new PlaybackWatch(this)), media_(new PageMedia(this)),
      wakeLock_(new PageWakeLock(this)), pictureInPicture_(new PagePictureInPicture(this)),
      recovery_(new RendererRecovery(this))
{
    // Its source would open in a new window, which here means the desktop's browser.
    action(QWebEnginePage::ViewSource)->setVisible(false);
    answerPermissions(this, [this] { leaveFullScreen(); });
    // Unanswered, these would wait for ever.
    connect(this, &QWebEnginePage::registerProtocolHandlerRequested, this,
            [](QWebEngineRegisterProtocolHandlerRequest request) { request.reject(); });
    connect(this, &QWebEnginePage::fileSystemAccessRequested, this,
            [](QWebEngineFileSystemAccessRequest request) { request.reject(); });
    connect(this, &QWebEnginePage::printRequested, this, &BrowserPage::print);
    // A window a script opens without the viewer's gesture is refused where the script runs,
    // as browsers do: it never exists, so nothing runs in it, not even for a moment.
    settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    countRefusedWindows(this);
    darkFocusRing(this);
    connect(this, &QWebEnginePage::newWindowRequested, this, &BrowserPage::onNewWindow);
    connect(this, &QWebEnginePage::loadStarted, this, &BrowserPage::endRefusals);
    PageLogin::attach(this);
}

BrowserPage::~BrowserPage()
{
    endRefusals();
}

bool BrowserPage::shownByEngine(const QUrl& url)
{
    static const QStringList schemes{QStringLiteral("http"),       QStringLiteral("https"),
                                     QStringLiteral("about"),      QStringLiteral("data"),
                                     QStringLiteral("blob"),       QStringLiteral("file"),
                                     QStringLiteral("filesystem"), QStringLiteral("view-source"),
                                     QStringLiteral("chrome"),     QStringLiteral("devtools")};
    return schemes.contains(url.scheme());
}

bool BrowserPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame)
{
    // The crash page stands for the address it replaced: reloading it reloads that.
    if (isMainFrame && type == NavigationTypeReload && recovery_->showingCrashPage()) {
        QTimer::singleShot(0, recovery_, &RendererRecovery::reloadByViewer);
        return false;
    }
    if (isMainFrame && url.scheme() != QLatin1String("data"))
        recovery_->leftCrashPage();
    // An address the engine does not show itself goes to the desktop's handler for its scheme,
    // when the viewer asked for it: a page's script would start the mail program at will.
    if (!shownByEngine(url)) {
        if (!DesktopLinks::checkLeaving(url))
            return false;
        if (!ViewerGesture::take()) {
            refused("an address for the desktop", url);
            return false;
        }
    }
    return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
}

QWebEnginePage* BrowserPage::createWindow(WebWindowType)
{
    // None here: newWindowRequested, which the engine asks next, knows whether the viewer asked.
    return nullptr;
}

void BrowserPage::onNewWindow(QWebEngineNewWindowRequest& request)
{
    // The engine's own popup rule: a window only on a click or key in the frame that opens
    // it, one per gesture.
    if (!request.isUserInitiated())
        return refused("a new window", request.requestedUrl());
    request.openIn(new ExternalLinkPage(profile(), this));
}

void BrowserPage::refused(const char* what, const QUrl& url)
{
    if (refusals_++ == 0) {
        refusedOn_ = this->url();
        qCWarning(lcBrowser).noquote() << "refused" << what << "the page asked for without the viewer:"
                                       << ScriptReports::escapedLine(url.toString(), 300)
                                       << "- the page's further ones are counted";
    }
}

void BrowserPage::endRefusals()
{
    if (refusals_ > 1)
        qCWarning(lcBrowser).noquote() << "refused" << refusals_ << "windows and addresses in all that"
                                       << ScriptReports::escapedLine(refusedOn_.toString(), 300)
                                       << "asked for without the viewer";
    refusals_ = 0;
}

void BrowserPage::leaveFullScreen()
{
    emit fullScreenEnding();
    triggerAction(QWebEnginePage::ExitFullScreen);
}

QString BrowserPage::shownOrigin(const QUrl& origin)
{
    const QString host = origin.host(QUrl::FullyEncoded);
    if (host.isEmpty())
        return {};
    const int port = origin.port();
    const int usual = origin.scheme() == QLatin1String("https") ? 443 : 80;
    return port < 0 || port == usual ? host : QStringLiteral("%1:%2").arg(host).arg(port);
}

QString BrowserPage::askerLine(const QUrl& frameOrigin, const QUrl& pageUrl)
{
    const QString shown = shownOrigin(frameOrigin);
    if (shown.isEmpty())
        return QStringLiteral("此页面中的网页显示：");
    const bool own = frameOrigin.scheme() == pageUrl.scheme() && shown == shownOrigin(pageUrl);
    return own ? QStringLiteral("%1 显示：").arg(shown) : QStringLiteral("此页面中嵌入的网页 %1 显示：").arg(shown);
}

void BrowserPage::javaScriptAlert(const QUrl& securityOrigin, const QString& msg)
{
    leaveFullScreen();
    PageDialog::alert(askerLine(securityOrigin, url()), msg);
}

bool BrowserPage::javaScriptConfirm(const QUrl& securityOrigin, const QString& msg)
{
    leaveFullScreen();
    return PageDialog::confirm(askerLine(securityOrigin, url()), msg);
}

bool BrowserPage::javaScriptPrompt(const QUrl& securityOrigin, const QString& msg, const QString& defaultValue,
                                   QString* result)
{
    leaveFullScreen();
    return PageDialog::prompt(askerLine(securityOrigin, url()), msg, defaultValue, result);
}

void BrowserPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int lineNumber,
                                           const QString& sourceID)
{
    if (playback_->report(message) || media_->report(message) || wakeLock_->report(message)
        || pictureInPicture_->report(message))
        return;
    if (message.startsWith(QLatin1String(kRefusedMarker)))
        return refused("a new window", QUrl(message.mid(int(qstrlen(kRefusedMarker)))));
    static const char* const levels[] = {"info", "warning", "error"};
    const int index = std::clamp(int(level), 0, 2);
    qCDebug(lcPage).noquote() << levels[index]
                              << ScriptReports::escapedLine(sourceID, 200) + QLatin1Char(':')
                                     + QString::number(lineNumber) + QLatin1Char(':')
                              << ScriptReports::escapedLine(message, 2000);
}

QString BrowserPage::pdfPath(const QString& folder, const QString& title)
{
    QString name = title.simplified();
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')))
        name.prepend(QStringLiteral("page"));
    const QDir dir(folder);
    QString path = dir.filePath(name + QLatin1String(".pdf"));
    for (int n = 1; QFileInfo::exists(path); ++n)
        path = dir.filePath(QStringLiteral("%1 (%2).pdf").arg(name).arg(n));
    return path;
}

void BrowserPage::print()
{
    // It writes a file into the viewer's folder: an ad calling print() in a loop would fill it.
    if (!ViewerGesture::take())
        return refused("a print", url());
    QDir().mkpath(DownloadSaver::folder());
    const QString path = pdfPath(DownloadSaver::folder(), title());
    connect(
        this, &QWebEnginePage::pdfPrintingFinished, this,
        [](const QString& file, bool saved) {
            // Not inside the engine's call: the message runs a loop of its own.
            const QString shown = QDir::toNativeSeparators(file);
            QTimer::singleShot(0, [shown, saved] {
                PageDialog::alert(saved ? QStringLiteral("已将页面打印为 PDF：%1").arg(shown)
                                        : QStringLiteral("打印失败：%1").arg(shown));
            });
        },
        Qt::SingleShotConnection);
    printToPdf(path);
}

} // namespace platform
