#include "BrowserProfile.h"

#include "DownloadSaver.h"
#include "PageDialog.h"
#include "PlatformLog.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QTimer>

namespace platform {

namespace {
// The one profile of the process: two profiles on the same folders would fight over its files.
BrowserProfile* shared = nullptr;
int users = 0;
} // namespace

BrowserProfile::BrowserProfile(bool onDisk, QObject* parent)
    : QWebEngineProfile(onDisk ? QString::fromLatin1(kStorageName) : QString(), parent)
{
    if (onDisk) {
        setPersistentStoragePath(storageFolder());
        setCachePath(cacheFolder());
        setHttpCacheType(QWebEngineProfile::DiskHttpCache);
        // A portal that logs in with a session cookie keeps the viewer logged in across starts,
        // as the program runs for days and a restart is not the end of a visit.
        setPersistentCookiesPolicy(QWebEngineProfile::ForcePersistentCookies);
    }
    new DownloadSaver(this);
}

BrowserProfile* BrowserProfile::acquire()
{
    if (!shared) {
        // Checked once a run: the profile, and with it this answer, lives as long as its pages.
        static bool told = false;
        const QString unwritable = unwritableFolder({storageFolder(), cacheFolder()});
        shared = new BrowserProfile(unwritable.isEmpty(), nullptr);
        if (!unwritable.isEmpty() && !told) {
            told = true;
            qCWarning(lcBrowser) << "cannot keep the browser's data in" << unwritable
                                 << "- this run keeps it in memory only";
            // Not inside the caller: the dialog runs a loop of its own.
            QTimer::singleShot(0, [unwritable] { PageDialog::alert(notKeptMessage(unwritable)); });
        }
    }
    ++users;
    return shared;
}

void BrowserProfile::release()
{
    if (users == 0)
        return;
    --users;
    if (users == 0) {
        delete shared;
        shared = nullptr;
    }
}

QString BrowserProfile::storageFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QLatin1Char('/')
           + QLatin1String(kStorageName);
}

QString BrowserProfile::unwritableFolder(const QStringList& folders)
{
    for (const QString& folder : folders) {
        if (!QDir().mkpath(folder))
            return folder;
        // Permissions alone do not tell a full disk, nor a read-only mount to root: write.
        QTemporaryFile probe(folder + QStringLiteral("/.write-check-XXXXXX"));
        if (!probe.open() || probe.write("x", 1) != 1 || !probe.flush())
            return folder;
    }
    return {};
}

QString BrowserProfile::notKeptMessage(const QString& folder)
{
    return QStringLiteral("无法写入浏览器数据文件夹：\n%1\n\n本次运行的登录信息和网页数据不会被保存，"
                          "下次启动时需要重新登录。")
        .arg(QDir::toNativeSeparators(folder));
}

QString BrowserProfile::cacheFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QLatin1Char('/')
           + QLatin1String(kStorageName);
}

} // namespace platform
