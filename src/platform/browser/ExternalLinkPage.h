#pragma once

#include <QWebEnginePage>

namespace platform {

// Stands in for a new browser window a page asked for: its first address goes to the desktop's
// browser, then it deletes itself; without one within kAddressWaitMs it deletes itself too. A
// failure is shown by the error handling, queued, as it does not happen inside a handler.
class ExternalLinkPage : public QWebEnginePage {
    Q_OBJECT
public:
    // Long enough for a page that opens a blank window and then gives it its address.
    static constexpr int kAddressWaitMs = 2000;

    ExternalLinkPage(QWebEngineProfile* profile, QObject* parent);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;

private:
    void open(const QUrl& url);
    bool done_ = false;
};

} // namespace platform
