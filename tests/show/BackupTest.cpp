/*
 * Checks backups and restores on real folders, by comparing a snapshot of the folders taken before
 * an operation with one taken after it. Most tests build an Installation, make a backup or craft a
 * zip by hand, change the folders as a user might, restore, and then look at the result flags, the
 * folder contents and whether work folders were left behind. Zips the program would not write
 * itself come from small libzip helpers, and names that are not UTF-8 go through plain C file
 * calls. Runs that end part-way happen in a forked child, whose leavings the parent then sweeps.
 * The state folder is shared by the tests of a process, so a test that moves it must put it back.
 */
#include "show/Backup.h"

#include "common/NotedPlaces.h"

#include "common/FileFixtures.h"
#include "common/Folders.h"
#include "common/PathUtils.h"
#include "common/PrivateFolders.h"
#include "common/RunLock.h"
#include "support/SmallDisk.h"
#include "support/TestEnv.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <zip.h>

#include <algorithm>
#include <cstdio>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

using vx::test::freshDir;
using vx::test::tree;
using vx::test::writeFile;

// A xorshift generator gives the same bytes for the same seed on each run, so snapshots can be
// compared, and different seeds give pictures that cannot be mistaken for one another. The output
// hardly compresses, so the stored pictures make up the bulk of a backup.
QByteArray bytesOf(int size, int seed)
{
    QByteArray b(size, Qt::Uninitialized);
    // The state must not be zero, or the three shifts below would give zero for ever; the large
    // constant plus a small seed keeps it away from that.
    quint32 x = 2463534242u + seed;
    for (int i = 0; i < size; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b[i] = char(x);
    }
    return b;
}

// A shows root with three shows, their pictures and music, the root's player
// settings, and a data folder with the program settings.
struct Installation {
    // The folders below are built from this one, and members are initialised in the order they are
    // declared, so it has to stay first.
    QString base = freshDir("install");
    QString shows = base + "Brindeluxs/";
    QString data = base + "config/ORBANIX/Brindelix/";
    // Lies beside the shows root, as the target that links and "../" names aim at; a test that
    // finds it changed has caught a write or delete that left its folder.
    QString outside = base + "outside/";

    Installation()
    {
        writeFile(shows + "Settings.ini", "[SETTINGS]\r\nFullscreen=TRUE\r\n");
        for (int n = 1; n <= 3; ++n) {
            // The number is padded with zeros to four digits, so n = 2 gives "Brindelux_0002/".
            const QString show = shows + QString("Brindelux_%1/").arg(n, 4, 10, QChar('0'));
            writeFile(show + "Vilmora.ini", "[VILMORA]\nTitel=Reise " + QByteArray::number(n) + "\n");
            writeFile(show + "Pictures.ini", "a.jpg\nb.jpg\n");
            // Size and seed both depend on n, so a.jpg has 300001 bytes in the first show and
            // 300003 in the third; a file restored into the wrong show would not compare equal.
            writeFile(show + "a.jpg", bytesOf(300000 + n, n));
            writeFile(show + "b.jpg", bytesOf(70000, 10 + n));
            writeFile(show + "_THUMB_a.jpg", bytesOf(3000, 20 + n));
            writeFile(show + "Audio.ini", "Lied.mp3\n");
            writeFile(show + "Lied.mp3", bytesOf(120000, 30 + n));
        }
        // A subfolder and a name with a space, brackets and letters outside ASCII, to prove that
        // show folders are carried whole and not just the files their ini files list.
        writeFile(shows + "Brindelux_0002/extra/Größe (1).txt", QByteArray(5000, 'a'));
        writeFile(data + "Generator.ini", "[Settings]\nLanguage=ENGLISH\n");
        writeFile(data + "Language.ini", "[ENGLISH]\n1=x\n");
        writeFile(data + "gallery/FTP.ini", "[FTP]\nHost=example.org\n");
        QDir().mkpath(outside);
        writeFile(outside + "private.txt", "secret");
    }
};

QStringList entryNames(const QString& zipPath)
{
    QStringList names;
    int code = 0;
    zip_t* z = zip_open(QFile::encodeName(zipPath).constData(), ZIP_RDONLY, &code);
    if (!z) {
        // An archive that does not open gives a name no test expects, so the comparison fails with
        // a readable message instead of passing for an empty list.
        return { "<cannot open>" };
    }
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        names << QString::fromUtf8(zip_get_name(z, zip_uint64_t(i), 0));
    }
    // Closes the archive without writing anything back; it was opened for reading only.
    zip_discard(z);
    return names;
}

// Single-digit month, day, minute and second show which parts of the stamp are padded: the date
// becomes 2012_7_3, the time 14-05-09.
const QDateTime kStamp(QDate(2012, 7, 3), QTime(14, 5, 9));

// The ending is dropped repeatedly and in either case, so "Trip.ZIP.zip" becomes "Trip" before the
// stamp is added. The language picks the word in the middle: GERMAN gives Vilmorix, while ENGLISH
// and FRANCE give Brindelix.
TEST(Backup, FileNameTakesTheStampAndDropsEveryZip)
{
    const struct {
        const char* chosen;
        const char* language;
        const char* expected;
    } cases[] = {
        { "/home/u/Trip.zip", "ENGLISH", "/home/u/Trip_Brindelix_Backup_2012_7_3_14-05-09.zip" },
        { "/home/u/Trip.ZIP.zip", "ENGLISH", "/home/u/Trip_Brindelix_Backup_2012_7_3_14-05-09.zip" },
        { "/home/u/Trip", "GERMAN", "/home/u/Trip_Vilmorix_Backup_2012_7_3_14-05-09.zip" },
        // Only the file name loses its ".zip", not the folder it is in.
        { "/home/u/old.zip.d/Trip.zip", "FRANCE",
            "/home/u/old.zip.d/Trip_Brindelix_Backup_2012_7_3_14-05-09.zip" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(vx::BackupFileName(c.chosen, c.language, kStamp), QString(c.expected)) << c.chosen;
    }
}

TEST(Backup, RoundTripGivesBackEveryShowAndSettingByteForByte)
{
    Installation inst;
    // Hidden files go with the backup like any other; links are never followed nor kept.
    writeFile(inst.shows + ".cache/x", "hidden");
    writeFile(inst.data + ".lock", "hidden");
    // The link is made before the snapshot, so showsBefore holds it and it has to be taken out of
    // the expected tree further down.
    ASSERT_EQ(symlink(QFile::encodeName(inst.outside).constData(),
                  QFile::encodeName(inst.shows + "Brindelux_0001/link").constData()),
        0);
    const auto showsBefore = tree(inst.shows);
    const auto dataBefore = tree(inst.data);

    const QString file = inst.base + "backup/Trip.zip";
    QDir().mkpath(inst.base + "backup");
    QStringList items;
    const vx::ArchiveProgress progress { [&items](const QString& item, int) { items << item; } };
    const vx::BackupResult made = vx::MakeBackup(inst.shows, inst.data, file, progress);
    ASSERT_TRUE(made.ok()) << made.detail.toStdString();
    EXPECT_EQ(entryNames(file), QStringList({ "vilmoras.zip", "settings.zip" }));
    EXPECT_TRUE(items.contains("Brindelux_0002/extra/Größe (1).txt"));
    EXPECT_EQ(vx::test::everyEntry(inst.base + "backup"), QStringList({ "Trip.zip" })) << "work files left";

    // Between backup and restore the user changes things.
    vx::test::writeRaw(inst.shows + "Brindelux_0001/a.jpg", "changed");
    // A show made after the backup must be gone after the restore, as the expected tree has no
    // Brindelux_0009. In the data folder the rule is different: Later.ini, added two lines below,
    // stays.
    writeFile(inst.shows + "Brindelux_0009/Vilmora.ini", "[VILMORA]\nTitel=Neu\n");
    vx::test::writeRaw(inst.data + "Generator.ini", "changed");
    writeFile(inst.data + "Later.ini", "kept");

    bool released = false;
    // The last argument is called when the restore is about to change the shows, so that the
    // caller can let go of an open one. A successful restore must have called it.
    const vx::RestoreResult restored
        = vx::RestoreBackup(file, inst.shows, inst.data, {}, [&released] { released = true; });
    ASSERT_TRUE(restored.ok()) << restored.detail.toStdString();
    EXPECT_TRUE(released);

    auto showsExpected = showsBefore;
    showsExpected.remove("Brindelux_0001/link"); // links are not kept in a backup
    EXPECT_EQ(tree(inst.shows), showsExpected);
    auto dataExpected = dataBefore;
    dataExpected["Later.ini"] = "kept"; // files not in the backup stay
    EXPECT_EQ(tree(inst.data), dataExpected);
    EXPECT_EQ(vx::test::readRaw(inst.outside + "private.txt"), QByteArray("secret"));
    // No work folder is left beside the shows root or the data folder.
    EXPECT_EQ(vx::test::everyEntry(inst.base), QStringList({ "Brindeluxs", "backup", "config", "outside" }));
    EXPECT_EQ(vx::test::everyEntry(inst.base + "config/ORBANIX"), QStringList({ "Brindelix" }));
}

// An empty data folder still gets its settings part, so a reader can count on both entries.
// Restoring that empty part counts as success and leaves a Generator.ini written since the backup
// alone.
TEST(Backup, EmptyDataFolderStillGivesBothEntries)
{
    Installation inst;
    vx::DeleteFolderContents(inst.data);
    const QString file = inst.base + "b.zip";
    ASSERT_TRUE(vx::MakeBackup(inst.shows, inst.data, file, {}).ok());
    EXPECT_EQ(entryNames(file), QStringList({ "vilmoras.zip", "settings.zip" }));
    writeFile(inst.data + "Generator.ini", "new");
    ASSERT_TRUE(vx::RestoreBackup(file, inst.shows, inst.data, {}).ok());
    EXPECT_EQ(vx::test::readRaw(inst.data + "Generator.ini"), QByteArray("new"));
}

// A shows root that does not exist fails the whole backup even though the settings part worked: no
// file is written under the chosen name, and the folder holds just what Installation put there.
TEST(Backup, MissingShowsRootWritesNoBackupFile)
{
    Installation inst;
    const QString file = inst.base + "b.zip";
    const vx::BackupResult r = vx::MakeBackup(inst.base + "nothing/", inst.data, file, {});
    EXPECT_TRUE(r.showsFailed);
    EXPECT_FALSE(r.settingsFailed);
    EXPECT_TRUE(r.backupFailed);
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_EQ(vx::test::everyEntry(inst.base), QStringList({ "Brindeluxs", "config", "outside" }));
}

// A zip written by hand: name, content, and a Unix file type when wanted.
struct CraftedEntry {
    // Only the pointer is kept, so the string must outlive the entry; that is why a test that
    // builds a name at run time holds its bytes in a local variable.
    const char* name;
    QByteArray content;
    // Goes into the entry's Unix mode. S_IFLNK makes an entry that claims to be a link with its
    // content as the target, S_IFIFO one that claims to be a pipe.
    mode_t type = S_IFREG;
    bool deflate = false;
    zip_uint8_t system = ZIP_OPSYS_UNIX; // the system that made the entry
};

// The ASSERT macros return from the function they stand in, so this helper has to be void, and a
// failure here ends the helper but not the test that called it.
void writeZip(const QString& path, const std::vector<CraftedEntry>& entries)
{
    int code = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_NE(z, nullptr);
    for (const CraftedEntry& e : entries) {
        // The bytes are read when the archive is closed, from the caller's entries.
        zip_source_t* s = zip_source_buffer(z, e.content.constData(), zip_uint64_t(e.content.size()), 0);
        const zip_int64_t i = zip_file_add(z, e.name, s, ZIP_FL_ENC_UTF_8);
        ASSERT_GE(i, 0) << e.name;
        zip_set_file_compression(z, zip_uint64_t(i), e.deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
        // The Unix mode sits in the upper 16 bits of the external attributes. A plain file gives
        // 0100000 | 0777 = 0x81FF, stored as 0x81FF0000.
        zip_file_set_external_attributes(z, zip_uint64_t(i), 0, e.system, zip_uint32_t(e.type | 0777) << 16);
    }
    ASSERT_EQ(zip_close(z), 0);
}

// Each bad archive is tried twice: unpacked directly, and as the shows part of a backup. In the
// second run the settings part is good and must be restored, which proves that the two parts
// succeed or fail apart from each other.
TEST(Backup, CraftedEntriesAreRefusedAndNothingOutsideChanges)
{
    Installation inst;
    const QString absolute = inst.outside + "absolute.txt";
    // Keeps the bytes alive for the table below, whose entry holds just a pointer into them.
    const QByteArray absoluteName = QFile::encodeName(absolute);
    const struct {
        const char* what;
        std::vector<CraftedEntry> entries;
    } cases[] = {
        { "parent", { { "Brindelux_0001/Vilmora.ini", "ok" }, { "../outside/evil", "evil" } } },
        { "nested parent", { { "a/../../outside/evil", "evil" } } },
        { "absolute", { { absoluteName.constData(), "evil" } } },
        // Another system's names: backslashes between folders, a drive.
        { "backslashes", { { "..\\outside\\evil", "evil", S_IFREG, false, ZIP_OPSYS_DOS } } },
        { "drive", { { "C:/evil", "evil", S_IFREG, false, ZIP_OPSYS_DOS } } },
        { "link",
            { { "Brindelux_0001/link", inst.outside.toUtf8(), S_IFLNK },
                { "Brindelux_0001/link/evil", "evil" } } },
        { "device", { { "fifo", "", S_IFIFO } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Taken anew for each case, so a change made by one case is not blamed on the next.
        const auto showsBefore = tree(inst.shows);
        const auto outsideBefore = tree(inst.outside);

        // Straight into a folder: the archive is refused before anything is written.
        const QString inner = freshDir("crafted") + "vilmoras.zip";
        writeZip(inner, c.entries);
        const QString target = freshDir("target");
        QString error;
        EXPECT_FALSE(vx::ExtractZip(inner, target, {}, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_TRUE(vx::test::everyEntry(target).isEmpty());

        // As the shows part of a backup: the shows stay as they are, the settings are restored.
        const QString settings = freshDir("crafted") + "settings.zip";
        writeZip(settings, { { "Generator.ini", "restored" } });
        const QString outer = freshDir("crafted") + "backup.zip";
        ASSERT_TRUE(vx::ZipFilesByName({ inner, settings }, outer, {}, &error));
        const vx::RestoreResult r = vx::RestoreBackup(outer, inst.shows, inst.data, {});
        EXPECT_TRUE(r.showsFailed);
        EXPECT_FALSE(r.settingsFailed);
        EXPECT_EQ(tree(inst.shows), showsBefore);
        EXPECT_EQ(tree(inst.outside), outsideBefore);
        EXPECT_FALSE(QFileInfo::exists(inst.base + "evil"));
        EXPECT_EQ(vx::test::readRaw(inst.data + "Generator.ini"), QByteArray("restored"));
    }
}

TEST(Backup, DamagedOrWrongFileLeavesEverythingAsItWas)
{
    Installation inst;
    const QString good = inst.base + "good.zip";
    ASSERT_TRUE(vx::MakeBackup(inst.shows, inst.data, good, {}).ok());
    const QByteArray bytes = vx::test::readRaw(good);
    // Added after the backup, so the current shows differ from those in the file; a restore that
    // went ahead by mistake would remove this show and be noticed.
    vx::test::writeFile(inst.shows + "Brindelux_0004/Vilmora.ini", "[VILMORA]\nTitel=Neu\n");
    const auto showsBefore = tree(inst.shows);
    const auto dataBefore = tree(inst.data);

    QByteArray flipped = bytes;
    flipped[flipped.size() / 2] = char(flipped[flipped.size() / 2] ^ 0x55); // inside the stored photo data
    QByteArray notABackup;
    {
        const QString other = freshDir("other") + "x.zip";
        // A sound zip with neither of the two parts, to show that being readable as a zip is not
        // enough to count as a backup.
        writeZip(other, { { "readme.txt", "hello" } });
        notABackup = vx::test::readRaw(other);
    }
    const struct {
        const char* what;
        QByteArray content;
    } cases[] = {
        { "truncated", bytes.left(bytes.size() / 2) },
        { "cut before the end record", bytes.left(bytes.size() - 10) },
        { "one byte changed", flipped },
        { "not a zip", "just text" },
        { "a zip but no backup", notABackup },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = freshDir("damaged") + "b.zip";
        vx::test::writeRaw(file, c.content);
        bool released = false;
        const vx::RestoreResult r
            = vx::RestoreBackup(file, inst.shows, inst.data, {}, [&released] { released = true; });
        EXPECT_TRUE(r.backupUnreadable) << r.detail.toStdString();
        EXPECT_FALSE(released) << "the open show is only released when something will change";
        EXPECT_EQ(tree(inst.shows), showsBefore);
        EXPECT_EQ(tree(inst.data), dataBefore);
        EXPECT_EQ(
            vx::test::everyEntry(inst.base), QStringList({ "Brindeluxs", "config", "good.zip", "outside" }));
    }
}

// A link is removed as an entry of its own and its target is left alone, both directly under the
// root and deeper inside a show. Entries directly under the root whose names start with a dot are
// spared, so .keep is what remains.
TEST(Backup, DeleteFolderContentsNeverFollowsLinks)
{
    Installation inst;
    const QString root = inst.shows;
    writeFile(root + ".keep/x", "dot folders stay");
    ASSERT_EQ(symlink(QFile::encodeName(inst.outside).constData(),
                  QFile::encodeName(root + "Brindelux_0001/out").constData()),
        0);
    ASSERT_EQ(
        symlink(QFile::encodeName(inst.outside).constData(), QFile::encodeName(root + "toplink").constData()),
        0);
    EXPECT_TRUE(vx::DeleteFolderContents(root));
    EXPECT_EQ(vx::test::everyEntry(root), QStringList({ ".keep" }));
    EXPECT_EQ(vx::test::everyEntry(inst.outside), QStringList({ "private.txt" }));
    // An empty path counts as nothing to do and gives true, not an error.
    EXPECT_TRUE(vx::DeleteFolderContents(QString()));
}

} // namespace

namespace {

TEST(Backup, ABackupWithCompressedPartsRestoresToo)
{
    // Other zip programs deflate the two parts; they are then unpacked before use.
    Installation inst;
    const auto showsBefore = tree(inst.shows);
    const QString parts = freshDir("parts");
    ASSERT_TRUE(vx::ZipFolder(inst.shows, parts + "vilmoras.zip", {}, nullptr));
    ASSERT_TRUE(vx::ZipFolder(inst.data, parts + "settings.zip", {}, nullptr));
    const QString file = freshDir("deflated") + "b.zip";
    // The upper-case name is deliberate too: the parts are found whatever the case of their names.
    writeZip(file,
        { { "VILMORAS.ZIP", vx::test::readRaw(parts + "vilmoras.zip"), S_IFREG, true },
            { "settings.zip", vx::test::readRaw(parts + "settings.zip"), S_IFREG, true } });
    // With the shows gone, whatever the final comparison finds must have come out of the deflated
    // part.
    vx::DeleteFolderContents(inst.shows);
    writeFile(inst.data + "Generator.ini", "changed");
    const vx::RestoreResult r = vx::RestoreBackup(file, inst.shows, inst.data, {});
    ASSERT_TRUE(r.ok()) << r.detail.toStdString();
    EXPECT_EQ(tree(inst.shows), showsBefore);
    EXPECT_EQ(vx::test::readRaw(inst.data + "Generator.ini"), QByteArray("[Settings]\nLanguage=ENGLISH\n"));
}

} // namespace

namespace {

// Restoring must work on the folder the link points to. Putting a new folder in the link's place
// would leave the shows on the other disk outdated and fill the disk that holds the link.
TEST(Backup, AShowsRootThatIsALinkStaysALink)
{
    Installation inst;
    const QString file = inst.base + "b.zip";
    ASSERT_TRUE(vx::MakeBackup(inst.shows, inst.data, file, {}).ok());
    const auto showsBefore = tree(inst.shows);
    // The shows live on another disk; the documents folder links to them.
    const QString disk = freshDir("disk");
    ASSERT_TRUE(QDir().rename(inst.shows, disk + "shows"));
    // The trailing slash is cut off because a path that ends in one names the folder behind a link
    // and not the link itself; the isSymLink check below needs the same.
    ASSERT_EQ(symlink(QFile::encodeName(disk + "shows").constData(),
                  QFile::encodeName(inst.shows.chopped(1)).constData()),
        0);
    writeFile(disk + "shows/Brindelux_0008/Vilmora.ini", "later");
    ASSERT_TRUE(vx::RestoreBackup(file, inst.shows, inst.data, {}).ok());
    EXPECT_TRUE(QFileInfo(inst.shows.chopped(1)).isSymLink());
    EXPECT_EQ(tree(disk + "shows/"), showsBefore);
    // Work folders would be made beside the real shows folder, so that is where leftovers have to
    // be looked for here.
    EXPECT_EQ(vx::test::everyEntry(disk), QStringList({ "shows" }));
}

} // namespace

namespace {

// Files are named by bytes here: a name in Latin-1 is no valid UTF-8, and
// QFile and QDir would not find it.
QByteArray nativeOf(const QString& path)
{
    return QFile::encodeName(path);
}

void writeNative(const QByteArray& path, const QByteArray& bytes)
{
    FILE* f = std::fopen(path.constData(), "wb");
    ASSERT_NE(f, nullptr) << path.toStdString();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), f);
    std::fclose(f);
}

// A file that cannot be opened gives empty bytes, the same as an empty file, so callers compare
// with content that is not empty.
QByteArray readNative(const QByteArray& path)
{
    QByteArray bytes;
    if (FILE* f = std::fopen(path.constData(), "rb")) {
        char buffer[65536];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
            bytes.append(buffer, qsizetype(n));
        }
        std::fclose(f);
    }
    return bytes;
}

// Every name of a folder as bytes, hidden ones too, sorted.
QList<QByteArray> nativeNames(const QString& folder)
{
    QList<QByteArray> names;
    vx::rawEntryNames(nativeOf(vx::withoutTrailingSlash(folder)), &names);
    // A directory hands out its names in no fixed order.
    std::sort(names.begin(), names.end());
    return names;
}

const QByteArray kMunich = "M\xfc"
                           "nchen.jpg"; // Latin-1, as older Windows machines name it

TEST(Backup, NamesThatAreNotUtf8ComeBackByteForByte)
{
    Installation inst;
    const QByteArray photo = bytesOf(50000, 77);
    const QByteArray show = nativeOf(inst.shows + "Brindelux_0001/");
    writeNative(show + kMunich, photo);
    QDir().mkpath(inst.shows + "Brindelux_0002/");
    ::mkdir((nativeOf(inst.shows + "Brindelux_0002/")
                + "Gr\xfc\xdf"
                  "e")
                .constData(),
        0755);
    // The literal is split before the "e" because that letter is a hex digit: written in one piece
    // it would be read as part of the \xdf escape.
    writeNative(nativeOf(inst.shows + "Brindelux_0002/")
            + "Gr\xfc\xdf"
              "e/"
            + kMunich,
        "in a folder");
    writeNative(nativeOf(inst.data) + "Caf\xe9.ini", "[x]\n");

    const QString file = inst.base + "b.zip";
    const vx::BackupResult made = vx::MakeBackup(inst.shows, inst.data, file, {});
    ASSERT_TRUE(made.ok()) << made.detail.toStdString();
    ::unlink((show + kMunich).constData()); // the only copy is in the backup now
    ::unlink((nativeOf(inst.data) + "Caf\xe9.ini").constData());
    // Takes away the folder with the Latin-1 name as well, so the restore has to create both that
    // folder and the file inside it from raw bytes.
    vx::DeleteFolderContents(inst.shows + "Brindelux_0002");

    const vx::RestoreResult restored = vx::RestoreBackup(file, inst.shows, inst.data, {});
    ASSERT_TRUE(restored.ok()) << restored.detail.toStdString();
    EXPECT_EQ(readNative(show + kMunich), photo);
    EXPECT_TRUE(nativeNames(inst.shows + "Brindelux_0001").contains(kMunich));
    EXPECT_EQ(readNative(nativeOf(inst.shows + "Brindelux_0002/")
                  + "Gr\xfc\xdf"
                    "e/"
                  + kMunich),
        QByteArray("in a folder"));
    EXPECT_EQ(readNative(nativeOf(inst.data) + "Caf\xe9.ini"), QByteArray("[x]\n"));
    EXPECT_EQ(vx::test::everyEntry(inst.base), QStringList({ "Brindeluxs", "b.zip", "config", "outside" }));
}

// A zip as another program writes it: entries with raw names and a maker system.
void writeRawNamedZip(
    const QString& path, const std::vector<std::pair<QByteArray, QByteArray>>& entries, zip_uint8_t system)
{
    int code = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_NE(z, nullptr);
    // Bound by reference, since libzip reads the content only when the archive is closed; a copy
    // made in this loop would be gone by then.
    for (const auto& [name, content] : entries) {
        zip_source_t* s = zip_source_buffer(z, content.constData(), zip_uint64_t(content.size()), 0);
        // The name goes in without being declared UTF-8, so a reader has to decide from the maker
        // system which character set the bytes are in.
        const zip_int64_t i = zip_file_add(z, name.constData(), s, ZIP_FL_ENC_RAW);
        ASSERT_GE(i, 0);
        zip_set_file_compression(z, zip_uint64_t(i), ZIP_CM_STORE, 0);
        zip_file_set_external_attributes(z, zip_uint64_t(i), 0, system, 0);
    }
    ASSERT_EQ(zip_close(z), 0);
}

TEST(Backup, WhatCannotBeCarriedIsListedAndNothingIsReportedDone)
{
    // A backslash is part of a name here and comes back as one: nothing to refuse.
    {
        Installation inst;
        writeFile(inst.shows + "Brindelux_0001/a\\b.jpg", "x");
        writeFile(inst.shows + "Brindelux_0003/c\\d.jpg", "y");
        const auto showsBefore = tree(inst.shows);
        const QString file = inst.base + "b.zip";
        const vx::BackupResult made = vx::MakeBackup(inst.shows, inst.data, file, {});
        ASSERT_TRUE(made.ok()) << made.detail.toStdString();
        EXPECT_TRUE(made.uncarried.isEmpty());
        vx::DeleteFolderContents(inst.shows);
        ASSERT_TRUE(vx::RestoreBackup(file, inst.shows, inst.data, {}).ok());
        EXPECT_EQ(tree(inst.shows), showsBefore);
    }
    // A Windows zip's name in code page 437 grows as UTF-8 beyond what a name may hold here.
    {
        Installation inst;
        const auto showsBefore = tree(inst.shows);
        // In code page 437 the byte 0x81 is "ü", which takes two bytes in UTF-8. The file name has
        // 204 bytes in the zip, but 200 * 2 + 4 = 404 once converted, more than the 255 a Linux
        // file system usually allows. The 210 letters in the second show grow to 424 in the same
        // way.
        const QByteArray longName = "Brindelux_0001/" + QByteArray(200, '\x81') + ".jpg";
        const QString parts = freshDir("dos");
        writeRawNamedZip(parts + "vilmoras.zip",
            { { "Brindelux_0001/Vilmora.ini", "[VILMORA]\r\n" }, { longName, "photo" },
                { "Brindelux_0002/" + QByteArray(210, '\x84') + ".jpg", "photo" },
                { "Brindelux_0002/Gr\x81\xe1"
                  "e.jpg",
                    "fits" } },
            ZIP_OPSYS_DOS);
        writeRawNamedZip(parts + "settings.zip", { { "Generator.ini", "restored" } }, ZIP_OPSYS_DOS);
        const QString file = freshDir("dosbackup") + "b.zip";
        QString error;
        ASSERT_TRUE(vx::ZipFilesByName({ parts + "vilmoras.zip", parts + "settings.zip" }, file, {}, &error));
        const vx::RestoreResult r = vx::RestoreBackup(file, inst.shows, inst.data, {});
        EXPECT_TRUE(r.showsFailed);
        // The two long names are listed, and the two entries that would fit are not. The shows
        // part still fails as a whole, so the shows stay as they were and are not half replaced.
        EXPECT_EQ(r.uncarried.size(), 2) << r.uncarried.join('\n').toStdString();
        EXPECT_EQ(tree(inst.shows), showsBefore);
        EXPECT_EQ(vx::test::readRaw(inst.data + "Generator.ini"), QByteArray("restored"));

        // What fits is restored under its code page 437 name, as UTF-8.
        const QString target = freshDir("dostarget");
        ASSERT_TRUE(vx::ExtractZip(parts + "settings.zip", target, {}, &error)) << error.toStdString();
        writeRawNamedZip(parts + "fits.zip",
            { { "Gr\x81\xe1"
                "e.jpg",
                "fits" } },
            ZIP_OPSYS_DOS);
        ASSERT_TRUE(vx::ExtractZip(parts + "fits.zip", target, {}, &error)) << error.toStdString();
        EXPECT_EQ(vx::test::readRaw(target + QString::fromUtf8("Grüße.jpg")), QByteArray("fits"));
    }
}

// Just the numbered shows and the root's Settings.ini are put back. Other entries in the shows
// root belong to the user and stay, even where the backup holds an older version, as it does for
// notes.txt. Brindelux_0007 is a show the backup does not know, so it goes.
TEST(Backup, ARestoreKeepsEverythingThatIsNoShow)
{
    Installation inst;
    writeFile(inst.shows + "notes.txt", "older notes");
    const QString file = inst.shows + "Trip.zip"; // kept where the shows are
    ASSERT_TRUE(vx::MakeBackup(inst.shows, inst.data, file, {}).ok());
    const auto showsInBackup = tree(inst.shows);
    writeFile(inst.shows + "older_Brindelix_Backup.zip", "an older backup");
    writeFile(inst.shows + "notes.txt", "the user's newer notes");
    writeFile(inst.shows + "Settings.ini", "[SETTINGS]\nFullscreen=FALSE\n");
    writeFile(inst.shows + ".hidden/x", "hidden");
    // The name resembles a show's but lacks the "Brindelux_" and number form, so the folder must
    // be kept.
    writeFile(inst.shows + "CDROM-Brindelux/Settings.ini", "staged");
    writeFile(inst.shows + "Brindelux_0001/a.jpg", "changed");
    writeFile(inst.shows + "Brindelux_0007/Vilmora.ini", "[VILMORA]\nTitel=Later\n");
    const QByteArray backupBytes = vx::test::readRaw(file);

    const vx::RestoreResult r = vx::RestoreBackup(file, inst.shows, inst.data, {});
    ASSERT_TRUE(r.ok()) << r.detail.toStdString();
    auto expected = showsInBackup;
    expected["Trip.zip"] = backupBytes;
    expected["older_Brindelix_Backup.zip"] = "an older backup";
    expected["notes.txt"] = "the user's newer notes";
    // A snapshot lists a folder under its name with a slash at the end and with empty content, so
    // folders need entries of their own here.
    expected[".hidden/"] = QByteArray();
    expected[".hidden/x"] = "hidden";
    expected["CDROM-Brindelux/"] = QByteArray();
    expected["CDROM-Brindelux/Settings.ini"] = "staged";
    EXPECT_EQ(tree(inst.shows), expected); // the shows and the root's settings as backed up
    EXPECT_EQ(vx::test::everyEntry(inst.base), QStringList({ "Brindeluxs", "config", "outside" }));

    // Restoring it again from the same place works as well.
    ASSERT_TRUE(vx::RestoreBackup(file, inst.shows, inst.data, {}).ok());
    EXPECT_EQ(tree(inst.shows), expected);
}

// Runs f in a child process that ends, as if killed, the moment f calls stop().
template <typename F> void runKilledPartWay(F f)
{
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // _exit runs no destructors and no exit handlers, so work folders and notes stay on the
        // disk as they would after a kill. If f returns without having called stop(), the child
        // ends with 1 and the parent's check fails, so a test cannot pass on a run that was never
        // interrupted.
        f([] { ::_exit(0); });
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child was not stopped part-way";
}

TEST(Backup, KilledRunsLeaveNoHiddenCopyAfterTheNextStart)
{
    Installation inst;
    const auto showsBefore = tree(inst.shows);
    ASSERT_TRUE(vx::MakeBackup(inst.shows, inst.data, inst.base + "good.zip", {}).ok());
    // The first progress report stops the child, at a point where the work folders exist but the
    // shows have not been touched; the last check of this test relies on that.
    runKilledPartWay([&](auto stop) {
        vx::RestoreBackup(
            inst.base + "good.zip", inst.shows, inst.data, { [&](const QString&, int) { stop(); } });
    });
    const QString file = inst.base + "chosen/b.zip";
    QDir().mkpath(inst.base + "chosen");
    runKilledPartWay([&](auto stop) {
        vx::MakeBackup(inst.shows, inst.data, file, { [&](const QString&, int) { stop(); } });
    });
    EXPECT_EQ(vx::test::everyEntry(inst.base + "chosen").size(), 1)
        << "a killed backup leaves its work folder";
    // Five entries are expected: Brindeluxs, chosen, config, good.zip and outside. The sixth is
    // the work folder the killed restore left beside the shows root; it left another beside the
    // data folder, which makes two in ORBANIX.
    EXPECT_EQ(vx::test::everyEntry(inst.base).size(), 6)
        << vx::test::everyEntry(inst.base).join(' ').toStdString();
    EXPECT_EQ(vx::test::everyEntry(inst.base + "config/ORBANIX").size(), 2);

    // Same pair of calls as at a program start: interrupted restores are dealt with first, then
    // the places noted by earlier runs are swept.
    vx::FinishInterruptedRestores();
    vx::sweepNotedPlaces();
    EXPECT_TRUE(vx::test::everyEntry(inst.base + "chosen").isEmpty());
    EXPECT_EQ(vx::test::everyEntry(inst.base),
        QStringList({ "Brindeluxs", "chosen", "config", "good.zip", "outside" }));
    EXPECT_EQ(vx::test::everyEntry(inst.base + "config/ORBANIX"), QStringList({ "Brindelix" }));
    EXPECT_EQ(tree(inst.shows), showsBefore);
}

// A backup killed while it writes onto a stick: the stick is pulled before
// the next start, which cannot look there and keeps its note; at the start
// after, the stick is back, and the killed backup's work folder goes.
TEST(Backup, AKilledBackupOnAStickThatWasAwayGoesOnceItIsBack)
{
    Installation inst;
    const QString stick = inst.base + "stick/";
    const QString away = inst.base + "stick-away/";
    QDir().mkpath(stick);
    writeFile(stick + "mine.txt", "the user's file");
    runKilledPartWay([&](auto stop) {
        vx::MakeBackup(inst.shows, inst.data, stick + "b.zip", { [&](const QString&, int) { stop(); } });
    });
    ASSERT_EQ(vx::test::everyEntry(stick).filter(".vilmorix-backup-").size(), 1);
    // Renaming the folder stands for pulling the stick: the noted path no longer exists.
    ASSERT_TRUE(QDir().rename(stick, away));

    // Finds nothing at the noted path and must not take that for "already cleaned up", or the note
    // would be lost and the work folder would stay on the stick for good.
    vx::sweepNotedPlaces();
    ASSERT_TRUE(QDir().rename(away, stick));
    EXPECT_EQ(vx::test::everyEntry(stick).filter(".vilmorix-backup-").size(), 1)
        << "the note went with the stick";

    vx::sweepNotedPlaces();
    EXPECT_EQ(vx::test::everyEntry(stick), QStringList({ "mine.txt" }));
    // A further sweep, after the work is done, must be harmless and leave the user's file alone.
    vx::sweepNotedPlaces();
    EXPECT_EQ(vx::test::everyEntry(stick), QStringList({ "mine.txt" }));
}

// A backup killed while it writes into the shows root leaves its work folder
// there, which the next start removes; folders beside it that are not proven
// the program's stay byte for byte: one without a lock file, one whose lock
// names another machine, one whose run goes on, another user's; one that is
// the program's and free goes as well.
TEST(Backup, AfterABackupKilledInTheShowsRootOnlyWhatIsProvenOursGoes)
{
    Installation inst;
    runKilledPartWay([&](auto stop) {
        vx::MakeBackup(inst.shows, inst.data, inst.shows + "b.zip", { [&](const QString&, int) { stop(); } });
    });
    ASSERT_EQ(vx::test::everyEntry(inst.shows).filter(".vilmorix-backup-").size(), 1);
    struct Row {
        QString name;
        QByteArray lock; // the lock file's content; empty: no lock file
        bool stays;
        bool anotherUser = false;
    };
    // Each row differs from the removable one, number 3, in one respect: no lock file, another
    // machine's name in it, another owner, or a name without a number after the prefix. So a row
    // that is wrongly removed points to the check that failed.
    const std::vector<Row> rows = {
        { ".vilmorix-backup-1-nolock", "", true },
        { ".vilmorix-backup-2-other", "another-machine\n", true },
        { ".vilmorix-backup-3-free", vx::thisMachine() + '\n', false },
        { ".vilmorix-backup-4-user", vx::thisMachine() + '\n', true, true },
        { ".vilmorix-backup-notes", vx::thisMachine() + '\n', true },
    };
    for (const Row& row : rows) {
        writeFile(inst.shows + row.name + "/parts.zip", "in " + row.name.toUtf8());
        if (!row.lock.isEmpty()) {
            writeFile(inst.shows + row.name + "/.lock", row.lock);
        }
        // Giving a folder to another user takes root rights. Without them the folder stays the
        // test user's own, so the row proves nothing and is left out of both lists below.
        if (row.anotherUser && ::geteuid() == 0) {
            ASSERT_EQ(::chown(QFile::encodeName(inst.shows + row.name).constData(), 65534, 65534), 0);
        }
    }
    // Made by this process, which is still running, so its lock is held during the sweep; that is
    // what marks a backup as going on.
    const QString running = vx::makePrivateFolder(inst.shows, ".vilmorix-backup");
    ASSERT_FALSE(running.isEmpty());
    writeFile(running + "/parts.zip", "a backup that goes on");
    const auto before = tree(inst.shows);

    vx::sweepNotedPlaces();

    QStringList expected { "Brindelux_0001", "Brindelux_0002", "Brindelux_0003", "Settings.ini",
        QFileInfo(running).fileName() };
    for (const Row& row : rows) {
        if (row.stays && (!row.anotherUser || ::geteuid() == 0)) {
            expected << row.name;
            EXPECT_EQ(vx::test::readRaw(inst.shows + row.name + "/parts.zip"), "in " + row.name.toUtf8());
        }
    }
    expected.sort();
    QStringList found = vx::test::everyEntry(inst.shows);
    found.removeAll(".vilmorix-backup-4-user"); // made as another user's only where the test may
    expected.removeAll(".vilmorix-backup-4-user");
    if (::geteuid() == 0) {
        EXPECT_TRUE(QFileInfo::exists(inst.shows + ".vilmorix-backup-4-user/parts.zip"));
    }
    EXPECT_EQ(found, expected);
    EXPECT_EQ(vx::test::readRaw(running + "/parts.zip"), "a backup that goes on");
    vx::removePrivateFolder(running);
    Q_UNUSED(before);
}

// A note is an aid: where the program's state folder cannot be written, the
// backup is made all the same, and the missing note is logged.
TEST(Backup, ABackupIsMadeWhereTheStateFolderCannotBeWritten)
{
    Installation inst;
    const QString state = vx::withoutTrailingSlash(vx::Folders::instance().stateDir());
    const QString aside = state + "-aside";
    ASSERT_TRUE(!QFileInfo::exists(state) || QDir().rename(state, aside));
    // A plain file in the folder's place blocks it for root as well, whom permission bits would
    // not stop.
    writeFile(state, "a file where the state folder should be");
    const QString file = inst.base + "chosen/b.zip";
    QDir().mkpath(inst.base + "chosen");
    // A run of its own: this one may have its note open already.
    const pid_t run = ::fork();
    ASSERT_GE(run, 0);
    if (run == 0) {
        const vx::BackupResult r = vx::MakeBackup(inst.shows, inst.data, file, {});
        // The exit status carries two answers: bit 1 is set when the backup failed, bit 2 when its
        // detail text does not mention the missing note. So 0 means made and told, and the parent
        // checks the bits apart.
        std::fprintf(stderr, "%s\n", qPrintable(r.detail));
        ::_exit((r.ok() ? 0 : 1) | (r.detail.contains("not noted") ? 0 : 2));
    }
    int status = 0;
    ASSERT_EQ(::waitpid(run, &status, 0), run);
    // The state folder is put back before the results are checked, because a failing ASSERT
    // returns at once and later tests would find a file in its place.
    QFile::remove(state);
    ASSERT_TRUE(!QFileInfo::exists(aside) || QDir().rename(aside, state));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status) & 1, 0) << "the backup was not made";
    EXPECT_EQ(WEXITSTATUS(status) & 2, 0) << "the missing note was not told";
    EXPECT_EQ(entryNames(file), QStringList({ "vilmoras.zip", "settings.zip" }));
    EXPECT_EQ(vx::test::everyEntry(inst.base + "chosen"), QStringList({ "b.zip" }));
}

// One run at a time on a shows root and a data folder: while another run
// holds either, a backup and a restore do nothing and say what runs there.
TEST(Backup, ABackupOrRestoreWaitsForWhatRunsOnItsFolders)
{
    Installation inst;
    const QString file = inst.base + "b.zip";
    ASSERT_TRUE(vx::MakeBackup(inst.shows, inst.data, file, {}).ok());
    writeFile(inst.shows + "Brindelux_0001/Vilmora.ini", "[VILMORA]\nTitel=Changed since\n");
    // Makes the shows differ from the backup, so a restore that ran in spite of the lock would
    // show up in the snapshot.
    const auto before = tree(inst.base);
    for (const QString& folder : { inst.shows, inst.data }) {
        for (const vx::RunKind kind : { vx::RunKind::Backup, vx::RunKind::Restore, vx::RunKind::Import }) {
            SCOPED_TRACE(folder.toStdString() + " " + std::to_string(int(kind)));
            // The lock is held until the end of this round of the loop and let go by its
            // destructor, so the next kind can be taken on the same folder. It also counts against
            // calls from this same process, which is how the test can play both runs.
            const vx::RunLock held = vx::RunLock::take(vx::realFolder(folder), kind);
            ASSERT_EQ(held.state(), vx::RunLock::State::Taken);
            const vx::BackupResult made = vx::MakeBackup(inst.shows, inst.data, inst.base + "c.zip", {});
            // The result names the kind of run that holds the folder, not the kind that was
            // refused, so a caller can tell the user what is going on there.
            EXPECT_EQ(made.busy, std::optional(kind));
            EXPECT_FALSE(made.ok());
            bool released = false;
            const vx::RestoreResult restored
                = vx::RestoreBackup(file, inst.shows, inst.data, {}, [&] { released = true; });
            EXPECT_EQ(restored.busy, std::optional(kind));
            EXPECT_FALSE(restored.ok());
            EXPECT_FALSE(released);
            EXPECT_EQ(tree(inst.base), before);
        }
    }
}

TEST(Backup, ARestoreThatDoesNotFitIsRefusedWithBothFigures)
{
    vx::test::SmallDisk disk;
    VX_SKIP_WITHOUT_SMALL_DISK(disk);
    Installation inst;
    // Much more than the small disk holds, in a small backup file.
    writeFile(inst.shows + "Brindelux_0002/Video.avi.txt", QByteArray(6 * 1024 * 1024, 'v'));
    // The backup and the data folder lie on the ordinary disk, so the shows are the part that runs
    // out of room.
    const QString file = inst.base + "big.zip";
    ASSERT_TRUE(vx::MakeBackup(inst.shows, inst.data, file, {}).ok());

    const QString shows = disk.path() + "Brindeluxs/";
    writeFile(shows + "Brindelux_0001/Vilmora.ini", "[VILMORA]\nTitel=Old\n");
    writeFile(shows + "Brindelux_0001/a.jpg", "old photo");
    const auto before = tree(shows);
    bool released = false;
    const vx::RestoreResult r
        = vx::RestoreBackup(file, shows, inst.data, {}, [&released] { released = true; });
    EXPECT_TRUE(r.noSpace) << r.detail.toStdString() << " free " << disk.freeBytes();
    EXPECT_FALSE(r.ok());
    // The need is counted from the unpacked sizes, so it exceeds the 6 MiB of the text file
    // however small the backup file is. The refusal comes before anything is released or written.
    EXPECT_GT(r.neededBytes, 6 * 1024 * 1024);
    EXPECT_GT(r.freeBytes, 0);
    EXPECT_LT(r.freeBytes, 2 * 1024 * 1024 + 1);
    EXPECT_FALSE(released);
    EXPECT_EQ(tree(shows), before);
    EXPECT_EQ(vx::test::everyEntry(disk.path()), QStringList({ "Brindeluxs" }));
}

} // namespace

namespace {

TEST(Backup, AnEntryThatGivesMoreThanItDeclaresIsStopped)
{
    const QString dir = freshDir("lying");
    // Deflated, so that the stored length stays true and only the declared unpacked size is false
    // once it is patched.
    writeZip(dir + "vilmoras.zip", { { "Brindelux_0001/big.txt", QByteArray(200000, 'x'), S_IFREG, true } });
    // The sizes the space check counts on say 1000 bytes; the data unpacks to 200000.
    QByteArray bytes = vx::test::readRaw(dir + "vilmoras.zip");
    // Zip numbers are little-endian: 1000 is 0x3E8 and is written as the bytes E8 03 00 00.
    const auto patch = [&bytes](qsizetype at, quint32 value) {
        for (int i = 0; i < 4; ++i) {
            bytes[at + i] = char(value >> (8 * i));
        }
    };
    ASSERT_TRUE(bytes.startsWith("PK\x03\x04"));
    // The unpacked size is at offset 22 of a local header and at offset 24 of a central directory
    // entry. With a single entry its local header starts the file, so 22 counts from the
    // beginning. Both copies are changed so that they agree with each other.
    patch(22, 1000);
    const qsizetype central = bytes.indexOf("PK\x01\x02");
    ASSERT_GT(central, 0);
    patch(central + 24, 1000);
    vx::test::writeRaw(dir + "vilmoras.zip", bytes);

    const QString target = freshDir("lying-target");
    QString error;
    EXPECT_FALSE(vx::ExtractZip(dir + "vilmoras.zip", target, {}, &error));
    EXPECT_FALSE(error.isEmpty());
    // Unpacking must stop at the declared size, or an archive could write past the space that was
    // checked for it. A file that was removed again has size 0 here and passes as well.
    EXPECT_LE(QFileInfo(target + "Brindelux_0001/big.txt").size(), 1000);
}

} // namespace
