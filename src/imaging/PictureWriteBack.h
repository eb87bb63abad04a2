#pragma once

#include "common/LanguageLiterals.h"
#include "imaging/PictureFile.h"
#include "platform/JpegIO.h"
#include "platform/PictureMetadata.h"

#include <QImage>
#include <QString>

namespace vx {

// Changing a picture the user keeps (turning it in a show, saving it from the
// editor): it is read by its content and written back in the format it has,
// with its metadata, in one step. What would be lost beyond the change (the
// rest of a cut-off picture, the further pages of a TIFF, a metadata block
// that cannot be written back) is named to the user first.

// What must be known about a picture before it is written over.
struct PictureOriginal {
    PictureFormat format = PictureFormat::Unknown;
    // The decoder's complaint about a damaged picture (a cut-off JPEG decodes
    // with its missing part grey); empty for a whole picture.
    QString damage;
    int pages = 1; // of a TIFF, or pictures of an animated GIF; only the first is read and written
    // The metadata blocks that cannot be written back (unreadable, or too
    // large for the format); the rest are kept.
    MetadataBlocks metadataNotKept;
    // Of those, the blocks of which only a part goes (an XMP packet's
    // incomplete extension); the rest of them is kept.
    MetadataBlocks metadataNotKeptInPart;
    bool transparent = false; // some pixel is not fully opaque
    int bitsPerChannel = 8; // 16 for a PNG or TIFF of 16 bits per colour channel, 32 for floating point
};

// Reads the picture, upright, and what a write-back must know about it.
// Throws FileError naming the file and the reason.
QImage loadPictureForChange(const QString& path, PictureOriginal* original);

// Writes the picture over path in the format the file holds now, decided by
// its content: JPEG (4:2:2 at `quality`), PNG, TIFF with LZW, BMP or GIF; the
// lossless formats keep every pixel (GIF: of a picture of at most 256
// colours) and its transparency as far as transparencyLoss says (a BMP with
// transparency is written in 32 bits with an alpha mask, one without in 24
// bits). The file's EXIF block
// (orientation 1, the new pixel dimensions), XMP, IPTC, colour profile and
// comment are kept where the format holds them, except the blocks in
// `leftOut` (those the user agreed to lose). The new file replaces the old
// one in one step through a temporary file; on failure FileError is thrown
// and the file is as it was.
void writePictureBack(
    const QImage& picture, const QString& path, JpegQualityFactor quality, MetadataBlocks leftOut = {});

// What writing a picture back in a format does to its transparency.
enum class TransparencyLoss {
    None, // kept as it is (or the picture has none)
    Levels, // GIF: a partly see-through pixel becomes see-through or opaque
    All, // JPEG: every pixel becomes opaque
};

// PNG, TIFF and BMP keep every level of transparency, GIF see-through and
// opaque pixels, JPEG none.
TransparencyLoss transparencyLoss(const QImage& picture, PictureFormat format);

// Shown when a damaged picture is opened: the file and what is wrong with it.
// Empty when the picture is whole. `language` is a language identifier.
QString damagedPictureText(const QString& language, const QString& path, const PictureOriginal& original);

// Asks the user before a picture that is damaged or has further pages is
// written over (each a Yes/No question naming the file, with `caption`);
// true when nothing needs asking or every answer was Yes.
bool confirmWriteBack(
    const QString& language, const QString& caption, const QString& path, const PictureOriginal& original);

// The start of a question about a metadata block that cannot be written back,
// naming the block and the file ("The XMP block of IMG_0042.jpg cannot be
// written back"), or only its part that cannot (`inPart`: "The extended part
// of the XMP block of ..."); the caller's words finish it.
QString metadataNotKeptText(
    const QString& language, MetadataBlock block, const QString& path, bool inPart = false);

// Asks for each block of original.metadataNotKept whether to go on without it:
// metadataNotKeptText followed by `goOnWithout` (": turn the picture without
// it?"), a Yes/No question with `caption`. True when nothing needs asking or
// every answer was Yes.
bool confirmMetadataLoss(const QString& language, const QString& caption, const QString& path,
    const PictureOriginal& original, const LanguageLiterals& goOnWithout);

} // namespace vx
