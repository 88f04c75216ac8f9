#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QWebEngineDownloadRequest>

#include <memory>

class QUrl;
class QWebEngineProfile;

namespace platform {

// Saves what a page downloads into the user's download folder and says so once it is there
// (or that it failed). Kept in the program rather than handed to the desktop's browser: the
// portal's downloads may need the viewer's login, which only this program's profile holds.
// A page's frames are not all the portal's (an advert is one), so a download the viewer did not
// click for, and any file the desktop would run, is asked about first, one question at a time.
class DownloadSaver : public QObject {
    Q_OBJECT
public:
    explicit DownloadSaver(QWebEngineProfile* profile);

    // The folder downloads go to (XDG_DOWNLOAD_DIR, usually ~/Downloads).
    static QString folder();
    // What the viewer is told about a finished download.
    static QString message(const QString& path, bool saved);
    // A page's file name made safe to save and to show: one plain name in the download folder,
    // nothing hidden, invisible or reversed, at most 255 UTF-8 bytes with its extension kept.
    static QString cleanName(const QString& name);
    // What a file the desktop would run is ("启动器", "脚本", ...), by its extension; empty for
    // any other file.
    static QString runnableKind(const QString& name);
    // The question asked before a download is saved: its first line, who sends the file (the
    // download's host); the line naming the page it came on, when that is another host (else
    // empty); then the question itself with the file's name and size (negative: unknown).
    static QString askerLine(const QUrl& download, const QUrl& page);
    static QString pageLine(const QUrl& download, const QUrl& page);
    static QString question(const QString& name, qint64 size, const QString& page = QString());
    // Where a download waits while it is asked about (under the user's cache folder).
    static QString heldFolder();

private:
    // A download taken while the viewer is asked about it: the name it is to be saved under.
    struct Held {
        QString name;
        bool answered = false;
    };

    // A download under way (by its id, which the engine keeps when it takes one up again).
    struct Started {
        QPointer<QWebEngineDownloadRequest> download;
        std::shared_ptr<Held> held;
        QString path; // as told to the viewer
        QString part; // where the engine writes it
    };

    void onRequested(QWebEngineDownloadRequest* download);
    // Says how a download ended once it has (asked: held, on the viewer's 保存).
    void watch(QWebEngineDownloadRequest* download, const std::shared_ptr<Held>& held, bool asked);
    void settle(QWebEngineDownloadRequest* download, const std::shared_ptr<Held>& held);

    QHash<quint32, Started> started_;
    bool asking_ = false;
    int dropped_ = 0;
};

} // namespace platform
