/*
 * Checks how the files of a show folder become a PlayerShow in memory, with no window and no child
 * process. A test writes a folder, damages or removes what it is about, calls PlayerShow::load and
 * compares slides, music, look and the list of skipped things. That list is checked as strictly as
 * the values, with wording, language and order. Where a folder state is taken, it is taken after
 * the damage is done, so a difference afterwards could come only from loading.
 */
#include "PlayerShow.h"

#include "PlayerFixtures.h"

#include "common/Language.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

TEST(PlayerShowTest, ReadsPicturesCaptionsEffectsTimesMusicAndLook)
{
    const QString folder = test::freshDir("show") + "Brindelux_0001/";
    test::FixtureShow fixture;
    // The times cover the forms a stored value can take: "3" is 3, " 7 sec" is 7, an empty one is
    // 0, and "soon" falls back to 4 with a message. The second caption contains a bar itself,
    // which must not cut it short.
    fixture.pictures
        = { { "a.jpg", "First", "Fade", "3" }, { "B.JPG", "Second | with bar", "Zufall", " 7 sec" },
              { "c.jpg", "", "deactivated", "" }, { "d.jpg", "Fourth", "Fade", "soon" } };
    fixture.music = { "one.wav", "two.wav" };
    fixture.branding = true;
    fixture.endless = true;
    test::writeShow(folder, fixture);

    const PlayerShow show = PlayerShow::load(folder, QString(), kEnglish);
    EXPECT_EQ(show.title, "Test show");
    // Fatal, because the loop below reads as many slides as are expected.
    ASSERT_EQ(show.slides.size(), 4u);
    const std::vector<std::tuple<QString, QString, QString, int>> expected { { "a.jpg", "First", "Fade", 3 },
        { "B.JPG", "Second | with bar", "Zufall", 7 }, { "c.jpg", "", "deactivated", 0 },
        { "d.jpg", "Fourth", "Fade", 4 } };
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const auto& [name, caption, effect, seconds] = expected[i];
        EXPECT_EQ(show.slides[i].path, folder + name) << i;
        EXPECT_EQ(show.slides[i].caption, caption) << i;
        // The name arrives as stored, "Zufall" and "deactivated" included; loading does not turn
        // it into an effect number.
        EXPECT_EQ(show.slides[i].effectName, effect) << i;
        EXPECT_EQ(show.slides[i].seconds, seconds) << i;
    }
    // Pictures and music come with the folder in front, so they can be opened whatever the working
    // folder is.
    EXPECT_EQ(show.music, QStringList({ folder + "one.wav", folder + "two.wav" }));
    // A time that is no number plays for the default four seconds, and says so.
    EXPECT_EQ(show.skipped,
        QStringList { folder
            + "Options.ini is damaged (Time3=soon is not a valid value); what cannot be used "
              "is replaced by the defaults." });
    EXPECT_TRUE(show.endlessPlay);
    EXPECT_TRUE(show.captionsVisible);
    EXPECT_TRUE(show.branding);
    EXPECT_EQ(show.fontName, "DejaVu Sans");
    // Bold is what tells the stored look from the defaults here: without usable options the size
    // is 14 as well, but bold is false.
    EXPECT_TRUE(show.fontBold);
    EXPECT_EQ(show.fontSize, 14);
}

TEST(PlayerShowTest, ABadShowPlaysWhatCanBePlayedSaysWhatWasSkippedAndWritesNothing)
{
    const QString folder = test::freshDir("show") + "Brindelux_0002/";
    test::FixtureShow fixture;
    fixture.pictures
        = { { "a.jpg", "", "Fade", "1" }, { "gone.jpg", "", "Fade", "1" }, { "c.jpg", "", "Fade", "1" } };
    // The missing piece comes first, so the test also shows that the list goes on after it.
    fixture.music = { "lost.mp3", "here.wav" };
    fixture.missing = { "gone.jpg", "lost.mp3" };
    test::writeShow(folder, fixture);
    // Damaged files: the effects and times are lost, the settings are binary
    // rubbish, and a line names a file outside the folder.
    test::writeFile(folder + "Options.ini", QByteArray("\x00\xff[Brind\x01\n=\xfe\xfe\n", 14));
    test::writeFile(folder + "Settings.ini", QByteArray(300, '\xff'));
    // Of the four lines two survive. The one that leads out of the folder is reported in the same
    // words as a missing picture, and its caption goes with it.
    test::writeFile(folder + "Pictures.ini", "a.jpg\n../../escape.jpg|x\ngone.jpg\nc.jpg|Third\n");
    const auto before = test::folderState(folder);

    const PlayerShow show = PlayerShow::load(folder, QString(), kGerman);
    ASSERT_EQ(show.slides.size(), 2u);
    EXPECT_EQ(show.slides[0].fileName, "a.jpg");
    EXPECT_EQ(show.slides[1].fileName, "c.jpg");
    // Captions stand in Pictures.ini beside the file names, so losing the options does not touch
    // them.
    EXPECT_EQ(show.slides[1].caption, "Third");
    // Without stored values: a random transition and four seconds.
    EXPECT_EQ(show.slides[1].seconds, 4);
    EXPECT_EQ(show.music, QStringList { folder + "here.wav" });
    // The messages follow a fixed order: settings, options, pictures in the order of their list,
    // then music.
    EXPECT_EQ(show.skipped,
        QStringList({ folder
                + QString::fromUtf8("Settings.ini ist beschädigt (Zeile 1 ist keine INI-Zeile); was nicht "
                                    "verwendbar ist, wird durch die Vorgaben ersetzt."),
            folder
                + QString::fromUtf8(
                    "Options.ini kann nicht gelesen werden (die Datei enthält Binärdaten statt "
                    "Text), es gelten die Vorgaben."),
            QString::fromUtf8("Bild nicht gefunden, übersprungen: ../../escape.jpg"),
            QString::fromUtf8("Bild nicht gefunden, übersprungen: gone.jpg"),
            QString::fromUtf8("Musikdatei nicht gefunden, übersprungen: lost.mp3") }));
    EXPECT_EQ(test::folderState(folder), before);
}

// What counts as a damaged show file: binary data, a line that is no INI
// line, or a value the player reads but cannot use. Each is named with its
// cause and what can still be read is used; anything an INI file may hold
// passes without a word.
TEST(PlayerShowTest, ADamagedShowFileIsNamedWithItsCauseAndTheRestIsUsed)
{
    const QString kDefaults = QStringLiteral("; what cannot be used is replaced by the defaults.");
    // One damaged file per case; the rest of the show stays as writeShow made it, which gives the
    // first picture one second and the title "Test show" where the damage does not reach them.
    struct Case {
        const char* what;
        const char* file;
        QByteArray content;
        QString message; // after the file's path; empty for none
        int seconds; // of the first picture
        QString title;
    };
    // Binary data costs the whole file, so Time0=2 is lost and 4 applies, while after a bad line
    // the 2 is kept. Lines are counted from 1. The case with values has five unusable ones, of
    // which the message spells out three and stands for the others with "…". Its 86401 is refused
    // while the 86400 of the next case passes, so that is the longest time. The explicit lengths
    // keep the zero bytes from ending the content early.
    const Case cases[] = {
        { "binary options", "Options.ini", QByteArray("[Brindelux]\nTime0=2\n\0\0\0\0", 25),
            " cannot be read (it holds binary data, not text); the defaults are used.", 4, "Test show" },
        { "control character", "Options.ini", "[Brindelux]\nTime0=2\x1b[0m\n",
            " cannot be read (it holds binary data, not text); the defaults are used.", 4, "Test show" },
        { "line of rubbish", "Options.ini",
            "[Brindelux]\r\nEffect0=Fade\r\nTime0=2\r\nthis is not ini\r\nx\n",
            " is damaged (line 4 is not an INI line)" + kDefaults, 2, "Test show" },
        { "values out of range", "Options.ini",
            "[Brindelux]\nTime0=-3\nTime1=86401\nFontSize=9000\nBold=yes\n[Branding]\nPlayer=maybe\n",
            " is damaged (Time0=-3 is not a valid value; Time1=86401 is not a valid value; FontSize=9000 is "
            "not a valid value; …)"
                + kDefaults,
            4, "Test show" },
        { "every form an INI file may take", "Options.ini",
            "\xef\xbb\xbf; written by hand\r\n\r\n[Brindelux]\r\nTime0=86400 sec\r\nTime1=\r\n  Effect0 = "
            "Fade  "
            "\r\nFontText=Caf\xe9\r\nFontSize= "
            "36\r\nBold=0\r\n[Branding]\r\nPlayer=1\r\n[Other]\r\nnoise=\x80\xff\r\n",
            {}, 86400, "Test show" },
        { "binary settings", "Settings.ini", QByteArray("\x7f\x45LF\x02\x01", 6),
            " cannot be read (it holds binary data, not text); the defaults are used.", 1, "Test show" },
        { "damaged title file", "Vilmora.ini", "[VILMORA]\nTitel=Kept\n<<<<<<< ours\n",
            " is damaged (line 3 is not an INI line)" + kDefaults, 1, "Kept" },
    };
    for (const Case& c : cases) {
        const QString folder = test::freshDir("show") + "Brindelux_0004/";
        test::FixtureShow fixture;
        fixture.pictures = { { "a.jpg", "", "Fade", "1" }, { "b.jpg", "", "Fade", "1" } };
        test::writeShow(folder, fixture);
        // Must come after writeShow, which would otherwise put an intact file back in its place.
        test::writeFile(folder + c.file, c.content);
        const auto before = test::folderState(folder);

        const PlayerShow show = PlayerShow::load(folder, QString(), kEnglish);
        ASSERT_EQ(show.slides.size(), 2u) << c.what;
        EXPECT_EQ(show.slides[0].seconds, c.seconds) << c.what;
        EXPECT_EQ(show.title, c.title) << c.what;
        EXPECT_EQ(
            show.skipped, c.message.isEmpty() ? QStringList() : QStringList { folder + c.file + c.message })
            << c.what;
        EXPECT_EQ(test::folderState(folder), before) << c.what;
        // The other cases leave the options intact, and with them the bold type that writeShow
        // stores, so these checks would not hold there.
        if (QByteArray(c.file) == "Options.ini") {
            // Values that cannot be used, and a file not used at all, give the defaults.
            EXPECT_EQ(show.fontSize, c.message.isEmpty() ? 36 : 14) << c.what;
            // False for different reasons: the valid file says Bold=0, and in the others the value
            // is absent, unusable or lost with its file.
            EXPECT_FALSE(show.fontBold) << c.what;
        }
    }
}

TEST(PlayerShowTest, AFolderWithoutPictureListHasNothingToPlayAndSaysSo)
{
    const QString folder = test::freshDir("show") + "Brindelux_0003/";
    // A title alone, without Pictures.ini: the folder looks like a show but lists nothing.
    test::writeFile(folder + "Vilmora.ini", "[VILMORA]\nTitel=x\n");
    const PlayerShow show = PlayerShow::load(folder, QString(), kEnglish);
    EXPECT_TRUE(show.slides.empty());
    ASSERT_EQ(show.skipped.size(), 1);
    EXPECT_TRUE(show.skipped[0].startsWith("The show ")) << show.skipped[0].toStdString();
    // Loading must not fill in the missing files; the title file stays the one entry.
    EXPECT_EQ(test::everyEntry(folder), QStringList { "Vilmora.ini" });
}

TEST(PlayerShowTest, AShowWithoutItsOwnSettingsPlaysAsTheShowsRootSays)
{
    const QString root = test::freshDir("root");
    const QString folder = root + "Brindelux_0001/";
    test::FixtureShow fixture;
    fixture.pictures = { { "a.jpg", "", "Fade", "1" } };
    test::writeShow(folder, fixture);
    // writeShow gives the show settings of its own, which would win over those of the root.
    QFile::remove(folder + "Settings.ini");
    test::writeFile(
        root + "Settings.ini", "[SETTINGS]\nStopVilmoraAtEnd=FALSE\nFullscreen=FALSE\nBKGColor=255\n");
    const PlayerShow show = PlayerShow::load(folder, root, kEnglish);
    // The stored value asks the opposite question: FALSE for stopping at the end becomes true for
    // endless play.
    EXPECT_TRUE(show.endlessPlay);
    EXPECT_FALSE(show.fullscreen);
    EXPECT_EQ(show.backgroundColor, 255u);
}

} // namespace
} // namespace vx
