#include "composer/MainForm.h"

#include "common/FileError.h"
#include "common/Language.h"
#include "composer/LanguageChange.h"
#include "composer/StartupSequence.h"
#include "platform/Prompter.h"

#include <QActionGroup>
#include <QLabel>
#include <QMenuBar>

#include <cstdio>
#include <cstdlib>

namespace vx {

void HardTerminate(int exitCode)
{
    std::fflush(nullptr);
    std::_Exit(exitCode);
}

TMainForm::TMainForm(StartupContext& context, QWidget* parent)
    : QMainWindow(parent)
    , m_context(context)
{
    FKestrovianMode = context.identity.photoArchiveMode;
    FAppDataFolder = context.dataFolder;
    FCommandLineFolder = context.commandLineFolder;
    auto* placeholder = new QLabel(this);
    placeholder->setAlignment(Qt::AlignCenter);
    setCentralWidget(placeholder);
    resize(1024, 700);
    createLanguageMenu(context.identity.hideLanguageMenu);
}

void TMainForm::createLanguageMenu(bool hidden)
{
    Language1 = menuBar()->addMenu(QStringLiteral("Language"));
    Language1->setObjectName(QStringLiteral("Language1"));
    auto* group = new QActionGroup(this);
    group->setExclusive(true);
    for (const LanguageMenuEntry& entry : LanguageMenuEntries()) {
        QAction* action = Language1->addAction(QString::fromUtf8(entry.caption));
        action->setObjectName(QString::fromLatin1(entry.objectName));
        action->setData(entry.tag);
        action->setCheckable(true);
        action->setChecked(LanguageIdForTag(entry.tag) == CurrentLanguage());
        group->addAction(action);
        connect(action, &QAction::triggered, this, [this, action] { Deutsch1XClick(action); });
    }
    Language1->menuAction()->setVisible(!hidden);
}

void TMainForm::SetProgramIdentity(const EditionValues& edition)
{
    FProductName = edition.productName;
    FVersion = edition.version;
    FHelpFolder = edition.helpFolder;
    FResourcesFolder = edition.resourcesFolder;
    FWebShortName = edition.webShortName;
    FProductPage = edition.productPage;
    FCompanyName = edition.companyName;
    FSupportMail = edition.supportMail;
    FSplashPicture = edition.splashPicture;
    FHeaderPicture = edition.headerPicture;
    FAboutPicture = edition.aboutPicture;
    FWizardPicture = edition.wizardPicture;
    FProgramPicture = edition.programPicture;
    FHelpFileName = edition.helpFileName;
    setWindowTitle(FProductName);
    if (auto* placeholder = qobject_cast<QLabel*>(centralWidget())) {
        placeholder->setText(FProductName + QStringLiteral(" ") + FVersion);
    }
    show();
}

void TMainForm::Deutsch1XClick(QAction* entry)
{
    if (ConfirmAbortVideo && !ConfirmAbortVideo()) {
        return;
    }
    const QString language = LanguageIdForTag(entry ? entry->data().toInt() : 0);
    try {
        StoreLanguageChoice(FAppDataFolder, language);
    } catch (const FileError& error) {
        // Nothing was switched: the program goes on in its current language.
        Prompter::current().messageBox(
            error.path() + QStringLiteral("\n") + error.reason(), FProductName, Ok, PromptIcon::Error);
        return;
    }
    if (LeaveCurrentShow) {
        LeaveCurrentShow();
    }
    if (!RestartProgram(m_context.identity)) {
        Prompter::current().messageBox(QStringLiteral("Error starting ") + m_context.identity.exePath,
            FProductName, Ok, PromptIcon::Error);
        return;
    }
    HardTerminate(0);
}

} // namespace vx
