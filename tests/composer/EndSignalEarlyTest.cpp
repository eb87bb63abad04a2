#include "common/FileFixtures.h"
#include "common/Language.h"
#include "common/PathUtils.h"
#include "composer/MainForm.h"
#include "composer/StartupSequence.h"
#include "composer/TFbackup.h"
#include "platform/ScriptedPrompter.h"
#include "platform/WindowPos.h"
#include "show/ProgramSettings.h"
#include "support/TestEnv.h"
#include "support/TestFiles.h"
#include "support/WaitForState.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace {

using vx::test::freshDir;

// A main window made as the start makes it, in English, that ends nowhere:
// its end is counted.
class EndSignalEarly : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_saved = vx::CurrentLanguage();
        ASSERT_TRUE(vx::LoadLanguageFile(QStringLiteral(VILMORIX_SOURCE_RESOURCES_DIR) + "Language.ini"));
        vx::SetCurrentLanguage(vx::kEnglish);
        context.identity = vx::ProgramIdentity::fromInvocation("/opt/vilmorix");
        context.dataFolder = base + "data/";
        context.edition = vx::ConfigureEdition(vx::kEnglish, false, false, base, "1.0");
        form = std::make_unique<vx::TMainForm>(context);
        form->Terminate = [this](int) { ++ended; };
        form->ShowAdvertisement = [](const QString&) {};
        form->ExecModal = [](QDialog* dialog) {
            auto* backup = qobject_cast<vx::TFbackup*>(dialog);
            if (backup) {
                backup->btnWeiterBitBtn->click();
            }
            return backup ? backup->result() : int(QDialog::Rejected);
        };
    }
    void TearDown() override
    {
        form.reset();
        vx::SetCurrentLanguage(m_saved);
        vx::LoadLanguageFile("/nonexistent/Language.ini");
    }

    QString base = freshDir("endsignal-early");
    vx::StartupContext context;
    std::unique_ptr<vx::TMainForm> form;
    int ended = 0;

private:
    QString m_saved;
};

// SIGTERM reaches the main window once it is made, which is before it is
// first shown (the splash and the other windows are made in between, and the
// first show is what reads the user's settings). An end then must not write
// the settings the window has not read yet over the user's own.
TEST_F(EndSignalEarly, AnEndBeforeTheFirstShowKeepsTheUsersSettings)
{
    // The user's settings, far from the defaults.
    vx::ProgramSettings users;
    users.effect = 17;
    users.endlessPlay = true;
    users.fullscreen = false;
    users.textOffset = 12;
    users.picSource = base + "Pictures/";
    QDir().mkpath(base + "Pictures");
    QDir().mkpath(context.dataFolder);
    vx::WriteProgramSettingsFile(context.dataFolder + "Generator.ini", users);
    const vx::ProgramSettings before
        = vx::ReadProgramSettingsFile(context.dataFolder + "Generator.ini", context.programFolder);

    // The window is not shown yet: it has not read them.
    vx::ScriptedPrompter prompter;

    // What the SIGTERM watch calls as soon as the main window exists.
    form->EndForSignal();
    ASSERT_TRUE(vx::test::processEventsUntil([&] { return ended > 0; }));

    const vx::ProgramSettings after
        = vx::ReadProgramSettingsFile(context.dataFolder + "Generator.ini", context.programFolder);
    EXPECT_EQ(after.effect, before.effect);
    EXPECT_EQ(after.endlessPlay, before.endlessPlay);
    EXPECT_EQ(after.fullscreen, before.fullscreen);
    EXPECT_EQ(after.textOffset, before.textOffset);
    EXPECT_EQ(after.picSource, before.picSource);
}

// Nor does such an end write the window's place: the window was never where
// the user could move it, and the place the user left it stays.
TEST_F(EndSignalEarly, AnEndBeforeTheFirstShowKeepsTheWindowsPlace)
{
    const QString previous = vx::windowPosFile();
    const QString places = base + "WindowPos.ini";
    vx::setWindowPosFile(places);
    const QByteArray users
        = "[Vilmorix\\MainForm\\800X800]\nFormState=2\nTop=40\nLeft=50\nRight=900\nBottom=700\n";
    vx::test::writeFile(places, users);

    form->EndForSignal();
    ASSERT_TRUE(vx::test::processEventsUntil([&] { return ended > 0; }));

    EXPECT_EQ(vx::test::readRaw(places), users);
    vx::setWindowPosFile(previous);
}

// Hands every prompt to a scripted prompter; on a message that begins with
// the given text it first runs what the end for SIGTERM runs when its timer
// fires in that message's event loop.
class SignalDuringMessage final : public vx::Prompter {
public:
    SignalDuringMessage(vx::Prompter& inner, QString at, std::function<void()> signal)
        : m_inner(inner)
        , m_at(std::move(at))
        , m_signal(std::move(signal))
    {
        m_previous = vx::Prompter::install(this);
    }
    ~SignalDuringMessage() override { vx::Prompter::install(m_previous); }
    void showMessage(const QString& text) override
    {
        if (!m_fired && text.startsWith(m_at)) {
            m_fired = true;
            m_signal();
        }
        m_inner.showMessage(text);
    }
    vx::PromptButton messageBox(
        const QString& text, const QString& caption, unsigned buttons, vx::PromptIcon icon) override
    {
        return m_inner.messageBox(text, caption, buttons, icon);
    }
    QString chooseFolder(const QString& t, const QString& f, bool n, bool i) override
    {
        return m_inner.chooseFolder(t, f, n, i);
    }
    QStringList chooseFilesToOpen(const QString& t, const QString& f, const QString& x, bool m) override
    {
        return m_inner.chooseFilesToOpen(t, f, x, m);
    }
    QString chooseFileToSave(const QString& t, const QString& s, const QString& f) override
    {
        return m_inner.chooseFileToSave(t, s, f);
    }
    std::optional<QColor> chooseColor(const QColor& c, const QString& t) override
    {
        return m_inner.chooseColor(c, t);
    }
    bool fired() const { return m_fired; }

private:
    vx::Prompter& m_inner;
    QString m_at;
    std::function<void()> m_signal;
    vx::Prompter* m_previous = nullptr;
    bool m_fired = false;
};

// SIGTERM during a restore waits for the restore (the busy cursor is up) and
// ends the program in the first message box after it. When the restore names
// an entry it left out, that box comes before the restored settings are read
// back into the window: the end must not write the settings of before the
// restore over the restored ones.
TEST_F(EndSignalEarly, AnEndRightAfterARestoreKeepsTheRestoredSettings)
{
    form->SetProgramIdentity(context.edition);
    const QString settingsFile = context.dataFolder + "Generator.ini";
    const QString shows = form->model().folders.showsRoot;
    const auto setEffect = [&](int effect) {
        vx::ProgramSettings s = vx::ReadProgramSettingsFile(settingsFile, context.programFolder);
        s.effect = effect;
        vx::WriteProgramSettingsFile(settingsFile, s);
        form->ReadProgramSettings();
    };
    const auto effectOnDisk
        = [&] { return vx::ReadProgramSettingsFile(settingsFile, context.programFolder).effect; };

    // The backup: effect 17, and a show folder named like a file the user keeps later.
    setEffect(17);
    vx::test::writeFile(shows + "my-notes.txt/Vilmora.ini", "[VILMORA]\nTitel=Notes\n");
    const QString backups = freshDir("endsignal-backups");
    {
        vx::ScriptedPrompter prompter;
        prompter.answerSaveFile(backups + "Trip.zip");
        form->ProgrammKomplettsicherung1->trigger();
        ASSERT_EQ(prompter.messages(), QStringList({ "Backup successfully created" }));
    }
    ASSERT_EQ(vx::test::everyEntry(backups).size(), 1);

    // Later: effect 3, and the user's file under that name.
    setEffect(3);
    vx::deleteTree(shows + "my-notes.txt");
    vx::test::writeFile(shows + "my-notes.txt", "the user's notes");

    vx::ScriptedPrompter prompter;
    prompter.answerFiles({ backups + vx::test::everyEntry(backups).first() });
    prompter.answerButton(vx::Yes);
    int effectWhenEnded = -1;
    int effectRestored = -1;
    SignalDuringMessage signal(prompter, vx::LangText(410010), [&] {
        effectRestored = effectOnDisk();
        form->EndForSignal();
        effectWhenEnded = effectOnDisk();
    });
    form->ExecModal = [](QDialog* dialog) {
        auto* backup = qobject_cast<vx::TFbackup*>(dialog);
        if (backup) {
            backup->rbRestoreBackup->setChecked(true);
            backup->btnWeiterBitBtn->click();
        }
        return backup ? backup->result() : int(QDialog::Rejected);
    };
    form->ProgrammKomplettsicherung1->trigger();
    ASSERT_TRUE(signal.fired()) << prompter.messages().join(" | ").toStdString();
    ASSERT_GT(ended, 0);
    ASSERT_EQ(effectRestored, 17) << "the restore did not bring its settings back";
    EXPECT_EQ(effectWhenEnded, 17)
        << "the settings of before the restore were written over the restored ones";
}

} // namespace
