/*
 * Stages shows for a CD-ROM and for a screen saver from small folder trees and checks which files
 * arrive, with what contents and permissions, and what stays untouched. Both functions first empty
 * their staging folder, then copy the root's own files and the chosen shows; the screen saver is
 * also installed into two system folders. They report through a result in which `made` tells
 * whether staging took place at all, while single files that failed are listed separately, so both
 * have to be read. Links, pipes, names that are not UTF-8 and full disks are tried because each
 * can make a copy lose data or hang.
 */
#include "show/OutputStaging.h"

#include "common/IniFile.h"
#include "common/Language.h"
#include "common/PathUtils.h"
#include "support/SmallDisk.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace vx {
namespace {

using test::everyEntry;
using test::readRaw;
using test::writeFile;

// A shows root below a documents folder of its own, with a player, the
// root's own files (one read-only, one hidden, two DLLs) and three shows.
class OutputStagingTest : public ::testing::Test {
protected:
    void SetUp() override { fillRoot(root, "Brindelux-Player"); }

    // Takes the root and the player's name as parameters so that tests can build further roots,
    // for another language or on another disk, with the same contents.
    void fillRoot(const QString& showsRoot, const QString& player)
    {
        writeFile(showsRoot + player, "player");
        // The executable bit is set so that the tests can see whether the player keeps it in the
        // copy, where the other files must not have it.
        QFile::setPermissions(showsRoot + player, QFile::permissions(showsRoot + player) | QFile::ExeOwner);
        writeFile(showsRoot + "Autorun.inf", "[autorun]");
        // The extra key and the second section are there to show that switching Fullscreen on
        // leaves the other settings alone.
        writeFile(showsRoot + "Settings.ini", "[SETTINGS]\nFullscreen=FALSE\nSpeed=5\n[OTHER]\nX=1\n");
        writeFile(showsRoot + "Language.ini", "[PLAYER]\n");
        // Made read-only last, after its contents are written. A copy that took over these
        // permissions could not be changed by the user.
        QFile::setPermissions(showsRoot + "Language.ini", QFile::ReadOwner | QFile::ReadGroup);
        writeFile(showsRoot + ".hidden", "h");
        writeFile(showsRoot + "a.dll", "a");
        writeFile(showsRoot + "ltrdp13n.dll", "ltr");
        writeFile(showsRoot + "Brindelux_0001/Vilmora.ini", "one");
        writeFile(showsRoot + "Brindelux_0001/pic.jpg", "jpg1");
        // The only nested file: a CD-ROM takes it along, a screen saver does not.
        writeFile(showsRoot + "Brindelux_0001/sub/inner.txt", "inner");
        writeFile(showsRoot + "Brindelux_0002/pic.jpg", "jpg2");
        writeFile(showsRoot + "Brindelux_0003/pic.jpg", "jpg3");
    }

    // The order matters, as root is built from documents. The CD-ROM folder is made inside root
    // and the screen saver folder inside documents, beside root, so the two need different care
    // not to copy or delete the shows themselves.
    QString documents = test::freshDir("documents");
    QString root = documents + "Brindeluxs/";
    QString system = test::freshDir("system");
};

// ------------------------------------------------------------------ names

TEST(OutputNamesTest, FolderAndScreensaverNamesFollowLanguageAndMode)
{
    // The folder names depend on the language alone and end in a slash, so a file name can be
    // appended directly. Only the screen saver's file name also depends on the photo archive flag.
    EXPECT_EQ(CdRomFolderName(kGerman), "CDROM-Vilmora/");
    EXPECT_EQ(CdRomFolderName(kSpain), "CDROM-Brindelux/");
    EXPECT_EQ(ScreensaverFolderName(kGerman), "Vilmora_Screensaver/");
    EXPECT_EQ(ScreensaverFolderName(kEnglish), "Brindelux_Screensaver/");
    EXPECT_EQ(ScreensaverFileName(kGerman, false), "Vilmorix Bildschirmschoner.scr");
    EXPECT_EQ(ScreensaverFileName(kGerman, true), "Kestrovian Bildschirmschoner.scr");
    EXPECT_EQ(ScreensaverFileName(kFrance, false), "Brindelix Screensaver.scr");
    EXPECT_EQ(ScreensaverFileName(kItalian, true), "Pellucidor Screensaver.scr");
}

TEST(OutputNamesTest, AbortQuestionByLanguageAndMode)
{
    struct Case {
        QString language;
        QString slideShow;
        QString photoArchive;
    } cases[] = {
        { kGerman, "Die Erstellung der Video Vilmora läuft gerade, wollen Sie diese abbrechen?",
            "Die Erstellung des Kestrovianes läuft gerade, wollen Sie diese abbrechen?" },
        { kEnglish, "Creating Video Brindelux. Do you really want to Abort?",
            "Creating Video pellucidor. Do you really want to Abort?" },
        { kSpain, "Creación de diapositivas de vídeo. ¿Estás seguro que quieres abortar?",
            "Creación de diapositivas de vídeo. ¿Estás seguro que quieres abortar?" },
        { kItalian, "Creazione di presentazione video. Sei sicuro di voler interrompere?",
            "Creazione di presentazione video. Sei sicuro di voler interrompere?" },
        { kFrance, "Création de diaporama vidéo. Voulez-vous vraiment faire avorter?",
            "Création de diaporama vidéo. Voulez-vous vraiment faire avorter?" },
        // A hand-edited language never leaves the question empty.
        { "KLINGON", "Creating Video Brindelux. Do you really want to Abort?",
            "Creating Video pellucidor. Do you really want to Abort?" },
    };
    // Each language is asked for both modes. Spanish, Italian and French use one text for both,
    // whereas German and English name a different product, as does the English text that an
    // unknown language falls back to.
    for (const Case& c : cases) {
        EXPECT_EQ(ConfirmAbortVideoText(c.language, false), c.slideShow) << c.language.toStdString();
        EXPECT_EQ(ConfirmAbortVideoText(c.language, true), c.photoArchive) << c.language.toStdString();
    }
}

// ------------------------------------------------------------------ CD-ROM

TEST_F(OutputStagingTest, CdRomHoldsTheRootFilesTheChosenShowsAndAutorun)
{
    // The shows are chosen out of order and Brindelux_0003 is left out, so its absence below shows
    // that only chosen folders are copied.
    const CdRomStaging cd = StageCdRom(root, kEnglish, false, { "Brindelux_0002", "Brindelux_0001" });
    ASSERT_TRUE(cd.made) << cd.error.toStdString();
    EXPECT_EQ(cd.folder, root + "CDROM-Brindelux/");
    EXPECT_TRUE(cd.failedFiles.isEmpty()) << cd.failedFiles.join(", ").toStdString();

    // The staging folder lies inside the root it is filled from. The full listing shows that
    // neither it nor a show that was not chosen got into the copy.
    EXPECT_EQ(everyEntry(cd.folder),
        QStringList({ ".hidden", "Autorun.inf", "Brindelux-Player", "Brindelux_0001", "Brindelux_0002",
            "Language.ini", "Settings.ini", "a.dll", "ltrdp13n.dll" }));
    EXPECT_EQ(readRaw(cd.folder + "Brindelux_0001/pic.jpg"), "jpg1");
    EXPECT_EQ(readRaw(cd.folder + "Brindelux_0001/sub/inner.txt"), "inner");
    EXPECT_EQ(readRaw(cd.folder + "Brindelux_0002/pic.jpg"), "jpg2");
    EXPECT_EQ(readRaw(cd.folder + "Autorun.inf"), "[autorun]");
    // On the CD-ROM the settings are copied unchanged; only the screen saver switches Fullscreen
    // on.
    EXPECT_EQ(readRaw(cd.folder + "Settings.ini"), readRaw(root + "Settings.ini"));

    // The root's files become plain files the user can change; the player
    // still starts from the disc.
    const QFileInfo language(cd.folder + "Language.ini");
    // The source is read-only, so this bit can only come from the copying, which sets the
    // permissions itself instead of taking them over.
    EXPECT_TRUE(language.permissions() & QFile::WriteOwner);
    EXPECT_FALSE(language.permissions() & QFile::ExeOwner);
    EXPECT_TRUE(QFileInfo(cd.folder + "Brindelux-Player").permissions() & QFile::ExeOwner);
    // The file's date travels with it.
    EXPECT_EQ(QFileInfo(cd.folder + "a.dll").lastModified(), QFileInfo(root + "a.dll").lastModified());
}

TEST_F(OutputStagingTest, CdRomAndScreensaverCarryNamesThatAreNotUtf8)
{
    // Latin-1 names, as older Windows machines write them; QDir does not list them.
    const QByteArray name = "M\xfc"
                            "nchen.jpg";
    // The files are made with fopen because the lone byte 0xFC is not valid UTF-8 and would not
    // survive in a QString. Only the folder goes through encodeName; the raw name is appended to
    // the bytes.
    for (const QString& folder : { root + "Brindelux_0001/", root + "Brindelux_0001/sub/" }) {
        FILE* f = std::fopen((QFile::encodeName(folder) + name).constData(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("photo", f);
        std::fclose(f);
    }
    // Reads the copy back by the same raw name. The buffer starts zeroed and at most 15 of its 16
    // bytes are filled, so it always ends in a zero; a missing file gives an empty string, which
    // fails the comparison.
    const auto copied = [&name](const QString& folder) {
        FILE* f = std::fopen((QFile::encodeName(folder) + name).constData(), "rb");
        char buffer[16] = {};
        if (f) {
            std::fread(buffer, 1, sizeof buffer - 1, f);
            std::fclose(f);
        }
        return std::string(buffer);
    };
    const CdRomStaging cd = StageCdRom(root, kEnglish, false, { "Brindelux_0001" });
    ASSERT_TRUE(cd.made) << cd.error.toStdString();
    EXPECT_TRUE(cd.copyErrors.isEmpty()) << cd.copyErrors.join('\n').toStdString();
    EXPECT_EQ(copied(cd.folder + "Brindelux_0001/"), "photo");
    EXPECT_EQ(copied(cd.folder + "Brindelux_0001/sub/"), "photo");

    const ScreensaverStaging saver
        = StageScreensaver(root, documents, system, kEnglish, false, { "Brindelux_0001" });
    ASSERT_TRUE(saver.made) << saver.error.toStdString();
    // The sub-folder is not checked here, because the screen saver takes only the files directly
    // in a show.
    EXPECT_EQ(copied(saver.folder + "Brindelux_0001/"), "photo");
}

TEST_F(OutputStagingTest, CdRomStartsFromAnEmptyFolderWithoutFollowingLinks)
{
    const QString outside = test::freshDir("outside");
    writeFile(outside + "precious.jpg", "keep");
    // What an earlier run could have left: a file, a folder of a show no longer chosen, a link to
    // a folder and a link to a file. Emptying the staging folder must remove the links themselves,
    // since following one would delete precious.jpg.
    writeFile(root + "CDROM-Brindelux/old.jpg", "old");
    writeFile(root + "CDROM-Brindelux/Brindelux_0003/old.jpg", "old");
    ASSERT_TRUE(QFile::link(withoutTrailingSlash(outside), root + "CDROM-Brindelux/link"));
    ASSERT_TRUE(QFile::link(outside + "precious.jpg", root + "CDROM-Brindelux/filelink.jpg"));

    const CdRomStaging cd = StageCdRom(root, kEnglish, false, { "Brindelux_0001" });
    ASSERT_TRUE(cd.made);
    for (const char* gone : { "old.jpg", "Brindelux_0003", "link", "filelink.jpg" }) {
        // exists() follows a link and is false when its target is gone, so isSymLink() is asked as
        // well; otherwise a dangling link would pass as removed.
        EXPECT_FALSE(QFileInfo(cd.folder + gone).exists() || QFileInfo(cd.folder + gone).isSymLink()) << gone;
    }
    EXPECT_EQ(everyEntry(outside), QStringList { "precious.jpg" });
    EXPECT_EQ(readRaw(outside + "precious.jpg"), "keep");

    // The staging folder itself a link: the link goes, its target stays.
    ASSERT_TRUE(deleteTree(cd.folder));
    // Both paths are given without the final slash, because a path ending in one names the folder
    // behind a link and not the link.
    ASSERT_TRUE(QFile::link(withoutTrailingSlash(outside), withoutTrailingSlash(cd.folder)));
    // An empty choice is no error: the disc then holds just the root's own files.
    ASSERT_TRUE(StageCdRom(root, kEnglish, false, {}).made);
    EXPECT_FALSE(QFileInfo(withoutTrailingSlash(cd.folder)).isSymLink());
    EXPECT_TRUE(QFileInfo(cd.folder + "Autorun.inf").isFile());
    EXPECT_EQ(everyEntry(outside), QStringList { "precious.jpg" });
}

TEST_F(OutputStagingTest, CdRomSkipsNamesThatAreNoShowFolderOfTheRoot)
{
    const QString outside = documents + "outside/";
    writeFile(outside + "secret.jpg");
    // This link points back at the root that contains it, so following it while copying would go
    // round in circles.
    ASSERT_TRUE(QFile::link(withoutTrailingSlash(root), root + "looped"));
    // Opening a pipe for reading waits until someone writes to it. A copy that opened this one
    // would hang the test instead of failing it.
    ASSERT_TRUE(::mkfifo(QFile::encodeName(root + "Brindelux_0002/pipe.jpg").constData(), 0600) == 0);

    // Names with a separator, empty and dot names, a missing folder and a link are all refused,
    // and so is the staging folder itself in either case. Of these ten names only Brindelux_0002
    // is copied; the other nine and the pipe inside it make ten failed entries, which equals the
    // size of this list.
    const QStringList chosen { "../outside", "", "Brindelux_0001/sub", "CDROM-Brindelux", "cdrom-brindelux",
        "Missing", "looped", ".", "..", "Brindelux_0002" };
    const CdRomStaging cd = StageCdRom(root, kEnglish, false, chosen);
    ASSERT_TRUE(cd.made);
    EXPECT_EQ(everyEntry(cd.folder),
        QStringList({ ".hidden", "Autorun.inf", "Brindelux-Player", "Brindelux_0002", "Language.ini",
            "Settings.ini", "a.dll", "ltrdp13n.dll" }));
    // A pipe is neither copied nor waited for.
    EXPECT_EQ(everyEntry(cd.folder + "Brindelux_0002"), QStringList { "pic.jpg" });
    // Every name but the last one, and the pipe.
    EXPECT_EQ(cd.failedFiles.size(), chosen.size());
    EXPECT_TRUE(cd.failedFiles.contains(root + "Brindelux_0002/pipe.jpg"));
}

TEST_F(OutputStagingTest, CdRomInPhotoArchiveModeAddsThePlayerUnderItsName)
{
    const QString german = test::freshDir("german") + "Eigene Vilmoras/";
    fillRoot(german, "Vilmora-Player");
    // This root has no Kestrovian-Player. The disc gets one made from Vilmora-Player, which is
    // also copied under its own name with the root's other files.
    const CdRomStaging cd = StageCdRom(german, kGerman, true, {});
    ASSERT_TRUE(cd.made);
    EXPECT_EQ(cd.folder, german + "CDROM-Vilmora/");
    EXPECT_EQ(readRaw(cd.folder + "Kestrovian-Player"), "player");
    EXPECT_TRUE(QFileInfo(cd.folder + "Kestrovian-Player").permissions() & QFile::ExeOwner);
    EXPECT_TRUE(QFileInfo(cd.folder + "Vilmora-Player").isFile());

    // A root that only has the photo-archive player still gives a disc with it.
    const QString archive = test::freshDir("archive") + "Brindeluxs/";
    fillRoot(archive, "Pellucidor-Player");
    const CdRomStaging onlyArchive = StageCdRom(archive, kEnglish, true, {});
    ASSERT_TRUE(onlyArchive.made);
    EXPECT_EQ(readRaw(onlyArchive.folder + "Pellucidor-Player"), "player");
    // The replacement works in one direction here: a photo archive player already present is used
    // as it is, and no slide show player is made from it.
    EXPECT_FALSE(QFileInfo::exists(onlyArchive.folder + "Brindelux-Player"));
}

TEST_F(OutputStagingTest, CdRomWithoutShowsRootIsAnError)
{
    // A folder that does not exist, a relative path and an empty one must all be refused with a
    // text to show. A relative path would otherwise depend on the current folder.
    for (const QString& missing : { documents + "nothing/", QString("relative/"), QString() }) {
        const CdRomStaging cd = StageCdRom(missing, kEnglish, false, { "Brindelux_0001" });
        EXPECT_FALSE(cd.made) << missing.toStdString();
        EXPECT_FALSE(cd.error.isEmpty());
    }
    // The refusal comes before anything is created; making the staging folder first would have
    // made the missing root along with it.
    EXPECT_FALSE(QFileInfo::exists(documents + "nothing"));
}

// ------------------------------------------------------------------ screen saver

TEST_F(OutputStagingTest, ScreensaverStagesTheFilesAndSwitchesFullScreenOn)
{
    const ScreensaverStaging saver
        = StageScreensaver(root, documents, system, kEnglish, false, { "Brindelux_0001" });
    ASSERT_TRUE(saver.made) << saver.error.toStdString();
    // The folder is made in documents, beside the shows root, so the root's files can be copied
    // without meeting the copy.
    EXPECT_EQ(saver.folder, documents + "Brindelux_Screensaver/");
    EXPECT_EQ(everyEntry(saver.folder),
        QStringList({ ".hidden", "Autorun.inf", "Brindelux-Player", "Brindelux_0001", "Language.ini",
            "Settings.ini", "a.dll", "ltrdp13n.dll" }));
    // The show's files, not its sub-folders.
    EXPECT_EQ(everyEntry(saver.folder + "Brindelux_0001"), QStringList({ "Vilmora.ini", "pic.jpg" }));

    const TIniFile settings(saver.folder + "Settings.ini");
    // Only the copy is changed: one value is switched in it while the other key and section stay,
    // and the root's own Settings.ini still says FALSE.
    EXPECT_EQ(settings.ReadString("SETTINGS", "Fullscreen", ""), "TRUE");
    EXPECT_EQ(settings.ReadString("SETTINGS", "Speed", ""), "5");
    EXPECT_EQ(settings.ReadString("OTHER", "X", ""), "1");
    EXPECT_EQ(TIniFile(root + "Settings.ini").ReadString("SETTINGS", "Fullscreen", ""), "FALSE");
}

// The screen saver goes straight into the system folders; there is no
// installer to hand lists to.
TEST_F(OutputStagingTest, ScreensaverIsCopiedStraightIntoTheSystemFolders)
{
    // The system folder starts with a DLL under the same name, one in capitals and an old screen
    // saver, while system32 does not have them. This way one run shows both keeping and
    // installing.
    writeFile(system + "system/a.dll", "older");
    writeFile(system + "system/Brindelix Screensaver.scr", "older");
    // A DLL of that name in another case is that DLL.
    writeFile(system + "system/LTRDP13N.DLL", "older");

    const ScreensaverStaging saver = StageScreensaver(root, documents, system, kEnglish, false, {});
    ASSERT_TRUE(saver.made) << saver.error.toStdString();
    EXPECT_TRUE(saver.failedFiles.isEmpty()) << saver.failedFiles.join(", ").toStdString();
    const QString s = system + "system/";
    const QString s32 = system + "system32/";
    // Lists only what was really written. Both DLLs are missing for `system`, where they were
    // found already, but present for `system32`; the screen saver appears for both since it is
    // replaced each time.
    EXPECT_EQ(saver.installed,
        QStringList({ s32 + "a.dll", s32 + "ltrdp13n.dll", s + "Brindelix Screensaver.scr",
            s32 + "Brindelix Screensaver.scr" }));
    // DLLs already there stay as they are; the screen saver itself is replaced.
    EXPECT_EQ(readRaw(s + "a.dll"), "older");
    EXPECT_EQ(readRaw(s + "LTRDP13N.DLL"), "older");
    // Had the DLL's name been compared with case, a second ltrdp13n.dll would stand here beside
    // the one in capitals.
    EXPECT_EQ(everyEntry(s), QStringList({ "Brindelix Screensaver.scr", "LTRDP13N.DLL", "a.dll" }));
    EXPECT_EQ(everyEntry(s32), QStringList({ "Brindelix Screensaver.scr", "a.dll", "ltrdp13n.dll" }));
    EXPECT_EQ(readRaw(s32 + "a.dll"), "a");
    EXPECT_EQ(readRaw(s32 + "ltrdp13n.dll"), "ltr");
    for (const QString& scr : { s + "Brindelix Screensaver.scr", s32 + "Brindelix Screensaver.scr" }) {
        EXPECT_EQ(readRaw(scr), "player");
        // The screen saver file is the player under another name, so it has to stay executable.
        EXPECT_TRUE(QFileInfo(scr).permissions() & QFile::ExeOwner);
    }
    // No list files beside the staging folder.
    EXPECT_EQ(everyEntry(documents), QStringList({ "Brindelux_Screensaver", "Brindeluxs" }));
}

TEST_F(OutputStagingTest, ScreensaverReplacesALinkInTheSystemFolderNotWhatItPointsAt)
{
    const QString outside = test::freshDir("outside-scr");
    writeFile(outside + "precious", "keep");
    QDir().mkpath(system + "system");
    // Writing to the old name would go through this link and overwrite precious. The link has to
    // be removed or replaced before the new file takes its place.
    ASSERT_TRUE(QFile::link(outside + "precious", system + "system/Brindelix Screensaver.scr"));

    ASSERT_TRUE(StageScreensaver(root, documents, system, kEnglish, false, {}).made);
    EXPECT_EQ(readRaw(outside + "precious"), "keep");
    EXPECT_FALSE(QFileInfo(system + "system/Brindelix Screensaver.scr").isSymLink());
    EXPECT_EQ(readRaw(system + "system/Brindelix Screensaver.scr"), "player");
}

TEST_F(OutputStagingTest, ScreensaverPlayerByLanguageAndMode)
{
    // In the second case both players exist, yet Vilmora-Player is installed under the Kestrovian
    // name. In the third the root has only the photo archive player, so that one is used.
    struct Case {
        QString language;
        bool archive;
        QStringList rootPlayers; // players the shows root holds
        QString installed; // the player installed as the screen saver
        QString screensaver;
    } cases[] = {
        { kGerman, false, { "Vilmora-Player" }, "Vilmora-Player", "Vilmorix Bildschirmschoner.scr" },
        { kGerman, true, { "Vilmora-Player", "Kestrovian-Player" }, "Vilmora-Player",
            "Kestrovian Bildschirmschoner.scr" },
        { kFrance, true, { "Pellucidor-Player" }, "Pellucidor-Player", "Pellucidor Screensaver.scr" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language.toStdString() + (c.archive ? " archive" : ""));
        const QString docs = test::freshDir("docs");
        const QString showsRoot = docs + "shows/";
        const QString systemFolder = test::freshDir("system-players");
        for (const QString& player : c.rootPlayers) {
            // Each player file contains its own name, so reading an installed file tells which
            // player it was copied from.
            writeFile(showsRoot + player, player.toUtf8());
        }
        const ScreensaverStaging saver
            = StageScreensaver(showsRoot, docs, systemFolder, c.language, c.archive, {});
        ASSERT_TRUE(saver.made);
        EXPECT_EQ(saver.folder, docs + ScreensaverFolderName(c.language));
        // These roots hold no DLLs, so the list is exactly the two copies of the screen saver,
        // `system` before `system32`.
        EXPECT_EQ(saver.installed,
            QStringList(
                { systemFolder + "system/" + c.screensaver, systemFolder + "system32/" + c.screensaver }));
        for (const QString& target : saver.installed) {
            EXPECT_EQ(readRaw(target), c.installed.toUtf8());
        }
    }
}

TEST_F(OutputStagingTest, ScreensaverRemakesItsFolderButNeverTheShows)
{
    const QString outside = test::freshDir("outside");
    writeFile(outside + "precious.jpg", "keep");
    const QString staging = documents + "Brindelux_Screensaver/";
    // Leftovers of an earlier run, a folder with a file and a link leading outside. Both must go
    // while the link's target keeps its file.
    writeFile(staging + "old/old.jpg");
    ASSERT_TRUE(QFile::link(withoutTrailingSlash(outside), staging + "link"));
    ASSERT_TRUE(StageScreensaver(root, documents, system, kEnglish, false, {}).made);
    EXPECT_FALSE(QFileInfo::exists(staging + "old"));
    EXPECT_FALSE(QFileInfo(staging + "link").isSymLink());
    EXPECT_EQ(everyEntry(outside), QStringList { "precious.jpg" });

    // Shows kept inside the staging folder are not deleted with it, and
    // nothing is installed.
    const QString nested = staging + "shows/";
    fillRoot(nested, "Brindelux-Player");
    // A fresh system folder is used because the first run has already installed into the shared
    // one, which could not prove that this run wrote nothing.
    const QString untouched = test::freshDir("system-refused");
    const ScreensaverStaging refused = StageScreensaver(nested, documents, untouched, kEnglish, false, {});
    EXPECT_FALSE(refused.made);
    EXPECT_FALSE(refused.error.isEmpty());
    EXPECT_TRUE(QFileInfo(nested + "Brindelux_0001/pic.jpg").isFile());
    EXPECT_TRUE(everyEntry(untouched).isEmpty());

    const ScreensaverStaging noRoot
        = StageScreensaver(documents + "none/", documents, system, kEnglish, false, {});
    EXPECT_FALSE(noRoot.made);
}

} // namespace
} // namespace vx

namespace vx {
namespace {

// Full disks: every copy counts; an incomplete output is never taken for made.
class OutputStagingFullDiskTest : public OutputStagingTest {
protected:
    // A show folder with more than the disk has room for.
    void addBigShow(const QString& showsRoot)
    {
        // Four pictures of 400 KiB make 1600 KiB. They are all the same size, so a copy cut short
        // can be told by its length.
        const QByteArray big(400 * 1024, 'p');
        for (int i = 0; i < 4; ++i) {
            writeFile(showsRoot + "Brindelux_0009/big" + QString::number(i) + ".jpg", big);
        }
    }
};

TEST_F(OutputStagingFullDiskTest, ACdRomThatDoesNotFitListsEveryFailedCopy)
{
    test::SmallDisk disk;
    VX_SKIP_WITHOUT_SMALL_DISK(disk);
    // The root itself is on the small disk and the CD-ROM folder is made inside it, so originals
    // and copies share the same space and the big pictures would have to fit twice.
    const QString showsRoot = disk.path() + "Brindeluxs/";
    fillRoot(showsRoot, "Brindelux-Player");
    addBigShow(showsRoot);
    const CdRomStaging cd = StageCdRom(showsRoot, kEnglish, false, { "Brindelux_0001", "Brindelux_0009" });
    // `made` stays true although copies failed: it says that the staging was carried out, not that
    // it is complete. A caller has to look at copyErrors before using the disc.
    ASSERT_TRUE(cd.made) << cd.error.toStdString();
    ASSERT_FALSE(cd.copyErrors.isEmpty());
    EXPECT_TRUE(cd.copyErrors.join('\n').contains("Brindelux_0009/big"))
        << cd.copyErrors.join('\n').toStdString();
    // The cause as the system names it, not Qt's "Unknown error".
    EXPECT_TRUE(cd.copyErrors.join('\n').contains("No space left on device"))
        << cd.copyErrors.join('\n').toStdString();
    // What could not be copied left no part of itself.
    for (const QString& name : everyEntry(cd.folder + "Brindelux_0009/")) {
        EXPECT_EQ(QFileInfo(cd.folder + "Brindelux_0009/" + name).size(), 400 * 1024) << name.toStdString();
    }
}

TEST_F(OutputStagingFullDiskTest, AScreensaverThatDoesNotFitListsEveryFailedCopy)
{
    test::SmallDisk disk;
    VX_SKIP_WITHOUT_SMALL_DISK(disk);
    // The shows stay on the ordinary disk here and only the staging folder is on the small one,
    // unlike in the CD-ROM test.
    addBigShow(root);
    // 256 KiB is less than one picture of 400 KiB, so none of the big files can be copied, while
    // there is still room for files of a few bytes.
    disk.fillLeaving(256 * 1024);
    const ScreensaverStaging saver = StageScreensaver(
        root, disk.path(), system, kEnglish, false, { "Brindelux_0001", "Brindelux_0009" });
    ASSERT_TRUE(saver.made) << saver.error.toStdString();
    EXPECT_FALSE(saver.copyErrors.isEmpty());
    // Any of the big pictures may be named, so only the common part of their names is looked for.
    EXPECT_TRUE(saver.copyErrors.join('\n').contains("big")) << saver.copyErrors.join('\n').toStdString();
    EXPECT_TRUE(saver.copyErrors.join('\n').contains("No space left on device"))
        << saver.copyErrors.join('\n').toStdString();
}

TEST_F(OutputStagingTest, APipeInAShowIsSkippedWithoutBlockingTheCopy)
{
    writeFile(root + "Brindelux_0001/keep.txt", "k");
    ASSERT_EQ(::mkfifo(QFile::encodeName(root + "Brindelux_0001/pipe.jpg").constData(), 0600), 0);
    // Reading /dev/zero never comes to an end, so following this link would fill the disk. Its
    // ending makes it look like a picture, so the kind of file has to be checked and not the name.
    ASSERT_TRUE(QFile::link("/dev/zero", root + "Brindelux_0001/zero.jpg"));
    const CdRomStaging cd = StageCdRom(root, kEnglish, false, { "Brindelux_0001" });
    ASSERT_TRUE(cd.made);
    // Skipping something that is no regular file does not count as a copy error, in contrast to a
    // full disk. The pipe of the earlier CD-ROM test is found in failedFiles instead.
    EXPECT_TRUE(cd.copyErrors.isEmpty()) << cd.copyErrors.join('\n').toStdString();
    EXPECT_EQ(readRaw(cd.folder + "Brindelux_0001/keep.txt"), "k");
    EXPECT_FALSE(QFileInfo::exists(cd.folder + "Brindelux_0001/pipe.jpg"));
    EXPECT_FALSE(QFileInfo::exists(cd.folder + "Brindelux_0001/zero.jpg"));
}

} // namespace
} // namespace vx
