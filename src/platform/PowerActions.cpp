/*
 * Carries out a chosen power action by running systemctl with one verb and waiting for it to end.
 * RunPowerAction picks the method, current() supplies the object it is called on, and runSystemctl
 * passes the verb to ProcessRunner. Requests thus go to whichever instance install() last set, or
 * to the shared systemd one while that slot is null.
 */
#include "platform/PowerActions.h"

#include "platform/ProcessRunner.h"

#include <QFile>
#include <QFileInfo>

namespace vx {

namespace {

// Returns the slot itself by reference, so that install() can write what current() reads.
PowerControl*& installed()
{
    static PowerControl* p = nullptr;
    return p;
}

QString findSystemctl()
{
    for (const QString& candidate :
        { QStringLiteral("/usr/bin/systemctl"), QStringLiteral("/bin/systemctl") }) {
        const QFileInfo info(candidate);
        if (info.isFile() && info.isExecutable()) {
            return candidate;
        }
    }
    return {};
}

} // namespace

PowerControl& PowerControl::current()
{
    if (PowerControl* p = installed()) {
        return *p;
    }
    static SystemdPowerControl systemd;
    return systemd;
}

PowerControl* PowerControl::install(PowerControl* p)
{
    PowerControl* previous = installed();
    installed() = p;
    return previous;
}

SystemdPowerControl::SystemdPowerControl()
    : SystemdPowerControl(findSystemctl(), QStringLiteral("/sys/power/state"))
{
}

SystemdPowerControl::SystemdPowerControl(const QString& systemctlPath, const QString& powerStateFile)
    : m_systemctl(systemctlPath)
    , m_powerStateFile(powerStateFile)
{
}

bool SystemdPowerControl::runSystemctl(const QString& verb) const
{
    if (m_systemctl.isEmpty()) {
        return false;
    }
    return ProcessRunner::runAndWait(m_systemctl, { verb }).succeeded();
}

bool SystemdPowerControl::SuspendSystem(bool hibernate, bool, bool)
{
    return runSystemctl(hibernate ? QStringLiteral("hibernate") : QStringLiteral("suspend"));
}

bool SystemdPowerControl::ShutdownSystem(unsigned flags)
{
    // Tests bits, so extra flags do no harm: EWX_SHUTDOWN | EWX_FORCE is 0x5 and passes the mask
    // 0x9, while EWX_REBOOT | EWX_FORCE is 0x6 and gives 0.
    if (!(flags & (EWX_SHUTDOWN | EWX_POWEROFF))) {
        return false;
    }
    return runSystemctl(QStringLiteral("poweroff"));
}

bool SystemdPowerControl::IsPwrHibernateAllowed()
{
    QFile file(m_powerStateFile);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    // simplified() removes the line end, which would otherwise stick to the last word: "freeze mem
    // disk\n" becomes three words, and "disk" matches as a whole word.
    const QList<QByteArray> states = file.read(4096).simplified().split(' ');
    return states.contains(QByteArrayLiteral("disk"));
}

bool RunPowerAction(int choice)
{
    PowerControl& power = PowerControl::current();
    switch (choice) {
    case kPowerShutdown:
        power.ShutdownSystem(EWX_SHUTDOWN);
        return true;
    case kPowerHibernate:
        power.SuspendSystem(true, false, false);
        return false;
    case kPowerStandby:
        power.SuspendSystem(false, false, false);
        return false;
    default:
        return false;
    }
}

int ShutdownChoiceAfterClick(int choice, bool hibernateAllowed)
{
    return (choice == kPowerHibernate && !hibernateAllowed) ? kPowerShutdown : choice;
}

} // namespace vx
