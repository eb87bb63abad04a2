/*
 * Checks how FTP settings are read from and written to ini files, how port text is parsed, and how
 * passwords are kept apart from those files. The settings tests write small ini files into a fresh
 * folder, load them, save them and compare the resulting text. The password tests run the same
 * remember and recall calls over no store, an in-memory store and libsecret. The libsecret tests
 * change process-wide environment variables, so their fixture saves these before each test and
 * puts them back afterwards.
 */
#include "gallery/FtpSettings.h"
#include "gallery/FtpPasswords.h"

#include "support/TestEnv.h"
#include "support/TestFiles.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>

#include <gtest/gtest.h>

namespace vx {
namespace {

QString readAll(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty text, so a check that something is absent would
    // pass on it; pair such a check with one for expected content.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

TEST(FtpSettings, NewSettingsAreFtpsInPassiveModeOnPort21)
{
    const QString dir = test::freshDir("ftpsettings");
    const FtpSettingsFile loaded = LoadFtpSettings(dir + "missing.ini", dir + "program/");
    EXPECT_EQ(loaded.settings, FtpSettings {});
    // Equality with a default-constructed object would still hold if the defaults changed, so the
    // values themselves are pinned too.
    EXPECT_EQ(loaded.settings.security, FtpSecurity::Tls);
    EXPECT_EQ(loaded.settings.port, "21");
    EXPECT_EQ(loaded.settings.modus, 0);
    EXPECT_TRUE(loaded.legacyPassword.isEmpty());
}

TEST(FtpSettings, SavedInTheKeyOrderWithoutThePasswordAndOtherSectionsKept)
{
    const QString dir = test::freshDir("ftpsettings");
    const QString file = dir + "Gallery_Summer.ini";
    // Written by an older version: the password in clear, no security key.
    test::writeFile(file,
        "[SETTINGS]\nSmallPicX=80\n[FTP]\nhost=ftp.example.org\npassword=old-Secret\nmodus=1\n"
        "user-ID=anna\n");
    const FtpSettingsFile old = LoadFtpSettings(file, dir);
    // The clear-text password comes back beside the settings, not within them, so saving the
    // settings cannot write it out again.
    EXPECT_EQ(old.legacyPassword, "old-Secret");
    EXPECT_EQ(old.settings.host, "ftp.example.org");
    EXPECT_EQ(old.settings.userId, "anna");
    EXPECT_EQ(old.settings.modus, 1);
    EXPECT_EQ(old.settings.security, FtpSecurity::Tls);

    FtpSettings settings = old.settings;
    settings.ServerDir = "galerie";
    settings.security = FtpSecurity::Plain;
    ASSERT_TRUE(SaveFtpSettings(file, settings));
    const QString text = readAll(file);
    EXPECT_FALSE(text.contains("old-Secret")) << text.toStdString();
    EXPECT_TRUE(text.startsWith("[SETTINGS]\nSmallPicX=80\n"));

    // A fresh file gets the keys in their order.
    const QString fresh = dir + "fresh.ini";
    ASSERT_TRUE(SaveFtpSettings(fresh, settings));
    // The password key is still written, but empty, and port=21 appears although the old file had
    // no port. Plain is stored as the word FTP.
    EXPECT_EQ(readAll(fresh),
        "[FTP]\nServerDir=galerie\nhost=ftp.example.org\nport=21\nuser-ID=anna\npassword=\nmodus=1\n"
        "security=FTP\n");

    const FtpSettingsFile back = LoadFtpSettings(file, dir);
    // Plain has to survive the round trip here, since a file without a security key loads as Tls.
    EXPECT_EQ(back.settings, settings);
    EXPECT_TRUE(back.legacyPassword.isEmpty());
}

TEST(FtpSettings, TheProgramFoldersGalleryIniServesUntilTheShowHasItsFile)
{
    const QString dir = test::freshDir("ftpsettings");
    test::writeFile(dir + "program/Gallery.ini", "[FTP]\nhost=defaults.example.org\nport=2121\n");
    EXPECT_EQ(LoadFtpSettings(dir + "missing.ini", dir + "program/").settings.host, "defaults.example.org");
    EXPECT_EQ(LoadFtpSettings(dir + "missing.ini", dir + "program/").settings.port, "2121");
}

TEST(FtpSettings, PortNumbers)
{
    const struct {
        const char* text;
        // 0 means the text is no usable port. Blanks around the number are accepted, but trailing
        // letters reject the whole text, so "21a" gives 0 and not 21.
        int port;
    } cases[] = { { "21", 21 }, { " 2121 ", 2121 }, { "65535", 65535 }, { "0", 0 }, { "65536", 0 },
        { "-21", 0 }, { "21a", 0 }, { "", 0 } };
    for (const auto& c : cases) {
        EXPECT_EQ(FtpPortNumber(c.text), c.port) << c.text;
    }
}

class MemoryStore final : public SecretStore {
public:
    bool available() override { return true; }
    std::optional<QString> lookup(const QString& host, int port, const QString& user) override
    {
        const auto it = kept.constFind(host + QString::number(port) + user);
        // A missing entry gives nullopt, which stays distinct from a stored empty password.
        return it == kept.constEnd() ? std::nullopt : std::optional<QString>(*it);
    }
    bool store(const QString& host, int port, const QString& user, const QString& password) override
    {
        kept.insert(host + QString::number(port) + user, password);
        return true;
    }
    QHash<QString, QString> kept;
};

TEST(FtpPasswords, KeptForTheSessionAndInTheSecretStoreWhenThereIsOne)
{
    {
        SCOPED_TRACE("no secret store");
        FtpPasswords passwords(nullptr);
        EXPECT_FALSE(passwords.persistent());
        // The result tells whether the password was kept permanently; false here still leaves it
        // available for the session, as the next line shows.
        EXPECT_FALSE(passwords.remember("ftp.example.org", 21, "anna", "pw1"));
        EXPECT_EQ(passwords.recall("ftp.example.org", 21, "anna"), "pw1");
        EXPECT_EQ(passwords.recall("ftp.example.org", 21, "bert"), "");
        EXPECT_EQ(passwords.recall("ftp.example.org", 2121, "anna"), "");
    }
    {
        SCOPED_TRACE("with a secret store");
        auto store = std::make_unique<MemoryStore>();
        // Taken before the move, because the unique_ptr is empty afterwards; the pointer is usable
        // only as long as the new owner keeps the store.
        MemoryStore* kept = store.get();
        kept->store("ftp.example.org", 21, "anna", "stored");
        FtpPasswords passwords(std::move(store));
        EXPECT_TRUE(passwords.persistent());
        EXPECT_EQ(passwords.recall("ftp.example.org", 21, "anna"), "stored");
        EXPECT_TRUE(passwords.remember("ftp.example.org", 21, "anna", "new"));
        // Asks the store directly, since recall could also answer from the session's own copy.
        EXPECT_EQ(*kept->lookup("ftp.example.org", 21, "anna"), "new");
    }
}

// libsecret asks the session bus; without one it must give up at once, and a
// bus without a secret service must not make it wait either.
class NoSecretServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        m_runtime = qgetenv("XDG_RUNTIME_DIR");
        m_display = qgetenv("DISPLAY");
        // D-Bus can also find or launch a session bus through the X display, which would defeat
        // the tests that need none.
        qunsetenv("DISPLAY");
    }
    void TearDown() override
    {
        restore("DBUS_SESSION_BUS_ADDRESS", m_bus);
        restore("XDG_RUNTIME_DIR", m_runtime);
        restore("DISPLAY", m_display);
        if (m_daemon.state() != QProcess::NotRunning) {
            m_daemon.kill();
            m_daemon.waitForFinished(5000);
        }
    }
    static void restore(const char* name, const QByteArray& value)
    {
        // qgetenv gives an empty value for an unset variable, so empty is restored as unset.
        if (value.isEmpty()) {
            qunsetenv(name);
        } else {
            qputenv(name, value);
        }
    }
    // Every call of the store answers "none" within a bounded time.
    static void expectUnavailableQuickly(int limitMs)
    {
        QElapsedTimer clock;
        clock.start();
        LibsecretStore store(2000);
        EXPECT_FALSE(store.available());
        EXPECT_FALSE(store.lookup("ftp.example.org", 21, "anna").has_value());
        EXPECT_FALSE(store.store("ftp.example.org", 21, "anna", "pw"));
        // The time covers creating the store and all three calls together, but not the
        // FtpPasswords checks below.
        EXPECT_LT(clock.elapsed(), limitMs);

        // A store that is present but unavailable must behave like no store at all: the password
        // lasts for the session only.
        FtpPasswords passwords(std::make_unique<LibsecretStore>(2000));
        EXPECT_FALSE(passwords.remember("ftp.example.org", 21, "anna", "typed"));
        EXPECT_EQ(passwords.recall("ftp.example.org", 21, "anna"), "typed");
        EXPECT_FALSE(passwords.persistent());
    }

    QProcess m_daemon;

private:
    QByteArray m_bus;
    QByteArray m_runtime;
    QByteArray m_display;
};

TEST_F(NoSecretServiceTest, NoSessionBus)
{
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    // A session bus socket commonly lies in the runtime folder, so an empty folder keeps a real
    // one from being found.
    qputenv("XDG_RUNTIME_DIR", test::freshDir("runtime").toUtf8());
    EXPECT_FALSE(LibsecretStore::sessionBusNamed());
    expectUnavailableQuickly(1000);
}

TEST_F(NoSecretServiceTest, ABusAddressNobodyListensOn)
{
    qputenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + test::freshDir("runtime") + "bus").toUtf8());
    // Only the naming of a bus counts here; nothing has created a socket at that path.
    EXPECT_TRUE(LibsecretStore::sessionBusNamed());
    expectUnavailableQuickly(5000);
}

TEST_F(NoSecretServiceTest, ASessionBusWithoutASecretService)
{
    // With --nofork the started process is the daemon itself, so the kill in TearDown reaches it.
    // The address goes to standard output, where QProcess can read it.
    m_daemon.start("dbus-daemon", { "--session", "--nofork", "--print-address=1" });
    ASSERT_TRUE(m_daemon.waitForStarted(5000)) << "dbus-daemon is needed for this test";
    QElapsedTimer clock;
    clock.start();
    // Waiting for a whole line avoids taking half an address; after about ten seconds without one
    // the loop gives up.
    while (!m_daemon.canReadLine() && clock.elapsed() < 10000) {
        m_daemon.waitForReadyRead(200);
    }
    const QByteArray address = m_daemon.readLine().trimmed();
    ASSERT_FALSE(address.isEmpty());
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    expectUnavailableQuickly(5000);
}

} // namespace
} // namespace vx
