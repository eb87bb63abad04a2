#include "editor/EditorWriteBack.h"

#include "common/LanguageLiterals.h"
#include "editor/EditorSession.h"
#include "imaging/PictureWriteBack.h"

namespace vx {

namespace {

using L = LanguageLiterals;

const L kSaveWithout { .german = ": das Bild ohne diese Daten speichern?",
    .english = ": save the picture without it?",
    .italian = ": salvare l'immagine senza questi dati?",
    .spanish = ": ¿guardar la imagen sin estos datos?",
    .french = " : enregistrer l'image sans ces données ?" };

} // namespace

bool confirmEditorWriteBack(
    const EditorSession& session, int index, const QString& language, const QString& caption)
{
    if (index < 0 || index >= session.count()) {
        return false;
    }
    const EditorItem& item = session.items()[size_t(index)];
    return confirmWriteBack(language, caption, item.sourcePath, item.original)
        && confirmMetadataLoss(language, caption, item.sourcePath, item.original, kSaveWithout);
}

} // namespace vx
