// The editor's pictures handed to the print module.
#include "editor/BildModulForm.h"

#include "editor/EditorLists.h"
#include "editor/PictureView.h"
#include "platform/HourglassGuard.h"
#include "printing/PrintModulForm.h"
#include "printing/PrintPicture.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QStatusBar>
#include <QWidget>

#include <cmath>

namespace vx {

bool TBildModulForm::OpenPictureFiles(const QStringList& Files)
{
    if (Files.isEmpty() || !askToKeepChanges()) {
        return false;
    }
    HourglassGuard hourglass;
    FSourceFolder = QFileInfo(Files.first()).absolutePath() + QLatin1Char('/');
    FPictureCount = int(Files.size());
    FLoadedCount = 0;
    FAbortLoading = false;
    AbortPanel->show();
    PicProgressBar->show();
    ViewLEADImage->setPicture(QImage());
    m_loading = true;
    m_model->reload();
    // Commands stay off while the pictures are read, so nothing acts on a half list.
    MainMenu->setEnabled(false);
    ControllBar1->setEnabled(false);
    FileListPanel->setEnabled(false);
    EffectsPanel->setEnabled(false);
    m_session->openPictures(Files, [this](int done, int total, const QString& name) {
        if (FAbortLoading) {
            return false;
        }
        const int percent = total > 0 ? int(std::nearbyint(100.0 * done / total)) : 0;
        StatusPanel1->setText(text(3) + QLatin1Char(' ') + QString::number(percent) + QStringLiteral("%  ")
            + name + QStringLiteral("   ") + text(4));
        PicProgressBar->setValue(percent);
        FLoadedCount = done + 1;
        QCoreApplication::processEvents();
        return true;
    });
    MainMenu->setEnabled(true);
    ControllBar1->setEnabled(true);
    FileListPanel->setEnabled(true);
    EffectsPanel->setEnabled(true);
    m_model->reload();
    m_loading = false;
    m_lastShown = -1;
    m_currentIndex = -1;
    AbortPanel->hide();
    PicProgressBar->hide();
    FModified = false;
    FUndoCount = 0;
    StatusPanel1->clear();
    enableCommands(m_session->count() > 0);
    if (m_session->count() > 0) {
        SelectListEntry(0);
    }
    return m_session->count() > 0;
}

void TBildModulForm::PrintOrMailPictures(int Kind)
{
    finishRedeye();
    showPanel(EffectsPanel);
    const QString copies = session().copiesFolder();
    QStringList lines;
    for (const EditorItem& item : session().items()) {
        // The module finds a picture by its name in the working-copy folder;
        // a copy that had to take another name is listed by that name.
        const QString copyName = QFileInfo(item.workCopyPath).fileName();
        const QString name = workingCopyName(item.displayName) == copyName ? item.displayName : copyName;
        lines.append(item.thumbPath + QLatin1Char('|') + name);
    }
    TPrintModulForm module(FDataFolder, this);
    module.FPictureList = lines;
    module.ExecModal = ExecPrintModule;
    module.ShowPrintModule(Kind, Kind != 2, copies, FProductName, FShowGradients, FGradientStartColor,
        FGradientEndColor, FLanguageIndex);
    if (Kind == 2 && module.FMailPrepared) {
        module.FillMailComponent(true);
        const bool shown = isVisible();
        if (shown) {
            showMinimized();
        }
        module.SendMail();
        if (shown) {
            showMaximized();
        }
    }
}

} // namespace vx
