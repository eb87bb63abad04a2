/*
 * Checks how the program's folders are worked out: an override variable wins, then an absolute XDG
 * variable, then a default below HOME. The tests change the environment through a guard, reset the
 * folders and only then ask for them, so that the answers come from the new values. The temporary
 * folder is the exception, as it has to survive a reset.
 */
#include "common/Folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <map>

#include <sys/stat.h>

namespace {

using vx::Folders;

// Changes environment variables for one test and puts them back (and the
// folders with them) afterwards.
class EnvironmentGuard {
public:
    ~EnvironmentGuard()
    {
        // Variables go back first and the reset comes last, so that the next test works out its
        // folders from the restored environment.
        for (const auto& [name, value] : m_saved) {
            // Null means the variable was not set. One that was set to nothing is saved as empty
            // but not null, and is put back as empty.
            if (value.isNull()) {
                qunsetenv(name.constData());
            } else {
                qputenv(name.constData(), value);
            }
        }
        Folders::reset();
    }

    void set(const char* name, const QString& value)
    {
        remember(name);
        qputenv(name, value.toUtf8());
    }
    void unset(const char* name)
    {
        remember(name);
        qunsetenv(name);
    }

private:
    void remember(const char* name)
    {
        // Only the first change saves a value. The override test sets the same variable five
        // times, and saving again would restore the value of an earlier case instead of the
        // original.
        if (!m_saved.count(name)) {
            m_saved[name] = qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray();
        }
    }
    std::map<QByteArray, QByteArray> m_saved;
};

TEST(Folders, OverridesGiveAbsoluteFoldersEndingInSlash)
{
    // Values are made absolute, cleaned and given one closing slash. In the third case the double
    // slash shrinks to one, "a/.." cancels out and the final dot goes, which leaves
    // /srv/show-work/. The root must stay "/" and not become "//".
    struct Case {
        QString value;
        QString expected;
    } cases[] = {
        { "/srv/show-work", "/srv/show-work/" },
        { "/srv/show-work/", "/srv/show-work/" },
        { "/srv//a/../show-work/.", "/srv/show-work/" },
        { "relative/work", QDir::currentPath() + "/relative/work/" },
        { "/", "/" },
    };
    EnvironmentGuard env;
    for (const Case& c : cases) {
        env.set("VILMORIX_WORK_DIR", c.value);
        env.set("VILMORIX_DESKTOP_DIR", c.value);
        Folders::reset();
        EXPECT_EQ(Folders::instance().workDir(), c.expected) << c.value.toStdString();
        EXPECT_EQ(Folders::instance().desktopDir(), c.expected) << c.value.toStdString();
    }
}

TEST(Folders, EveryFolderFollowsItsVariable)
{
    EnvironmentGuard env;
    const char* names[] = { "VILMORIX_PROGRAM_DIR", "VILMORIX_WORK_DIR", "VILMORIX_APPDATA_DIR",
        "VILMORIX_DOCUMENTS_DIR", "VILMORIX_DESKTOP_DIR", "VILMORIX_SYSTEM_DIR" };
    for (const char* name : names) {
        // Each variable gets its own name as its folder, so a getter that reads the wrong variable
        // shows up.
        env.set(name, QStringLiteral("/override/") + name);
    }
    Folders::reset();
    const Folders& f = Folders::instance();
    // Matched with names by index, so both lists must keep the same order.
    const QString found[]
        = { f.programDir(), f.workDir(), f.appDataDir(), f.documentsDir(), f.desktopDir(), f.systemDir() };
    for (std::size_t i = 0; i < std::size(names); ++i) {
        EXPECT_EQ(found[i], QStringLiteral("/override/") + names[i] + '/');
    }
    EXPECT_EQ(f.dataFolder("Vilmorix"), "/override/VILMORIX_APPDATA_DIR/ORBANIX/Vilmorix/");
}

TEST(Folders, WithoutOverridesTheXdgFoldersAreUsed)
{
    EnvironmentGuard env;
    // Overrides set on the machine running the tests would win over the XDG folders, so they are
    // removed first.
    for (const char* name : { "VILMORIX_WORK_DIR", "VILMORIX_APPDATA_DIR", "VILMORIX_SYSTEM_DIR",
             "VILMORIX_DOCUMENTS_DIR", "VILMORIX_DESKTOP_DIR" }) {
        env.unset(name);
    }
    env.set("HOME", "/home/tester");
    // One value serves all three XDG variables. With "/xdg" the work folder adds vilmorix/, the
    // system folder adds vilmorix/system/, and the application data folder adds nothing. The
    // fallback rows show the separate default of each.
    struct Case {
        const char* xdgValue; // for XDG_STATE_HOME, XDG_CONFIG_HOME, XDG_DATA_HOME; null: unset
        QString work;
        QString appData;
        QString system;
    } cases[] = {
        { "/xdg", "/xdg/vilmorix/", "/xdg/", "/xdg/vilmorix/system/" },
        // A relative value is not valid for XDG and falls back to the home folder.
        { "relative", "/home/tester/.local/state/vilmorix/", "/home/tester/.config/",
            "/home/tester/.local/share/vilmorix/system/" },
        { nullptr, "/home/tester/.local/state/vilmorix/", "/home/tester/.config/",
            "/home/tester/.local/share/vilmorix/system/" },
    };
    for (const Case& c : cases) {
        for (const char* name : { "XDG_STATE_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME" }) {
            if (c.xdgValue) {
                env.set(name, c.xdgValue);
            } else {
                env.unset(name);
            }
        }
        Folders::reset();
        const Folders& f = Folders::instance();
        const char* label = c.xdgValue ? c.xdgValue : "unset";
        EXPECT_EQ(f.workDir(), c.work) << label;
        EXPECT_EQ(f.appDataDir(), c.appData) << label;
        EXPECT_EQ(f.systemDir(), c.system) << label;
        // Documents and desktop are checked only for their form: absolute and ending in a slash.
        EXPECT_TRUE(f.documentsDir().startsWith('/') && f.documentsDir().endsWith('/')) << label;
        EXPECT_TRUE(f.desktopDir().startsWith('/') && f.desktopDir().endsWith('/')) << label;
    }
}

TEST(Folders, ProgramFolderWithoutOverrideIsBesideTheExecutable)
{
    EnvironmentGuard env;
    env.unset("VILMORIX_PROGRAM_DIR");
    Folders::reset();
    const QString exeDir = QCoreApplication::applicationDirPath();
    // Follows the layout the test runs from: a resources folder beside the executable comes first,
    // otherwise share/vilmorix one level up. An executable in /opt/x/bin without resources gives
    // /opt/x/share/vilmorix/.
    const QString expected = QFileInfo(exeDir + "/resources").isDir()
        ? exeDir + "/resources/"
        : QDir::cleanPath(exeDir + "/../share/vilmorix") + '/';
    EXPECT_EQ(Folders::instance().programDir(), expected);
}

TEST(Folders, TempFolderIsPrivateAndStaysForTheRun)
{
    const QString temp = Folders::instance().tempDir();
    ASSERT_TRUE(temp.startsWith('/') && temp.endsWith('/'));
    struct stat info;
    // A failed stat must end the test here, because info has no initial value to check.
    ASSERT_EQ(::stat(QFile::encodeName(temp).constData(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    Folders::reset();
    // A path handed out earlier must stay valid, so a reset may not switch to another temporary
    // folder.
    EXPECT_EQ(Folders::instance().tempDir(), temp);
}

} // namespace
