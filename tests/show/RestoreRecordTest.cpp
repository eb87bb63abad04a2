#include "show/Backup.h"

#include "common/ErrorLog.h"
#include "common/FileFixtures.h"
#include "common/Folders.h"
#include "common/PathUtils.h"
#include "show/RestoreHooks.h"
#include "support/TestEnv.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QUuid>

#include <gtest/gtest.h>

namespace vx {
namespace {

using test::everyEntry;
using test::freshDir;
using test::readRaw;
using test::tree;
using test::writeFile;

// A process id no process can have (beyond the kernel's maximum).
const QString kGone = QStringLiteral("999999999");

int logEntriesNaming(const QString& text)
{
    int count = 0;
    for (const QString& entry : ProgramErrorLog().entries()) {
        count += entry.contains(text) ? 1 : 0;
    }
    return count;
}

// A backup with one show and two settings files; empty when it was not made.
QString smallBackup()
{
    const QString source = freshDir("records-backup");
    writeFile(source + "shows/Brindelux_0001/Vilmora.ini", "[VILMORA]\nTitel=From the backup\n");
    writeFile(source + "data/Generator.ini", "[Settings]\nLanguage=FRANCE\n");
    writeFile(source + "data/Extra.ini", "[Extra]\n");
    return MakeBackup(source + "shows/", source + "data/", source + "b.zip", {}).ok() ? source + "b.zip"
                                                                                      : QString();
}

// Documents with the user's shows root, a second shows root that does not
// exist (the other language's), folders of the user's own that a record could
// name, and the data folder; plus a record that a restore which was killed
// right after writing it would leave: its work folder with the restored shows.
struct RecordFixture {
    QString base = freshDir("records");
    QString documents = base + "Documents/";
    QString shows = documents + "Brindeluxs/";
    QString otherRoot = documents + "Eigene Vilmoras/";
    QString dataPlace = base + "config/ORBANIX/";
    QString data = dataPlace + "Vilmorix/";
    QString outside = base + "outside/";
    QString settingsWork = dataPlace + ".vilmorix-restore-" + kGone + "-settin";

    RecordFixture()
    {
        writeFile(shows + "Brindelux_0001/Vilmora.ini", "[VILMORA]\nTitel=Mine\n");
        writeFile(shows + "notes.txt", "the user's notes");
        writeFile(data + "Generator.ini", "[Settings]\nLanguage=ENGLISH\n");
        writeFile(documents + "Photos/Holiday/Vilmora.ini", "a folder that looks like a show");
        writeFile(documents + "Photos/p.jpg", "a photo");
        writeFile(documents + "Taxes/return.txt", "the user's taxes");
        writeFile(outside + "Brindeluxs/Brindelux_0001/Vilmora.ini", "another place's show");
        writeFile(
            outside + ".vilmorix-restore-1234-abcdef/settings/Generator.ini", "another place's settings");
        writeFile(settingsWork + "/settings/Generator.ini", "[Settings]\nLanguage=GERMAN\n");
        writeFile(settingsWork + "/.lock", "");
    }

    // The user's folders no record may touch.
    QMap<QString, QByteArray> foreign() const
    {
        QMap<QString, QByteArray> all;
        for (const QString& folder : { documents + "Photos/", documents + "Taxes/", outside }) {
            const auto part = tree(folder);
            for (auto it = part.cbegin(); it != part.cend(); ++it) {
                all[folder + it.key()] = it.value();
            }
        }
        return all;
    }

    // How a record is tied to the installation that wrote it.
    enum class Token {
        Noted, // its token noted in the program's state folder, as a restore notes it
        NotNoted, // a token noted nowhere here
        None, // a record of the version before, which had no token
    };

    QString writeRecord(const QString& place, const QByteArray& root, const QByteArray& dataLine,
        const QByteArray& settingsLine, Token tie = Token::Noted) const
    {
        const QString work = place + ".vilmorix-restore-" + kGone + "-record";
        writeFile(work + "/new/Brindelux_0005/Vilmora.ini", "[VILMORA]\nTitel=Restored\n");
        writeFile(work + "/root", "Brindeluxs\n");
        writeFile(work + "/.lock", "");
        const QByteArray lines = root + '\n' + dataLine + '\n' + settingsLine + '\n';
        if (tie == Token::None) {
            writeFile(work + "/swap", "vilmorix restore 1\n" + lines);
            return work;
        }
        const QByteArray token = QUuid::createUuid().toByteArray(QUuid::Id128);
        writeFile(work + "/swap", "vilmorix restore 2\n" + lines + token + '\n');
        if (tie == Token::Noted) {
            writeFile(swapNotes() + QString::fromLatin1(token), QFile::encodeName(work) + '\n');
        }
        return work;
    }

    static QString swapNotes() { return Folders::instance().workDir() + "restores/"; }
};

// Records the program could not have written here are left as they are and
// logged, at start and before a restore; every folder of the user's stays
// byte for byte. The first row is one it wrote: that one is finished. A
// record that names exactly the right paths is still not this installation's
// when its token is noted nowhere here (one unpacked from an old archive of
// the home folder), or when it has none (the version before wrote it).
TEST(RestoreRecord, ARecordIsFinishedOnlyWhereTheProgramCouldHaveWrittenIt)
{
    using Token = RecordFixture::Token;
    struct Case {
        const char* what;
        bool besideData = false; // the record lies beside the data folder instead of the shows root
        std::function<QByteArray(const RecordFixture&)> root;
        std::function<QByteArray(const RecordFixture&)> data;
        std::function<QByteArray(const RecordFixture&)> settings;
        bool lockIsLink = false;
        bool trusted = false;
        Token tie = Token::Noted;
        bool withoutLockFile = false; // an older run's folder: judged by its id, and nothing made in it
    };
    const auto bytes = [](const QString& path) { return QFile::encodeName(path); };
    const auto root = [&](const RecordFixture& f) { return bytes(withoutTrailingSlash(f.shows)); };
    const auto data = [&](const RecordFixture& f) { return bytes(withoutTrailingSlash(f.data)); };
    const auto settings = [&](const RecordFixture& f) { return bytes(f.settingsWork); };
    const Case cases[] = {
        { "written by the program", false, root, data, settings, false, true },
        { "a folder of the user's as the root", false,
            [&](const RecordFixture& f) { return bytes(f.documents + "Photos"); }, data, settings },
        { "the shows root of another place", false,
            [&](const RecordFixture& f) { return bytes(f.outside + "Brindeluxs"); }, data, settings },
        { "a folder of the user's as the data folder", false, root,
            [&](const RecordFixture& f) { return bytes(f.documents + "Taxes"); }, settings },
        { "a folder of the user's as the settings folder", false, root, data,
            [&](const RecordFixture& f) { return bytes(f.documents + "Taxes"); } },
        { "a restore folder of another place as the settings folder", false, root, data,
            [&](const RecordFixture& f) { return bytes(f.outside + ".vilmorix-restore-1234-abcdef"); } },
        { "a relative root", false, [](const RecordFixture&) { return QByteArray("Documents/Brindeluxs"); },
            data, settings },
        { "a relative data folder", false, root,
            [](const RecordFixture&) { return QByteArray("config/ORBANIX/Vilmorix"); }, settings },
        { "a root with '..'", false,
            [&](const RecordFixture& f) { return bytes(f.documents + "Photos/../Brindeluxs"); }, data,
            settings },
        { "a settings folder with '..'", false, root, data,
            [&](const RecordFixture& f) {
                return bytes(f.dataPlace + "Vilmorix/../.vilmorix-restore-" + kGone + "-settin");
            } },
        { "the lock file is a link", false, root, data, settings, true },
        { "a record beside the data folder", true, root, data, settings },
        { "its token noted nowhere here", false, root, data, settings, false, false, Token::NotNoted },
        { "a record of the version before, without a token", false, root, data, settings, false, false,
            Token::None },
        { "no lock file, a folder of the user's as the root", false,
            [&](const RecordFixture& f) { return bytes(f.documents + "Photos"); }, data, settings, false,
            false, Token::Noted, true },
    };
    const QString backup = smallBackup();
    ASSERT_FALSE(backup.isEmpty());

    for (const bool atStart : { true, false }) {
        for (const Case& c : cases) {
            const std::string when = std::string(atStart ? "at start, " : "before a restore, ") + c.what;
            const RecordFixture f;
            const QString work = f.writeRecord(
                c.besideData ? f.dataPlace : f.documents, c.root(f), c.data(f), c.settings(f), c.tie);
            if (c.lockIsLink) {
                QFile::remove(work + "/.lock");
                ASSERT_TRUE(QFile::link(f.documents + "Taxes/return.txt", work + "/.lock"));
            }
            if (c.withoutLockFile) {
                ASSERT_TRUE(QFile::remove(work + "/.lock"));
            }
            const auto foreignBefore = f.foreign();
            const auto showsBefore = tree(f.shows);
            const auto dataBefore = tree(f.data);
            const auto workBefore = tree(work);
            const auto settingsBefore = tree(f.settingsWork);
            const int logged = logEntriesNaming(work);

            QStringList kept;
            if (atStart) {
                kept = FinishInterruptedRestores({ f.shows, f.otherRoot }, f.data);
            } else {
                const RestoreResult r = RestoreBackup(backup, f.shows, f.data, {});
                EXPECT_TRUE(r.ok()) << when << ": " << r.detail.toStdString();
                kept = r.keptFolders;
            }
            // What is left for good is named for the user: the record's
            // folder, and the settings folder it names beside the data folder.
            QStringList keptForGood;
            if (!c.trusted) {
                keptForGood << work;
                if (c.settings(f) == bytes(f.settingsWork)) {
                    keptForGood << f.settingsWork;
                }
                keptForGood.sort();
            }
            EXPECT_EQ(kept, keptForGood) << when;

            EXPECT_EQ(f.foreign(), foreignBefore) << when;
            EXPECT_FALSE(QFileInfo::exists(f.otherRoot)) << when;
            if (c.trusted) {
                EXPECT_FALSE(QFileInfo::exists(work)) << when;
                EXPECT_FALSE(QFileInfo::exists(f.settingsWork)) << when;
                EXPECT_EQ(logEntriesNaming(work), logged) << when;
                if (atStart) {
                    EXPECT_EQ(readRaw(f.shows + "Brindelux_0005/Vilmora.ini"), "[VILMORA]\nTitel=Restored\n");
                    EXPECT_EQ(readRaw(f.shows + "notes.txt"), "the user's notes") << when;
                    EXPECT_EQ(readRaw(f.data + "Generator.ini"), "[Settings]\nLanguage=GERMAN\n") << when;
                }
                continue;
            }
            EXPECT_EQ(tree(work), workBefore) << when << ": the record was not left as it was";
            if (c.settings(f) == bytes(f.settingsWork)) {
                EXPECT_EQ(tree(f.settingsWork), settingsBefore) << when << ": its settings folder went";
            }
            EXPECT_GT(logEntriesNaming(work), logged) << when << ": not logged";
            if (atStart) {
                EXPECT_EQ(tree(f.shows), showsBefore) << when;
                EXPECT_EQ(tree(f.data), dataBefore) << when;
            } else {
                EXPECT_EQ(
                    readRaw(f.shows + "Brindelux_0001/Vilmora.ini"), "[VILMORA]\nTitel=From the backup\n");
                EXPECT_EQ(readRaw(f.shows + "notes.txt"), "the user's notes") << when;
            }
        }
    }
}

// Both product modes of the installation share the shows roots, each with a
// data folder of its own: a restore made under one and cut off is finished
// by a start under the other. A folder beside them that is neither is no
// data folder of this program's.
TEST(RestoreRecord, TheOtherProductModesDataFolderIsThisProgramsToo)
{
    const QString dataPlace = Folders::instance().appDataDir() + "ORBANIX/";
    const QString ownData = Folders::instance().dataFolder("Vilmorix");
    const struct {
        const char* what;
        QString data;
        bool finished;
    } cases[] = {
        { "the other product mode's", Folders::instance().dataFolder("Kestrovian"), true },
        { "a folder beside them", dataPlace + "Kestrovix/", false },
    };
    int round = 0;
    for (const auto& c : cases) {
        RecordFixture f;
        const QString settingsWork
            = dataPlace + ".vilmorix-restore-" + kGone + "-mode" + QString::number(++round);
        const QString restored = QUuid::createUuid().toString(QUuid::Id128) + ".ini";
        writeFile(c.data + "Generator.ini", "the mode's own settings");
        writeFile(settingsWork + "/settings/" + restored, "[Restored]\n");
        writeFile(settingsWork + "/.lock", "");
        const QString work = f.writeRecord(f.documents, QFile::encodeName(withoutTrailingSlash(f.shows)),
            QFile::encodeName(withoutTrailingSlash(c.data)), QFile::encodeName(settingsWork));
        const auto workBefore = tree(work);
        const auto showsBefore = tree(f.shows);
        const int logged = logEntriesNaming(work);

        FinishInterruptedRestores({ f.shows, f.otherRoot }, ownData);

        EXPECT_EQ(readRaw(c.data + "Generator.ini"), "the mode's own settings") << c.what;
        if (c.finished) {
            EXPECT_EQ(readRaw(f.shows + "Brindelux_0005/Vilmora.ini"), "[VILMORA]\nTitel=Restored\n")
                << c.what;
            EXPECT_EQ(readRaw(c.data + restored), "[Restored]\n") << c.what;
            EXPECT_FALSE(QFileInfo::exists(work)) << c.what;
            EXPECT_FALSE(QFileInfo::exists(settingsWork)) << c.what;
        } else {
            EXPECT_EQ(tree(f.shows), showsBefore) << c.what;
            EXPECT_EQ(tree(work), workBefore) << c.what;
            EXPECT_FALSE(QFileInfo::exists(c.data + restored)) << c.what;
            EXPECT_GT(logEntriesNaming(work), logged) << c.what;
        }
    }
}

// A record that cannot be read finishes nothing, and neither does one of the
// version before, which tied no record to its installation. Where the shows
// root the work folder was made for (its note says which; a record of the
// version before names it) is missing and the work folder holds the old root
// whole, the old root comes back, the restored copy stays for the user, and
// it is logged; with the root in place, or when the folder's root cannot be
// told, nothing moves.
TEST(RestoreRecord, AnUnreadableRecordPutsAMissingShowsRootBack)
{
    struct Case {
        const char* what;
        QByteArray record; // "<root>" and "<data>" stand for the fixture's real paths
        bool rootMissing;
        bool rootNoted = true; // the work folder notes which root it is for
    };
    const Case cases[] = {
        { "empty", "", true },
        { "cut", "vilmorix restore 2\n/home/someone/Documents/Brind", true },
        { "cut after a line", "vilmorix restore 2\n/x/Brindeluxs\n/x/data\n", true },
        { "another tag", "vilmorix restore 9\n/a\n/b\n\n", true },
        { "empty, the root in place", "", false },
        { "of the version before, without a token", "vilmorix restore 1\n<root>\n<data>\n\n", true, false },
        { "empty, its root not noted", "", true, false },
    };
    for (const Case& c : cases) {
        RecordFixture f;
        const QString work = f.documents + ".vilmorix-restore-" + kGone + "-unread";
        QByteArray record = c.record;
        record.replace("<root>", QFile::encodeName(withoutTrailingSlash(f.shows)))
            .replace("<data>", QFile::encodeName(withoutTrailingSlash(f.data)));
        writeFile(work + "/new/Brindelux_0005/Vilmora.ini", "restored");
        writeFile(work + "/swap", record);
        writeFile(work + "/.lock", "");
        if (c.rootNoted) {
            writeFile(work + "/root", "Brindeluxs\n");
        }
        const auto oldRoot = tree(f.shows);
        if (c.rootMissing) {
            ASSERT_TRUE(QDir().rename(f.shows, work + "/old"));
        }
        const bool putBack = c.rootMissing && (c.rootNoted || c.record.contains("<root>"));
        const auto workBefore = tree(work);
        const auto dataBefore = tree(f.data);
        const auto foreignBefore = f.foreign();
        const int logged = logEntriesNaming(work);

        // The shows root of the language set comes first; the other one does not exist.
        EXPECT_EQ(FinishInterruptedRestores({ f.shows, f.otherRoot }, f.data), QStringList({ work }))
            << c.what << ": the folder left for good is not named";

        if (c.rootMissing && !putBack) {
            EXPECT_FALSE(QFileInfo::exists(f.shows)) << c.what;
            EXPECT_EQ(tree(work), workBefore) << c.what;
        } else {
            EXPECT_EQ(tree(f.shows), oldRoot) << c.what;
        }
        EXPECT_FALSE(QFileInfo::exists(f.otherRoot)) << c.what;
        EXPECT_EQ(readRaw(work + "/new/Brindelux_0005/Vilmora.ini"), "restored") << c.what;
        EXPECT_EQ(readRaw(work + "/swap"), record) << c.what;
        EXPECT_EQ(tree(f.data), dataBefore) << c.what;
        EXPECT_EQ(f.foreign(), foreignBefore) << c.what;
        EXPECT_EQ(logEntriesNaming(work), logged + 1) << c.what;
    }
}

// A swap that stops part-way says which part and where the user's files
// wait; the next start finishes it once the obstacle is gone.
TEST(RestoreRecord, ASwapThatStopsPartWayNamesWhatIsLeftAndTheNextStartFinishesIt)
{
    struct Case {
        const char* what;
        QString blockedTarget; // relative to the fixture's base: the rename onto it fails once
        bool asFile; // the obstacle is a file, not a folder that is not empty
        RestoreResult::Unfinished unfinished;
        QString waitingFile; // what waits where the result says
    };
    const Case cases[] = {
        { "the new shows root cannot take its place", "Documents/Brindeluxs", true,
            RestoreResult::Unfinished::ShowsRootMissing, "old/notes.txt" },
        { "an entry of the user's cannot be carried over", "Documents/Brindeluxs/notes.txt", false,
            RestoreResult::Unfinished::EntriesNotCarried, "notes.txt" },
        { "the settings cannot be put in place", "config/ORBANIX/Vilmorix/Extra.ini", false,
            RestoreResult::Unfinished::SettingsNotMerged, "Extra.ini" },
    };
    const QString backup = smallBackup();
    ASSERT_FALSE(backup.isEmpty());

    for (const Case& c : cases) {
        RecordFixture f;
        QDir(f.settingsWork).removeRecursively();
        const QString obstacle = f.base + c.blockedTarget;
        bool blocked = false;
        SetBeforeSwapRenameHook([&](const QByteArray&, const QByteArray& to) {
            if (!blocked && QFile::decodeName(to) == obstacle) {
                blocked = true;
                // Something else takes the name in the very instant.
                writeFile(c.asFile ? obstacle : obstacle + "/in-the-way", "in the way");
            }
        });
        const RestoreResult r = RestoreBackup(backup, f.shows, f.data, {});
        SetBeforeSwapRenameHook({});
        ASSERT_TRUE(blocked) << c.what;
        EXPECT_FALSE(r.ok()) << c.what;
        EXPECT_FALSE(r.accessError || r.settingsFailed || r.showsFailed) << c.what;
        EXPECT_EQ(r.unfinished, c.unfinished) << c.what;
        EXPECT_TRUE(QFileInfo::exists(r.waitingIn + "/" + c.waitingFile))
            << c.what << ": nothing waits in " << r.waitingIn.toStdString();

        // The next start, once the obstacle is gone.
        ASSERT_TRUE(deleteTree(obstacle));
        FinishInterruptedRestores({ f.shows, f.otherRoot }, f.data);
        EXPECT_EQ(readRaw(f.shows + "Brindelux_0001/Vilmora.ini"), "[VILMORA]\nTitel=From the backup\n")
            << c.what;
        EXPECT_EQ(readRaw(f.shows + "notes.txt"), "the user's notes") << c.what;
        EXPECT_EQ(readRaw(f.data + "Generator.ini"), "[Settings]\nLanguage=FRANCE\n") << c.what;
        EXPECT_EQ(readRaw(f.data + "Extra.ini"), "[Extra]\n") << c.what;
        EXPECT_EQ(everyEntry(f.documents).filter(".vilmorix"), QStringList()) << c.what;
        EXPECT_EQ(everyEntry(f.dataPlace).filter(".vilmorix"), QStringList()) << c.what;
    }
}

} // namespace
} // namespace vx
