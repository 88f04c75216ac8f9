#include "InstanceLock.h"

#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr int kOpenFlags = O_RDWR | O_CLOEXEC | O_NOFOLLOW;
constexpr mode_t kMode = S_IRUSR | S_IWUSR;

// The guard, held from its making to its end. Only starts hold it, each for a few calls, never
// a running program: waiting for it is waiting for another start's next few calls.
class Guard {
public:
    explicit Guard(const QByteArray& path) : fd_(::open(path.constData(), kOpenFlags | O_CREAT, kMode))
    {
        while (fd_ >= 0 && ::flock(fd_, LOCK_EX) != 0) {
            if (errno != EINTR) {
                ::close(fd_);
                fd_ = -1;
            }
        }
    }
    ~Guard()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

    explicit operator bool() const { return fd_ >= 0; }

private:
    int fd_;
};

QByteArray contents(int fd)
{
    char buffer[64];
    const ssize_t got = ::pread(fd, buffer, sizeof buffer, 0);
    return got > 0 ? QByteArray(buffer, int(got)) : QByteArray();
}

bool sameFile(const struct stat& one, const struct stat& other)
{
    return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

} // namespace

InstanceLock::InstanceLock(const QString& path) : path_(QFile::encodeName(path)), guardPath_(path_ + ".guard") {}

InstanceLock::~InstanceLock()
{
    if (fd_ >= 0)
        ::close(fd_);
}

InstanceLock::State InstanceLock::take()
{
    const Guard guard(guardPath_);
    if (!guard)
        return State::Unusable;
    const int fd = ::open(path_.constData(), kOpenFlags | O_CREAT, kMode);
    if (fd < 0)
        return State::Unusable;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        return adopt(fd);
    const bool held = errno == EWOULDBLOCK;
    if (held)
        remember(fd);
    ::close(fd);
    return held ? State::Held : State::Unusable;
}

InstanceLock::State InstanceLock::takeOver()
{
    const Guard guard(guardPath_);
    if (!guard)
        return State::Unusable;
    const int fd = ::open(path_.constData(), kOpenFlags);
    if (fd >= 0) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return adopt(fd);
        struct stat there = {};
        const bool same = ::fstat(fd, &there) == 0 && there.st_dev == heldDevice_ && there.st_ino == heldInode_
                          && contents(fd) == heldBy_;
        if (!same) {
            remember(fd);
            ::close(fd);
            return State::Held;
        }
        ::close(fd);
    }
    // The holder keeps its lock, on a file that is no longer where starts look.
    const QByteArray fresh = path_ + ".new";
    ::unlink(fresh.constData());
    const int mine = ::open(fresh.constData(), kOpenFlags | O_CREAT | O_EXCL, kMode);
    if (mine < 0)
        return State::Unusable;
    if (::flock(mine, LOCK_EX | LOCK_NB) != 0 || ::rename(fresh.constData(), path_.constData()) != 0) {
        ::close(mine);
        ::unlink(fresh.constData());
        return State::Unusable;
    }
    return adopt(mine);
}

bool InstanceLock::whileOurs(const std::function<bool()>& step) const
{
    if (fd_ < 0)
        return false;
    const Guard guard(guardPath_);
    struct stat mine = {};
    struct stat there = {};
    return guard && ::fstat(fd_, &mine) == 0 && ::stat(path_.constData(), &there) == 0 && sameFile(mine, there)
           && step();
}

InstanceLock::State InstanceLock::adopt(int fd)
{
    // The process id, for the log of a start that finds this one and cannot reach it.
    const QByteArray pid = QByteArray::number(QCoreApplication::applicationPid()) + '\n';
    // The lock is what counts, not what the file says: a failed write changes nothing.
    [[maybe_unused]] const bool written =
        ::ftruncate(fd, 0) == 0 && ::pwrite(fd, pid.constData(), size_t(pid.size()), 0) == pid.size();
    fd_ = fd;
    return State::Ours;
}

void InstanceLock::remember(int fd)
{
    struct stat info = {};
    if (::fstat(fd, &info) == 0) {
        heldDevice_ = info.st_dev;
        heldInode_ = info.st_ino;
    }
    heldBy_ = contents(fd);
    holderPid_ = heldBy_.left(heldBy_.indexOf('\n')).toLongLong();
}

} // namespace platform
