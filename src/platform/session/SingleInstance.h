#pragma once

#include <QObject>

#include <memory>

class QDeadlineTimer;
class QLocalServer;
class QLocalSocket;

namespace platform {

class InstanceLock;

// One running program per user. The first start holds a lock and listens in a folder only its
// user can use (PrivateFolder); a later start finds the lock taken, asks the running program to
// show its window, and is told to end before it makes any window or icon of its own. Each side
// talks only to a process of its own user, as the socket's peer credentials tell. A running
// program that cannot be reached is waited for once, for a bounded time, and then replaced:
// the later start takes the lock's place and the socket's, so the next start reaches it.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // name: the program's id, which names the lock and the listening socket.
    explicit SingleInstance(const QString& name, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when another start of the program runs and has been asked to show itself: this
    // one should end now. False when this is the first start, which from now on answers the
    // later ones (see activated()), or when no private folder could be had (logged), and this
    // start runs on its own.
    bool handOver();

    // Where the lock and the socket are; empty when no private folder could be had.
    QString lockPath() const;
    QString serverPath() const;

signals:
    // A later start asked this one to show itself. The token its launcher gave it, if any, is
    // kept for the window brought forward next (WindowActivation).
    void activated();

private:
    enum class Answer { Shown, Gone, Silent, Foreign };
    Answer askRunning(const QDeadlineTimer& deadline);
    void tellWhyReplaced(Answer answer) const;
    void listen();
    void answer(QLocalSocket* socket);

    QString folder_;
    QString name_;
    std::unique_ptr<InstanceLock> lock_;
    QLocalServer* server_ = nullptr;
    unsigned peerUid_ = 0;      // the user of the last peer that was not ours
    bool plainRequest_ = false; // the running program did not answer a request with a token
};

} // namespace platform
