#include "platform/ShellLink.h"

#include "support/TestEnv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

namespace vx {
namespace {

QStringList linesOf(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
}

TEST(ShellLinkTest, ExecValueIsQuotedAndEscaped)
{
    const struct {
        const char* program;
        const char* exec;
    } cases[] = {
        { "/opt/player", R"("/opt/player")" },
        { "/home/u/My Shows/player", R"("/home/u/My Shows/player")" },
        { R"(/a/say "hi"/p)", R"("/a/say \\"hi\\"/p")" },
        { R"(/a/b\c/p)", R"("/a/b\\\\c/p")" },
        { "/a/100%/%f", R"("/a/100%%/%%f")" },
        { "/a/$HOME/`id`/p", R"("/a/\\$HOME/\\`id\\`/p")" },
        { "/a/it's; rm -rf ~ &/p", R"("/a/it's; rm -rf ~ &/p")" },
        { "/a/x\ny/p", R"("/a/x\ny/p")" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(desktopExecValue(QString::fromUtf8(c.program)), QString::fromUtf8(c.exec)) << c.program;
    }
}

TEST(ShellLinkTest, WritesAnExecutableLauncher)
{
    const QString desktop = test::freshDir("desktop");
    const QString target = "/home/u/Shows %1/Vilmora-Player";
    const QString link = desktop + "Vilmora-Player.desktop";

    ASSERT_TRUE(CreateShellLink(target, link, " Plays the shows\\again"));

    EXPECT_EQ(linesOf(link),
        QStringList({
            "[Desktop Entry]",
            "Type=Application",
            "Name=Vilmora-Player",
            R"(Comment=\sPlays the shows\\again)",
            R"(Exec="/home/u/Shows %%1/Vilmora-Player")",
            "Path=/home/u/Shows %1",
            "Terminal=false",
        }));
    EXPECT_TRUE(QFileInfo(link).permissions() & QFile::ExeOwner);

    // Written again, it is replaced, not appended to.
    ASSERT_TRUE(CreateShellLink(target, link, "Other"));
    EXPECT_EQ(linesOf(link).size(), 7);
}

TEST(ShellLinkTest, Refusals)
{
    const QString desktop = test::freshDir("desktop");
    EXPECT_FALSE(CreateShellLink("relative/player", desktop + "a.desktop", "x"));
    EXPECT_FALSE(QFileInfo::exists(desktop + "a.desktop"));
    EXPECT_FALSE(CreateShellLink("/opt/player", desktop + "missing/b.desktop", "x"));
    EXPECT_FALSE(CreateShellLink("/opt/player", "", "x"));
}

// Starts the launcher through gio, as a desktop would, and returns what the
// stand-in program recorded: its working folder and its arguments. Empty when
// gio refused the launcher.
QList<QByteArray> launch(const QString& gio, const QString& link, const QString& record)
{
    QProcess launcher;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VX_RECORD_FILE", record);
    launcher.setProcessEnvironment(env);
    launcher.start(gio, { "launch", link });
    if (!launcher.waitForFinished(20000) || launcher.exitCode() != 0) {
        return {};
    }
    QElapsedTimer clock;
    clock.start();
    while (!QFileInfo::exists(record) && clock.elapsed() < 20000) {
        QThread::msleep(20);
    }
    QFile f(record);
    return f.open(QIODevice::ReadOnly) ? f.readAll().split('\0') : QList<QByteArray>();
}

// A real desktop launcher reading our file: the program at a path full of
// characters a shell would act on must be started as it is, in its folder.
// ('%' is left out: GLib checks the program's path before it turns "%%" back
// into "%", and so refuses such a launcher.)
TEST(ShellLinkTest, DesktopLauncherStartsTheProgramAtANastyPath)
{
    const QString gio = QStandardPaths::findExecutable("gio");
    if (gio.isEmpty() || test::helperDir().isEmpty()) {
        GTEST_SKIP() << "no gio to launch with";
    }
    const QString dir = test::freshDir("launch");
    const QString folders[] = { dir + "plain", dir + R"(we ird "q" $x `id` \back; & 'it')" };
    for (const QString& folder : folders) {
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString player = folder + "/Vilmora-Player";
        ASSERT_TRUE(QFile::copy(test::helperDir() + "record_args", player));
        const QString link = folder + "/../" + QFileInfo(folder).fileName() + ".desktop";
        ASSERT_TRUE(CreateShellLink(player, link, "Player"));

        const QList<QByteArray> record = launch(gio, link, folder + ".record");
        if (record.isEmpty() && folder == folders[0]) {
            GTEST_SKIP() << "gio cannot launch anything here";
        }
        ASSERT_EQ(record.size(), 2) << "not started, or started with arguments: " << folder.toStdString();
        EXPECT_EQ(QFileInfo(QString::fromUtf8(record[0])).canonicalFilePath(),
            QFileInfo(folder).canonicalFilePath());
    }
}

} // namespace
} // namespace vx
