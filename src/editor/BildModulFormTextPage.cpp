// Text pages: a solid picture of the user's colour, composed into a page in
// the picture-in-picture composer.

#include "common/FileError.h"
#include "common/Folders.h"
#include "editor/BildModulForm.h"
#include "editor/EditorTexts.h"
#include "editor/PicInPicForm.h"
#include "imaging/PictureFile.h"
#include "imaging/PictureWriter.h"
#include "platform/Prompter.h"

#include <QFile>
#include <QFileInfo>

namespace vx {

// The given colour goes to the colour dialog, and the picture is filled with the colour chosen
// there. An empty path means that the user cancelled, that a side was zero or negative, or that
// writing failed.
QString TBildModulForm::CreateSolidPicture(int Width, int Height, const QString& Folder, const QColor& Color)
{
    const std::optional<QColor> chosen = Prompter::current().chooseColor(Color, QString());
    if (!chosen || Width <= 0 || Height <= 0) {
        return {};
    }
    QImage picture(Width, Height, QImage::Format_RGB32);
    picture.fill(*chosen);
    QString path;
    // Takes the first free number, so no existing picture is overwritten: with new-1.jpg and
    // new-2.jpg present the result is new-3.jpg. Folder must end with a separator, as the name is
    // appended directly.
    for (int n = 1;; ++n) {
        path = Folder + QStringLiteral("new-%1.jpg").arg(n);
        if (!QFileInfo::exists(path)) {
            break;
        }
    }
    try {
        savePicture(picture, path, SaveFormat::Jpeg422);
    } catch (const FileError& error) {
        Prompter::current().messageBox(
            error.path() + QStringLiteral(": ") + error.reason(), QString(), Ok, PromptIcon::Error);
        return {};
    }
    return path;
}

// The picture travels through a bitmap in the work folder: written from File, edited by way of
// FExchangeFile, and read back into File only if the dialog was accepted with FMerged set.
// Accepting without FMerged returns true and leaves File as it was.
bool TBildModulForm::ComposePicture(const QString& File)
{
    const QString exchange = session().workFolder() + QStringLiteral("gr32.bmp");
    try {
        savePicture(loadPicture(File), exchange, SaveFormat::Bmp32);
    } catch (const FileError& error) {
        Prompter::current().messageBox(
            error.path() + QStringLiteral(": ") + error.reason(), QString(), Ok, PromptIcon::Error);
        return false;
    }
    bool composed = false;
    {
        TPicInPicForm composer(this);
        composer.FExchangeFile = exchange;
        composer.FComposeMode = 4;
        composer.FLanguageId = languageId();
        composer.FProductName = FProductName;
        composer.FProgramFolder = Folders::instance().programDir();
        composer.FWorkFolder = session().workFolder();
        composer.FDataFolder = FDataFolder;
        composer.FHeaderPicture = FHeaderPicture.isEmpty() ? QString() : FResourcesFolder + FHeaderPicture;
        composer.FOpenFolder = FSourceFolder.isEmpty() ? FDocumentsFolder : FSourceFolder;
        composer.FGradientStartColor = FGradientStartColor;
        composer.FGradientEndColor = FGradientEndColor;
        composer.FShowGradients = FShowGradients;
        composer.setWindowState(Qt::WindowMaximized);
        composed = ExecComposer(&composer) == QDialog::Accepted;
        if (composed && composer.FMerged) {
            try {
                savePicture(loadPicture(exchange), File, SaveFormat::Jpeg422);
            } catch (const FileError& error) {
                Prompter::current().messageBox(
                    error.path() + QStringLiteral(": ") + error.reason(), QString(), Ok, PromptIcon::Error);
                // A failed write-back counts as not composed, which makes CreateTextPage delete
                // its solid picture.
                composed = false;
            }
        }
    }
    // The composer's block has ended by now, so the dialog is destroyed before its exchange file
    // goes.
    QFile::remove(exchange);
    return composed;
}

// Returns the page's path, or an empty string after removing the solid picture if composing didn't
// succeed. The editor window is hidden in either case.
QString TBildModulForm::CreateTextPage(int Width, int Height, const QString& Folder, const QColor& Color)
{
    QString result;
    const QString solid = CreateSolidPicture(Width, Height, Folder, Color);
    if (!solid.isEmpty()) {
        if (ComposePicture(solid)) {
            result = solid;
        } else {
            QFile::remove(solid);
        }
    }
    hide();
    return result;
}

} // namespace vx
