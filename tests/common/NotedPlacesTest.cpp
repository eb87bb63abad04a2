#include "common/NotedPlaces.h"

#include "common/FileFixtures.h"
#include "common/Folders.h"
#include "common/PlaceFixtures.h"
#include "common/PrivateFolders.h"
#include "support/TestEnv.h"
#include "support/TestFiles.h"
#include "support/WaitForState.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <condition_variable>
#include <ctime>
#include <memory>
#include <mutex>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace vx {
namespace {

using test::freshDir;
using test::makeLeftFolder;
using test::nativePlace;
using test::rawTree;
using test::readRaw;
using test::writeDeadRunNote;
using test::writeRaw;

const QByteArray kPrefix = ".vilmorix-backup";

SweptPlace foldersAt(const QString& place)
{
    return { PlaceKind::Folders, nativePlace(place), kPrefix };
}

// A place with the folder a run that is gone left in it; the folder's path.
QString placeWithLeftFolder(const QString& place)
{
    const QString left = place + QFile::decodeName(kPrefix) + "-4711-Left1";
    makeLeftFolder(left);
    return left;
}

timespec mtimeOf(const QString& path)
{
    struct stat info { };
    ::stat(QFile::encodeName(path).constData(), &info);
    return info.st_mtim;
}

void setMtime(const QString& path, std::time_t when)
{
    const timespec times[2] = { { when, 0 }, { when, 0 } };
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

constexpr std::time_t kDay = 86400;

// Which notes a start takes up: only the note of a run that is gone, of this
// machine (or of a version that named none), also one the version before
// kept in its own folder. The note of a run that goes on, and one of another
// machine that shares the state folder, stay and so do their places.
TEST(NotedPlaces, OnlyNotesOfThisMachinesEndedRunsAreTakenUp)
{
    struct Case {
        const char* what;
        bool olderFolder; // in the folder where the version before kept its notes
        QByteArray tag;
        std::optional<QByteArray> machine; // none: the note names no machine
        bool held; // its run goes on
        bool cleared;
    };
    const QByteArray current = "vilmorix places 3\n";
    const QByteArray older = "vilmorix places 2\n";
    const Case cases[] = {
        { "this machine's, its run is gone", false, current, thisMachine(), false, true },
        { "this machine's, its run goes on", false, current, thisMachine(), true, false },
        { "another machine's", false, current, QByteArray("elsewhere.example"), false, false },
        { "the version before's, in its folder", true, older, std::nullopt, false, true },
        { "the version before's, naming this machine", true, current, thisMachine(), false, true },
        { "the version before's, naming another machine", true, current, QByteArray("elsewhere.example"),
            false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString place = freshDir("notes-machine");
        const QString left = placeWithLeftFolder(place);
        QByteArray bytes = c.tag;
        if (c.machine) {
            bytes += 'M' + *c.machine + '\0' + '\0';
        }
        bytes += 'D' + kPrefix + '\0' + nativePlace(place) + '\0';
        const QString note = writeDeadRunNote(
            bytes, c.olderFolder ? Folders::instance().workDir() + "private-places/" : QString());
        std::optional<test::LockHolder> holder;
        if (c.held) {
            holder.emplace(note);
            ASSERT_TRUE(holder->holds());
        }

        sweepNotedPlaces();

        EXPECT_EQ(QFileInfo::exists(left), !c.cleared);
        EXPECT_EQ(QFileInfo::exists(note), !c.cleared);
        if (!c.cleared) {
            EXPECT_EQ(readRaw(note), bytes);
            QFile::remove(note); // not left for the next case
        }
    }
}

// A place that is away at a start (a stick unplugged, a share not mounted)
// keeps its note; the next start that finds it there clears it.
TEST(NotedPlaces, APlaceAwayAtOneStartIsClearedAtTheNextOneThatFindsIt)
{
    const QString base = freshDir("notes-away");
    const QString place = base + "stick/";
    const QString left = placeWithLeftFolder(place);
    const QString note = writeDeadRunNote({ foldersAt(place) });
    const QByteArray noteBefore = readRaw(note);
    const timespec dated = mtimeOf(note);
    ASSERT_TRUE(QDir().rename(place, base + "unplugged"));

    sweepNotedPlaces();
    EXPECT_EQ(readRaw(note), noteBefore) << "the note of a place away went";
    const timespec after = mtimeOf(note);
    EXPECT_TRUE(after.tv_sec == dated.tv_sec && after.tv_nsec == dated.tv_nsec)
        << "the note's date, which its keeping counts from, changed";

    ASSERT_TRUE(QDir().rename(base + "unplugged", place));
    sweepNotedPlaces();
    EXPECT_FALSE(QFileInfo::exists(left)) << "the stale folder stayed once its place was back";
    EXPECT_FALSE(QFileInfo::exists(note));
}

// A note whose place has been away for longer than the notes are kept is
// given up, and that is logged; a younger one stays.
TEST(NotedPlaces, ANoteOfAPlaceAwayForTooLongIsDroppedAndLogged)
{
    struct Case {
        const char* what;
        std::time_t age;
        int keepDays; // 0: as a start keeps them
        bool dropped;
    };
    const Case cases[] = {
        { "a day less than a start keeps it", 29 * kDay, 0, false },
        { "a day more than a start keeps it", 31 * kDay, 0, true },
        { "older than the days given", 2 * kDay, 1, true },
        { "within the days given", 2 * kDay, 3, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString place = freshDir("notes-old") + "gone";
        const QString note = writeDeadRunNote({ foldersAt(place) });
        setMtime(note, std::time(nullptr) - c.age);
        const test::LogSince log;

        SweepSettings settings;
        if (c.keepDays > 0) {
            settings.keepDays = c.keepDays;
        }
        sweepNotedPlaces(std::move(settings));

        EXPECT_EQ(QFileInfo::exists(note), !c.dropped);
        EXPECT_EQ(log.names(place), c.dropped) << log.added().join('\n').toStdString();
        QFile::remove(note);
    }
}

// The hook below blocks the visit of one place until the test lets it go.
struct Latch {
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false;
    bool released = false;
    pid_t thread = 0;
};

bool threadRuns(pid_t thread)
{
    return QFileInfo::exists(QStringLiteral("/proc/self/task/%1").arg(thread));
}

// A place that does not answer (a share that hangs) holds up neither the
// sweep nor the start: the sweep ends without it, its note stays for a later
// start, and the folder in it is not touched, not even once the place
// answers after its time is up.
TEST(NotedPlaces, APlaceThatDoesNotAnswerInTimeIsLeftWithItsNote)
{
    const QString place = freshDir("notes-hanging");
    const QString left = placeWithLeftFolder(place);
    const QString note = writeDeadRunNote({ foldersAt(place) });
    const QByteArray noteBefore = readRaw(note);
    const auto placeBefore = rawTree(place);
    const QByteArray hanging = nativePlace(place);

    const auto latch = std::make_shared<Latch>();
    SweepSettings settings;
    settings.perPlace = std::chrono::milliseconds(20);
    settings.beforePlace = [latch, hanging](const QByteArray& parent) {
        if (parent != hanging) {
            return;
        }
        std::unique_lock lock(latch->mutex);
        latch->thread = ::gettid();
        latch->entered = true;
        latch->changed.notify_all();
        latch->changed.wait(lock, [&] { return latch->released; });
    };
    const auto release = [latch] {
        std::lock_guard guard(latch->mutex);
        latch->released = true;
        latch->changed.notify_all();
    };
    struct ReleaseAtEnd {
        std::function<void()> release;
        ~ReleaseAtEnd() { release(); }
    } releaseAtEnd { release };

    PlaceSweep sweep(std::move(settings));
    ASSERT_TRUE(test::processEventsUntil([&] { return sweep.finished(); }))
        << "the sweep waited for the place";
    ASSERT_TRUE(test::processEventsUntil([&] {
        std::lock_guard guard(latch->mutex);
        return latch->entered;
    }));
    EXPECT_EQ(readRaw(note), noteBefore) << "the note of a place that did not answer changed";
    EXPECT_EQ(rawTree(place), placeBefore);

    // The place answers at last: its visit, given up, removes nothing.
    release();
    pid_t thread = 0;
    {
        std::lock_guard guard(latch->mutex);
        thread = latch->thread;
    }
    ASSERT_TRUE(test::processEventsUntil([&] { return !threadRuns(thread); }));
    EXPECT_EQ(rawTree(place), placeBefore) << "a visit given up went on removing";
    EXPECT_TRUE(QFileInfo::exists(left));
    QFile::remove(note); // not left for a later test
}

// A note of several places of which only some could be visited keeps the
// others, under its first date; once they are back, it goes.
TEST(NotedPlaces, ANotePartlyVisitedKeepsOnlyThePlacesNotVisited)
{
    const QString base = freshDir("notes-partly");
    const QString folders = base + "folders/";
    const QString left = placeWithLeftFolder(folders);
    const QString files = base + "files/";
    const QByteArray filePrefix = ".vxtmp-00112233aabbccdd";
    test::writeFile(files + "kept.txt", "the user's");
    test::writeFile(files + QFile::decodeName(filePrefix) + "-1f2e", "a part a killed save left");
    const QString away = base + "away/";
    const SweptPlace awayPlace = foldersAt(away);
    const QString note = writeDeadRunNote(
        { foldersAt(folders), awayPlace, { PlaceKind::Files, nativePlace(files), filePrefix } });
    const std::time_t written = std::time(nullptr) - 3 * kDay;
    setMtime(note, written);

    sweepNotedPlaces();

    EXPECT_FALSE(QFileInfo::exists(left));
    EXPECT_EQ(test::everyEntry(files), QStringList({ "kept.txt" }));
    EXPECT_EQ(readRaw(note), test::noteBytes({ awayPlace }));
    EXPECT_EQ(mtimeOf(note).tv_sec, written) << "the note is younger than what it notes";

    const QString leftThere = placeWithLeftFolder(away);
    sweepNotedPlaces();
    EXPECT_FALSE(QFileInfo::exists(leftThere));
    EXPECT_FALSE(QFileInfo::exists(note));
}

} // namespace
} // namespace vx
