// The main window's complete backup and its import of shows.

#include "composer/MainForm.h"

#include "common/Language.h"
#include "composer/TFImport.h"
#include "composer/TFbackup.h"
#include "show/ShowStore.h"

#include <QFileInfo>
#include <QLabel>

namespace vx {

TFbackup* TMainForm::Fbackup()
{
    if (!m_backupForm) {
        m_backupForm = new TFbackup(this);
    }
    m_backupForm->FShowsRoot = m_model.folders.showsRoot;
    m_backupForm->FDataFolder = m_model.folders.appDataFolder;
    m_backupForm->FSidePicture = FResourcesFolder + FWizardPicture;
    m_backupForm->OpenHelp = [this] { Hilfedatei1XClick(); };
    m_backupForm->ReleaseOpenShow = [this] { ReleaseShowForRestore(); };
    m_backupForm->ReadProgramSettings = [this] {
        if (ReadProgramSettings) {
            ReadProgramSettings();
        }
    };
    return m_backupForm;
}

TFImport* TMainForm::FImport()
{
    if (!m_importForm) {
        m_importForm = new TFImport(this);
    }
    m_importForm->FShowsRoot = m_model.folders.showsRoot;
    m_importForm->FSettingsTemplate = m_model.folders.programFolder + QStringLiteral("vilmora/Settings.ini");
    m_importForm->OpenHelp = [this] { Hilfedatei1XClick(); };
    m_importForm->ReservedFolder = [this] { return m_model.FShowFolder; };
    m_importForm->LoadImportedShow
        = [this](const QString& folder) { OpenShow(QFileInfo(folder).fileName()); };
    return m_importForm;
}

void TMainForm::ProgrammKomplettsicherung1Click()
{
    HideBalloonHint();
    ExecModal(Fbackup());
}

void TMainForm::Vilmoraimportieren1Click()
{
    if (VideoExportRunning && VideoExportRunning() && ConfirmAbortVideo && !ConfirmAbortVideo()) {
        return;
    }
    closeExportWindow();
    ExecModal(FImport());
}

void TMainForm::ReleaseShowForRestore()
{
    if (StopMusicPreview) {
        StopMusicPreview();
    }
    // clearShow also empties the show folder and the discard flag: the show
    // the restore brings back under the same name is never deleted on leaving.
    forgetOpenShow();
    m_model.setShowModified(false);
    repaint();
}

} // namespace vx
