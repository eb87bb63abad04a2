// The backup carries every name a Linux file system can hold, byte for byte,
// and a restore never loses what the user keeps: file names that read alike
// in a zip, hidden files, backslashes and colons, names of the program's own
// work, sizes that do not fit, entries the user's own files stand in the way of.
#include "show/Backup.h"

#include "common/FileFixtures.h"
#include "common/PathUtils.h"
#include "common/PrivateFolders.h"
#include "support/TestEnv.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <zip.h>

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace {

using vx::test::freshDir;
using vx::test::rawTree;
using vx::test::writeFile;

QByteArray nativeOf(const QString& path)
{
    return QFile::encodeName(path);
}

// Writes a file named by bytes, making the folders on the way.
void writeNative(const QByteArray& path, const QByteArray& bytes)
{
    QDir().mkpath(QFile::decodeName(path.left(path.lastIndexOf('/'))));
    FILE* f = std::fopen(path.constData(), "wb");
    ASSERT_NE(f, nullptr) << path.toStdString();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), f);
    std::fclose(f);
}

const QByteArray kLegacy = "x\x82.jpg"; // "xé.jpg" as a Windows machine once named it (code page 437)
const QByteArray kUtf8 = "x\xc3\xa9.jpg"; // "xé.jpg"
const QByteArray kUtf8ReadAsLegacy
    = "x\xe2\x94\x9c\xe2\x8c\x90.jpg"; // the bytes of kUtf8, read as code page 437

// A shows root with one show and a data folder.
struct Installation {
    QString base = freshDir("names");
    QString shows = base + "Brindeluxs/";
    QString data = base + "config/ORBANIX/Brindelix/";

    Installation()
    {
        writeFile(shows + "Settings.ini", "[SETTINGS]\nFullscreen=TRUE\n");
        writeFile(shows + "Brindelux_0001/Vilmora.ini", "[VILMORA]\nTitel=Reise\n");
        writeFile(shows + "Brindelux_0001/a.jpg", "photo");
        writeFile(data + "Generator.ini", "[Settings]\nLanguage=ENGLISH\n");
    }
};

// The raw names of a zip's entries, as libzip lists them.
QList<QByteArray> rawEntryNamesOf(const QString& zipPath)
{
    QList<QByteArray> names;
    int code = 0;
    zip_t* z = zip_open(nativeOf(zipPath).constData(), ZIP_RDONLY, &code);
    if (!z) {
        return { "<cannot open>" };
    }
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        names << QByteArray(zip_get_name(z, zip_uint64_t(i), ZIP_FL_ENC_RAW));
    }
    zip_discard(z);
    std::sort(names.begin(), names.end());
    return names;
}

TEST(BackupNames, EveryNameComesBackWithItsOwnBytes)
{
    Installation inst;
    const QByteArray show = nativeOf(inst.shows + "Brindelux_0001/");
    const QList<QByteArray> odd = { ".picasa.ini", "..dots.jpg", "a\\b.jpg", "C:x.jpg", kLegacy, kUtf8,
        kUtf8ReadAsLegacy, ".thumbs/" + kLegacy, "C:/x.jpg" };
    for (qsizetype i = 0; i < odd.size(); ++i) {
        writeNative(show + odd[i], "content " + QByteArray::number(i));
    }
    writeNative(nativeOf(inst.shows) + ".picasa.ini", "root side file");
    writeNative(nativeOf(inst.data) + ".hidden.ini", "hidden setting");
    const auto showsBefore = rawTree(inst.shows);
    const auto dataBefore = rawTree(inst.data);
    const auto filesIn = [](const QMap<QByteArray, QByteArray>& tree) {
        return std::count_if(
            tree.keyBegin(), tree.keyEnd(), [](const QByteArray& k) { return !k.endsWith('/'); });
    };
    ASSERT_EQ(filesIn(showsBefore), odd.size() + 4); // every name above is a file of its own

    const QString file = inst.base + "b.zip";
    const vx::BackupResult made = vx::MakeBackup(inst.shows, inst.data, file, {});
    ASSERT_TRUE(made.ok()) << made.detail.toStdString();

    // One entry per file, under the file's own bytes.
    const QString parts = freshDir("parts");
    ASSERT_TRUE(vx::ZipFolder(inst.shows, parts + "vilmoras.zip", {}, nullptr));
    QList<QByteArray> expectedNames;
    for (auto it = showsBefore.begin(); it != showsBefore.end(); ++it) {
        if (!it.key().endsWith('/')) {
            expectedNames << it.key();
        }
    }
    std::sort(expectedNames.begin(), expectedNames.end());
    EXPECT_EQ(rawEntryNamesOf(parts + "vilmoras.zip"), expectedNames);
    // Read back by another program as well, where Info-ZIP's unzip is installed.
    const QString unzip = QStandardPaths::findExecutable("unzip");
    if (!unzip.isEmpty()) {
        const QString out = freshDir("unzipped");
        QProcess p;
        p.start(unzip, { "-qq", parts + "vilmoras.zip", "-d", out });
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        EXPECT_EQ(rawTree(out), showsBefore);
    }

    vx::deleteTree(inst.shows + "Brindelux_0001");
    QFile::remove(inst.shows + ".picasa.ini");
    QFile::remove(inst.data + ".hidden.ini");
    const vx::RestoreResult restored = vx::RestoreBackup(file, inst.shows, inst.data, {});
    ASSERT_TRUE(restored.ok()) << restored.detail.toStdString();
    EXPECT_TRUE(restored.leftOut.isEmpty());
    EXPECT_EQ(rawTree(inst.shows), showsBefore);
    EXPECT_EQ(rawTree(inst.data), dataBefore);
}

// Names that libzip reads alike, packed in either order (a folder is packed
// in the order of its names' bytes): each file is an entry of its own and
// comes back under its own name.
TEST(BackupNames, NamesThatReadAlikeInAZipStayApart)
{
    const struct {
        const char* what;
        QList<QByteArray> names;
    } cases[] = {
        { "legacy first", { kLegacy, kUtf8 } },
        { "UTF-8 first", { "x\xe0.jpg", "x\xce\xb1.jpg" } }, // 0xe0 is alpha in code page 437
        { "three that read alike in turn", { kLegacy, kUtf8, kUtf8ReadAsLegacy } },
        { "a control character", { "ctl\x01", "ctl\xe2\x98\xba" } }, // "ctl" + U+263A, how 0x01 reads
        { "one byte", { "\x82", "\xc3\xa9" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString dir = freshDir("alike");
        QMap<QByteArray, QByteArray> expected;
        for (qsizetype i = 0; i < c.names.size(); ++i) {
            writeNative(nativeOf(dir) + c.names[i], "file " + QByteArray::number(i));
            expected[c.names[i]] = "file " + QByteArray::number(i);
        }
        const QString zip = freshDir("alike-zip") + "files.zip";
        QString error;
        ASSERT_TRUE(vx::ZipFolder(dir, zip, {}, &error)) << error.toStdString();
        EXPECT_EQ(vx::test::everyEntry(QFileInfo(zip).path()), QStringList({ "files.zip" }));
        QList<QByteArray> names = c.names;
        std::sort(names.begin(), names.end());
        EXPECT_EQ(rawEntryNamesOf(zip), names);

        const QString target = freshDir("alike-out");
        ASSERT_TRUE(vx::ExtractZip(zip, target, {}, &error)) << error.toStdString();
        EXPECT_EQ(rawTree(target), expected);
    }
}

// An archive of 65535 entries or more keeps its sizes in Zip64 records: the
// names that read alike get their own bytes back there as well.
TEST(BackupNames, NamesThatReadAlikeStayApartInALargeArchive)
{
    const QString dir = freshDir("many");
    const QByteArray folder = nativeOf(dir);
    for (int i = 0; i < 0xffff; ++i) {
        writeNative(folder + QByteArray::number(i, 36), QByteArray());
    }
    writeNative(folder + kLegacy, "legacy");
    writeNative(folder + kUtf8, "utf-8");
    const QString zip = freshDir("many-zip") + "files.zip";
    QString error;
    ASSERT_TRUE(vx::ZipFolder(dir, zip, {}, &error)) << error.toStdString();
    const QList<QByteArray> names = rawEntryNamesOf(zip);
    EXPECT_EQ(names.size(), 0xffff + 2);
    EXPECT_TRUE(names.contains(kLegacy));
    EXPECT_TRUE(names.contains(kUtf8));
    const QByteArray bytes = vx::test::readRaw(zip);
    EXPECT_GE(bytes.lastIndexOf("PK\x06\x06"), 0) << "no Zip64 end record";
}

TEST(BackupNames, TwoFilesUnderOneNameRefuseTheZipAndAreBothNamed)
{
    const QString dir = freshDir("same");
    writeFile(dir + "one/settings.zip", "first");
    writeFile(dir + "two/settings.zip", "second");
    const QString zip = freshDir("same-zip") + "b.zip";
    QString error;
    EXPECT_FALSE(vx::ZipFilesByName({ dir + "one/settings.zip", dir + "two/settings.zip" }, zip, {}, &error));
    EXPECT_TRUE(error.contains(dir + "one/settings.zip")) << error.toStdString();
    EXPECT_TRUE(error.contains(dir + "two/settings.zip")) << error.toStdString();
    EXPECT_TRUE(vx::test::everyEntry(QFileInfo(zip).path()).isEmpty());
}

// A zip written by hand: raw names made on the given system.
void writeZip(const QString& path, const std::vector<std::pair<QByteArray, QByteArray>>& entries,
    zip_uint8_t system, mode_t type = S_IFREG)
{
    int code = 0;
    zip_t* z = zip_open(nativeOf(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_NE(z, nullptr);
    for (const auto& [name, content] : entries) {
        zip_source_t* s = zip_source_buffer(z, content.constData(), zip_uint64_t(content.size()), 0);
        const zip_int64_t i = zip_file_add(z, name.constData(), s, ZIP_FL_ENC_GUESS);
        ASSERT_GE(i, 0) << name.toStdString();
        zip_file_set_external_attributes(z, zip_uint64_t(i), 0, system, zip_uint32_t(type | 0644) << 16);
    }
    ASSERT_EQ(zip_close(z), 0);
}

TEST(BackupNames, WhatAnEntryOfUnixIsNamedIsWhatIsWritten)
{
    const QString dir = freshDir("unixnames");
    const QString outside = dir + "outside/";
    writeFile(outside + "private.txt", "secret");
    writeZip(dir + "names.zip",
        { { "..\\outside\\evil", "1" }, { "C:/evil", "2" }, { "show\\..\\..\\x", "3" }, { "a:b/c\\d", "4" } },
        ZIP_OPSYS_UNIX);
    const QString target = dir + "target/";
    QString error;
    ASSERT_TRUE(vx::ExtractZip(dir + "names.zip", target, {}, &error)) << error.toStdString();
    const QMap<QByteArray, QByteArray> expected { { "..\\outside\\evil", "1" }, { "C:/", "" },
        { "C:/evil", "2" }, { "show\\..\\..\\x", "3" }, { "a:b/", "" }, { "a:b/c\\d", "4" } };
    EXPECT_EQ(rawTree(target), expected);
    EXPECT_EQ(vx::test::everyEntry(dir), QStringList({ "names.zip", "outside", "target" }));
    EXPECT_EQ(vx::test::everyEntry(outside), QStringList({ "private.txt" }));
}

TEST(BackupNames, TwoEntriesThatWouldBeOneFileAreRefused)
{
    // A Windows program's "a\b.txt" is "a/b.txt".
    const QString dir = freshDir("twoasone");
    writeZip(dir + "twice.zip", { { "a\\b.txt", "first" }, { "a/b.txt", "second" } }, ZIP_OPSYS_DOS);
    const QString target = dir + "target/";
    QString error;
    QStringList uncarried;
    EXPECT_FALSE(vx::ExtractZip(dir + "twice.zip", target, {}, &error, &uncarried));
    EXPECT_EQ(uncarried.size(), 1) << uncarried.join('\n').toStdString();
    EXPECT_TRUE(rawTree(target).isEmpty());
}

// A backup leaves out only the work folders of runs that go on at this very
// moment (named as one, their lock held), and names each of them; the
// caller's own work folder it leaves out without a word. Everything else is
// carried byte for byte and restored as it was: a folder named like a work
// folder without a lock file, with a lock nobody holds (a run cut off), or
// whose lock is a folder or a link, and every file named like a partial file
// of a copy or a temporary file of a save. A restore writes folders named
// like work folders like any other.
TEST(BackupNames, OnlyTheWorkOfRunsThatGoOnStaysOut)
{
    Installation inst;
    const QString show = inst.shows + "Brindelux_0001/";
    const auto before = rawTree(inst.shows);
    const QString running = vx::makePrivateFolder(inst.shows, ".vilmorix-backup");
    ASSERT_FALSE(running.isEmpty());
    writeFile(running + "/backup.zip", "a running backup's work");
    const QString own = vx::makePrivateFolder(show, ".vilmorix-import");
    ASSERT_FALSE(own.isEmpty());
    writeFile(own + "/show/x", "the caller's own work");
    const QMap<QByteArray, QByteArray> users {
        { ".vilmorix-restore-77-q1W2e3/", "" },
        { ".vilmorix-restore-77-q1W2e3/.lock", "host\n" },
        { ".vilmorix-restore-77-q1W2e3/new/", "" },
        { ".vilmorix-restore-77-q1W2e3/new/x", "the work of a restore that was cut off" },
        { ".vx-part-0a1b2c3d4e5f", "named like a partial file" },
        { ".vx-part-00112233aabbccdd-0a1b2c3d4e5f", "named like a partial file of this version" },
        { ".Vilmora.ini.vxtmp-0badcafe", "named like a temporary file" },
        { ".vxtmp-00112233aabbccdd-1f", "named like a temporary file of this version" },
        { ".vilmorix-backup-notes/", "" },
        { ".vilmorix-backup-notes/x", "a folder the user named so" },
        { ".vilmorix-backup-1-a", "a file, not a work folder" },
        { ".vilmorix-backup-123-AbC9z/", "" },
        { ".vilmorix-backup-123-AbC9z/backup.zip", "named like a backup's work, without a lock file" },
        { ".vilmorix-restore-8-a1/", "" },
        { ".vilmorix-restore-8-a1/.lock/", "" },
        { ".vilmorix-restore-8-a1/.lock/x", "its lock is a folder" },
        { ".vilmorix-restore-9-b2/", "" },
        { ".vilmorix-restore-9-b2/notes.txt", "its lock is a link (which is not packed)" },
        { ".vx-part-notes.txt", "no partial file" },
        { ".notes.vxtmp-later", "no temporary file" },
        { ".vx-part-00ff/", "" },
        { ".vx-part-00ff/x", "a folder, not a partial file" },
    };
    for (auto it = users.begin(); it != users.end(); ++it) {
        if (!it.key().endsWith('/')) {
            writeFile(show + QString::fromUtf8(it.key()), it.value());
        }
    }
    ASSERT_TRUE(QFile::link("../a.jpg", show + ".vilmorix-restore-9-b2/.lock"));

    const QString parts = freshDir("own-parts");
    QStringList leftOut;
    ASSERT_TRUE(vx::ZipFolder(inst.shows, parts + "vilmoras.zip", {}, nullptr, nullptr, &leftOut, own));
    EXPECT_EQ(leftOut, QStringList({ running }));
    vx::removePrivateFolder(running);
    vx::removePrivateFolder(own);
    auto expected = before;
    for (auto it = users.begin(); it != users.end(); ++it) {
        expected["Brindelux_0001/" + it.key()] = it.value();
    }
    const QString target = freshDir("own-target");
    QString error;
    ASSERT_TRUE(vx::ExtractZip(parts + "vilmoras.zip", target, {}, &error)) << error.toStdString();
    EXPECT_EQ(rawTree(target), expected);

    // Planted in an archive, folders named like work folders are written as well.
    writeZip(parts + "planted.zip",
        { { "Brindelux_0001/Vilmora.ini", "[VILMORA]\n" }, { ".vilmorix-restore-1-abc/.lock", "" },
            { ".vilmorix-restore-1-abc/swap", "planted" },
            { "Brindelux_0001/.vilmorix-backup-9-x/y", "planted" },
            { "Brindelux_0001/.vilmorix-backup-9-x/.lock", "host\n" },
            { ".vilmorix-restore-2-def/swap", "no lock file: the user's" },
            { "Brindelux_0001/.vilmorix-backup-3-g/.lock/z", "a folder named like a lock" },
            { "Brindelux_0001/.vx-part-00ff", "carried" },
            { "Brindelux_0001/.Pictures.ini.vxtmp-12345678", "carried" } },
        ZIP_OPSYS_UNIX);
    const QString plantedTarget = freshDir("planted-target");
    ASSERT_TRUE(vx::ExtractZip(parts + "planted.zip", plantedTarget, {}, &error)) << error.toStdString();
    const QMap<QByteArray, QByteArray> planted { { "Brindelux_0001/", "" },
        { "Brindelux_0001/Vilmora.ini", "[VILMORA]\n" }, { ".vilmorix-restore-1-abc/", "" },
        { ".vilmorix-restore-1-abc/.lock", "" }, { ".vilmorix-restore-1-abc/swap", "planted" },
        { "Brindelux_0001/.vilmorix-backup-9-x/", "" },
        { "Brindelux_0001/.vilmorix-backup-9-x/y", "planted" },
        { "Brindelux_0001/.vilmorix-backup-9-x/.lock", "host\n" }, { ".vilmorix-restore-2-def/", "" },
        { ".vilmorix-restore-2-def/swap", "no lock file: the user's" },
        { "Brindelux_0001/.vilmorix-backup-3-g/", "" }, { "Brindelux_0001/.vilmorix-backup-3-g/.lock/", "" },
        { "Brindelux_0001/.vilmorix-backup-3-g/.lock/z", "a folder named like a lock" },
        { "Brindelux_0001/.vx-part-00ff", "carried" },
        { "Brindelux_0001/.Pictures.ini.vxtmp-12345678", "carried" } };
    EXPECT_EQ(rawTree(plantedTarget), planted);
}

// What the user keeps in the shows root under a name the backup holds as well.
TEST(BackupNames, TheUsersEntryStaysAndTheBackupsIsNamed)
{
    const struct {
        const char* what;
        QMap<QByteArray, QByteArray> backedUp; // root entries at the backup
        QMap<QByteArray, QByteArray> users; // and instead when restoring
        QMap<QByteArray, QByteArray> restored; // what the root then holds of these names
        QStringList leftOut;
    } cases[] = {
        { "a show folder named like the user's file", { { "my-notes.txt/Vilmora.ini", "[VILMORA]\n" } },
            { { "my-notes.txt", "the user's notes" } }, { { "my-notes.txt", "the user's notes" } },
            { "my-notes.txt/" } },
        { "a numbered show folder where the user keeps a file",
            { { "Brindelux_0005/Vilmora.ini", "[VILMORA]\n" } }, { { "Brindelux_0005", "a file" } },
            { { "Brindelux_0005", "a file" } }, { "Brindelux_0005/" } },
        { "a show folder where the user keeps a folder of photos",
            { { "photos/Vilmora.ini", "[VILMORA]\n" } }, { { "photos/p.jpg", "the user's photo" } },
            { { "photos/", "" }, { "photos/p.jpg", "the user's photo" } }, { "photos/" } },
        { "a file where the user keeps a folder", { { "notes", "older notes" } },
            { { "notes/today.txt", "today" } }, { { "notes/", "" }, { "notes/today.txt", "today" } },
            { "notes" } },
        { "an older copy of the user's file", { { "notes.txt", "older" } }, { { "notes.txt", "newer" } },
            { { "notes.txt", "newer" } }, {} },
        { "a file where the user now has a show, which the restore replaces",
            { { "Brindelux_0006", "a file in the backup" } },
            { { "Brindelux_0006/Vilmora.ini", "[VILMORA]\n" } },
            { { "Brindelux_0006", "a file in the backup" } }, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Installation inst;
        for (auto it = c.backedUp.begin(); it != c.backedUp.end(); ++it) {
            writeFile(inst.shows + QString::fromUtf8(it.key()), it.value());
        }
        const QString file = inst.base + "b.zip";
        ASSERT_TRUE(vx::MakeBackup(inst.shows, inst.data, file, {}).ok());
        for (auto it = c.backedUp.begin(); it != c.backedUp.end(); ++it) {
            vx::deleteTree(inst.shows + QString::fromUtf8(it.key().split('/').first()));
        }
        for (auto it = c.users.begin(); it != c.users.end(); ++it) {
            writeFile(inst.shows + QString::fromUtf8(it.key()), it.value());
        }
        auto expected = rawTree(inst.shows);
        for (auto it = c.users.begin(); it != c.users.end(); ++it) {
            const QByteArray top = it.key().split('/').first();
            expected.remove(top);
            expected.remove(top + '/');
            expected.remove(it.key());
        }
        expected.insert(c.restored);

        const vx::RestoreResult r = vx::RestoreBackup(file, inst.shows, inst.data, {});
        ASSERT_TRUE(r.ok()) << r.detail.toStdString();
        EXPECT_EQ(r.leftOut, c.leftOut);
        EXPECT_EQ(rawTree(inst.shows), expected);
        EXPECT_EQ(vx::test::everyEntry(inst.base), QStringList({ "Brindeluxs", "b.zip", "config" }));
    }
}

// A zip whose entries declare sizes their (empty) data does not have, in the
// Zip64 fields large archives carry them in.
QByteArray zipDeclaring(const std::vector<std::pair<QByteArray, quint64>>& entries)
{
    using Fields = std::vector<std::pair<quint64, int>>; // value, bytes
    const auto put = [](QByteArray& to, const Fields& fields) {
        for (const auto& [value, bytes] : fields) {
            for (int i = 0; i < bytes; ++i) {
                to.append(char((value >> (8 * i)) & 0xff));
            }
        }
    };
    QByteArray out;
    QByteArray central;
    for (const auto& [name, declared] : entries) {
        QByteArray zip64;
        put(zip64, { { 0x0001, 2 }, { 16, 2 }, { declared, 8 }, { 0, 8 } }); // unpacked, packed
        // Version needed, flags, stored, time, date, the CRC of no data, both
        // sizes in the Zip64 field, the lengths of the name and the field.
        const Fields common { { 45, 2 }, { 0, 2 }, { 0, 2 }, { 0, 2 }, { 0x21, 2 }, { 0, 4 },
            { 0xffffffff, 4 }, { 0xffffffff, 4 }, { quint64(name.size()), 2 }, { quint64(zip64.size()), 2 } };
        const quint64 offset = quint64(out.size());
        put(out, { { 0x04034b50, 4 } });
        put(out, common);
        out += name + zip64;
        put(central, { { 0x02014b50, 4 }, { 0x0300 | 45, 2 } }); // made on Unix
        put(central, common);
        // No comment, disk 0, no internal attributes, a file, where its header lies.
        put(central, { { 0, 2 }, { 0, 2 }, { 0, 2 }, { quint64(S_IFREG | 0644) << 16, 4 }, { offset, 4 } });
        central += name + zip64;
    }
    const quint64 directoryAt = quint64(out.size());
    out += central;
    put(out,
        { { 0x06054b50, 4 }, { 0, 4 }, { entries.size(), 2 }, { entries.size(), 2 },
            { quint64(central.size()), 4 }, { directoryAt, 4 }, { 0, 2 } });
    return out;
}

TEST(BackupNames, DeclaredSizesBeyondTheDiskRefuseTheRestoreBeforeAnythingChanges)
{
    constexpr quint64 k2to63 = quint64(1) << 63;
    const struct {
        const char* what;
        std::vector<std::pair<QByteArray, quint64>> entries;
    } cases[] = {
        { "one entry of 2^63 bytes", { { "Brindelux_0001/huge.jpg", k2to63 } } },
        { "two that wrap when added",
            { { "Brindelux_0001/a.jpg", k2to63 }, { "Brindelux_0001/b.jpg", k2to63 } } },
        { "the largest size and one byte",
            { { "Brindelux_0001/a.jpg", ~quint64(0) }, { "Brindelux_0001/b.jpg", 1 } } },
        { "four quarters",
            { { "Brindelux_0001/a.jpg", k2to63 / 2 }, { "Brindelux_0001/b.jpg", k2to63 / 2 },
                { "Brindelux_0001/c.jpg", k2to63 / 2 }, { "Brindelux_0001/d.jpg", k2to63 / 2 } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Installation inst;
        const QString parts = freshDir("declaring");
        vx::test::writeRaw(parts + "vilmoras.zip", zipDeclaring(c.entries));
        writeZip(parts + "settings.zip", { { "Generator.ini", "restored" } }, ZIP_OPSYS_UNIX);
        const QString file = inst.base + "b.zip";
        QString error;
        ASSERT_TRUE(vx::ZipFilesByName({ parts + "vilmoras.zip", parts + "settings.zip" }, file, {}, &error));
        const auto showsBefore = rawTree(inst.shows);
        const auto dataBefore = rawTree(inst.data);

        bool released = false;
        const vx::RestoreResult r
            = vx::RestoreBackup(file, inst.shows, inst.data, {}, [&] { released = true; });
        EXPECT_TRUE(r.noSpace) << r.detail.toStdString();
        EXPECT_FALSE(r.ok());
        EXPECT_GT(r.freeBytes, 0);
        // The figures are the backup's own (with the margin), never a
        // ceiling of the sums; the folder is where the shows go.
        long double declared = 0;
        for (const auto& [name, size] : c.entries) {
            declared += (long double)size;
        }
        EXPECT_NEAR(double(r.neededBytes / double(declared * 1.05L + (1 << 20))), 1.0, 1e-6);
        EXPECT_GT(r.neededBytes, double(r.freeBytes));
        EXPECT_TRUE(r.neededIn.split(QStringLiteral(", ")).contains(vx::withoutTrailingSlash(inst.base)))
            << r.neededIn.toStdString();
        EXPECT_FALSE(released);
        EXPECT_EQ(rawTree(inst.shows), showsBefore);
        EXPECT_EQ(rawTree(inst.data), dataBefore);
        EXPECT_EQ(vx::test::everyEntry(inst.base), QStringList({ "Brindeluxs", "b.zip", "config" }));
        EXPECT_EQ(vx::test::everyEntry(inst.base + "config/ORBANIX"), QStringList({ "Brindelix" }));
    }
}

} // namespace
