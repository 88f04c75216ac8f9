#include "BrowserProfile.h"

#include "DownloadSaver.h"
#include "PageAccessibility.h"
#include "PageDialog.h"
#include "PageNotifications.h"
#include "PlatformLog.h"

#include <QDir>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QTemporaryFile>
#include <QTimer>

namespace platform {

namespace {

// The program's own folder under a shared one, as QStandardPaths' AppDataLocation and
// CacheLocation name it, but after the program id: the application name is the title the
// desktop shows, which must not move the viewer's stored data.
QString programFolder(QStandardPaths::StandardLocation shared)
{
    return QStandardPaths::writableLocation(shared) + QLatin1Char('/') + QGuiApplication::desktopFileName()
           + QLatin1Char('/');
}

// Once a run, whichever check finds it first: a second message would tell nothing new.
bool& told()
{
    static bool instance = false;
    return instance;
}

void tellNotKept(const QString& folder, const QString& why)
{
    if (told())
        return;
    told() = true;
    qCWarning(lcBrowser).noquote() << "cannot keep the browser's data in" << QStringLiteral("\"%1\"").arg(folder) << "-"
                                   << why;
    // Not inside the caller: the dialog runs a loop of its own.
    QTimer::singleShot(0, [folder] { PageDialog::alert(BrowserProfile::notKeptMessage(folder)); });
}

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
    new PageNotifications(this, onDisk ? storageFolder() + QStringLiteral("/permissions.ini") : QString());
}

std::shared_ptr<BrowserProfile> BrowserProfile::shared()
{
    // The one profile of the process, held by the browsers that use it: two profiles on the
    // same folders would fight over its files.
    static std::weak_ptr<BrowserProfile> held;
    if (std::shared_ptr<BrowserProfile> profile = held.lock())
        return profile;
    // The engine starts with its first profile and reads then whether pages are accessible.
    PageAccessibility::settle();
    // Checked each time the profile is made.
    const QString unwritable = unwritableFolder({storageFolder(), cacheFolder()});
    auto profile = std::make_shared<BrowserProfile>(unwritable.isEmpty(), nullptr);
    held = profile;
    if (!unwritable.isEmpty())
        tellNotKept(unwritable, QStringLiteral("this run keeps it in memory only"));
    else
        profile->checkRoom();
    return profile;
}

QString BrowserProfile::storageFolder()
{
    return programFolder(QStandardPaths::GenericDataLocation) + QLatin1String(kStorageName);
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

QString BrowserProfile::lackOfRoom(const QString& folder)
{
    const QStorageInfo disk(folder);
    if (!disk.isValid() || !disk.isReady())
        return {};
    if (disk.isReadOnly())
        return QStringLiteral("its disk is read-only");
    const qint64 room = disk.bytesAvailable();
    if (room < kMinRoomBytes)
        return QStringLiteral("its disk has %1 KiB left").arg(room / 1024);
    return {};
}

// Only the data folder: the HTTP cache sizes itself to the room there is, and losing it loses
// nothing the viewer would miss.
void BrowserProfile::checkRoom() const
{
    if (told() || isOffTheRecord())
        return;
    const QString folder = storageFolder();
    const QString why = lackOfRoom(folder);
    if (!why.isEmpty())
        tellNotKept(folder, why);
}

QString BrowserProfile::notKeptMessage(const QString& folder)
{
    return QStringLiteral("无法写入浏览器数据文件夹：\n%1\n\n本次运行的登录信息和网页数据不会被保存，"
                          "下次启动时需要重新登录。")
        .arg(QDir::toNativeSeparators(folder));
}

QString BrowserProfile::cacheFolder()
{
    return programFolder(QStandardPaths::GenericCacheLocation) + QLatin1String(kStorageName);
}

} // namespace platform
