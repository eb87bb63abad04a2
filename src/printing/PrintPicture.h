#pragma once

#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>

namespace vx {

// The pictures of a print: where a job line's picture lives, the name printed
// under it, the sizes each layout gives it, and the pixel work that makes the
// print copy (bicubic resize, the quarter turn, the album frame).

// The image editor keeps a working copy of every picture that is not a JPEG
// as "<base>_<ext>_ff.jpg" ("holiday.tif" -> "holiday_tif_ff.jpg"); JPEGs and
// other names stay as they are. The extension is compared in lower case.
QString workingCopyName(const QString& name);

// The file name printed for a picture: a working-copy name gets its original
// extension back ("holiday_tif_ff.jpg" -> "holiday.tif"). Markers are matched
// in their exact case.
QString PrintDisplayName(const QString& path);

// Sizes in the report's 96-dpi pixels; q is width / height of the upright
// picture and every rounding is half to even.

// A4 and A5 list layouts and the album: the picture's size after resizing and
// turning, whether it is turned a quarter to the right, and the detail band's
// geometry around it.
struct ListPlacement {
    QSize resize; // the size the picture is scaled to
    bool turnRight = false; // turned afterwards: the field shows resize.transposed()
    int bandHeight = 0;
    int imageTop = 18;
    int nameTop = 0; // file name label, above the picture
    int textTop = 0; // text label, below the picture
};
// upright: A5, or A4 with DIN format (landscape pictures are turned to stand
// upright); album: the album's sizes (550 wide, at most 435 high); texts: the
// picture texts are printed (more room under the picture).
ListPlacement listPlacement(QSize picture, int size, bool upright, bool album, bool texts);

// The overview's pictures: the long side 120 pixels.
QSize thumbnailSize(QSize picture);

// A photo card of cardWidth x cardHeight: the picture stands upright and as
// large as the card allows, centred.
struct CardPlacement {
    QSize resize;
    bool turnRight = false;
    QPoint topLeft; // of the shown (turned) picture within the band
};
CardPlacement cardPlacement(QSize picture, int cardWidth, int cardHeight);

// Bicubic resampling (each colour channel through libswscale). Throws
// std::runtime_error when the scaler cannot be set up.
QImage resizeBicubic(const QImage& image, QSize size);

// A quarter turn to the right (clockwise); the picture's sides swap.
QImage turnRight(const QImage& image);

// The album's frame, drawn over the picture's own edge: a grey shadow 2
// pixels right and down, a 1-pixel silver border, a 5-pixel outer band in
// blue and a 5-pixel raised inner band. The two 2 x 2 corners the shadow
// leaves open (left of the bottom edge, right of the top edge) are filled
// with grey 128 when the page has a background picture and white otherwise.
void drawAlbumFrame(QImage& picture, bool withBackground);

} // namespace vx
