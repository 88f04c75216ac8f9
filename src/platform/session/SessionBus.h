#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

class QFileSystemWatcher;
class QTimer;

namespace platform {

// The session bus as it goes away and comes back. Qt's connection to it
// (QDBusConnection::sessionBus(), Qt 6.4) stays closed once its bus has gone; this watches the
// connection in use for its end, then makes one of its own to the session bus's address as
// soon as a bus answers there, the same address included (a bus started again in the place of
// the last). It tries at once (a bus the desktop starts on demand answers then), when the
// socket's folder changes, and after waits that grow to half a minute. Connecting runs beside
// the event loop, never in it: a bus slow to answer holds nothing up.
class SessionBus : public QObject {
    Q_OBJECT
public:
    explicit SessionBus(QObject* parent = nullptr);
    ~SessionBus() override;

    // The connection in use: Qt's own at first, then each one made here.
    QDBusConnection connection() const { return connection_; }
    bool isConnected() const { return connection_.isConnected(); }

    // The session bus's address for a new connection: without the bus's id (guid=), which a
    // bus started anew at the same place does not keep. Empty when none is known.
    static QString address();

signals:
    // The bus went away, and with it everything the program had on it.
    void lost();
    // A new connection is up: what the program offers on the bus is offered again on it.
    void connected();

private:
    void watchForEnd();
    void goneAway();
    void waitForBus();
    void attempt();
    void attempted(const QString& name);

    QDBusConnection connection_;
    QString ownName_; // of the connection made here; empty while it is Qt's own
    QObject* endWatch_ = nullptr;
    QFileSystemWatcher* folders_ = nullptr;
    QTimer* retry_ = nullptr;
    int retryMs_ = 0;
    bool connecting_ = false;
};

} // namespace platform
