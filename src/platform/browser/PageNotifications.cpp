#include "PageNotifications.h"

#include "BrowserPage.h"
#include "DesktopNotifications.h"
#include "PageDialog.h"
#include "ScriptReports.h"

#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <QWebEngineNotification>
#include <QWebEngineProfile>

namespace platform {

namespace {

constexpr int kMaxTitle = 120;
constexpr int kMaxBody = 400;
const char kGroup[] = "notifications";

} // namespace

PageNotifications::PageNotifications(QWebEngineProfile* profile, const QString& storeFile)
    : QObject(profile), desktop_(new DesktopNotifications(this)), storeFile_(storeFile)
{
    setObjectName(QStringLiteral("pageNotifications"));
    if (!storeFile_.isEmpty()) {
        QSettings store(storeFile_, QSettings::IniFormat);
        store.beginGroup(QLatin1String(kGroup));
        for (const QString& origin : store.childKeys())
            answers_.insert(QUrl::fromPercentEncoding(origin.toLatin1()), store.value(origin).toBool());
    }
    profile->setNotificationPresenter(
        [this](std::unique_ptr<QWebEngineNotification> notification) { present(std::move(notification)); });
    connect(desktop_, &DesktopNotifications::activated, this, [this](uint id) {
        const auto found = shown_.find(id);
        if (found == shown_.end())
            return;
        emit clicked();
        found->second->click();
    });
    connect(desktop_, &DesktopNotifications::closed, this, [this](uint id) {
        const auto found = shown_.find(id);
        if (found == shown_.end())
            return;
        std::unique_ptr<QWebEngineNotification> gone = std::move(found->second);
        shown_.erase(found);
        gone->close();
    });
}

PageNotifications::~PageNotifications() = default;

PageNotifications* PageNotifications::of(QWebEngineProfile* profile)
{
    return profile->findChild<PageNotifications*>(QStringLiteral("pageNotifications"), Qt::FindDirectChildrenOnly);
}

QString PageNotifications::key(const QUrl& origin)
{
    // scheme, host and port: what the engine calls an origin
    return origin.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo)
        .toString(QUrl::FullyEncoded);
}

PageNotifications::Answer PageNotifications::remembered(const QUrl& origin) const
{
    const auto found = answers_.constFind(key(origin));
    if (found == answers_.constEnd())
        return Answer::None;
    return *found ? Answer::Allowed : Answer::Denied;
}

void PageNotifications::remember(const QUrl& origin, bool allowed)
{
    answers_.insert(key(origin), allowed);
    if (storeFile_.isEmpty())
        return;
    QSettings store(storeFile_, QSettings::IniFormat);
    store.beginGroup(QLatin1String(kGroup));
    // Percent-encoded: a key of QSettings keeps no slash or colon as it is.
    store.setValue(QString::fromLatin1(QUrl::toPercentEncoding(key(origin))), allowed);
}

QString PageNotifications::question(const QUrl& origin)
{
    const QString shown = BrowserPage::shownOrigin(origin);
    return QStringLiteral("%1 想要向您显示通知。").arg(shown.isEmpty() ? QStringLiteral("此网页") : shown);
}

QString PageNotifications::bodyFor(const QString& message, const QUrl& origin)
{
    const QString text = ScriptReports::cleanText(message, kMaxBody);
    const QString from = BrowserPage::shownOrigin(origin);
    return text.isEmpty() ? from : text + QLatin1Char('\n') + from;
}

void PageNotifications::request(const QUrl& origin, const std::function<void(bool)>& answer,
                                const std::function<void()>& beforeAsking)
{
    desktop_->whenKnown([this, origin, answer, beforeAsking] {
        // Nowhere to show them: settled as "denied", and nobody is asked.
        if (!desktop_->available())
            return answer(false);
        const Answer before = remembered(origin);
        if (before != Answer::None)
            return answer(before == Answer::Allowed);
        QList<std::function<void(bool)>>& waiting = waiting_[key(origin)];
        waiting.append(answer);
        if (waiting.size() > 1)
            return; // asked already
        // Not inside the engine's call: the question runs a loop of its own.
        QTimer::singleShot(0, this, [this, origin, beforeAsking] {
            if (beforeAsking)
                beforeAsking();
            ask(origin);
        });
    });
}

void PageNotifications::ask(const QUrl& origin)
{
    PageDialog dialog(PageDialog::Kind::Confirm, question(origin));
    dialog.setButtonTexts(QStringLiteral("允许"), QStringLiteral("拒绝"));
    // A page can time its request to the viewer's keys: a Return meant for the page says no.
    dialog.preferCancel();
    bool refused = false;
    connect(dialog.cancelButton(), &QPushButton::clicked, this, [&refused] { refused = true; });
    const bool allowed = dialog.run();
    // Closed, or the program ending, is no answer to keep: the page is told no this time.
    if (allowed || refused)
        remember(origin, allowed);
    for (const auto& answer : waiting_.take(key(origin)))
        answer(allowed);
}

void PageNotifications::present(std::unique_ptr<QWebEngineNotification> notification)
{
    if (remembered(notification->origin()) != Answer::Allowed)
        return;
    // A notification of the same tag replaces the one shown, as in browsers.
    uint replaces = 0;
    if (!notification->tag().isEmpty())
        for (const auto& [id, shown] : shown_)
            if (shown->tag() == notification->tag() && shown->origin() == notification->origin())
                replaces = id;
    const QString title = ScriptReports::cleanText(notification->title(), kMaxTitle);
    const QString body = bodyFor(notification->message(), notification->origin());
    auto held = std::make_shared<std::unique_ptr<QWebEngineNotification>>(std::move(notification));
    desktop_->notify(title, body, replaces, [this, held, replaces](uint id) {
        if (!id)
            return;
        if (replaces && replaces != id)
            shown_.erase(replaces);
        QWebEngineNotification* n = held->get();
        shown_[id] = std::move(*held);
        n->show();
        // The page closed it (close(), or its document went).
        connect(n, &QWebEngineNotification::closed, this, [this, id] {
            const auto found = shown_.find(id);
            if (found == shown_.end())
                return;
            desktop_->close(id);
            // deleted after its signal has returned
            found->second.release()->deleteLater();
            shown_.erase(found);
        });
    });
}

} // namespace platform
