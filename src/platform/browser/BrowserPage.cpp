#include "BrowserPage.h"

#include "DesktopLinks.h"
#include "DownloadSaver.h"
#include "ExternalLinkPage.h"
#include "PageDialog.h"
#include "PlatformLog.h"
#include "PageMedia.h"
#include "PlaybackWatch.h"
#include "RendererRecovery.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <QWebEngineFileSystemAccessRequest>
#include <QWebEngineProfile>
#include <QWebEngineRegisterProtocolHandlerRequest>
#include <QtWebEngineCore/qtwebenginecoreversion.h>

// Notifications, location, camera, microphone, the desktop, the pointer lock: a page asking
// gets a settled "no" at once rather than a question nobody is shown. Qt 6.8 asks through
// QWebEnginePermission and deprecates the feature signal that older versions use.
#if QTWEBENGINECORE_VERSION >= QT_VERSION_CHECK(6, 8, 0)
#include <QWebEnginePermission>
namespace {
void refusePermissions(QWebEnginePage* page)
{
    QObject::connect(page, &QWebEnginePage::permissionRequested, page,
                     [](const QWebEnginePermission& permission) { permission.deny(); });
}
} // namespace
#else
namespace {
void refusePermissions(QWebEnginePage* page)
{
    QObject::connect(page, &QWebEnginePage::featurePermissionRequested, page,
                     [page](const QUrl& origin, QWebEnginePage::Feature feature) {
                         page->setFeaturePermission(origin, feature, QWebEnginePage::PermissionDeniedByUser);
                     });
}
} // namespace
#endif

namespace platform {

BrowserPage::BrowserPage(QWebEngineProfile* profile, QObject* parent)
    : QWebEnginePage(profile, parent), playback_(new PlaybackWatch(this)), media_(new PageMedia(this)),
      recovery_(new RendererRecovery(this))
{
    // Its source would open in a new window, which here means the desktop's browser.
    action(QWebEnginePage::ViewSource)->setVisible(false);
    refusePermissions(this);
    // Unanswered, these would wait for ever.
    connect(this, &QWebEnginePage::registerProtocolHandlerRequested, this,
            [](QWebEngineRegisterProtocolHandlerRequest request) { request.reject(); });
    connect(this, &QWebEnginePage::fileSystemAccessRequested, this,
            [](QWebEngineFileSystemAccessRequest request) { request.reject(); });
    connect(this, &QWebEnginePage::printRequested, this, &BrowserPage::print);
}

bool BrowserPage::shownByEngine(const QUrl& url)
{
    static const QStringList schemes{
        QStringLiteral("http"),   QStringLiteral("https"),      QStringLiteral("about"),
        QStringLiteral("data"),   QStringLiteral("blob"),       QStringLiteral("file"),
        QStringLiteral("qrc"),    QStringLiteral("filesystem"), QStringLiteral("view-source"),
        QStringLiteral("chrome"), QStringLiteral("devtools")};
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
    // An address the engine does not show itself goes to the desktop's handler for its scheme.
    if (!shownByEngine(url) && !DesktopLinks::checkLeaving(url))
        return false;
    return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
}

QWebEnginePage* BrowserPage::createWindow(WebWindowType)
{
    return new ExternalLinkPage(profile(), this);
}

void BrowserPage::leaveFullScreen()
{
    triggerAction(QWebEnginePage::ExitFullScreen);
}

void BrowserPage::javaScriptAlert(const QUrl&, const QString& msg)
{
    leaveFullScreen();
    PageDialog::alert(msg);
}

bool BrowserPage::javaScriptConfirm(const QUrl&, const QString& msg)
{
    leaveFullScreen();
    return PageDialog::confirm(msg);
}

bool BrowserPage::javaScriptPrompt(const QUrl&, const QString& msg, const QString& defaultValue, QString* result)
{
    leaveFullScreen();
    return PageDialog::prompt(msg, defaultValue, result);
}

void BrowserPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int lineNumber,
                                           const QString& sourceID)
{
    if (playback_->report(message) || media_->report(message))
        return;
    QWebEnginePage::javaScriptConsoleMessage(level, message, lineNumber, sourceID);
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
