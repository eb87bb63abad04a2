#pragma once

#include <QString>

namespace vx {

// Flags of ShutdownSystem, with the values the Windows call used.
inline constexpr unsigned EWX_LOGOFF = 0x0;
inline constexpr unsigned EWX_SHUTDOWN = 0x1;
inline constexpr unsigned EWX_REBOOT = 0x2;
inline constexpr unsigned EWX_FORCE = 0x4;
inline constexpr unsigned EWX_POWEROFF = 0x8;

// The items of the power-action choice after an output.
inline constexpr int kPowerShutdown = 0;
inline constexpr int kPowerHibernate = 1;
inline constexpr int kPowerStandby = 2;

// Number of the text shown when hibernation was chosen on a computer that
// does not allow it and the choice went back to shutting down.
inline constexpr int kHibernateNotAllowedText = 660;

// Suspending and switching off the computer. The program uses the installed
// instance (current()); tests install a fake so that nothing reaches the system.
class PowerControl {
public:
    virtual ~PowerControl() = default;

    // Standby (hibernate false) or hibernation. forceCritical and
    // disableWakeEvent have no counterpart on every system and may be ignored.
    // True when the system accepted the request.
    virtual bool SuspendSystem(bool hibernate, bool forceCritical, bool disableWakeEvent) = 0;
    // Shuts the computer down for EWX_SHUTDOWN or EWX_POWEROFF; other flags
    // alone are not supported (false). True when the system accepted it.
    virtual bool ShutdownSystem(unsigned flags) = 0;
    // Whether the system can hibernate.
    virtual bool IsPwrHibernateAllowed() = 0;

    // The instance in use: the systemd one unless a test installed another.
    static PowerControl& current();
    // Installs p (not owned) and returns the one it replaces; nullptr restores the default.
    static PowerControl* install(PowerControl* p);
};

// Asks systemd-logind through systemctl ("suspend", "hibernate", "poweroff"),
// started with an argument vector, never through a shell. Whether the system
// can hibernate is read from the kernel's list of sleep states: "disk" is
// listed only when hibernation is available (it is not, for instance, without
// kernel support or under kernel lockdown).
class SystemdPowerControl final : public PowerControl {
public:
    // systemctl from /usr/bin or /bin, the kernel's /sys/power/state.
    SystemdPowerControl();
    // Another program and state file (tests). An empty program path means
    // there is none: every request then fails.
    SystemdPowerControl(const QString& systemctlPath, const QString& powerStateFile);

    bool SuspendSystem(bool hibernate, bool forceCritical, bool disableWakeEvent) override;
    bool ShutdownSystem(unsigned flags) override;
    bool IsPwrHibernateAllowed() override;

    const QString& systemctlPath() const { return m_systemctl; }

private:
    bool runSystemctl(const QString& verb) const;

    QString m_systemctl;
    QString m_powerStateFile;
};

// The power action after an output, for the chosen item (kPowerShutdown,
// kPowerHibernate, kPowerStandby) through PowerControl::current(). The caller
// runs it only when the power-action box is ticked. Returns true when the
// calling step must end now without showing anything more: that is the case
// for the shutdown item, whether or not the system accepted it. After standby
// or hibernation (and for an unknown item) it returns false and the step goes
// on. Failures are not reported.
bool RunPowerAction(int choice);

// The choice after the user clicked the power-action items: hibernation on a
// computer that does not allow it goes back to kPowerShutdown, and the caller
// then shows text kHibernateNotAllowedText. Every other choice stays.
int ShutdownChoiceAfterClick(int choice, bool hibernateAllowed);

} // namespace vx
