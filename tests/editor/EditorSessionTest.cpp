/*
 * Follows pictures through an editing session. Opening one makes a working copy and a thumbnail in
 * the session's work folder, commit replaces the working copy and marks the entry as modified, and
 * writeBack carries a modified picture to its source file in that file's own format. Until
 * writeBack runs the source keeps its bytes, so the tests compare files before and after each
 * step. Clearing empties the work folder, and the folder itself goes when the session is
 * destroyed.
 */
#include "editor/EditorSession.h"

#include "EditorFixtures.h"
#include "common/Folders.h"
#include "imaging/PictureFile.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

using vx::EditorSession;
using namespace vx::test;

TEST(EditorSession, OpensEveryPictureKindByContent)
{
    const QString dir = freshDir("session-kinds");
    struct Case {
        const char* name;
        bool bmpUnderJpg;
    };
    // The last entry holds BMP data under a .jpg name, so it opens only if the content decides and
    // not the extension.
    const Case cases[] = { { "photo.jpg", false }, { "photo.JPEG", false }, { "scan.tif", false },
        { "scan.tiff", false }, { "paint.bmp", false }, { "anim.gif", false }, { "renamed.jpg", true } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorSession session;
        const QString path = dir + QString::fromLatin1(c.name);
        if (c.bmpUnderJpg) {
            writeBmpUnderJpgName(path);
        } else {
            writeEditorPicture(path);
        }
        QString error;
        ASSERT_TRUE(session.openPicture(path, &error)) << error.toStdString();
        ASSERT_EQ(session.count(), 1);
        const vx::EditorItem& item = session.items()[0];
        EXPECT_EQ(item.sourcePath, path);
        EXPECT_EQ(item.displayName, QString::fromLatin1(c.name));
        EXPECT_TRUE(item.workCopyPath.startsWith(session.copiesFolder()));
        EXPECT_FALSE(item.modified);
        const QImage copy = session.loadWorkCopy(0);
        EXPECT_EQ(copy.size(), QSize(48, 32));
        // The wide tolerance of 24 leaves room for JPEG, which does not keep colours exactly.
        EXPECT_TRUE(near(copy.pixel(40, 28), qRgb(40, 160, 90), 24));
        // Thumbnails are 70 pixels high even for this picture of only 32, so small pictures are
        // enlarged.
        EXPECT_EQ(QImage(item.thumbPath).height(), 70);
    }
}

TEST(EditorSession, RefusesWhatItCannotReadWithAReason)
{
    const QString dir = freshDir("session-bad");
    EditorSession session;
    QString error;
    EXPECT_FALSE(session.openPicture(writeOversizedBmp(dir + "huge.bmp"), &error));
    EXPECT_FALSE(error.isEmpty());
    writeFile(dir + "broken.jpg", "not a picture at all");
    // Emptied first, or the text left by the previous refusal would satisfy the next check.
    error.clear();
    EXPECT_FALSE(session.openPicture(dir + "broken.jpg", &error));
    EXPECT_FALSE(error.isEmpty());
    editorPattern().save(dir + "a.webp", "PNG");
    EXPECT_FALSE(session.openPicture(dir + "a.webp", &error));
    EXPECT_EQ(session.count(), 0);
}

TEST(EditorSession, KnowsItsOwnWorkFolder)
{
    EditorSession session;
    const QString docs = freshDir("session-docs");
    EXPECT_FALSE(session.isInsideWorkArea(docs + "a.jpg"));
    EXPECT_TRUE(session.isInsideWorkArea(session.copiesFolder() + "a.jpg"));
    EXPECT_TRUE(session.isInsideWorkArea(session.workFolder()));
    // Another editor's folder, and a path that climbs back into ours.
    const QString other = vx::Folders::instance().workDir() + "work/editor-1-abc/";
    QDir().mkpath(other);
    // The area is wider than this session's own workFolder(): a sibling editor folder counts as
    // inside too.
    EXPECT_TRUE(session.isInsideWorkArea(other + "b.jpg"));
    // The text begins with docs, which on its own counts as outside, so a plain comparison of
    // prefixes would get this wrong. The .. has to be resolved first.
    EXPECT_TRUE(session.isInsideWorkArea(docs + "../work/work/x/c.jpg"));
}

TEST(EditorSession, OpensAFolderInNameOrderAndStopsWhenAsked)
{
    const QString dir = freshDir("session-folder");
    for (const char* name : { "b10.jpg", "b2.tif", "b1.bmp", "notes.txt", "c.gif", "bad.jpg" }) {
        if (QString::fromLatin1(name) == QLatin1String("notes.txt")) {
            writeFile(dir + name, "text");
        } else if (QString::fromLatin1(name) == QLatin1String("bad.jpg")) {
            writeFile(dir + name, "broken");
        } else {
            writeEditorPicture(dir + name);
        }
    }
    EditorSession session;
    QStringList seen;
    EXPECT_EQ(session.openFolder(dir,
                  [&](int done, int total, const QString& name) {
                      // The total covers bad.jpg, which has a picture's name, but not notes.txt.
                      // done is the number of files handled before this one, so it starts at 0 and
                      // equals the size of seen before the name is added.
                      EXPECT_EQ(total, 5);
                      EXPECT_EQ(done, seen.size());
                      seen << name;
                      return true;
                  }),
        5);
    // Numbers in names are compared by value, so b2 comes before b10.
    EXPECT_EQ(seen, QStringList({ "b1.bmp", "b2.tif", "b10.jpg", "bad.jpg", "c.gif" }));
    QStringList listed;
    for (const vx::EditorItem& item : session.items()) {
        listed << item.displayName;
    }
    // The unreadable picture gets no entry.
    EXPECT_EQ(listed, QStringList({ "b1.bmp", "b2.tif", "b10.jpg", "c.gif" }));

    // Stopping after two keeps the two.
    EXPECT_EQ(session.openFolder(dir, [](int done, int, const QString&) { return done < 2; }), 5);
    // The callback agrees at done 0 and 1 and refuses at 2, so two pictures were opened, while the
    // return value is still the 5 found. The four entries of the first run are gone: opening a
    // folder with pictures replaces the list.
    EXPECT_EQ(session.count(), 2);

    // A folder without pictures changes nothing.
    const QString empty = freshDir("session-folder-empty");
    writeFile(empty + "a.txt", "x");
    EXPECT_EQ(session.openFolder(empty), 0);
    EXPECT_EQ(session.count(), 2);
}

TEST(EditorSession, UnchangedPicturesKeepTheirBytesChangedOnesAreWrittenInTheirOwnFormat)
{
    const QString dir = freshDir("session-writeback");
    struct Case {
        const char* name;
        vx::PictureFormat format;
    };
    const Case cases[] = { { "a.jpg", vx::PictureFormat::Jpeg }, { "b.JPEG", vx::PictureFormat::Jpeg },
        { "c.tif", vx::PictureFormat::Tiff }, { "d.tiff", vx::PictureFormat::Tiff },
        { "e.bmp", vx::PictureFormat::Bmp }, { "f.gif", vx::PictureFormat::Gif },
        // A name that merely holds a marker is still written to itself.
        { "g_jpeg_ff.jpg", vx::PictureFormat::Jpeg }, { "h_tif_ff.jpg", vx::PictureFormat::Jpeg } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = writeEditorPicture(dir + QString::fromLatin1(c.name));
        const QByteArray before = fileBytes(path);
        const QStringList filesBefore = QDir(dir).entryList(QDir::Files);

        EditorSession session;
        ASSERT_TRUE(session.openPicture(path));
        QString error;
        // Writing back an unmodified picture counts as success although nothing is written.
        EXPECT_TRUE(session.writeBack(0, &error));
        EXPECT_EQ(fileBytes(path), before) << "an unchanged picture is not re-encoded";

        // Remembered because commit must give the thumbnail a new path instead of reusing the old
        // one.
        const QString oldThumb = session.items()[0].thumbPath;
        ASSERT_TRUE(session.commit(0, editorPattern(QColor(200, 40, 40))));
        EXPECT_TRUE(session.items()[0].modified);
        EXPECT_TRUE(session.anyModified());
        EXPECT_NE(session.items()[0].thumbPath, oldThumb);
        EXPECT_TRUE(vx::isBitmapFile(session.items()[0].workCopyPath));
        // The working copy is a bitmap, so a tolerance of 2 is enough here. After writing back,
        // the check allows 16, since the source may be a JPEG.
        EXPECT_TRUE(near(session.loadWorkCopy(0).pixel(40, 28), qRgb(200, 40, 40), 2));
        EXPECT_EQ(fileBytes(path), before) << "a change stays in the working copy until written back";

        ASSERT_TRUE(session.writeBack(0, &error)) << error.toStdString();
        EXPECT_FALSE(session.items()[0].modified);
        // Reads the format from the file's content, so a bitmap saved under the old name would be
        // noticed.
        EXPECT_EQ(vx::sniffPictureFormat(path), c.format);
        EXPECT_TRUE(near(vx::loadPicture(path).pixel(40, 28), qRgb(200, 40, 40), 16));
        EXPECT_EQ(QDir(dir).entryList(QDir::Files), filesBefore) << "no other file was written";
    }
}

TEST(EditorSession, AFailedWriteBackIsReportedAndKeepsTheChange)
{
    const QString dir = freshDir("session-failure");
    const QString path = writeEditorPicture(dir + "a.jpg");
    EditorSession session;
    ASSERT_TRUE(session.openPicture(path));
    ASSERT_TRUE(session.commit(0, editorPattern(Qt::blue)));
    // The source's place is taken by a folder: the picture cannot be written there.
    QFile::remove(path);
    // A folder with the picture's own name makes the write fail.
    QDir().mkpath(path);
    QString error;
    EXPECT_FALSE(session.writeBack(0, &error));
    EXPECT_FALSE(error.isEmpty());
    // The entry stays modified after the failure, so the change still counts as unsaved and
    // writing back can be tried again.
    EXPECT_TRUE(session.items()[0].modified);
    EXPECT_TRUE(QFileInfo(path).isDir());
}

TEST(EditorSession, ClearingLeavesNothingInTheWorkFolderAndTheFolderGoesWithTheSession)
{
    const QString dir = freshDir("session-clear");
    // Declared outside the inner block so that the path can still be checked after the session has
    // been destroyed.
    QString folder;
    {
        EditorSession session;
        folder = session.workFolder();
        ASSERT_TRUE(session.openPicture(writeEditorPicture(dir + "a.jpg")));
        ASSERT_TRUE(session.commit(0, editorPattern(Qt::blue)));
        EXPECT_FALSE(session.workFolderIsEmpty());
        session.clear();
        EXPECT_EQ(session.count(), 0);
        EXPECT_TRUE(session.workFolderIsEmpty());
        // Looks into the folder independently of the session's own answer on the line above.
        EXPECT_TRUE(vx::test::workFolderHoldsNothing(folder));
        // It opens again after a clear-up.
        ASSERT_TRUE(session.openPicture(dir + "a.jpg"));
    }
    // The session was destroyed with a picture open again, so its folder must go even when it is
    // not empty.
    EXPECT_FALSE(QFileInfo::exists(folder));
    // Never below the data folder, which backups take in whole.
    EXPECT_FALSE(folder.startsWith(vx::Folders::instance().appDataDir()));
}

} // namespace
