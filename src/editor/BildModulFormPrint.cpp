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

// The result is false for an empty list, for a false answer from askToKeepChanges, and also when
// reading ends with no picture in the session, so a caller can't tell these cases apart.
bool TBildModulForm::OpenPictureFiles(const QStringList& Files)
{
    if (Files.isEmpty() || !askToKeepChanges()) {
        return false;
    }
    HourglassGuard hourglass;
    // The folder comes from the first file alone, with a slash added: "D:/a/x.jpg" gives "D:/a/".
    readPictureList(QFileInfo(Files.first()).absolutePath() + QLatin1Char('/'), int(Files.size()),
        [this, &Files](
            const EditorSession::Progress& progress) { m_session->openPictures(Files, progress); });
    enableCommands(m_session->count() > 0);
    if (m_session->count() > 0) {
        SelectListEntry(0);
        reportDamagedPictures();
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
        // Each entry is the thumbnail's path, a bar and then the name.
        lines.append(item.thumbPath + QLatin1Char('|') + name);
    }
    TPrintModulForm module(FDataFolder, this);
    module.FPictureList = lines;
    module.ExecModal = ExecPrintModule;
    // Kind 2 is the mail case: it alone passes false as the second argument, and it alone goes on
    // to the mail step, provided FMailPrepared is set once this call returns.
    module.ShowPrintModule(Kind, Kind != 2, copies, FProductName, FShowGradients, FGradientStartColor,
        FGradientEndColor, FLanguageIndex);
    if (Kind == 2 && module.FMailPrepared) {
        module.FillMailComponent(true);
        // The visibility is noted before minimizing, because showMaximized would otherwise bring
        // up an editor window that had been hidden.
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
