#pragma once

#include <QByteArray>
#include <QFlags>
#include <QList>
#include <QSize>
#include <QString>

namespace vx {

// The metadata a picture file carries beside its pixels, in blocks that are
// each written back whole or, when the user agrees, left out whole.
enum class MetadataBlock {
    Exif = 0x01,
    Xmp = 0x02,
    Iptc = 0x04,
    // The ICC profile; in a PNG also the chunks that name its colours
    // (sRGB, gamma, chromaticities).
    ColourProfile = 0x08,
    Comment = 0x10, // the comments of a JPEG, the texts of a PNG (author, title, ...)
    // Metadata whose blocks cannot even be told apart (the tags of a TIFF
    // that cannot be read).
    Unsorted = 0x20,
};
Q_DECLARE_FLAGS(MetadataBlocks, MetadataBlock)
Q_DECLARE_OPERATORS_FOR_FLAGS(MetadataBlocks)

// Every block, in the order they are named to the user.
QList<MetadataBlock> metadataBlockList(MetadataBlocks blocks);

// The blocks of the picture file `source` that cannot be written into new
// picture data of the format of `sample` (a small picture, `sampleSize`
// pixels, encoded the way a write-back encodes): a block that cannot be read
// (an EXIF block of garbage, an XMP packet that is not XML) or one the new
// data cannot hold (an EXIF block that would no longer fit into a JPEG
// segment). Empty when everything can be kept or the file cannot be read at
// all (writing then fails with the reason). `onlyInPart` receives those of
// them of which only a part goes when they are left out: an XMP packet whose
// extension is incomplete keeps its main packet.
MetadataBlocks metadataBlocksNotKept(const QString& source, const QByteArray& sample, const QSize& sampleSize,
    MetadataBlocks* onlyInPart = nullptr);

// The encoded picture (JPEG, PNG or TIFF data, written from upright pixels of
// `size`) with the metadata of the picture file `source` it replaces: the
// EXIF block (without the embedded preview and without the tags describing
// how the source stored its pixels; orientation 1, pixel dimensions `size`;
// a PNG's in an eXIf chunk where the source had one), XMP (a JPEG's too
// large for one segment written as extended XMP), IPTC (a JPEG's Photoshop
// block and a PNG's IPTC text as they were, without a Photoshop preview of
// the old pixels), the colour profile (a PNG's in a chunk any PNG reader
// takes, beside its other colour chunks in their order) and the comments (a
// JPEG's, a PNG's texts) byte for byte. The blocks in `leftOut` are left out
// (of an XMP packet with an incomplete extension, only the extension).
// `encoded` itself when the source carries none of them or the new data's
// format holds none (BMP, GIF). Throws FileError naming the source when a
// block not left out cannot be put into the new data whole; nothing is ever
// dropped unasked.
QByteArray withPictureMetadata(
    const QString& source, const QByteArray& encoded, const QSize& size, MetadataBlocks leftOut = {});

} // namespace vx
