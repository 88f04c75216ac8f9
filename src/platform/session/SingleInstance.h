#pragma once

#include <QObject>

#include <memory>

class QLocalServer;
class QLockFile;

namespace platform {

// One running program per user. The first start holds a lock and listens in the user's
// runtime folder; a later start finds the lock taken, asks the running program to show its
// window, and is told to end before it makes any window or icon of its own.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // name: the program's id, which names the lock and the listening socket.
    explicit SingleInstance(const QString& name, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when another start of the program runs and has been asked to show itself: this
    // one should end now. False when this is the first start, which from now on answers the
    // later ones (see activated()).
    bool handOver();

    // Where the lock and the socket are.
    QString lockPath() const;
    QString serverPath() const;

signals:
    // A later start asked this one to show itself.
    void activated();

private:
    bool askRunning();
    void listen();

    QString folder_;
    QString name_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer* server_ = nullptr;
};

} // namespace platform
