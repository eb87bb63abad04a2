#include "show/Backup.h"

#include "common/ErrorLog.h"
#include "common/FileFixtures.h"
#include "common/NotedPlaces.h"
#include "common/PathUtils.h"
#include "show/RestoreHooks.h"
#include "support/RefusedCalls.h"
#include "support/TestEnv.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>

#include <functional>

#include <fcntl.h>
#include <sched.h>
#include <sys/syscall.h>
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

// A restore killed right after it moved the old shows root aside (before the
// restored root took its place). Until the swap is finished the shows root is
// missing; whatever makes a new one meanwhile (the user in a file manager)
// fills it with the user's new work. The start that finishes the swap must
// not lose it: neither a show saved there nor the newer of two files of one
// name; the older one is in the visible folder of what was not put back.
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

    // The user works on: a new show in a new root, and newer notes.
    writeFile(shows + "Brindelux_0002/Vilmora.ini", "[VILMORA]\nTitel=Made after the cut\n");
    writeFile(shows + "notes.txt", "newer notes");

    // The next start, under either name of the program, finishes the restore.
    const QStringList notPutBack = FinishInterruptedRestores();

    EXPECT_EQ(readRaw(shows + "Brindelux_0001/Vilmora.ini"), "[VILMORA]\nTitel=From the backup\n");
    EXPECT_EQ(readRaw(shows + "Brindelux_0002/Vilmora.ini"), "[VILMORA]\nTitel=Made after the cut\n");
    EXPECT_EQ(readRaw(shows + "notes.txt"), "newer notes");
    ASSERT_EQ(notPutBack.size(), 1);
    EXPECT_EQ(readRaw(notPutBack.first() + "/notes.txt"), "old notes");
    EXPECT_EQ(everyEntry(documents).filter(".vilmorix"), QStringList());
    EXPECT_FALSE(QFileInfo::exists(otherRoot));
    Q_UNUSED(otherData);
}

// The files below dir with their bytes, without the folders.
QMap<QString, QByteArray> filesIn(const QString& dir)
{
    QMap<QString, QByteArray> files = tree(dir);
    files.removeIf([](const auto& entry) { return entry.key().endsWith('/'); });
    return files;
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

// What the finish cannot put back of the user's goes into a visible folder
// beside the shows root, which the start names once: the old root's notes,
// where the root made after the cut has newer ones, and that root's own
// settings, where the backup brings the root's settings. A show of that root
// named like a restored one comes under the next free number. The work
// folder goes; the next start finds nothing more to do.
TEST(RestoreResume, WhatCannotBePutBackGoesIntoAVisibleFolder)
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

    const QStringList notPutBack = FinishInterruptedRestores();

    EXPECT_EQ(readRaw(r.shows + "Brindelux_0001/Vilmora.ini"), "[VILMORA]\nTitel=From the backup\n");
    EXPECT_EQ(readRaw(r.shows + "Brindelux_0002/Vilmora.ini"), "[VILMORA]\nTitel=Made after the cut\n");
    EXPECT_EQ(readRaw(r.shows + "notes.txt"), "newer notes");
    EXPECT_EQ(readRaw(r.shows + "Settings.ini"), "the backup's root settings");
    EXPECT_EQ(everyEntry(r.shows),
        QStringList({ "Brindelux_0001", "Brindelux_0002", "Settings.ini", "notes.txt" }));
    ASSERT_EQ(notPutBack.size(), 1);
    const QString visible = notPutBack.first();
    EXPECT_TRUE(QFileInfo(visible).fileName().startsWith("Brindeluxs - not put back "))
        << visible.toStdString();
    EXPECT_EQ(QFileInfo(visible).absolutePath() + '/', r.documents);
    EXPECT_EQ(tree(visible),
        (QMap<QString, QByteArray> {
            { "notes.txt", "old notes" }, { "Settings.ini", "settings made after the cut" } }));
    EXPECT_FALSE(QFileInfo::exists(work)) << "the work folder stays";
    EXPECT_EQ(everyEntry(r.documents).filter(".vilmorix"), QStringList());
    EXPECT_GT(logEntriesNaming(visible), 0);

    const auto kept = tree(visible);
    EXPECT_EQ(FinishInterruptedRestores(), QStringList());
    EXPECT_EQ(tree(visible), kept);
}

// What the user does with the visible folder is the user's business: whatever
// is deleted, renamed or moved out of it, every file still there (and every
// file moved out) stays byte for byte through the next two starts, and no
// start names the folder again.
TEST(RestoreResume, WhatTheUserDoesWithTheVisibleFolderStandsThroughTheStarts)
{
    struct Case {
        const char* what;
        std::function<void(const QString& visible, const QString& elsewhere)> act;
    };
    const Case cases[] = {
        { "nothing", [](const QString&, const QString&) {} },
        { "deletes a file", [](const QString& v, const QString&) { QFile::remove(v + "/a.txt"); } },
        { "renames a file",
            [](const QString& v, const QString&) { QFile::rename(v + "/a.txt", v + "/kept.txt"); } },
        { "renames the folder",
            [](const QString& v, const QString&) {
                QDir().rename(v, QFileInfo(v).absolutePath() + "/Mine");
            } },
        { "moves half out",
            [](const QString& v, const QString& e) {
                QFile::rename(v + "/a.txt", e + "a.txt");
                QDir().rename(v + "/Photos", e + "Photos");
            } },
        { "deletes every file but one",
            [](const QString& v, const QString&) {
                QFile::remove(v + "/a.txt");
                QDir(v + "/Photos").removeRecursively();
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CutRestore r;
        ASSERT_EQ(r.cut({ { "Brindelux_0001/Vilmora.ini", "[VILMORA]\nTitel=From the backup\n" } },
                      { { "a.txt", "old a" }, { "b.txt", "old b" }, { "Photos/p.jpg", "old photo" } }),
            QString());
        writeFile(r.shows + "a.txt", "new a");
        writeFile(r.shows + "b.txt", "new b");
        writeFile(r.shows + "Photos/q.jpg", "new photo");
        const QStringList notPutBack = FinishInterruptedRestores();
        ASSERT_EQ(notPutBack.size(), 1);
        const QString visible = notPutBack.first();
        ASSERT_EQ(filesIn(visible),
            (QMap<QString, QByteArray> {
                { "a.txt", "old a" }, { "b.txt", "old b" }, { "Photos/p.jpg", "old photo" } }));
        const QString elsewhere = freshDir("elsewhere");

        c.act(visible, elsewhere);
        const auto documents = tree(r.documents);
        const auto movedOut = tree(elsewhere);
        for (int start = 0; start < 2; ++start) {
            EXPECT_EQ(FinishInterruptedRestores(), QStringList());
            sweepNotedPlaces();
        }
        EXPECT_EQ(tree(r.documents), documents);
        EXPECT_EQ(tree(elsewhere), movedOut);
    }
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
    FinishInterruptedRestores();
    SetBeforeSwapRenameHook({});
    ASSERT_TRUE(madeAgain);
    ASSERT_TRUE(QFileInfo::exists(work + "/old")) << "the swap did not stop there";

    FinishInterruptedRestores();

    EXPECT_EQ(readRaw(r.shows + "Brindelux_0001/Vilmora.ini"), "[VILMORA]\nTitel=From the backup\n");
    EXPECT_EQ(readRaw(r.shows + "Brindelux_0007/Vilmora.ini"), "[VILMORA]\nTitel=First made\n");
    EXPECT_EQ(readRaw(r.shows + "a.txt"), "second");
    EXPECT_EQ(readRaw(r.shows + "b.txt"), "second");
    EXPECT_EQ(readRaw(r.shows + "notes.txt"), "old notes");
    const QStringList visible = everyEntry(r.documents).filter(" - not put back ");
    ASSERT_EQ(visible.size(), 1);
    EXPECT_EQ(tree(r.documents + visible.first()), (QMap<QString, QByteArray> { { "a.txt", "first" } }));
    EXPECT_FALSE(QFileInfo::exists(work));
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

// The exit code of a forked child that runs body (1 when it throws); -1 when
// it did not end by itself.
int inChild(const std::function<int()>& body)
{
    const pid_t child = ::fork();
    if (child == 0) {
        test::endWith(body);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

// The visible folders beside the shows root.
QStringList notPutBackFolders(const QString& documents)
{
    return everyEntry(documents).filter("Brindeluxs - not put back ");
}

// A run that has filled the visible folder of what could not be put back is
// cut before it could name the folder: while it clears its work folders
// away (the old root's show folders, which may take long), be it the restore
// itself or the start that finishes a cut one. The next start finishes what
// is left of that run, and names the folder: it is told once, never not at all.
TEST(RestoreResume, AVisibleFolderIsNamedAlsoWhenTheRunThatFilledItIsCut)
{
    constexpr int kCut = 9;
    // Cut as soon as the old root's remains are being removed.
    const auto cutAtTheOldRoot = [](const QByteArray& shown) {
        if (shown.endsWith("/old") && shown.contains(".vilmorix-restore-")) {
            ::_exit(kCut);
        }
    };
    struct Case {
        const char* what;
        // Leaves the visible folder filled and unnamed; the child's exit code.
        std::function<int(const CutRestore&)> cut;
    };
    const Case cases[] = {
        { "the restore is cut while it clears its work folders",
            [&](const CutRestore& r) {
                return inChild([&] {
                    bool made = false;
                    SetBeforeSwapRenameHook([&](const QByteArray& from, const QByteArray& to) {
                        if (!made && from.endsWith("/new") && QFile::decodeName(to) == withoutTrailingSlash(r.shows)) {
                            made = true;
                            writeFile(r.shows + "notes.txt", "newer notes");
                        }
                    });
                    setTreeWalkHook([&](const QByteArray& shown) {
                        if (made) {
                            cutAtTheOldRoot(shown);
                        }
                    });
                    RestoreBackup(r.base + "b.zip", r.shows, r.data, {});
                    return 0;
                });
            } },
        { "the start that finishes a cut restore is cut while it clears the work folders",
            [&](const CutRestore& r) {
                // Killed right before the second rename: the root is missing.
                QProcess helper;
                QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
                env.insert("VILMORIX_TEST_STOP_BEFORE_RENAME", "2");
                helper.setProcessEnvironment(env);
                helper.start(test::helperDir() + "restore_loop", { r.shows, r.data, r.base + "b.zip" });
                if (!helper.waitForFinished(60000) || helper.exitStatus() != QProcess::CrashExit
                    || QFileInfo::exists(r.shows)) {
                    return -1;
                }
                writeFile(r.shows + "notes.txt", "newer notes");
                return inChild([&] {
                    setTreeWalkHook(cutAtTheOldRoot);
                    FinishInterruptedRestores();
                    return 0;
                });
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CutRestore r;
        ASSERT_TRUE(r.prepare({ { "Brindelux_0001/Vilmora.ini", "[VILMORA]\nTitel=From the backup\n" } },
            { { "Brindelux_0001/Vilmora.ini", "[VILMORA]\nTitel=Old\n" }, { "notes.txt", "old notes" } }));
        ASSERT_EQ(c.cut(r), kCut) << "the cut came elsewhere";
        const QStringList visible = notPutBackFolders(r.documents);
        ASSERT_EQ(visible.size(), 1) << "the visible folder was not filled before the cut";
        ASSERT_EQ(readRaw(r.documents + visible.first() + "/notes.txt"), "old notes");

        const QStringList told = FinishInterruptedRestores();

        EXPECT_EQ(told.size(), 1) << "the folder of the user's old notes is never named";
        EXPECT_EQ(told.isEmpty() ? QString() : QFileInfo(told.first()).fileName(), visible.first());
        EXPECT_EQ(readRaw(r.shows + "notes.txt"), "newer notes");
        EXPECT_EQ(everyEntry(r.documents).filter(".vilmorix"), QStringList());
    }
}

// Where the program's state folder lies on a file system that keeps no locks
// (a network home whose lock service does not run), a restore cut off mid
// swap is still put right by the next start of the same machine, or never
// begins: the shows root is never left missing for good, with the user's
// shows hidden in a work folder and every later restore refused.
TEST(RestoreResume, ACutRestoreIsPutRightWhereTheFileSystemKeepsNoLocks)
{
    const std::vector<test::RefusedCall> noLocks = {
        { __NR_fcntl, ENOLCK, 1, F_OFD_SETLK },
        { __NR_fcntl, ENOLCK, 1, F_OFD_SETLKW },
    };
    const CutRestore r;
    ASSERT_TRUE(r.prepare({ { "Brindelux_0001/Vilmora.ini", "[VILMORA]\nTitel=From the backup\n" } },
        { { "Brindelux_0001/Vilmora.ini", "[VILMORA]\nTitel=Old\n" }, { "notes.txt", "old notes" } }));
    constexpr int kCut = 9;
    const int restored = test::runRefusing(noLocks, [&] {
        int renames = 0;
        SetBeforeSwapRenameHook([&](const QByteArray&, const QByteArray&) {
            if (++renames == 2) {
                ::_exit(kCut); // the old root aside, the restored one not in place
            }
        });
        return RestoreBackup(r.base + "b.zip", r.shows, r.data, {}).ok() ? 0 : 1;
    });
    if (restored == test::kCallsNotRefused) {
        GTEST_SKIP() << "no system call can be refused here";
    }
    if (restored == 1) {
        // It did not begin without a lock: nothing changed.
        EXPECT_EQ(readRaw(r.shows + "Brindelux_0001/Vilmora.ini"), "[VILMORA]\nTitel=Old\n");
        return;
    }
    ASSERT_EQ(restored, kCut);
    ASSERT_FALSE(QFileInfo::exists(r.shows)) << "the cut came elsewhere";

    // The next start, on the same machine and the same file systems.
    ASSERT_EQ(test::runRefusing(noLocks, [] {
        FinishInterruptedRestores();
        return 0;
    }),
        0);

    EXPECT_EQ(readRaw(r.shows + "Brindelux_0001/Vilmora.ini"), "[VILMORA]\nTitel=From the backup\n")
        << "the shows root is still missing";
    EXPECT_EQ(readRaw(r.shows + "notes.txt"), "old notes");
    // Where locks work again, what is left goes (nothing else in this test run finds it).
    FinishInterruptedRestores();
}

// The machine a restore was cut off on starts again under another host name
// (set anew by the network it joined, or by its user): it is still the same
// machine, its shows root and its work folders the same, and its next start
// finishes the restore. Nothing leaves the shows root missing for good while
// the user's shows wait in a hidden work folder.
TEST(RestoreResume, ACutRestoreIsFinishedAfterTheMachineIsRenamed)
{
    const QString helper = test::helperDir() + "finish_restores";
    ASSERT_TRUE(QFileInfo(helper).isExecutable()) << helper.toStdString();
    const CutRestore r;
    ASSERT_EQ(r.cut({ { "Brindelux_0001/Vilmora.ini", "[VILMORA]\nTitel=From the backup\n" } },
                  { { "Brindelux_0001/Vilmora.ini", "[VILMORA]\nTitel=Old\n" }, { "notes.txt", "old notes" } }),
        QString());

    // The next start, in a namespace of its own whose host name is another.
    constexpr int kNoNewName = 77;
    QProcess start;
    start.setChildProcessModifier([] {
        static const char renamed[] = "renamed-after-the-cut";
        if (::unshare(CLONE_NEWUTS) != 0 || ::sethostname(renamed, sizeof renamed - 1) != 0) {
            ::_exit(kNoNewName);
        }
    });
    start.start(helper, {});
    ASSERT_TRUE(start.waitForFinished(60000));
    if (start.exitCode() == kNoNewName) {
        GTEST_SKIP() << "the host name cannot be changed for a child here";
    }
    ASSERT_EQ(start.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(start.exitCode(), 0) << start.readAllStandardError().toStdString();

    EXPECT_EQ(readRaw(r.shows + "Brindelux_0001/Vilmora.ini"), "[VILMORA]\nTitel=From the backup\n")
        << "the shows root is still missing";
    EXPECT_EQ(readRaw(r.shows + "notes.txt"), "old notes");
    // Under the name it had, what is left goes (nothing else in this test run finds it).
    FinishInterruptedRestores();
}

} // namespace
} // namespace vx
