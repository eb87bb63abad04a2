/*
 * Checks how the text files of a show folder are read and written: the picture list, the title,
 * the effect options and the player settings. Tests of writing save an object and compare the
 * bytes or keys in the file; tests of reading put raw text there and compare the loaded object.
 * Round trips do both, so that what is saved also loads as the same values. The tests share a
 * fixture that gives them an empty folder and English as the language, since default effect names
 * depend on it. Later tests cover files in the Windows form, unreadable files and failed writes.
 */
#include "show/ShowFiles.h"

#include "common/FileError.h"
#include "common/IniFile.h"
#include "common/Language.h"
#include "show/WindowsShowFiles.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <unistd.h>

namespace vx {
namespace {

// GoogleTest builds a new fixture object for each test, so no files carry over from one test to
// the next. The language outlives the object, which is why it is saved and put back by hand.
class ShowFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Must come before the language is set, or TearDown would put back English instead of what
        // was there.
        m_savedLanguage = CurrentLanguage();
        SetCurrentLanguage(kEnglish);
    }
    void TearDown() override { SetCurrentLanguage(m_savedLanguage); }

    // File names are appended to this without a separator, so the path has to end in a slash.
    QString folder = test::freshDir("showfiles");
    QString m_savedLanguage;
};

// The first run of bars after the name is one separator, however long, and later bars belong to
// the caption: "beach.jpg|50 % | more|" gives the caption "50 % | more|", its last bar included.
// Bars before the name are skipped and do not make an empty name. Blanks around both parts are
// trimmed.
TEST_F(ShowFilesTest, PictureLinesSplitAtTheFirstRunOfBars)
{
    struct Case {
        QString line;
        QString fileName;
        QString caption;
    };
    const Case cases[] = {
        { "beach.jpg|At the sea", "beach.jpg", "At the sea" },
        { "beach.jpg", "beach.jpg", "" },
        { "beach.jpg|", "beach.jpg", "" },
        { "  beach.jpg  |  At the sea  ", "beach.jpg", "At the sea" },
        { "beach.jpg|||At the sea", "beach.jpg", "At the sea" },
        { "beach.jpg|50 % | more|", "beach.jpg", "50 % | more|" },
        { "|beach.jpg|At the sea", "beach.jpg", "At the sea" },
        { "", "", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        const PictureLine line = PictureLine::parse(c.line);
        EXPECT_EQ(line.fileName, c.fileName);
        EXPECT_EQ(line.caption, c.caption);
    }
}

TEST_F(ShowFilesTest, EveryCaptionReadsBackAndPlainOnesAreWrittenUnchanged)
{
    struct Case {
        QString caption;
        QString stored; // what follows "name|" in the file
    };
    // In the case of "end", a backslash, a line feed and "next", the line feed becomes backslash
    // and n, so the real backslash before it is doubled: three backslashes and an n are stored. A
    // single backslash at the very end has nothing after it to be confused with and stays single.
    const Case cases[] = {
        // Plain captions keep the format of the Windows versions byte for byte.
        { "At the sea", "At the sea" },
        { "C:\\temp\\ x", "C:\\temp\\ x" },
        { "a | b", "a | b" },
        { "Grüße aus Köln €", "Grüße aus Köln €" },
        // Line breaks become backslash and letter.
        { "one\r\ntwo", "one\\r\\ntwo" },
        { "one\ntwo", "one\\ntwo" },
        { "one\rtwo", "one\\rtwo" },
        // A backslash that would be read as the start of one is doubled.
        { "C:\\new\\raw", "C:\\\\new\\\\raw" },
        { "end\\\nnext", "end\\\\\\nnext" },
        { "\\\\n", "\\\\\\\\n" },
        { "tail\\", "tail\\" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption.toStdString());
        const PictureLine line { "p.jpg", c.caption };
        EXPECT_EQ(line.format(), "p.jpg|" + c.stored);
        EXPECT_EQ(PictureLine::parse(line.format()).caption, c.caption);
    }
}

TEST_F(ShowFilesTest, PicturesFileRoundTripsAndAMissingListIsAnError)
{
    // The folder is still empty here. A missing picture list throws, whereas missing title or
    // options files give an empty optional and missing settings give defaults.
    EXPECT_THROW(PicturesFile::load(folder), FileError);

    PicturesFile file;
    file.lines = { { "a.jpg", "first|with bar" }, { "b.jpg", "" }, { "c.jpg", "two\r\nlines" } };
    file.save(folder);
    // The bar is written even for an empty caption, as in "b.jpg|". The caption's CR and LF are
    // stored as letters, so each picture keeps to one line of the file.
    EXPECT_EQ(test::readRaw(folder + "Pictures.ini"), "a.jpg|first|with bar\nb.jpg|\nc.jpg|two\\r\\nlines\n");

    const PicturesFile back = PicturesFile::load(folder);
    // An ASSERT, because the loop below indexes three lines and must not run on a shorter list.
    ASSERT_EQ(back.lines.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(back.lines[i].fileName, file.lines[i].fileName);
        EXPECT_EQ(back.lines[i].caption, file.lines[i].caption);
    }
}

// The mark counts only as the whole trimmed title: "SPECIALDUMMY2" is an ordinary title. The time
// is trimmed too, so " 6 " reads as "6".
TEST_F(ShowFilesTest, TheUntitledMarkIsFoundTrimmedInAnyCase)
{
    // Has to stand before the loop, which creates the file.
    EXPECT_FALSE(VilmoraFile::load(folder).has_value());
    struct Case {
        QByteArray stored;
        QString title;
    };
    const Case cases[] = {
        { "SPECIALDUMMY", "" },
        { "specialdummy ", "" },
        { "  SpecialDummy\t", "" },
        { "SPECIALDUMMY2", "SPECIALDUMMY2" },
        { " Holiday 2009 ", "Holiday 2009" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        test::writeRaw(folder + "Vilmora.ini", "[VILMORA]\nTitel=" + c.stored + "\nTime= 6 \n");
        const std::optional<VilmoraFile> file = VilmoraFile::load(folder);
        ASSERT_TRUE(file.has_value());
        EXPECT_EQ(file->title, c.title);
        EXPECT_EQ(file->time, "6");
    }
}

TEST_F(ShowFilesTest, OptionsKeepTheKeysOfRowsThatAreGone)
{
    // Row i gets the effect "Effect" plus i and the time i + 1, so row 9 holds "Effect9" and "10".
    // The checks below can tell by these values which save a row came from.
    OptionsFile ten;
    for (int i = 0; i < 10; ++i) {
        ten.rows.push_back({ "Effect" + QString::number(i), QString::number(i + 1) });
    }
    ten.save(folder);

    OptionsFile eight;
    for (int i = 0; i < 8; ++i) {
        eight.rows.push_back({ "Blinds", "3" });
    }
    eight.font = 2;
    eight.fontText = "DejaVu Sans";
    eight.bold = true;
    eight.fontSize = "18";
    eight.branding = false;
    // This save goes into the file the ten rows are in: it replaces the keys of rows 0 to 7 and
    // leaves those of rows 8 and 9.
    eight.save(folder);

    const TIniFile ini(folder + "Options.ini");
    for (const char* key : { "Effect8", "Effect9", "Time8", "Time9" }) {
        EXPECT_TRUE(ini.ValueExists("Brindelux", key)) << key;
    }
    EXPECT_EQ(ini.ReadString("Brindelux", "Effect9", ""), "Effect9");
    EXPECT_EQ(ini.ReadString("Brindelux", "Effect7", ""), "Blinds");
    EXPECT_EQ(ini.ReadString("Branding", "Player", ""), "0");
    EXPECT_EQ(ini.ReadString("Brindelux", "Bold", ""), "1");

    // The caller says how many rows it wants. Of these 11, rows 0 to 7 come from the second save,
    // 8 and 9 from the first, and row 10 is filled in.
    const std::optional<OptionsFile> back = OptionsFile::load(folder, 11);
    ASSERT_TRUE(back.has_value());
    ASSERT_EQ(back->rows.size(), 11u);
    EXPECT_EQ(back->rows[0].effect, "Blinds");
    EXPECT_EQ(back->rows[0].time, "3");
    EXPECT_EQ(back->rows[9].time, "10");
    // A row the file never had gets the defaults.
    EXPECT_EQ(back->rows[10].effect, "Random");
    EXPECT_EQ(back->rows[10].time, "4");
    EXPECT_EQ(back->font, 2);
    EXPECT_EQ(back->fontText, "DejaVu Sans");
    EXPECT_TRUE(back->bold);
    EXPECT_EQ(back->fontSize, "18");
    EXPECT_FALSE(back->branding);
}

TEST_F(ShowFilesTest, OptionsWriteRowsThenBrandingThenTheFont)
{
    OptionsFile file;
    file.rows = { { "Random", "4" }, { "Fade", "7" } };
    file.fontText = "Arial";
    file.save(folder);
    // Pins the order of the keys and the values of fields left unset: font -1, not bold, size 14,
    // branding on.
    EXPECT_EQ(test::readRaw(folder + "Options.ini"),
        "[Brindelux]\nEffect0=Random\nTime0=4\nEffect1=Fade\nTime1=7\nFont=-1\nFontText=Arial\nBold=0\n"
        "FontSize=14\n[Branding]\nPlayer=1\n");
}

TEST_F(ShowFilesTest, MissingOptionsGiveNothingAndTheGermanDefaultEffectIsZufall)
{
    EXPECT_FALSE(OptionsFile::load(folder, 3).has_value());
    SetCurrentLanguage(kGerman);
    EXPECT_EQ(DefaultEffectName(), "Zufall");
    // The file exists but has no Effect0, so loading succeeds and the missing effect is filled in
    // from the current language.
    test::writeRaw(folder + "Options.ini", "[Brindelux]\nTime0=5\n");
    EXPECT_EQ(OptionsFile::load(folder, 1)->rows[0].effect, "Zufall");
}

TEST_F(ShowFilesTest, SettingsAreReadByTheRulesOfEachKey)
{
    // A missing file: the defaults.
    EXPECT_EQ(ShowSettingsFile::load(folder).settings, PlayerSettings());

    struct Case {
        QByteArray lines;
        PlayerSettings expected;
    };
    PlayerSettings allOff;
    allOff.fullscreen = false;
    allOff.manual = false;
    PlayerSettings endless;
    // The key has the opposite sense of the field: StopVilmoraAtEnd=False means endless play.
    endless.endlessPlay = true;
    PlayerSettings shown;
    shown.captionsVisible = true;
    shown.fileNamesVisible = true;
    PlayerSettings numbers;
    numbers.backgroundColor = 255;
    numbers.textColor = 0x8000000F;
    // Colours are stored as signed 32-bit decimals. 0x8000000F has its top bit set and reads as
    // -2147483648 + 15 = -2147483633, the number in the case below.
    numbers.effect = 17;
    numbers.textOffset = 120;
    const Case cases[] = {
        { "Fullscreen=false\nManuell=FALSE\n", allOff },
        // Only the exact word turns a box around.
        { "Fullscreen=0\nManuell=no\nStopVilmoraAtEnd=0\nPictureTextVisible=1\n", PlayerSettings() },
        { "StopVilmoraAtEnd=False\n", endless },
        { "PictureTextVisible=true\nFileNameVisible=TRUE\n", shown },
        { "BKGColor=255\nTextColor=-2147483633\nEffect=17\nTextOffset=120\n", numbers },
        // A colour that is no number keeps its default.
        { "BKGColor=red\nTextColor=\n", PlayerSettings() },
        // The burn boxes are no show setting, whatever the file holds.
        { "BurnWizardChkBurn=1\nDVDWizardFormChkBurn=1\n", PlayerSettings() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines.toStdString());
        test::writeRaw(folder + "Settings.ini", "[SETTINGS]\n" + c.lines);
        EXPECT_EQ(ShowSettingsFile::load(folder).settings, c.expected);
    }
}

TEST_F(ShowFilesTest, ShowSettingsAreWrittenInThreeSections)
{
    ShowSettingsFile file;
    file.settings.endlessPlay = true;
    // Manual is set to true next, yet Manuell=FALSE is expected: without fullscreen the field's
    // own value does not reach the file.
    file.settings.fullscreen = false; // arrow keys are then written as off
    file.settings.manual = true;
    file.settings.captionsVisible = true;
    // Without the top bit the stored number is positive: 0xFF8000 is 16744448.
    file.settings.backgroundColor = 0x00FF8000;
    file.settings.textColor = 0x8000000F;
    file.settings.effect = 3;
    file.settings.textOffset = 40;
    file.save(folder);
    EXPECT_EQ(test::readRaw(folder + "Settings.ini"),
        "[SETTINGS]\nStopVilmoraAtEnd=FALSE\nFullscreen=FALSE\nManuell=FALSE\nPictureTextVisible=TRUE\n"
        "FileNameVisible=FALSE\nBKGColor=16744448\nTextColor=-2147483633\nEffect=3\nTextOffset=40\n"
        "[TIMEPANEL]\nBevel=True\nVisible=False\nLeft=205\nTop=360\n[ERRORMESSAGES]\nOn=False\n");
}

TEST_F(ShowFilesTest, EverySettingRoundTrips)
{
    struct Case {
        const char* name;
        // A plain function pointer is enough, as the lambdas below capture nothing.
        void (*change)(PlayerSettings&);
    };
    const Case cases[] = {
        { "endless", [](PlayerSettings& s) { s.endlessPlay = true; } },
        { "window",
            [](PlayerSettings& s) {
                s.fullscreen = false;
                // Needed for the round trip: a window is saved with Manuell=FALSE, so a manual
                // left at true would come back as false and the comparison would fail.
                s.manual = false;
            } },
        { "no arrow keys", [](PlayerSettings& s) { s.manual = false; } },
        { "captions", [](PlayerSettings& s) { s.captionsVisible = true; } },
        { "file names", [](PlayerSettings& s) { s.fileNamesVisible = true; } },
        { "background", [](PlayerSettings& s) { s.backgroundColor = 0x00123456; } },
        { "system colour", [](PlayerSettings& s) { s.textColor = 0x80000005; } },
        { "effect", [](PlayerSettings& s) { s.effect = 0; } },
        { "offset", [](PlayerSettings& s) { s.textOffset = 750; } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShowSettingsFile file;
        c.change(file.settings);
        // The cases share one folder. Each save writes all nine settings, so nothing set by an
        // earlier case shows through.
        file.save(folder);
        EXPECT_EQ(ShowSettingsFile::load(folder).settings, file.settings);
    }
}

TEST_F(ShowFilesTest, TheShowsRootGetsOnlyTheNineSettingsAndKeepsTheRest)
{
    test::writeRaw(folder + "Settings.ini", "[SETTINGS]\nSlidespeed=4\nEffect=9\n[PLAYER]\nSkin=blue\n");
    RootSettingsFile file;
    file.settings.effect = 2;
    file.save(folder);
    const TIniFile ini(folder + "Settings.ini");
    // Effect keeps its place and only changes its value from 9 to 2; the eight keys that were
    // missing follow after the old ones. Slidespeed, which is none of the nine, stays.
    EXPECT_EQ(ini.ReadSection("SETTINGS"),
        QStringList({ "Slidespeed", "Effect", "StopVilmoraAtEnd", "Fullscreen", "Manuell",
            "PictureTextVisible", "FileNameVisible", "BKGColor", "TextColor", "TextOffset" }));
    EXPECT_EQ(ini.ReadString("SETTINGS", "Effect", ""), "2");
    // Unlike the settings of a single show, the root's get no TIMEPANEL or ERRORMESSAGES section.
    EXPECT_EQ(ini.ReadSections(), QStringList({ "SETTINGS", "PLAYER" }));
}

// What the Windows versions left: upper-case names, CRLF, Windows-1252.
TEST_F(ShowFilesTest, FilesWrittenByWindowsAreReadAndWrittenInPlace)
{
    test::writeWindowsShowFiles(folder);

    EXPECT_EQ(VilmoraFile::load(folder)->title, "Grüße");
    const PicturesFile list = PicturesFile::load(folder);
    ASSERT_EQ(list.lines.size(), 2u);
    EXPECT_EQ(list.lines[0].fileName, "bild1.jpg");
    EXPECT_EQ(list.lines[0].caption, "Straße am Fluß – schön");
    EXPECT_EQ(list.lines[1].caption, "€ 10");
    EXPECT_EQ(OptionsFile::load(folder, 1)->rows[0].effect, "Überblenden");
    EXPECT_FALSE(ShowSettingsFile::load(folder).settings.fullscreen);

    // Saving has to find the existing upper-case names without regard to case. On a case-sensitive
    // file system a plain write to Pictures.ini would put a second list beside PICTURES.INI.
    list.save(folder);
    VilmoraFile { "Grüße", "5" }.save(folder);
    // No second file beside the one Windows made.
    EXPECT_EQ(test::everyEntry(folder),
        QStringList({ "OPTIONS.INI", "PICTURES.INI", "SETTINGS.INI", "VILMORA.INI" }));
    EXPECT_EQ(PicturesFile::load(folder).lines[0].caption, "Straße am Fluß – schön");
}

TEST_F(ShowFilesTest, AFileThatCannotBeReadIsAnErrorNotADefault)
{
    // A folder in the place of a file cannot be read, also not by root.
    for (const char* name : { "Vilmora.ini", "Options.ini", "Settings.ini", "Pictures.ini" }) {
        SCOPED_TRACE(name);
        const QString dir = test::freshDir("unreadable");
        test::writeRaw(dir + "Vilmora.ini", "[VILMORA]\nTitel=x\n");
        // Matters for Vilmora.ini, which was just written: mkpath cannot make a folder where a
        // file of that name stands. For the other names there is nothing to remove.
        QFile::remove(dir + name);
        ASSERT_TRUE(QDir().mkpath(dir + name));
        EXPECT_THROW(
            {
                VilmoraFile::load(dir);
                OptionsFile::load(dir, 1);
                ShowSettingsFile::load(dir);
                PicturesFile::load(dir);
            },
            FileError);
    }
}

TEST_F(ShowFilesTest, AFailedWriteLeavesTheOldFile)
{
    if (geteuid() == 0) {
        GTEST_SKIP() << "root may write into a write-protected folder";
    }
    PicturesFile file;
    file.lines = { { "a.jpg", "old" } };
    file.save(folder);
    // Takes away the right to create or rename entries in the folder, while Pictures.ini itself
    // stays writable. The expected error therefore depends on save needing a new entry in the
    // folder, not on writing into the old file.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    file.lines = { { "b.jpg", "new" } };
    EXPECT_THROW(file.save(folder), FileError);
    EXPECT_THROW(OptionsFile().save(folder), FileError);
    // The checks above are EXPECTs, which go on after a failure, so the folder gets its write
    // permission back in either case and can be emptied later.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(test::readRaw(folder + "Pictures.ini"), "a.jpg|old\n");
}

} // namespace
} // namespace vx
