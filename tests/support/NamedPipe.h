#pragma once

// A named pipe called like a file the program reads, opened beside a writer
// that frees any reader blocked on it, so that a test never hangs when such a
// reader comes back.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <atomic>
#include <functional>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vx::test {

// Makes a named pipe at path and runs `use` with a writer at its other end
// that keeps opening and closing it until `use` returns: a reader that
// blocked opening the pipe is freed (and then reads nothing), so the test
// ends and fails on what it saw instead of hanging.
inline void useNamedPipe(const QString& path, const std::function<void()>& use)
{
    const QByteArray name = QFile::encodeName(path);
    if (::mkfifo(name.constData(), 0600) != 0) {
        throw std::runtime_error("cannot make a named pipe");
    }
    std::atomic<bool> done { false };
    std::thread writer([&] {
        while (!done.load()) {
            const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                ::close(fd);
            }
            std::this_thread::yield();
        }
    });
    try {
        use();
    } catch (...) {
        done = true;
        writer.join();
        throw;
    }
    done = true;
    writer.join();
}

} // namespace vx::test
