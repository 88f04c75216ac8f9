#pragma once

#include <QObject>

class QWebEngineDownloadRequest;
class QWebEngineProfile;

namespace platform {

// Saves what a page downloads into the user's download folder and says so once it is there
// (or that it failed). Kept in the program rather than handed to the desktop's browser: the
// portal's downloads may need the viewer's login, which only this program's profile holds.
class DownloadSaver : public QObject {
    Q_OBJECT
public:
    explicit DownloadSaver(QWebEngineProfile* profile);

    // The folder downloads go to (XDG_DOWNLOAD_DIR, usually ~/Downloads).
    static QString folder();
    // What the viewer is told about a finished download.
    static QString message(const QString& path, bool saved);

private:
    void onRequested(QWebEngineDownloadRequest* download);
};

} // namespace platform
