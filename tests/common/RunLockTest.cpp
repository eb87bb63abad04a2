#include "common/RunLock.h"

#include "common/PlaceFixtures.h"
#include "support/TestEnv.h"

#include <memory>
#include <optional>

#include <gtest/gtest.h>

namespace vx {
namespace {

const char* nameOf(RunKind kind)
{
    return kind == RunKind::Backup ? "backup" : kind == RunKind::Restore ? "restore" : "import";
}

// The first run's lock, held in this process through an open file of its
// own, or in another process.
class FirstRun {
public:
    FirstRun(const QString& folder, RunKind kind, bool ownProcess)
    {
        if (ownProcess) {
            m_lock.emplace(RunLock::take(folder, kind));
            m_taken = m_lock->state() == RunLock::State::Taken;
            return;
        }
        m_elsewhere = std::make_unique<test::HeldElsewhere>([&] {
            // Held for as long as the process lives.
            static const RunLock lock = RunLock::take(folder, kind);
            return lock.state() == RunLock::State::Taken;
        });
        m_taken = m_elsewhere->holds();
    }

    bool taken() const { return m_taken; }

    // The run ends: killed, when it is another process.
    void end()
    {
        m_lock.reset();
        m_elsewhere.reset();
    }

private:
    std::optional<RunLock> m_lock;
    std::unique_ptr<test::HeldElsewhere> m_elsewhere;
    bool m_taken = false;
};

// Runs on one folder exclude each other: a second run that takes the lock
// learns that another holds it and what that one does; a run on another
// folder is not held up; once the first run is gone, also when it was
// killed, the lock can be taken again.
TEST(RunLock, ASecondRunOnAFolderFindsTheFirstOnesKindUntilItIsGone)
{
    struct Case {
        const char* what;
        bool ownProcess;
        RunKind first;
        RunKind second;
    };
    const Case cases[] = {
        { "a second open file of this process", true, RunKind::Restore, RunKind::Backup },
        { "a second open file of this process", true, RunKind::Import, RunKind::Restore },
        { "another process", false, RunKind::Restore, RunKind::Import },
        { "another process", false, RunKind::Import, RunKind::Backup },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ", the first one a " + nameOf(c.first));
        const QString folder = test::freshDir("runlock") + "Shows";
        const QString otherFolder = test::freshDir("runlock-other") + "Shows";
        FirstRun first(folder, c.first, c.ownProcess);
        ASSERT_TRUE(first.taken());

        const RunLock second = RunLock::take(folder, c.second);
        EXPECT_EQ(second.state(), RunLock::State::HeldByAnother);
        EXPECT_EQ(nameOf(second.heldBy()), nameOf(c.first));
        EXPECT_EQ(RunLock::take(otherFolder, c.second).state(), RunLock::State::Taken);

        first.end();
        EXPECT_EQ(RunLock::take(folder, c.second).state(), RunLock::State::Taken);
    }
}

// A lock handed on (moved) stays held until its last holder lets go.
TEST(RunLock, AMovedLockStaysHeld)
{
    const QString folder = test::freshDir("runlock-moved") + "Shows";
    std::optional<RunLock> moved;
    {
        RunLock first = RunLock::take(folder, RunKind::Import);
        ASSERT_EQ(first.state(), RunLock::State::Taken);
        moved.emplace(std::move(first));
    }
    EXPECT_EQ(moved->state(), RunLock::State::Taken);
    EXPECT_EQ(RunLock::take(folder, RunKind::Backup).state(), RunLock::State::HeldByAnother);
    moved.reset();
    EXPECT_EQ(RunLock::take(folder, RunKind::Backup).state(), RunLock::State::Taken);
}

} // namespace
} // namespace vx
