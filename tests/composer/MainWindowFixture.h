#pragma once

#include "common/Language.h"
#include "composer/MainForm.h"
#include "composer/StartupSequence.h"
#include "support/TestEnv.h"

#include <QDialog>
#include <QDir>

#include <gtest/gtest.h>

#include <memory>

namespace vx::test {

// A main window as start-up makes it, with the installed texts and English,
// in a fresh test folder (also the working folder); closing it does not end
// the test process, dialogs answer "accepted", and the shows it makes leave
// the shared shows folder as it was.
class MainWindowFixture : public ::testing::Test {
protected:
    explicit MainWindowFixture(const char* folderName)
        : m_folderName(folderName)
    {
    }

    void SetUp() override
    {
        m_savedLanguage = vx::CurrentLanguage();
        m_savedCwd = QDir::currentPath();
        m_root = vx::test::freshDir(m_folderName);
        QDir::setCurrent(m_root);
        ASSERT_TRUE(vx::LoadLanguageFile(QStringLiteral(VILMORIX_SOURCE_RESOURCES_DIR) + "Language.ini"));
    }

    void TearDown() override
    {
        const QString showsRoot = m_form ? m_form->model().folders.showsRoot : QString();
        m_form.reset();
        if (!showsRoot.isEmpty()) {
            for (const QString& entry : QDir(showsRoot).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
                if (!m_showsBefore.contains(entry)) {
                    QDir(showsRoot + "/" + entry).removeRecursively();
                }
            }
        }
        QDir::setCurrent(m_savedCwd);
        vx::SetCurrentLanguage(m_savedLanguage);
        vx::LoadLanguageFile("/nonexistent/Language.ini");
    }

    vx::TMainForm& makeWindow()
    {
        makeWindowNotShown();
        m_form->SetProgramIdentity(m_context.edition);
        m_showsBefore = QDir(m_form->model().folders.showsRoot).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        return *m_form;
    }

    // The window as the forms of the start make it, before the start shows
    // it (StartMainForm); m_context.mainForm is the window.
    vx::TMainForm& makeWindowNotShown()
    {
        vx::SetCurrentLanguage("ENGLISH");
        m_context.identity = vx::ProgramIdentity::fromInvocation("/opt/vilmorix");
        m_context.dataFolder = m_root + "data/";
        m_context.edition = vx::ConfigureEdition("ENGLISH", false, false, m_root, "1.0");
        m_form = std::make_unique<vx::TMainForm>(m_context);
        m_context.mainForm = m_form.get();
        m_form->Terminate = [](int) {};
        m_form->ShowAdvertisement = [](const QString&) {};
        m_form->ExecModal = [](QDialog*) { return int(QDialog::Accepted); };
        m_showsBefore = QDir(m_form->model().folders.showsRoot).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        return *m_form;
    }

    const char* m_folderName;
    vx::StartupContext m_context;
    std::unique_ptr<vx::TMainForm> m_form;
    QString m_root;
    QString m_savedCwd;
    QString m_savedLanguage;
    QStringList m_showsBefore;
};

} // namespace vx::test
