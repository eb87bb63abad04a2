#include "common/AtomicFile.h"

#include "FileFixtures.h"
#include "common/FileError.h"
#include "common/Folders.h"
#include "common/NotedPlaces.h"
#include "common/PrivateFolders.h"
#include "support/RefusedCalls.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <csignal>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using vx::test::everyEntry;
using vx::test::readRaw;
using vx::test::writeRaw;

class AtomicFileTest : public vx::test::FileInFreshFolder {
protected:
    AtomicFileTest()
        : FileInFreshFolder(QStringLiteral("atomic"), QStringLiteral("list.txt"))
    {
    }
};

TEST_F(AtomicFileTest, ReplacesTheContentAndKeepsThePermissions)
{
    vx::writeFileAtomically(path, "first");
    EXPECT_EQ(readRaw(path), "first");
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    vx::writeFileAtomically(path, "second, longer");
    EXPECT_EQ(readRaw(path), "second, longer");
    struct stat info;
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    vx::writeFileAtomically(path, QByteArray());
    EXPECT_EQ(readRaw(path), QByteArray());
    EXPECT_EQ(everyEntry(dir), QStringList({ "list.txt" }));
}

TEST_F(AtomicFileTest, ReplacesASymbolicLinkAndLeavesItsTargetAlone)
{
    const QString outside = vx::test::freshDir("outside") + "real.txt";
    writeRaw(outside, "old");
    QFile::setPermissions(outside, QFile::ReadOwner | QFile::ReadGroup);
    struct stat before;
    ASSERT_EQ(::stat(QFile::encodeName(outside).constData(), &before), 0);
    ASSERT_TRUE(QFile::link(outside, path));

    vx::writeFileAtomically(path, "new");

    EXPECT_FALSE(QFileInfo(path).isSymLink());
    EXPECT_EQ(readRaw(path), "new");
    EXPECT_EQ(readRaw(outside), "old");
    struct stat after;
    ASSERT_EQ(::stat(QFile::encodeName(outside).constData(), &after), 0);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(everyEntry(dir), QStringList({ "list.txt" }));
}

TEST_F(AtomicFileTest, OnlyRegularFilesAreReadAndNeverBeyondTheirSize)
{
    const QString fifo = dir + "pipe";
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    writeRaw(dir + "file", "content");
    struct Case {
        const char* name;
        const char* linkTo; // nullptr: the entry made above
        bool exists;
    } cases[] = {
        { "pipe", nullptr, false },
        { "to-pipe", "pipe", false },
        { "to-zero", "/dev/zero", false },
        { "to-null", "/dev/null", false },
        { "dangling", "nowhere", false },
        { "file", nullptr, true },
        { "to-file", "file", true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString entry = dir + c.name;
        if (c.linkTo) {
            ASSERT_EQ(::symlink(c.linkTo, QFile::encodeName(entry).constData()), 0);
        }
        // A blocking open of the pipe would hang here; an endless device would
        // eat the memory.
        const vx::FileSnapshot snapshot = vx::readFileSnapshot(entry);
        EXPECT_EQ(snapshot.stamp.exists, c.exists);
        EXPECT_EQ(snapshot.bytes, c.exists ? QByteArray("content") : QByteArray());
        EXPECT_EQ(vx::isReadableRegularFile(entry), c.exists);
        if (!c.exists) {
            EXPECT_THROW(vx::readLineFile(entry), vx::FileError);
        }
    }
    EXPECT_THROW(vx::readFileSnapshot(dir), vx::FileError) << "a folder is no missing file";
}

TEST_F(AtomicFileTest, PipesAndDevicesUnderTheNameAreReplacedNotWrittenInto)
{
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    vx::writeFileAtomically(path, "after the pipe");
    EXPECT_EQ(readRaw(path), "after the pipe");
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QFile::link("/dev/null", path));
    vx::writeFileAtomically(path, "after the device");
    EXPECT_FALSE(QFileInfo(path).isSymLink());
    EXPECT_EQ(readRaw(path), "after the device");
}

TEST_F(AtomicFileTest, AMissingFolderIsAnErrorAndCreatesNothing)
{
    const QString folder = dir + "missing/";
    try {
        vx::writeFileAtomically(folder + "list.txt", "x");
        FAIL() << "no error";
    } catch (const vx::FileError& error) {
        EXPECT_EQ(error.path(), folder + "list.txt");
        EXPECT_EQ(error.reason(), "the folder does not exist");
    }
    EXPECT_TRUE(everyEntry(dir).isEmpty());
}

TEST_F(AtomicFileTest, AFullDiskLeavesTheOldFileAndNoTemporaryFile)
{
    // A file size limit makes writes fail the way a full disk does.
    writeRaw(path, "old content");
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved;
    ::getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = 4096;
    ::setrlimit(RLIMIT_FSIZE, &small);
    bool threw = false;
    try {
        vx::writeFileAtomically(path, QByteArray(100000, 'x'));
    } catch (const vx::FileError& error) {
        threw = true;
        EXPECT_FALSE(error.reason().isEmpty());
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_TRUE(threw);
    EXPECT_EQ(readRaw(path), "old content");
    EXPECT_EQ(everyEntry(dir), QStringList({ "list.txt" }));
}

TEST_F(AtomicFileTest, AFolderWithoutWritePermissionIsAnError)
{
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root may write every folder";
    }
    writeRaw(path, "old");
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::ExeOwner);
    EXPECT_THROW(vx::writeFileAtomically(path, "new"), vx::FileError);
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(readRaw(path), "old");
    EXPECT_EQ(everyEntry(dir), QStringList({ "list.txt" }));
}

// The writer below, stopped in the middle of its write: the file size limit
// stops the write with SIGXFSZ, whose handler tells the test and waits to be
// killed.
int g_writerStopped = -1;

void holdTheWriter(int)
{
    const char sign = 's';
    [[maybe_unused]] const ssize_t written = ::write(g_writerStopped, &sign, 1);
    for (;;) {
        ::pause();
    }
}

// A writer killed while its temporary file has a name (on a file system
// without unnamed files, made here by refusing them) leaves that file. The
// next start removes it once its writer is gone, and nothing else: a file of
// the user's merely named like a temporary file stays byte for byte, whatever
// its shape, also one bearing the dead writer's own mark in a shape that
// writer never makes (a folder, a link, another ending). Nor does the next
// write of the same file take any of them.
TEST_F(AtomicFileTest, OnlyTheTemporaryFileOfAKilledWriterGoesAtTheNextStart)
{
    vx::writeFileAtomically(path, "old");
    const QString outside = vx::test::freshDir("atomic-outside") + "kept.txt";
    writeRaw(outside, "a file a link leads to");
    const QStringList users
        = { ".list.txt.vxtmp-00000001", ".vxtmp-00112233aabbccdd-1f", ".vxtmp-1f", "photo.vxtmp", ".vxtmp" };
    for (const QString& name : users) {
        writeRaw(dir + name, "the user's " + name.toUtf8());
    }

    int stopped[2];
    ASSERT_EQ(::pipe(stopped), 0);
    g_writerStopped = stopped[1];
    const pid_t writer = vx::test::startRefusing(
        { { __NR_openat, EOPNOTSUPP, 2, unsigned(O_TMPFILE | O_WRONLY | O_CLOEXEC) } }, [&] {
            std::signal(SIGXFSZ, holdTheWriter);
            rlimit small { 4096, 4096 };
            ::setrlimit(RLIMIT_FSIZE, &small);
            vx::writeFileAtomically(path, QByteArray(65536, 'n'));
            return 2;
        });
    ASSERT_GT(writer, 0);
    ::close(stopped[1]);
    char sign = 0;
    const bool held = ::read(stopped[0], &sign, 1) == 1;
    ::close(stopped[0]);
    if (!held) {
        int status = 0;
        ::waitpid(writer, &status, 0);
        if (WIFEXITED(status) && WEXITSTATUS(status) == vx::test::kCallsNotRefused) {
            GTEST_SKIP() << "no seccomp filter here";
        }
        FAIL() << "the writer ended with " << status << " before its write was stopped";
    }

    QStringList made = everyEntry(dir);
    for (const QString& name : users + QStringList { "list.txt" }) {
        made.removeAll(name);
    }
    ASSERT_EQ(made.size(), 1) << made.join(' ').toStdString();
    const QString leftOver = made.first();
    ASSERT_TRUE(leftOver.startsWith(".vxtmp-")) << leftOver.toStdString();
    const QString mark = leftOver.left(leftOver.lastIndexOf('-'));
    writeRaw(dir + mark + "-notes", "the user's notes");
    writeRaw(dir + mark + "-0a1d.jpg", "the user's photo");
    ASSERT_TRUE(QDir().mkpath(dir + mark + "-0a1b"));
    writeRaw(dir + mark + "-0a1b/inside", "in the user's folder");
    ASSERT_TRUE(QFile::link(outside, dir + mark + "-0a1c"));
    auto expected = vx::test::rawTree(dir);
    const QByteArray leftOverName = QFile::encodeName(leftOver);
    ASSERT_EQ(expected.value(leftOverName).size(), 4096);

    vx::sweepNotedPlaces();
    EXPECT_EQ(vx::test::rawTree(dir), expected) << "the file of a writer at work went";

    ::kill(writer, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(writer, &status, 0), writer);
    vx::sweepNotedPlaces();
    expected.remove(leftOverName);
    EXPECT_EQ(vx::test::rawTree(dir), expected);

    vx::writeFileAtomically(path, "new");
    expected["list.txt"] = "new";
    EXPECT_EQ(vx::test::rawTree(dir), expected);
    EXPECT_EQ(readRaw(outside), "a file a link leads to");
}

// A home whose file system keeps no locks (the lock calls fail with ENOLCK,
// as on a network home without its lock service) nor unnamed files: each run
// of the program saves its settings under a private name, and each save
// notes its folder in the run's note of places. A run that has ended as it
// should leaves nothing to find, and what it noted must not pile up: run
// after run, no note of an ended run stays.
TEST_F(AtomicFileTest, WithoutLocksTheNotesOfEndedRunsDoNotPileUp)
{
    const QString notes = vx::Folders::instance().stateDir() + "places/";
    vx::sweepNotedPlaces();
    const QStringList before = everyEntry(notes);
    constexpr int kRuns = 5;
    for (int run = 0; run < kRuns; ++run) {
        const int code = vx::test::runRefusing(
            { { __NR_fcntl, ENOLCK, 1, F_OFD_SETLK },
                { __NR_openat, EOPNOTSUPP, 2, unsigned(O_TMPFILE | O_WRONLY | O_CLOEXEC) } },
            [&] {
                vx::sweepNotedPlaces(); // the run's start
                vx::writeFileAtomically(path, "settings of run " + QByteArray::number(run));
                const bool noted = everyEntry(notes).size() > before.size();
                vx::forgetNotedPlaces(); // as the end of the process does
                return noted ? 0 : 3;
            });
        if (code == vx::test::kCallsNotRefused) {
            GTEST_SKIP() << "no seccomp filter here";
        }
        ASSERT_EQ(code, 0) << "the save under a private name was not noted";
    }
    EXPECT_EQ(readRaw(path), "settings of run " + QByteArray::number(kRuns - 1));
    EXPECT_EQ(everyEntry(dir), QStringList({ "list.txt" }));
    EXPECT_EQ(everyEntry(notes), before) << "notes of ended runs stay in " << notes.toStdString();
}

// A run that saved into a folder of the user's (a picture written back where
// the photos lie, on a network share say) and ended as it should has left
// nothing there. Its next start has no reason to look into that folder: one
// on a share that has gone away would hold the start up.
TEST_F(AtomicFileTest, AStartLooksIntoNoFolderOfARunThatEndedNormally)
{
    const QString photos = vx::test::freshDir("atomic-photos");
    writeRaw(photos + "a.jpg", "the photo");
    const pid_t run = ::fork();
    ASSERT_GE(run, 0);
    if (run == 0) {
        vx::test::endWith([&] {
            vx::writeFileAtomically(photos + "a.jpg", "the photo, turned");
            vx::forgetNotedPlaces(); // as the end of the process does
            return 0;
        });
    }
    int status = 0;
    ASSERT_EQ(::waitpid(run, &status, 0), run);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_EQ(everyEntry(photos), QStringList({ "a.jpg" }));

    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, QFile::encodeName(photos).constData(), IN_OPEN), 0);
    vx::sweepNotedPlaces();
    alignas(inotify_event) char events[4096];
    const ssize_t got = ::read(watch, events, sizeof events);
    ::close(watch);
    EXPECT_LT(got, ssize_t(sizeof(inotify_event))) << "the start opened " << photos.toStdString();
    EXPECT_EQ(readRaw(photos + "a.jpg"), "the photo, turned");
}

// A save whose rename fails and whose temporary file then cannot be removed
// either (a share that went read-only, a disk giving errors) leaves that file
// beside the user's. The run goes on and ends as it should: its note of places
// must still lead the next start to the file, which then goes.
TEST_F(AtomicFileTest, ATemporaryFileLeftByAFailedRemovalGoesAtTheNextStart)
{
    writeRaw(path, "old content");
    struct Case {
        const char* what;
        std::vector<vx::test::RefusedCall> refused;
    };
    const std::vector<vx::test::RefusedCall> renameAndRemoval { { __NR_renameat, EIO },
        { __NR_renameat2, EIO }, { __NR_rename, EIO }, { __NR_unlinkat, EIO } };
    std::vector<vx::test::RefusedCall> namedFile = renameAndRemoval;
    namedFile.push_back({ __NR_openat, EOPNOTSUPP, 2, unsigned(O_TMPFILE | O_WRONLY | O_CLOEXEC) });
    const Case cases[] = {
        { "an unnamed file given a name", renameAndRemoval },
        { "a named temporary file", namedFile },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int code = vx::test::runRefusing(c.refused, [&] {
            bool failed = false;
            try {
                vx::writeFileAtomically(path, "new content");
            } catch (const vx::FileError&) {
                failed = true;
            }
            vx::forgetNotedPlaces(); // as the end of the process does
            return failed ? 0 : 3;
        });
        if (code == vx::test::kCallsNotRefused) {
            GTEST_SKIP() << "no seccomp filter here";
        }
        ASSERT_EQ(code, 0) << "the save did not fail as the refused calls make it";
        ASSERT_EQ(everyEntry(dir).size(), 2)
            << "no temporary file was left: " << everyEntry(dir).join(' ').toStdString();

        vx::sweepNotedPlaces(); // the next start
        EXPECT_EQ(everyEntry(dir), QStringList({ "list.txt" }))
            << "the temporary file of an ended run stays for good";
        EXPECT_EQ(readRaw(path), "old content");
        for (const QString& name : everyEntry(dir)) {
            if (name != "list.txt") {
                QFile::remove(dir + name); // not left for the next case
            }
        }
    }
}

TEST_F(AtomicFileTest, LineFiles)
{
    writeRaw(path, "beach.jpg|At the sea\r\nM\xFCnchen.jpg|\r\n\r\nlast");
    EXPECT_EQ(vx::readLineFile(path),
        QStringList({ "beach.jpg|At the sea", QStringLiteral(u"München.jpg|"), "", "last" }));

    vx::writeLineFile(path, { QStringLiteral(u"München.jpg|Schnee"), "two\r\nlines|x", "" });
    EXPECT_EQ(readRaw(path), "M\xC3\xBCnchen.jpg|Schnee\ntwo  lines|x\n\n");
    vx::writeLineFile(path, {});
    EXPECT_EQ(readRaw(path), QByteArray());

    EXPECT_THROW(vx::readLineFile(dir + "missing.ini"), vx::FileError);
}

} // namespace
