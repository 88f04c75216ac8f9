#include "DownloadSaver.h"

#include "BrowserPage.h"
#include "PageDialog.h"
#include "PlatformLog.h"
#include "ScriptReports.h"
#include "ViewerGesture.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMetaEnum>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <QWebEngineDownloadRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>

namespace platform {

namespace {

// What most file systems allow in one name.
constexpr int kMaxNameBytes = 255;
// A longer tail after the last dot is part of the name, not an extension worth keeping.
constexpr int kMaxExtensionBytes = 32;

int utf8Bytes(char32_t c)
{
    return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

// The longest start of text that fits in bytes of UTF-8, whole characters only.
QString leftBytes(const QString& text, int bytes)
{
    QString kept;
    int used = 0;
    for (const char32_t c : text.toUcs4()) {
        used += utf8Bytes(c);
        if (used > bytes)
            break;
        kept += QString::fromUcs4(&c, 1);
    }
    return kept;
}

// The extension of a name with its dot ("" when there is none to keep).
qsizetype extensionStart(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0 || name.mid(dot).toUtf8().size() > kMaxExtensionBytes)
        return name.size();
    return dot;
}

// base + tail + the name's extension, the base shortened so that all of it fits in one name.
QString fitted(const QString& name, const QString& tail)
{
    const qsizetype dot = extensionStart(name);
    const QString extension = name.mid(dot);
    const int room = kMaxNameBytes - int(tail.toUtf8().size()) - int(extension.toUtf8().size());
    return leftBytes(name.left(dot), room) + tail + extension;
}

// Where a newer engine writes a download until it is complete: beside its path.
QString partBeside(const QString& path)
{
    return path + QStringLiteral(".download");
}

// The engine overwrites what is at the path it is given, and a cleaned name may be one the
// folder already has: "name (2).ext" then, as the engine names its own. Nothing is beside it
// either, so that what is found there later is the engine's own part.
QString unusedName(const QString& folder, const QString& name)
{
    const QDir dir(folder);
    QString candidate = name;
    for (int n = 1; dir.exists(candidate) || dir.exists(partBeside(candidate)); ++n)
        candidate = fitted(name, QStringLiteral(" (%1)").arg(n));
    return candidate;
}

// What the engine wrote of a download given up, at its path or beside it. A cancelled download
// that had broken off leaves its part behind with newer engines.
void removePart(const QString& path)
{
    QFile::remove(path);
    QFile::remove(partBeside(path));
}

QString shownHost(const QUrl& url)
{
    // A blob's address carries the origin that made it.
    return BrowserPage::shownOrigin(url.scheme() == QLatin1String("blob") ? QUrl(url.path()) : url);
}

QString shownSize(qint64 bytes)
{
    if (bytes < 0)
        return QStringLiteral("未知大小");
    if (bytes < 1024)
        return QStringLiteral("%1 字节").arg(bytes);
    static const char* const units[] = {"KB", "MB", "GB", "TB"};
    double size = double(bytes) / 1024;
    int unit = 0;
    for (; size >= 1024 && unit < 3; ++unit)
        size /= 1024;
    return QStringLiteral("%1 %2").arg(size, 0, 'f', 1).arg(QLatin1String(units[unit]));
}

// Why a download that ended was not saved, for the log.
QString failure(const QWebEngineDownloadRequest& download)
{
    switch (download.state()) {
    case QWebEngineDownloadRequest::DownloadInterrupted:
        return QString::fromLatin1(QMetaEnum::fromType<QWebEngineDownloadRequest::DownloadInterruptReason>().valueToKey(
            download.interruptReason()));
    case QWebEngineDownloadRequest::DownloadCompleted:
        return QStringLiteral("not moved into the download folder");
    default:
        return QStringLiteral("cancelled");
    }
}

} // namespace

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

QString DownloadSaver::cleanName(const QString& name)
{
    static const QString reserved = QStringLiteral("\\/:*?\"<>|");
    QString clean;
    for (const char32_t c : name.toUcs4()) {
        // A name shown over lines, reordered or with halves of characters
        if (ScriptReports::hides(c) || QChar::category(c) == QChar::Other_Surrogate)
            continue;
        if (c < 0x80 && reserved.contains(QLatin1Char(char(c))))
            clean += QLatin1Char('_');
        else
            clean += QString::fromUcs4(&c, 1);
    }
    // A leading dot hides the file, and names the shell's and the desktop's own files.
    qsizetype start = 0;
    while (start < clean.size() && (clean.at(start) == QLatin1Char('.') || clean.at(start).isSpace()))
        ++start;
    clean = clean.mid(start).trimmed();
    if (clean.isEmpty())
        return QStringLiteral("download");
    return clean.toUtf8().size() > kMaxNameBytes ? fitted(clean, QString()) : clean;
}

QString DownloadSaver::runnableKind(const QString& name)
{
    struct Kind {
        const char* extensions;
        const char* what;
    };
    // What a desktop starts, or hands to an interpreter or installer, on a double click.
    static const Kind kinds[] = {
        {"desktop kdelnk", "启动器"},
        {"sh bash zsh csh tcsh ksh fish command", "shell 脚本"},
        {"py pyw pl rb php lua tcl", "脚本"},
        {"run bin appimage elf", "程序"},
        {"jar", "Java 程序"},
        {"exe msi bat cmd com scr pif ps1 vbs vbe wsf lnk", "Windows 程序"},
        {"deb rpm flatpak flatpakref snap", "安装包"},
    };
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return {};
    const QString extension = name.mid(dot + 1).toLower();
    for (const Kind& kind : kinds)
        if (QString::fromLatin1(kind.extensions).split(QLatin1Char(' ')).contains(extension))
            return QString::fromUtf8(kind.what);
    return {};
}

QString DownloadSaver::askerLine(const QUrl& download, const QUrl& page)
{
    const QString from = shownHost(download).isEmpty() ? shownHost(page) : shownHost(download);
    return from.isEmpty() ? QStringLiteral("此页面要下载文件：") : QStringLiteral("%1 要下载文件：").arg(from);
}

QString DownloadSaver::pageLine(const QUrl& download, const QUrl& page)
{
    const QString on = shownHost(page);
    const QString from = shownHost(download);
    return on.isEmpty() || from.isEmpty() || on == from ? QString() : QStringLiteral("所在页面：%1").arg(on);
}

QString DownloadSaver::question(const QString& name, qint64 size, const QString& page)
{
    QString text = QStringLiteral("名称：%1\n大小：%2\n").arg(name, shownSize(size));
    if (!page.isEmpty())
        text += page + QLatin1Char('\n');
    const QString kind = runnableKind(name);
    // Lines of their own: a label that wraps is laid out too short for its last line.
    if (!kind.isEmpty())
        text += QStringLiteral("这是可以在电脑上运行的文件（.%1 %2），\n保存后不会被设为可执行。\n")
                    .arg(name.mid(name.lastIndexOf(QLatin1Char('.')) + 1), kind);
    return text + QStringLiteral("要保存到下载文件夹吗？");
}

void DownloadSaver::onRequested(QWebEngineDownloadRequest* download)
{
    // A download that broke off is taken up again by the engine, which asks anew with its id:
    // it failed, and the viewer is told so once, without the engine trying again and again.
    const auto again = started_.find(download->id());
    if (again != started_.end()) {
        const Started first = again.value();
        started_.erase(again);
        if (first.download)
            disconnect(first.download, nullptr, this, nullptr);
        first.held->answered = true;
        download->cancel();
        removePart(first.part);
        qCWarning(lcBrowser).noquote() << "download failed:" << first.path << "- broken off";
        QTimer::singleShot(0, this, [path = first.path] { PageDialog::alert(message(path, false)); });
        return;
    }
    // One question at a time: a page that starts downloads while one is asked about would pile
    // up questions faster than the viewer can answer them.
    if (asking_) {
        qCDebug(lcBrowser) << "dropped a download while one was asked about:" << download->url().toString();
        ++dropped_;
        download->cancel();
        return;
    }
    const QString name = cleanName(download->downloadFileName());
    // Taken in any case: a click is good for one download only.
    const bool clicked = ViewerGesture::takeActivation();
    auto held = std::make_shared<Held>();
    held->name = name;
    if (clicked && runnableKind(name).isEmpty()) {
        QDir().mkpath(folder());
        // The engine saves over what is at the path it is given.
        download->setDownloadDirectory(folder());
        download->setDownloadFileName(unusedName(folder(), name));
        held->answered = true;
        watch(download, held, false);
        download->accept();
        return;
    }
    // The engine wants its answer inside this signal, but a question asked here would hold the
    // engine still (it runs none of its work in a loop inside its own) and queue the page's
    // further downloads behind it. So the download is taken, held, into a folder of the
    // program's own, and the question comes after the signal, the engine running meanwhile.
    asking_ = true;
    QDir().mkpath(heldFolder());
    download->setDownloadDirectory(heldFolder());
    download->setDownloadFileName(QString::number(download->id()));
    watch(download, held, true);
    download->accept();
    download->pause();
    const QWebEnginePage* page = download->page();
    const QUrl pageUrl = page ? page->url() : QUrl();
    const QString asker = askerLine(download->url(), pageUrl);
    const QString on = pageLine(download->url(), pageUrl);
    QTimer::singleShot(0, this, [this, download = QPointer<QWebEngineDownloadRequest>(download), held, asker, on] {
        PageDialog dialog(PageDialog::Kind::Confirm, question(held->name, download ? download->totalBytes() : -1, on));
        dialog.setAsker(asker);
        dialog.setButtonTexts(QStringLiteral("保存"), QStringLiteral("取消"));
        dialog.preferCancel();
        const QPointer<DownloadSaver> self(this);
        const bool yes = dialog.run();
        if (!self)
            return; // the program ended meanwhile
        asking_ = false;
        if (dropped_ > 0) {
            qCWarning(lcBrowser) << "dropped" << dropped_ << "downloads the page started while one was asked about";
            dropped_ = 0;
        }
        if (!download || held->answered)
            return; // gone, or broken off meanwhile (and said)
        held->answered = true;
        if (!yes) {
            disconnect(download, nullptr, this, nullptr);
            const QString part = started_.take(download->id()).part;
            download->cancel();
            removePart(part); // a download that completed while asked about is no longer the engine's
        } else if (download->state() == QWebEngineDownloadRequest::DownloadInProgress) {
            download->resume();
        } else {
            settle(download, held);
        }
    });
}

void DownloadSaver::watch(QWebEngineDownloadRequest* download, const std::shared_ptr<Held>& held, bool asked)
{
    const QString part = QDir(download->downloadDirectory()).filePath(download->downloadFileName());
    started_.insert(download->id(), Started{download, held, asked ? QDir(folder()).filePath(held->name) : part, part});
    connect(download, &QWebEngineDownloadRequest::stateChanged, this,
            [this, download, held, asked](QWebEngineDownloadRequest::DownloadState state) {
                if (state == QWebEngineDownloadRequest::DownloadRequested
                    || state == QWebEngineDownloadRequest::DownloadInProgress)
                    return;
                // One held while asked about is settled on the viewer's answer.
                if (held->answered)
                    settle(download, asked ? held : nullptr);
            });
}

void DownloadSaver::settle(QWebEngineDownloadRequest* download, const std::shared_ptr<Held>& held)
{
    disconnect(download, nullptr, this, nullptr); // told once
    // The paths the viewer and the engine know: the engine forgets them once a download broke off.
    const Started started = started_.take(download->id());
    QString path = started.path;
    bool saved = download->state() == QWebEngineDownloadRequest::DownloadCompleted;
    if (held && saved) {
        const QString there = QDir(download->downloadDirectory()).filePath(download->downloadFileName());
        QDir().mkpath(folder());
        path = QDir(folder()).filePath(unusedName(folder(), held->name));
        saved = QFile::rename(there, path);
    }
    if (saved) {
        // A download is never meant to run as saved, whatever the server sent.
        const QFileDevice::Permissions exec =
            QFileDevice::ExeOwner | QFileDevice::ExeUser | QFileDevice::ExeGroup | QFileDevice::ExeOther;
        QFile::setPermissions(path, QFile::permissions(path) & ~exec);
    } else {
        // Said in the log with the engine's reason (a full disk, a server that broke off).
        qCWarning(lcBrowser).noquote() << "download failed:" << path << "-" << failure(*download);
        // An interrupted download waits to be resumed, its part on disk; cancelled, the part goes.
        if (download->state() == QWebEngineDownloadRequest::DownloadInterrupted)
            download->cancel();
        removePart(started.part);
    }
    // Not inside the engine's call: the message runs a loop of its own.
    QTimer::singleShot(0, this, [path, saved] { PageDialog::alert(message(path, saved)); });
}

QString DownloadSaver::heldFolder()
{
    const QString program = QGuiApplication::desktopFileName().isEmpty() ? QCoreApplication::applicationName()
                                                                         : QGuiApplication::desktopFileName();
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QLatin1Char('/') + program
           + QStringLiteral("/downloads");
}

} // namespace platform
