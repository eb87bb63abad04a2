/*
 * Checks how a command line is turned into the shows root, the shows to play and the player's
 * texts, without starting a player. PlayerStart::resolve gets the program path, the working folder
 * and the documents folder as arguments, so the tests can pose as the deployed player, a shortcut
 * or a screen saver. The fixture's folder names and its language file are what the expectations
 * rest on.
 */
#include "PlayerStart.h"

#include "support/TestFiles.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

// Writes the title file and the picture list but not a.jpg itself: finding the shows must not
// depend on their pictures.
void makeShow(const QString& folder, const QString& title = "t")
{
    test::writeFile(folder + "Vilmora.ini", ("[VILMORA]\nTitel=" + title + "\n").toUtf8());
    test::writeFile(folder + "Pictures.ini", "a.jpg\n");
}

// A shows root with three shows (and folders that are no shows), its player
// and its player language file.
class PlayerStartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Made out of order on purpose, so a list sorted by name differs from one in order of
        // creation.
        for (const char* show : { "Brindelux_0002", "Brindelux_0001", "Vilmora_0010" }) {
            makeShow(root + show + '/');
        }
        // This folder and the next hold complete show files; what keeps them out of the list of
        // three can only be their name or place.
        makeShow(root + "del/");
        makeShow(root + "CDROM-Brindelux/Brindelux_0001/");
        test::writeFile(root + "Brindelux-Player", "");
        // The numbers match the positions in texts: 100001 is read back as text 0 and 100006 as
        // text 5. 100003 is left out, so text 2 must be the English "Pause".
        test::writeFile(root + "Language.ini",
            "[PLAYER]\nLanguage=FRANCE\n100001=Image suivante\n100006=Appuyez sur Échap\nFIsKeVi=TRUE\n");
    }

    QString root = test::freshDir("root");
    QString documents = test::freshDir("documents");
};

TEST_F(PlayerStartTest, TheArgumentChoosesTheShowsToPlay)
{
    const QString b1 = root + "Brindelux_0001/";
    const QString b2 = root + "Brindelux_0002/";
    const QString v10 = root + "Vilmora_0010/";
    struct Case {
        QStringList arguments;
        QStringList shows;
    };
    // Numbers count from 0 through the shows sorted by name, so "2" is Vilmora_0010. A show can
    // also be given by its folder name or its full path.
    const std::vector<Case> cases {
        { { "0" }, { b1 } },
        { { "2" }, { v10 } },
        // A show that is not there: the first one, as the menu's "0" does.
        { { "7" }, { b1 } },
        { { "-1" }, { b1 } },
        // The desktop shortcut and a CD-ROM: every show.
        { {}, { b1, b2, v10 } },
        { { "Brindelux_0002" }, { b2 } },
        { { b2 }, { b2 } },
    };
    for (const Case& c : cases) {
        const PlayerStart start
            = PlayerStart::resolve(c.arguments, root + "Brindelux-Player", root, documents);
        EXPECT_EQ(start.showsRoot, root);
        EXPECT_EQ(start.showFolders, c.shows) << c.arguments.join(' ').toStdString();
        EXPECT_FALSE(start.screenSaver);
        EXPECT_EQ(start.language, "FRANCE");
        EXPECT_TRUE(start.photoArchiveMode);
        EXPECT_EQ(start.texts.value(0), "Image suivante");
        EXPECT_EQ(start.texts.value(2), "Pause"); // missing in the file: the English text
        EXPECT_EQ(start.texts.value(5), QString::fromUtf8("Appuyez sur Échap"));
    }
}

TEST_F(PlayerStartTest, AStartFromAnotherFolderFindsTheShowsBesideThePlayer)
{
    const QString elsewhere = test::freshDir("elsewhere");
    // The working folder holds no shows here, so the root has to come from the folder of the
    // program.
    const PlayerStart start = PlayerStart::resolve({}, root + "Brindelux-Player", elsewhere, documents);
    EXPECT_EQ(start.showsRoot, root);
    EXPECT_EQ(start.showFolders.size(), 3);
}

TEST_F(PlayerStartTest, AScreenSaverPlaysItsOwnFolderOrTheOneItIsGiven)
{
    const QString german = documents + "Vilmora_Screensaver/";
    const QString english = documents + "Brindelux_Screensaver/";
    makeShow(german + "Vilmora_0003/");
    makeShow(english + "Brindelux_0004/");
    const QString system = test::freshDir("system") + "system/";
    struct Case {
        QString program;
        QStringList arguments;
        QString root;
    };
    // Without a folder argument the program's file name decides between the German and the English
    // folder; in the third case the argument wins over an English name. "/S" and "-s" must work
    // like "/s".
    const std::vector<Case> cases {
        { system + "Vilmorix Bildschirmschoner.scr", { "/s" }, german },
        { system + "Brindelix Screensaver.scr", { "/S" }, english },
        { system + "Brindelix Screensaver.scr", { "-s", german }, german },
    };
    for (const Case& c : cases) {
        const PlayerStart start = PlayerStart::resolve(c.arguments, c.program, system, documents);
        EXPECT_TRUE(start.screenSaver);
        EXPECT_EQ(start.showsRoot, c.root) << c.program.toStdString();
        EXPECT_EQ(start.showFolders.size(), 1);
    }
    // Windows calls a screen saver with /c for its settings and /p for its preview; neither is a
    // request to play.
    for (const char* settingsOrPreview : { "/c", "/p" }) {
        EXPECT_TRUE(
            PlayerStart::resolve({ settingsOrPreview }, cases[0].program, system, documents).nothingToDo);
    }
}

} // namespace
} // namespace vx
