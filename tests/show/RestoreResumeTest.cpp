#include "show/Backup.h"

#include "common/ErrorLog.h"
#include "common/FileFixtures.h"
#include "common/PathUtils.h"
#include "show/RestoreHooks.h"
#include "support/TestEnv.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>

#include <gtest/gtest.h>

namespace vx {
namespace {

using test::everyEntry;
using test::freshDir;
using test::readRaw;
using test::tree;
using test::writeFile;

// A restore killed right after it moved the old shows root aside (before the
// restored root took its place). Until the swap is finished the shows root is
// missing; whatever makes a new one meanwhile (the same program started under
// its other name, whose data folder differs and which leaves the record
// alone; the user in a file manager) fills it with the user's new work. The
// start that finishes the swap must not lose it: neither a show saved there
// nor the newer of two files of one name.
TEST(RestoreResume, TheWorkOfARootMadeAfterACutSurvivesTheFinish)
{
    const QString base = freshDir("laterroot");
    const QString documents = base + "Documents/";
    const QString shows = documents + "Brindeluxs/";
    const QString otherRoot = documents + "Eigene Vilmoras/";
    const QString data = base + "config/ORBANIX/Vilmorix/";
    const QString otherData = base + "config/ORBANIX/Kestrovian/";

    // The backup to restore: one show.
    const QString source = freshDir("laterroot-source");
    writeFile(source + "shows/Brindelux_0001/Vilmora.ini", "[VILMORA]\nTitel=From the backup\n");
    writeFile(source + "data/Generator.ini", "[Settings]\nLanguage=ENGLISH\n");
    ASSERT_TRUE(MakeBackup(source + "shows/", source + "data/", base + "b.zip", {}).ok());

    // The user's root before the restore.
    writeFile(shows + "Brindelux_0001/Vilmora.ini", "[VILMORA]\nTitel=Old\n");
    writeFile(shows + "notes.txt", "old notes");
    writeFile(data + "Generator.ini", "[Settings]\nLanguage=ENGLISH\n");
    writeFile(otherData + "Generator.ini", "[Settings]\nLanguage=ENGLISH\n");

    // Killed right before the second rename: the old root is aside, the new one not in place.
    const QString helper = test::helperDir() + "restore_loop";
    ASSERT_TRUE(QFileInfo(helper).isExecutable()) << helper.toStdString();
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VILMORIX_TEST_STOP_BEFORE_RENAME", "2");
    child.setProcessEnvironment(env);
    child.start(helper, { shows, data, base + "b.zip" });
    ASSERT_TRUE(child.waitForFinished(60000));
    ASSERT_EQ(child.exitStatus(), QProcess::CrashExit);
    ASSERT_FALSE(QFileInfo::exists(shows)) << "the kill came at another step";

    // The program under its other name (another data folder) leaves the record alone.
    FinishInterruptedRestores({ shows, otherRoot }, otherData);
    ASSERT_FALSE(QFileInfo::exists(shows));

    // ... and the user works on: a new show in a new root, and newer notes.
    writeFile(shows + "Brindelux_0002/Vilmora.ini", "[VILMORA]\nTitel=Made after the cut\n");
    writeFile(shows + "notes.txt", "newer notes");

    // The next start under the first name finishes the restore.
    FinishInterruptedRestores({ shows, otherRoot }, data);

    EXPECT_EQ(readRaw(shows + "Brindelux_0001/Vilmora.ini"), "[VILMORA]\nTitel=From the backup\n");
    const QStringList everywhere = everyEntry(documents) + everyEntry(shows);
    bool newShowSomewhere = QFileInfo::exists(shows + "Brindelux_0002/Vilmora.ini");
    for (const QString& entry : everyEntry(documents)) {
        newShowSomewhere
            = newShowSomewhere || QFileInfo::exists(documents + entry + "/later/Brindelux_0002/Vilmora.ini");
    }
    EXPECT_TRUE(newShowSomewhere) << "the show saved after the cut is gone: "
                                  << everywhere.join(' ').toStdString();
    bool newerNotes = readRaw(shows + "notes.txt") == "newer notes";
    for (const QString& entry : everyEntry(shows)) {
        newerNotes
            = newerNotes || (QFileInfo(shows + entry).isFile() && readRaw(shows + entry) == "newer notes");
    }
    EXPECT_TRUE(newerNotes) << "the newer notes are gone; the root holds "
                            << everyEntry(shows).join(' ').toStdString() << " and notes.txt reads \""
                            << readRaw(shows + "notes.txt").toStdString() << '"';
}

// A record this version cannot read (cut, or written by a later version with
// another tag) whose restore had already put its new root in place: the
// shows root is there, only the other language's root (which the user never
// made) is missing. The old root in the work folder is not that root's: it
// must not be moved there.
TEST(RestoreResume, AnUnreadableRecordFillsNoOtherRoot)
{
    const QString base = freshDir("unread-other");
    const QString documents = base + "Documents/";
    const QString shows = documents + "Brindeluxs/";
    const QString otherRoot = documents + "Eigene Vilmoras/";
    const QString data = base + "config/ORBANIX/Vilmorix/";
    writeFile(data + "Generator.ini", "[Settings]\nLanguage=ENGLISH\n");
    writeFile(shows + "Brindelux_0001/Vilmora.ini", "[VILMORA]\nTitel=Restored\n");
    const QString work = documents + ".vilmorix-restore-999999999-unread";
    writeFile(work + "/swap", "vilmorix restore 2\n" + QFile::encodeName(withoutTrailingSlash(shows)) + "\n");
    writeFile(work + "/.lock", "");
    writeFile(work + "/old/Brindelux_0001/Vilmora.ini", "[VILMORA]\nTitel=Before the restore\n");
    writeFile(work + "/old/notes.txt", "the user's notes, not carried over yet");

    FinishInterruptedRestores({ shows, otherRoot }, data);

    EXPECT_FALSE(QFileInfo::exists(otherRoot))
        << "the old English root became the German one: " << everyEntry(otherRoot).join(' ').toStdString();
    EXPECT_TRUE(QFileInfo::exists(work + "/old/notes.txt"));
}

// A restore of one show, killed right after it set the old shows root aside:
// the root is missing until a start finishes the swap.
struct CutRestore {
    QString base = freshDir("cut");
    QString documents = base + "Documents/";
    QString shows = documents + "Brindeluxs/";
    QString data = base + "config/ORBANIX/Vilmorix/";

    // The backup at base + "b.zip", and the user's shows root and settings
    // (German). False when the backup could not be made.
    bool prepare(const QMap<QString, QByteArray>& backedUp, const QMap<QString, QByteArray>& users) const
    {
        const QString source = freshDir("cut-source");
        for (auto it = backedUp.cbegin(); it != backedUp.cend(); ++it) {
            writeFile(source + "shows/" + it.key(), it.value());
        }
        writeFile(source + "data/Generator.ini", "[Settings]\nLanguage=ENGLISH\n");
        if (!MakeBackup(source + "shows/", source + "data/", base + "b.zip", {}).ok()) {
            return false;
        }
        for (auto it = users.cbegin(); it != users.cend(); ++it) {
            writeFile(shows + it.key(), it.value());
        }
        writeFile(data + "Generator.ini", "[Settings]\nLanguage=GERMAN\n");
        return true;
    }

    // Empty when it could not be made so.
    QString cut(const QMap<QString, QByteArray>& backedUp, const QMap<QString, QByteArray>& users) const
    {
        if (!prepare(backedUp, users)) {
            return "no backup";
        }
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("VILMORIX_TEST_STOP_BEFORE_RENAME", "2");
        child.setProcessEnvironment(env);
        child.start(test::helperDir() + "restore_loop", { shows, data, base + "b.zip" });
        if (!child.waitForFinished(60000) || child.exitStatus() != QProcess::CrashExit) {
            return "the helper was not killed";
        }
        return QFileInfo::exists(shows) ? "the kill came at another step" : QString();
    }

    QString work() const
    {
        const QStringList found = everyEntry(documents).filter(".vilmorix-restore-");
        return found.size() == 1 ? documents + found.first() : QString();
    }
};

int logEntriesNaming(const QString& text)
{
    int count = 0;
    for (const QString& entry : ProgramErrorLog().entries()) {
        count += entry.contains(text) ? 1 : 0;
    }
    return count;
}

// What the finish cannot put back of the user's stays in the work folder,
// which is kept (and logged) for good: the old root's notes, where the root
// made after the cut has newer ones, and that root's own settings, where the
// backup brings the root's settings. A show of that root named like a
// restored one comes under the next free number. The next start leaves the
// kept folder as it is.
TEST(RestoreResume, WhatCannotBePutBackStaysInAKeptWorkFolder)
{
    const CutRestore r;
    ASSERT_EQ(r.cut({ { "Brindelux_0001/Vilmora.ini", "[VILMORA]\nTitel=From the backup\n" },
                        { "Settings.ini", "the backup's root settings" } },
                  { { "Brindelux_0001/Vilmora.ini", "[VILMORA]\nTitel=Old\n" }, { "notes.txt", "old notes" },
                      { "Settings.ini", "the old root's settings" } }),
        QString());
    writeFile(r.shows + "Brindelux_0001/Vilmora.ini", "[VILMORA]\nTitel=Made after the cut\n");
    writeFile(r.shows + "notes.txt", "newer notes");
    writeFile(r.shows + "Settings.ini", "settings made after the cut");
    const QString work = r.work();
    ASSERT_FALSE(work.isEmpty());
    const int logged = logEntriesNaming(work);

    EXPECT_EQ(FinishInterruptedRestores({ r.shows }, r.data), QStringList({ work }));

    EXPECT_EQ(readRaw(r.shows + "Brindelux_0001/Vilmora.ini"), "[VILMORA]\nTitel=From the backup\n");
    EXPECT_EQ(readRaw(r.shows + "Brindelux_0002/Vilmora.ini"), "[VILMORA]\nTitel=Made after the cut\n");
    EXPECT_EQ(readRaw(r.shows + "notes.txt"), "newer notes");
    EXPECT_EQ(readRaw(r.shows + "Settings.ini"), "the backup's root settings");
    EXPECT_EQ(everyEntry(r.shows),
        QStringList({ "Brindelux_0001", "Brindelux_0002", "Settings.ini", "notes.txt" }));
    ASSERT_TRUE(QFileInfo::exists(work)) << "the folder holding the user's files went";
    EXPECT_EQ(readRaw(work + "/old/notes.txt"), "old notes");
    EXPECT_EQ(readRaw(work + "/later/Settings.ini"), "settings made after the cut");
    EXPECT_EQ(everyEntry(work + "/old"), QStringList({ "notes.txt" })) << "what the restore replaced stays";
    EXPECT_EQ(everyEntry(work + "/later"), QStringList({ "Settings.ini" }));
    EXPECT_TRUE(readRaw(work + "/kept").contains("notes.txt"));
    EXPECT_GT(logEntriesNaming(work), logged);

    const auto kept = tree(work);
    EXPECT_EQ(FinishInterruptedRestores({ r.shows }, r.data), QStringList({ work }));
    EXPECT_EQ(tree(work), kept);
}

// A shows root made twice while the swap had it missing: once before a start
// that was cut off in its turn (right as it put the restored root in place,
// something made the root again), and once more. Each is set aside under a
// name of its own, and the finish carries all of them over, the newest first.
TEST(RestoreResume, ARootMadeAgainAndAgainIsCarriedOverEachTime)
{
    const CutRestore r;
    ASSERT_EQ(
        r.cut({ { "Brindelux_0001/Vilmora.ini", "[VILMORA]\nTitel=From the backup\n" } },
            { { "Brindelux_0001/Vilmora.ini", "[VILMORA]\nTitel=Old\n" }, { "notes.txt", "old notes" } }),
        QString());
    writeFile(r.shows + "Brindelux_0007/Vilmora.ini", "[VILMORA]\nTitel=First made\n");
    writeFile(r.shows + "a.txt", "first");
    const QString work = r.work();
    ASSERT_FALSE(work.isEmpty());

    bool madeAgain = false;
    SetBeforeSwapRenameHook([&](const QByteArray& from, const QByteArray& to) {
        if (!madeAgain && from.endsWith("/new") && QFile::decodeName(to) == withoutTrailingSlash(r.shows)) {
            madeAgain = true;
            writeFile(r.shows + "a.txt", "second");
            writeFile(r.shows + "b.txt", "second");
        }
    });
    FinishInterruptedRestores({ r.shows }, r.data);
    SetBeforeSwapRenameHook({});
    ASSERT_TRUE(madeAgain);
    ASSERT_TRUE(QFileInfo::exists(work + "/old")) << "the swap did not stop there";

    FinishInterruptedRestores({ r.shows }, r.data);

    EXPECT_EQ(readRaw(r.shows + "Brindelux_0001/Vilmora.ini"), "[VILMORA]\nTitel=From the backup\n");
    EXPECT_EQ(readRaw(r.shows + "Brindelux_0007/Vilmora.ini"), "[VILMORA]\nTitel=First made\n");
    EXPECT_EQ(readRaw(r.shows + "a.txt"), "second");
    EXPECT_EQ(readRaw(r.shows + "b.txt"), "second");
    EXPECT_EQ(readRaw(r.shows + "notes.txt"), "old notes");
    EXPECT_EQ(readRaw(work + "/later/a.txt"), "first");
    EXPECT_FALSE(QFileInfo::exists(work + "/new"));
}

// Something makes the shows root in the very instant between a restore's two
// renames: the restore sets it aside as well and carries it over, as a
// start would, and is done.
TEST(RestoreResume, ARootMadeBetweenTheRenamesIsCarriedOver)
{
    const CutRestore r;
    const QString& shows = r.shows;
    ASSERT_TRUE(r.prepare({ { "Brindelux_0001/Vilmora.ini", "[VILMORA]\nTitel=From the backup\n" } },
        { { "Brindelux_0001/Vilmora.ini", "[VILMORA]\nTitel=Old\n" }, { "notes.txt", "old notes" } }));

    bool made = false;
    SetBeforeSwapRenameHook([&](const QByteArray& from, const QByteArray& to) {
        if (!made && from.endsWith("/new") && QFile::decodeName(to) == withoutTrailingSlash(shows)) {
            made = true;
            writeFile(shows + "made-meanwhile.txt", "the user's");
        }
    });
    const RestoreResult result = RestoreBackup(r.base + "b.zip", shows, r.data, {});
    SetBeforeSwapRenameHook({});
    ASSERT_TRUE(made);
    EXPECT_TRUE(result.ok()) << result.detail.toStdString();
    EXPECT_EQ(readRaw(shows + "Brindelux_0001/Vilmora.ini"), "[VILMORA]\nTitel=From the backup\n");
    EXPECT_EQ(readRaw(shows + "made-meanwhile.txt"), "the user's");
    EXPECT_EQ(readRaw(shows + "notes.txt"), "old notes");
    EXPECT_EQ(readRaw(r.data + "Generator.ini"), "[Settings]\nLanguage=ENGLISH\n");
    EXPECT_EQ(everyEntry(r.documents).filter(".vilmorix"), QStringList());
    EXPECT_EQ(everyEntry(r.data + "..").filter(".vilmorix"), QStringList());
}

} // namespace
} // namespace vx
