// Photo ordering from the image editor.

#include "editor/BildModulForm.h"
#include "editor/EditorLists.h"
#include "editor/FotosEntwickelnForm.h"

#include <QFileInfo>

namespace vx {

// Runs the photo ordering form with the session's pictures, the copies folder and the editor's
// look. These are set before ExecOrdering, and the form lives only for this call.
void TBildModulForm::FotosBestellenClick()
{
    showPanel(EffectsPanel);
    QStringList lines;
    for (const EditorItem& item : session().items()) {
        // Thumbnail path, bar, bare file name: "t/1.jpg|a.jpg".
        lines << item.thumbPath + QLatin1Char('|') + QFileInfo(item.workCopyPath).fileName();
    }
    TFotosEntwickelnForm ordering(this);
    ordering.FShowGradients = FShowGradients;
    ordering.FProductName = FProductName;
    ordering.FGradientStartColor = FGradientStartColor;
    ordering.FGradientEndColor = FGradientEndColor;
    ordering.FPictureList = lines;
    ordering.FCopiesFolder = session().copiesFolder();
    ExecOrdering(&ordering);
}

} // namespace vx
