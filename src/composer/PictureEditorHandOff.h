#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

class QWidget;

namespace vx {

// What the image editor is given when the main window hands it a picture.
struct EditorRequest {
    QString picture;
    QString productName;
    QStringList editions; // the eleven edition texts the editor reads
    QString backButtonCaption;
    QColor gradientStart;
    QColor gradientEnd;
    bool photoArchiveMode = false; // full editor; otherwise the reduced one of a show
    int languageIndex = 2;
    QWidget* owner = nullptr; // the window the editor opens over
};

// Hands a picture to the image editor and tells whether it changed the file.
class PictureEditorHandOff {
public:
    virtual ~PictureEditorHandOff() = default;
    // Shows the editor modally; true when the picture's file was changed.
    virtual bool edit(const EditorRequest& request) = 0;
    // Lets the user make a text page of width x height in folder, starting
    // from a solid colour (preset to `colour`); the page's path, or an empty
    // text when the user cancelled.
    virtual QString createTextPage(
        const EditorRequest& request, int width, int height, const QString& folder, const QColor& colour)
        = 0;
};

// The program's image editor.
class ImageEditorHandOff : public PictureEditorHandOff {
public:
    bool edit(const EditorRequest& request) override;
    QString createTextPage(const EditorRequest& request, int width, int height, const QString& folder,
        const QColor& colour) override;
};

} // namespace vx
