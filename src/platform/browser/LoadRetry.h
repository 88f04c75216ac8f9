#pragma once

#include <QObject>
#include <QTimer>
#include <QUrl>
#include <QWebEngineLoadingInfo>

class QWebEnginePage;

namespace platform {

// Loads a page's failed address again until it loads: the portal coming back after an outage
// (or the network after a drop) then shows its page again without the viewer doing anything.
// The waits grow from one second and stay at kMaxDelayMs; a load that succeeds, or any other
// load, starts over.
class LoadRetry : public QObject {
    Q_OBJECT
public:
    static constexpr int kFirstDelayMs = 1000;
    static constexpr int kMaxDelayMs = 30000;

    explicit LoadRetry(QWebEnginePage* page);

    // The wait before the given attempt to load again (1 is the first after a failure).
    static int delayMs(int attempt);
    // Whether a failed load is worth trying again: a network failure or a server error
    // (5xx); not a page that does not exist, nor a load the viewer or the page cut short.
    static bool worthRetrying(const QWebEngineLoadingInfo& info);
    static bool worthRetrying(QWebEngineLoadingInfo::LoadStatus status, QWebEngineLoadingInfo::ErrorDomain domain,
                              int errorCode);

    // The attempt the pending retry will be (0 when none is pending), and when.
    int pendingAttempt() const { return timer_.isActive() ? attempt_ : 0; }
    int pendingDelayMs() const { return timer_.isActive() ? timer_.interval() : 0; }

private:
    void onLoadingChanged(const QWebEngineLoadingInfo& info);

    QWebEnginePage* page_;
    QTimer timer_;
    QUrl url_;
    int attempt_ = 0;
    bool retrying_ = false;
};

} // namespace platform
