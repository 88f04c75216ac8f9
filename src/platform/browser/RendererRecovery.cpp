#include "RendererRecovery.h"

#include "LoadRetry.h"
#include "PlatformLog.h"

namespace platform {

namespace {

const char* statusName(QWebEnginePage::RenderProcessTerminationStatus status)
{
    switch (status) {
    case QWebEnginePage::NormalTerminationStatus:
        return "ended normally";
    case QWebEnginePage::AbnormalTerminationStatus:
        return "ended abnormally";
    case QWebEnginePage::CrashedTerminationStatus:
        return "crashed";
    case QWebEnginePage::KilledTerminationStatus:
        return "was killed";
    }
    return "ended";
}

} // namespace

RendererRecovery::RendererRecovery(QWebEnginePage* page) : QObject(page), page_(page)
{
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &RendererRecovery::reload);
    connect(page, &QWebEnginePage::renderProcessTerminated, this, &RendererRecovery::onTerminated);
}

int RendererRecovery::reloadDelayMs(int crash)
{
    if (crash <= 1)
        return 0;
    if (crash > kMaxReloads)
        return -1;
    return LoadRetry::delayMs(crash - 1);
}

void RendererRecovery::onTerminated(QWebEnginePage::RenderProcessTerminationStatus status, int exitCode)
{
    if (status == QWebEnginePage::NormalTerminationStatus)
        return;
    // The crash page, or the address before a crash, is what comes back; never data: itself.
    if (!crashPage_ && page_->url().isValid() && page_->url().scheme() != QLatin1String("data"))
        url_ = page_->url();
    crashes_ = calm_.hasExpired() || crashes_ == 0 ? 1 : crashes_ + 1;
    calm_.setRemainingTime(kCalmMs);
    const int delay = reloadDelayMs(crashes_);
    const QString next = delay < 0 ? QStringLiteral("showing the crash page")
                                   : QStringLiteral("reloading %1 in %2 ms").arg(url_.toString()).arg(delay);
    qCWarning(lcBrowser).nospace() << "the page's renderer " << statusName(status) << " (exit code " << exitCode
                                   << "), crash " << crashes_ << " in a row; " << qPrintable(next);
    emit rendererLost();
    timer_.stop();
    if (delay < 0) {
        crashPage_ = true;
        page_->setHtml(crashPageHtml(url_, status), QUrl());
    } else {
        timer_.start(delay);
    }
}

void RendererRecovery::reload()
{
    if (url_.isValid())
        page_->load(url_);
    else
        page_->triggerAction(QWebEnginePage::Reload);
}

void RendererRecovery::reloadByViewer()
{
    crashPage_ = false;
    crashes_ = 0;
    timer_.stop();
    reload();
}

QString RendererRecovery::crashPageHtml(const QUrl& url, QWebEnginePage::RenderProcessTerminationStatus status)
{
    const QString why = status == QWebEnginePage::KilledTerminationStatus
                            ? QStringLiteral("显示页面的进程被系统结束了（可能是内存不足）。")
                            : QStringLiteral("显示页面的进程意外退出了。");
    const QString address = url.toString(QUrl::FullyEncoded).toHtmlEscaped();
    // The button reloads: a reload of this page is taken as a reload of the address (F5 too).
    return QStringLiteral(
               "<!DOCTYPE html><html lang=\"zh-CN\"><head><meta charset=\"utf-8\"><title>页面已停止运行</title>"
               "<style>html,body{height:100%;margin:0}"
               "body{display:flex;align-items:center;justify-content:center;background:#f4f1ea;color:#333;"
               "font:15px sans-serif}main{max-width:30em;padding:24px;text-align:center}"
               "h1{font-size:20px;margin:0 0 12px}p{margin:0 0 8px;line-height:1.6}"
               "button{margin-top:16px;padding:8px 28px;font:inherit;font-size:16px;border:1px solid #8a6d3b;"
               "border-radius:4px;background:#fff;cursor:pointer}small{color:#777;word-break:break-all}</style></head>"
               "<body><main><h1>页面已停止运行</h1><p>%1</p><p>已经多次自动重新加载，仍未成功。</p>"
               "<small>%2</small><br><button id=\"reload\" autofocus onclick=\"location.reload()\">重新加载"
               "</button><p><small>也可以按 F5 重新加载。</small></p></main></body></html>")
        .arg(why, address);
}

} // namespace platform
