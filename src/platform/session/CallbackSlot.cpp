/*
 * Lets a plain function receive a D-Bus signal. connect() makes a small object parented to the
 * context and hands the bus that object with the name of one of its slots; when the signal
 * arrives, the slot runs the stored function. The type of the callback picks the overload, and
 * with it whether the message is passed on.
 */
#include "CallbackSlot.h"

#include <QDBusConnection>
#include <QDBusMessage>

#include <utility>

namespace platform {

CallbackSlot::CallbackSlot(QObject* context, std::function<void()> callback) : callback_(std::move(callback))
{
    // Given its parent after it is made, so that static analysis sees the context take it.
    setParent(context);
}

CallbackSlot::CallbackSlot(QObject* context, std::function<void(const QDBusMessage&)> callback)
    : messageCallback_(std::move(callback))
{
    setParent(context);
}

bool CallbackSlot::connect(QDBusConnection bus, const QString& service, const QString& path, const QString& interface,
                           const QString& name, QObject* context, std::function<void(const QDBusMessage&)> callback)
{
    // The constructor chosen here fills messageCallback_ only, so the slot named must be callWith;
    // call() would invoke an empty std::function, which throws.
    return bus.connect(service, path, interface, name, new CallbackSlot(context, std::move(callback)),
                       SLOT(callWith(QDBusMessage)));
}

bool CallbackSlot::connect(QDBusConnection bus, const QString& service, const QString& path, const QString& interface,
                           const QString& name, QObject* context, std::function<void()> callback)
{
    return bus.connect(service, path, interface, name, new CallbackSlot(context, std::move(callback)), SLOT(call()));
}

void CallbackSlot::call()
{
    callback_();
}

void CallbackSlot::callWith(const QDBusMessage& message)
{
    messageCallback_(message);
}

} // namespace platform
