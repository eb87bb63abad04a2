/*
 * Exercises the file operations, process start and document opening behind
 * platform/ShellServices.h on real folders, then looks at the disk to see what truly happened. A
 * typical test takes a folder from test::freshDir, whose path ends in a slash so names can be
 * appended directly, fills it with writeFile, makes one call and reads the outcome back with
 * readRaw or QFileInfo. Return value and disk state are checked separately, because a call may
 * return false after doing part of its work. Opened addresses are caught by a recording object
 * instead of reaching the desktop. Where a test changes the current folder or the environment, it
 * puts them back before the checks that follow the call.
 */
#include "platform/ShellServices.h"

#include "common/FileError.h"
#include "platform/ScriptedPrompter.h"
#include "support/TestEnv.h"
#include "support/TestFiles.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QStorageInfo>
#include <QUrl>
#include <QUuid>

#include <gtest/gtest.h>

namespace vx {
namespace {

using test::readRaw;
using test::writeFile;

// QFileInfo::exists follows links and so is false for a link whose target is missing. The
// isSymLink part makes such a broken link count as present, which the trash test needs to prove
// that the link itself is gone.
bool exists(const QString& path)
{
    return QFileInfo::exists(path) || QFileInfo(path).isSymLink();
}

// Reads the variable anew at each call, so the result follows XDG_DATA_HOME as it stands at that
// moment. The variable must be set, or the path would begin at the root.
QString trashFiles()
{
    return qEnvironmentVariable("XDG_DATA_HOME") + "/Trash/files/";
}

// ---------------------------------------------------------------- folders, sizes

TEST(ShellServicesTest, ForceFolder)
{
    const QString dir = test::freshDir("force");
    writeFile(dir + "keep.txt");
    // False for a folder that is already there: the result tells whether a folder was made, not
    // whether one exists. The listing below shows that its contents were left alone.
    EXPECT_FALSE(ForceFolder(dir));
    EXPECT_EQ(QDir(dir).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList { "keep.txt" });

    EXPECT_TRUE(ForceFolder(dir + "one/two/three"));
    EXPECT_TRUE(QFileInfo(dir + "one/two/three").isDir());
    // The trailing slash names the same folder as before, so there is nothing to make.
    EXPECT_FALSE(ForceFolder(dir + "one/two/three/"));

    EXPECT_FALSE(ForceFolder(""));
    EXPECT_FALSE(ForceFolder("relative/folder"));
    // Had the relative path been accepted, its first part would have appeared in the current
    // folder.
    EXPECT_FALSE(QFileInfo::exists("relative"));
    // A file in the way: nothing can be made, and the file stays.
    EXPECT_FALSE(ForceFolder(dir + "keep.txt/sub"));
    EXPECT_TRUE(QFileInfo(dir + "keep.txt").isFile());
}

// Failure is reported by an exception and not by a special number, so 0 can only mean an empty
// file. A folder counts as a failure too, although the path exists.
TEST(ShellServicesTest, FileSizeInBytes)
{
    const QString dir = test::freshDir("size");
    writeFile(dir + "data.bin", QByteArray(1234, 'a'));
    writeFile(dir + "empty.bin", QByteArray());
    EXPECT_EQ(FileSizeInBytes(dir + "data.bin"), 1234);
    EXPECT_EQ(FileSizeInBytes(dir + "empty.bin"), 0);
    // Written out instead of using EXPECT_THROW because the exception's path and reason are
    // examined. ADD_FAILURE is reached only when nothing was thrown.
    try {
        FileSizeInBytes(dir + "missing.bin");
        ADD_FAILURE() << "no FileError for a missing file";
    } catch (const FileError& e) {
        EXPECT_EQ(e.path(), dir + "missing.bin");
        EXPECT_FALSE(e.reason().isEmpty());
    }
    EXPECT_THROW(FileSizeInBytes(dir), FileError);
}

// ---------------------------------------------------------------- DeleteFilesByMask

class DeleteFilesByMaskTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each entry stands for one rule: B.JPG for letter case, .c.jpg for hidden files, d.png
        // for a name that does not match, sub/e.jpg for a file one level down, and folder.jpg for
        // a folder whose name fits the mask.
        m_dir = test::freshDir("mask");
        for (const char* name : { "a.jpg", "B.JPG", ".c.jpg", "d.png", "sub/e.jpg" }) {
            writeFile(m_dir + name);
        }
        QDir().mkpath(m_dir + "folder.jpg");
    }

    // Lists the top level only, so sub/e.jpg has to be checked on its own. Sorting is
    // case-sensitive by character code, which puts ".c.jpg" before "B.JPG" and "B.JPG" before
    // "a.jpg"; expected lists must follow that order.
    QStringList left() const
    {
        QStringList names
            = QDir(m_dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
        return names;
    }

    QString m_dir;
};

TEST_F(DeleteFilesByMaskTest, DeletesMatchingFilesOfOneFolderOnly)
{
    // Takes a.jpg, B.JPG and .c.jpg, so matching ignores case and includes hidden files.
    // folder.jpg fits the mask as well but stays, because only files are deleted.
    EXPECT_TRUE(DeleteFilesByMask(m_dir + "*.jpg"));
    EXPECT_EQ(left(), QStringList({ "d.png", "folder.jpg", "sub" }));
    EXPECT_TRUE(QFileInfo::exists(m_dir + "sub/e.jpg"));

    EXPECT_TRUE(DeleteFilesByMask(m_dir + "*.*"));
    EXPECT_EQ(left(), QStringList({ "folder.jpg", "sub" }));
}

TEST_F(DeleteFilesByMaskTest, MasksThatDeleteNothing)
{
    const QString previous = QDir::currentPath();
    QDir::setCurrent(m_dir);
    // The first mask is well formed and simply matches nothing, so false covers both "refused" and
    // "nothing to delete".
    const QString refused[] = {
        m_dir + "*.gif",
        "*.jpg",
        "sub/*.jpg",
        "./*.jpg",
        m_dir + "missing/*.jpg",
        m_dir,
        "",
    };
    for (const QString& mask : refused) {
        EXPECT_FALSE(DeleteFilesByMask(mask)) << mask.toStdString();
    }
    // The current folder belongs to the whole process, so later tests would inherit it. EXPECT
    // checks do not end the test, so this line is reached even after a failure in the loop.
    QDir::setCurrent(previous);
    EXPECT_EQ(left(), QStringList({ ".c.jpg", "B.JPG", "a.jpg", "d.png", "folder.jpg", "sub" }));
    EXPECT_TRUE(QFileInfo::exists(m_dir + "sub/e.jpg"));
}

// ---------------------------------------------------------------- ShellFileOperation

TEST(ShellFileOperationTest, RefusedWithoutTouchingAnything)
{
    const QString dir = test::freshDir("refused");
    writeFile(dir + "src/a.txt", "A");
    // Each case that names a target has its own, so one created by mistake shows up in the listing
    // at the end. The RENAME case is refused although its mask matches just one file, a.txt: a
    // mask is not accepted as the source of a rename.
    const struct {
        const char* op;
        QString source;
        QString target;
    } cases[] = {
        { "COPY", dir + "missing/*.*", dir + "t1" },
        { "COPY", dir + "missing/a.txt", dir + "t2" },
        { "COPY", dir + "src/none.txt", dir + "t3" },
        { "COPY", "src/a.txt", dir + "t4" },
        { "COPY", "a.txt", dir + "t5" },
        { "COPY", dir + "src/a.txt", "relative/t6" },
        { "COPY", dir + "src/*.*", "" },
        { "SHRED", dir + "src/a.txt", dir + "t7" },
        { "RENAME", dir + "src/*.txt", dir + "t8" },
        { "DELETE", "/", "" },
        { "DELETE", "", "" },
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(ShellFileOperation(c.op, false, true, true, true, c.source, c.target))
            << c.op << ' ' << c.source.toStdString() << " -> " << c.target.toStdString();
    }
    // Only "src" may remain. A refusal must come before the target folder is made, not after.
    EXPECT_EQ(QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList { "src" });
    EXPECT_EQ(readRaw(dir + "src/a.txt"), "A");
}

TEST(ShellFileOperationTest, CopyOfAWildcardSourceCopiesTheWholeTreeAndReplacesFiles)
{
    const QString dir = test::freshDir("copy");
    const QString outside = test::freshDir("outside");
    writeFile(outside + "big.txt", "outside");
    writeFile(dir + "src/Pictures.ini", "new list");
    writeFile(dir + "src/.hidden", "h");
    writeFile(dir + "src/sub/deep/pic.jpg", "jpeg");
    QDir().mkpath(dir + "src/empty");
    // chopped(1) drops the trailing slash, so the link points to the folder by its plain name.
    ASSERT_TRUE(QFile::link(outside.chopped(1), dir + "src/linkedFolder"));
    // A time far in the past cannot be mistaken for the moment of copying, and whole seconds
    // survive file systems that store coarse times.
    const QDateTime old = QDateTime::fromString("2001-02-03T04:05:06", Qt::ISODate);
    {
        // setFileTime needs an open file, and ReadWrite opens it without cutting its contents. The
        // block closes the file before the copy starts.
        QFile f(dir + "src/sub/deep/pic.jpg");
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(old, QFileDevice::FileModificationTime));
    }
    // Longer than its replacement on purpose: 23 characters against 8. Writing over it without
    // shortening it would leave 15 old characters at the end, and the comparison below would fail.
    writeFile(dir + "dst/Pictures.ini", "old list that is longer");
    writeFile(dir + "dst/unrelated.txt", "stays");

    // "*.*" means everything in the folder, including names without a dot such as "sub" and
    // "empty".
    EXPECT_TRUE(ShellCopyFiles(dir + "src/*.*", dir + "dst", true));

    EXPECT_EQ(readRaw(dir + "dst/Pictures.ini"), "new list");
    EXPECT_EQ(readRaw(dir + "dst/.hidden"), "h");
    EXPECT_EQ(readRaw(dir + "dst/sub/deep/pic.jpg"), "jpeg");
    EXPECT_EQ(readRaw(dir + "dst/unrelated.txt"), "stays");
    EXPECT_TRUE(QFileInfo(dir + "dst/empty").isDir());
    EXPECT_EQ(QFileInfo(dir + "dst/sub/deep/pic.jpg").lastModified(), old);
    // The link is copied as a link; what it points to is not dragged along.
    EXPECT_TRUE(QFileInfo(dir + "dst/linkedFolder").isSymLink());
    EXPECT_EQ(QFileInfo(dir + "dst/linkedFolder").symLinkTarget(),
        QFileInfo(outside.chopped(1)).absoluteFilePath());
    EXPECT_EQ(readRaw(dir + "src/Pictures.ini"), "new list");
    // No half-made copies are left beside the targets.
    EXPECT_TRUE(QDir(dir + "dst").entryList({ ".vx-part*" }, QDir::Hidden | QDir::Files).isEmpty());

    // An empty folder's contents: nothing to copy, the target is still made.
    QDir().mkpath(dir + "nothing");
    EXPECT_TRUE(ShellCopyFiles(dir + "nothing/*.*", dir + "made/for/it/", true));
    EXPECT_TRUE(QFileInfo(dir + "made/for/it").isDir());
}

TEST(ShellFileOperationTest, WhereASingleSourceGoes)
{
    const QString dir = test::freshDir("single");
    writeFile(dir + "Show/a.txt", "A");
    writeFile(dir + "file.txt", "F");
    QDir().mkpath(dir + "existing");

    // An existing target folder receives the source under its own name, so Show goes to
    // existing/Show. A target that does not exist is the new name itself, so Show becomes newName.
    // A trailing slash on such a target makes it a folder to put the source in: into/new/ gives
    // into/new/Show. A trailing slash on the source changes nothing, and missing parent folders
    // are made.
    const struct {
        QString source;
        QString target;
        QString expected; // a file that the copy must have made
    } cases[] = {
        { dir + "Show", dir + "existing", dir + "existing/Show/a.txt" },
        { dir + "Show/", dir + "newName", dir + "newName/a.txt" },
        { dir + "Show", dir + "into/new/", dir + "into/new/Show/a.txt" },
        { dir + "file.txt", dir + "existing", dir + "existing/file.txt" },
        { dir + "file.txt", dir + "deeper/copy.txt", dir + "deeper/copy.txt" },
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(ShellFileOperation("copy", false, true, true, true, c.source, c.target))
            << c.source.toStdString() << " -> " << c.target.toStdString();
        EXPECT_TRUE(QFileInfo(c.expected).isFile()) << c.expected.toStdString();
    }
}

TEST(ShellFileOperationTest, NeverCopiesIntoItself)
{
    const QString dir = test::freshDir("itself");
    writeFile(dir + "Show/a.txt", "A");
    writeFile(dir + "file.txt", "F");

    EXPECT_FALSE(ShellCopyFiles(dir + "Show", dir + "Show/inner", true));
    // A folder that exists normally receives the source inside it, which here would mean
    // Show/Show.
    EXPECT_FALSE(ShellCopyFiles(dir + "Show", dir + "Show", true));
    EXPECT_FALSE(ShellCopyFiles(dir + "file.txt", dir + "file.txt", true));
    EXPECT_FALSE(ShellFileOperation("MOVE", false, true, true, true, dir + "Show", dir + "Show/inner"));
    EXPECT_FALSE(QFileInfo::exists(dir + "Show/inner"));
    // Refusal has to come before any replacing starts, because source and target are the same data
    // here and clearing the target would destroy both.
    EXPECT_EQ(readRaw(dir + "Show/a.txt"), "A");
    EXPECT_EQ(readRaw(dir + "file.txt"), "F");

    // "all of the folder into a folder inside it": the inner folder is skipped
    // as a source, the rest arrives.
    QDir().mkpath(dir + "Show/backup");
    // False even though a.txt is copied: one skipped entry makes the whole result false. Callers
    // cannot read false as "nothing was changed".
    EXPECT_FALSE(ShellCopyFiles(dir + "Show/*.*", dir + "Show/backup", true));
    EXPECT_EQ(readRaw(dir + "Show/backup/a.txt"), "A");
    EXPECT_FALSE(QFileInfo::exists(dir + "Show/backup/backup"));
}

TEST(ShellFileOperationTest, RenameOnCollisionFindsAFreeName)
{
    const QString dir = test::freshDir("collide");
    writeFile(dir + "src/photo.jpg", "new");
    writeFile(dir + "src/Show/a.txt", "A");
    writeFile(dir + "dst/photo.jpg", "old");
    writeFile(dir + "dst/photo (2).jpg", "old2");
    writeFile(dir + "dst/Show/a.txt", "oldA");

    // The first flag asks for a free name on a collision instead of replacing. Numbers start at 2
    // and go before the extension: photo.jpg and photo (2).jpg are taken, so the new file becomes
    // photo (3).jpg. A folder is not merged in this mode but renamed as a whole, so Show arrives
    // as Show (2).
    EXPECT_TRUE(ShellFileOperation("COPY", true, true, true, true, dir + "src/*.*", dir + "dst"));

    EXPECT_EQ(readRaw(dir + "dst/photo.jpg"), "old");
    EXPECT_EQ(readRaw(dir + "dst/photo (2).jpg"), "old2");
    EXPECT_EQ(readRaw(dir + "dst/photo (3).jpg"), "new");
    EXPECT_EQ(readRaw(dir + "dst/Show/a.txt"), "oldA");
    EXPECT_EQ(readRaw(dir + "dst/Show (2)/a.txt"), "A");

    // A copy onto itself becomes a second copy beside it.
    EXPECT_TRUE(
        ShellFileOperation("COPY", true, true, true, true, dir + "src/photo.jpg", dir + "src/photo.jpg"));
    // The source occupies its own name, so the first free one is number 2. Without the flag the
    // same request is refused.
    EXPECT_EQ(readRaw(dir + "src/photo (2).jpg"), "new");
}

TEST(ShellFileOperationTest, MoveMergesFoldersAndReplacesFiles)
{
    const QString dir = test::freshDir("move");
    writeFile(dir + "src/a.txt", "newA");
    writeFile(dir + "src/sub/b.txt", "newB");
    writeFile(dir + "dst/a.txt", "oldA");
    writeFile(dir + "dst/sub/c.txt", "oldC");

    // Both sides have a folder "sub". It is merged, so b.txt joins c.txt, while a.txt exists on
    // both sides and is replaced.
    EXPECT_TRUE(ShellFileOperation("Move", false, true, true, true, dir + "src/*.*", dir + "dst/"));

    EXPECT_EQ(readRaw(dir + "dst/a.txt"), "newA");
    EXPECT_EQ(readRaw(dir + "dst/sub/b.txt"), "newB");
    EXPECT_EQ(readRaw(dir + "dst/sub/c.txt"), "oldC");
    // Hidden entries are counted too, so a leftover of any kind in the source would be noticed.
    EXPECT_TRUE(QDir(dir + "src").isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));

    // A whole folder under a new name.
    EXPECT_TRUE(ShellFileOperation("MOVE", false, true, true, true, dir + "dst", dir + "renamed/dst2"));
    // "renamed" did not exist and was made on the way. dst2 did not exist either, so it is the new
    // name of dst and not a folder around it.
    EXPECT_EQ(readRaw(dir + "renamed/dst2/sub/b.txt"), "newB");
    EXPECT_FALSE(QFileInfo::exists(dir + "dst"));
}

TEST(ShellFileOperationTest, MoveAcrossFileSystemsCopiesThenDeletes)
{
    const QString dir = test::freshDir("crossdev");
    // /dev/shm is usually a memory file system of its own, and a plain rename cannot cross from
    // one file system to another. The random part keeps runs at the same time from sharing the
    // folder.
    const QString other = "/dev/shm/vilmorix-test-" + QUuid::createUuid().toString(QUuid::Id128) + '/';
    // mkpath comes first so that QStorageInfo is asked about a folder that exists. On the same
    // device a plain rename would do, and the test would prove nothing about copying, so it is
    // skipped.
    if (!QDir().mkpath(other) || QStorageInfo(other).device() == QStorageInfo(dir).device()) {
        QDir(other).removeRecursively();
        GTEST_SKIP() << "no second file system at /dev/shm";
    }
    writeFile(other + "Show/a.txt", "A");
    writeFile(other + "Show/sub/b.txt", "B");

    EXPECT_TRUE(ShellFileOperation("MOVE", false, true, true, true, other + "Show", dir + "Show"));

    EXPECT_EQ(readRaw(dir + "Show/a.txt"), "A");
    EXPECT_EQ(readRaw(dir + "Show/sub/b.txt"), "B");
    EXPECT_FALSE(QFileInfo::exists(other + "Show"));
    // This folder lies outside those made by freshDir, so the test removes it itself.
    QDir(other).removeRecursively();
}

TEST(ShellFileOperationTest, RenameNeverReplaces)
{
    const QString dir = test::freshDir("rename");
    writeFile(dir + "a.txt", "A");
    writeFile(dir + "b.txt", "B");

    // A target without a folder is a name beside the source, so this means b.txt in the same
    // folder. It is taken, and unlike a move, a rename does not replace it.
    EXPECT_FALSE(ShellFileOperation("RENAME", false, true, true, true, dir + "a.txt", "b.txt"));
    EXPECT_EQ(readRaw(dir + "a.txt"), "A");
    EXPECT_EQ(readRaw(dir + "b.txt"), "B");

    EXPECT_TRUE(ShellFileOperation("rename", false, true, true, true, dir + "a.txt", "c.txt"));
    EXPECT_EQ(readRaw(dir + "c.txt"), "A");
    EXPECT_FALSE(QFileInfo::exists(dir + "a.txt"));

    // A full path is accepted as the target as well. With the first flag set, the taken name leads
    // to "b (2).txt" instead of a refusal.
    EXPECT_TRUE(ShellFileOperation("RENAME", true, true, true, true, dir + "c.txt", dir + "b.txt"));
    EXPECT_EQ(readRaw(dir + "b (2).txt"), "A");
    EXPECT_EQ(readRaw(dir + "b.txt"), "B");

    // A relative target may be a bare name but may not lead to another folder.
    EXPECT_FALSE(ShellFileOperation("RENAME", false, true, true, true, dir + "b.txt", "../escape.txt"));
    EXPECT_EQ(readRaw(dir + "b.txt"), "B");
}

TEST(ShellFileOperationTest, DeleteGoesToTheTrash)
{
    const QString dir = test::freshDir("delete");
    const QString outside = test::freshDir("outside");
    writeFile(outside + "keep.txt", "K");
    // The trash is shared with other tests and runs, and an item whose name is taken there would
    // be stored under another one. A random name lets the checks look for the exact path.
    const QString show = "Show-" + QUuid::createUuid().toString(QUuid::Id128);
    writeFile(dir + show + "/Pictures.ini", "list");
    ASSERT_TRUE(QFile::link(outside.chopped(1), dir + show + "/link"));

    EXPECT_TRUE(ShellDeleteFolder(dir + show + '/', true));

    EXPECT_FALSE(exists(dir + show));
    EXPECT_EQ(readRaw(trashFiles() + show + "/Pictures.ini"), "list");
    // The trash keeps a record for each item in "info", beside "files". Without it a desktop could
    // not tell where to restore the folder.
    EXPECT_TRUE(QFileInfo::exists(trashFiles() + "../info/" + show + ".trashinfo"));
    // The link inside the folder must go to the trash as a link. Following it would have taken
    // this file along.
    EXPECT_EQ(readRaw(outside + "keep.txt"), "K");

    const QString name = "pic-" + QUuid::createUuid().toString(QUuid::Id128);
    writeFile(dir + name + ".jpg", "J");
    writeFile(dir + name + ".png", "P");
    ASSERT_TRUE(QFile::link(dir + "nowhere", dir + name + "-broken.jpg"));
    // The mask differs in case from the files and still matches. The star may also stand for
    // nothing, so it covers both name.jpg and name-broken.jpg, but not name.png.
    EXPECT_TRUE(ShellFileOperation("delete", false, true, true, true, dir + name + "*.JPG", ""));
    EXPECT_FALSE(exists(dir + name + ".jpg"));
    // Needs the local exists(): QFileInfo::exists alone is false for a broken link even while it
    // is still there.
    EXPECT_FALSE(exists(dir + name + "-broken.jpg"));
    EXPECT_EQ(readRaw(dir + name + ".png"), "P");
    EXPECT_EQ(readRaw(trashFiles() + name + ".jpg"), "J");
}

TEST(ShellFileOperationTest, DeleteWithoutATrashKeepsTheFiles)
{
    const QString dir = test::freshDir("notrash");
    writeFile(dir + "Show/a.txt", "A");
    // A data folder that is a file: no trash can be made below it.
    writeFile(dir + "datahome", "not a folder");
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    // The variable is read by the whole process, trashFiles() included, so it is changed only
    // around the one call and put back before the checks.
    qputenv("XDG_DATA_HOME", (dir + "datahome").toUtf8());
    const QString previous = QDir::currentPath();
    const QString current = test::freshDir("current");
    // An empty current folder makes a trash folder built from a relative path visible.
    QDir::setCurrent(current);

    const bool deleted = ShellDeleteFolder(dir + "Show", true);

    QDir::setCurrent(previous);
    qputenv("XDG_DATA_HOME", saved);
    EXPECT_FALSE(deleted);
    EXPECT_EQ(readRaw(dir + "Show/a.txt"), "A");
    // Nothing was "trashed" into the current folder either.
    EXPECT_TRUE(QDir(current).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

TEST(ShellFileOperationTest, LongPathsAreNeitherCutNorRefused)
{
    const QString dir = test::freshDir("long");
    QString deep = dir + "src";
    // Six folder names of 60 characters and a file name of 204 each stay below the usual limit of
    // 255 for one name. With the slashes they add 571 characters to the path, so it is the total
    // length that is tested.
    for (int i = 0; i < 6; ++i) {
        deep += '/' + QString(60, QChar('a' + i));
    }
    const QString file = deep + '/' + QString(200, 'f') + ".jpg";
    writeFile(file, "deep");
    // The part of the path below "src/", which must reappear unchanged below each target.
    const QString relative = file.mid((dir + "src/").size());
    ASSERT_GT(QFile::encodeName(file).size(), 300);

    EXPECT_TRUE(ShellCopyFiles(dir + "src/*.*", dir + "dst", true));
    EXPECT_EQ(readRaw(dir + "dst/" + relative), "deep");

    EXPECT_TRUE(ShellFileOperation("MOVE", false, true, true, true, dir + "dst/*.*", dir + "moved"));
    EXPECT_EQ(readRaw(dir + "moved/" + relative), "deep");

    // The source is still complete because the first step was a copy. Only the innermost folder is
    // deleted, and its parent must survive.
    EXPECT_TRUE(ShellDeleteFolder(deep, true));
    EXPECT_FALSE(QFileInfo::exists(deep));
    EXPECT_TRUE(QFileInfo::exists(QFileInfo(deep).path()));
}

// ---------------------------------------------------------------- ExecuteAndWait

TEST(ShellServicesTest, ExecuteAndWaitReportsAFailedStartWithTheName)
{
    // Must exist before the calls: it is not passed to ExecuteAndWait, yet it collects the
    // messages raised there.
    ScriptedPrompter prompter;
    const QString dir = test::freshDir("exec");

    const ProcessResult missing = ExecuteAndWait(dir, "Ripper", {});
    EXPECT_FALSE(missing.started);
    const ProcessResult relative = ExecuteAndWait("", "record_args", {});
    EXPECT_FALSE(relative.started);
    // The message carries the program name without its folder, one message for each failed start.
    EXPECT_EQ(prompter.messages(), QStringList({ "Error starting Ripper", "Error starting record_args" }));
}

TEST(ShellServicesTest, ExecuteAndWaitPassesArgumentsAndReturnsTheExitCode)
{
    ScriptedPrompter prompter;
    const QString dir = test::freshDir("exec");
    const QString record = dir + "record.bin";
    // The child process inherits these two variables. They tell the helper where to write its
    // record and which exit code to return.
    qputenv("VX_RECORD_FILE", record.toUtf8());
    qputenv("VX_EXIT_CODE", "7");

    // The quotes are part of the first argument and must arrive as they are. A shell in between
    // would strip them.
    const ProcessResult result
        = ExecuteAndWait(test::helperDir(), "record_args", { "\"" + dir + "\"", "de" });

    qunsetenv("VX_RECORD_FILE");
    qunsetenv("VX_EXIT_CODE");
    EXPECT_TRUE(result.started);
    EXPECT_EQ(result.exitCode, 7);
    // Started and succeeded are separate: a program that ran and returned 7 did start, but did not
    // succeed. No message is shown for it either.
    EXPECT_FALSE(result.succeeded());
    EXPECT_TRUE(prompter.messages().isEmpty());
    const QList<QByteArray> items = readRaw(record).split('\0');
    // The record holds the working folder and the two arguments, each ended by a zero byte.
    // Splitting therefore gives three items and an empty one after the last zero, four in all.
    // ASSERT stops the test here if there are fewer, before they are indexed.
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(QString::fromUtf8(items[1]), "\"" + dir + "\"");
    EXPECT_EQ(items[2], "de");
}

// ---------------------------------------------------------------- opening documents

class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;

public slots:
    // Has to be a slot, because QDesktopServices finds it at run time by the name "open" given in
    // SetUp.
    void open(const QUrl& url) { urls << url; }
};

// Sends the listed schemes to m_recorder, so a test sees which addresses would have been opened
// and no real browser starts. The handlers are process-wide while the recorder lives only as long
// as the fixture, so TearDown must unset the same list that SetUp registers.
class OpenDocumentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Schemes that must be refused are registered as well. If one slipped through, it would be
        // recorded and fail the test instead of reaching the desktop.
        for (const char* scheme : { "http", "https", "file", "mailto", "ftp", "javascript" }) {
            QDesktopServices::setUrlHandler(scheme, &m_recorder, "open");
        }
        // The space in the name makes sure that local paths are turned into proper addresses.
        m_dir = test::freshDir("open docs");
    }
    void TearDown() override
    {
        for (const char* scheme : { "http", "https", "file", "mailto", "ftp", "javascript" }) {
            QDesktopServices::unsetUrlHandler(scheme);
        }
    }

    UrlRecorder m_recorder;
    QString m_dir;
};

TEST_F(OpenDocumentTest, OnlyWebAddressesGoToTheBrowser)
{
    const struct {
        const char* url;
        bool opened;
    } cases[] = {
        { "https://ffmpeg.org/", true },
        { "http://www.example.org/page?a=1&b=2", true },
        { "ftp://example.org/file", false },
        { "javascript:alert(1)", false },
        { "file:///etc/passwd", false },
        { "mailto:someone@example.org", false },
        { "\"file:///C:/help.html", false },
        { "https://", false },
        { "", false },
    };
    for (const auto& c : cases) {
        m_recorder.urls.clear();
        EXPECT_EQ(OpenUrlInBrowser(c.url), c.opened) << c.url;
        // Checked apart from the return value, so a call that returns false but opens the address
        // anyway is caught.
        EXPECT_EQ(m_recorder.urls.size(), c.opened ? 1 : 0) << c.url;
    }
}

TEST_F(OpenDocumentTest, DocumentsFoldersAndWebAddressesOpenButNothingRuns)
{
    writeFile(m_dir + "help #1.html", "<html/>");
    writeFile(m_dir + "script.sh", "#!/bin/sh\n");
    // The script is refused when it carries the execute permission. The launcher below has no such
    // permission and an extension in capitals, so it must be recognised by its extension
    // regardless of case.
    QFile::setPermissions(m_dir + "script.sh", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    writeFile(m_dir + "Launcher.DESKTOP", "[Desktop Entry]\n");

    // In "help #1.html" the "#" belongs to the file name. Read as an address, the text would end
    // at "help " with the rest as a fragment, so a path must go through fromLocalFile. A file
    // address is accepted here, unlike in OpenUrlInBrowser, and leads to the same document.
    const struct {
        QString name;
        QUrl expected; // empty: refused
    } cases[] = {
        { m_dir + "help #1.html", QUrl::fromLocalFile(m_dir + "help #1.html") },
        { m_dir, QUrl::fromLocalFile(m_dir) },
        { QUrl::fromLocalFile(m_dir + "help #1.html").toString(),
            QUrl::fromLocalFile(m_dir + "help #1.html") },
        { "https://example.org/upload", QUrl("https://example.org/upload") },
        { m_dir + "missing.html", QUrl() },
        { "help.html", QUrl() },
        { m_dir + "script.sh", QUrl() },
        { m_dir + "Launcher.DESKTOP", QUrl() },
        { "mailto:someone@example.org", QUrl() },
        { "", QUrl() },
    };
    for (const auto& c : cases) {
        m_recorder.urls.clear();
        EXPECT_EQ(ShellOpenDocument(c.name), !c.expected.isEmpty()) << c.name.toStdString();
        // Compares the whole list, so a refused name must record nothing and an accepted one
        // exactly one address.
        EXPECT_EQ(m_recorder.urls, c.expected.isEmpty() ? QList<QUrl>() : QList<QUrl> { c.expected })
            << c.name.toStdString();
    }
}

} // namespace
} // namespace vx

#include "ShellServicesTest.moc"
