/*
 * Checks the private working copies that the editor makes of its pictures, and the folders that
 * hold them. The naming tests turn a source name into a copy's name and back. WorkCopySet builds
 * on those names: it reserves one that is free in its folder, and create also writes the picture
 * there. The WorkFolder tests follow a folder from its creation, which also clears out leftovers
 * of ended runs, to its removal when the object goes out of scope. A held lock, not the folder's
 * name, decides whether a leftover may go.
 */
#include "imaging/WorkCopies.h"

#include "common/FileDescriptor.h"
#include "common/PrivateFolders.h"

#include "ImagingFixtures.h"
#include "common/FileError.h"
#include "common/Folders.h"
#include "imaging/PictureFile.h"
#include "imaging/PictureWriter.h"
#include "platform/JpegIO.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <fcntl.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace vx {
namespace {

TEST(WorkCopyNames, NamesFollowTheSourceExtension)
{
    // A .jpg source keeps its base name, while another editable type has its extension folded into
    // a marker, so that it can be restored: d.TIFF becomes d_tiff_ff.jpg and is shown as d.tiff.
    // The folder is dropped, and the extension comes back in lower case.
    const struct {
        const char* source;
        const char* workCopy;
        const char* display;
    } cases[] = {
        { "/photos/a.jpg", "a.jpg", "a.jpg" },
        { "/photos/A.JPG", "A.jpg", "A.jpg" },
        { "b.jpeg", "b_jpeg_ff.jpg", "b.jpeg" },
        { "c.tif", "c_tif_ff.jpg", "c.tif" },
        { "d.TIFF", "d_tiff_ff.jpg", "d.tiff" },
        { "e.bmp", "e_bmp_ff.jpg", "e.bmp" },
        { "f.Gif", "f_gif_ff.jpg", "f.gif" },
        { "my.holiday.tif", "my.holiday_tif_ff.jpg", "my.holiday.tif" },
        { "a > \"b\" | <c>.gif", "a > \"b\" | <c>_gif_ff.jpg", "a > \"b\" | <c>.gif" },
        { "g.PNG", "g_png_ff.jpg", "g.png" },
        { "x.webp", "", "" },
        { "x.jpg.txt", "", "" },
        { "noextension", "", "" },
        { "/dir.jpg/noextension", "", "" },
    };
    for (const auto& c : cases) {
        const QString source = QString::fromUtf8(c.source);
        EXPECT_EQ(workCopyName(source), QString::fromUtf8(c.workCopy)) << c.source;
        // A name counts as editable exactly when a working-copy name is expected for it.
        EXPECT_EQ(isEditablePictureName(source), *c.workCopy != '\0') << c.source;
        if (*c.workCopy) {
            EXPECT_EQ(workCopyDisplayName(QString::fromUtf8(c.workCopy)), QString::fromUtf8(c.display))
                << c.source;
        }
    }
    // The markers are searched in a fixed order; "_tif_ff" is found before "_tiff_ff" could be.
    EXPECT_EQ(workCopyDisplayName(QStringLiteral("/w/X_TIF_FF.JPG")), QStringLiteral("X.tif"));
    EXPECT_EQ(workCopyDisplayName(QStringLiteral("plain.jpg")), QStringLiteral("plain.jpg"));
}

TEST(WorkCopySet, NamesNeverCollide)
{
    const QString folder = test::freshDir(QStringLiteral("copies"));
    // Written before any name is reserved, so that the set meets a file it did not put there
    // itself.
    test::writeBytes(folder + QStringLiteral("left.jpg"), "a file already in the folder");
    WorkCopySet set(folder);
    // The order of the rows matters, since each name depends on those reserved before it. A.JPG
    // clashes with a.jpg and then with a-2.jpg when case is ignored, so it gets A-3.jpg. For a
    // marked name the number goes before the marker, as in a-2_tif_ff.jpg, which leaves the marker
    // at the end where it can be recognised.
    const struct {
        const char* source;
        const char* workCopy;
    } cases[] = {
        { "/one/a.jpg", "a.jpg" },
        { "/two/a.jpg", "a-2.jpg" }, // the same name in another folder
        { "/one/A.JPG", "A-3.jpg" }, // differs only by case
        { "/one/a.jpeg", "a_jpeg_ff.jpg" },
        { "/one/a_jpeg_ff.jpg", "a_jpeg_ff-2.jpg" }, // a name that merely looks like a working copy
        { "/one/a.tif", "a_tif_ff.jpg" },
        { "/two/a.tif", "a-2_tif_ff.jpg" },
        { "/one/left.jpg", "left-2.jpg" }, // taken by a file in the folder
        { "/one/a-2.jpg", "a-2-2.jpg" },
    };
    QSet<QString> names;
    for (const auto& c : cases) {
        const std::optional<WorkCopy> copy = set.reserve(QString::fromUtf8(c.source));
        ASSERT_TRUE(copy) << c.source;
        EXPECT_EQ(copy->workCopyPath, folder + QLatin1String(c.workCopy)) << c.source;
        EXPECT_EQ(copy->sourcePath, QString::fromUtf8(c.source));
        // The name shown is that of the source, not one derived from the copy: /one/A.JPG is shown
        // as A.JPG although its copy is called A-3.jpg.
        EXPECT_EQ(copy->displayName, QFileInfo(QString::fromUtf8(c.source)).fileName());
        // Compared in lower case, so the names stay distinct even on a file system that ignores
        // case.
        EXPECT_FALSE(names.contains(copy->workCopyPath.toLower())) << c.source;
        names.insert(copy->workCopyPath.toLower());
    }
    EXPECT_FALSE(set.reserve(QStringLiteral("/one/a.webp")));
    // The refused .webp name must not have added an entry.
    EXPECT_EQ(set.copies().size(), std::size(cases));
    ASSERT_NE(set.findByWorkCopy(folder + QStringLiteral("a-2.jpg")), nullptr);
    EXPECT_EQ(
        set.findByWorkCopy(folder + QStringLiteral("a-2.jpg"))->sourcePath, QStringLiteral("/two/a.jpg"));
    set.forget(folder + QStringLiteral("a-2.jpg"));
    EXPECT_EQ(set.findByWorkCopy(folder + QStringLiteral("a-2.jpg")), nullptr);
    // A forgotten name is free again.
    EXPECT_EQ(set.reserve(QStringLiteral("/three/a.jpg"))->workCopyPath, folder + QStringLiteral("a-2.jpg"));
}

// A JPEG source gets a JPEG copy; the lossless formats keep every pixel, pure
// colours included, in a bitmap under the ".jpg" name.
TEST(WorkCopySet, CreatesCopiesOfEveryEditableFormat)
{
    const QString sources = test::freshDir(QStringLiteral("sources"));
    const QString folder = test::freshDir(QStringLiteral("copies"));
    const QImage picture = test::quarters(40, 30);
    ASSERT_TRUE(picture.save(sources + QStringLiteral("a.bmp"), "BMP"));
    ASSERT_TRUE(picture.save(sources + QStringLiteral("b.tif"), "TIFF"));
    test::writeBytes(sources + QStringLiteral("d.gif"), encodeGif8(picture));
    test::writeBytes(sources + QStringLiteral("c.jpg"), encodeJpeg(picture, 95));
    test::writeBytes(sources + QStringLiteral("broken.jpg"), "not a picture");
    test::writeBytes(sources + QStringLiteral("e.png"), encodePng(picture));
    // Holds a readable PNG under a name that is not editable, so a refusal can only be due to the
    // name.
    test::writeBytes(sources + QStringLiteral("c.webp"), encodePng(picture));
    WorkCopySet set(folder);
    const struct {
        const char* name;
        PictureFormat format;
    } cases[] = { { "a.bmp", PictureFormat::Bmp }, { "b.tif", PictureFormat::Bmp },
        { "d.gif", PictureFormat::Bmp }, { "c.jpg", PictureFormat::Jpeg }, { "e.png", PictureFormat::Bmp } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const WorkCopy copy = set.create(sources + QLatin1String(c.name));
        EXPECT_TRUE(copy.workCopyPath.endsWith(QLatin1String(".jpg")));
        // The copy is called .jpg whatever it holds, so the format has to be read from its
        // content.
        ASSERT_EQ(sniffPictureFormat(copy.workCopyPath), c.format);
        const QImage loaded = loadPicture(copy.workCopyPath).convertToFormat(QImage::Format_RGB32);
        if (c.format == PictureFormat::Jpeg) {
            EXPECT_EQ(readJpegHeader(copy.workCopyPath).subsampling, JpegSubsampling::S422);
            // The JPEG source was lossy to begin with, so this copy is held to a tolerance while
            // the others must match exactly.
            EXPECT_LE(test::quarterDistance(loaded, picture), 12);
        } else {
            EXPECT_EQ(loaded, picture.convertToFormat(QImage::Format_RGB32));
        }
    }
    // A source that cannot be read gives no item and no file.
    EXPECT_THROW(set.create(sources + QStringLiteral("broken.jpg")), FileError);
    EXPECT_THROW(set.create(sources + QStringLiteral("missing.gif")), FileError);
    EXPECT_THROW(set.create(sources + QStringLiteral("c.webp")), FileError);
    // The three failed attempts must leave neither an entry in the set nor a file in the folder;
    // the five copies made before them remain.
    EXPECT_EQ(set.copies().size(), 5u);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 5);
}

TEST(WorkFolder, IsPrivateKnowsItsContentAndLeavesNothing)
{
    // Declared outside the block so that the path can still be checked after the WorkFolder is
    // destroyed.
    QString path;
    {
        WorkFolder work(QStringLiteral("editor"));
        path = work.path();
        // File names are appended directly to this path below; without the final slash they would
        // land beside the folder.
        ASSERT_TRUE(path.endsWith('/'));
        // The root is resolved first, so a symbolic link on the way to it does not make the
        // comparison fail.
        EXPECT_TRUE(path.startsWith(QFileInfo(Folders::instance().workDir()).canonicalFilePath()));
        struct stat info { };
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
        // Access for the owner alone. The mask removes the bits that give the file type.
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        EXPECT_TRUE(work.isEmpty());

        const QString thumbs = work.subFolder(QStringLiteral("thumb"));
        test::writeBytes(thumbs + QStringLiteral("_THUMB_1a.jpg"), "x");
        test::writeBytes(path + QStringLiteral("a.jpg"), "x");
        const QString outside = test::freshDir(QStringLiteral("outside"));
        test::writeBytes(outside + QStringLiteral("keep.jpg"), "mine");
        // Two links in opposite directions: link-in lies outside and leads into the folder,
        // link-out lies inside and leads away. They separate a check of where a path really ends
        // from one of how it is spelled.
        ASSERT_TRUE(QFile::link(path, outside + QStringLiteral("link-in")));
        ASSERT_TRUE(QFile::link(outside, path + QStringLiteral("link-out")));

        // A path counts by the place it leads to, after links and ".." are resolved, and need not
        // exist yet. The -sibling row shares the folder's whole name as a prefix, so comparing the
        // beginnings of the strings would wrongly accept it.
        const struct {
            QString path;
            bool inside;
        } cases[] = {
            { path + QStringLiteral("a.jpg"), true },
            { path + QStringLiteral("not-yet.jpg"), true },
            { thumbs + QStringLiteral("_THUMB_1a.jpg"), true },
            { path, true },
            { path.chopped(1), true },
            { outside + QStringLiteral("link-in/a.jpg"), true }, // reached through a link
            { path + QStringLiteral("../elsewhere.jpg"), false },
            { path + QStringLiteral("thumb/../../x.jpg"), false },
            { path + QStringLiteral("link-out/keep.jpg"), false }, // leads outside
            { outside + QStringLiteral("keep.jpg"), false },
            { path.chopped(1) + QStringLiteral("-sibling/a.jpg"), false },
            { QString(), false },
        };
        for (const auto& c : cases) {
            EXPECT_EQ(work.contains(c.path), c.inside) << c.path.toStdString();
        }

        work.clear();
        EXPECT_TRUE(work.isEmpty());
        // Clearing empties the folder but keeps it, so it can be used again at once.
        EXPECT_TRUE(QFileInfo::exists(path));
        // Clearing removed the link, never what it pointed to.
        EXPECT_EQ(test::readBytes(outside + QStringLiteral("keep.jpg")), QByteArray("mine"));
        // Gives the destructor something to remove; an empty folder would be too easy a case.
        test::writeBytes(path + QStringLiteral("b.jpg"), "x");
    }
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST(WorkFolder, EachProcessAndUseHasItsOwnAndLeftoversOfEndedRunsGo)
{
    const QString root = Folders::instance().workDir() + QStringLiteral("work/");
    QDir().mkpath(root);
    // A folder left by a run that is gone (its lock file names this machine
    // and nobody holds it), one whose run goes on (its lock held), and one
    // without a lock file, which is never provably the program's.
    const QString ended = root + QStringLiteral("editor-999999999-abcdef/");
    const QString alive = root + QStringLiteral("editor-1-abcdef/");
    const QString unlocked = root + QStringLiteral("editor-999999997-nolock/");
    QDir().mkpath(ended + QStringLiteral("thumb"));
    QDir().mkpath(alive);
    QDir().mkpath(unlocked + QStringLiteral("thumb"));
    test::writeBytes(ended + QStringLiteral(".lock"), thisMachine() + '\n');
    test::writeBytes(alive + QStringLiteral(".lock"), thisMachine() + '\n');
    test::writeBytes(unlocked + QStringLiteral("thumb/a.jpg"), "a thumbnail");
    // The lock has to be held before the first WorkFolder is created, because that is when
    // leftovers are looked for. The descriptor stays in scope until the end of the test, so the
    // lock lasts through the checks.
    const FileDescriptor held(
        ::open(QFile::encodeName(alive + QStringLiteral(".lock")).constData(), O_RDWR | O_CLOEXEC));
    ASSERT_TRUE(held.valid() && takeOwnerLock(held.get()));
    WorkFolder first(QStringLiteral("editor"));
    // A second folder for the same use in the same process must still be a different one.
    WorkFolder second(QStringLiteral("editor"));
    WorkFolder print(QStringLiteral("print"));
    EXPECT_NE(first.path(), second.path());
    EXPECT_NE(first.path(), print.path());
    // Folders lie side by side under one root, and each accepts only its own content.
    EXPECT_FALSE(first.contains(second.path() + QStringLiteral("a.jpg")));
    EXPECT_FALSE(QFileInfo::exists(ended));
    EXPECT_TRUE(QFileInfo::exists(alive + QStringLiteral(".lock")));
    // The file inside is compared as well, since a folder could survive with its content gone.
    EXPECT_EQ(test::readBytes(unlocked + QStringLiteral("thumb/a.jpg")), QByteArray("a thumbnail"));
    // No WorkFolder object owns these two, so the test removes them itself to keep them from later
    // tests.
    QDir(alive).removeRecursively();
    QDir(unlocked).removeRecursively();
    // A subfolder name that would lead out of the work folder is refused.
    EXPECT_THROW(first.subFolder(QStringLiteral("../escape")), FileError);
}

TEST(WorkFolder, AFolderWhoseRunHoldsItStaysWhateverItsName)
{
    // A live run whose process id means nothing here (another machine on a
    // network home, or a reused id): its folder carries a dead id, and its
    // lock is held all the same.
    const QString root = Folders::instance().workDir() + QStringLiteral("work/");
    WorkFolder live(QStringLiteral("editor"));
    test::writeBytes(live.path() + QStringLiteral("a.jpg"), "in use");
    const QString elsewhere = root + QStringLiteral("editor-999999998-abcdef/");
    // A rename does not disturb a file that is open, so the lock stays in force while the folder's
    // name now points to a run that does not exist.
    ASSERT_TRUE(QDir().rename(live.path(), elsewhere));
    {
        // Creating another folder triggers the search for leftovers. The block ends before the
        // next check, so that the removal of this folder is covered too.
        WorkFolder next(QStringLiteral("editor"));
        EXPECT_EQ(test::readBytes(elsewhere + QStringLiteral("a.jpg")), QByteArray("in use"));
        EXPECT_TRUE(next.isEmpty());
    }
    EXPECT_TRUE(QFileInfo::exists(elsewhere + QStringLiteral("a.jpg")));
    // Moved back to the path that live knows, so that its destructor finds the folder and removes
    // it.
    ASSERT_TRUE(QDir().rename(elsewhere, live.path()));
}

} // namespace
} // namespace vx
