#include "DownloadSaver.h"

#include "PageDialog.h"

#include <QDir>
#include <QStandardPaths>
#include <QTimer>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>

namespace platform {

DownloadSaver::DownloadSaver(QWebEngineProfile* profile) : QObject(profile)
{
    connect(profile, &QWebEngineProfile::downloadRequested, this, &DownloadSaver::onRequested);
}

QString DownloadSaver::folder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
}

QString DownloadSaver::message(const QString& path, bool saved)
{
    const QString shown = QDir::toNativeSeparators(path);
    return saved ? QStringLiteral("已下载到 %1").arg(shown) : QStringLiteral("下载失败：%1").arg(shown);
}

void DownloadSaver::onRequested(QWebEngineDownloadRequest* download)
{
    QDir().mkpath(folder());
    // The engine gives a name already taken a number of its own, so nothing is overwritten.
    download->setDownloadDirectory(folder());
    connect(download, &QWebEngineDownloadRequest::isFinishedChanged, this, [download] {
        if (!download->isFinished())
            return;
        const bool saved = download->state() == QWebEngineDownloadRequest::DownloadCompleted;
        const QString path = QDir(download->downloadDirectory()).filePath(download->downloadFileName());
        // Not inside the engine's call: the message runs a loop of its own.
        QTimer::singleShot(0, download, [path, saved] { PageDialog::alert(message(path, saved)); });
    });
    download->accept();
}

} // namespace platform
