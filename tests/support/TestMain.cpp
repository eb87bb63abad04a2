#include "support/TestEnv.h"

#include "platform/PowerActions.h"
#include "platform/ScriptedPrompter.h"

#include <QApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#ifdef __SANITIZE_THREAD__
#include <sched.h>

#include <cstdarg>
#include <sys/types.h>

// Qt starts programs (QProcess) with clone(CLONE_VM | CLONE_VFORK): the child
// runs in our memory until it executes the program. ThreadSanitizer follows
// clone as a fork, so the child's bookkeeping lands in our threads' state and
// later reports name mutexes held on both sides. In this build the child gets
// a memory copy of its own: an ordinary fork, which the sanitizer supports and
// QProcess handles as well (it learns of the start through a pipe). This
// definition comes before the sanitizer's and glibc's in the lookup order.
extern "C" int __interceptor_clone(int (*fn)(void*), void* stack, int flags, void* arg, ...);

extern "C" int clone(int (*fn)(void*), void* stack, int flags, void* arg, ...)
{
    va_list rest;
    va_start(rest, arg);
    pid_t* parentTid = va_arg(rest, pid_t*);
    void* tls = va_arg(rest, void*);
    pid_t* childTid = va_arg(rest, pid_t*);
    va_end(rest);
    if ((flags & CLONE_VM) && (flags & CLONE_VFORK)) {
        flags &= ~(CLONE_VM | CLONE_VFORK);
    }
    return __interceptor_clone(fn, stack, flags, arg, parentTid, tls, childTid);
}
#endif

namespace {

// Refuses every power request: no test may suspend or switch off the machine
// it runs on. Tests that check power actions install their own on top.
class NoPowerActions final : public vx::PowerControl {
public:
    bool SuspendSystem(bool, bool, bool) override { return false; }
    bool ShutdownSystem(unsigned) override { return false; }
    bool IsPwrHibernateAllowed() override { return false; }
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER")) {
        qputenv("SDL_AUDIODRIVER", "dummy");
    }
    const QString root = vx::test::runRoot();
    const char* overrides[][2] = {
        { "VILMORIX_WORK_DIR", "work" },
        { "VILMORIX_APPDATA_DIR", "appdata" },
        { "VILMORIX_DOCUMENTS_DIR", "documents" },
        { "VILMORIX_DESKTOP_DIR", "desktop" },
        { "VILMORIX_SYSTEM_DIR", "system" },
        { "XDG_DATA_HOME", "xdg-data" },
        { "XDG_CONFIG_HOME", "xdg-config" },
        { "XDG_STATE_HOME", "xdg-state" },
        { "XDG_CACHE_HOME", "xdg-cache" },
        { "XDG_RUNTIME_DIR", "xdg-runtime" },
    };
    for (const auto& o : overrides) {
        const QString dir = root + o[1] + '/';
        QDir().mkpath(dir);
        QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv(o[0], dir.toUtf8());
    }
    if (qEnvironmentVariableIsEmpty("VILMORIX_PROGRAM_DIR")) {
        qputenv("VILMORIX_PROGRAM_DIR", VILMORIX_TEST_PROGRAM_DIR);
    }
    QApplication app(argc, argv);
    // No test may ever wait for a real dialog: prompts nobody scripted get
    // the safe answer. Tests install their own ScriptedPrompter on top.
    vx::ScriptedPrompter unscripted;
    NoPowerActions noPower;
    vx::PowerControl::install(&noPower);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
