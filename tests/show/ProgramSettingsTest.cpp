/*
 * Pins down how ProgramSettings is read from and written to the SETTINGS section of an ini file,
 * and how it is exchanged with a ShowModel. The reading tests plant raw lines and look at the
 * resulting struct; the writing tests call WriteProgramSettingsFile and then look at single keys
 * or at the raw bytes. Reading is lenient: missing or malformed values give defaults, and an
 * out-of-range speed is clamped. Writing replaces its own keys and leaves others alone. A few
 * values do not survive a round trip: slideSpeed, burnWizardChkBurn, effectsVisible, and manual
 * when fullscreen is off.
 */
#include "show/ProgramSettings.h"

#include "common/FileError.h"
#include "common/IniFile.h"
#include "show/ShowModel.h"
#include "support/TestFiles.h"

#include <QDir>

#include <gtest/gtest.h>

#include <functional>

namespace vx {
namespace {

// Passed to each read and compared with the stored PicSource. The picture folder in
// unusualSettings lies outside it, so the round trip is not redirected to the home folder.
const QString kProgramFolder = QStringLiteral("/opt/vilmorix/share/");

class ProgramSettingsTest : public test::FileInFreshFolder {
protected:
    // Only names the folder and the file. The file itself does not exist until a test writes it,
    // which MissingFileGivesEveryDefault depends on.
    ProgramSettingsTest()
        : FileInFreshFolder(QStringLiteral("settings"), QStringLiteral("Generator.ini"))
    {
    }

    // Reads a Generator.ini whose SETTINGS section holds the given lines.
    ProgramSettings readLines(const QByteArray& lines)
    {
        // Callers end each of their lines with \r\n themselves. An empty argument leaves a file
        // with the bare section header, so a missing key can be tested apart from a missing file.
        test::writeRaw(path, "[SETTINGS]\r\n" + lines);
        return ReadProgramSettingsFile(path, kProgramFolder);
    }
    QString written(const QString& key) const
    {
        // Opens the file anew on each call, so it sees the latest write. The fallback text tells
        // an absent key from one that is present but empty.
        return TIniFile(path).ReadString(QStringLiteral("SETTINGS"), key, QStringLiteral("<missing>"));
    }
};

// Values that differ from every default, so that a key read into the wrong
// field or not written at all shows.
ProgramSettings unusualSettings()
{
    // slideSpeed and burnWizardChkBurn are left at their defaults on purpose: the first is written
    // as 4 whatever it holds, the second is not restored, so other values would break the round
    // trip test.
    ProgramSettings s;
    s.defaultTime = QStringLiteral("7,5");
    // Stored inverted: endless play becomes StopVilmoraAtEnd=FALSE.
    s.endlessPlay = true;
    // Must be true here, although that is also the default. With it off, Manuell would be written
    // as FALSE whatever manual holds, and the next line would prove nothing.
    s.fullscreen = true;
    s.manual = false;
    s.captionsVisible = true;
    s.fileNamesVisible = true;
    // Written in decimal: 0x33 * 65536 + 0x66 * 256 + 0x99 = 3368601, the number the whole-file
    // test expects.
    s.backgroundColor = 0x00336699;
    s.textColor = 255;
    s.effect = 42;
    s.picSource = QStringLiteral("/home/u/Bilder/Urlaub 2009/");
    s.branding = false;
    s.effectsVisible = false;
    s.balloonHints = false;
    s.textOffset = 120;
    s.burnMode = 1;
    s.audioPath = QStringLiteral("/home/u/Musik/");
    s.drive = QStringLiteral("E:/");
    s.dvdWizardFormChkBurn = true;
    s.cbCodecs = 3;
    s.cbCodecQual = 0;
    s.cbResolution = 2;
    s.uploadYouTube = QStringLiteral("https://portal.example/yt");
    s.uploadMyVideo = QStringLiteral("https://portal.example/mv");
    s.uploadClipfish = QStringLiteral("https://portal.example/cf");
    return s;
}

TEST_F(ProgramSettingsTest, MissingFileGivesEveryDefault)
{
    const ProgramSettings s = ReadProgramSettingsFile(path, kProgramFolder);

    EXPECT_EQ(s.defaultTime, "");
    EXPECT_FALSE(s.endlessPlay);
    EXPECT_TRUE(s.fullscreen);
    EXPECT_TRUE(s.manual);
    EXPECT_FALSE(s.captionsVisible);
    EXPECT_FALSE(s.fileNamesVisible);
    EXPECT_EQ(s.backgroundColor, 0u);
    EXPECT_EQ(s.textColor, 16777215u);
    EXPECT_EQ(s.effect, 1);
    EXPECT_EQ(s.slideSpeed, 4);
    EXPECT_EQ(s.picSource, "");
    EXPECT_TRUE(s.branding);
    EXPECT_TRUE(s.balloonHints);
    EXPECT_EQ(s.textOffset, 0);
    EXPECT_EQ(s.burnMode, 0);
    EXPECT_EQ(s.audioPath, "");
    EXPECT_EQ(s.drive, "");
    EXPECT_FALSE(s.burnWizardChkBurn);
    EXPECT_FALSE(s.dvdWizardFormChkBurn);
    EXPECT_EQ(s.cbCodecs, 0);
    EXPECT_EQ(s.cbCodecQual, 2);
    EXPECT_EQ(s.cbResolution, 0);
    EXPECT_EQ(s.uploadYouTube, "https://www.youtube.com/upload");
    EXPECT_EQ(s.uploadMyVideo, "https://www.myvideo.de/upload");
    EXPECT_EQ(s.uploadClipfish, "https://www.clipfish.de/upload");
    EXPECT_FALSE(QFile::exists(path)) << "reading must not create the file";
}

// The five keys the player also reads are words, not numbers; each has its
// own rule for what a missing or unusual value means.
TEST_F(ProgramSettingsTest, WordKeysFollowTheirOwnRules)
{
    using Field = std::function<bool(const ProgramSettings&)>;
    // Accessors let one table check different fields. Fullscreen and Manuell are true unless the
    // value is the word FALSE, in either case; the two text keys are false unless it is TRUE.
    // StopVilmoraAtEnd is inverted, so endless play needs an explicit FALSE, and a missing key or
    // a 1 means stopping at the end.
    const Field endless = [](const ProgramSettings& s) { return s.endlessPlay; };
    const Field fullscreen = [](const ProgramSettings& s) { return s.fullscreen; };
    const Field manual = [](const ProgramSettings& s) { return s.manual; };
    const Field captions = [](const ProgramSettings& s) { return s.captionsVisible; };
    const Field names = [](const ProgramSettings& s) { return s.fileNamesVisible; };
    const struct {
        const char* lines;
        Field field;
        bool expected;
    } cases[] = {
        { "", fullscreen, true },
        { "", manual, true },
        { "Fullscreen=FALSE\r\n", fullscreen, false },
        { "Fullscreen=false\r\n", fullscreen, false },
        { "Fullscreen=0\r\n", fullscreen, true }, // only the word unticks it
        { "Manuell=FALSE\r\n", manual, false },
        { "Manuell=no\r\n", manual, true },
        { "", endless, false },
        { "StopVilmoraAtEnd=FALSE\r\n", endless, true },
        { "StopVilmoraAtEnd=False\r\n", endless, true },
        { "StopVilmoraAtEnd=TRUE\r\n", endless, false },
        { "StopVilmoraAtEnd=1\r\n", endless, false },
        { "", captions, false },
        { "PictureTextVisible=TRUE\r\n", captions, true },
        { "PictureTextVisible=1\r\n", captions, false },
        { "", names, false },
        { "FileNameVisible=true\r\n", names, true },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.field(readLines(c.lines)), c.expected) << c.lines;
    }
}

TEST_F(ProgramSettingsTest, ManualSteppingIsWrittenOnlyWithFullScreen)
{
    // Manuell is absent and so reads as true, which gives the combination needed here: manual
    // stepping on, full screen off.
    ProgramSettings s = readLines("Fullscreen=FALSE\r\n");
    ASSERT_TRUE(s.manual);

    WriteProgramSettingsFile(path, s);
    EXPECT_EQ(written("Fullscreen"), "FALSE");
    EXPECT_EQ(written("Manuell"), "FALSE");

    // The first write put FALSE in the file but left the struct alone, so manual is still true and
    // reaches the file once full screen is on. Reading the file between the two writes would have
    // lost it.
    s.fullscreen = true;
    WriteProgramSettingsFile(path, s);
    EXPECT_EQ(written("Manuell"), "TRUE");
}

TEST_F(ProgramSettingsTest, PictureFolderInTheProgramFolderBecomesTheHomeFolder)
{
    // The expected folder carries a trailing slash, which is added here for the comparison.
    const QString home = QDir::homePath() + '/';
    const struct {
        const char* stored;
        QString expected;
    } cases[] = {
        { "/opt/vilmorix/share/", home },
        { "/opt/vilmorix/share", home },
        { "/OPT/Vilmorix/SHARE/", home },
        { "/opt/VILMORIX/share", home },
        { "/opt/vilmorix/share/pictures/", "/opt/vilmorix/share/pictures/" },
        { "/opt/vilmorix/", "/opt/vilmorix/" },
        { "", "" },
    };
    // The match ignores case and a missing final slash but needs the folder itself: a subfolder or
    // the parent stays as stored. An empty value stays empty and does not become the home folder.
    for (const auto& c : cases) {
        EXPECT_EQ(readLines(QByteArray("PicSource=") + c.stored + "\r\n").picSource, c.expected) << c.stored;
    }
}

TEST_F(ProgramSettingsTest, BurnDriveGetsItsDelimiterAndUpperCase)
{
    const struct {
        const char* stored;
        const char* expected;
    } cases[] = {
        { "e:", "E:/" },
        { "e", "E" },
        { "d:/", "D:/" },
        { "f:\\", "F:\\" },
        { "", "" },
    };
    // The slash is added only after a colon, so "e:" becomes "E:/" while "e" just becomes "E". A
    // backslash already counts as a delimiter and is kept, and an empty drive stays empty.
    for (const auto& c : cases) {
        EXPECT_EQ(readLines(QByteArray("Drive=") + c.stored + "\r\n").drive, c.expected) << c.stored;
    }
}

TEST_F(ProgramSettingsTest, SpeedIsReadWithinTheBarAndAlwaysWrittenAsFour)
{
    // The range is 1 to 7: 6 passes unchanged, 9 is cut to 7 and 0 is raised to 1.
    EXPECT_EQ(readLines("Slidespeed=6\r\n").slideSpeed, 6);
    EXPECT_EQ(readLines("Slidespeed=9\r\n").slideSpeed, 7);
    EXPECT_EQ(readLines("Slidespeed=0\r\n").slideSpeed, 1);

    ProgramSettings s;
    s.slideSpeed = 6;
    WriteProgramSettingsFile(path, s);
    EXPECT_EQ(written("Slidespeed"), "4");
}

TEST_F(ProgramSettingsTest, EmptyPortalAddressFallsBackToItsDefault)
{
    // Covers both ways to the default: UploadYouTube is present but empty, UploadMyVideo is
    // absent. The filled UploadClipfish shows that the fallback works for each key separately.
    const ProgramSettings s = readLines("UploadYouTube=\r\nUploadClipfish=https://clips.example/up\r\n");
    EXPECT_EQ(s.uploadYouTube, ProgramSettings {}.uploadYouTube);
    EXPECT_EQ(s.uploadMyVideo, ProgramSettings {}.uploadMyVideo);
    EXPECT_EQ(s.uploadClipfish, "https://clips.example/up");
}

TEST_F(ProgramSettingsTest, BurnAtOnceBoxIsNeverRestored)
{
    // Both boxes are stored as ticked, so the differing results come from the reader and not from
    // the file.
    const ProgramSettings s = readLines("BurnWizardChkBurn=1\r\nDVDWizardFormChkBurn=1\r\n");
    EXPECT_FALSE(s.burnWizardChkBurn);
    EXPECT_TRUE(s.dvdWizardFormChkBurn);
}

// A damaged value costs its own key and nothing else: the keys before and
// after it are read as usual.
TEST_F(ProgramSettingsTest, MalformedValueFallsBackForItsKeyAlone)
{
    // Good and bad values alternate to show that reading goes on after a failure. Number keys take
    // no words or partial numbers: Branding=yes gives the default true, and x3 gives the default
    // 2, not 3.
    const ProgramSettings s = readLines("Fullscreen=FALSE\r\n"
                                        "BKGColor=dark blue\r\n"
                                        "TextColor=255\r\n"
                                        "Effect=fade\r\n"
                                        "TextOffset=12\r\n"
                                        "Branding=yes\r\n"
                                        "CbCodecQual=x3\r\n"
                                        "CbResolution=1\r\n");
    EXPECT_FALSE(s.fullscreen);
    EXPECT_EQ(s.backgroundColor, 0u);
    EXPECT_EQ(s.textColor, 255u);
    EXPECT_EQ(s.effect, 1);
    EXPECT_EQ(s.textOffset, 12);
    EXPECT_TRUE(s.branding);
    EXPECT_EQ(s.cbCodecQual, 2);
    EXPECT_EQ(s.cbResolution, 1);
}

TEST_F(ProgramSettingsTest, ColoursAreWindowsColourNumbers)
{
    // Negative numbers are taken as their 32-bit pattern: -2147483633 + 4294967296 = 2147483663,
    // which is 0x8000000F, so the signed and the unsigned spelling give the same colour.
    // 4294967296 is one more than 32 bits can hold.
    const struct {
        const char* stored;
        ColorRef expected;
    } cases[] = {
        { "16777215", 0x00FFFFFFu }, { "6697881", 0x00663399u },
        { "-2147483633", 0x8000000Fu }, // a system colour, as the Windows program wrote it
        { "2147483663", 0x8000000Fu }, { "4294967296", 0u }, // too large for a colour: the default
        { "0x00FF00", 0u }, // not decimal: the default
    };
    for (const auto& c : cases) {
        EXPECT_EQ(readLines(QByteArray("BKGColor=") + c.stored + "\r\n").backgroundColor, c.expected)
            << c.stored;
    }
}

// The whole file as a new installation gets it: every key but Language, in
// the order the main window has always written them.
TEST_F(ProgramSettingsTest, WritesEveryKeyInItsOrder)
{
    WriteProgramSettingsFile(path, unusualSettings());

    // Comparing raw bytes also catches a changed order, a doubled key or another line ending: new
    // files get \n, though \r\n is read as well. The first on/off keys are written as the words
    // TRUE and FALSE, those from Branding onwards as 1 and 0. The key BallonHints is spelled
    // differently from its field.
    EXPECT_EQ(test::readRaw(path),
        "[SETTINGS]\n"
        "DefaultTime=7,5\n"
        "StopVilmoraAtEnd=FALSE\n"
        "Fullscreen=TRUE\n"
        "Manuell=FALSE\n"
        "PictureTextVisible=TRUE\n"
        "FileNameVisible=TRUE\n"
        "BKGColor=3368601\n"
        "TextColor=255\n"
        "Effect=42\n"
        "Slidespeed=4\n"
        "PicSource=/home/u/Bilder/Urlaub 2009/\n"
        "Branding=0\n"
        "EffectsVisible=0\n"
        "BallonHints=0\n"
        "TextOffset=120\n"
        "BurnMode=1\n"
        "AudioPath=/home/u/Musik/\n"
        "Drive=E:/\n"
        "BurnWizardChkBurn=0\n"
        "DVDWizardFormChkBurn=1\n"
        "CbCodecs=3\n"
        "CbCodecQual=0\n"
        "CbResolution=2\n"
        "UploadYouTube=https://portal.example/yt\n"
        "UploadMyVideo=https://portal.example/mv\n"
        "UploadClipfish=https://portal.example/cf\n");
}

TEST_F(ProgramSettingsTest, WritingKeepsTheLanguageAndOtherKeys)
{
    // Effect=3 differs from the default 1, so the later check proves that an existing key is
    // overwritten. Language must also stay first in its section, which means the new keys are
    // added behind it.
    test::writeRaw(path, "[SETTINGS]\r\nLanguage=ITALIAN\r\nEffect=3\r\n[UPDATE]\r\nLast=2024\r\n");

    WriteProgramSettingsFile(path, ProgramSettings {});

    const TIniFile ini(path);
    EXPECT_EQ(ini.ReadString("SETTINGS", "Language", ""), "ITALIAN");
    EXPECT_EQ(ini.ReadString("SETTINGS", "Effect", ""), "1");
    EXPECT_EQ(ini.ReadString("UPDATE", "Last", ""), "2024");
    EXPECT_EQ(ini.ReadSection("SETTINGS").first(), "Language");
}

TEST_F(ProgramSettingsTest, WhatIsWrittenIsReadBack)
{
    // Whole structs can be compared because these values are already in the form the reader gives
    // back, such as the drive "E:/" in upper case with its slash.
    ProgramSettings original = unusualSettings();
    WriteProgramSettingsFile(path, original);

    // The effect strip's state is written for others to see but never read.
    original.effectsVisible = true;
    EXPECT_EQ(ReadProgramSettingsFile(path, kProgramFolder), original);
}

TEST_F(ProgramSettingsTest, UnwritableFileIsReported)
{
    // The parent folder does not exist. The writer does not create it and throws, so callers must
    // be ready for a FileError.
    EXPECT_THROW(WriteProgramSettingsFile(dir + "missing/Generator.ini", ProgramSettings {}), FileError);
}

TEST(ProgramSettingsModelTest, ValuesTravelBetweenSettingsAndShow)
{
    // No file is involved here. The values are spread over the model: some go to members of its
    // own, others into its settings().
    ShowModel model;
    const ProgramSettings original = unusualSettings();
    ApplyProgramSettings(original, model);

    EXPECT_EQ(model.FDefaultTime, "7,5");
    EXPECT_EQ(model.FEffect, 42);
    EXPECT_EQ(model.FPicSource, original.picSource);
    EXPECT_EQ(model.FAudioPath, original.audioPath);
    EXPECT_EQ(model.FBurnDrive, "E:/");
    EXPECT_FALSE(model.settings().branding);
    EXPECT_EQ(model.settings().textOffset, 120);
    EXPECT_EQ(model.settings().backgroundColor, 0x00336699u);

    // The values the show does not hold stay as the window left them.
    ProgramSettings taken;
    // 5 differs from both the default 0 and the 3 in the applied settings, so it can only survive
    // if TakeProgramSettings leaves the field alone.
    taken.cbCodecs = 5;
    taken.balloonHints = true;
    TakeProgramSettings(model, taken);
    // Starting from the original demands that each field not overridden below comes back from the
    // show. A new field that the show does not hold needs its own line here.
    ProgramSettings expected = original;
    expected.cbCodecs = 5;
    expected.cbCodecQual = taken.cbCodecQual;
    expected.cbResolution = taken.cbResolution;
    expected.dvdWizardFormChkBurn = taken.dvdWizardFormChkBurn;
    expected.effectsVisible = taken.effectsVisible;
    expected.balloonHints = true;
    expected.uploadYouTube = taken.uploadYouTube;
    expected.uploadMyVideo = taken.uploadMyVideo;
    expected.uploadClipfish = taken.uploadClipfish;
    EXPECT_EQ(taken, expected);
}

TEST(ProgramSettingsModelTest, EmptyDefaultTimeKeepsTheShowsOwn)
{
    // A missing file gives an empty defaultTime, so applying such settings must not blank the time
    // the show already has.
    ShowModel model;
    model.FDefaultTime = QStringLiteral("6");
    ApplyProgramSettings(ProgramSettings {}, model);
    EXPECT_EQ(model.FDefaultTime, "6");
}

} // namespace
} // namespace vx
