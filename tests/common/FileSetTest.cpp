/*
 * Checks that a set of files in one folder is replaced as a whole or not at all, judged by the
 * bytes, names and modes found on disk afterwards. The tests either add names and contents to a
 * set and commit it, or plant by hand the marker and temporary files of a commit that stopped
 * halfway and run the recovery. The folder listings include hidden names, so a leftover marker or
 * temporary file fails the comparison.
 */
#include "common/FileSet.h"

#include "FileFixtures.h"
#include "common/FileError.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

unsigned modeOf(const QString& path)
{
    // Zeroed because the result of stat is not checked: on failure the mode comes out as 0, which
    // matches no mode expected here.
    struct stat info { };
    ::stat(QFile::encodeName(path).constData(), &info);
    // Drops the file type and keeps the permission bits, so a regular file with 0100600 gives
    // 0600.
    return info.st_mode & 07777;
}

using vx::test::everyEntry;
using vx::test::readRaw;
using vx::test::writeRaw;

class FileSetTest : public ::testing::Test {
protected:
    void writeOld()
    {
        writeRaw(dir + "a.ini", "old a");
        writeRaw(dir + "b.ini", "old b");
        writeRaw(dir + "c.ini", "old c");
    }
    QByteArray contentOf(const QString& name) const { return readRaw(dir + name); }

    // Names are appended directly, so it must end in a slash. Not const, because the interrupted
    // cases point it at a fresh folder each round and writeOld and contentOf follow.
    QString dir = vx::test::freshDir("fileset");
};

TEST_F(FileSetTest, ReplacesEveryFileAndLeavesNothingHidden)
{
    writeOld();
    QFile::setPermissions(dir + "b.ini", QFile::ReadOwner | QFile::WriteOwner);
    vx::AtomicFileSet set(dir);
    set.add("a.ini", "new a");
    set.add("b.ini", "new b");
    set.add("d.ini", "first d");
    // Adding a name twice keeps the later content, and d.ini had no old version to replace.
    set.add("d.ini", "new d");
    set.commit();
    EXPECT_EQ(contentOf("a.ini"), "new a");
    EXPECT_EQ(contentOf("b.ini"), "new b");
    EXPECT_EQ(contentOf("c.ini"), "old c");
    EXPECT_EQ(contentOf("d.ini"), "new d");
    EXPECT_EQ(modeOf(dir + "b.ini"), 0600u);
    EXPECT_EQ(everyEntry(dir), QStringList({ "a.ini", "b.ini", "c.ini", "d.ini" }));
}

TEST_F(FileSetTest, ALinkUnderAFileNameIsReplacedAndItsTargetStays)
{
    const QString outside = vx::test::freshDir("outside") + "target.ini";
    writeRaw(outside, "outside");
    QFile::setPermissions(outside, QFile::ReadOwner);
    ASSERT_TRUE(QFile::link(outside, dir + "a.ini"));
    vx::AtomicFileSet set(dir);
    set.add("a.ini", "new a");
    set.commit();
    EXPECT_FALSE(QFileInfo(dir + "a.ini").isSymLink());
    EXPECT_EQ(contentOf("a.ini"), "new a");
    EXPECT_EQ(readRaw(outside), "outside");
    EXPECT_EQ(modeOf(outside), 0400u);
}

TEST_F(FileSetTest, AFailedCommitChangesNothing)
{
    writeOld();
    QDir().mkdir(dir + "sub");
    vx::AtomicFileSet set(dir);
    set.add("a.ini", "new a");
    // Paired with a valid entry, so that "old a" below shows the good half was not applied either.
    set.add("sub", "cannot replace a folder");
    EXPECT_THROW(set.commit(), vx::FileError);
    EXPECT_EQ(contentOf("a.ini"), "old a");
    EXPECT_EQ(everyEntry(dir), QStringList({ "a.ini", "b.ini", "c.ini", "sub" }));

    // add itself must refuse these, before any commit: the empty name, ways out of the folder, and
    // the names the set uses for its own marker and temporary files.
    for (const QString bad : { "", "..", "x/y", ".vxset", ".vxset-0123" }) {
        EXPECT_THROW(set.add(bad, "x"), vx::FileError) << bad.toStdString();
    }
}

// The states a killed commit can leave behind, and what the next load finds.
TEST_F(FileSetTest, AnInterruptedCommitIsFinishedOrUndoneWhole)
{
    // The marker decides. Without it the temporary files are dropped and the old contents stay;
    // with it the remaining renames are carried out. In the third case .vxset-a is gone and a.ini
    // already holds "new a", so only b is still to be renamed.
    struct Case {
        const char* what;
        QByteArray marker; // empty: none
        QStringList temps; // temporary files present ("a" -> .vxset-a holding "new a")
        QStringList renamed; // files already renamed in
        bool expectNew;
    } cases[] = {
        { "killed while writing the new files", {}, { "a", "b" }, {}, false },
        { "killed right after the marker", ".vxset-a\ta.ini\n.vxset-b\tb.ini\n", { "a", "b" }, {}, true },
        { "killed between the renames", ".vxset-a\ta.ini\n.vxset-b\tb.ini\n", { "b" }, { "a" }, true },
        { "killed before the marker went", ".vxset-a\ta.ini\n.vxset-b\tb.ini\n", {}, { "a", "b" }, true },
        { "a forged marker leaving the folder", ".vxset-a\t../a.ini\n", { "a" }, {}, false },
        { "a forged marker naming no temporary file", "c.ini\ta.ini\n", {}, {}, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dir = vx::test::freshDir("interrupted");
        writeOld();
        for (const QString& t : c.temps) {
            writeRaw(dir + ".vxset-" + t, "new " + t.toUtf8());
        }
        for (const QString& r : c.renamed) {
            writeRaw(dir + r + ".ini", "new " + r.toUtf8());
        }
        if (!c.marker.isEmpty()) {
            writeRaw(dir + ".vxset", c.marker);
        }

        vx::FinishInterruptedFileSet(dir);

        EXPECT_EQ(contentOf("a.ini"), c.expectNew ? "new a" : "old a");
        EXPECT_EQ(contentOf("b.ini"), c.expectNew ? "new b" : "old b");
        EXPECT_EQ(contentOf("c.ini"), "old c");
        // The same list for both outcomes: finished or undone, the marker and the temporary files
        // must be gone.
        EXPECT_EQ(everyEntry(dir), QStringList({ "a.ini", "b.ini", "c.ini" }));
    }
}

TEST_F(FileSetTest, AFolderThatCannotBeWrittenIsLeftAsItIs)
{
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root writes into write-protected folders";
    }
    writeOld();
    writeRaw(dir + ".vxset-a", "new a");
    writeRaw(dir + ".vxset", ".vxset-a\ta.ini\n");
    // Without write permission the folder can still be listed and its files read, but nothing in
    // it can be renamed or removed.
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::ExeOwner);
    vx::FinishInterruptedFileSet(dir);
    // Write permission comes back so that a later run can clear the folder.
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(contentOf("a.ini"), "old a");
}

} // namespace
