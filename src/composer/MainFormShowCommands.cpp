// The main window's show commands: opening, creating and deleting shows, and
// the wiring between the window and the show store and program settings.

#include "composer/MainForm.h"

#include "common/ErrorLog.h"
#include "common/FileError.h"
#include "common/Folders.h"
#include "common/Language.h"
#include "common/PathUtils.h"
#include "composer/ExportForm.h"
#include "composer/NewForm.h"
#include "composer/OpenForm.h"
#include "platform/HourglassGuard.h"
#include "platform/Prompter.h"
#include "platform/ScriptedPrompter.h"
#include "show/ProgramSettings.h"
#include "show/ShowList.h"
#include "show/ShowPictures.h"
#include "show/ShowStore.h"
#include "show/Workspace.h"

#include <QDir>
#include <QFileInfo>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSessionManager>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>

namespace vx {

void TMainForm::setupShowStore()
{
    // The show commands call the std::function members assigned here, some of them without a
    // check, so this has to run before OpenShow, CreateNewShow or SessionEnding. The lambdas
    // capture this and read its members when they are called, so later changes to those members
    // are seen.
    m_store = std::make_unique<ShowStore>(m_model);
    ShowStore::Hooks& h = m_store->hooks;
    h.showCaption = [this](bool withTitle, const QString& title) {
        setWindowTitle(withTitle ? FProductName + QStringLiteral(" : ") + title : FProductName);
    };
    h.progress = [this](int done, int total) {
        // With a minimum and maximum of 0 a QProgressBar turns into a busy indicator, so a total
        // of 0 is raised to 1.
        PicProgressBar->setMaximum(qMax(1, total));
        PicProgressBar->setValue(done);
        PicProgressBar->show();
    };
    h.progressFinished = [this] { PicProgressBar->hide(); };
    h.statusText = [this](const QString& text) { statusBar()->showMessage(text); };
    h.showLoaded = [this] { showPreviewOfFirstPicture(); };
    h.pictureRemoving = [this] { clearCaptionBox(); };
    // The count labels follow the picture rows whoever changes them.
    for (auto signal : { &QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved }) {
        connect(&m_model.pictures(), signal, this, [this] { pictureCountChanged(); });
    }
    // A model reset emits neither rowsInserted nor rowsRemoved, so without this connection the
    // labels would keep the old count after one. The signal has other parameters than those two
    // and can't join their list.
    connect(&m_model.pictures(), &QAbstractItemModel::modelReset, this, [this] { pictureCountChanged(); });
    // The member is tested and called when the store asks, not now: it is assigned further down,
    // and a function put in its place later is used as well.
    h.writeProgramSettings = [this] {
        if (WriteProgramSettings) {
            WriteProgramSettings();
        }
    };
    h.fontFamilies = [] { return QFontDatabase::families(); };

    // The path is built on each call, so FAppDataFolder may still change after setup. It is joined
    // without a separator and has to end with one.
    const auto settingsFile = [this] { return FAppDataFolder + QStringLiteral("Generator.ini"); };
    ReadProgramSettings = [this, settingsFile] {
        const ProgramSettings settings = ReadProgramSettingsFile(settingsFile(), FProgramFolder);
        ApplyProgramSettings(settings, m_model);
        ChkBallonHints->setChecked(settings.balloonHints);
        // The settings as read are kept as the base of the next write. The flag below unlocks
        // WriteProgramSettings, which does nothing until a read has got this far.
        m_programSettings = settings;
        m_programSettingsRead = true;
        applyOutputSettings(settings);
    };
    WriteProgramSettings = [this, settingsFile] {
        if (!m_programSettingsRead) {
            return; // only defaults so far: the user's file stays as it is
        }
        // Starts from the settings last read or written, so fields that neither the model nor the
        // window supplies go back to the file unchanged.
        ProgramSettings settings = m_programSettings;
        TakeProgramSettings(m_model, settings);
        settings.balloonHints = ChkBallonHints->isChecked();
        // isVisible() is false for a child of a window that is not on screen, so it says nothing
        // about the panel before the first showing. While m_firstShown is false, true is written
        // instead.
        settings.effectsVisible = EffectPanel->isVisible() || !m_firstShown;
        takeOutputSettings(settings);
        try {
            WriteProgramSettingsFile(settingsFile(), settings);
            // Reached only when the write succeeded. After a FileError the kept settings stay as
            // they were, the error is logged and the caller carries on.
            m_programSettings = settings;
        } catch (const FileError& error) {
            ProgramErrorLog().add(ProgramErrorLog().category(),
                QStringLiteral("WriteProgramSettings: ") + error.path() + QStringLiteral(": ")
                    + error.reason());
        }
    };
    LeaveCurrentShow = [this] { m_store->LeaveCurrentShow(); };
    DeployWorkspace = [this] {
        // The vx:: is needed: inside the lambda the plain name would find the member function
        // object of the same name, not the free function.
        vx::DeployWorkspace(
            m_model.folders, CurrentLanguage(), FKestrovianMode, Folders::instance().desktopDir());
    };
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) { SessionEnding(); });
}

// Dialogs given here are used by OpenForm, NewForm and ExportForm in place of their own. A null
// pointer makes the getter create one at its next call.
void TMainForm::setShowDialogs(TOpenForm* open, TNewForm* newForm, TExportForm* exportForm)
{
    m_openForm = open;
    m_newForm = newForm;
    m_exportForm = exportForm;
}

TOpenForm* TMainForm::OpenForm()
{
    // Created at the first use with the window as parent, which deletes it. The shows root is
    // passed again on each call because it may have changed since.
    if (!m_openForm) {
        m_openForm = new TOpenForm(this);
    }
    m_openForm->setShowsRoot(m_model.folders.showsRoot);
    m_openForm->OpenHelp = [this] { Hilfedatei1XClick(); };
    return m_openForm;
}

TNewForm* TMainForm::NewForm()
{
    if (!m_newForm) {
        // The mode is fixed when the dialog is created; a later change of FKestrovianMode does not
        // reach it. Since the same dialog is returned each time, the title typed last is still in
        // its field.
        m_newForm = new TNewForm(FKestrovianMode, this);
    }
    m_newForm->OpenHelp = [this] { Hilfedatei1XClick(); };
    return m_newForm;
}

TExportForm* TMainForm::ExportForm()
{
    if (!m_exportForm) {
        m_exportForm = new TExportForm(this);
    }
    m_exportForm->setShowsRoot(m_model.folders.showsRoot);
    // The export page knows the open show by the last part of its folder path, for example "Show3"
    // for "/shows/Show3", and gets an empty string when none is open.
    m_exportForm->setOpenShow(m_model.hasShow() ? QDir(m_model.FShowFolder).dirName() : QString());
    m_exportForm->OpenHelp = [this] { Hilfedatei1XClick(); };
    return m_exportForm;
}

void TMainForm::pictureCountChanged()
{
    const int count = m_model.pictures().count();
    ZielfensterLabel->setText(
        LangText(594) + QLatin1Char(' ') + QString::number(count) + QLatin1Char(' ') + LangText(595));
    PicNrLabel->setText(QString::number(count));
}

void TMainForm::showPreviewOfFirstPicture()
{
    // Picture and caption are cleared before the count is checked, so a show without pictures
    // doesn't keep the preview of the one before. In that case FCurrentRow is left alone.
    LEADImage2->clear();
    clearCaptionBox();
    if (m_model.pictures().count() == 0) {
        return;
    }
    const PictureRow& first = m_model.pictures().row(0);
    PreviewPicture(first.path, true);
    if (TextEdit) {
        TextEdit->setText(first.text);
    }
    m_model.FCurrentRow = 0;
}

// The page control and menus once a show is open.
void TMainForm::showOpened()
{
    UpdateShowState();
    m_model.setShowModified(false);
    // DeleteShows sets this flag when it removes the open show; it must not carry over to the show
    // opened now.
    m_model.FDiscardShow = false;
    LayoutWidths();
    LayoutHeights();
    Hilfe1->setEnabled(true);
    ApplyGradientColors();
}

void TMainForm::OpenVilmora1XClick()
{
    // While a video export runs the user is asked first, and a refusal ends the command. Both
    // functions are tested before use because calling an empty std::function throws.
    if (VideoExportRunning && VideoExportRunning() && ConfirmAbortVideo && !ConfirmAbortVideo()) {
        return;
    }
    TOpenForm* dialog = OpenForm();
    // 0 lists the shows for opening one; DeleteVilmora1XClick passes 1 and takes a list of
    // folders.
    if (dialog->ShowList(0) != QDialog::Accepted) {
        return;
    }
    OpenShow(dialog->FSelectedFolder);
}

void TMainForm::OpenShow(const QString& folderName)
{
    // The current show is left before anything is loaded, since LoadShow works on the same model.
    LeaveCurrentShow();
    FFirstPictureHintShown = false;
    const QString previousFolder = m_model.FShowFolder;
    // LoadShow runs in either case. If it fails although a show was open before, the code goes on
    // and brings the window in line with what the model now holds.
    if (!m_store->LoadShow(m_model.folders.showsRoot + folderName) && previousFolder.isEmpty()) {
        return; // nothing was open and nothing could be loaded: the start panel stays
    }
    showOpened();
    BrindeluxPageControl->setCurrentIndex(0);
    pictureCountChanged();
}

void TMainForm::NewVilmora1XClick()
{
    if (VideoExportRunning && VideoExportRunning() && ConfirmAbortVideo && !ConfirmAbortVideo()) {
        return;
    }
    TNewForm* dialog = NewForm();
    if (ExecModal(dialog) == QDialog::Accepted) {
        CreateNewShow(dialog->Edit1->text().trimmed());
    }
    // Whatever the answer: a folder given on the command line is read into the
    // source grid (its balloon comes when the scan ends), otherwise the balloon
    // points at the button that opens pictures.
    const QString commandLineFolder = FCommandLineFolder.trimmed();
    // A folder name of blanks only counts as none.
    if (!commandLineFolder.isEmpty()) {
        m_model.FPicSource = commandLineFolder;
        m_store->FAddingRows = false;
        LoadSourceFolder(commandLineFolder);
    } else {
        ShowBalloonHint(3);
    }
}

void TMainForm::CreateNewShow(const QString& title)
{
    // Remembered first, because FShowFolder gets the new show's path further down while the old
    // folder still has to be tidied.
    const QString previousFolder = m_model.FShowFolder;
    LeaveCurrentShow();
    FFirstPictureHintShown = false;
    // Tidied only after the old show has been left. A show may have a path but no folder on disk
    // yet: this method only assigns the path.
    if (!previousFolder.isEmpty() && QFileInfo(previousFolder).isDir()) {
        DeleteOrphanThumbnails(previousFolder);
    }
    HourglassGuard hourglass;
    m_model.clearShow();
    // Title and font are changed on a copy, so the other settings stay as clearShow left them.
    // FShowTitle is a separate field and has to be set as well.
    ShowSettings settings = m_model.settings();
    settings.title = title;
    settings.fontName = QStringLiteral("Arial");
    m_model.setSettings(settings);
    m_model.FShowTitle = title;
    int number = 0;
    // Folder and number come from the same call and belong together; setting one without the other
    // would make them disagree.
    m_model.FShowFolder = NextShowFolderName(m_model.folders.showsRoot, CurrentLanguage(), &number);
    m_model.FShowNumber = number;
    LEADImage2->clear();
    clearCaptionBox();
    if (WriteProgramSettings) {
        WriteProgramSettings();
    }
    setWindowTitle(FProductName + QStringLiteral(" : ") + title);
    showOpened();
    BrindeluxPageControl->setCurrentIndex(0);
    AudioTimeLabel->setText(QStringLiteral("0 min"));
    ShowTimeLabel->setText(QStringLiteral("0 sec"));
    ShowCDSizeLabel->setText(QStringLiteral("0 Mb"));
    pictureCountChanged();
}

void TMainForm::DeleteVilmora1XClick()
{
    if (VideoExportRunning && VideoExportRunning() && ConfirmAbortVideo && !ConfirmAbortVideo()) {
        return;
    }
    // The open show is left before the list appears, so this happens even if the user then
    // cancels.
    LeaveCurrentShow();
    TOpenForm* dialog = OpenForm();
    // The question is asked only after the list was accepted, and only a Yes deletes.
    if (dialog->ShowList(1) == QDialog::Accepted
        && Prompter::current().messageBox(LangText(10008), QString(), Yes | No, PromptIcon::Question)
            == Yes) {
        DeleteShows(dialog->selectedFolders());
    }
    BrindeluxPageControl->setCurrentIndex(0);
}

void TMainForm::DeleteShows(const QStringList& folderNames)
{
    HourglassGuard hourglass;
    const QString root = m_model.folders.showsRoot;
    for (auto it = folderNames.crbegin(); it != folderNames.crend(); ++it) {
        const QString folder = root + *it;
        // Both paths are cleaned first, so that "/shows/A/" and "/shows//A" count as the same
        // folder. An empty FShowFolder matches nothing here.
        if (QDir::cleanPath(m_model.FShowFolder) == QDir::cleanPath(folder)) {
            // The open show goes with it: nothing is left to save.
            forgetOpenShow();
            m_model.FDiscardShow = true;
        }
        QString error;
        // A failure is logged and reported for that folder, and the loop goes on with the rest.
        if (!deleteShowFolder(root, folder, &error)) {
            ProgramErrorLog().add(ProgramErrorLog().category(), QStringLiteral("DeleteShow: ") + error);
            Prompter::current().showMessage(LangText(10009));
        }
    }
    LayoutWidths();
    LayoutHeights();
    ApplyGradientColors();
}

void TMainForm::SessionEnding()
{
    // Whatever the store would say goes to the error log: nobody is there to answer.
    ScriptedPrompter silent;
    // Settings go first, then the show. The prompter above is declared before both calls, so it is
    // in place for what either of them says, and its messages are logged once both are done.
    if (WriteProgramSettings) {
        WriteProgramSettings();
    }
    LeaveCurrentShow();
    for (const QString& message : silent.messages()) {
        ProgramErrorLog().add(ProgramErrorLog().category(), QStringLiteral("SessionEnding: ") + message);
    }
}

} // namespace vx
