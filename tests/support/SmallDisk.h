#pragma once

// A small file system a test can fill, for the behaviour on a full disk: a
// size-limited tmpfs, which only root may mount. Tests skip with a message
// when it cannot be mounted; it is unmounted whatever way the test ends.

#include "support/TestEnv.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace vx::test {

class SmallDisk {
public:
    explicit SmallDisk(const char* sizeOption = "size=2m")
        : m_path(freshDir(QStringLiteral("smalldisk")))
    {
        m_mounted = ::geteuid() == 0
            && ::mount(
                   "tmpfs", QFile::encodeName(m_path).constData(), "tmpfs", MS_NOSUID | MS_NODEV, sizeOption)
                == 0;
    }
    ~SmallDisk()
    {
        if (m_mounted) {
            ::umount2(QFile::encodeName(m_path).constData(), MNT_DETACH);
        }
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return m_mounted; }
    // The mount point, ending in '/'.
    const QString& path() const { return m_path; }

    qint64 freeBytes() const
    {
        struct statvfs info { };
        ::statvfs(QFile::encodeName(m_path).constData(), &info);
        return qint64(info.f_bavail) * qint64(info.f_frsize);
    }

    // Fills the disk with a ballast file until only about `left` bytes are free.
    void fillLeaving(qint64 left)
    {
        QFile ballast(m_path + QStringLiteral("ballast"));
        ballast.open(QIODevice::WriteOnly | QIODevice::Append);
        const QByteArray block(4096, 'x');
        while (freeBytes() > left && ballast.write(block) == block.size()) {
            ballast.flush();
        }
    }

private:
    QString m_path;
    bool m_mounted = false;
};

#define VX_SKIP_WITHOUT_SMALL_DISK(disk)                                                                     \
    if (!(disk).mounted()) {                                                                                 \
        GTEST_SKIP()                                                                                         \
            << "a small tmpfs cannot be mounted here (needs root): full-disk behaviour not checked";         \
    }

} // namespace vx::test
