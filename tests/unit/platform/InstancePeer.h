#pragma once

// What a later start may find where it looks for the running program, made by a process of
// its own: a process that holds a lock file and listens at a socket, as a program does, of
// this user or of another (root can be any user). It answers "ok" to every line, as the
// running program does, or never answers. Forked, not run anew: between the fork and its end
// it makes system calls only.
#include <QByteArray>
#include <QList>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <csignal>
#include <poll.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

// The user that root becomes to be someone else; false when there is none or this is not root.
inline bool otherUser(uid_t* uid, gid_t* gid)
{
    const struct passwd* nobody = ::getpwnam("nobody");
    if (::geteuid() != 0 || nobody == nullptr)
        return false;
    *uid = nobody->pw_uid;
    *gid = nobody->pw_gid;
    return true;
}

// The user of the process listening at path, as a connecting process is told it; -1 when
// nothing listens there.
inline long listenerUid(const QByteArray& path)
{
    struct sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.constData(), sizeof address.sun_path - 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    long uid = -1;
    struct ucred peer = {};
    socklen_t size = sizeof peer;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
        && ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0)
        uid = long(peer.uid);
    ::close(fd);
    return uid;
}

class InstancePeer {
public:
    struct Place {
        QByteArray lock;
        QByteArray socket;
    };

    // uid -1: stays this process's user.
    InstancePeer(QList<Place> places, bool answers, long uid = -1, long gid = -1)
        : places_(std::move(places)), answers_(answers), uid_(uid), gid_(gid)
    {
    }
    ~InstancePeer()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (heard_ >= 0)
            ::close(heard_);
    }
    InstancePeer(const InstancePeer&) = delete;
    InstancePeer& operator=(const InstancePeer&) = delete;

    // True once it holds every lock and listens at every socket.
    bool start()
    {
        int ready[2];
        int heard[2];
        if (::pipe2(ready, O_CLOEXEC) != 0 || ::pipe2(heard, O_CLOEXEC) != 0)
            return false;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(heard[0]);
            serve(ready[1], heard[1]);
        }
        ::close(ready[1]);
        ::close(heard[1]);
        heard_ = heard[0];
        struct pollfd wait = {ready[0], POLLIN, 0};
        char byte = 0;
        const bool started = pid_ > 0 && ::poll(&wait, 1, 60000) == 1 && ::read(ready[0], &byte, 1) == 1;
        ::close(ready[0]);
        return started;
    }

    // Whether anyone has said anything to it so far.
    bool heard() const
    {
        struct pollfd wait = {heard_, POLLIN, 0};
        return ::poll(&wait, 1, 0) == 1;
    }

private:
    [[noreturn]] void serve(int ready, int heard) const
    {
        constexpr int kMost = 32;
        struct pollfd fds[kMost];
        int count = 0;
        // Locked and bound as this process's user (the folder may be closed to the other),
        // listening as the other: a peer's credentials are those it listened with.
        for (const Place& place : places_) {
            const int lock = ::open(place.lock.constData(), O_RDWR | O_CREAT, 0644);
            if (lock < 0 || ::flock(lock, LOCK_EX | LOCK_NB) != 0)
                ::_exit(10);
            struct sockaddr_un address = {};
            address.sun_family = AF_UNIX;
            std::strncpy(address.sun_path, place.socket.constData(), sizeof address.sun_path - 1);
            ::unlink(place.socket.constData());
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
                ::_exit(11);
            fds[count++] = {fd, POLLIN, 0};
        }
        if (uid_ >= 0 && (::setgroups(0, nullptr) != 0 || ::setgid(gid_t(gid_)) != 0 || ::setuid(uid_t(uid_)) != 0))
            ::_exit(12);
        for (int i = 0; i < count; ++i)
            if (::listen(fds[i].fd, 8) != 0)
                ::_exit(13);
        const int listeners = count;
        if (::write(ready, "r", 1) != 1)
            ::_exit(14);
        while (::poll(fds, nfds_t(count), -1) >= 0 || errno == EINTR) {
            for (int i = 0; i < count; ++i) {
                if ((fds[i].revents & (POLLIN | POLLHUP)) == 0)
                    continue;
                if (i < listeners) {
                    const int accepted = ::accept(fds[i].fd, nullptr, nullptr);
                    if (accepted >= 0 && count < kMost)
                        fds[count++] = {accepted, POLLIN, 0};
                    continue;
                }
                char buffer[64];
                const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
                if (got <= 0) {
                    ::close(fds[i].fd);
                    fds[i--] = fds[--count];
                    continue;
                }
                [[maybe_unused]] const ssize_t told = ::write(heard, "h", 1);
                if (answers_ && std::memchr(buffer, '\n', size_t(got)) != nullptr) {
                    [[maybe_unused]] const ssize_t answered = ::write(fds[i].fd, "ok\n", 3);
                }
            }
        }
        ::_exit(15);
    }

    QList<Place> places_;
    bool answers_;
    long uid_;
    long gid_;
    pid_t pid_ = -1;
    int heard_ = -1;
};
