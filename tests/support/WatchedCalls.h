#pragma once

// For tests of the order in which code makes chosen system calls, where the
// order is what keeps the user's file across a power cut (a file flushed to
// disk before it is renamed over the old one, its folder after). A forked
// child runs the code under a seccomp filter that hands each chosen call to
// the test process first; the test notes the call with the paths it names and
// lets it go on unchanged.

#include "support/RefusedCalls.h"

#include <QByteArray>

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <climits>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <vector>

namespace vx::test {

struct SeenCall {
    long number = 0; // __NR_...
    QByteArray path; // what the descriptor (fsync, fdatasync) or the first path names
    QByteArray newPath; // a rename's new name
};

namespace watched {

// The path a process's descriptor stands for.
inline QByteArray descriptorPath(pid_t pid, long fd)
{
    const QByteArray link = fd == AT_FDCWD
        ? "/proc/" + QByteArray::number(pid) + "/cwd"
        : "/proc/" + QByteArray::number(pid) + "/fd/" + QByteArray::number(fd);
    char target[PATH_MAX] = {};
    const ssize_t n = ::readlink(link.constData(), target, sizeof target - 1);
    return n < 0 ? QByteArray() : QByteArray(target, n);
}

// A path the stopped process passed, made absolute and with its folder's real
// path (the name itself may be a link, or about to be made).
inline QByteArray pathArgument(pid_t pid, long dirFd, quint64 address)
{
    const int mem = ::open(("/proc/" + QByteArray::number(pid) + "/mem").constData(), O_RDONLY | O_CLOEXEC);
    char text[PATH_MAX] = {};
    const ssize_t n = mem < 0 ? -1 : ::pread(mem, text, sizeof text - 1, off_t(address));
    if (mem >= 0) {
        ::close(mem);
    }
    QByteArray path(text, n < 0 ? 0 : qsizetype(::strnlen(text, size_t(n))));
    if (!path.startsWith('/')) {
        path = descriptorPath(pid, dirFd) + '/' + path;
    }
    const qsizetype slash = path.lastIndexOf('/');
    char* folder = ::realpath(path.left(qMax<qsizetype>(slash, 1)).constData(), nullptr);
    if (folder) {
        path = QByteArray(folder) + path.mid(slash);
        std::free(folder);
    }
    return path;
}

inline SeenCall describe(const seccomp_notif& call)
{
    const pid_t pid = pid_t(call.pid);
    const auto* args = call.data.args;
    SeenCall seen;
    seen.number = call.data.nr;
    switch (call.data.nr) {
    case __NR_fsync:
    case __NR_fdatasync:
        seen.path = descriptorPath(pid, long(int(args[0])));
        break;
#ifdef __NR_rename
    case __NR_rename:
        seen.path = pathArgument(pid, AT_FDCWD, args[0]);
        seen.newPath = pathArgument(pid, AT_FDCWD, args[1]);
        break;
#endif
    default: // renameat, renameat2
        seen.path = pathArgument(pid, long(int(args[0])), args[1]);
        seen.newPath = pathArgument(pid, long(int(args[2])), args[3]);
        break;
    }
    return seen;
}

} // namespace watched

// The calls fsync, fdatasync and the renames that body makes in a forked
// child, in their order; nothing when calls cannot be watched here. exitCode
// gets body's exit code (-1 when the child did not end by itself).
inline std::optional<std::vector<SeenCall>> watchFileCalls(const std::function<int()>& body, int* exitCode)
{
    const unsigned arch = filterArchitecture();
    std::vector<long> numbers { __NR_fsync, __NR_fdatasync, __NR_renameat, __NR_renameat2 };
#ifdef __NR_rename
    numbers.push_back(__NR_rename);
#endif
    std::vector<sock_filter> program = filterStart();
    program.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)));
    for (const long number : numbers) {
        program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, unsigned(number), 0, 1));
        program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_USER_NOTIF));
    }
    program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    const sock_fprog filter { static_cast<unsigned short>(program.size()), program.data() };

    int channel[2];
    if (arch == 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, channel) != 0) {
        return std::nullopt;
    }
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(channel[0]);
        ::close(channel[1]);
        return std::nullopt;
    }
    if (child == 0) {
        ::close(channel[0]);
        const int listener = ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0
            ? -1
            : int(
                ::syscall(__NR_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_NEW_LISTENER, &filter));
        // The listener goes to the test process, which answers every call from here on.
        char sign = listener < 0 ? 'n' : 'y';
        iovec part { &sign, 1 };
        alignas(cmsghdr) char room[CMSG_SPACE(sizeof(int))] = {};
        msghdr message {};
        message.msg_iov = &part;
        message.msg_iovlen = 1;
        if (listener >= 0) {
            message.msg_control = room;
            message.msg_controllen = sizeof room;
            cmsghdr* header = CMSG_FIRSTHDR(&message);
            header->cmsg_level = SOL_SOCKET;
            header->cmsg_type = SCM_RIGHTS;
            header->cmsg_len = CMSG_LEN(sizeof(int));
            std::memcpy(CMSG_DATA(header), &listener, sizeof(int));
        }
        if (::sendmsg(channel[1], &message, 0) != 1 || listener < 0) {
            ::_exit(127);
        }
        ::close(listener);
        ::close(channel[1]);
        endWith(body);
    }
    ::close(channel[1]);
    char sign = 0;
    iovec part { &sign, 1 };
    alignas(cmsghdr) char room[CMSG_SPACE(sizeof(int))] = {};
    msghdr message {};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = room;
    message.msg_controllen = sizeof room;
    int listener = -1;
    if (::recvmsg(channel[0], &message, MSG_CMSG_CLOEXEC) == 1 && sign == 'y') {
        if (cmsghdr* header = CMSG_FIRSTHDR(&message); header && header->cmsg_type == SCM_RIGHTS) {
            std::memcpy(&listener, CMSG_DATA(header), sizeof(int));
        }
    }
    ::close(channel[0]);

    std::vector<SeenCall> seen;
    seccomp_notif_sizes sizes {};
    const bool watching = listener >= 0 && ::syscall(__NR_seccomp, SECCOMP_GET_NOTIF_SIZES, 0, &sizes) == 0;
    std::vector<char> callRoom(qMax<size_t>(sizes.seccomp_notif, sizeof(seccomp_notif)));
    std::vector<char> answerRoom(qMax<size_t>(sizes.seccomp_notif_resp, sizeof(seccomp_notif_resp)));
    int status = 0;
    bool ended = false;
    while (!ended) {
        pollfd wait { listener, POLLIN, 0 };
        // The child's end closes the listener's other side; the time-out only
        // looks again whether it has ended.
        if (!watching || ::poll(&wait, 1, 200) <= 0 || !(wait.revents & POLLIN)) {
            ended = ::waitpid(child, &status, watching ? WNOHANG : 0) == child;
            continue;
        }
        std::fill(callRoom.begin(), callRoom.end(), 0);
        auto* call = reinterpret_cast<seccomp_notif*>(callRoom.data());
        if (::ioctl(listener, SECCOMP_IOCTL_NOTIF_RECV, call) != 0) {
            continue;
        }
        const SeenCall described = watched::describe(*call);
        if (::ioctl(listener, SECCOMP_IOCTL_NOTIF_ID_VALID, &call->id) == 0) {
            seen.push_back(described);
        }
        std::fill(answerRoom.begin(), answerRoom.end(), 0);
        auto* answer = reinterpret_cast<seccomp_notif_resp*>(answerRoom.data());
        answer->id = call->id;
        answer->flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
        ::ioctl(listener, SECCOMP_IOCTL_NOTIF_SEND, answer);
    }
    if (listener >= 0) {
        ::close(listener);
    }
    if (exitCode) {
        *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    if (!watching) {
        return std::nullopt;
    }
    return seen;
}

} // namespace vx::test
