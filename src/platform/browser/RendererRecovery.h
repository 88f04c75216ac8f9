#pragma once

#include <QDeadlineTimer>
#include <QObject>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>

namespace platform {

// Brings a page back when its renderer process ends abnormally (a crash, a kill, out of
// memory): the page it showed is loaded again at once; a renderer that ends again within
// kCalmMs is given growing waits first (as a failed load is); after kMaxReloads such reloads in
// a row the page shows crashPageHtml() instead, and the viewer's reload (its 重新加载 button,
// F5) loads the page it showed and starts over.
class RendererRecovery : public QObject {
    Q_OBJECT
public:
    static constexpr int kCalmMs = 60000;
    static constexpr int kMaxReloads = 3;

    explicit RendererRecovery(QWebEnginePage* page);

    // What to do after the given crash of a run of crashes (1 is the first): a wait before
    // reloading in milliseconds (0: at once), or −1: show the crash page.
    static int reloadDelayMs(int crash);
    // The page shown after too many crashes, in Chinese, for the given address.
    static QString crashPageHtml(const QUrl& url, QWebEnginePage::RenderProcessTerminationStatus status);

    // The crash page is shown now; a reload of it is a reload of the address it replaced.
    bool showingCrashPage() const { return crashPage_; }
    // Loads the address the crash page stands for: the viewer's reload.
    void reloadByViewer();
    // Another address is loaded in its place (a link, a command of the program).
    void leftCrashPage() { crashPage_ = false; }

Q_SIGNALS:
    // The renderer ended abnormally; the page is about to come back (or show the crash page).
    void rendererLost();

private:
    void onTerminated(QWebEnginePage::RenderProcessTerminationStatus status, int exitCode);
    void reload();

    QWebEnginePage* page_;
    QTimer timer_;
    QUrl url_;
    QDeadlineTimer calm_;
    int crashes_ = 0;
    bool crashPage_ = false;
};

} // namespace platform
