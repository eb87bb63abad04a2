#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace vx {

// Reading pictures without widgets. The kind of a file is always decided by
// its bytes, never by its name: the editor's working copies keep a ".jpg"
// name while they hold BMP data, and a BMP renamed to ".jpg" is still a BMP.

enum class PictureFormat { Unknown, Jpeg, Bmp, Gif, Tiff, Png };

// The format of picture data by its first bytes (a dozen are enough).
PictureFormat sniffPictureFormat(const QByteArray& head);
// The format of a file by its first bytes; Unknown when it cannot be read or
// is not a regular file (a named pipe or device is never waited for).
PictureFormat sniffPictureFormat(const QString& path);

// A short upper-case name of the format for the status bar ("JPEG", "BMP",
// "GIF", "TIFF", "PNG"); empty for Unknown.
QString pictureFormatName(PictureFormat format);

// True when the file begins with "BM", the mark of a Windows bitmap.
bool isBitmapFile(const QString& path);

// What the status bar tells about a file, read from its header only.
struct PictureFileInfo {
    PictureFormat format = PictureFormat::Unknown;
    QSize size; // as delivered by loadPicture (upright)
    int bitsPerPixel = 0; // as stored: 24 for colour JPEG, 8 for GIF, ...
    // The number of the format in the imaging kit's numbering the program was
    // designed around (see leadFileFormatName); 0 when it has none.
    int leadFormat = 0;
    // How the picture data is compressed, in a few words ("JPEG 4:2:2",
    // "LZW", "uncompressed", ...); empty when unknown.
    QString compression;
};

// Reads the header of a picture file. Throws FileError for a file that is
// missing, unreadable or not a picture the program understands.
PictureFileInfo readPictureFileInfo(const QString& path);

// The number of pages of a TIFF file or of pictures of an animated GIF; 1 for
// every other picture and for a file that cannot be read. Only the first is
// shown, edited and written.
int picturePageCount(const QString& path);

// Pictures whose header promises more pixels than this are refused unread.
inline constexpr qint64 kMaxPicturePixels = 100'000'000;

// Reads a picture decided by its content (JPEG, BMP, GIF, TIFF, PNG), turned
// upright by its EXIF orientation. A header promising more than
// kMaxPicturePixels is refused before anything is decoded. Throws FileError
// naming the file and the reason. A damaged JPEG that still gives a picture
// (a cut-off file, its missing part grey) is returned with the decoder's
// complaint in *warning (cleared otherwise), so that the caller can say so
// before anything is written back over the original.
QImage loadPicture(const QString& path, QString* warning = nullptr);

// Like loadPicture, but the picture comes out at the size that fits into
// `box` with its proportions kept (never enlarged). JPEGs are reduced while
// they are decoded, so a large photo for a fitted view costs a fraction of a
// full decode. A box that is empty loads the full picture.
QImage loadPictureFitted(const QString& path, const QSize& box, QString* warning = nullptr);

// The picture reduced to `size` (both sides no larger than the picture's) by
// averaging the area each new pixel covers, on the calling thread; alpha is
// dropped (Format_RGB32). Larger sizes are scaled smoothly by Qt.
QImage shrinkPicture(const QImage& image, const QSize& size);

// The size of `size` fitted into `box`, proportions kept, never enlarged and
// never below 1x1; `size` itself when the box is empty.
QSize fittedSize(const QSize& size, const QSize& box);

} // namespace vx
