#pragma once

#include <QObject>
#include <QString>

#include <functional>

namespace platform {

// The desktop's notification service (org.freedesktop.Notifications on the session bus): what
// the program shows there goes in its own name and icon. Whether a service is there (running,
// or one the bus starts when asked) is asked once and then followed; nothing here waits on the
// bus. Text is sent as plain text: escaped for a service that reads markup in it.
class DesktopNotifications : public QObject {
    Q_OBJECT
public:
    explicit DesktopNotifications(QObject* parent = nullptr);

    // Calls then() once the bus has said whether a service is there (at once when it has).
    void whenKnown(const std::function<void()>& then);
    bool available() const { return owned_ || activatable_; }

    // Shows one (replacing the one of that id when not 0); done gets its id, 0 when it failed.
    void notify(const QString& summary, const QString& body, uint replaces, const std::function<void(uint)>& done);
    void close(uint id);

    // The body as sent: escaped when the service reads markup.
    static QString bodyText(const QString& body, bool markup);

signals:
    // The viewer clicked it (its default action).
    void activated(uint id);
    void closed(uint id);

private:
    void ask();
    void known();

    bool owned_ = false;
    bool activatable_ = false;
    bool markup_ = false;
    int pending_ = 0; // answers about the service still on their way
    bool asked_ = false;
    QList<std::function<void()>> waiting_;
};

} // namespace platform
