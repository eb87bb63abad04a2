#include "show/Backup.h"

#include "common/ErrorLog.h"
#include "common/FileFixtures.h"
#include "common/PathUtils.h"
#include "support/TestEnv.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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

} // namespace
} // namespace vx
