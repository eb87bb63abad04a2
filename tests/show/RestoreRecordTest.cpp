#include "show/Backup.h"

#include "common/ErrorLog.h"
#include "common/FileFixtures.h"
#include "common/Folders.h"
#include "common/NotedPlaces.h"
#include "common/PathUtils.h"
#include "common/PrivateFolders.h"
#include "common/RunLock.h"
#include "show/RestoreHooks.h"
#include "support/TestEnv.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QUuid>

#include <algorithm>

#include <sys/wait.h>
#include <unistd.h>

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

// The files below dir with their bytes, without the folders.
QMap<QString, QByteArray> filesIn(const QString& dir)
{
    QMap<QString, QByteArray> files = tree(dir);
    files.removeIf([](const auto& entry) { return entry.key().endsWith('/'); });
    return files;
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
// exist (the other language's), folders of the user's own, and the data
// folder; beside the data folder a restore work folder of an older version,
// with settings in it, which nothing may read or remove.
struct RecordFixture {
    QString base = freshDir("records");
    QString documents = base + "Documents/";
    QString shows = documents + "Brindeluxs/";
    QString otherRoot = documents + "Eigene Vilmoras/";
    QString dataPlace = base + "config/ORBANIX/";
    QString data = dataPlace + "Vilmorix/";
    QString outside = base + "outside/";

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
};

// A folder found beside the shows or the data folder is never an
// instruction: records of the versions before whose token the program's own
// folder does not note (another installation's, one unpacked from an old
// archive), without a token, unreadable; a lock that is a link, no lock at
// all, an old copy of the shows root inside. At a start and before a restore, every such folder stays byte for
// byte, and so does every folder of the user's; the restore itself goes through.
TEST(RestoreRecord, NothingFoundBesideTheShowsIsReadAsAnInstruction)
{
    const QString backup = smallBackup();
    ASSERT_FALSE(backup.isEmpty());
    for (const bool atStart : { true, false }) {
        SCOPED_TRACE(atStart ? "at a start" : "before a restore");
        const RecordFixture f;
        const QByteArray root = QFile::encodeName(withoutTrailingSlash(f.shows));
        const QByteArray data = QFile::encodeName(withoutTrailingSlash(f.data));
        const QByteArray token = QUuid::createUuid().toByteArray(QUuid::Id128);
        struct Planted {
            QString folder;
            QMap<QString, QByteArray> files;
        };
        const QString work = ".vilmorix-restore-" + kGone + "-";
        const std::vector<Planted> planted = {
            { f.documents + work + "notnoted",
                { { "swap", "vilmorix restore 2\n" + root + '\n' + data + "\n\n" + token + '\n' },
                    { "root", "Brindeluxs\n" }, { ".lock", "" },
                    { "new/Brindelux_0005/Vilmora.ini", "[VILMORA]\nTitel=Restored\n" } } },
            { f.documents + work + "before",
                { { "swap", "vilmorix restore 1\n" + root + '\n' + data + "\n\n" }, { ".lock", "" },
                    { "new/Brindelux_0006/Vilmora.ini", "restored" } } },
            { f.documents + work + "unread", { { "swap", "" }, { "root", "Brindeluxs\n" } } },
            { f.dataPlace + work + "settin",
                { { "settings/Generator.ini", "[Settings]\nLanguage=GERMAN\n" } } },
            { f.documents + ".vilmorix-backup-" + kGone + "-nolock", { { "vilmoras.zip", "a part" } } },
            { f.documents + work + "old",
                { { "old/Brindelux_0001/Vilmora.ini", "an old copy" }, { ".lock", "" } } },
        };
        for (const Planted& p : planted) {
            for (auto it = p.files.cbegin(); it != p.files.cend(); ++it) {
                writeFile(p.folder + '/' + it.key(), it.value());
            }
        }
        const QString lockLink = f.documents + work + "link";
        writeFile(lockLink + "/swap", "vilmorix restore 2\n" + root + '\n' + data + "\n\n" + token + '\n');
        ASSERT_TRUE(QFile::link(f.documents + "Taxes/return.txt", lockLink + "/.lock"));
        const auto foreignBefore = f.foreign();
        const auto documentsBefore = tree(f.documents);
        const auto dataPlaceBefore = tree(f.dataPlace);

        if (atStart) {
            EXPECT_EQ(FinishInterruptedRestores(), QStringList());
            sweepNotedPlaces({ .fixedPlaces = { temporaryFoldersPlace() } });
            EXPECT_EQ(tree(f.documents), documentsBefore);
            EXPECT_EQ(tree(f.dataPlace), dataPlaceBefore);
        } else {
            const RestoreResult r = RestoreBackup(backup, f.shows, f.data, {});
            EXPECT_TRUE(r.ok()) << r.detail.toStdString();
            EXPECT_EQ(readRaw(f.shows + "Brindelux_0001/Vilmora.ini"), "[VILMORA]\nTitel=From the backup\n");
            EXPECT_EQ(readRaw(f.shows + "notes.txt"), "the user's notes");
            EXPECT_EQ(readRaw(f.data + "Generator.ini"), "[Settings]\nLanguage=FRANCE\n");
        }
        for (const Planted& p : planted) {
            EXPECT_EQ(filesIn(p.folder), p.files) << p.folder.toStdString();
        }
        EXPECT_TRUE(QFileInfo(lockLink + "/.lock").isSymLink());
        EXPECT_EQ(f.foreign(), foreignBefore);
        EXPECT_FALSE(QFileInfo::exists(f.otherRoot));
    }
}

// A restore's record is the program's own, in its state folder: a start
// finishes it only once its run is gone (the run holds the locks of its
// shows root and data folder) and only on the machine that wrote it (a home
// on a network may be shared by several).
TEST(RestoreRecord, ARecordIsFinishedOnItsOwnMachineOnceItsRunIsGone)
{
    const QString backup = smallBackup();
    ASSERT_FALSE(backup.isEmpty());
    const RecordFixture f;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VILMORIX_TEST_STOP_BEFORE_RENAME", "2");
    child.setProcessEnvironment(env);
    child.start(test::helperDir() + "restore_loop", { f.shows, f.data, backup });
    ASSERT_TRUE(child.waitForFinished(60000));
    ASSERT_EQ(child.exitStatus(), QProcess::CrashExit);
    ASSERT_FALSE(QFileInfo::exists(f.shows)) << "the kill came at another step";
    const QString records = Folders::instance().stateDir() + "restores/";
    const QStringList names = everyEntry(records);
    ASSERT_EQ(names.size(), 1);
    const QString record = records + names.first();
    const QByteArray written = readRaw(record);

    {
        // Another run works on the shows root.
        const RunLock held = RunLock::take(QFileInfo(f.shows).absoluteFilePath(), RunKind::Backup);
        ASSERT_EQ(held.state(), RunLock::State::Taken);
        const pid_t start = ::fork();
        ASSERT_GE(start, 0);
        if (start == 0) {
            ::_exit(FinishInterruptedRestores().isEmpty() && !QFileInfo::exists(f.shows) ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(start, &status, 0), start);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a record of a running run was taken";
        EXPECT_EQ(readRaw(record), written);
    }
    // Another machine's record.
    QByteArray foreign = written;
    const QByteArray tag = "vilmorix restore 3\n";
    foreign.replace(tag.size(), thisMachine().size(), QByteArray(thisMachine().size(), 'x'));
    writeFile(record, foreign);
    FinishInterruptedRestores();
    EXPECT_FALSE(QFileInfo::exists(f.shows));
    EXPECT_EQ(readRaw(record), foreign);

    writeFile(record, written);
    FinishInterruptedRestores();
    EXPECT_EQ(readRaw(f.shows + "Brindelux_0001/Vilmora.ini"), "[VILMORA]\nTitel=From the backup\n");
    EXPECT_EQ(readRaw(f.shows + "notes.txt"), "the user's notes");
    EXPECT_EQ(readRaw(f.data + "Generator.ini"), "[Settings]\nLanguage=FRANCE\n");
    EXPECT_EQ(everyEntry(records), QStringList());
    EXPECT_EQ(everyEntry(f.documents).filter(".vilmorix-restore-" + QString::number(child.processId())),
        QStringList());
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
        FinishInterruptedRestores();
        EXPECT_EQ(readRaw(f.shows + "Brindelux_0001/Vilmora.ini"), "[VILMORA]\nTitel=From the backup\n")
            << c.what;
        EXPECT_EQ(readRaw(f.shows + "notes.txt"), "the user's notes") << c.what;
        EXPECT_EQ(readRaw(f.data + "Generator.ini"), "[Settings]\nLanguage=FRANCE\n") << c.what;
        EXPECT_EQ(readRaw(f.data + "Extra.ini"), "[Extra]\n") << c.what;
        EXPECT_EQ(everyEntry(f.documents).filter(".vilmorix"), QStringList()) << c.what;
        EXPECT_EQ(everyEntry(f.dataPlace).filter(".vilmorix"), QStringList()) << c.what;
    }
}

// The version before kept the record of a restore in its work folder beside
// the shows, and its next start finished a swap that was cut off. A restore
// of that version cut right after it set the shows root aside leaves the
// user's shows in its hidden work folder, the shows root missing. The first
// start of this version does not read that record; but it does not leave the
// user's shows hidden without a word either: they are put back in the shows
// root, or the folder that holds them is named to the user.
TEST(RestoreRecord, AnEarlierVersionsCutSwapDoesNotHideTheShows)
{
    const RecordFixture f;
    const QByteArray root = QFile::encodeName(withoutTrailingSlash(f.shows));
    const QByteArray data = QFile::encodeName(withoutTrailingSlash(f.data));
    const QByteArray token = QUuid::createUuid().toByteArray(QUuid::Id128);
    const QString work = f.documents + ".vilmorix-restore-" + kGone + "-AbCdEf";
    // As that version left it: its lock file naming this machine, its record
    // and the root's name, its token noted in the work folder, the restored
    // shows beside the old root, which it had moved aside.
    writeFile(work + "/.lock", thisMachine() + '\n');
    writeFile(work + "/root", "Brindeluxs\n");
    writeFile(work + "/swap", "vilmorix restore 2\n" + root + '\n' + data + "\n\n" + token + '\n');
    writeFile(work + "/new/Brindelux_0001/Vilmora.ini", "[VILMORA]\nTitel=Restored\n");
    writeFile(Folders::instance().workDir() + "restores/" + QString::fromLatin1(token),
        QFile::encodeName(work) + '\n');
    ASSERT_TRUE(QDir().rename(withoutTrailingSlash(f.shows), work + "/old"));
    ASSERT_FALSE(QFileInfo::exists(f.shows));

    // What a start of this version does.
    const QStringList told = FinishInterruptedRestores();
    sweepNotedPlaces({ .fixedPlaces = { temporaryFoldersPlace() } });

    const bool inTheRoot = readRaw(f.shows + "Brindelux_0001/Vilmora.ini") == "[VILMORA]\nTitel=Mine\n"
        || readRaw(f.shows + "Brindelux_0001/Vilmora.ini") == "[VILMORA]\nTitel=Restored\n";
    const bool named = std::any_of(told.begin(), told.end(), [&](const QString& folder) {
        const QString shown = withTrailingSlash(folder);
        return readRaw(shown + "Brindelux_0001/Vilmora.ini") == "[VILMORA]\nTitel=Mine\n"
            || readRaw(shown + "old/Brindelux_0001/Vilmora.ini") == "[VILMORA]\nTitel=Mine\n";
    });
    EXPECT_TRUE(inTheRoot || named) << "the user's shows lie hidden in " << work.toStdString()
                                    << ", and nothing names it (told: "
                                    << told.join(", ").toStdString() << ")";
    // Whatever this version does with it, the user's shows are not lost.
    EXPECT_TRUE(inTheRoot || readRaw(work + "/old/Brindelux_0001/Vilmora.ini") == "[VILMORA]\nTitel=Mine\n");
}

} // namespace
} // namespace vx
