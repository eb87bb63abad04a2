#pragma once

#include "common/AtomicFile.h"
#include "platform/JpegIO.h"

#include <QByteArray>
#include <QImage>
#include <QString>

namespace vx {

// Writing pictures in the formats the editor saves. Every file is written
// through a temporary file in the same folder that is then renamed, so a
// failure never leaves a half-written file under the final name and an
// existing file stays as it was. Failures are thrown as FileError with the
// file and the reason.

enum class SaveFormat {
    Jpeg422, // JPEG, colour sampled 4:2:2, 24 bits per pixel
    TiffLzw, // TIFF with LZW compression, 24 bits per pixel (32 with transparency)
    Gif8, // GIF of one picture with at most 256 colours, one of them transparent where the picture has it
    Bmp24, // Windows bitmap, 24 bits per pixel
    Bmp32, // Windows bitmap, 32 bits per pixel, with the picture's transparency
    Png, // PNG, lossless, with the picture's transparency
};

// The encoded bytes of a picture. A null picture throws FileError (empty path).
// The JPEG quality is that of the factor (2 -> 98, 4 -> 95); the other
// formats ignore it.
QByteArray encodePicture(
    const QImage& image, SaveFormat format, JpegQualityFactor quality = JpegQualityFactor::Factor4);

// The individual encoders behind encodePicture.
QByteArray encodeTiffLzw(const QImage& image);
// Pictures of at most 256 colours keep them exactly; others get a palette of
// 256 colours chosen for the picture. Transparency is kept as GIF holds it,
// one transparent colour: a pixel less than half opaque (alpha below 128)
// becomes see-through, any other is written opaque in its own colour. A
// picture without such pixels is written without a transparent colour.
QByteArray encodeGif8(const QImage& image);
QByteArray encodeBmp(const QImage& image, int bitsPerPixel); // 24 or 32
QByteArray encodePng(const QImage& image);

// Writes the picture to path in the given format.
void savePicture(const QImage& image, const QString& path, SaveFormat format,
    JpegQualityFactor quality = JpegQualityFactor::Factor4, Durability durability = Durability::Durable);

// The format a file of this name is saved in, by its extension (case
// ignored): ".jpg"/".jpeg" JPEG 4:2:2, ".tif"/".tiff" TIFF LZW, ".gif" GIF,
// ".bmp" BMP 24 bits. False for any other extension.
bool saveFormatForName(const QString& path, SaveFormat* format);

// Writes the picture in the format of path's own extension (saveFormatForName).
// A name the program cannot write throws FileError without touching anything.
void savePictureByExtension(const QImage& image, const QString& path,
    JpegQualityFactor quality = JpegQualityFactor::Factor4, Durability durability = Durability::Durable);

} // namespace vx
