#pragma once

#include <QPointer>
#include <QVariant>
#include <QWebEngineView>

class QUrl;
class QWebEngineFullScreenRequest;

namespace platform {

class FullScreenWindow;

// The embedded web browser, driven through navigate. A navigation that asks for a window of its
// own opens in the desktop's default browser, as does a page asking for a new window
// (target=_blank, window.open). Pages may take the whole screen (HTML5 fullscreen).
class WebBrowser : public QWebEngineView {
    Q_OBJECT
public:
    // The navigation flag that asks for a window of its own.
    static constexpr int navOpenInNewWindow = 1;

    explicit WebBrowser(QWidget* parent);
    ~WebBrowser() override;

    // Loads the address here. Raises Error for an address that is not a valid absolute URL.
    void navigate(const QString& url);
    // With flags holding navOpenInNewWindow (−1 holds every flag), the address opens in the
    // desktop's browser and this page stays as it is; otherwise it loads here. The target frame
    // is not used. Raises Error when the address is not valid or the desktop cannot open it.
    void navigate(const QString& url, const QVariant& flags, const QVariant& targetFrameName);

    // Opens the address in the desktop's default browser; raises Error when that fails.
    static void openInDesktopBrowser(const QUrl& url);

private:
    void onFullScreenRequested(QWebEngineFullScreenRequest request);
    QPointer<FullScreenWindow> fullScreen_;
};

} // namespace platform
