#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

class QImageReader;

namespace vx {

// Cameras and phones store many photos sideways or mirrored and say in the
// EXIF orientation tag (1..8) how to show them. Everything that decodes a
// photo for display or output turns it upright through these helpers, so that
// a phone portrait never comes out on its side; a picture written back from
// upright pixels carries orientation 1 (copyExifBlock sees to that).
//
// The JPEG codec (decodeJpeg, decodeJpegToCover) applies the tag itself; the
// helpers below serve the pictures Qt reads and the sizes known before decoding.

// The orientation tag of the primary directory of the first EXIF segment, read
// from JPEG data up to its first scan (the header bytes are enough). 1 when
// there is none, when it is out of 1..8 or when the block is damaged.
int jpegExifOrientation(const QByteArray& jpeg);

// Orientations 5 to 8 turn the picture by a quarter: its sides swap.
constexpr bool orientationSwapsSides(int orientation)
{
    return orientation >= 5 && orientation <= 8;
}

// The size a picture stored at `stored` has once it is upright.
QSize uprightSize(const QSize& stored, int orientation);

// The stored pixels turned and mirrored as the orientation says; the picture
// itself for 1 and for values out of range.
QImage turnedUpright(const QImage& stored, int orientation);

// For pictures read through Qt: the reader applies the picture's own
// orientation when it decodes, and uprightSize() answers the size it will
// deliver, before anything is decoded.
void readUpright(QImageReader& reader);
QSize uprightSize(QImageReader& reader);

// Reads any picture the program understands, decided by its content, upright:
// JPEGs through the JPEG codec, everything else through Qt. A picture whose
// header promises more than 100 megapixels is refused unread. Throws FileError
// naming the file and the reason.
QImage loadPictureUpright(const QString& path);

} // namespace vx
