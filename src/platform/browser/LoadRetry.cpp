#include "LoadRetry.h"

#include <QWebEnginePage>

#include <algorithm>

namespace platform {

namespace {
constexpr int kAborted = -3; // the engine's code for a load replaced or stopped
}

LoadRetry::LoadRetry(QWebEnginePage* page) : QObject(page), page_(page)
{
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, [this] {
        retrying_ = true;
        page_->load(url_);
    });
    connect(page, &QWebEnginePage::loadingChanged, this, &LoadRetry::onLoadingChanged);
}

int LoadRetry::delayMs(int attempt)
{
    if (attempt < 1)
        return kFirstDelayMs;
    // doubles each time; the shift is bounded so that it never overflows
    const long long delay = static_cast<long long>(kFirstDelayMs) << std::min(attempt - 1, 16);
    return static_cast<int>(std::min<long long>(delay, kMaxDelayMs));
}

bool LoadRetry::worthRetrying(const QWebEngineLoadingInfo& info)
{
    return worthRetrying(info.status(), info.errorDomain(), info.errorCode());
}

bool LoadRetry::worthRetrying(QWebEngineLoadingInfo::LoadStatus status, QWebEngineLoadingInfo::ErrorDomain domain,
                              int errorCode)
{
    if (status != QWebEngineLoadingInfo::LoadFailedStatus)
        return false;
    switch (domain) {
    case QWebEngineLoadingInfo::HttpStatusCodeDomain:
        return errorCode >= 500;
    case QWebEngineLoadingInfo::CertificateErrorDomain:
    case QWebEngineLoadingInfo::NoErrorDomain:
        return false;
    default:
        return errorCode != kAborted;
    }
}

void LoadRetry::onLoadingChanged(const QWebEngineLoadingInfo& info)
{
    // The engine's own error page is shown for the failure; it is not a load of the page.
    if (info.isErrorPage() && info.status() != QWebEngineLoadingInfo::LoadFailedStatus)
        return;
    switch (info.status()) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
        // Another load (the viewer's, the page's, or this one's own) replaces a pending retry.
        timer_.stop();
        if (!retrying_)
            attempt_ = 0;
        retrying_ = false;
        break;
    case QWebEngineLoadingInfo::LoadSucceededStatus:
        attempt_ = 0;
        break;
    case QWebEngineLoadingInfo::LoadFailedStatus:
        if (!worthRetrying(info)) {
            attempt_ = 0;
            break;
        }
        url_ = info.url();
        ++attempt_;
        timer_.start(delayMs(attempt_));
        break;
    case QWebEngineLoadingInfo::LoadStoppedStatus:
        break;
    }
}

} // namespace platform
