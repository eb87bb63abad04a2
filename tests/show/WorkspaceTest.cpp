/*
 * Deploys the workspace into fresh folders and compares what arrives there with the installed
 * templates. Each fixture test builds its ShowFolders from a language, passes them to
 * DeployWorkspace and then looks at the shows root, the example show and the desktop. Repeated
 * deployments separate program files, which are refreshed, from user files, which are kept. The
 * player launcher is also tested without a deployment, and the last test checks the installed
 * example show itself.
 */
#include "show/Workspace.h"

#include "common/Folders.h"
#include "common/IniFile.h"
#include "common/Language.h"
#include "show/ShowFolderNames.h"
#include "support/TestFiles.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace vx {
namespace {

// The folder must end with a slash, since the file name is simply appended. The default makes a
// title that was never written stand out from an empty one.
QString exampleTitle(const QString& showFolder)
{
    return TIniFile(showFolder + "Vilmora.ini").ReadString("VILMORA", "Titel", "<missing>");
}

// Folders carry the execute bit too, so isFile() has to rule them out.
bool isExecutable(const QString& path)
{
    return QFileInfo(path).isFile() && (QFileInfo(path).permissions() & QFile::ExeOwner);
}

// A documents folder, a desktop and a work folder of their own for each test;
// the installed content is the program folder of the test run unless a test
// brings its own.
class WorkspaceTest : public ::testing::Test {
protected:
    // Reads documents and work at the time of the call, so a test that replaces them has to do so
    // before calling this.
    ShowFolders foldersFor(const QString& language, const QString& programFolder = QString())
    {
        return MakeShowFolders(documents, language,
            programFolder.isEmpty() ? Folders::instance().programDir() : programFolder, work, QString(),
            QString());
    }
    // The templates of the test run's own program folder, even when foldersFor() was given another
    // one.
    QString templates() const { return Folders::instance().programDir() + "vilmora/"; }

    // GoogleTest builds a new fixture object for each test, so these initializers run each time.
    // The exact folder listings below depend on starting empty.
    QString documents = test::freshDir("documents");
    QString desktop = test::freshDir("desktop");
    QString work = test::freshDir("work");
};

TEST_F(WorkspaceTest, FirstDeploymentLaysOutTheShowsRoot)
{
    const ShowFolders f = foldersFor(kGerman);
    DeployWorkspace(f, kGerman, false, desktop);

    const QString root = documents + "Eigene Vilmoras/";
    EXPECT_EQ(f.showsRoot, root);
    // An exact comparison, so a stray file fails as much as a missing one. The names are in
    // character code order: capitals come before small letters, which puts "del" last.
    EXPECT_EQ(test::everyEntry(root),
        QStringList(
            { "Autorun.inf", "DVD-Vilmora", "Settings.ini", "Vilmora-Player", "Vilmora_0001", "del" }));
    // Equal bytes say nothing about permissions, so the execute bit is checked separately.
    EXPECT_TRUE(isExecutable(root + "Vilmora-Player"));
    EXPECT_EQ(test::readRaw(root + "Vilmora-Player"), test::readRaw(templates() + "Vilmora-Player"));
    EXPECT_EQ(test::readRaw(root + "Autorun.inf"), test::readRaw(templates() + "Autorun.inf"));
    EXPECT_EQ(test::readRaw(root + "Settings.ini"), test::readRaw(templates() + "Settings.ini"));
    EXPECT_EQ(test::everyEntry(root + "del"), test::everyEntry(templates() + "del"));
    // Only the names are compared, because deployment writes the title into the example's
    // Vilmora.ini, which may then differ from the template.
    EXPECT_EQ(test::everyEntry(root + "Vilmora_0001"), test::everyEntry(templates() + "Vilmora_0001"));
    EXPECT_EQ(exampleTitle(root + "Vilmora_0001/"), QString::fromUtf8("Beispiel-Vorführung"));
    EXPECT_TRUE(QFileInfo(f.encoderFolder).isDir());
    EXPECT_TRUE(QFileInfo(work + "thumbs").isDir());
    EXPECT_TRUE(QFileInfo(work + "gallery").isDir());
    EXPECT_EQ(test::everyEntry(desktop), QStringList({ "Vilmora-Player.desktop" }));
    EXPECT_TRUE(
        test::readRaw(desktop + "Vilmora-Player.desktop").contains((root + "Vilmora-Player").toUtf8()));
}

// The player, the autorun file and the example show follow language and mode.
TEST_F(WorkspaceTest, NamesFollowLanguageAndMode)
{
    // The player name depends on both language and mode, the folder and the autorun template on
    // language alone. The German title is the same in both modes, and French shares the English
    // folder names and autorun file.
    const struct {
        QString language;
        bool photoArchive;
        const char* player;
        const char* exampleFolder;
        QString title;
        const char* autorun;
    } cases[] = {
        { kGerman, false, "Vilmora-Player", "Eigene Vilmoras/Vilmora_0001/",
            QString::fromUtf8("Beispiel-Vorführung"), "Autorun.inf" },
        { kGerman, true, "Kestrovian-Player", "Eigene Vilmoras/Vilmora_0001/",
            QString::fromUtf8("Beispiel-Vorführung"), "Autorun.inf" },
        { kEnglish, false, "Brindelux-Player", "Brindeluxs/Brindelux_0001/", "Example Brindelux",
            "Brindelux-Autorun.inf" },
        { kFrance, true, "Pellucidor-Player", "Brindeluxs/Brindelux_0001/", "Example Pellucidor",
            "Brindelux-Autorun.inf" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.player);
        // A launcher left by the previous case would block the next one, and an example show that
        // already exists keeps its old title. Both folders are therefore replaced before
        // foldersFor() reads documents.
        documents = test::freshDir("documents");
        desktop = test::freshDir("desktop");
        const ShowFolders f = foldersFor(c.language);

        DeployWorkspace(f, c.language, c.photoArchive, desktop);

        EXPECT_TRUE(isExecutable(f.showsRoot + c.player));
        EXPECT_EQ(test::readRaw(f.showsRoot + "Autorun.inf"), test::readRaw(templates() + c.autorun));
        const QString example = documents + c.exampleFolder;
        EXPECT_EQ(exampleTitle(example), c.title);
        // A second key shows that writing the title kept the rest of the file.
        EXPECT_EQ(TIniFile(example + "Vilmora.ini").ReadString("VILMORA", "Time", ""), "5");
        EXPECT_TRUE(QFile::exists(example + "Pictures.ini"));
        EXPECT_EQ(test::everyEntry(desktop), QStringList({ QString(c.player) + ".desktop" }));
    }
}

// Each deployment brings the player and the autorun file up to date, but what
// the user may have changed (the player settings, the example show, the
// launcher he removed) stays as he left it.
TEST_F(WorkspaceTest, RepeatedDeploymentRefreshesOnlyTheProgramFiles)
{
    const ShowFolders f = foldersFor(kEnglish);
    DeployWorkspace(f, kEnglish, false, desktop);
    const QString root = f.showsRoot;
    const QString example = root + "Brindelux_0001/";
    // Written just now, this file is newer than the installed player, so its date alone cannot
    // reveal that it is outdated.
    test::writeRaw(root + "Brindelux-Player", "old player");
    test::writeRaw(root + "Autorun.inf", "old autorun");
    test::writeRaw(root + "Settings.ini", "[SETTINGS]\nFullscreen=FALSE\n");
    TIniFile(example + "Vilmora.ini").WriteString("VILMORA", "Titel", "My own example");
    ASSERT_TRUE(QFile::remove(example + "Morgenrot.jpg"));
    // On an empty desktop CreatePlayerShortcut() would succeed, so the second deployment must not
    // simply try again.
    ASSERT_TRUE(QFile::remove(desktop + "Brindelux-Player.desktop"));

    DeployWorkspace(f, kEnglish, false, desktop);

    // There is one player template; only the deployed name follows the language.
    EXPECT_EQ(test::readRaw(root + "Brindelux-Player"), test::readRaw(templates() + "Vilmora-Player"));
    EXPECT_EQ(test::readRaw(root + "Autorun.inf"), test::readRaw(templates() + "Brindelux-Autorun.inf"));
    EXPECT_EQ(test::readRaw(root + "Settings.ini"), "[SETTINGS]\nFullscreen=FALSE\n");
    EXPECT_EQ(exampleTitle(example), "My own example");
    EXPECT_FALSE(QFile::exists(example + "Morgenrot.jpg"));
    EXPECT_TRUE(test::everyEntry(desktop).isEmpty());
}

// The player is large: a deployed copy that matches the installed one is not
// written again at every start, but an older one is still replaced.
TEST_F(WorkspaceTest, AnUpToDatePlayerIsNotCopiedAgain)
{
    const ShowFolders f = foldersFor(kEnglish);
    DeployWorkspace(f, kEnglish, false, desktop);
    const QString player = f.showsRoot + "Brindelux-Player";
    const QFileInfo installed(templates() + "Vilmora-Player");
    // A date that differs from the template's, so that a second copy would show up as a changed
    // time.
    const QDateTime later = installed.lastModified().addSecs(60);
    {
        // setFileTime() needs an open file, and ReadWrite opens it without emptying it. The block
        // closes the file before the next deployment looks at it.
        QFile file(player);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(later, QFileDevice::FileModificationTime));
    }
    DeployWorkspace(f, kEnglish, false, desktop);
    EXPECT_EQ(QFileInfo(player).lastModified(), later) << "rewritten although current";

    // Same size, but older than the installed player: an earlier version.
    QByteArray stale = test::readRaw(installed.filePath());
    // Changes the first byte whatever it was, and keeps the size, so that only date and content
    // differ from the installed player.
    stale[0] = stale[0] == 'x' ? 'y' : 'x';
    test::writeRaw(player, stale);
    {
        // Writing set the date to now, so it can be moved back only afterwards.
        QFile file(player);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(
            file.setFileTime(installed.lastModified().addSecs(-60), QFileDevice::FileModificationTime));
    }
    DeployWorkspace(f, kEnglish, false, desktop);
    EXPECT_EQ(test::readRaw(player), test::readRaw(installed.filePath()));
    EXPECT_TRUE(isExecutable(player));
}

// An installation without some templates still gets every folder and the
// files it does have; nothing is ever written into the program folder.
TEST_F(WorkspaceTest, MissingTemplatesAreSkipped)
{
    const QString program = test::freshDir("program");
    test::writeFile(program + "vilmora/Settings.ini", "[SETTINGS]\nEffect=1\n");
    // Taken before the deployment, to be compared with the same folder at the end.
    const QStringList installed = test::everyEntry(program + "vilmora");
    const ShowFolders f = foldersFor(kEnglish, program);

    DeployWorkspace(f, kEnglish, false, desktop);

    // The player and Autorun.inf had no template and are absent, but the three folders are created
    // all the same.
    EXPECT_EQ(test::everyEntry(f.showsRoot),
        QStringList({ "Brindelux_0001", "DVD-Brindelux", "Settings.ini", "del" }));
    EXPECT_EQ(test::readRaw(f.showsRoot + "Settings.ini"), "[SETTINGS]\nEffect=1\n");
    // No title is written into an example that never arrived: a show file
    // without its picture list would not load.
    EXPECT_TRUE(test::everyEntry(f.showsRoot + "Brindelux_0001").isEmpty());
    EXPECT_TRUE(QFileInfo(f.encoderFolder).isDir());
    EXPECT_TRUE(QFileInfo(work + "thumbs").isDir());
    EXPECT_EQ(test::everyEntry(program), QStringList({ "vilmora" }));
    // The listing goes one level deep, so the inner folder needs its own check.
    EXPECT_EQ(test::everyEntry(program + "vilmora"), installed);
}

TEST_F(WorkspaceTest, ShortcutOnlyWhenNoPlayerHasOne)
{
    const QString root = documents + "Eigene Vilmoras/";
    // freshDir() ends its path with a slash. Without it, plain concatenation would put the
    // launcher beside the desktop folder instead of inside it.
    const QString desktopWithoutDelimiter = desktop.chopped(1);

    ASSERT_TRUE(CreatePlayerShortcut(root, kGerman, true, desktopWithoutDelimiter));
    EXPECT_EQ(test::everyEntry(desktop), QStringList({ "Kestrovian-Player.desktop" }));
    EXPECT_TRUE(test::readRaw(desktop + "Kestrovian-Player.desktop").contains("Comment=Kestrovian-Player"));

    // The call below would create the Brindelux launcher, yet any of the four names must stop it.
    // A fresh desktop for each name shows that one alone is enough.
    for (const char* existing : { "Vilmora-Player.desktop", "Kestrovian-Player.desktop",
             "Brindelux-Player.desktop", "Pellucidor-Player.desktop" }) {
        desktop = test::freshDir("desktop");
        test::writeRaw(desktop + existing, "[Desktop Entry]\n");
        EXPECT_FALSE(CreatePlayerShortcut(root, kEnglish, false, desktop)) << existing;
        EXPECT_EQ(test::everyEntry(desktop), QStringList({ existing }));
    }
}

TEST(WorkspaceContentTest, ExampleShowListsItsOwnPictures)
{
    const QString example = Folders::instance().programDir() + "vilmora/Vilmora_0001/";
    QFile list(example + "Pictures.ini");
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    // The final line break would otherwise add an empty entry, which the loop would take for a
    // picture.
    const QStringList lines = QString::fromUtf8(list.readAll()).split('\n', Qt::SkipEmptyParts);
    // Also keeps the loop from passing without having checked anything.
    ASSERT_GE(lines.size(), 4);
    const TIniFile options(example + "Options.ini");
    for (int i = 0; i < lines.size(); ++i) {
        const QString file = lines[i].section('|', 0, 0);
        // Everything after the first bar is the caption, including further bars.
        EXPECT_FALSE(lines[i].section('|', 1).trimmed().isEmpty()) << "caption of " << file.toStdString();
        EXPECT_TRUE(QFileInfo(example + file).isFile()) << file.toStdString();
        EXPECT_LT(QFileInfo(example + file).size(), 60 * 1024) << file.toStdString();
        // Effects are numbered from 0 in the order of the picture list: the first line needs
        // Effect0, the fourth Effect3.
        EXPECT_TRUE(options.ValueExists("Brindelux", QString("Effect%1").arg(i)));
    }
}

} // namespace
} // namespace vx
