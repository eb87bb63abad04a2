/*
 * Checks that gallery settings survive the way through INI files. Loading takes the show's own
 * file if it exists, else Gallery.ini in the program folder, else the built-in defaults; saving
 * writes the SETTINGS section and leaves other sections alone. Each test that touches the disk
 * works in a folder from freshDir, which stands for both the show's and the program's folder. An
 * output path that is still empty after loading is filled in by a separate call.
 */
#include "gallery/GallerySettings.h"

#include "GalleryFixtures.h"
#include "common/IniFile.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

using test::freshDir;
using test::readText;

TEST(GallerySettings, MissingFilesGiveTheDefaults)
{
    const QString dir = freshDir(QStringLiteral("settings"));
    const GallerySettings s = LoadGallerySettings(dir + QStringLiteral("Gallery_x.ini"), dir);
    EXPECT_EQ(s, GallerySettings {});
    // The values are also spelled out one by one, since the comparison above would still hold if a
    // default itself were changed.
    EXPECT_EQ(s.SmallPicX, 80);
    EXPECT_EQ(s.LargePicX, 250);
    EXPECT_EQ(s.Compression, 80);
    EXPECT_EQ(s.PicProRow, 4);
    EXPECT_EQ(s.BKGColor, 0xFFFFFFu);
    EXPECT_EQ(s.TextColor, 0u);
    EXPECT_TRUE(s.OutputPath.isEmpty());
    EXPECT_EQ(s.Buttons, 0);
    EXPECT_FALSE(s.TextVisible);
    EXPECT_FALSE(s.FilenameVisible);
    EXPECT_TRUE(s.ShapeVisible);
}

TEST(GallerySettings, MissingSettingsFileFallsBackToTheProgramFoldersFile)
{
    const QString dir = freshDir(QStringLiteral("settings"));
    TIniFile defaults(dir + QStringLiteral("Gallery.ini"));
    defaults.WriteString(QStringLiteral("SETTINGS"), QStringLiteral("PicProRow"), QStringLiteral("6"));
    defaults.WriteString(QStringLiteral("SETTINGS"), QStringLiteral("ShapeVisible"), QStringLiteral("false"));
    const GallerySettings fromDefaults = LoadGallerySettings(dir + QStringLiteral("Gallery_x.ini"), dir);
    EXPECT_EQ(fromDefaults.PicProRow, 6);
    EXPECT_FALSE(fromDefaults.ShapeVisible);

    // Once the show's own file exists, the program folder's file is not read.
    TIniFile own(dir + QStringLiteral("Gallery_x.ini"));
    own.WriteString(QStringLiteral("SETTINGS"), QStringLiteral("SmallPicX"), QStringLiteral("100"));
    const GallerySettings fromOwn = LoadGallerySettings(dir + QStringLiteral("Gallery_x.ini"), dir);
    EXPECT_EQ(fromOwn.SmallPicX, 100);
    // The choice is made for the whole file, not key by key: PicProRow is missing from the show's
    // file and goes back to 4, not to the 6 in Gallery.ini.
    EXPECT_EQ(fromOwn.PicProRow, 4);
    EXPECT_TRUE(fromOwn.ShapeVisible);
}

// Upper and lower case do not matter. ShapeVisible is on by default, so "yes" or "1" must really
// switch it off and not count as a missing value.
TEST(GallerySettings, FlagsAreTrueOnlyForTheWordTrue)
{
    const struct {
        const char* text;
        bool expected;
    } cases[] = { { "TRUE", true }, { "true", true }, { "True", true }, { "FALSE", false }, { "1", false },
        { "yes", false }, { "", false } };
    const QString dir = freshDir(QStringLiteral("settings"));
    const QString file = dir + QStringLiteral("Gallery_x.ini");
    for (const auto& c : cases) {
        TIniFile ini(file);
        for (const char* key : { "TextVisible", "FilenameVisible", "ShapeVisible" }) {
            ini.WriteString(QStringLiteral("SETTINGS"), QLatin1String(key), QLatin1String(c.text));
        }
        const GallerySettings s = LoadGallerySettings(file, dir);
        EXPECT_EQ(s.TextVisible, c.expected) << c.text;
        EXPECT_EQ(s.FilenameVisible, c.expected) << c.text;
        EXPECT_EQ(s.ShapeVisible, c.expected) << c.text;
    }
}

TEST(GallerySettings, SavedFileReadsBackUnchangedAndKeepsOtherKeys)
{
    const QString dir = freshDir(QStringLiteral("settings"));
    const QString file = dir + QStringLiteral("Gallery_show.ini");
    TIniFile ini(file);
    // An entry outside the SETTINGS section, there to show that saving updates the file and does
    // not replace it.
    ini.WriteString(QStringLiteral("FTP"), QStringLiteral("Host"), QStringLiteral("ftp.example.org"));

    GallerySettings s;
    // Each value differs from its default, so a field that is not saved or not loaded makes the
    // comparison below fail.
    s.SmallPicX = 120;
    s.LargePicX = 640;
    s.Compression = 70;
    s.PicProRow = 3;
    s.BKGColor = 0x00336699;
    s.TextColor = 0x00FFFFFF;
    s.OutputPath = QStringLiteral("/home/user/Web Gallery");
    s.Buttons = 2;
    s.TextVisible = true;
    s.FilenameVisible = true;
    s.ShapeVisible = false;
    ASSERT_TRUE(SaveGallerySettings(file, s));

    GallerySettings expected = s;
    // The path is saved with a closing slash, so it is the one field that does not come back as it
    // was set.
    expected.OutputPath += QLatin1Char('/');
    const GallerySettings loaded = LoadGallerySettings(file, dir);
    EXPECT_EQ(loaded, expected);
    // This ini object was opened before the save and must still see what the save wrote.
    EXPECT_EQ(ini.ReadString(QStringLiteral("FTP"), QStringLiteral("Host"), QString()), u"ftp.example.org");
    EXPECT_EQ(ini.ReadString(QStringLiteral("SETTINGS"), QStringLiteral("OutputPath"), QString()),
        u"/home/user/Web Gallery/");
    EXPECT_EQ(ini.ReadString(QStringLiteral("SETTINGS"), QStringLiteral("TextVisible"), QString()), u"TRUE");
    EXPECT_EQ(
        ini.ReadString(QStringLiteral("SETTINGS"), QStringLiteral("ShapeVisible"), QString()), u"FALSE");
    // Colours are stored as decimal numbers: 0x00336699 is written as 3368601.
    EXPECT_EQ(ini.ReadString(QStringLiteral("SETTINGS"), QStringLiteral("BKGColor"), QString()),
        QString::number(0x00336699));

    // The next opening writes the same file again.
    const QString first = readText(file);
    // The loaded path already ends in a slash and must not get a second one, or the file would
    // change with every opening.
    ASSERT_TRUE(SaveGallerySettings(file, loaded));
    EXPECT_EQ(readText(file), first);
}

TEST(GallerySettings, SavingIntoAMissingFolderReportsTheError)
{
    const QString dir = freshDir(QStringLiteral("settings"));
    QString error;
    // The folder is not created on the way; the caller gets false and a reason. The error argument
    // can be left out, as the saves above do.
    EXPECT_FALSE(
        SaveGallerySettings(dir + QStringLiteral("missing/Gallery_x.ini"), GallerySettings {}, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(GallerySettings, EmptyOutputPathBecomesTheDocumentsGalleryFolder)
{
    GallerySettings s;
    ApplyDefaultOutputPath(s, QStringLiteral("/home/user/Documents/"));
    EXPECT_EQ(s.OutputPath, u"/home/user/Documents/HTML-Gallery/");
    s.OutputPath = QStringLiteral("/srv/www");
    ApplyDefaultOutputPath(s, QStringLiteral("/home/user/Documents/"));
    // A path that is already set is kept and gains only the closing slash; no gallery folder is
    // added to it.
    EXPECT_EQ(s.OutputPath, u"/srv/www/");
}

} // namespace
} // namespace vx
