#include "common/PrivateFolders.h"

#include "common/FileFixtures.h"
#include "common/Folders.h"
#include "common/NotedPlaces.h"
#include "common/PathUtils.h"
#include "common/PlaceFixtures.h"
#include "support/RefusedCalls.h"
#include "support/TestEnv.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <functional>
#include <iostream>
#include <memory>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace vx {
namespace {

using test::everyEntry;
using test::freshDir;
using test::makeLeftFolder;
using test::nativePlace;
using test::rawTree;
using test::readRaw;
using test::writeFile;
using test::writeRaw;

// An id no user has on a usual system (nobody's).
constexpr uid_t kOtherUser = 65534;

bool exists(const QString& path)
{
    struct stat info { };
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

// Where the owner table is applied: the shared temporary folder that a start
// visits without a note, or a folder beside the user's files that the note
// of a run that is gone leads to. With or without locks on the file system.
struct Where {
    const char* what;
    bool noted;
    bool locks;
};

// The owner table: what a start finds named like a private folder, as runs
// and users leave it. Only the program's own folder of a run that is gone
// goes; whatever is not proven the program's stays byte for byte, is named
// in the log when it bears a private folder's name, and what a link points
// to is never touched. On a file system without locks nothing goes at all.
TEST(PrivateFolderOwner, OnlyTheProgramsOwnFoldersOfEndedRunsGo)
{
    const bool root = ::geteuid() == 0;
    if (!root) {
        std::cout
            << "[ SKIPPED  ] the rows of another user's files: only root can give a file to another user\n";
    }
    const Where wheres[] = {
        { "the temporary folder, at a start", false, true },
        { "a noted place of a run that is gone", true, true },
        { "the temporary folder, without locks", false, false },
        { "a noted place, without locks", true, false },
    };
    for (const Where& where : wheres) {
        SCOPED_TRACE(where.what);
        std::optional<test::TemporaryFolderMoved> tmp;
        QString place;
        QByteArray prefix;
        if (where.noted) {
            place = freshDir("owner-noted");
            prefix = ".vilmorix-backup";
        } else {
            tmp.emplace();
            place = tmp->folder();
            prefix = temporaryFoldersPlace().prefix;
            ASSERT_EQ(temporaryFoldersPlace().parent, nativePlace(place));
        }
        const QString p = QFile::decodeName(prefix);
        const QString outside = freshDir("owner-outside");
        writeRaw(outside + "lock-elsewhere", thisMachine() + '\n');
        // A folder that passes every test, led to by a link.
        makeLeftFolder(outside + p + "-4711-Target");
        std::unique_ptr<test::LockHolder> holder;

        struct Row {
            const char* what;
            QString name;
            std::function<void(const QString& folder)> make;
            bool removed; // where locks are kept
            bool logged; // named in the log as left
            bool needsRoot = false;
        };
        const Row rows[] = {
            { "the program's, nobody holds its lock", p + "-4711-Free1",
                [](const QString& f) { makeLeftFolder(f); }, true, false },
            { "a look-alike of the user's without a lock file", p + "-2024-trip",
                [](const QString& f) { writeFile(f + "/photo.jpg", "the user's photo"); }, false, true },
            { "its lock file is a link to one naming this machine", p + "-4711-Link1",
                [&](const QString& f) {
                    writeFile(f + "/part.zip", "work");
                    ASSERT_TRUE(QFile::link(outside + "lock-elsewhere", f + "/.lock"));
                },
                false, true },
            { "its lock file is a link to nothing", p + "-4711-Link2",
                [&](const QString& f) {
                    writeFile(f + "/part.zip", "work");
                    ASSERT_TRUE(QFile::link(outside + "made-through-a-link", f + "/.lock"));
                },
                false, true },
            { "its lock is a folder", p + "-4711-Dir1",
                [](const QString& f) {
                    writeFile(f + "/part.zip", "work");
                    QDir().mkpath(f + "/.lock");
                },
                false, true },
            { "its lock file names another machine", p + "-4711-Other1",
                [](const QString& f) { makeLeftFolder(f, "elsewhere.example\n"); }, false, true },
            { "its lock file names no machine", p + "-4711-Empty1",
                [](const QString& f) { makeLeftFolder(f, ""); }, false, true },
            { "its lock is held by a running process", p + "-4711-Held1",
                [&](const QString& f) {
                    makeLeftFolder(f);
                    holder = std::make_unique<test::LockHolder>(f + "/.lock");
                    ASSERT_TRUE(holder->holds());
                },
                false, false },
            { "a link named as a private folder, to one that would go", p + "-4711-Linked",
                [&](const QString& f) { ASSERT_TRUE(QFile::link(outside + p + "-4711-Target", f)); }, false,
                true },
            { "another user's folder", p + "-4711-User1",
                [](const QString& f) {
                    makeLeftFolder(f);
                    ASSERT_EQ(::chown(QFile::encodeName(f).constData(), kOtherUser, kOtherUser), 0);
                },
                false, true, true },
            { "its lock file is another user's", p + "-4711-User2",
                [](const QString& f) {
                    makeLeftFolder(f);
                    ASSERT_EQ(
                        ::chown(QFile::encodeName(f + "/.lock").constData(), kOtherUser, kOtherUser), 0);
                },
                false, true, true },
            // Names of another shape are not even judged.
            { "an older shape of name", p + "-XyZ123", [](const QString& f) { makeLeftFolder(f); }, false,
                false },
            { "another program's name", p + "-test-Mn0pQr", [](const QString& f) { makeLeftFolder(f); },
                false, false },
        };
        std::vector<const Row*> applied;
        for (const Row& row : rows) {
            if (row.needsRoot && !root) {
                continue;
            }
            row.make(place + row.name);
            applied.push_back(&row);
        }
        const auto placeBefore = rawTree(place);
        const auto outsideBefore = rawTree(outside);
        std::optional<QString> note;
        if (where.noted) {
            note = test::writeDeadRunNote({ { PlaceKind::Folders, nativePlace(place), prefix } });
        }
        const auto sweep = [&] {
            SweepSettings settings;
            if (!where.noted) {
                settings.fixedPlaces = { temporaryFoldersPlace() };
            }
            sweepNotedPlaces(std::move(settings));
        };

        const test::LogSince log;
        if (where.locks) {
            sweep();
        } else {
            const int code = test::runRefusing({ { __NR_fcntl, ENOLCK, 1, F_OFD_SETLK } }, [&] {
                sweep();
                return 0;
            });
            if (code == test::kCallsNotRefused) {
                std::cout << "[ SKIPPED  ] " << where.what << ": no seccomp filter here\n";
                continue;
            }
            ASSERT_EQ(code, 0);
        }

        auto expected = placeBefore;
        const auto drop = [&](const QString& name) {
            for (auto it = expected.begin(); it != expected.end();) {
                it = it.key().startsWith(QFile::encodeName(name + '/')) ? expected.erase(it) : std::next(it);
            }
        };
        for (const Row* row : applied) {
            SCOPED_TRACE(row->what);
            const bool removed = row->removed && where.locks;
            EXPECT_EQ(exists(place + row->name), !removed);
            if (removed) {
                drop(row->name);
            }
            if (where.locks) { // the log of a child without locks is its own
                EXPECT_EQ(log.names('/' + row->name + " ("), row->logged)
                    << log.added().join('\n').toStdString();
            }
        }
        EXPECT_EQ(rawTree(place), expected) << "what stays is not as it was";
        EXPECT_EQ(rawTree(outside), outsideBefore) << "what a link leads to was touched";
        EXPECT_FALSE(exists(outside + "made-through-a-link"));
        if (note) {
            EXPECT_EQ(QFileInfo::exists(*note), !where.locks) << "the note of a visited place stays";
            QFile::remove(*note); // not left for a later test
        }

        // Once its run is gone, the held one goes too at the next start
        // (which a note leads there again: the first went with its visit).
        holder->release();
        if (where.locks) {
            if (where.noted) {
                test::writeDeadRunNote({ { PlaceKind::Folders, nativePlace(place), prefix } });
            }
            sweep();
            EXPECT_FALSE(exists(place + p + "-4711-Held1"));
            drop(p + "-4711-Held1");
            EXPECT_EQ(rawTree(place), expected);
        }
    }
}

// A private folder's lock file names the machine it was made on.
TEST(PrivateFolderOwner, ALockFileNamesItsMachine)
{
    ASSERT_FALSE(thisMachine().isEmpty());
    const QString made = makePrivateFolder(freshDir("owner-machine"), ".vilmorix-work");
    ASSERT_FALSE(made.isEmpty());
    EXPECT_EQ(readRaw(made + "/.lock"), thisMachine() + '\n');
    removePrivateFolder(made);
}

QString notesFolder()
{
    return Folders::instance().stateDir() + "places/";
}

// A folder of a run that another process started: it stays while that
// process lives (and the places it noted are left alone), and goes with its
// note once the process is killed.
TEST(PrivateFolderOwner, ARememberedFolderGoesOnlyOnceItsProcessIsKilled)
{
    const QString prefix = QStringLiteral(".vilmorix-work");
    const QString chosen = freshDir("owner-chosen");
    writeFile(chosen + "Trip.zip", "a backup of the user's");
    const QStringList notesBefore = everyEntry(notesFolder());
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const QString made = makePrivateFolder(chosen, prefix, true);
        const char sign = made.isEmpty() ? 'n' : 'y';
        [[maybe_unused]] const ssize_t written = ::write(ready[1], &sign, 1);
        for (;;) {
            ::pause();
        }
    }
    char sign = 0;
    ASSERT_EQ(::read(ready[0], &sign, 1), 1);
    ASSERT_EQ(sign, 'y');
    const QStringList made = everyEntry(chosen).filter(prefix);
    ASSERT_EQ(made.size(), 1);
    EXPECT_EQ(everyEntry(notesFolder()).size(), notesBefore.size() + 1) << "the place was not noted";

    sweepNotedPlaces();
    removeStalePrivateFolders(chosen, prefix);
    EXPECT_TRUE(QFileInfo::exists(chosen + made.first())) << "the folder of a running process went";

    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    sweepNotedPlaces();
    EXPECT_EQ(everyEntry(chosen), QStringList({ "Trip.zip" }));
    EXPECT_EQ(readRaw(chosen + "Trip.zip"), "a backup of the user's");
    EXPECT_EQ(everyEntry(notesFolder()), notesBefore);
    ::close(ready[0]);
    ::close(ready[1]);
}

// A remembered folder that its run could not remove wholly (the removal
// refused on a share, say) stays beside the user's files; the run goes on
// and ends as it should. Its lock file must stay with it, or it is no longer
// provably the program's: the next start finds the folder and removes it.
TEST(PrivateFolderOwner, ARememberedFolderLeftByAFailedRemovalGoesAtTheNextStart)
{
    struct Case {
        const char* what;
        std::vector<test::RefusedCall> refused;
    };
    const Case cases[] = {
        { "no folder can be removed",
            { { __NR_unlinkat, EIO, 2, unsigned(AT_REMOVEDIR) }, { __NR_rmdir, EIO } } },
        { "no file can be removed", { { __NR_unlinkat, EIO, 2, 0 }, { __NR_unlink, EIO } } },
    };
    const QString prefix = QStringLiteral(".vilmorix-work");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString chosen = freshDir("owner-left");
        writeFile(chosen + "Trip.zip", "a backup of the user's");
        const int code = test::runRefusing(c.refused, [&] {
            const QString made = makePrivateFolder(chosen, prefix, true);
            if (made.isEmpty()) {
                return 3;
            }
            writeFile(made + "/pictures/1.jpg", "a picture");
            removePrivateFolder(made);
            forgetNotedPlaces(); // as the end of the process does
            return 0;
        });
        if (code == test::kCallsNotRefused) {
            GTEST_SKIP() << "no seccomp filter here";
        }
        ASSERT_EQ(code, 0);
        const QStringList left = everyEntry(chosen).filter(prefix);
        ASSERT_EQ(left.size(), 1) << "no folder was left";
        EXPECT_TRUE(QFileInfo::exists(chosen + left.first() + "/.lock"))
            << "the folder was left without its lock";

        sweepNotedPlaces(); // the next start
        EXPECT_EQ(everyEntry(chosen), QStringList({ "Trip.zip" }))
            << "the folder of an ended run stays for good";
        EXPECT_EQ(readRaw(chosen + "Trip.zip"), "a backup of the user's");
    }
}

// A run that ends while a private file is being written (by another thread
// of it) keeps its note: the file may stay under its private name.
TEST(PrivateFolderOwner, ARunEndingWhileAPrivateFileIsWrittenKeepsItsNote)
{
    const QString chosen = freshDir("owner-writing");
    for (const bool writing : { false, true }) {
        SCOPED_TRACE(writing ? "a file in the writing" : "nothing in the writing");
        const pid_t run = ::fork();
        ASSERT_GE(run, 0);
        if (run == 0) {
            test::endWith([&] {
                if (!notePlace(PlaceKind::Files, nativePlace(chosen), "partial")) {
                    return 3;
                }
                std::optional<PrivateFileWatch> watch;
                if (writing) {
                    watch.emplace();
                    watch->made();
                }
                forgetNotedPlaces(); // as the end of the process does
                return 0;
            });
        }
        int status = 0;
        ASSERT_EQ(::waitpid(run, &status, 0), run);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        EXPECT_EQ(
            everyEntry(notesFolder()).filter(QRegularExpression(QStringLiteral("^%1-").arg(run))).size(),
            writing ? 1 : 0);
        sweepNotedPlaces();
    }
}

} // namespace
} // namespace vx
