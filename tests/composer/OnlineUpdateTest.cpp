/*
 * Checks the online update from both ends: the update window against a local HTTPS server, and the
 * main window that hosts it and closes for the updater, together with the credits and
 * advertisement windows. Questions go to a scripted prompter, while modal dialogs, page opening
 * and program end are replaced by callbacks that record what was asked for. In the update tests a
 * signed setup is typically published and CheckNow() run; the test then looks at the messages, the
 * files on disk and the call recorded by the updater. Language, working folder and one environment
 * variable are process-wide, so the code that changes them restores or clears them.
 */
#include "composer/OnlineUpdate.h"

#include "common/ErrorLog.h"
#include "common/FileFixtures.h"
#include "common/IniFile.h"
#include "common/Language.h"
#include "common/LanguageLiterals.h"
#include "composer/CreditsForm.h"
#include "composer/MainForm.h"
#include "composer/StartupSequence.h"
#include "composer/WerbungTamborix.h"
#include "platform/ScriptedPrompter.h"
#include "support/HttpsTestServer.h"
#include "support/TestEnv.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace {

using Text = vx::TOnlineUpdate::Text;

// The update window against a server on this machine, with the argument
// recorder installed as the updater.
class OnlineUpdateTest : public ::testing::Test {
protected:
    // Prepares program folder, updater, public key, settings file and server before setup() ties
    // them to the window. A failed ASSERT here skips the test body, but googletest still runs
    // TearDown(); the language is therefore saved before the first step that can fail.
    void SetUp() override
    {
        m_savedLanguage = vx::CurrentLanguage();
        vx::SetCurrentLanguage(vx::kEnglish);
        m_root = vx::test::freshDir("onlineupdate");
        m_program = m_root + "program/";
        QDir().mkpath(m_program);
        // QFile::copy() does not overwrite, so the folder must not yet hold a file of this name.
        // It carries the permissions over, which keeps the copy executable.
        ASSERT_TRUE(QFile::copy(vx::test::helperDir() + "record_args", m_program + "Updavern"));
        m_record = m_root + "updater-record.bin";
        // A child process inherits the environment, which is how the detached recorder learns
        // where to write. The variable has to be set before a test starts an update.
        qputenv("VX_RECORD_FILE", m_record.toUtf8());
        m_server = std::make_unique<vx::test::HttpsTestServer>(m_root + "server/");
        ASSERT_TRUE(m_server->ok()) << m_server->error().toStdString();
        vx::test::writeRaw(m_program + "update-key.pem", m_key.publicKeyPem());
        m_ini = m_root + "data/Update.ini";
        QDir().mkpath(m_root + "data");
        // The server's certificate is named as the CA file before setup() hands this settings file
        // to the window, so the entry is there whenever the window reads it.
        vx::TIniFile(m_ini).WriteString("Update", "CAFile", m_server->certificate());

        m_update.ProgramFolder = m_program;
        m_update.PublicKeyFile = m_program + "update-key.pem";
        m_update.DownloadFolder = m_root + "work/update/";
        // These callbacks reach the fixture through this, so a test can change m_writable after
        // SetUp() and still steer the answer.
        m_update.OpenPage = [this](const QString& url) {
            m_opened << url;
            return true;
        };
        m_update.CanReplaceProgram = [this] { return m_writable; };
        // Counts the request and starts the updater at once, without closing anything; the
        // updater's result is passed back to the window.
        m_update.CloseForUpdater = [this](const std::function<bool()>& startUpdater) {
            ++m_closes;
            return startUpdater();
        };
        setup(m_server->address());
    }
    void TearDown() override
    {
        qunsetenv("VX_RECORD_FILE");
        vx::SetCurrentLanguage(m_savedLanguage);
    }

    // May be called again within a test to move the same window to another server or language; the
    // last call holds. The installed version stays 1.0, so the default 1.1 of publish() counts as
    // newer.
    void setup(const QString& server, int language = 2)
    {
        m_update.Setup("Version 1.0", m_ini, server, "wqo_update.inf", language);
    }

    // Version, size, bytes and signature come from the same arguments, so they agree until a test
    // replaces one of the files. The signature covers the version together with the bytes. A key
    // other than m_key gives a complete release that does not match the installed public key.
    void publish(const QByteArray& setup, const vx::test::TestSigningKey& key, const QString& version = "1.1")
    {
        // For 100000 bytes and the default version this yields Version=1.1 and Size=100000. Page
        // is the address opened when the program cannot be replaced in place.
        m_server->put("wqo_update.inf",
            QStringLiteral("Version=%1\nFile=setup.run\nSize=%2\nPage=https://dl.orbanix.net/vilmorix\n")
                .arg(version)
                .arg(setup.size())
                .toUtf8());
        m_server->put("setup.run", setup);
        m_server->put("setup.run.sig", key.sign(vx::SignedUpdateMessage(version, setup)));
    }

    // What the updater was called with (working folder first), waiting for
    // the detached program (the default limit only guards against a hang);
    // empty when it never ran.
    QStringList updaterCall(int waitMs = 120000) const
    {
        QElapsedTimer clock;
        clock.start();
        // The updater is detached, so there is no process object to wait for. The appearance of
        // its record is the signal, polled every 20 ms until waitMs has passed.
        while (!QFileInfo::exists(m_record) && clock.elapsed() < waitMs) {
            QThread::msleep(20);
        }
        QStringList items;
        const QList<QByteArray> parts = vx::test::readRaw(m_record).split('\0');
        // Each item in the record ends with a NUL, so split() yields one part more than there are
        // items, and the last is dropped. "dir\0file\0" gives "dir", "file" and "", of which two
        // are kept; an empty record gives one empty part and so an empty list.
        for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
            items.append(QString::fromUtf8(parts[i]));
        }
        return items;
    }

    QString m_savedLanguage;
    QString m_root;
    QString m_program;
    QString m_record;
    QString m_ini;
    std::unique_ptr<vx::test::HttpsTestServer> m_server;
    vx::test::TestSigningKey m_key;
    // Declared after the server and the key, so it is destroyed before them.
    vx::TOnlineUpdate m_update;
    QStringList m_opened;
    // The answer of CanReplaceProgram: true leads to the update in place, false to the download
    // page.
    bool m_writable = true;
    int m_closes = 0;
};

// The full path with both questions answered in favour: offer, download, verification, close,
// start of the updater. The window must be hidden again at the end.
TEST_F(OnlineUpdateTest, AVerifiedSetupIsHandedToTheUpdaterAfterTheProgramCloses)
{
    publish(QByteArray(100000, 's'), m_key);
    vx::ScriptedPrompter prompter;
    prompter.answerButton(vx::Yes); // download?
    prompter.answerButton(vx::Ok); // start the setup
    m_update.CheckNow(true);
    EXPECT_EQ(prompter.messages(),
        QStringList(
            { "A new version is availabe.\nUpdate Version: 1.1\n\nDo you want to download latest version?",
                m_update.text(Text::SetupReady) }));
    EXPECT_EQ(m_closes, 1);
    const QString setup = m_root + "work/update/" + vx::UpdateSetupFileName();
    // The recorder puts its working folder first, without the closing slash, hence chopped(1). The
    // one argument after it is the full path of the downloaded setup.
    EXPECT_EQ(updaterCall(), QStringList({ m_program.chopped(1), setup }));
    EXPECT_EQ(vx::test::readRaw(setup), QByteArray(100000, 's'));
    EXPECT_FALSE(m_update.isVisible());
}

// Each case accepts the offer and must then see exactly one more message, the reason for stopping.
// No close may be requested and no setup file may stay in the download folder, where it could be
// mistaken for a verified one.
TEST_F(OnlineUpdateTest, WhatCannotBeVerifiedOrFetchedIsSaidAndNothingRuns)
{
    const QByteArray bytes(60000, 'b');
    const vx::test::TestSigningKey stranger;
    struct Case {
        const char* name;
        std::function<void()> arrange;
        QString message;
    } cases[] = {
        { "bad signature",
            [&] {
                publish(bytes, m_key);
                // The replacement has the same 60000 bytes as the signed setup, so the size in the
                // information file still fits and the signature alone gives the change away.
                m_server->put("setup.run", QByteArray(60000, 'c'));
            },
            "Update cancelled. File corrupt: " + m_server->address() + "setup.run" },
        { "wrong key", [&] { publish(bytes, stranger); },
            "Update cancelled. File corrupt: " + m_server->address() + "setup.run" },
        { "truncated download",
            [&] {
                publish(bytes, m_key);
                m_server->cut({ "setup.run" });
            },
            m_update.text(Text::ConnectionLost) },
    };
    for (const Case& c : cases) {
        // A cut stays in force on the server until it is replaced, so it is lifted before each
        // case is arranged.
        m_server->cut({});
        c.arrange();
        vx::ScriptedPrompter prompter;
        prompter.answerButton(vx::Yes);
        m_update.CheckNow(true);
        ASSERT_EQ(prompter.messages().size(), 2) << c.name;
        EXPECT_EQ(prompter.messages()[1], c.message) << c.name;
        EXPECT_EQ(prompter.unscripted(), 0) << c.name;
        EXPECT_EQ(m_closes, 0) << c.name;
        EXPECT_FALSE(QFileInfo::exists(m_root + "work/update/" + vx::UpdateSetupFileName())) << c.name;
    }

    // An unreachable host: the manual check says so.
    setup(vx::test::UnreachableAddress());
    vx::ScriptedPrompter prompter;
    m_update.CheckNow(true);
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_TRUE(
        prompter.messages()[0].startsWith("Host is unreachable. Please check your Internet connection."));
    // One look at the end covers the whole test, since the record is not removed between the
    // cases. The short limit is enough because no updater is expected; the default would wait two
    // minutes.
    EXPECT_EQ(updaterCall(300), QStringList());
}

// CheckNow(false) is the check at start and CheckNow(true) the one the user asks for. They differ
// in what they say when there is nothing to offer, while a newer version is offered by both.
TEST_F(OnlineUpdateTest, TheCheckAtStartKeepsQuietAboutUnreachableOrUnsetServers)
{
    publish("setup", m_key, "1.0");
    // The order matters: the window keeps the last server of this list, and the question after the
    // loop relies on its being the unset one.
    for (const QString& server :
        { vx::test::UnreachableAddress(), QStringLiteral("https://updates.orbanix.example/vilmorix/") }) {
        setup(server);
        vx::ScriptedPrompter prompter;
        m_update.CheckNow(false);
        EXPECT_TRUE(prompter.shown().empty()) << server.toStdString();
    }
    // Asked for, the unset server is named as the reason.
    vx::ScriptedPrompter prompter;
    m_update.CheckNow(true);
    EXPECT_EQ(prompter.messages(), QStringList { m_update.text(Text::NotConfigured) });

    // Nothing newer: said only when asked.
    setup(m_server->address());
    prompter.clear();
    // Both checks report to the same cleared prompter, so the single message expected below can
    // come only from the second, as the first has just been seen to stay silent.
    m_update.CheckNow(false);
    EXPECT_TRUE(prompter.shown().empty());
    m_update.CheckNow(true);
    EXPECT_EQ(prompter.messages(), QStringList { "No newer version is available." });

    // A newer version is offered also at start; No leaves everything as it is.
    publish("setup", m_key, "1.2");
    // No answer is scripted for the offer that follows. It has to appear once and must not lead to
    // a close.
    prompter.clear();
    m_update.CheckNow(false);
    EXPECT_EQ(prompter.shown().size(), 1u);
    EXPECT_EQ(m_closes, 0);
}

// The user learns that the maker or the administrator sets the server; where
// it is set goes into the program's log.
TEST_F(OnlineUpdateTest, AnUnsetServerIsSaidInPlainWordsAndItsSettingIsLogged)
{
    const QString unset = QStringLiteral("https://updates.orbanix.example/vilmorix/");
    const struct {
        int number;
        const char* who; // the maker or the administrator, in the language
    } cases[] = { { 1, "Administrator" }, { 2, "administrator" }, { 3, "administrador" },
        { 4, "amministratore" }, { 5, "administrateur" } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        setup(unset, c.number);
        vx::ScriptedPrompter prompter;
        // The program's log is shared by the whole process, so its length is noted first and mid()
        // later picks out just the entries this check added.
        const qsizetype logged = vx::ProgramErrorLog().entries().size();
        m_update.CheckNow(true);
        ASSERT_EQ(prompter.messages(), QStringList { m_update.text(Text::NotConfigured) });
        const QString message = prompter.messages().first();
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.who))) << message.toStdString();
        // The message has to stay free of file and setting names; those belong in the log entry,
        // which is checked for the file, the section, the key and the address.
        for (const char* detail : { "Update.ini", "Server)", ".ini" }) {
            EXPECT_FALSE(message.contains(detail)) << message.toStdString();
        }
        const QStringList log = vx::ProgramErrorLog().entries().mid(logged);
        ASSERT_EQ(log.size(), 1);
        EXPECT_TRUE(log.first().contains(m_ini)) << log.first().toStdString();
        EXPECT_TRUE(log.first().contains("section Update, key Server")) << log.first().toStdString();
        EXPECT_TRUE(log.first().contains(unset)) << log.first().toStdString();
    }
}

// Accepting the offer must open the address from the Page line of the information file, without a
// download or a close.
TEST_F(OnlineUpdateTest, APackagedInstallOpensTheDownloadPageInstead)
{
    publish("setup", m_key);
    m_writable = false;
    vx::ScriptedPrompter prompter;
    prompter.answerButton(vx::Yes);
    m_update.CheckNow(true);
    EXPECT_EQ(m_opened, QStringList { "https://dl.orbanix.net/vilmorix" });
    EXPECT_EQ(m_closes, 0);
    EXPECT_FALSE(QFileInfo::exists(m_root + "work/update/" + vx::UpdateSetupFileName()));
}

// Uses a window of its own, because the fixture has replaced CanReplaceProgram in m_update and the
// built-in answer is wanted here. The same folder is asked with and without its updater.
TEST_F(OnlineUpdateTest, OnlyAWritableProgramFolderWithItsUpdaterIsUpdatedInPlace)
{
    vx::TOnlineUpdate update;
    update.ProgramFolder = m_program;
    EXPECT_TRUE(update.CanReplaceProgram());
    QFile::remove(m_program + "Updavern");
    EXPECT_FALSE(update.CanReplaceProgram());
}

// A missing Active entry counts as switched off. Writing it must leave the other entries of the
// section alone, which CAFile shows.
TEST_F(OnlineUpdateTest, TheCheckAtStartIsASettingOfUpdateIni)
{
    EXPECT_FALSE(m_update.AutoCheckEnabled());
    m_update.SetAutoCheck(true);
    EXPECT_TRUE(vx::TIniFile(m_ini).ReadBool("Update", "Active", false));
    EXPECT_EQ(vx::TIniFile(m_ini).ReadString("Update", "CAFile", ""), m_server->certificate());
    EXPECT_TRUE(m_update.AutoCheckEnabled());
    m_update.SetAutoCheck(false);
    EXPECT_FALSE(m_update.AutoCheckEnabled());
}

TEST_F(OnlineUpdateTest, TextsFollowTheLanguageNumberAndPlaceholdersTakeValuesAsTheyStand)
{
    struct Case {
        int number;
        const char* caption;
    } cases[] = {
        { 1, "Online Aktualisierung" }, { 2, "Online Update" }, { 3, "Actualización en línea" },
        { 4, "Aggiornamento in linea" }, { 5, "Mise à jour en ligne" },
        { 9, "Mise à jour en ligne" }, // other numbers keep the language
    };
    // The rows run on one window, so their order matters: number 9 is unknown and keeps the
    // language of the row before it, French from number 5.
    for (const Case& c : cases) {
        setup(m_server->address(), c.number);
        EXPECT_EQ(m_update.windowTitle(), QString::fromUtf8(c.caption)) << c.number;
        EXPECT_FALSE(m_update.text(Text::NotConfigured).isEmpty()) << c.number;
    }
    // A server file name is no format: "%s" and "%d" in it come through as they are.
    setup(m_server->address(), 2);
    // Nothing is published under this name, so the check ends with the message that names the
    // file. A formatting step that read the name as a pattern would change the text.
    m_update.Setup("1.0", m_ini, m_server->address(), "a%s%d%n.inf", 2);
    vx::ScriptedPrompter prompter;
    m_update.CheckNow(true);
    EXPECT_EQ(prompter.messages(), QStringList { "Update cancelled. File corrupt: a%s%d%n.inf" });
}

// The main window's side: menu entries, first show and the close for the updater.
class MainFormUpdateTest : public ::testing::Test {
protected:
    // Runs inside a fresh folder as working directory, so relative paths do not depend on where
    // the tests were started.
    void SetUp() override
    {
        m_savedLanguage = vx::CurrentLanguage();
        m_savedCwd = QDir::currentPath();
        m_root = vx::test::freshDir("mainformupdate");
        QDir::setCurrent(m_root);
        ASSERT_TRUE(vx::LoadLanguageFile(QStringLiteral(VILMORIX_SOURCE_RESOURCES_DIR) + "Language.ini"));
    }
    // The form goes first, while the folder and the language it was made with still apply.
    void TearDown() override
    {
        m_form.reset();
        QDir::setCurrent(m_savedCwd);
        vx::SetCurrentLanguage(m_savedLanguage);
        vx::LoadLanguageFile("/nonexistent/Language.ini");
    }

    // With its own window at closing, or a counter in its place.
    vx::TMainForm& make(const QString& language, bool archive = false, bool countAdvertisements = true)
    {
        // Language and context are set before the form is constructed, and the callbacks before
        // SetProgramIdentity(), so whatever that call triggers already meets them.
        vx::SetCurrentLanguage(language);
        m_context.identity
            = vx::ProgramIdentity::fromInvocation(archive ? "/opt/kestrovian" : "/opt/vilmorix");
        m_context.dataFolder = m_root + "data/";
        m_context.edition = vx::ConfigureEdition(language, archive, false, m_root, "1.0");
        // A second call replaces the form of the first, so references from an earlier make() must
        // not be used after it. The data folder stays the same, which lets a test play a next
        // start of the program.
        m_form = std::make_unique<vx::TMainForm>(m_context);
        // Records the exit code instead of ending the process, which would take the test run with
        // it.
        m_form->Terminate = [this](int code) { m_terminated = code; };
        if (countAdvertisements) {
            m_form->ShowAdvertisement = [this](const QString&) { ++m_advertisements; };
        }
        // Notes which dialog was requested and returns as if it had been accepted, so no modal
        // loop starts and blocks the test.
        m_form->ExecModal = [this](QDialog* dialog) {
            m_modal << dialog->objectName();
            return int(QDialog::Accepted);
        };
        m_form->SetProgramIdentity(m_context.edition);
        return *m_form;
    }

    vx::StartupContext m_context;
    std::unique_ptr<vx::TMainForm> m_form;
    QString m_root;
    QString m_savedCwd;
    QString m_savedLanguage;
    QStringList m_modal;
    // -1 stands for a program still running; a normal end sets 0.
    int m_terminated = -1;
    int m_advertisements = 0;
};

// Follows each menu entry to its effect: the setting on disk, the message and the dialog.
TEST_F(MainFormUpdateTest, MenuEntriesReachTheUpdateAndTheCredits)
{
    vx::TMainForm& form = make("GERMAN");
    ASSERT_TRUE(form.OnlineUpdate);
    EXPECT_EQ(form.OnlineUpdate->windowTitle(), "Online Aktualisierung");
    EXPECT_FALSE(form.automatischeUpdatesuche1->isChecked());
    form.automatischeUpdatesuche1->trigger();
    // The default passed is the opposite of the value expected, here and two lines on, so a
    // missing entry cannot pass for a stored one.
    EXPECT_TRUE(vx::TIniFile(m_root + "data/Update.ini").ReadBool("Update", "Active", false));
    form.automatischeUpdatesuche1->trigger();
    EXPECT_FALSE(vx::TIniFile(m_root + "data/Update.ini").ReadBool("Update", "Active", true));

    // The check asked for with the server left at its default says that none is set up.
    vx::ScriptedPrompter prompter;
    form.nachUpdatesuchen1->trigger();
    EXPECT_EQ(prompter.messages(), QStringList { form.OnlineUpdate->text(Text::NotConfigured) });

    form.Credits1->trigger();
    EXPECT_EQ(m_modal, QStringList { "FCredits" });
    EXPECT_EQ(form.FCredits->CloseButton->text(), "Schliessen");
    // isHidden() reports the picture's own flag and therefore works although the form has not been
    // shown; isVisible() would be false in either language.
    EXPECT_FALSE(form.ImgFanwerden->isHidden());
    EXPECT_FALSE(form.ImgFanwerden->pixmap().isNull());

    // The state stored is shown at the next start.
    vx::TIniFile(m_root + "data/Update.ini").WriteBool("Update", "Active", true);
    // The first form is gone after this call; from here on the test uses the new reference.
    vx::TMainForm& english = make("ENGLISH");
    EXPECT_TRUE(english.automatischeUpdatesuche1->isChecked());
    EXPECT_EQ(english.OnlineUpdate->windowTitle(), "Online Update");
    EXPECT_TRUE(english.ImgFanwerden->isHidden());
}

// Clicks the same picture twice with the setting written in between. The second address must
// already be the new one, so the setting has to be looked up at the click and not kept from the
// start.
TEST_F(MainFormUpdateTest, TheSocialNetworkPictureOpensTheAddressOfItsSetting)
{
    vx::TMainForm& form = make("GERMAN");
    QStringList opened;
    form.OpenAddress = [&](const QString& url) {
        opened << url;
        return true;
    };
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(3, 3), QPointF(3, 3), Qt::LeftButton,
        Qt::NoButton, Qt::NoModifier);
    // sendEvent() delivers at once and does not take ownership, so one event on the stack serves
    // both clicks.
    QCoreApplication::sendEvent(form.ImgFanwerden, &release);
    vx::TIniFile(form.FProgramFolder + "EditionAddresses.ini")
        .WriteString("LINKS", "SocialPage", "https://social.orbanix.net/vilmorix");
    QCoreApplication::sendEvent(form.ImgFanwerden, &release);
    EXPECT_EQ(opened,
        QStringList({ "https://social.orbanix.example/vilmorix", "https://social.orbanix.net/vilmorix" }));
    // Removed so that a later form with the same program folder finds the default address again.
    QFile::remove(form.FProgramFolder + "EditionAddresses.ini");
}

TEST_F(MainFormUpdateTest, TheProductModeNamesTheInformationFileAndUpdateIniTheServer)
{
    EXPECT_EQ(make("ENGLISH").OnlineUpdate->infoFileName(), "wqo_update.inf");
    EXPECT_EQ(m_form->OnlineUpdate->serverAddress(), "https://updates.orbanix.example/vilmorix/");
    // Written before the second form is made, because the server address is taken up when a form
    // is set up. The archive edition asks for a different information file as well.
    vx::TIniFile(m_root + "data/Update.ini").WriteString("Update", "Server", "https://dl.orbanix.net/kqv/");
    EXPECT_EQ(make("ENGLISH", true).OnlineUpdate->infoFileName(), "kqv_update.inf");
    EXPECT_EQ(m_form->OnlineUpdate->serverAddress(), "https://dl.orbanix.net/kqv/");
}

// Two runs share one data folder. In the first, the tick leaves NoWer.ini behind; in the second,
// that marker keeps the window away, so the callback is not called and the list still holds a
// single entry.
TEST_F(MainFormUpdateTest, ClosingShowsThePhotoEditorsWindowUntilItsTickIsSet)
{
    QStringList shown;
    for (int run = 0; run < 2; ++run) {
        // The last argument keeps the form's own ShowAdvertisement instead of the counter.
        vx::TMainForm& form = make("ENGLISH", false, false);
        form.WerbungTamborix->FillScreen = false;
        form.WerbungTamborix->ExecModal = [&](QDialog* dialog) {
            auto* window = static_cast<vx::TWerbungTamborix*>(dialog);
            shown << window->MarkerPath + "|" + window->Language;
            window->CheckBox1->setChecked(true);
            dialog->accept();
            return int(QDialog::Accepted);
        };
        form.close();
        EXPECT_EQ(m_terminated, 0);
    }
    EXPECT_EQ(shown, QStringList { m_root + "data/NoWer.ini|ENGLISH" });
    EXPECT_TRUE(QFileInfo::exists(m_root + "data/NoWer.ini"));
}

// Tries the same form three times: stopped by an export, by an updater that fails, and by nothing.
// The first two must leave the program running, which shows that the export is settled before the
// updater starts, and the updater started before the show is left.
TEST_F(MainFormUpdateTest, ClosingForTheUpdaterIsAUserCloseWithoutTheAdvertisement)
{
    vx::TMainForm& form = make("GERMAN");
    int leaves = 0;
    int settingsWrites = 0;
    form.LeaveCurrentShow = [&] { ++leaves; };
    form.WriteProgramSettings = [&] { ++settingsWrites; };
    bool encoding = true;
    // The callbacks capture these variables by reference, so changing one later changes what the
    // form is told.
    form.VideoExportRunning = [&] { return encoding; };
    bool abortAnswer = false;
    form.ConfirmAbortVideo = [&] { return abortAnswer; };
    int starts = 0;
    const auto startUpdater = [&] {
        ++starts;
        return true;
    };

    // The running export is kept: no updater, the program goes on.
    EXPECT_FALSE(form.CloseForUpdater(startUpdater));
    EXPECT_EQ(starts, 0);
    EXPECT_EQ(leaves, 0);
    EXPECT_EQ(m_terminated, -1);

    // An updater that does not start: the program goes on too.
    encoding = false;
    // This attempt has its own callback and does not touch starts, which is why the count after
    // the successful attempt is 1.
    EXPECT_FALSE(form.CloseForUpdater([] { return false; }));
    EXPECT_EQ(leaves, 0);
    EXPECT_EQ(m_terminated, -1);

    // The attempts before may have written settings too; counting afresh ties the writes to the
    // successful close.
    settingsWrites = 0;
    EXPECT_TRUE(form.CloseForUpdater(startUpdater));
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(leaves, 1);
    EXPECT_GE(settingsWrites, 2); // before the close and with it
    EXPECT_EQ(m_advertisements, 0);
    EXPECT_EQ(m_terminated, 0);
}

// Compares against the text avcodec_license() returns at run time, so the expectation follows the
// library in use.
TEST(CreditsTest, TheLicencesAreThoseOfTheLibrariesLinked)
{
    vx::TFCredits credits;
    EXPECT_EQ(credits.Label1->text(), "This program uses technology from:");
    // The FFmpeg build linked names its own licence (Debian's includes GPL parts).
    EXPECT_TRUE(credits.Label2->text().contains(QString::fromUtf8(avcodec_license())));
    EXPECT_TRUE(credits.LibrariesLabel->text().contains("Qt"));
    EXPECT_TRUE(credits.LibrariesLabel->text().contains("OpenSSL"));
    EXPECT_TRUE(credits.LibrariesLabel->text().contains("libcurl"));

    QStringList opened;
    credits.openDocument = [&](const QString& address) {
        opened << address;
        return true;
    };
    credits.FFmpegPage = "https://ffmpeg.org/";
    credits.SourcePage = "https://sources.debian.org/src/ffmpeg/";
    credits.FormShow();
    // Signals are public in Qt, so emitting linkActivated stands for the click without the label
    // being on screen.
    emit credits.FFmpegLink->linkActivated("https://ffmpeg.org/");
    emit credits.SourceLink->linkActivated("https://sources.debian.org/src/ffmpeg/");
    EXPECT_EQ(opened, QStringList({ "https://ffmpeg.org/", "https://sources.debian.org/src/ffmpeg/" }));
    EXPECT_TRUE(credits.SourceLink->text().contains("Source Download"));

    const QString saved = vx::CurrentLanguage();
    struct Case {
        const char* language;
        const char* close;
    } cases[] = { { "GERMAN", "Schliessen" }, { "ENGLISH", "Close" }, { "ITALIAN", "Fatto" },
        { "SPAIN", "Finalizado" }, { "FRANCE", "Opération terminée" } };
    // One window is used for the five languages: the button text has to be renewed by each
    // FormShow(), not fixed at construction.
    for (const Case& c : cases) {
        vx::SetCurrentLanguage(c.language);
        credits.FormShow();
        EXPECT_EQ(credits.CloseButton->text(), QString::fromUtf8(c.close));
    }
    vx::SetCurrentLanguage(saved);
}

// ShowTip() prepares the window and then calls ExecModal, so the checks inside that callback see
// it as the user would. The marker is looked for after ShowTip() has returned.
TEST(AdvertisementTest, TheLanguagesPictureShowsAndTheTickLeavesTheMarker)
{
    const QString root = vx::test::freshDir("advertisement");
    struct Case {
        const char* language;
        int picture;
        const char* caption;
    } cases[] = {
        { "GERMAN", 0, "Tipp nicht mehr anzeigen!" },
        { "ENGLISH", 1, "Don´t show this Tip anymore!" },
        { "ITALIAN", 2, "Non mostrare più questo suggerimento!!" },
        { "SPAIN", 3, "No volver a mostrar este Consejo ya!" },
        { "FRANCE", 4, "Ne plus afficher ce Astuce plus!" },
    };
    for (const Case& c : cases) {
        vx::TWerbungTamborix window;
        window.FillScreen = false;
        QStringList opened;
        window.openDocument = [&](const QString& address) {
            opened << address;
            return true;
        };
        window.linkForLanguage = [](const QString& language) { return "https://tamborix.net/" + language; };
        // Even picture numbers are ticked: German, Italian and French must leave a marker, English
        // and Spanish must not.
        const bool tick = c.picture % 2 == 0;
        // The checks inside use EXPECT because ASSERT returns without a value, which does not
        // compile in a lambda returning int.
        window.ExecModal = [&](QDialog* dialog) {
            EXPECT_EQ(dialog->windowTitle(), "ORBANIX");
            for (int i = 0; i < 5; ++i) {
                // isVisibleTo() asks whether the picture would show if the window did, so the
                // window need not be on screen. Just one of the five may answer yes.
                EXPECT_EQ(window.LanguagePictures[i]->isVisibleTo(&window), i == c.picture) << c.language;
            }
            EXPECT_EQ(window.CheckBox1->text(), QString::fromUtf8(c.caption));
            // Both pictures are clicked, so the language's address is expected twice in the list.
            for (QWidget* picture : { static_cast<QWidget*>(window.LanguagePictures[c.picture]),
                     static_cast<QWidget*>(window.ProductPicture) }) {
                QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                    Qt::NoButton, Qt::NoModifier);
                QCoreApplication::sendEvent(picture, &release);
            }
            // Pictures are saved only when the variable is set, and only for German and English,
            // numbers 0 and 1.
            if (const QString shots = qEnvironmentVariable("VILMORIX_SCREENSHOT_DIR");
                !shots.isEmpty() && c.picture < 2) {
                window.resize(1100, 560);
                window.show();
                QCoreApplication::processEvents();
                window.grab().save(shots + QStringLiteral("/advertisement-%1.png").arg(c.language));
            }
            window.CheckBox1->setChecked(tick);
            // The dialog is rejected in every case, so the tick alone, not the way of closing,
            // decides about the marker.
            dialog->reject();
            return int(QDialog::Rejected);
        };
        const QString marker = root + c.language + "-NoWer.ini";
        window.ShowTip(marker, c.language);
        EXPECT_EQ(opened,
            QStringList({ "https://tamborix.net/" + QString(c.language),
                "https://tamborix.net/" + QString(c.language) }));
        EXPECT_EQ(QFileInfo::exists(marker), tick) << c.language;
        if (tick) {
            EXPECT_EQ(QFileInfo(marker).size(), 0);
        }
    }
}

} // namespace

namespace {

// Saves pictures for a person to look at and checks nothing itself. GTEST_SKIP() returns from the
// test, so without the variable nothing below runs.
TEST(UpdateScreenshots, UpdateCreditsAndAdvertisementWindows)
{
    const QString shots = qEnvironmentVariable("VILMORIX_SCREENSHOT_DIR");
    if (shots.isEmpty()) {
        GTEST_SKIP() << "VILMORIX_SCREENSHOT_DIR is not set";
    }
    const QString saved = vx::CurrentLanguage();
    for (const QString language : { "GERMAN", "ENGLISH" }) {
        vx::SetCurrentLanguage(language);
        vx::TOnlineUpdate update;
        update.Setup("1.0", vx::test::freshDir("shots") + "Update.ini", "", "wqo_update.inf",
            vx::languageNumber(language));
        update.StatusLabel->setText(update.text(Text::Downloading));
        // A fixed state of 420 out of 1000 draws the bar at 42 percent without a download;
        // CheckNow() is not called.
        update.ProgressBar->setRange(0, 1000);
        update.ProgressBar->setValue(420);
        update.show();
        // Lets pending layout and paint events run, so that grab() catches the finished window.
        QCoreApplication::processEvents();
        update.grab().save(shots + "/update-" + language + ".png");

        vx::TFCredits credits;
        credits.FFmpegPage = "https://ffmpeg.org/";
        credits.SourcePage = "https://sources.debian.org/src/ffmpeg/";
        credits.FormShow();
        credits.show();
        QCoreApplication::processEvents();
        credits.grab().save(shots + "/credits-" + language + ".png");
    }
    vx::SetCurrentLanguage(saved);
}

} // namespace
