/*
 * Checks how shows written by the Windows program are found on a volume, copied into the shows
 * root and moved to the trash. The tests build real folders on disk, run the import functions on
 * them and compare folder listings, file bytes and the returned outcome. windowsShow makes the
 * usual source, with a title and an ini name to choose. Later tests kill an import, fill its disk,
 * hold its lock and mount a disk at its target. Environment and trash are shared by the whole
 * process, so a changed variable has to be put back.
 */
#include "show/ShowImport.h"

#include "common/FileFixtures.h"
#include "common/NotedPlaces.h"
#include "common/PathUtils.h"
#include "common/RunLock.h"
#include "show/RestoreSwap.h"
#include "support/SmallDisk.h"
#include "support/TestEnv.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QThread>

#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

using vx::test::freshDir;
using vx::test::writeFile;

// A show folder as the Windows program wrote it: CRLF and Windows-1252 text.
void windowsShow(const QString& folder, const QByteArray& title, const char* iniName = "Vilmora.ini")
{
    writeFile(folder + "/" + iniName, "[VILMORA]\r\nTitel=" + title + "\r\nTime=4\r\n");
    // The literal is split after \xDF because a hex escape takes in all hex digits that follow,
    // and the e of the word is one.
    writeFile(folder + "/Pictures.ini",
        "Bild1.JPG|Gr\xFC\xDF"
        "e\r\n");
    writeFile(folder + "/Bild1.JPG", QByteArray(2000, 'j'));
    // Differs from the tests' Settings.ini template in the case of its name and in its value, so a
    // copy shows which of the two it got.
    writeFile(folder + "/SETTINGS.INI", "[SETTINGS]\r\nFullscreen=FALSE\r\n");
}

QStringList texts(const std::vector<vx::ImportSource>& sources)
{
    QStringList out;
    for (const auto& s : sources) {
        out << s.text();
    }
    return out;
}

// Folder and ini names match in other spellings too: VILMORA, brindelux and VILMORA.INI are found.
TEST(ShowImport, FindsWindowsMadeShowsInTheThreeFoldersInOrder)
{
    const QString volume = freshDir("volume");
    windowsShow(volume + "VILMORA/Vilmora_0001",
        "Sommer in M\xFC"
        "nchen"); // Windows-1252 umlaut
    windowsShow(volume + "brindelux/Brindelux_0003", "Winter", "VILMORA.INI");
    windowsShow(volume + "Kestrovian/Kestrovian_0002", "Archiv");
    windowsShow(volume + "VILMORA/Model_2011", "holds DEL"); // not listed
    windowsShow(volume + "VILMORA/del", "SPECIALDUMMY");
    QDir().mkpath(volume + "VILMORA/Vilmora_0005"); // no Vilmora.ini
    // A link to a show elsewhere is not followed.
    windowsShow(volume + "elsewhere/Vilmora_0009", "via link");
    ASSERT_EQ(symlink(QFile::encodeName(volume + "elsewhere/Vilmora_0009").constData(),
                  QFile::encodeName(volume + "VILMORA/Vilmora_0008").constData()),
        0);

    const auto found = vx::FindImportSources(volume);
    // The order is that of the three folders, Vilmora, Kestrovian, Brindelux, which is not
    // alphabetical. Byte 0xFC in the ini file has to come back as ü, so the title is read as
    // Windows-1252.
    EXPECT_EQ(texts(found),
        QStringList({ QString::fromUtf8("Vilmora_0001 Sommer in München"), "Kestrovian_0002 Archiv",
            "Brindelux_0003 Winter" }));
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[2].path, volume + "brindelux/Brindelux_0003/");
    EXPECT_TRUE(vx::FindImportSources(freshDir("empty-volume")).empty());
}

// Runs three imports into one shows root, so the folder number of each depends on what is already
// there. Links and the pipe are left out and reported in skipped, while a plain subfolder is
// copied with its contents.
TEST(ShowImport, CopiesIntoTheNextShowFoldersWithoutLinks)
{
    const QString volume = freshDir("volume");
    const QString program = freshDir("program");
    writeFile(program + "vilmora/Settings.ini", "[SETTINGS]\nFullscreen=TRUE\n");
    const QString source = volume + "Vilmora/Vilmora_0001/";
    windowsShow(source, "Eins");
    writeFile(source + "Audio.ini", "Lied.mp3\r\n");
    writeFile(source + "Lied.mp3", QByteArray(3000, 'm'));
    writeFile(source + "sub/more.txt", "more");
    const QString outside = freshDir("outside");
    writeFile(outside + "private.txt", "secret");
    ASSERT_EQ(symlink(QFile::encodeName(outside + "private.txt").constData(),
                  QFile::encodeName(source + "link.jpg").constData()),
        0);
    ASSERT_EQ(
        symlink(QFile::encodeName(outside).constData(), QFile::encodeName(source + "linkdir").constData()),
        0);
    // A pipe without a writer blocks whoever opens it for reading, so an import that treated it as
    // a file would hang here.
    ASSERT_EQ(mkfifo(QFile::encodeName(source + "pipe").constData(), 0600), 0);

    const QString shows = freshDir("shows");
    QDir().mkpath(shows + "Brindelux_0007");
    const vx::ImportOutcome first
        = vx::ImportShowFolder(source, shows, "ENGLISH", program + "vilmora/Settings.ini");
    ASSERT_EQ(first.step, vx::ImportOutcome::Imported) << first.detail.toStdString();
    EXPECT_EQ(first.showFolder, shows + "Brindelux_0008");
    const QString copy = first.showFolder + "/";
    // The list holds the top level of the copy, so sub appears without more.txt. SETTINGS.INI of
    // the source is gone, with Settings.ini from the template in its place.
    EXPECT_EQ(vx::test::everyEntry(copy),
        QStringList(
            { "Audio.ini", "Bild1.JPG", "Lied.mp3", "Pictures.ini", "Settings.ini", "Vilmora.ini", "sub" }));
    EXPECT_EQ(vx::test::readRaw(copy + "Settings.ini"), QByteArray("[SETTINGS]\nFullscreen=TRUE\n"));
    EXPECT_EQ(vx::test::readRaw(copy + "Pictures.ini"), vx::test::readRaw(source + "Pictures.ini"));
    EXPECT_EQ(vx::test::readRaw(copy + "sub/more.txt"), QByteArray("more"));
    QStringList skipped = first.skipped;
    skipped.sort();
    EXPECT_EQ(skipped, QStringList({ source + "link.jpg", source + "linkdir", source + "pipe" }));

    // The open show's folder, not on disk yet, is never taken.
    const vx::ImportOutcome second = vx::ImportShowFolder(
        source, shows, "GERMAN", program + "vilmora/Settings.ini", shows + "Vilmora_0009");
    // GERMAN gives the Vilmora_ name where ENGLISH gave Brindelux_. With 0008 on disk and 0009
    // held by the open show, the number is 0010.
    EXPECT_EQ(second.showFolder, shows + "Vilmora_0010");
    EXPECT_FALSE(QFileInfo::exists(shows + "Vilmora_0009"));

    // A source that vanished: the half-made folder goes again.
    const vx::ImportOutcome gone
        = vx::ImportShowFolder(volume + "Vilmora/missing/", shows, "ENGLISH", QString());
    EXPECT_EQ(gone.step, vx::ImportOutcome::CopyFailed);
    EXPECT_EQ(
        vx::test::everyEntry(shows), QStringList({ "Brindelux_0007", "Brindelux_0008", "Vilmora_0010" }));
}

TEST(ShowImport, SourcesGoToTheTrashNeverForGood)
{
    const QString volume = freshDir("volume");
    const QString source = volume + "Vilmora/Vilmora_0001/";
    windowsShow(source, "Eins");
    ASSERT_TRUE(vx::TrashImportSource(source));
    EXPECT_FALSE(QFileInfo::exists(source));
    // The desktop trash on Linux: GenericDataLocation follows XDG_DATA_HOME, and trashed items lie
    // in Trash/files below it.
    const QString trash
        = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Trash/files/";
    bool inTrash = false;
    for (const QString& name : vx::test::everyEntry(trash)) {
        // The trash may store a folder under a changed name when its own is in use, so the search
        // goes by content and not by Vilmora_0001.
        inTrash = inTrash || QFileInfo::exists(trash + name + "/Bild1.JPG");
    }
    EXPECT_TRUE(inTrash);
    EXPECT_TRUE(vx::FindImportSources(volume).empty());
    EXPECT_FALSE(vx::TrashImportSource(volume + "Vilmora/missing/"));

    // Without a trash the source stays where it is.
    const QString kept = volume + "Vilmora/Vilmora_0002/";
    windowsShow(kept, "Zwei");
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    // Bild1.JPG is a file, so no folder can be made beneath it and the home trash cannot be set
    // up.
    qputenv("XDG_DATA_HOME", QFile::encodeName(kept + "Bild1.JPG/no"));
    EXPECT_FALSE(vx::TrashImportSource(kept));
    // The check above is an EXPECT, so a failure still gets to this line; the variable belongs to
    // the whole process, and later tests run with it.
    qputenv("XDG_DATA_HOME", dataHome);
    EXPECT_TRUE(QFileInfo::exists(kept + "Bild1.JPG"));
}

TEST(ShowImport, VolumesStartWithTheHomeFolderAndHoldNoKernelFileSystems)
{
    const auto volumes = vx::MountedImportVolumes("/home/someone/");
    ASSERT_FALSE(volumes.empty());
    EXPECT_EQ(volumes.front().root, QString("/home/someone/"));
    for (const auto& v : volumes) {
        EXPECT_TRUE(v.root.endsWith('/'));
        // Roots end in a slash, so these prefixes match /proc and /sys themselves as well as
        // mounts below them.
        EXPECT_FALSE(v.root.startsWith("/proc/") || v.root.startsWith("/sys/")) << v.root.toStdString();
    }
}

} // namespace

namespace {

// Works with byte strings, mkdir and fopen throughout, because a QString cannot carry these names
// to the file system and back unchanged.
TEST(ShowImport, NamesThatAreNotUtf8AreCopiedByteForByte)
{
    const QString volume = freshDir("volume");
    const QString source = volume + "Vilmora/Vilmora_0001/";
    windowsShow(source, "Eins");
    // Latin-1 names, as older Windows machines and cameras write them; QDir does not even list them.
    const QByteArray munich = QFile::encodeName(source)
        + "M\xfc"
          "nchen.jpg";
    const QByteArray folder = QFile::encodeName(source)
        + "Gr\xfc\xdf"
          "e";
    ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
    for (const QByteArray& path : { munich, folder + "/Caf\xe9.jpg" }) {
        FILE* f = std::fopen(path.constData(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("photo bytes", f);
        std::fclose(f);
    }
    const QString shows = freshDir("shows");
    const vx::ImportOutcome outcome = vx::ImportShowFolder(source, shows, "ENGLISH", QString());
    ASSERT_EQ(outcome.step, vx::ImportOutcome::Imported) << outcome.detail.toStdString();
    EXPECT_TRUE(outcome.skipped.isEmpty());
    const QByteArray copy = QFile::encodeName(outcome.showFolder) + '/';
    for (const QByteArray& name : { QByteArray("M\xfc"
                                               "nchen.jpg"),
             QByteArray("Gr\xfc\xdf"
                        "e/Caf\xe9.jpg") }) {
        FILE* f = std::fopen((copy + name).constData(), "rb");
        ASSERT_NE(f, nullptr) << "not carried under its own name: " << name.toStdString();
        // Zeroed and read one byte short of its size, so the text stays terminated whatever the
        // file holds.
        char buffer[32] = {};
        std::fread(buffer, 1, sizeof buffer - 1, f);
        std::fclose(f);
        EXPECT_STREQ(buffer, "photo bytes");
    }
}

TEST(ShowImport, ACopyOnAFullDiskNamesTheFileAndTheCause)
{
    vx::test::SmallDisk disk;
    VX_SKIP_WITHOUT_SMALL_DISK(disk);
    const QString source = freshDir("volume") + "Vilmora/Vilmora_0001/";
    windowsShow(source, "Eins");
    // 3 MiB, meant to be more than the small disk can take, under a name outside ASCII that must
    // survive into the message.
    writeFile(source + "Großes Foto.jpg", QByteArray(3 * 1024 * 1024, 'p'));
    const QString shows = disk.path() + "shows/";
    QDir().mkpath(shows);
    const vx::ImportOutcome outcome = vx::ImportShowFolder(source, shows, "ENGLISH", QString());
    EXPECT_EQ(outcome.step, vx::ImportOutcome::CopyFailed);
    EXPECT_TRUE(outcome.detail.contains("No space left on device")) << outcome.detail.toStdString();
    EXPECT_TRUE(outcome.detail.contains(QString::fromUtf8("Großes Foto.jpg")))
        << outcome.detail.toStdString();
    EXPECT_TRUE(vx::test::everyEntry(shows).isEmpty()) << "the half-made show folder goes again";
    // Looks beside the shows root, where a private folder left by the failed import would appear.
    EXPECT_EQ(vx::test::everyEntry(disk.path()), QStringList({ "shows" })) << "the private folder stays";
}

// An import is killed at random moments, thirty times: the shows root holds
// whole shows only (every picture, the show file and the player settings),
// never a half-made one, and the private folder a killed import leaves
// beside the shows root goes at the next start.
TEST(ShowImport, AKilledImportLeavesTheWholeShowOrNone)
{
    // The import runs in a process of its own, because the kill must end it without giving it a
    // chance to clean up.
    const QString helper = vx::test::helperDir() + "import_loop";
    ASSERT_TRUE(QFileInfo(helper).isExecutable()) << "helper missing: " << helper.toStdString();
    const QString base = freshDir("import-kill");
    const QString source = base + "volume/Vilmora/Vilmora_0001/";
    windowsShow(source, "Eins");
    for (int n = 1; n <= 15; ++n) {
        // Each picture has its own size and fill byte, from 150001 bytes of b to 150015 of p, so a
        // cut-short or mixed-up file differs from its source. Together they are about 2.25 MB,
        // which gives the copy some length to be killed in.
        writeFile(source + QString("Bild%1.jpg").arg(n), QByteArray(150000 + n, char('a' + n)));
    }
    const QString templateFile = base + "Settings.ini";
    writeFile(templateFile, "[SETTINGS]\nFullscreen=TRUE\n");
    const QString documents = base + "Documents/";
    const QString shows = documents + "Brindeluxs/";
    // What a finished import must look like: the source tree without SETTINGS.INI, plus
    // Settings.ini with the template's text.
    QMap<QString, QByteArray> whole = vx::test::tree(source);
    whole.remove("SETTINGS.INI");
    whole["Settings.ini"] = "[SETTINGS]\nFullscreen=TRUE\n";

    for (int kill = 0; kill < 30; ++kill) {
        QProcess child;
        child.start(helper, { source, shows, templateFile });
        ASSERT_TRUE(child.waitForStarted());
        // The helper's first output serves as the start signal; without it the short random delay
        // would be spent on process start-up.
        ASSERT_TRUE(child.waitForReadyRead(60000)) << child.readAllStandardError().toStdString();
        QThread::usleep(QRandomGenerator::global()->bounded(20000));
        // On Unix this is SIGKILL, which the helper cannot catch. Waiting for its end makes sure
        // nothing is still being written when the folders are read.
        child.kill();
        ASSERT_TRUE(child.waitForFinished(60000));
        // Comes before the sweep, so the shows must be whole right after the kill and not because
        // something tidied them up.
        for (const QString& show : vx::test::everyEntry(shows)) {
            EXPECT_EQ(vx::test::tree(shows + show), whole) << "round " << kill << ": " << show.toStdString();
        }
        vx::sweepNotedPlaces();
        EXPECT_EQ(vx::test::everyEntry(documents), QStringList({ "Brindeluxs" })) << "round " << kill;
    }
}

// While a backup, a restore or another import of the shows root runs, an
// import does nothing and says what is running.
TEST(ShowImport, AnImportWaitsForWhatRunsOnTheShowsRoot)
{
    const QString source = freshDir("volume") + "Vilmora/Vilmora_0001/";
    windowsShow(source, "Eins");
    const QString place = freshDir("busy");
    const QString shows = place + "Brindeluxs/";
    writeFile(shows + "Brindelux_0001/Vilmora.ini", "[VILMORA]\n");
    const auto before = vx::test::tree(place);
    for (const vx::RunKind kind : { vx::RunKind::Backup, vx::RunKind::Restore, vx::RunKind::Import }) {
        // The lock goes by the real folder. The object needs a name so that it lives to the end of
        // the round; then its lock is released for the next kind.
        const vx::RunLock held = vx::RunLock::take(vx::realFolder(shows), kind);
        ASSERT_EQ(held.state(), vx::RunLock::State::Taken);
        const vx::ImportOutcome outcome = vx::ImportShowFolder(source, shows, "ENGLISH", QString());
        EXPECT_EQ(outcome.step, vx::ImportOutcome::Busy);
        EXPECT_EQ(outcome.busy, kind);
        EXPECT_EQ(vx::test::tree(place), before);
    }
    // With the lock gone the same call succeeds, so nothing in the source or target had held it
    // back.
    EXPECT_EQ(vx::ImportShowFolder(source, shows, "ENGLISH", QString()).step, vx::ImportOutcome::Imported);
}

// A shows root where a disk is mounted (a stick, a second disk), or a link
// to one, takes imports as any other: the new show comes into it whole.
TEST(ShowImport, AShowsRootWhereADiskIsMountedTakesImports)
{
    // A rename cannot cross file systems, so a show prepared beside a mounted shows root could not
    // be moved into it in one step. That is what sets these cases apart from a plain folder.
    const QString source = freshDir("volume") + "Vilmora/Vilmora_0001/";
    windowsShow(source, "Eins");
    struct Case {
        const char* what;
        bool throughLink;
    };
    for (const Case c : { Case { "the shows root is where the disk is mounted", false },
             Case { "the shows root is a link to where the disk is mounted", true } }) {
        SCOPED_TRACE(c.what);
        vx::test::SmallDisk disk("size=16m");
        VX_SKIP_WITHOUT_SMALL_DISK(disk);
        QString shows = disk.path();
        if (c.throughLink) {
            shows = freshDir("mounted-link") + "Brindeluxs/";
            // A link name ending in a slash would mean a folder that does not exist, and symlink
            // would fail.
            ASSERT_EQ(::symlink(QFile::encodeName(vx::withoutTrailingSlash(disk.path())).constData(),
                          QFile::encodeName(vx::withoutTrailingSlash(shows)).constData()),
                0);
        }
        writeFile(disk.path() + "Brindelux_0001/Vilmora.ini", "[VILMORA]\nTitel=Mine\n");
        const vx::ImportOutcome outcome = vx::ImportShowFolder(source, shows, "ENGLISH", QString());
        EXPECT_EQ(outcome.step, vx::ImportOutcome::Imported) << outcome.detail.toStdString();
        // Read from the disk itself in both cases, so an import that put a folder in place of the
        // link would fail. Nothing but the old and the new show may lie there, which rules out
        // leftover working folders too.
        EXPECT_EQ(vx::test::everyEntry(disk.path()), QStringList({ "Brindelux_0001", "Brindelux_0002" }));
        EXPECT_TRUE(QFileInfo(disk.path() + "Brindelux_0002/Bild1.JPG").isFile());
    }
}

} // namespace
