#pragma once

// For tests of what the program does where the system refuses a call: a file
// system that keeps no locks, a disk whose writes fail on their way. A forked
// child installs a seccomp filter that makes the chosen system calls fail with
// the chosen error, runs the code under test and ends with its exit code; the
// test process itself is never affected.

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <functional>
#include <vector>

namespace vx::test {

struct RefusedCall {
    long number; // __NR_...
    int error; // what the call gives instead
    int argument = -1; // when set: only calls whose argument of this index ...
    unsigned value = 0; // ... has this value (its low 32 bits)
};

// The exit code of a child that could not refuse the calls: the test is skipped.
inline constexpr int kCallsNotRefused = 77;

// The architecture a filter checks calls against; 0 where no filter is made here.
inline unsigned filterArchitecture()
{
#if defined(__x86_64__)
    return AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
    return AUDIT_ARCH_AARCH64;
#else
    return 0;
#endif
}

// The start of every filter: calls of another architecture (whose numbers
// mean other calls) go through unchanged.
inline std::vector<sock_filter> filterStart()
{
    return {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, filterArchitecture(), 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
}

// Ends a forked child with body's exit code (1 when it throws), running
// none of the parent's clean-up.
[[noreturn]] inline void endWith(const std::function<int()>& body)
{
    int code = 1;
    try {
        code = body();
    } catch (...) {
        code = 1;
    }
    ::_exit(code);
}

// The filter that makes the refused calls fail.
inline std::vector<sock_filter> filterRefusing(const std::vector<RefusedCall>& refused)
{
    std::vector<sock_filter> program = filterStart();
    for (const RefusedCall& call : refused) {
        const bool byArgument = call.argument >= 0;
        program.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)));
        const unsigned char skip = byArgument ? 3 : 1; // to the next call's test
        program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, unsigned(call.number), 0, skip));
        if (byArgument) {
            program.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS,
                unsigned(offsetof(seccomp_data, args) + 8 * unsigned(call.argument))));
            program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, call.value, 0, 1));
        }
        program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (unsigned(call.error) & 0xffff)));
    }
    program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    return program;
}

// Puts the filter on the calling process for good; false when it cannot be
// put on here. Allocates nothing, so a forked child of a process with
// threads may call it.
inline bool installFilter(std::vector<sock_filter>& program)
{
    const sock_fprog filter { static_cast<unsigned short>(program.size()), program.data() };
    return filterArchitecture() != 0 && ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0
        && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) == 0;
}

// Makes the refused calls fail in the calling process itself (a helper
// program that a test starts does so on the test's word).
inline bool refuseCalls(const std::vector<RefusedCall>& refused)
{
    std::vector<sock_filter> program = filterRefusing(refused);
    return installFilter(program);
}

// Starts body in a forked child whose refused calls fail, and returns the
// child's process id (-1 when it could not be made) without waiting for it;
// the child ends with body's exit code, or kCallsNotRefused.
inline pid_t startRefusing(const std::vector<RefusedCall>& refused, const std::function<int()>& body)
{
    std::vector<sock_filter> program = filterRefusing(refused);
    const pid_t child = ::fork();
    if (child == 0) {
        if (!installFilter(program)) {
            ::_exit(kCallsNotRefused);
        }
        endWith(body);
    }
    return child;
}

// Runs body in a forked child whose refused calls fail; its exit code, or -1
// when it did not end by itself.
inline int runRefusing(const std::vector<RefusedCall>& refused, const std::function<int()>& body)
{
    const pid_t child = startRefusing(refused, body);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

} // namespace vx::test
