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
// data cannot hold. Empty when everything can be kept or the file cannot be
// read at all (writing then fails with the reason).
MetadataBlocks metadataBlocksNotKept(
    const QString& source, const QByteArray& sample, const QSize& sampleSize);

// The encoded picture (JPEG, PNG or TIFF data, written from upright pixels of
// `size`) with the metadata of the picture file `source` it replaces: the
// EXIF block (without the embedded preview and without the tags describing
// how the source stored its pixels; orientation 1, pixel dimensions `size`),
// XMP (a JPEG's too large for one segment written as extended XMP), IPTC, the
// colour profile (a PNG's in a chunk any PNG reader takes) and the comments
// (a JPEG's, a PNG's texts) byte for byte. The blocks in `leftOut` are left out. `encoded` itself when the
// source carries none of them or the new data's format holds none (BMP,
// GIF). Throws FileError naming the source when a block not left out cannot
// be put into the new data; nothing is ever dropped unasked.
QByteArray withPictureMetadata(
    const QString& source, const QByteArray& encoded, const QSize& size, MetadataBlocks leftOut = {});

} // namespace vx
