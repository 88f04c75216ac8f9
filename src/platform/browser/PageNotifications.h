#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <map>
#include <memory>

class QWebEngineNotification;
class QWebEngineProfile;

namespace platform {

class DesktopNotifications;

// Web notifications of the profile's pages. A page that asks may show them (Notification.
// requestPermission()) gets the program's own question naming its origin (允许 / 拒绝), once:
// the answer is kept for that origin (in the profile's folder, or in memory for a profile
// kept in memory). Without a notification service on the desktop every page is told "denied",
// unasked. What an allowed page shows goes to that service in the program's name and icon,
// the origin under its text (a page must not pass for the program); a click on it reaches the
// page's click handler and shows the program's window (clicked).
class PageNotifications : public QObject {
    Q_OBJECT
public:
    // storeFile: where the answers are kept; empty: in memory.
    PageNotifications(QWebEngineProfile* profile, const QString& storeFile);
    ~PageNotifications() override;

    static PageNotifications* of(QWebEngineProfile* profile);

    // A page's request: answer(allowed) once it is settled. beforeAsking runs before the
    // question is shown (a page in full screen leaves it first).
    void request(const QUrl& origin, const std::function<void(bool)>& answer,
                 const std::function<void()>& beforeAsking);

    enum class Answer { None, Allowed, Denied };
    Answer remembered(const QUrl& origin) const;
    void remember(const QUrl& origin, bool allowed);

    // The question's text, and how a notification's text is shown.
    static QString question(const QUrl& origin);
    static QString bodyFor(const QString& message, const QUrl& origin);

signals:
    void clicked();

private:
    void ask(const QUrl& origin);
    void present(std::unique_ptr<QWebEngineNotification> notification);
    static QString key(const QUrl& origin);

    DesktopNotifications* desktop_;
    QString storeFile_;
    QHash<QString, bool> answers_;
    QHash<QString, QList<std::function<void(bool)>>> waiting_; // origins being asked
    std::map<uint, std::unique_ptr<QWebEngineNotification>> shown_;
};

} // namespace platform
