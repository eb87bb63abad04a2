// Pictures whose names take (nearly) every byte a file name may have are
// edited, printed and mailed like any others: every copy and thumbnail the
// editor makes of them gets a name the disk takes, and the print module finds
// the working copies by the names it is handed.
#include "editor/EditorSession.h"

#include "EditorFixtures.h"
#include "imaging/PictureFile.h"
#include "imaging/WorkCopies.h"
#include "printing/PrintPicture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTransform>

#include <gtest/gtest.h>

namespace {

using vx::EditorSession;
using namespace vx::test;

qsizetype bytesOf(const QString& name)
{
    return QFile::encodeName(name).size();
}

TEST(LongPictureNames, TheEditorOpensChangesAndSavesThem)
{
    const QString dir = freshDir("long-names");
    const QString other = freshDir("long-names-again");
    // Every kind the editor keeps a marked working copy of, and a JPEG.
    const QStringList names { QString(251, u'j') + ".jpg", QString(250, u'p') + ".png",
        QString(250, u't') + ".tiff", QString(125, QChar(0xE4)) + ".gif", QString(250, u'e') + ".jpeg",
        QString(251, u'b') + ".bmp" };
    const auto write = [](const QString& path) {
        if (path.endsWith(".png")) {
            EXPECT_TRUE(editorPattern().save(path, "PNG"));
            return path;
        }
        return writeEditorPicture(path);
    };
    QStringList paths;
    for (const QString& name : names) {
        ASSERT_LE(bytesOf(name), 255);
        ASSERT_GE(bytesOf(name), 254);
        paths << write(dir + name);
    }
    // The same long names once more, from another folder: numbered copies.
    paths << write(other + names[0]) << write(other + names[1]);

    EditorSession session;
    ASSERT_EQ(session.openPictures(paths), paths.size());
    ASSERT_EQ(session.count(), paths.size());
    QSet<QString> copies;
    for (int i = 0; i < session.count(); ++i) {
        const vx::EditorItem& item = session.items()[size_t(i)];
        SCOPED_TRACE(item.displayName.left(8).toStdString());
        EXPECT_EQ(item.sourcePath, paths[i]);
        EXPECT_EQ(item.displayName, QFileInfo(paths[i]).fileName());
        const QString copyName = QFileInfo(item.workCopyPath).fileName();
        EXPECT_LE(bytesOf(copyName), 255);
        EXPECT_TRUE(copyName.endsWith(".jpg"));
        EXPECT_EQ(session.loadWorkCopy(i).size(), QSize(48, 32));
        EXPECT_LE(bytesOf(QFileInfo(item.thumbPath).fileName()), 255);
        EXPECT_EQ(QImage(item.thumbPath).height(), 70);
        copies.insert(copyName.toCaseFolded());
        if (i < names.size()) {
            // The print module is handed the display name and finds the copy by it.
            EXPECT_EQ(vx::workingCopyName(item.displayName), copyName);
        }
    }
    EXPECT_EQ(copies.size(), session.count()) << "every picture has a working copy of its own";

    // A change gets a new thumbnail and reaches the long-named source.
    for (int i : { 1, 5 }) {
        SCOPED_TRACE(i);
        const QImage turned = session.loadWorkCopy(i).transformed(QTransform().rotate(90));
        const QString before = session.items()[size_t(i)].thumbPath;
        QString error;
        ASSERT_TRUE(session.commit(i, turned, &error)) << error.toStdString();
        EXPECT_NE(session.items()[size_t(i)].thumbPath, before);
        EXPECT_EQ(QImage(session.items()[size_t(i)].thumbPath).height(), 70);
        ASSERT_TRUE(session.writeBack(i, &error)) << error.toStdString();
        EXPECT_EQ(vx::loadPicture(paths[i]).size(), QSize(32, 48));
    }
}

} // namespace
