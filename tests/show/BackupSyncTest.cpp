#include "show/Backup.h"

#include "common/FileFixtures.h"
#include "common/PathUtils.h"
#include "support/RefusedCalls.h"
#include "support/TestEnv.h"
#include "support/TestFiles.h"
#include "support/WatchedCalls.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

using vx::test::everyEntry;
using vx::test::freshDir;
using vx::test::tree;
using vx::test::writeFile;

// A disk whose writes fail on their way (the sync reports EIO): a restore
// syncs what it unpacked before its first rename, and when that fails, both
// parts count as not restored and nothing of the user's has changed, nor is
// anything of the restore left beside the folders.
TEST(BackupSync, UnpackedFilesThatDoNotReachTheDiskChangeNothing)
{
    const QString base = freshDir("sync-restore");
    const QString shows = base + "Brindeluxs/";
    const QString data = base + "data/";
    const QString source = freshDir("sync-restore-source");
    writeFile(source + "shows/Brindelux_0001/Vilmora.ini", "[VILMORA]\nTitel=From the backup\n");
    writeFile(source + "data/Generator.ini", "[Settings]\nLanguage=ENGLISH\n");
    ASSERT_TRUE(vx::MakeBackup(source + "shows/", source + "data/", base + "b.zip", {}).ok());
    writeFile(shows + "Brindelux_0001/Vilmora.ini", "[VILMORA]\nTitel=Mine\n");
    writeFile(data + "Generator.ini", "[Settings]\nLanguage=GERMAN\n");
    const auto showsBefore = tree(shows);
    const auto dataBefore = tree(data);

    const int code = vx::test::runRefusing({ { __NR_syncfs, EIO } }, [&] {
        const vx::RestoreResult r = vx::RestoreBackup(base + "b.zip", shows, data, {});
        return (r.showsFailed ? 1 : 0) | (r.settingsFailed ? 2 : 0) | (r.ok() ? 4 : 0)
            | (r.unfinished != vx::RestoreResult::Unfinished::None ? 8 : 0);
    });
    if (code == vx::test::kCallsNotRefused) {
        GTEST_SKIP() << "no seccomp filter here";
    }
    EXPECT_EQ(code, 1 | 2) << "the restore went on with files not on the disk";
    EXPECT_EQ(tree(shows), showsBefore);
    EXPECT_EQ(tree(data), dataBefore);
    EXPECT_EQ(everyEntry(base).filter(".vilmorix"), QStringList());
}

// Two names a zip reader takes for one are packed under a stand-in first and
// get their own names back in the written file; when those names cannot be
// synced to the disk (fsync reports EIO), no backup is made.
TEST(BackupSync, AZipWhoseNamesDoNotReachTheDiskIsNoBackup)
{
    const QString base = freshDir("sync-names");
    const QString show = base + "Brindeluxs/Brindelux_0001/";
    writeFile(show + "Vilmora.ini", "[VILMORA]\n");
    for (const QByteArray& name : { QByteArray("x\x82.jpg"), QByteArray("x\xc3\xa9.jpg") }) {
        FILE* file = std::fopen((QFile::encodeName(show) + name).constData(), "wb");
        ASSERT_NE(file, nullptr);
        std::fputs(name.constData(), file);
        std::fclose(file);
    }
    writeFile(base + "data/Generator.ini", "[Settings]\n");

    const int code = vx::test::runRefusing({ { __NR_fsync, EIO } }, [&] {
        const vx::BackupResult r = vx::MakeBackup(base + "Brindeluxs/", base + "data/", base + "b.zip", {});
        return (r.showsFailed ? 1 : 0) | (r.backupFailed ? 2 : 0) | (r.ok() ? 4 : 0);
    });
    if (code == vx::test::kCallsNotRefused) {
        GTEST_SKIP() << "no seccomp filter here";
    }
    EXPECT_EQ(code, 1 | 2);
    EXPECT_FALSE(QFileInfo::exists(base + "b.zip"));
    EXPECT_EQ(everyEntry(base), QStringList({ "Brindeluxs", "data" }));
    vx::deleteTree(base); // the name that is not UTF-8 is more than the test folder's own removal takes
}

// The backup file takes its name only once its bytes are on the disk, and its
// folder is flushed after the rename: a power cut leaves the old backup or
// the whole new one under the name, never a new name without its data.
TEST(BackupSync, TheBackupIsOnDiskBeforeItTakesItsNameAndItsFolderAfter)
{
    const QString base = freshDir("sync-order");
    writeFile(base + "Brindeluxs/Brindelux_0001/Vilmora.ini", "[VILMORA]\n");
    writeFile(base + "data/Generator.ini", "[Settings]\n");
    writeFile(base + "b.zip", "the old backup");
    char* real = ::realpath(QFile::encodeName(base).constData(), nullptr);
    ASSERT_NE(real, nullptr);
    const QByteArray folder(real);
    std::free(real);

    int code = -1;
    const auto calls = vx::test::watchFileCalls(
        [&] { return vx::MakeBackup(base + "Brindeluxs/", base + "data/", base + "b.zip", {}).ok() ? 0 : 1; },
        &code);
    if (!calls) {
        GTEST_SKIP() << "system calls cannot be watched here";
    }
    ASSERT_EQ(code, 0);
    const auto named = std::find_if(calls->begin(), calls->end(),
        [&](const vx::test::SeenCall& c) { return c.newPath == folder + "/b.zip"; });
    ASSERT_NE(named, calls->end()) << "the backup never took its name by a rename";
    const auto flushed = [&](auto from, auto to, const QByteArray& path) {
        return std::any_of(from, to, [&](const vx::test::SeenCall& c) {
            return (c.number == __NR_fsync || c.number == __NR_fdatasync) && c.path == path;
        });
    };
    EXPECT_TRUE(flushed(calls->begin(), named, named->path))
        << "the file " << named->path.constData() << " was not flushed before its rename";
    EXPECT_TRUE(flushed(named + 1, calls->end(), folder)) << "the folder was not flushed after the rename";
    EXPECT_NE(vx::test::readRaw(base + "b.zip"), "the old backup");
}

// A disk whose writes fail on their way (fsync reports EIO): the new backup
// never takes the old one's name, and nothing of it is left beside it.
TEST(BackupSync, ABackupThatDoesNotReachTheDiskLeavesTheOldOne)
{
    const QString base = freshDir("sync-backup");
    writeFile(base + "Brindeluxs/Brindelux_0001/Vilmora.ini", "[VILMORA]\n");
    writeFile(base + "data/Generator.ini", "[Settings]\n");
    writeFile(base + "b.zip", "the old backup");

    const int code = vx::test::runRefusing({ { __NR_fsync, EIO } }, [&] {
        const vx::BackupResult r = vx::MakeBackup(base + "Brindeluxs/", base + "data/", base + "b.zip", {});
        return (r.backupFailed ? 1 : 0) | (r.ok() ? 2 : 0);
    });
    if (code == vx::test::kCallsNotRefused) {
        GTEST_SKIP() << "no seccomp filter here";
    }
    EXPECT_EQ(code, 1);
    EXPECT_EQ(vx::test::readRaw(base + "b.zip"), "the old backup");
    EXPECT_EQ(everyEntry(base), QStringList({ "Brindeluxs", "b.zip", "data" }));
}

// Lets the permission bits of files apply to this process even when it runs
// as root, as they do for a user: drops the rights that pass over them.
bool dropRightsOverPermissions()
{
    __user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 };
    __user_cap_data_struct data[2] {};
    if (::syscall(SYS_capget, &header, data) != 0) {
        return false;
    }
    for (const int right : { CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH }) {
        data[right / 32].effective &= ~(1u << (right % 32));
    }
    return ::syscall(SYS_capset, &header, data) == 0;
}

// A folder the user may put files into but not list (a drop folder, mode
// 0300): the backup is made there and replaces the old one. What is reported
// must be what happened: the new backup is in place, so it is no failure.
TEST(BackupSync, ABackupMadeInAFolderThatCannotBeListedIsReportedMade)
{
    const QString base = freshDir("sync-drop");
    writeFile(base + "Brindeluxs/Brindelux_0001/Vilmora.ini", "[VILMORA]\n");
    writeFile(base + "data/Generator.ini", "[Settings]\n");
    const QString drop = base + "drop/";
    writeFile(drop + "b.zip", "the old backup");
    ASSERT_EQ(::chmod(QFile::encodeName(drop).constData(), 0300), 0);

    const int code = vx::test::runRefusing({}, [&] {
        if (!dropRightsOverPermissions()) {
            return 64;
        }
        const vx::BackupResult r = vx::MakeBackup(base + "Brindeluxs/", base + "data/", drop + "b.zip", {});
        std::fprintf(stderr, "%s\n", qPrintable(r.detail));
        return (r.backupFailed ? 1 : 0) | (r.ok() ? 2 : 0);
    });
    ASSERT_EQ(::chmod(QFile::encodeName(drop).constData(), 0700), 0);
    if (code == vx::test::kCallsNotRefused || code == 64) {
        GTEST_SKIP() << "the child could not be made to heed permissions";
    }
    const QByteArray inPlace = vx::test::readRaw(drop + "b.zip");
    ASSERT_NE(inPlace, "the old backup") << "the backup was not made at all";
    EXPECT_TRUE(inPlace.startsWith("PK")) << "no zip in place";
    EXPECT_EQ(code, 2) << "the new backup replaced the old one, yet the backup was reported failed";
    EXPECT_EQ(everyEntry(drop), QStringList({ "b.zip" }));
}

} // namespace
