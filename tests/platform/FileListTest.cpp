/*
 * Checks a recursive file search on a real folder tree: which files match, in what order they
 * come, and that symbolic links to folders are not followed. The order matters to the assertion,
 * since the whole list is compared.
 */
#include "platform/FileList.h"

#include "support/TestEnv.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace vx {
namespace {

TEST(FileListTest, ExtensionsInListOrderThenSubFoldersDepthFirst)
{
    const QString outside = test::freshDir("outside");
    test::writeFile(outside + "foreign.jpg");
    const QString root = test::freshDir("tree");
    for (const char* name : { "b.JPG", "a.jpg", "c.png", "d.gif", "noext", ".hidden/x.jpg", "sub2/z.jpg",
             "Sub1/y.png", "Sub1/deep/w.jpg", "Sub1/v.Jpg", "e.jpg.txt" }) {
        test::writeFile(root + name);
    }
    // A folder whose name matches an extension must not be listed as a file.
    QDir().mkpath(root + "folder.jpg");
    // This link leads back to the root, so following it would never end.
    ASSERT_TRUE(QFile::link(root.chopped(1), root + "Sub1/loop"));
    ASSERT_TRUE(QFile::link(outside.chopped(1), root + "outlink"));

    // Matches are appended; entries already in the list stay.
    QStringList result = { "kept" };
    ListFilesByExtensions(root.chopped(1), result, { "jpg", "png" });

    // Within a folder, jpg files precede png files and case is ignored, so a.jpg comes before
    // b.JPG.
    EXPECT_EQ(result,
        QStringList({
            "kept",
            root + "a.jpg",
            root + "b.JPG",
            root + "c.png",
            root + "Sub1/v.Jpg",
            root + "Sub1/y.png",
            root + "Sub1/deep/w.jpg",
            root + "sub2/z.jpg",
        }));
}

TEST(FileListTest, NothingForAMissingFolderOrNoExtensions)
{
    QStringList result;
    ListFilesByExtensions(test::freshDir("x") + "missing", result, { "jpg" });
    ListFilesByExtensions("", result, { "jpg" });
    const QString root = test::freshDir("noext");
    test::writeFile(root + "a.jpg");
    ListFilesByExtensions(root, result, {});
    EXPECT_TRUE(result.isEmpty());
}

} // namespace
} // namespace vx
