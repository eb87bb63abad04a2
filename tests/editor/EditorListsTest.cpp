/*
 * Checks the list of recently used paths and the thumbnail model of the editor. The list tests
 * write to a history file in a folder of their own and read back through entries(), so adding,
 * ordering and escaping are tested together. The model test writes real pictures, opens their
 * folder in a session, reloads the model from it and compares row by row with the session's items.
 */
#include "editor/EditorLists.h"

#include "EditorFixtures.h"
#include "common/Folders.h"

#include <gtest/gtest.h>

namespace {

using vx::RecentList;
using namespace vx::test;

TEST(RecentList, ShortensLongPaths)
{
    // 11 + 44 = 55 characters come back unchanged, while the 20 + 31 + 6 = 57 below are shortened,
    // so the two bracket the limit.
    const QString at55 = "/home/anna/" + QString(44, 'x');
    ASSERT_EQ(at55.size(), 55);
    EXPECT_EQ(RecentList::shortenPath(at55), at55);
    const QString at56 = "/home/anna/Pictures/" + QString(31, 'y') + "/a.jpg";
    ASSERT_EQ(at56.size(), 57);
    EXPECT_EQ(RecentList::shortenPath(at56), "/home/...../a.jpg");
    // With a trailing slash nothing follows the last separator, so "holiday" is dropped too.
    EXPECT_EQ(RecentList::shortenPath("/media/" + QString(60, 'z') + "/holiday/"), "/media/...../");
}

TEST(RecentList, KeepsTenNewestOnTopAndMovesARepeat)
{
    const QString dir = freshDir("recent");
    RecentList list(dir + "history1.ini");
    EXPECT_TRUE(list.entries().isEmpty());
    for (int i = 1; i <= 12; ++i) {
        list.add(QStringLiteral("/p/%1.jpg").arg(i));
    }
    QList<RecentList::Entry> entries = list.entries();
    ASSERT_EQ(entries.size(), 10);
    EXPECT_EQ(entries.first().full, "/p/12.jpg");
    EXPECT_EQ(entries.last().full, "/p/3.jpg");
    // A repeat moves up instead of being added twice: 12, 11, 10, 9, 8, 7, 6 becomes 7, 12, 11,
    // 10, 9, 8, 6, and 3 stays last.
    list.add("/p/7.jpg");
    entries = list.entries();
    ASSERT_EQ(entries.size(), 10);
    EXPECT_EQ(entries[0].full, "/p/7.jpg");
    EXPECT_EQ(entries[1].full, "/p/12.jpg");
    EXPECT_EQ(entries[5].full, "/p/8.jpg");
    EXPECT_EQ(entries[6].full, "/p/6.jpg");
    EXPECT_EQ(fileBytes(dir + "history1.ini").split('\n').first(), QByteArray("/p/7.jpg|/p/7.jpg"));
}

TEST(RecentList, NamesWithSeparatorsAndMarkupComeBackWhole)
{
    const QString dir = freshDir("recent-odd");
    RecentList list(dir + "history2.ini");
    // The "|" also separates the two fields of a history line, so it must survive being written
    // and read.
    const QString odd = "/p/a|b>c\"d<b>x</b>.jpg";
    const QString longOdd = "/p/" + QString(50, 'q') + "/x|y.jpg";
    list.add(odd);
    list.add(longOdd);
    const QList<RecentList::Entry> entries = list.entries();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].full, longOdd);
    EXPECT_EQ(entries[0].shortened, "/p/...../x|y.jpg");
    EXPECT_EQ(entries[1].full, odd);
}

TEST(RecentList, InstalledExamplesAreNotRecorded)
{
    const QString dir = freshDir("recent-examples");
    RecentList list(dir + "history2.ini");
    list.add(vx::Folders::instance().programDir() + "examples/");
    list.add(vx::Folders::instance().programDir() + "examples/a.jpg");
    EXPECT_TRUE(list.entries().isEmpty());
}

TEST(ThumbnailListModel, ShowsNamesAsPlainTextWithTheirThumbnails)
{
    const QString dir = freshDir("model");
    const QStringList names { "a>b.jpg", "c\"d.jpg", "e|f.jpg", "<b>bold<i>.jpg", "g&amp;.jpg" };
    for (const QString& name : names) {
        writeEditorPicture(dir + name);
    }
    vx::EditorSession session;
    ASSERT_EQ(session.openFolder(dir), 5);
    vx::ThumbnailListModel model(session);
    model.reload();
    ASSERT_EQ(model.rowCount(), 5);
    QStringList shown;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex at = model.index(row);
        shown << at.data(Qt::DisplayRole).toString();
        // Row numbers must match indexes into the session's items.
        const vx::EditorItem& item = session.items()[size_t(row)];
        EXPECT_EQ(at.data(vx::ThumbnailListModel::SourcePathRole).toString(), item.sourcePath);
        EXPECT_EQ(at.data(vx::ThumbnailListModel::WorkCopyPathRole).toString(), item.workCopyPath);
        // The source pictures are only 32 pixels high.
        EXPECT_EQ(at.data(Qt::DecorationRole).value<QPixmap>().height(), 70);
        EXPECT_EQ(QFileInfo(item.sourcePath).fileName(), shown.last());
    }
    QStringList expected = names;
    // Sorting both sides leaves the folder's listing order untested.
    std::sort(expected.begin(), expected.end());
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, expected);
}

} // namespace
