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

// After a picture's file was changed (turned or edited): makes its thumbnail
// anew and refreshes the row's name, thumbnail, dates and quality rating,
// keeping its caption, time and transition. False (with `error`) when the
// picture cannot be read; the row then stays as it was.
bool RefreshChangedPicture(
    PictureTable& pictures, int row, const QString& tempFolder, QString* error = nullptr);

} // namespace vx
