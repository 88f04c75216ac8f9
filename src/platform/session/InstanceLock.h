#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <sys/types.h>

namespace platform {

// Which process is the running program: the one that holds an exclusive lock (flock) on one
// file. The kernel lets go of it when that process ends, however it ends, so a lock is never
// stale and the file is never removed. A holder that cannot be reached is replaced: the file
// is swapped for a new one its new holder has locked. Taking and swapping happen under a
// second lock held only for those few calls (the guard), so two starts never both win.
class InstanceLock {
public:
    enum class State { Ours, Held, Unusable };

    explicit InstanceLock(const QString& path);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Takes the lock when no process holds it; else remembers the holder for takeOver().
    State take();
    // Replaces the holder take() found; takes the lock as it is when that holder has let go,
    // and leaves it (Held, the new holder remembered) when another start replaced it meanwhile.
    State takeOver();
    // Runs step under the guard while the file at the path is still the one this holds: false
    // when it is not (this process was replaced) or step fails.
    bool whileOurs(const std::function<bool()>& step) const;

    // The process id the holder take() found wrote in the file; 0 when none.
    qint64 holder() const { return holderPid_; }

private:
    State adopt(int fd);
    void remember(int fd);

    QByteArray path_;
    QByteArray guardPath_;
    int fd_ = -1;
    dev_t heldDevice_ = 0;
    ino_t heldInode_ = 0;
    QByteArray heldBy_;
    qint64 holderPid_ = 0;
};

} // namespace platform
