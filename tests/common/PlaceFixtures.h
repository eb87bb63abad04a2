#pragma once

// Private places as runs of the program leave them, for tests of what a
// start clears: folders with their lock files, notes of runs that are gone,
// a lock held by another process, the temporary folder moved for one test.

#include "common/ErrorLog.h"
#include "common/Folders.h"
#include "common/NotedPlaces.h"
#include "common/PathUtils.h"
#include "common/PrivateFolders.h"
#include "support/TestEnv.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <csignal>
#include <functional>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace vx::test {

// A path as a place or a note names it: native bytes without a trailing '/'.
inline QByteArray nativePlace(const QString& folder)
{
    return QFile::encodeName(withoutTrailingSlash(folder));
}

// A private folder as a run left it: work inside, a lock file naming this
// machine (or what lockContent says), nobody holding its lock.
inline void makeLeftFolder(const QString& folder, const QByteArray& lockContent = thisMachine() + '\n')
{
    writeFile(folder + "/part.zip", "work of " + QFile::encodeName(folder));
    writeRaw(folder + "/.lock", lockContent);
}

// The bytes of a note of places as a run writes it (NotedPlaces.cpp): the
// tag, the machine, then each place as kind, prefix and parent, each ended by NUL.
inline QByteArray noteBytes(const std::vector<SweptPlace>& places, const QByteArray& machine = thisMachine(),
    const QByteArray& tag = "vilmorix places 3\n")
{
    QByteArray note = tag + 'M' + machine + '\0' + '\0';
    for (const SweptPlace& place : places) {
        note += char(place.kind) + place.prefix + '\0' + place.parent + '\0';
    }
    return note;
}

// Writes the note of a run that is gone (nobody holds its lock) into folder,
// by default the one where runs keep their notes; its path.
inline QString writeDeadRunNote(const QByteArray& bytes, const QString& folder = {})
{
    const QString notes
        = folder.isEmpty() ? Folders::instance().stateDir() + QStringLiteral("places/") : folder;
    QDir().mkpath(notes);
    const QString path = notes + QStringLiteral("999999999-")
        + QString::number(QRandomGenerator::global()->generate64(), 16);
    writeRaw(path, bytes);
    return path;
}

inline QString writeDeadRunNote(const std::vector<SweptPlace>& places)
{
    return writeDeadRunNote(noteBytes(places));
}

// Something held by another process, as a run that goes on holds it: a
// forked child takes it (take() answers whether it could) and keeps it
// until release() or the end of the object, when the child is killed.
class HeldElsewhere {
public:
    explicit HeldElsewhere(const std::function<bool()>& take)
    {
        int ready[2];
        if (::pipe(ready) != 0) {
            return;
        }
        m_pid = ::fork();
        if (m_pid == 0) {
            const char sign = take() ? 'y' : 'n';
            [[maybe_unused]] const ssize_t written = ::write(ready[1], &sign, 1);
            for (;;) {
                ::pause();
            }
        }
        ::close(ready[1]);
        char sign = 'n';
        m_holds = m_pid > 0 && ::read(ready[0], &sign, 1) == 1 && sign == 'y';
        ::close(ready[0]);
    }
    ~HeldElsewhere() { release(); }
    HeldElsewhere(const HeldElsewhere&) = delete;
    HeldElsewhere& operator=(const HeldElsewhere&) = delete;

    bool holds() const { return m_holds; }

    // Its process is killed: what it held goes with it.
    void release()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        m_pid = -1;
        m_holds = false;
    }

private:
    pid_t m_pid = -1;
    bool m_holds = false;
};

// The owner lock of a file, held by another process through an open file of its own.
class LockHolder : public HeldElsewhere {
public:
    explicit LockHolder(const QString& path)
        : HeldElsewhere([native = QFile::encodeName(path)] {
            const int fd = ::open(native.constData(), O_RDWR | O_CLOEXEC);
            return fd >= 0 && takeOwnerLock(fd);
        })
    {
    }
};

// The shared temporary folder (TMPDIR) moved to a fresh folder of the test's
// for as long as the object lives.
class TemporaryFolderMoved {
public:
    TemporaryFolderMoved()
        : m_saved(qgetenv("TMPDIR"))
        , m_wasSet(qEnvironmentVariableIsSet("TMPDIR"))
        , m_folder(freshDir(QStringLiteral("tmp")))
    {
        qputenv("TMPDIR", nativePlace(m_folder));
    }
    ~TemporaryFolderMoved()
    {
        if (m_wasSet) {
            qputenv("TMPDIR", m_saved);
        } else {
            qunsetenv("TMPDIR");
        }
    }
    TemporaryFolderMoved(const TemporaryFolderMoved&) = delete;
    TemporaryFolderMoved& operator=(const TemporaryFolderMoved&) = delete;

    // With a trailing '/'.
    QString folder() const { return m_folder; }

private:
    QByteArray m_saved;
    bool m_wasSet;
    QString m_folder;
};

// The entries of the program's error log added since the object was made.
class LogSince {
public:
    LogSince()
        : m_before(ProgramErrorLog().entries())
    {
    }
    QStringList added() const
    {
        QStringList now = ProgramErrorLog().entries();
        for (const QString& old : m_before) {
            now.removeOne(old);
        }
        return now;
    }
    // True when an added entry holds text.
    bool names(const QString& text) const { return !added().filter(text, Qt::CaseSensitive).isEmpty(); }

private:
    QStringList m_before;
};

} // namespace vx::test
