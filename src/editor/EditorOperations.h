#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>

#include <array>

namespace vx {

// How the editor turns a picture. The numbers are those the rotation dialog
// and the buttons pass around.
enum class TurnKind {
    Free = 0, // by an angle in degrees, positive clockwise
    Right = 1, // 90° clockwise
    Left = 2, // 90° anticlockwise
    Half = 3, // 180°
    UpsideDown = 4, // top to bottom
    MirrorLeftRight = 5, // left to right
};

// The turned picture. Quarter turns and mirrors move pixels exactly; a free
// rotation enlarges the canvas to hold the whole picture and fills the
// corners with white. Every turn, cropping, resizing and red-eye removal
// keeps the picture's transparency.
QImage turnedPicture(const QImage& picture, TurnKind kind, double degrees = 0.0);

// The part of the picture inside `area`, cut to the picture first. Null when
// nothing of the area lies on the picture.
QImage croppedPicture(const QImage& picture, const QRect& area);

// The picture resampled to the given size (each side at least 1).
QImage resizedPicture(const QImage& picture, const QSize& size);

// The replacement colours of the red-eye tool, by the index of its list:
// black pupil, blue, green, grey, brown, blue-green.
const std::array<QColor, 6>& eyeColours();
// The lightness used for an eye colour: black takes 20 below the slider's.
int eyeLightness(int colourIndex, int sliderLightness);

// Paper-print formats of the crop tool: 9x13, 10x15, 13x18, 20x30.
// The height of the crop rectangle divided by its width.
double paperPrintRatio(int format, bool vertical);

// Removes red eyes inside the ellipse that fills `bounds` (picture pixels).
// A pixel counts as red when its red value is at least `threshold` (80..180)
// and exceeds both green and blue by at least a quarter of the red value; the
// larger the threshold, the fewer pixels count. A red pixel takes the eye
// colour at `lightness` percent (0..100), lifted by the pixel's own green and
// blue light so that the glint and the iris texture stay. Pixels outside the
// ellipse and pixels that are not red keep their values.
QImage withoutRedEyes(
    const QImage& picture, const QRect& bounds, const QColor& eyeColour, int threshold, int lightness);

// The editor's undo states of the current picture: BMP files numbered 1..n
// in the editor's private folder. Only files named exactly "UNDO_<n>.bmp" in
// that folder are ever touched.
class UndoFiles {
public:
    explicit UndoFiles(const QString& folder = QString());
    void setFolder(const QString& folder) { m_folder = folder; }

    int count() const { return m_count; }
    // Saves a new newest state; false (with `error`) leaves the count as it was.
    bool push(const QImage& picture, QString* error = nullptr);
    // Loads the newest state and counts down. False (with `error`) when there
    // is none or it cannot be read; the count then stays.
    bool pop(QImage* picture, QString* error = nullptr);
    // Forgets the states (another picture was chosen); the files are
    // overwritten by the next states.
    void reset() { m_count = 0; }
    // Deletes every undo file of the folder.
    void removeFiles();

    QString fileName(int number) const;
    static bool isUndoFileName(const QString& name);

private:
    QString m_folder;
    int m_count = 0;
};

} // namespace vx
