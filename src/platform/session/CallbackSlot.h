#pragma once

#include <QObject>

#include <functional>

class QDBusConnection;
class QDBusMessage;
class QString;

namespace platform {

// A slot that calls a function, for the one connection Qt makes only to a slot named in a
// string: a signal of the session bus (QDBusConnection::connect takes no function). Callers
// connect a function, and the one string stays here beside the slot it names. Each
// connection's slot is a child of its context, so the connection lasts as long as the context.
class CallbackSlot : public QObject {
    Q_OBJECT
public:
    // A signal of the bus, from any sender when service is empty.
    static bool connect(QDBusConnection bus, const QString& service, const QString& path, const QString& interface,
                        const QString& name, QObject* context, std::function<void()> callback);
    // The same, with the signal's message (its arguments).
    static bool connect(QDBusConnection bus, const QString& service, const QString& path, const QString& interface,
                        const QString& name, QObject* context, std::function<void(const QDBusMessage&)> callback);

private Q_SLOTS:
    void call();
    void callWith(const QDBusMessage& message);

private:
    CallbackSlot(QObject* context, std::function<void()> callback);
    CallbackSlot(QObject* context, std::function<void(const QDBusMessage&)> callback);

    std::function<void()> callback_;
    std::function<void(const QDBusMessage&)> messageCallback_;
};

} // namespace platform
