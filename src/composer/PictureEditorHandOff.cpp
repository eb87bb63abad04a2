#include "composer/PictureEditorHandOff.h"

#include "editor/BildModulForm.h"

#include <QDateTime>
#include <QFileInfo>

namespace vx {

bool ImageEditorHandOff::edit(const EditorRequest& request)
{
    const QFileInfo before(request.picture);
    const QDateTime stampBefore = before.lastModified();
    const qint64 sizeBefore = before.size();
    TBildModulForm editor(request.owner);
    // In the photo archive the editor is the full one, without a file menu
    // and command bar of its own; in a show it is the reduced one.
    editor.FEmbeddedInArchive = request.photoArchiveMode;
    editor.ShowEditor(request.picture, request.productName, request.editions, QString(),
        request.backButtonCaption, request.gradientStart, request.gradientEnd, true,
        !request.photoArchiveMode, request.languageIndex);
    // Changes only count when they reached the file (the user may have said no).
    const QFileInfo after(request.picture);
    return editor.FModified && (after.lastModified() != stampBefore || after.size() != sizeBefore);
}

QString ImageEditorHandOff::createTextPage(
    const EditorRequest& request, int width, int height, const QString& folder, const QColor& colour)
{
    TBildModulForm editor(request.owner);
    editor.PrepareEditor(request.picture, request.productName, request.editions, QString(),
        request.backButtonCaption, request.gradientStart, request.gradientEnd, true, false,
        request.languageIndex);
    return editor.CreateTextPage(width, height, folder, colour);
}

} // namespace vx
