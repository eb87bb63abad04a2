#include "common/PathUtils.h"

#include "common/FileFixtures.h"
#include "common/PlaceFixtures.h"
#include "common/PrivateFolders.h"
#include "support/TestEnv.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>

#include <sys/mount.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace vx {
namespace {

using test::freshDir;
using test::makeLeftFolder;
using test::rawTree;
using test::writeFile;

// The two removals that walk a tree: of any tree, and of a stale private folder.
enum class Removal { Tree, StalePrivateFolder };

const char* nameOf(Removal removal)
{
    return removal == Removal::Tree ? "deleteTree" : "removeStalePrivateFolder";
}

const QByteArray kPrefix = ".vilmorix-work";

// The folder a removal is given: a private folder as a run left it for the
// one, a plain folder for the other.
QString makeTreeFor(Removal removal, const QString& base)
{
    if (removal == Removal::Tree) {
        const QString tree = base + "tree";
        QDir().mkpath(tree);
        return tree;
    }
    const QString tree = base + QFile::decodeName(kPrefix) + "-4711-Walked";
    makeLeftFolder(tree);
    return tree;
}

bool removeWith(Removal removal, const QString& tree)
{
    if (removal == Removal::Tree) {
        return deleteTree(tree);
    }
    return removeStalePrivateFolder(QFile::encodeName(tree), kPrefix) == PrivateVerdict::Removed;
}

// The hook is the test's only for the walk it watches.
struct HookSet {
    explicit HookSet(TreeWalkHook hook) { setTreeWalkHook(std::move(hook)); }
    ~HookSet() { setTreeWalkHook({}); }
};

// A folder of the tree is swapped for a link to a folder of the user's
// outside, while the walk is at it: once the walk has opened the folder and
// not yet listed it, or once it has opened the folder above and not yet
// listed that. Whatever the moment, the walk goes on with what it opened,
// and removes a link as a link: every file the link leads to stays byte for
// byte (a walk by paths would follow the link and empty the user's folder).
TEST(RemovalWalk, AFolderSwappedForALinkMidWalkLeadsNowhere)
{
    struct Case {
        const char* when;
        const char* opened; // the walk has opened the folder whose shown path ends so
        bool walkedIntoSwappedFolder; // the walk had the swapped folder open: it empties that one
    };
    const Case cases[] = {
        { "the folder itself is open", "/mid/sub", true },
        { "the folder above it is open", "/mid", false },
    };
    for (const Removal removal : { Removal::Tree, Removal::StalePrivateFolder }) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(nameOf(removal)) + ", " + c.when);
            const QString base = freshDir("walk-swap");
            const QString victim = base + "victim/";
            writeFile(victim + "letter.txt", "the user's letter");
            writeFile(victim + "photos/1.jpg", "the user's photo");
            const QString tree = makeTreeFor(removal, base);
            writeFile(tree + "/top.txt", "work");
            writeFile(tree + "/mid/sub/c.txt", "work below");
            writeFile(tree + "/mid/sub/inner/d.txt", "work further below");
            const auto victimBefore = rawTree(victim);
            const QByteArray sub = QFile::encodeName(tree + "/mid/sub");
            const QByteArray away = QFile::encodeName(base + "away");

            bool swapped = false;
            {
                const HookSet hook([&](const QByteArray& shown) {
                    if (!swapped && shown.endsWith(c.opened)) {
                        swapped = ::rename(sub.constData(), away.constData()) == 0
                            && ::symlink(QFile::encodeName(victim).constData(), sub.constData()) == 0;
                        ASSERT_TRUE(swapped) << std::strerror(errno);
                    }
                });
                removeWith(removal, tree);
            }

            ASSERT_TRUE(swapped) << "the walk never opened the folder";
            EXPECT_EQ(rawTree(victim), victimBefore) << "the walk followed the link";
            // What the walk had open is what it cleared; a folder it had not
            // opened yet was out of its reach.
            EXPECT_EQ(rawTree(QString::fromUtf8(away)).isEmpty(), c.walkedIntoSwappedFolder);
        }
    }
}

// Unmounts what the test mounted, also when it fails.
struct Mounted {
    explicit Mounted(const QByteArray& at)
        : point(at)
    {
        done = ::mount("vilmorix-test", at.constData(), "tmpfs", 0, "size=1m") == 0;
    }
    ~Mounted()
    {
        if (done) {
            ::umount2(point.constData(), MNT_DETACH);
        }
    }
    QByteArray point;
    bool done = false;
};

// A file system mounted somewhere in the tree (a stick, a share the user
// mounted into a work folder) is not the tree's: a removal never enters it,
// whether it is mounted right inside the folder removed or further down.
TEST(RemovalWalk, AFolderOfAnotherFileSystemMountedInsideIsNotEntered)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root can mount a file system here";
    }
    const char* const mountedAt[] = { "/mounted", "/deeper/mounted" };
    for (const Removal removal : { Removal::Tree, Removal::StalePrivateFolder }) {
        for (const char* at : mountedAt) {
            SCOPED_TRACE(std::string(nameOf(removal)) + ", at " + at);
            const QString base = freshDir("walk-mount");
            const QString tree = makeTreeFor(removal, base);
            writeFile(tree + "/top.txt", "work");
            const QString point = tree + at;
            ASSERT_TRUE(QDir().mkpath(point));
            const Mounted mounted(QFile::encodeName(point));
            if (!mounted.done) {
                GTEST_SKIP() << "no tmpfs can be mounted here: " << std::strerror(errno);
            }
            writeFile(point + "/on-the-stick.jpg", "a photo on another file system");
            writeFile(point + "/album/2.jpg", "another one");
            const auto mountedBefore = rawTree(point);

            EXPECT_FALSE(removeWith(removal, tree))
                << "a tree with a file system mounted in it counted as gone";

            EXPECT_EQ(rawTree(point), mountedBefore) << "the walk entered the mounted file system";
            EXPECT_FALSE(QFile::exists(tree + "/top.txt")) << "the tree's own files stayed";
        }
    }
}

} // namespace
} // namespace vx
