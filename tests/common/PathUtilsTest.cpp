/*
 * Checks the path helpers: slashes at the end, plain names, masks, lookup without regard to case,
 * and deletion that must stay inside its folder. Name and mask rules are tables of text that need
 * no files. The lookup, listing and deletion tests build small trees in fresh folders and then
 * look at what is left on disk. Many cases turn on symbolic links, where the link itself and what
 * it leads to must be told apart. The paths from freshDir end in a slash, so chopped(1) gives the
 * same folder without it.
 */
#include "common/PathUtils.h"

#include "support/TestEnv.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace vx {
namespace {

TEST(PathUtilsTest, TrailingSlashHelpers)
{
    // An empty path stays empty; a slash added to it would turn it into the root folder. For the
    // same reason the root keeps its only slash below.
    EXPECT_EQ(withTrailingSlash(""), "");
    EXPECT_EQ(withTrailingSlash("/a/b"), "/a/b/");
    EXPECT_EQ(withTrailingSlash("/a/b/"), "/a/b/");
    EXPECT_EQ(withoutTrailingSlash("/a/b/"), "/a/b");
    EXPECT_EQ(withoutTrailingSlash("/a/b"), "/a/b");
    EXPECT_EQ(withoutTrailingSlash("/"), "/");
    EXPECT_EQ(withoutTrailingSlash(""), "");
}

// A plain name stays within its folder when appended to it. Two dots inside a name, as in "a..b",
// are harmless, but "." and ".." as whole names are refused, and so is a backslash.
TEST(PathUtilsTest, PlainFileNames)
{
    const struct {
        const char* name;
        bool plain;
    } cases[] = {
        { "photo.jpg", true },
        { ".hidden", true },
        { "a..b", true },
        { "", false },
        { ".", false },
        { "..", false },
        { "../x.jpg", false },
        { "sub/x.jpg", false },
        { "c:\\x.jpg", false },
        { "/etc/passwd", false },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isPlainFileName(QString::fromUtf8(c.name)), c.plain) << c.name;
    }
    // Built from a QChar because a C string in the table would end at the NUL.
    EXPECT_FALSE(isPlainFileName(QString("a") + QChar(0) + "b"));
}

// A final ".*" also matches a name without a dot, so "name.*" takes "name" and "*.*" takes
// "README". A "?" stands for exactly one character, and brackets are ordinary characters. For
// "*abd" against "abcabd" the matcher must go back: "ab" fits at the start, fails at "c", and the
// star then has to take in "abc".
TEST(PathUtilsTest, MaskTable)
{
    const struct {
        const char* name;
        const char* mask;
        bool match;
    } cases[] = {
        { "photo.jpg", "*.*", true },
        { "README", "*.*", true },
        { ".hidden", "*.*", true },
        { "README", "*", true },
        { "photo.JPG", "*.jpg", true },
        { "PHOTO.jpg", "photo.*", true },
        { "photo.jpeg", "*.jpg", false },
        { "photo.jpg.bak", "*.jpg", false },
        { "_THUMB12.JPG", "_thumb*.*", true },
        { "_THUMB12", "_THUMB*.*", true },
        { "name", "name.*", true },
        { "thumb_1.jpg", "_THUMB*.*", false },
        { "a1.jpg", "a?.jpg", true },
        { "a12.jpg", "a?.jpg", false },
        { "a.jpg", "a?.jpg", false },
        { "abcabd", "*abd", true },
        { "[x].jpg", "[x].*", true },
        { "x.jpg", "[x].*", false },
        { "ÄPFEL.jpg", "äpfel.JPG", true },
        { "", "*", true },
        { "a", "", false },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(matchesMask(QString::fromUtf8(c.name), QString::fromUtf8(c.mask)), c.match)
            << c.name << " vs " << c.mask;
    }
}

TEST(PathUtilsTest, FilesMatchingMaskListsOnlyFilesSortedWithoutCase)
{
    const QString dir = test::freshDir("mask");
    test::writeFile(dir + "b.JPG");
    test::writeFile(dir + "A.jpg");
    test::writeFile(dir + "c.png");
    test::writeFile(dir + ".d.jpg");
    QDir().mkpath(dir + "folder.jpg");
    QFile::link(dir + "A.jpg", dir + "link.jpg");
    // The link's target doesn't exist, so the link is left out of the result, whereas the link to
    // A.jpg is listed as a file. The folder is left out although its name fits the mask.
    QFile::link(dir + "missing.jpg", dir + "broken.jpg");

    EXPECT_EQ(filesMatchingMask(dir, "*.jpg"), QStringList({ ".d.jpg", "A.jpg", "b.JPG", "link.jpg" }));
    EXPECT_TRUE(filesMatchingMask(dir + "nope/", "*.*").isEmpty());
    // An empty folder name yields nothing rather than the files of the current folder.
    EXPECT_TRUE(filesMatchingMask("", "*.*").isEmpty());
}

// Two of the files differ only in case, so the test needs a file system that tells them apart.
TEST(PathUtilsTest, CaseInsensitiveLookupPrefersExactName)
{
    const QString dir = test::freshDir("lookup");
    test::writeFile(dir + "Photo.JPG");
    test::writeFile(dir + "photo.jpg");
    test::writeFile(dir + "Other.Jpg");

    EXPECT_EQ(findFileCaseInsensitive(dir, "photo.jpg"), dir + "photo.jpg");
    EXPECT_EQ(findFileCaseInsensitive(dir, "Photo.JPG"), dir + "Photo.JPG");
    EXPECT_EQ(findFileCaseInsensitive(dir, "OTHER.JPG"), dir + "Other.Jpg");
    EXPECT_EQ(findFileCaseInsensitive(dir.chopped(1), "other.jpg"), dir + "Other.Jpg");
    EXPECT_TRUE(findFileCaseInsensitive(dir, "none.jpg").isEmpty());
    // This path leads back to the folder itself and so exists, yet it isn't found: the name may
    // not lead out of the folder. The slash is cut off first because fileName() is empty for a
    // path that ends in one.
    EXPECT_TRUE(findFileCaseInsensitive(dir, "../" + QFileInfo(dir.chopped(1)).fileName()).isEmpty());
    EXPECT_TRUE(findFileCaseInsensitive(dir, "..").isEmpty());
}

// FolderNames is built once for a folder and then asked for many names; findFileCaseInsensitive
// serves as the reference for each answer. "PHOTO.jpg" fits two files and neither exactly, so both
// ways must also settle such a tie alike.
TEST(PathUtilsTest, OneListingAnswersLikeTheLookupOfEachName)
{
    const QString dir = test::freshDir("listing");
    test::writeFile(dir + "Photo.JPG");
    test::writeFile(dir + "photo.jpg");
    test::writeFile(dir + "Other.Jpg");
    test::writeFile(dir + "other.JPG");
    test::writeFile(dir + "\u00C4rger.jpg");
    test::writeFile(dir + ".hidden");
    QDir().mkpath(dir + "Sub");
    ASSERT_TRUE(QFile::link(dir + "nowhere", dir + "Dangling.jpg"));
    const FolderNames names(dir);
    // Made from the path without its slash, it must still return paths with the slash between
    // folder and name.
    const FolderNames namesWithoutSlash(dir.chopped(1));
    for (const QString name :
        { "photo.jpg", "Photo.JPG", "PHOTO.jpg", "OTHER.JPG", "other.JPG", "\u00E4rger.JPG", ".HIDDEN", "sub",
            "dangling.JPG", "none.jpg", "..", ".", "../listing", "a/b", "" }) {
        EXPECT_EQ(names.find(name), findFileCaseInsensitive(dir, name)) << name.toStdString();
        EXPECT_EQ(namesWithoutSlash.find(name), findFileCaseInsensitive(dir, name)) << name.toStdString();
    }
    EXPECT_EQ(names.find("Other.jpg"), dir + "Other.Jpg"); // the first in the listing's order
    EXPECT_TRUE(FolderNames("").find("photo.jpg").isEmpty());
    EXPECT_TRUE(FolderNames(dir + "missing/").find("photo.jpg").isEmpty());
}

TEST(PathUtilsTest, DeleteTreeRemovesLinksButNeverFollowsThem)
{
    const QString outside = test::freshDir("outside");
    test::writeFile(outside + "keep.txt");
    test::writeFile(outside + "sub/keep2.txt");

    const QString tree = test::freshDir("tree");
    test::writeFile(tree + "a.txt");
    test::writeFile(tree + "deep/er/b.txt");
    test::writeFile(tree + ".hidden");
    // Following this link would delete the files in the outside folder, so the link has to be
    // removed as an entry of its own.
    ASSERT_TRUE(QFile::link(outside.chopped(1), tree + "deep/linkToOutside"));
    ASSERT_TRUE(QFile::link(outside + "keep.txt", tree + "fileLink"));

    QString error;
    EXPECT_TRUE(deleteTree(tree, &error)) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(tree));
    EXPECT_TRUE(QFileInfo::exists(outside + "keep.txt"));
    EXPECT_TRUE(QFileInfo::exists(outside + "sub/keep2.txt"));
}

TEST(PathUtilsTest, DeleteTreeOnALinkWithTrailingSlashRemovesOnlyTheLink)
{
    const QString outside = test::freshDir("outside");
    test::writeFile(outside + "keep.txt");
    const QString dir = test::freshDir("linkonly");
    ASSERT_TRUE(QFile::link(outside.chopped(1), dir + "link"));

    // With a slash at the end the system resolves the path to the linked folder, so deleteTree
    // must judge the path without it.
    EXPECT_TRUE(deleteTree(dir + "link/"));
    // isSymLink() looks at the link itself; exists() would follow it and also say no for a link
    // left behind whose target is gone.
    EXPECT_FALSE(QFileInfo(dir + "link").isSymLink());
    EXPECT_TRUE(QFileInfo::exists(outside + "keep.txt"));
}

// A folder itself, never what a link leads to; the native and the text form
// answer alike, and a native name that is not UTF-8 is judged too.
TEST(PathUtilsTest, ARealFolderIsNoLinkToOne)
{
    const QString dir = test::freshDir("realfolder");
    ASSERT_TRUE(QDir().mkpath(dir + "folder"));
    test::writeFile(dir + "file.txt");
    ASSERT_TRUE(QFile::link(dir + "folder", dir + "folderLink"));
    ASSERT_TRUE(QFile::link(dir + "file.txt", dir + "fileLink"));
    ASSERT_TRUE(QFile::link(dir + "gone", dir + "danglingLink"));
    ASSERT_TRUE(QDir().mkpath(dir + "folder/inner"));
    const struct {
        const char* name;
        bool real;
    } cases[] = {
        { "folder", true },
        { "folder/inner", true },
        { "folderLink", false },
        { "folderLink/inner", true }, // a link on the way is no link at the end
        { "file.txt", false },
        { "fileLink", false },
        { "danglingLink", false },
        { "missing", false },
    };
    for (const auto& c : cases) {
        const QString path = dir + QString::fromUtf8(c.name);
        EXPECT_EQ(isRealFolder(path), c.real) << c.name;
        EXPECT_EQ(isRealFolder(QFile::encodeName(path)), c.real) << c.name;
    }
    EXPECT_FALSE(isRealFolder(QString()));
    EXPECT_FALSE(isRealFolder(QByteArray()));

    // The byte E9 alone is not valid UTF-8, so this name may not survive a trip through QString.
    // The folder is therefore made with mkdir and asked about in its native form only.
    const QByteArray latin1 = QFile::encodeName(dir) + "caf\xe9";
    ASSERT_EQ(::mkdir(latin1.constData(), 0700), 0);
    EXPECT_TRUE(isRealFolder(latin1));
    ASSERT_EQ(::symlink(latin1.constData(), (latin1 + "-link").constData()), 0);
    EXPECT_FALSE(isRealFolder(latin1 + "-link"));
}

TEST(PathUtilsTest, DeleteTreeEdgeCases)
{
    // Something already missing counts as deleted, while an empty path or the root is refused.
    // "/tmp/.." names the root in a roundabout way and is refused too.
    EXPECT_TRUE(deleteTree(test::freshDir("gone") + "missing"));
    QString error;
    EXPECT_FALSE(deleteTree("", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(deleteTree("/"));
    EXPECT_FALSE(deleteTree("/tmp/.."));

    const QString dir = test::freshDir("single");
    test::writeFile(dir + "f.txt");
    EXPECT_TRUE(deleteTree(dir + "f.txt"));
    EXPECT_FALSE(QFileInfo::exists(dir + "f.txt"));
}

TEST(PathUtilsTest, DeleteTreeReportsWhatCouldNotBeRemoved)
{
    const QString dir = test::freshDir("locked");
    test::writeFile(dir + "tree/locked/f.txt");
    // Removing a file needs write permission on its folder, not on the file, so taking it from
    // "locked" keeps f.txt in place.
    QFile::setPermissions(dir + "tree/locked", QFile::ReadOwner | QFile::ExeOwner);
    QString error;
    const bool ok = deleteTree(dir + "tree", &error);
    // Given back before the checks, so that the folder can be cleared later whatever they find.
    QFile::setPermissions(dir + "tree/locked", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (QFileInfo::exists(dir + "tree/locked/f.txt")) { // not when the tests run as root
        EXPECT_FALSE(ok);
        EXPECT_TRUE(error.contains("f.txt")) << error.toStdString();
    }
}

// The paths are judged after "." and ".." are worked out: "/shows/Show1/.." is the parent itself
// and "/shows/x/../../etc" becomes "/etc". "/showsX/Show1" shows that a shared beginning of the
// text is not enough; the whole folder name must agree.
TEST(PathUtilsTest, DirectChildTable)
{
    const struct {
        const char* parent;
        const char* child;
        bool direct;
    } cases[] = {
        { "/shows/", "/shows/Show1", true },
        { "/shows", "/shows/Show1/", true },
        { "/shows/", "/shows/./Show1", true },
        { "/shows/", "/shows/Show1/sub", false },
        { "/shows/", "/shows/", false },
        { "/shows/", "/shows/.", false },
        { "/shows/", "/shows/Show1/..", false },
        { "/shows/", "/shows/../etc", false },
        { "/shows/", "/shows/x/../../etc", false },
        { "/shows/", "/showsX/Show1", false },
        { "/shows/", "/", false },
        { "", "/shows/Show1", false },
        { "/shows/", "", false },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isDirectChildOf(c.parent, c.child), c.direct) << c.parent << " / " << c.child;
    }
}

TEST(PathUtilsTest, DeleteShowFolderOnlyDeletesADirectChild)
{
    const QString root = test::freshDir("shows");
    test::writeFile(root + "Show1/Pictures.ini");
    test::writeFile(root + "Show2/Pictures.ini");
    const QString outside = test::freshDir("elsewhere");
    test::writeFile(outside + "precious.txt");

    // Each path is the root itself, lies outside it or is more than one level below. "Show2/sub"
    // doesn't exist, and deleteTree would report success for a missing path, so its refusal shows
    // that the place is checked first.
    const QString escapes[] = {
        root,
        root + "Show1/..",
        root + "../" + QFileInfo(outside.chopped(1)).fileName(),
        root + "Show1/../../" + QFileInfo(outside.chopped(1)).fileName(),
        outside,
        root + "Show2/sub",
    };
    for (const QString& path : escapes) {
        QString error;
        EXPECT_FALSE(deleteShowFolder(root, path, &error)) << path.toStdString();
        EXPECT_FALSE(error.isEmpty());
    }
    // A refusal must come before anything is removed, so the files the paths pointed at are still
    // there.
    EXPECT_TRUE(QFileInfo::exists(root + "Show1/Pictures.ini"));
    EXPECT_TRUE(QFileInfo::exists(outside + "precious.txt"));

    EXPECT_TRUE(deleteShowFolder(root, root + "Show1/"));
    EXPECT_FALSE(QFileInfo::exists(root + "Show1"));
    EXPECT_TRUE(QFileInfo::exists(root + "Show2/Pictures.ini"));

    // A show folder that is a link to somewhere else loses only the link.
    ASSERT_TRUE(QFile::link(outside.chopped(1), root + "Linked"));
    // The link is a direct child by its own path, although its target lies elsewhere; the slash at
    // the end must not lead the deletion there.
    EXPECT_TRUE(deleteShowFolder(root, root + "Linked/"));
    EXPECT_FALSE(QFileInfo(root + "Linked").isSymLink());
    EXPECT_TRUE(QFileInfo::exists(outside + "precious.txt"));
}

} // namespace
} // namespace vx
