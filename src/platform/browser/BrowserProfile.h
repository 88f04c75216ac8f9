#pragma once

#include <QWebEngineProfile>

#include <memory>

namespace platform {

// The one profile the program's pages use: on disk, so that what the portal stores (logins in
// cookies, local storage, the HTTP cache) is there again at the next start. Qt's default
// profile keeps all of it in memory only. What its pages download is saved (DownloadSaver).
// Where those folders cannot be made or written (read-only, a full disk, another owner), the
// profile keeps everything in memory for this run and the viewer is told so. A disk that is
// nearly full, at start or later while the program runs, is told the same way, the profile
// staying on disk: once a run in all.
class BrowserProfile : public QWebEngineProfile {
    Q_OBJECT
public:
    static constexpr const char* kStorageName = "browser";

    // On disk, or off the record (in memory only) when onDisk is false.
    BrowserProfile(bool onDisk, QObject* parent);

    // The program's profile: the one its browsers hold now, or a new one when none does. It
    // goes when the last holder lets it go; its pages must be gone by then, and it must be gone
    // before the browser engine shuts down with the application object. The browsers that hold
    // it see to both.
    static std::shared_ptr<BrowserProfile> shared();

    // Cookies and storage go under the user's data folder, the HTTP cache under the cache
    // folder (XDG_DATA_HOME and XDG_CACHE_HOME, each with the program's name).
    static QString storageFolder();
    static QString cacheFolder();

    // The first of the given folders that cannot be made, or written into; empty when all can.
    static QString unwritableFolder(const QStringList& folders);
    // With less room than this left for the viewer's files, the engine's stores in the data
    // folder may fail to write: local storage keeps a log of up to 4 MiB, turns it into a table,
    // and compacts tables by writing the new ones before the old go, while the cookies' and the
    // session's stores write with their journals. A few times that; a disk in use seldom has
    // so little.
    static constexpr qint64 kMinRoomBytes = qint64(16) * 1024 * 1024;
    // Why the data folder's disk cannot keep what the engine writes (read-only, or with less
    // than kMinRoomBytes left); empty while it can, and when that cannot be told. One look at
    // the file system, no write: cheap enough for every page load.
    static QString lackOfRoom(const QString& folder);
    // Looks again (a page loads, the window hides): a disk that has filled since is told.
    void checkRoom() const;
    // What the viewer is told when the folder cannot keep anything.
    static QString notKeptMessage(const QString& folder);
};

} // namespace platform
