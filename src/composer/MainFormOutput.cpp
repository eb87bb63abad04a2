// Step 4 of the main window: the export wizard and the outputs it leads to
// (the show on this computer, a CD-ROM, a screen saver, the web gallery and,
// through the export window, the videos), the player entries of the menu and
// the power action after an output.

#include "composer/AnweisungForm.h"
#include "composer/BurnWizard.h"
#include "composer/DVDForm.h"
#include "composer/DVDWizardForm.h"
#include "composer/ExportForm.h"
#include "composer/FormatHelpForm.h"
#include "composer/HTMLForm.h"
#include "composer/MainForm.h"
#include "composer/MakeWizzard.h"
#include "composer/UVideoSelect.h"
#include "show/MusicList.h"
#include "show/OutputStaging.h"
#include "show/ShowPictures.h"
#include "show/ShowStore.h"
#include "show/Workspace.h"

#include "common/Folders.h"
#include "common/Language.h"
#include "common/LanguageLiterals.h"
#include "common/PathUtils.h"
#include "platform/AudioPreview.h"
#include "platform/CompanionPrograms.h"
#include "platform/HourglassGuard.h"
#include "platform/PowerActions.h"
#include "platform/Prompter.h"
#include "platform/WindowOwner.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMetaObject>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QThread>

#include <algorithm>

namespace vx {

namespace {

constexpr int kCreateStep = 3;

QString stagingFailedText(const QString& language)
{
    return pickByLanguage(language,
        { .german = QStringLiteral("Die Dateien konnten nicht zusammengestellt werden:"),
            .english = QStringLiteral("The files could not be put together:"),
            .italian = QStringLiteral("Impossibile preparare i file:"),
            .spanish = QStringLiteral("No se pudieron preparar los archivos:"),
            .french = QStringLiteral("Les fichiers n'ont pas pu être préparés :") });
}

// The copies that failed, at most five of them, one a line.
QString incompleteCopyText(const QStringList& errors)
{
    QStringList shown = errors.mid(0, 5);
    if (errors.size() > shown.size()) {
        shown << QStringLiteral("… (%1)").arg(errors.size());
    }
    return shown.join(QLatin1Char('\n'));
}

// How the staged screen saver is started here: the player with /s, the
// command on a line of its own so that it can be copied from the label.
QString ScreensaverResultText(const QString& screensaver)
{
    return LangText(431001) + QLatin1Char('\n') + ScreensaverCommand(screensaver) + QLatin1Char('\n')
        + LangText(431002);
}

} // namespace

QString ScreensaverCommand(const QString& screensaver)
{
    return shellQuoted(screensaver) + QStringLiteral(" /s");
}

void TMainForm::setupOutputs()
{
    FHibernateAllowed = PowerControl::current().IsPwrHibernateAllowed();
    m_model.FHibernateAllowed = FHibernateAllowed;

    FFormathelp = new TFFormathelp(this);
    DVDForm = new TDVDForm(this);
    // A window of its own that the window system keeps above this one.
    DVDForm->setWindowFlag(Qt::Dialog);
    DVDForm->FKestrovianMode = FKestrovianMode;
    AnweisungForm = new TAnweisungForm(this);
    DVDWizardForm = new TDVDWizardForm(this);
    UVideoSelect = new TUVideoSelect(this);
    MakeWizzard = new TMakeWizzard(this);
    BurnWizard = new TBurnWizard(this);
    HTMLForm = new THTMLForm(this);
    ExecuteGallery = [this](const GalleryRequest& request) { HTMLForm->Execute(request); };

    const auto openHelp = [this] { Hilfedatei1XClick(); };
    // Over the wizard page that asks for it.
    const auto showFormatHelp = [this] {
        SetWindowOwner(FFormathelp, ActiveOwnerWindow(this));
        ExecModal(FFormathelp);
    };

    // The format page: saves before it writes the picture list, and its Next
    // starts the export.
    DVDWizardForm->model = &m_model;
    DVDWizardForm->OpenHelp = openHelp;
    DVDWizardForm->saveSettingsAndShow = [this] {
        if (WriteProgramSettings) {
            WriteProgramSettings();
        }
        m_store->SaveShow(false);
    };
    DVDWizardForm->closeWizard = [this] {
        UVideoSelect->reject();
        MakeWizzard->reject();
    };
    connect(DVDWizardForm, &TDVDWizardForm::startExport, this, &TMainForm::startVideoExport);
    m_music->diskspace = DVDWizardForm;

    UVideoSelect->DVDWizardForm = DVDWizardForm;
    UVideoSelect->MakeWizzard = MakeWizzard;
    UVideoSelect->OpenHelp = openHelp;
    UVideoSelect->showFormatHelp = showFormatHelp;

    MakeWizzard->UVideoSelect = UVideoSelect;
    MakeWizzard->FKestrovianMode = FKestrovianMode;
    MakeWizzard->FDvdFolder = FDvdFolder;
    MakeWizzard->OpenHelp = openHelp;
    MakeWizzard->showFormatHelp = showFormatHelp;
    MakeWizzard->onOpenFolder = [this] {
        showStepPage(0);
        lower();
    };

    BurnWizard->OpenHelp = openHelp;
    BurnWizard->setBurnAfterMake = [this](bool burn) { DVDForm->BurnAfterMake = burn; };

    AnweisungForm->FCdRomFolder = FCdRomFolder;
    AnweisungForm->FDvdFolder = FDvdFolder;
    AnweisungForm->showMainPage = [this](int page) { showStepPage(page); };
    AnweisungForm->closeExportWindow = [this] { closeExportWindow(); };
    AnweisungForm->OpenHelp = openHelp;

    // The export window: its result goes into the result dialog.
    DVDForm->AnweisungForm = AnweisungForm;
    DVDForm->showMainPage = [this](int page) { showStepPage(page); };
    DVDForm->relayoutMainWindow = [this] {
        LayoutHeights();
        LayoutWidths();
    };
    DVDForm->videoPortalChosen = [this] { return MakeWizzard->rbUTube->isChecked(); };
    DVDForm->burnBoxEnabled = [this] { return DVDWizardForm->ChkBurn->isEnabled(); };
    DVDForm->confirmAbort = [this] { return AskAbortVideo(); };
    // Burning and the power action follow a completed run in the window's
    // thread, which may ask and report.
    DVDForm->burn = [this](const QString& videoFile, bool useTao) {
        inWindowThread([&] { RunBurner(FProgramFolder, videoFile, CurrentLanguage(), useTao, true); });
    };
    DVDForm->powerAction = [this](int action) { inWindowThread([&] { RunPowerAction(action); }); };

    // The other commands ask before they go on while a video is made; Yes
    // gives the video up, and the export window says so.
    ConfirmAbortVideo = [this] {
        if (!AskAbortVideo()) {
            return false;
        }
        DVDForm->AbortRun();
        return true;
    };
    // A run counts until its encoder has ended, whether or not its window is in sight.
    VideoExportRunning = [this] { return DVDForm->isRunning(); };
    PageControl1Change = [this](int) { DispatchStep(); };

    connect(ShutdownGroup, &QButtonGroup::idClicked, this, &TMainForm::ShutdownGroupBoxClick);
    connect(BurnModeGroup, &QButtonGroup::idClicked, this, &TMainForm::ShutdownGroupBoxClick);
    connect(VilmoraPlayerstarten1, &QAction::triggered, this, &TMainForm::StartPlayerFromMenu);
    connect(Desktopverknuepfung1, &QAction::triggered, this, [this] {
        CreatePlayerShortcut(
            FShowsRoot, CurrentLanguage(), FKestrovianMode, Folders::instance().desktopDir());
    });
}

void TMainForm::applyOutputPaths()
{
    const QString side = FResourcesFolder + FWizardPicture;
    DVDWizardForm->FSidePicture = side;
    UVideoSelect->FSidePicture = side;
    MakeWizzard->FSidePicture = side;
    BurnWizard->FSidePicture = side;
    FFormathelp->FSidePicture = side;
    FFormathelp->FKestrovianMode = FKestrovianMode;
    AnweisungForm->FBurnHelpFile = FProgramFolder + FHelpFolder + QStringLiteral("vcd.html");
}

void TMainForm::applyOutputSettings(const ProgramSettings& settings)
{
    if (!DVDWizardForm) {
        return;
    }
    DVDWizardForm->LoadSettings(settings);
    // A burn is asked for anew: the question opens with its box unticked,
    // whatever was stored.
    BurnWizard->ChkBurn->setChecked(false);
    AnweisungForm->YouTubeUploadUrl = settings.uploadYouTube;
    AnweisungForm->MyVideoUploadUrl = settings.uploadMyVideo;
    AnweisungForm->ClipfishUploadUrl = settings.uploadClipfish;
}

void TMainForm::takeOutputSettings(ProgramSettings& settings) const
{
    if (DVDWizardForm) {
        DVDWizardForm->StoreSettings(settings);
    }
    if (BurnWizard) {
        settings.burnWizardChkBurn = BurnWizard->ChkBurn->isChecked();
    }
}

void TMainForm::inWindowThread(const std::function<void()>& work)
{
    if (QThread::currentThread() == thread()) {
        work();
        return;
    }
    QMetaObject::invokeMethod(
        this, [&work] { work(); }, Qt::BlockingQueuedConnection);
}

void TMainForm::showStepPage(int index)
{
    if (index < 0 || index >= BrindeluxPageControl->count()) {
        return;
    }
    m_changingStep = true;
    BrindeluxPageControl->setCurrentIndex(index);
    m_changingStep = false;
    m_shownStep = index;
    if (index <= 2) {
        FCurrentStep = index;
    }
    LayoutWidths();
}

void TMainForm::closeExportWindow()
{
    if (DVDForm && DVDForm->isVisible()) {
        DVDForm->CloseBitBtnClick();
    }
}

bool TMainForm::AskAbortVideo()
{
    return Prompter::current().messageBox(ConfirmAbortVideoText(CurrentLanguage(), FKestrovianMode),
               QString(), PromptButton::Yes | PromptButton::No, PromptIcon::Question)
        == PromptButton::Yes;
}

void TMainForm::ShutdownGroupBoxClick()
{
    const int choice = ShutdownGroup->checkedId();
    const int allowed = ShutdownChoiceAfterClick(choice, FHibernateAllowed);
    if (allowed != choice) {
        ShutdownGroup->button(allowed)->setChecked(true);
        Prompter::current().showMessage(LangText(kHibernateNotAllowedText));
    }
}

bool TMainForm::PowerActionEndsStep()
{
    if (!ChkShutPC->isChecked()) {
        return false;
    }
    return RunPowerAction(qMax(0, ShutdownGroup->checkedId()));
}

void TMainForm::StartPlayerFromMenu()
{
    if (DeployWorkspace) {
        DeployWorkspace();
    }
    if (LeaveCurrentShow) {
        LeaveCurrentShow();
    }
    RunShowPlayer(FShowsRoot, CurrentLanguage(), FKestrovianMode, 0);
}

void TMainForm::startVideoExport(const ExportFormat& format)
{
    if (DVDForm->isRunning()) {
        return;
    }
    // Burning a video CD afterwards is the format page's choice; the power
    // action starts as the settings page has it.
    DVDForm->BurnAfterMake = DVDWizardForm->burnAfterMake();
    DVDForm->ChkShutPC->setChecked(ChkShutPC->isChecked());
    DVDForm->MakeVideo(m_model.snapshot(), format);
    // Over the middle of the main window, inside the screen, at the size
    // the running export's controls need.
    DVDForm->resize(DVDForm->size().expandedTo(DVDForm->minimumSizeHint()));
    DVDForm->show();
    QRect placed = DVDForm->frameGeometry();
    placed.moveCenter(frameGeometry().center());
    if (const QScreen* screen = this->screen()) {
        const QRect room = screen->availableGeometry();
        placed.moveLeft(
            std::clamp(placed.left(), room.left(), std::max(room.left(), room.right() - placed.width())));
        placed.moveTop(
            std::clamp(placed.top(), room.top(), std::max(room.top(), room.bottom() - placed.height())));
    }
    DVDForm->move(placed.topLeft());
    DVDForm->raise();
    // The format page has closed itself; the device page ends the first
    // page with OK on the same signal.
}

void TMainForm::DispatchStep()
{
    // The export window keeps the fourth step while its video is made.
    if (VideoExportRunning && VideoExportRunning()) {
        return;
    }
    closeExportWindow();
    ApplyGradientColors();
    if (MediaPlayer1) {
        MediaPlayer1->stop();
    }

    if (BrindeluxPageControl->currentIndex() == kCreateStep) {
        m_music->RefreshMusicList();
        if (!m_model.FShowFolder.isEmpty()) {
            DeleteOrphanThumbnails(m_model.FShowFolder);
        }
        if (ExecModal(MakeWizzard) != QDialog::Accepted) {
            closeExportWindow();
            showStepPage(FCurrentStep);
        } else {
            runChosenOutput();
        }
    }

    if (m_music->FMusicChanged) {
        if (BrindeluxPageControl->currentIndex() == 1) {
            m_music->ReloadAudioList();
        } else {
            m_music->RefreshMusicList();
            m_music->FMusicChanged = false;
        }
    }
}

void TMainForm::runChosenOutput()
{
    TAnweisungForm& result = *AnweisungForm;
    result.btnUTube->hide();
    result.btnmyvideo->hide();
    result.btnclipfish->hide();
    result.IconImage->hide();
    result.IconLabel->hide();
    // A video export started from the wizard has saved the show itself, and
    // its window reports the result.
    if (DVDForm->isVisible()) {
        return;
    }
    if (WriteProgramSettings) {
        WriteProgramSettings();
    }
    m_store->SaveShow(false);

    if (MakeWizzard->PCRadioButton->isChecked()) {
        result.NeroBitBtn->hide();
        result.MakeLabel->setText(LangText(4602));
        result.MakeSubLabel->setText(LangText(4611));
        result.IconImage->show();
        result.IconLabel->show();
        // The player shows the show and has ended when this returns.
        m_store->SaveShow(true);
        if (PowerActionEndsStep()) {
            return;
        }
        ExecModal(AnweisungForm);
    }

    if (MakeWizzard->CDROMRadioButton->isChecked()) {
        if (ExecModal(BurnWizard) != QDialog::Accepted) {
            closeExportWindow();
            showStepPage(0);
        } else {
            result.BtnShowFolder->show();
            if (!DVDForm->BurnAfterMake) {
                result.NeroBitBtn->hide();
                result.MakeLabel->setText(LangText(4603));
                result.MakeSubLabel->setText(
                    LangText(4620) + QLatin1Char(' ') + FCdRomFolder + QLatin1Char(' ') + LangText(4621));
            }
            switch (ExportCdRom()) {
            case OutputEnd::Done:
                if (PowerActionEndsStep()) {
                    return;
                }
                result.CdRomMode = true;
                if (DVDForm->BurnAfterMake) {
                    showStepPage(0);
                } else {
                    ExecModal(AnweisungForm);
                }
                result.CdRomMode = false;
                break;
            case OutputEnd::Failed:
                // Already reported; nothing is shown as done.
                closeExportWindow();
                showStepPage(0);
                break;
            case OutputEnd::Cancelled:
                closeExportWindow();
                showStepPage(kCreateStep);
                DispatchStep();
                return;
            }
        }
    }

    if (MakeWizzard->HTMLRadioButton->isChecked()) {
        result.NeroBitBtn->hide();
        result.MakeLabel->setText(LangText(4604));
        result.MakeSubLabel->setText(LangText(4613));
        result.IconImage->hide();
        result.IconLabel->hide();
        m_store->SavePictureList();
        GalleryRequest request;
        request.programFolder = FProgramFolder;
        request.title = TitleEdit->text();
        request.settingsFile = FAppDataFolder + QStringLiteral("Gallery_")
            + QDir(m_model.FShowFolder).dirName() + QStringLiteral(".ini");
        request.sidePicture = FResourcesFolder + FWizardPicture;
        request.productName = FProductName;
        request.pictureList = GalleryPictureList(m_model);
        request.photoArchiveMode = false;
        request.gradient = true;
        if (ExecuteGallery) {
            ExecuteGallery(request);
        }
        closeExportWindow();
        showStepPage(0);
    }

    if (MakeWizzard->ScreenSaverRadioButton->isChecked()) {
        ExportScreensaver();
    }
}

TMainForm::OutputEnd TMainForm::ExportCdRom()
{
    TExportForm* selection = ExportForm();
    selection->DoLabel->setText(LangText(2602));
    if (ExecModal(selection) != QDialog::Accepted) {
        return OutputEnd::Cancelled;
    }
    HourglassGuard hourglass;
    const CdRomStaging staged
        = StageCdRom(FShowsRoot, CurrentLanguage(), FKestrovianMode, selection->checkedFolders());
    if (!staged.made || !staged.copyErrors.isEmpty()) {
        // An incomplete folder is never burnt nor reported as made.
        Prompter::current().showMessage(stagingFailedText(CurrentLanguage()) + QLatin1Char('\n')
            + (staged.made ? incompleteCopyText(staged.copyErrors) : staged.error));
        return OutputEnd::Failed;
    }
    if (DVDForm->BurnAfterMake) {
        const bool trackAtOnce = BurnModeGroup->checkedId() == 1;
        if (!RunBurner(FProgramFolder, staged.folder, CurrentLanguage(), trackAtOnce, false)) {
            return OutputEnd::Failed;
        }
    }
    return OutputEnd::Done;
}

void TMainForm::ExportScreensaver()
{
    TExportForm* selection = ExportForm();
    selection->DoLabel->setText(LangText(2603));
    const auto mode = selection->CheckListBox->selectionMode();
    selection->CheckListBox->setSelectionMode(QAbstractItemView::SingleSelection);
    const int answer = ExecModal(selection);
    selection->CheckListBox->setSelectionMode(mode);
    if (answer != QDialog::Accepted) {
        showStepPage(kCreateStep);
        DispatchStep();
        return;
    }

    QString screensaver;
    {
        HourglassGuard hourglass;
        const Folders& folders = Folders::instance();
        // The files are copied straight into place; failed copies are skipped.
        const ScreensaverStaging staged = StageScreensaver(FShowsRoot, folders.documentsDir(),
            folders.systemDir(), CurrentLanguage(), FKestrovianMode, selection->checkedFolders());
        if (!staged.made || !staged.copyErrors.isEmpty()) {
            Prompter::current().showMessage(stagingFailedText(CurrentLanguage()) + QLatin1Char('\n')
                + (staged.made ? incompleteCopyText(staged.copyErrors) : staged.error));
            showStepPage(0);
            return;
        }
        screensaver = withTrailingSlash(folders.systemDir()) + QStringLiteral("system/")
            + ScreensaverFileName(CurrentLanguage(), FKestrovianMode);
    }

    TAnweisungForm& result = *AnweisungForm;
    result.btnUTube->hide();
    result.btnmyvideo->hide();
    result.btnclipfish->hide();
    result.IconImage->hide();
    result.IconLabel->hide();
    result.NeroBitBtn->hide();
    result.BtnShowFolder->hide();
    result.btncopyLink->hide();
    result.Edit1->hide();
    result.MakeLabel->setText(LangText(4601));
    // No Linux desktop lists a staged screen-saver file among its own: the
    // user learns the command that starts it.
    result.MakeSubLabel->setText(ScreensaverResultText(screensaver));
    ExecModal(AnweisungForm);
}

} // namespace vx
