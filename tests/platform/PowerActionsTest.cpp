/*
 * Tests how a power choice becomes a system request, without ever suspending or switching off the
 * machine. Two substitutes make this possible: a recording PowerControl installed in place of the
 * current one, for the decisions of RunPowerAction, and a harmless program under the name
 * systemctl, for the command lines of SystemdPowerControl. The state file that decides on
 * hibernation is a private one as well.
 */
#include "platform/PowerActions.h"

#include "common/FileFixtures.h"
#include "support/TestEnv.h"

#include <QFile>

#include <gtest/gtest.h>

namespace vx {
namespace {

// Records every call instead of touching the system.
class FakePower final : public PowerControl {
public:
    bool SuspendSystem(bool hibernate, bool forceCritical, bool disableWakeEvent) override
    {
        // The flags are written as 0 or 1 in parameter order, so "suspend 1 0 0" means hibernate,
        // not forced, wake events left on.
        calls.append(
            QStringLiteral("suspend %1 %2 %3").arg(hibernate).arg(forceCritical).arg(disableWakeEvent));
        // The call is recorded before the answer is given, so a refused request can be told from
        // one that was never made.
        return answer;
    }
    bool ShutdownSystem(unsigned flags) override
    {
        calls.append(QStringLiteral("shutdown %1").arg(flags));
        return answer;
    }
    bool IsPwrHibernateAllowed() override { return true; }

    QStringList calls;
    bool answer = true;
};

class InstalledFakePower : public ::testing::Test {
protected:
    // The installed control is shared by the whole process. The previous one is kept and put back
    // in TearDown, before the fixture and its fake are destroyed, so no pointer to a dead object
    // stays installed.
    void SetUp() override { m_previous = PowerControl::install(&fake); }
    void TearDown() override { PowerControl::install(m_previous); }

    FakePower fake;

private:
    PowerControl* m_previous = nullptr;
};

TEST_F(InstalledFakePower, EachChoiceReachesItsCallAndOnlyShutdownEndsTheStep)
{
    // The choices -1 and 3 lie outside the known ones and must cause neither a call nor the end of
    // the step. The answer is varied to show that it does not change the result.
    struct Case {
        int choice;
        bool systemAnswer;
        QString call; // empty: nothing is asked
        bool endsStep;
    } cases[] = {
        { kPowerShutdown, true, "shutdown 1", true },
        { kPowerShutdown, false, "shutdown 1", true }, // a refused shutdown is not reported
        { kPowerHibernate, true, "suspend 1 0 0", false },
        { kPowerHibernate, false, "suspend 1 0 0", false },
        { kPowerStandby, true, "suspend 0 0 0", false },
        { -1, true, "", false },
        { 3, true, "", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice);
        fake.calls.clear();
        fake.answer = c.systemAnswer;
        EXPECT_EQ(RunPowerAction(c.choice), c.endsStep);
        // The whole list is compared, so a second or additional request fails the test too.
        EXPECT_EQ(fake.calls, c.call.isEmpty() ? QStringList() : QStringList { c.call });
    }
}

// Permission matters for hibernation alone: the last two rows refuse it and still expect the
// choice unchanged.
TEST(PowerActionsTest, HibernateWithoutPermissionFallsBackToShutdown)
{
    struct Case {
        int choice;
        bool allowed;
        int result;
    } cases[] = {
        { kPowerHibernate, false, kPowerShutdown },
        { kPowerHibernate, true, kPowerHibernate },
        { kPowerStandby, false, kPowerStandby },
        { kPowerShutdown, false, kPowerShutdown },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ShutdownChoiceAfterClick(c.choice, c.allowed), c.result) << c.choice << ' ' << c.allowed;
    }
}

// The systemd control runs the argument-recording stand-in in place of systemctl.
class SystemdPowerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // QFile::copy does not overwrite and reports failure if the target exists. It takes the
        // permissions along, which keeps the copy executable.
        ASSERT_TRUE(QFile::copy(test::helperDir() + "record_args", m_folder + "systemctl"));
        qputenv("VX_RECORD_FILE", m_record.toUtf8());
        // An exit code inherited from the environment would otherwise decide whether the requests
        // succeed.
        qunsetenv("VX_EXIT_CODE");
    }
    void TearDown() override
    {
        qunsetenv("VX_RECORD_FILE");
        qunsetenv("VX_EXIT_CODE");
    }

    // The arguments of the last run (the working folder left out); empty when
    // the program was not run.
    QStringList recordedArguments()
    {
        if (!QFile::exists(m_record)) {
            return {};
        }
        QStringList items;
        // Each item ends with a NUL, so "folder\0suspend\0" splits into the folder, "suspend" and
        // an empty rest. The loop leaves out the first and the last and returns just "suspend".
        const QList<QByteArray> parts = test::readRaw(m_record).split('\0');
        for (qsizetype i = 1; i + 1 < parts.size(); ++i) {
            items.append(QString::fromUtf8(parts[i]));
        }
        // Removing the record makes each call report the run since the previous call; a request
        // that starts nothing then yields an empty list.
        QFile::remove(m_record);
        return items;
    }

    // Members are initialised in the order of declaration, and the next two use this folder, so it
    // has to stay first. The control is built before SetUp copies the program; the file is needed
    // only when a request is made.
    QString m_folder = test::freshDir("systemd");
    QString m_record = m_folder + "record.bin";
    SystemdPowerControl power { m_folder + "systemctl", m_folder + "state" };
};

TEST_F(SystemdPowerTest, RequestsBecomeSystemctlVerbs)
{
    EXPECT_TRUE(power.SuspendSystem(false, false, false));
    EXPECT_EQ(recordedArguments(), QStringList { "suspend" });
    // The force and wake arguments have no counterpart on the command line: the verb is the only
    // argument passed.
    EXPECT_TRUE(power.SuspendSystem(true, true, true));
    EXPECT_EQ(recordedArguments(), QStringList { "hibernate" });
    EXPECT_TRUE(power.ShutdownSystem(EWX_SHUTDOWN));
    EXPECT_EQ(recordedArguments(), QStringList { "poweroff" });
    EXPECT_TRUE(power.ShutdownSystem(EWX_POWEROFF | EWX_FORCE));
    EXPECT_EQ(recordedArguments(), QStringList { "poweroff" });

    // Logging off or restarting alone is no shutdown: nothing runs.
    EXPECT_FALSE(power.ShutdownSystem(EWX_LOGOFF));
    EXPECT_FALSE(power.ShutdownSystem(EWX_REBOOT));
    EXPECT_EQ(recordedArguments(), QStringList());
}

TEST_F(SystemdPowerTest, RefusedOrMissingSystemctlIsFalse)
{
    // The program starts but ends with code 1, which must count as a refusal. The two controls
    // below never get that far, having no program to start.
    qputenv("VX_EXIT_CODE", "1");
    EXPECT_FALSE(power.SuspendSystem(false, false, false));
    EXPECT_FALSE(power.ShutdownSystem(EWX_SHUTDOWN));

    SystemdPowerControl missing(m_folder + "no-such-systemctl", m_folder + "state");
    EXPECT_FALSE(missing.SuspendSystem(true, false, false));
    SystemdPowerControl none(QString(), m_folder + "state");
    EXPECT_FALSE(none.ShutdownSystem(EWX_SHUTDOWN));
}

// The state file is a list of words and "disk" must match a whole one: "diskless" does not count,
// while a lone "disk" without a line end does.
TEST_F(SystemdPowerTest, HibernationNeedsDiskAmongTheSleepStates)
{
    struct Case {
        QByteArray content; // empty: no such file
        bool allowed;
    } cases[] = {
        { "freeze mem disk\n", true },
        { "disk", true },
        { "freeze mem\n", false },
        { "freeze diskless mem\n", false },
        { "", false },
    };
    for (const Case& c : cases) {
        // The file of the previous row has to go, or the row without content would read old states
        // instead of finding no file.
        QFile::remove(m_folder + "state");
        if (!c.content.isEmpty()) {
            test::writeRaw(m_folder + "state", c.content);
        }
        EXPECT_EQ(power.IsPwrHibernateAllowed(), c.allowed) << c.content.constData();
    }
}

TEST(PowerActionsTest, DefaultSystemctlIsAnAbsoluteSystemPath)
{
    const QString path = SystemdPowerControl().systemctlPath();
    // An empty path is accepted for systems without systemctl; a bare name, which would depend on
    // PATH, is not.
    EXPECT_TRUE(path.isEmpty() || path == "/usr/bin/systemctl" || path == "/bin/systemctl")
        << path.toStdString();
}

} // namespace
} // namespace vx
