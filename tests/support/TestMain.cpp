#include "support/TestEnv.h"

#include "platform/PowerActions.h"
#include "platform/ScriptedPrompter.h"

#include <QApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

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
        qputenv("VILMORIX_PROGRAM_DIR", VILMORIX_SOURCE_RESOURCES);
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
