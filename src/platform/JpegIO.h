#pragma once

#include "common/AtomicFile.h"
#include "platform/PictureOrientation.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace vx {

// JPEG writing and scaled reading through libjpeg-turbo, so that chroma
// subsampling and DCT scaling are chosen explicitly. Every failure is thrown
// as a FileError naming the file and the reason; nothing here shows a message.

// The values follow libjpeg-turbo's own numbering of the subsampling kinds.
enum class JpegSubsampling { S444, S422, S420, Grey, S440, S411 };

enum class JpegColourSpace { Rgb, YCbCr, Grey, Cmyk, Ycck };

// The reduction the decoder applies while decoding (1/n of each side).
enum class JpegScale { Full = 1, Half = 2, Quarter = 4, Eighth = 8 };

// The imaging kit the program was designed around took a "quality factor"
// where smaller means better; the program only ever uses two of them.
enum class JpegQualityFactor { Factor2 = 2, Factor4 = 4 };

constexpr int jpegQuality(JpegQualityFactor factor)
{
    return factor == JpegQualityFactor::Factor2 ? 98 : 95;
}

// Pictures whose header promises more pixels than this are refused unread: a
// few hundred bytes could otherwise demand gigabytes of memory.
inline constexpr qint64 kMaxJpegPixels = 100'000'000;
// Throws FileError when a picture of `size` is larger than kMaxJpegPixels.
void refuseOversizedPicture(const QSize& size, const QString& path);

struct JpegHeader {
    int width = 0; // as stored, before the orientation is applied
    int height = 0;
    JpegSubsampling subsampling = JpegSubsampling::S444;
    JpegColourSpace colourSpace = JpegColourSpace::YCbCr;
    int orientation = 1; // the EXIF orientation, 1..8 (1 when the file has none)

    QSize size() const { return { width, height }; }
    // The size of the decoded picture: width and height swap for the
    // orientations that turn it by a quarter. What layouts and the picture
    // information must use.
    QSize uprightSize() const { return vx::uprightSize(size(), orientation); }
};

// Compresses a picture (24-bit colour, alpha ignored). The quality is clamped
// to 1..100. Throws FileError (with an empty path) when the encoder fails.
QByteArray encodeJpeg(const QImage& image, int quality, JpegSubsampling subsampling = JpegSubsampling::S422);

// Writes a JPEG file through a temporary file in the same folder that is then
// renamed, so a failure never leaves a half-written file under the final name
// and an existing file stays as it was.
// Thumbnails and other files that can be made again pass Durability::Replaceable.
void writeJpeg(const QImage& image, const QString& path, int quality,
    JpegSubsampling subsampling = JpegSubsampling::S422, Durability durability = Durability::Durable);

// Reads the size, the sampling and the EXIF orientation of a JPEG without
// decoding its image data.
JpegHeader readJpegHeader(const QString& path);
JpegHeader readJpegHeader(const QByteArray& jpeg);

// The size the decoder delivers at a scale: each side divided and rounded up.
QSize scaledJpegSize(const QSize& size, JpegScale scale);

// The strongest reduction (1/8, 1/4, 1/2, else full size) whose result still
// covers minWidth x minHeight; pictures smaller than that are decoded in full.
JpegScale chooseScaleToCover(int width, int height, int minWidth, int minHeight);

// Decodes to Format_RGB32 at the given scale, turned upright by the picture's
// EXIF orientation (after the reduction, so a scaled picture of orientation 6
// is scaledJpegSize(size()) with its sides swapped). Greyscale and CMYK
// pictures come out as RGB. Damaged data that still yields a picture (a
// truncated file, whose missing part the decoder fills in grey) is returned
// with the decoder's complaint in *warning; anything that yields no picture
// throws FileError.
QImage decodeJpeg(const QString& path, JpegScale scale = JpegScale::Full, QString* warning = nullptr);
QImage decodeJpeg(const QByteArray& jpeg, JpegScale scale = JpegScale::Full, QString* warning = nullptr);

// Decodes at the strongest reduction that still covers minWidth x minHeight
// (both meant upright, like the picture delivered); the file is read once.
// This is the thumbnail decode: at 1/8 each pixel is its 8x8 block's average
// read straight from the compressed data, which for grey pictures and colour
// stored at full or half width is exactly what decodeJpeg makes at 1/8;
// colour stored at half width and height is the average of its 16x16 block
// (decodeJpeg interpolates within it). Damage is reported as decodeJpeg
// reports it.
QImage decodeJpegToCover(const QString& path, int minWidth, int minHeight, QString* warning = nullptr);

// Decodes at the strongest of the decoder's finer reductions (7/8, 6/8, ...
// 1/8 of each side, rounded up) whose upright result still covers minWidth x
// minHeight; pictures smaller than that are decoded in full. For fitting a
// photo to a view: less to decode and less to scale than at the next power of
// two. Orientation and damage as decodeJpeg.
QImage decodeJpegCovering(const QByteArray& jpeg, int minWidth, int minHeight, QString* warning = nullptr);

} // namespace vx
