#include "common/PrivateFolders.h"

#include "common/FileFixtures.h"
#include "common/Folders.h"
#include "common/PathUtils.h"
#include "support/RefusedCalls.h"
#include "support/TestEnv.h"
#include "support/TestFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <csignal>
#include <optional>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace vx {
namespace {

using test::everyEntry;
using test::freshDir;
using test::readRaw;
using test::writeFile;

const QString kPrefix = QStringLiteral(".vilmorix-work");
// An id no process can have (beyond the kernel's maximum), and one that runs.
const QString kDeadPid = QStringLiteral("999999999");
const QString kOwnPid = QString::number(QCoreApplication::applicationPid());

// Holds the lock of a lock file as its run would, through an open file of its own.
int holdLock(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
    EXPECT_GE(fd, 0) << path.toStdString();
    EXPECT_TRUE(takeOwnerLock(fd));
    return fd;
}

// The folders a start judges, each as a run would leave it. Only those whose
// owner is gone go; the lock decides, and the process id only where there is
// no lock file; anything not made as the program makes it stays, and what a
// link points to is never touched.
TEST(PrivateFolderOwner, OnlyFoldersWhoseOwnerIsGoneAreRemoved)
{
    const QString outside = freshDir("owner-outside");
    writeFile(outside + "mine.txt", "the user's");
    struct Case {
        const char* what;
        QString name;
        std::function<void(const QString& folder)> make;
        bool removed;
        bool refused; // named as not made by the program
    };
    int held = -1;
    const auto withLock = [](const QString& folder) { writeFile(folder + "/.lock", ""); };
    const Case cases[] = {
        { "its run holds the lock, its id is unknown here", kPrefix + "-" + kDeadPid + "-aaaaaa",
            [&](const QString& f) {
                withLock(f);
                held = holdLock(f + "/.lock");
            },
            false, false },
        { "nobody holds the lock, its id is reused", kPrefix + "-" + kOwnPid + "-bbbbbb", withLock, true,
            false },
        { "no lock file (an older run), its id is gone", kPrefix + "-" + kDeadPid + "-cccccc",
            [](const QString&) {}, true, false },
        { "no lock file, its id runs", kPrefix + "-1-dddddd", [](const QString&) {}, false, false },
        { "the lock file is a link", kPrefix + "-" + kDeadPid + "-eeeeee",
            [&](const QString& f) { ASSERT_TRUE(QFile::link(outside + "mine.txt", f + "/.lock")); }, false,
            true },
        { "the lock file is a link to nothing", kPrefix + "-" + kDeadPid + "-ffffff",
            [&](const QString& f) {
                ASSERT_TRUE(QFile::link(outside + "made-through-a-link", f + "/.lock"));
            },
            false, true },
        { "the lock is a folder", kPrefix + "-" + kDeadPid + "-gggggg",
            [](const QString& f) { QDir().mkpath(f + "/.lock"); }, false, true },
        { "a name of another shape", kPrefix + "-mine", withLock, false, true },
    };
    const QString parent = freshDir("owner-place");
    for (const Case& c : cases) {
        const QString folder = parent + c.name;
        QDir().mkpath(folder);
        writeFile(folder + "/part.zip", "work");
        c.make(folder);
    }
    // A link named as a private folder, to a folder of the user's.
    ASSERT_TRUE(QFile::link(outside, parent + kPrefix + "-" + kDeadPid + "-linked"));
    const auto outsideBefore = test::tree(outside);
    // Judging a folder makes nothing in it: one that stays is as it was.
    const auto parentBefore = test::tree(parent);

    for (const Case& c : cases) {
        QString refused;
        const bool taken
            = takeStalePrivateFolder(QFile::encodeName(parent + c.name), QFile::encodeName(kPrefix), &refused)
                  .taken();
        EXPECT_EQ(taken, c.removed) << c.what;
        EXPECT_EQ(!refused.isEmpty(), c.refused) << c.what << ": " << refused.toStdString();
    }
    removeStalePrivateFolders(parent, kPrefix);
    const auto parentAfter = test::tree(parent);
    for (const Case& c : cases) {
        EXPECT_EQ(QFileInfo::exists(parent + c.name), !c.removed) << c.what;
        for (auto it = parentBefore.cbegin(); it != parentBefore.cend() && !c.removed; ++it) {
            if (it.key().startsWith(c.name + '/')) {
                EXPECT_EQ(parentAfter.value(it.key()), it.value())
                    << c.what << ": " << it.key().toStdString();
            }
        }
        EXPECT_EQ(
            parentAfter.contains(c.name + "/.lock"), parentBefore.contains(c.name + "/.lock") && !c.removed)
            << c.what;
    }
    EXPECT_TRUE(QFileInfo(parent + kPrefix + "-" + kDeadPid + "-linked").isSymLink());
    EXPECT_EQ(test::tree(outside), outsideBefore);
    EXPECT_FALSE(QFileInfo::exists(outside + "made-through-a-link"));

    // Once its run is gone, the held one goes too.
    ::close(held);
    removeStalePrivateFolders(parent, kPrefix);
    EXPECT_FALSE(QFileInfo::exists(parent + cases[0].name));
}

// On a file system that keeps no locks (the lock calls fail with ENOLCK), the
// process id decides, but only for a folder made on this machine, which its
// lock file names: another machine's folder on a shared home may well be in
// use, and a lock file that names no machine (an older run's) tells nothing.
// A folder without a lock file is an older version's and goes by its id.
TEST(PrivateFolderOwner, WithoutLocksOnlyThisMachinesFoldersOfEndedRunsAreRemoved)
{
    const QString parent = freshDir("owner-nolocks");
    struct Case {
        const char* what;
        QString pid;
        std::optional<QByteArray> lockFile; // its content; none: no lock file
        bool removed;
    };
    const QByteArray here = thisMachine() + '\n';
    const Case cases[] = {
        { "this machine's, its run is gone", kDeadPid, here, true },
        { "this machine's, its run goes on", kOwnPid, here, false },
        { "another machine's, its id unknown here", kDeadPid, QByteArray("elsewhere.example\n"), false },
        { "a lock file naming no machine", kDeadPid, QByteArray(), false },
        { "no lock file, its id is gone", kDeadPid, std::nullopt, true },
        { "no lock file, its id runs", kOwnPid, std::nullopt, false },
    };
    QStringList names;
    for (const Case& c : cases) {
        names << kPrefix + "-" + c.pid + "-" + QString::number(names.size()) + "x";
        writeFile(parent + names.last() + "/part.zip", "work");
        if (c.lockFile) {
            test::writeRaw(parent + names.last() + "/.lock", *c.lockFile);
        }
    }
    const auto before = test::tree(parent);

    const int code = test::runRefusing({ { __NR_fcntl, ENOLCK, 1, F_OFD_SETLK } }, [&] {
        removeStalePrivateFolders(parent, kPrefix);
        return 0;
    });
    if (code == test::kCallsNotRefused) {
        GTEST_SKIP() << "no seccomp filter here";
    }
    ASSERT_EQ(code, 0);
    const auto after = test::tree(parent);
    for (qsizetype i = 0; i < names.size(); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(QFileInfo::exists(parent + names[i]), !c.removed) << c.what;
        for (auto it = before.cbegin(); it != before.cend() && !c.removed; ++it) {
            if (it.key().startsWith(names[i] + '/') || it.key() == names[i] + '/') {
                EXPECT_EQ(after.value(it.key()), it.value()) << c.what << ": " << it.key().toStdString();
            }
        }
        EXPECT_EQ(after.contains(names[i] + "/.lock"), c.lockFile.has_value() && !c.removed) << c.what;
    }
}

// On a file system without locks the notes of places are judged as the
// folders are: a note of this machine whose run is gone is cleared and goes;
// one whose run goes on, one of another machine and one naming no machine stay,
// and so do the folders they lead to.
TEST(PrivateFolderOwner, WithoutLocksOnlyThisMachinesNotesOfEndedRunsAreCleared)
{
    const QString notes = Folders::instance().workDir() + "private-places/";
    removeStaleRememberedFolders();
    struct Case {
        const char* what;
        QString pid;
        std::optional<QByteArray> machine; // none: a note that names no machine
        bool cleared;
    };
    const Case cases[] = {
        { "this machine's, its run is gone", kDeadPid, thisMachine(), true },
        { "this machine's, its run goes on", kOwnPid, thisMachine(), false },
        { "another machine's", kDeadPid, QByteArray("elsewhere.example"), false },
        { "naming no machine", kDeadPid, std::nullopt, false },
    };
    QStringList noteNames;
    QStringList parents;
    for (const Case& c : cases) {
        parents << freshDir(QStringLiteral("notes-nolocks-%1").arg(parents.size()));
        // The folder it leads to is stale by its own lock file: only the note decides.
        writeFile(parents.last() + kPrefix + "-" + kDeadPid + "-x/.lock", thisMachine() + '\n');
        QByteArray note = "vilmorix places 3\n";
        if (c.machine) {
            note += 'M' + *c.machine + '\0' + '\0';
        }
        note += 'D' + QFile::encodeName(kPrefix) + '\0' + QFile::encodeName(withoutTrailingSlash(parents.last()))
            + '\0';
        noteNames << c.pid + "-nolocks" + QString::number(noteNames.size());
        writeFile(notes + noteNames.last(), note);
    }

    const int code = test::runRefusing({ { __NR_fcntl, ENOLCK, 1, F_OFD_SETLK } }, [&] {
        removeStaleRememberedFolders();
        return 0;
    });
    for (const QString& name : noteNames) {
        QFile::remove(notes + name); // what stays is not left for the next test
    }
    if (code == test::kCallsNotRefused) {
        GTEST_SKIP() << "no seccomp filter here";
    }
    ASSERT_EQ(code, 0);
    for (qsizetype i = 0; i < parents.size(); ++i) {
        EXPECT_EQ(everyEntry(parents[i]).isEmpty(), cases[i].cleared) << cases[i].what;
    }
}

// A private folder's lock file names the machine it was made on.
TEST(PrivateFolderOwner, ALockFileNamesItsMachine)
{
    ASSERT_FALSE(thisMachine().isEmpty());
    const QString made = makePrivateFolder(freshDir("owner-machine"), kPrefix);
    ASSERT_FALSE(made.isEmpty());
    EXPECT_EQ(readRaw(made + "/.lock"), thisMachine() + '\n');
    removePrivateFolder(made);
}

// A folder of a run that another process started: it stays while that
// process lives (and the places it noted are left alone), and goes with its
// note once the process is killed.
TEST(PrivateFolderOwner, ARememberedFolderGoesOnlyOnceItsProcessIsKilled)
{
    const QString chosen = freshDir("owner-chosen");
    writeFile(chosen + "Trip.zip", "a backup of the user's");
    const QString notes = Folders::instance().workDir() + "private-places/";
    const QStringList notesBefore = everyEntry(notes);
    int ready[2];
    int release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const QString made = makePrivateFolder(chosen, kPrefix, true);
        const char sign = made.isEmpty() ? 'n' : 'y';
        [[maybe_unused]] const ssize_t written = ::write(ready[1], &sign, 1);
        char wait;
        [[maybe_unused]] const ssize_t read = ::read(release[0], &wait, 1);
        ::_exit(0);
    }
    char sign = 0;
    ASSERT_EQ(::read(ready[0], &sign, 1), 1);
    ASSERT_EQ(sign, 'y');
    const QStringList made = everyEntry(chosen).filter(kPrefix);
    ASSERT_EQ(made.size(), 1);
    EXPECT_EQ(everyEntry(notes).size(), notesBefore.size() + 1) << "the place was not noted";

    removeStaleRememberedFolders();
    removeStalePrivateFolders(chosen, kPrefix);
    EXPECT_TRUE(QFileInfo::exists(chosen + made.first())) << "the folder of a running process went";

    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    removeStaleRememberedFolders();
    EXPECT_EQ(everyEntry(chosen), QStringList({ "Trip.zip" }));
    EXPECT_EQ(readRaw(chosen + "Trip.zip"), "a backup of the user's");
    EXPECT_EQ(everyEntry(notes), notesBefore);
    for (const int fd : { ready[0], ready[1], release[0], release[1] }) {
        ::close(fd);
    }
}

// A remembered folder that its run could not remove (the removal refused
// on a share, say) stays beside the user's files; the run goes on and ends as
// it should. The next start still finds it and removes it, whether it was
// made whole and then not removed, or its lock file could not be made and the
// half-made folder not taken back.
TEST(PrivateFolderOwner, ARememberedFolderLeftByAFailedRemovalGoesAtTheNextStart)
{
    struct Case {
        const char* what;
        std::vector<test::RefusedCall> refused;
    };
    const Case cases[] = {
        { "made whole, its removal refused", { { __NR_rmdir, EIO } } },
        { "its lock file not made, its removal refused",
            { { __NR_rmdir, EIO },
                { __NR_openat, EIO, 2, unsigned(O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC) } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString chosen = freshDir("owner-left");
        writeFile(chosen + "Trip.zip", "a backup of the user's");
        const int code = test::runRefusing(c.refused, [&] {
            const QString made = makePrivateFolder(chosen, kPrefix, true);
            if (!made.isEmpty()) {
                removePrivateFolder(made);
            }
            forgetNotedPlaces(); // as the end of the process does
            return 0;
        });
        if (code == test::kCallsNotRefused) {
            GTEST_SKIP() << "no seccomp filter here";
        }
        ASSERT_EQ(code, 0);
        ASSERT_EQ(everyEntry(chosen).filter(kPrefix).size(), 1) << "no folder was left";

        removeStaleRememberedFolders(); // the next start
        EXPECT_EQ(everyEntry(chosen), QStringList({ "Trip.zip" }))
            << "the folder of an ended run stays for good";
        EXPECT_EQ(readRaw(chosen + "Trip.zip"), "a backup of the user's");
    }
}

// A run that ends while a private file is being written (by another thread
// of it) keeps its note: the file may stay under its private name.
TEST(PrivateFolderOwner, ARunEndingWhileAPrivateFileIsWrittenKeepsItsNote)
{
    const QString notes = Folders::instance().workDir() + "private-places/";
    const QString chosen = freshDir("owner-writing");
    for (const bool writing : { false, true }) {
        SCOPED_TRACE(writing ? "a file in the writing" : "nothing in the writing");
        const pid_t run = ::fork();
        ASSERT_GE(run, 0);
        if (run == 0) {
            test::endWith([&] {
                rememberPrivateFilesIn(QFile::encodeName(withoutTrailingSlash(chosen)), "partial");
                std::optional<PrivateFileWatch> watch;
                if (writing) {
                    watch.emplace();
                    watch->made();
                }
                forgetNotedPlaces(); // as the end of the process does
                return 0;
            });
        }
        int status = 0;
        ASSERT_EQ(::waitpid(run, &status, 0), run);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        EXPECT_EQ(everyEntry(notes).filter(QRegularExpression(QStringLiteral("^%1-").arg(run))).size(),
            writing ? 1 : 0);
        removeStaleRememberedFolders();
    }
}

// The temporary folders of ended runs go at the next start; those of running
// ones, and folders the program did not name, stay.
TEST(PrivateFolderOwner, TemporaryFoldersOfEndedRunsGo)
{
    const QByteArray savedTmp = qgetenv("TMPDIR");
    const QString tmp = freshDir("owner-tmp");
    qputenv("TMPDIR", QFile::encodeName(withoutTrailingSlash(tmp)));
    const QString ended = tmp + "vilmorix-" + kDeadPid + "-AbCdEf";
    const QString running = tmp + "vilmorix-" + kDeadPid + "-GhIjKl";
    const QString older = tmp + "vilmorix-XyZ123";
    const QString other = tmp + "vilmorix-test-Mn0pQr";
    for (const QString& folder : { ended, running, older, other }) {
        writeFile(folder + "/.lock", "");
    }
    const int held = holdLock(running + "/.lock");
    removeStaleTempDirs();
    EXPECT_EQ(everyEntry(tmp),
        QStringList({ "vilmorix-999999999-GhIjKl", "vilmorix-XyZ123", "vilmorix-test-Mn0pQr" }));
    ::close(held);
    if (savedTmp.isEmpty()) {
        qunsetenv("TMPDIR");
    } else {
        qputenv("TMPDIR", savedTmp);
    }
}

} // namespace
} // namespace vx
