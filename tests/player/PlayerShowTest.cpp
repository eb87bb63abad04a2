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
    fixture.pictures
        = { { "a.jpg", "First", "Fade", "3" }, { "B.JPG", "Second | with bar", "Zufall", " 7 sec" },
              { "c.jpg", "", "deactivated", "" }, { "d.jpg", "Fourth", "Fade", "soon" } };
    fixture.music = { "one.wav", "two.wav" };
    fixture.branding = true;
    fixture.endless = true;
    test::writeShow(folder, fixture);

    const PlayerShow show = PlayerShow::load(folder, QString(), kEnglish);
    EXPECT_EQ(show.title, "Test show");
    ASSERT_EQ(show.slides.size(), 4u);
    const std::vector<std::tuple<QString, QString, QString, int>> expected { { "a.jpg", "First", "Fade", 3 },
        { "B.JPG", "Second | with bar", "Zufall", 7 }, { "c.jpg", "", "deactivated", 0 },
        { "d.jpg", "Fourth", "Fade", 4 } };
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const auto& [name, caption, effect, seconds] = expected[i];
        EXPECT_EQ(show.slides[i].path, folder + name) << i;
        EXPECT_EQ(show.slides[i].caption, caption) << i;
        EXPECT_EQ(show.slides[i].effectName, effect) << i;
        EXPECT_EQ(show.slides[i].seconds, seconds) << i;
    }
    EXPECT_EQ(show.music, QStringList({ folder + "one.wav", folder + "two.wav" }));
    EXPECT_TRUE(show.skipped.isEmpty()) << show.skipped.join('\n').toStdString();
    EXPECT_TRUE(show.endlessPlay);
    EXPECT_TRUE(show.captionsVisible);
    EXPECT_TRUE(show.branding);
    EXPECT_EQ(show.fontName, "DejaVu Sans");
    EXPECT_TRUE(show.fontBold);
    EXPECT_EQ(show.fontSize, 14);
}

TEST(PlayerShowTest, ABadShowPlaysWhatCanBePlayedSaysWhatWasSkippedAndWritesNothing)
{
    const QString folder = test::freshDir("show") + "Brindelux_0002/";
    test::FixtureShow fixture;
    fixture.pictures
        = { { "a.jpg", "", "Fade", "1" }, { "gone.jpg", "", "Fade", "1" }, { "c.jpg", "", "Fade", "1" } };
    fixture.music = { "lost.mp3", "here.wav" };
    fixture.missing = { "gone.jpg", "lost.mp3" };
    test::writeShow(folder, fixture);
    // Damaged files: the effects and times are lost, the settings are binary
    // rubbish, and a line names a file outside the folder.
    test::writeFile(folder + "Options.ini", QByteArray("\x00\xff[Brind\x01\n=\xfe\xfe\n", 14));
    test::writeFile(folder + "Settings.ini", QByteArray(300, '\xff'));
    test::writeFile(folder + "Pictures.ini", "a.jpg\n../../escape.jpg|x\ngone.jpg\nc.jpg|Third\n");
    const auto before = test::folderState(folder);

    const PlayerShow show = PlayerShow::load(folder, QString(), kGerman);
    ASSERT_EQ(show.slides.size(), 2u);
    EXPECT_EQ(show.slides[0].fileName, "a.jpg");
    EXPECT_EQ(show.slides[1].fileName, "c.jpg");
    EXPECT_EQ(show.slides[1].caption, "Third");
    // Without stored values: a random transition and four seconds.
    EXPECT_EQ(show.slides[1].seconds, 4);
    EXPECT_EQ(show.music, QStringList { folder + "here.wav" });
    EXPECT_EQ(show.skipped,
        QStringList({ QString::fromUtf8("Bild nicht gefunden, übersprungen: ../../escape.jpg"),
            QString::fromUtf8("Bild nicht gefunden, übersprungen: gone.jpg"),
            QString::fromUtf8("Musikdatei nicht gefunden, übersprungen: lost.mp3") }));
    EXPECT_EQ(test::folderState(folder), before);
}

TEST(PlayerShowTest, AFolderWithoutPictureListHasNothingToPlayAndSaysSo)
{
    const QString folder = test::freshDir("show") + "Brindelux_0003/";
    test::writeFile(folder + "Vilmora.ini", "[VILMORA]\nTitel=x\n");
    const PlayerShow show = PlayerShow::load(folder, QString(), kEnglish);
    EXPECT_TRUE(show.slides.empty());
    ASSERT_EQ(show.skipped.size(), 1);
    EXPECT_TRUE(show.skipped[0].startsWith("The show ")) << show.skipped[0].toStdString();
    EXPECT_EQ(test::everyEntry(folder), QStringList { "Vilmora.ini" });
}

TEST(PlayerShowTest, AShowWithoutItsOwnSettingsPlaysAsTheShowsRootSays)
{
    const QString root = test::freshDir("root");
    const QString folder = root + "Brindelux_0001/";
    test::FixtureShow fixture;
    fixture.pictures = { { "a.jpg", "", "Fade", "1" } };
    test::writeShow(folder, fixture);
    QFile::remove(folder + "Settings.ini");
    test::writeFile(
        root + "Settings.ini", "[SETTINGS]\nStopVilmoraAtEnd=FALSE\nFullscreen=FALSE\nBKGColor=255\n");
    const PlayerShow show = PlayerShow::load(folder, root, kEnglish);
    EXPECT_TRUE(show.endlessPlay);
    EXPECT_FALSE(show.fullscreen);
    EXPECT_EQ(show.backgroundColor, 255u);
}

} // namespace
} // namespace vx
