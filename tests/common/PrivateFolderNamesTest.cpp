#include "common/Folders.h"

#include "common/FileCopy.h"
#include "common/FileFixtures.h"
#include "common/NotedPlaces.h"
#include "common/PathUtils.h"
#include "common/PrivateFolders.h"
#include "support/TestEnv.h"
#include "support/TestFiles.h"

#include <QFile>
#include <QFileInfo>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace vx {
namespace {

using test::everyEntry;
using test::freshDir;
using test::readRaw;
using test::writeFile;

// The temporary folder is shared with everything else the user runs. No
// version of the program ever made a temporary folder without its lock file
// under a name "vilmorix-<number>-<word>" (an older one named it
// "vilmorix-XXXXXX"), so such a folder without a lock file is not the
// program's: a start leaves it, whatever the number reads as.
TEST(PrivateFolderNames, AFolderOfTheUsersNamedLikeATemporaryFolderStays)
{
    const QByteArray savedTmp = qgetenv("TMPDIR");
    const QString tmp = freshDir("names-tmp");
    qputenv("TMPDIR", QFile::encodeName(withoutTrailingSlash(tmp)));
    const QStringList users = { "vilmorix-2024-trip", "vilmorix-3-beta", "vilmorix-999999999-notes" };
    for (const QString& name : users) {
        writeFile(tmp + name + "/photo.jpg", "the user's photo");
    }
    sweepNotedPlaces({ .fixedPlaces = { temporaryFoldersPlace() } });
    EXPECT_EQ(everyEntry(tmp), users);
    for (const QString& name : users) {
        EXPECT_TRUE(QFileInfo::exists(tmp + name + "/photo.jpg")) << name.toStdString();
    }
    if (savedTmp.isEmpty()) {
        qunsetenv("TMPDIR");
    } else {
        qputenv("TMPDIR", savedTmp);
    }
}

// A copy that ended normally leaves nothing partial: what lies under its
// target's name is a file the user has, even when that name reads like a
// partial file (a show imported from another installation may hold one).
// The next start, clearing the places the ended run noted, must keep it.
TEST(PrivateFolderNames, ACopiedFileNamedLikeAPartialFileStays)
{
    const QString source = freshDir("names-copy-source");
    const QString target = freshDir("names-copy-target");
    writeFile(source + ".vx-part-0abc", "the user's file");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        try {
            copyFileChecked(source + ".vx-part-0abc", target + ".vx-part-0abc");
        } catch (...) {
            ::_exit(1);
        }
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_EQ(readRaw(target + ".vx-part-0abc"), "the user's file");

    sweepNotedPlaces();

    EXPECT_TRUE(QFileInfo::exists(target + ".vx-part-0abc")) << "the copied file went at the next start";
}

// The one shape of a private folder's name, "<prefix>-<pid>-<random>": what
// a start clears and what a restore's records may name both go by it.
TEST(PrivateFolderNames, TheShapeOfAPrivateFolderName)
{
    const struct {
        const char* name;
        bool isPrivate;
    } cases[] = {
        { ".vilmorix-restore-4711-Ab9xYz", true },
        { ".vilmorix-restore-0-Ab9xYz", true }, // no process has it, but the shape is one
        { ".vilmorix-restore-4711-", false },
        { ".vilmorix-restore-x1-Ab9xYz", false },
        { ".vilmorix-restore4711-Ab9xYz", false },
        { ".vilmorix-restore-4711-Ab9 xYz", false },
        { ".vilmorix-restore-4711-Ab9-xYz", false },
        { ".vilmorix-backup-4711-Ab9xYz", false },
        { "vilmorix-restore-4711-Ab9xYz", false },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isPrivateFolderName(c.name, ".vilmorix-restore"), c.isPrivate) << c.name;
    }
}

} // namespace
} // namespace vx
