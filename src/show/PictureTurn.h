#pragma once

#include <QImage>
#include <QString>

namespace vx {

class PictureTable;

// The five turns of the picture buttons, named after the window's commands.
enum class PictureTurn {
    RotateLeft, // 90° anticlockwise
    RotateRight, // 90° clockwise
    Rotate180,
    MirrorLeftRight, // mirror horizontally
    UpsideDown, // mirror vertically
};

// The picture turned or mirrored; every pixel moves exactly.
QImage TurnedPicture(const QImage& picture, PictureTurn turn);

// Turns a JPEG of a show in place. The pixels are read from the file itself
// (upright by its EXIF orientation), never from a preview on the screen; the
// result replaces the file in one step, with the EXIF block kept and its
// orientation set to 1. Throws FileError naming the file and the reason; the
// file is then as it was.
void TurnPictureFile(const QString& path, PictureTurn turn);

// After a picture's file was changed (turned or edited): makes its thumbnail
// anew and refreshes the row's name, thumbnail, dates and quality rating,
// keeping its caption, time and transition. False (with `error`) when the
// picture cannot be read; the row then stays as it was.
bool RefreshChangedPicture(
    PictureTable& pictures, int row, const QString& tempFolder, QString* error = nullptr);

} // namespace vx
