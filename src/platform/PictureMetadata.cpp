#include "platform/PictureMetadata.h"

#include "common/AtomicFile.h"
#include "common/FileError.h"
#include "platform/Exiv2Support.h"
#include "platform/JpegSegments.h"

#include <QCryptographicHash>
#include <QtEndian>

#include <exiv2/exiv2.hpp>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace vx {

namespace {

// ---- JPEG segments ------------------------------------------------------

constexpr uchar kApp0 = 0xE0;
constexpr uchar kApp1 = 0xE1;
constexpr uchar kApp2 = 0xE2;
constexpr uchar kApp13 = 0xED;
constexpr uchar kCom = 0xFE;

const QByteArray kSoiBytes("\xFF\xD8", 2);
const QByteArray kEoiBytes("\xFF\xD9", 2);
const QByteArray kExifId("Exif\0\0", 6);
const QByteArray kXmpId("http://ns.adobe.com/xap/1.0/\0", 29);
const QByteArray kXmpExtensionId("http://ns.adobe.com/xmp/extension/\0", 35);
const QByteArray kIccId("ICC_PROFILE\0", 12);
const QByteArray kPhotoshopId("Photoshop 3.0\0", 14);

// A segment's length field counts itself.
constexpr qsizetype kMostSegmentPayload = 0xFFFF - 2;
constexpr qsizetype kMostXmpPacket = kMostSegmentPayload - 29;
// The part of extended XMP each further segment carries, as Adobe's writers cut it.
constexpr qsizetype kExtensionChunk = 65400;
// An extended XMP claiming more than this is not believed.
constexpr quint32 kMostExtendedXmp = 64 * 1024 * 1024;

bool isJpeg(const QByteArray& data)
{
    return data.size() >= 3 && data.startsWith(kSoiBytes) && uchar(data[2]) == 0xFF;
}

bool isPng(const QByteArray& data)
{
    return data.startsWith("\x89PNG\r\n\x1a\n");
}

bool isTiff(const QByteArray& data)
{
    return data.startsWith(QByteArray("II*\0", 4)) || data.startsWith(QByteArray("MM\0*", 4));
}

quint32 be32At(const QByteArray& data, qsizetype at)
{
    return qFromBigEndian<quint32>(data.constData() + at);
}

QByteArray be32Bytes(quint32 value)
{
    QByteArray out(4, Qt::Uninitialized);
    qToBigEndian(value, out.data());
    return out;
}

struct JpegSegment {
    uchar marker = 0;
    qsizetype end = 0; // offset just after the segment
    QByteArray payload;
};

// The segments of a JPEG before its picture data.
std::vector<JpegSegment> jpegHeaderSegments(const QByteArray& jpeg)
{
    std::vector<JpegSegment> segments;
    forEachJpegHeaderSegment(jpeg, [&](uchar marker, QByteArrayView payload, qsizetype end) {
        segments.push_back({ marker, end, payload.toByteArray() });
        return true;
    });
    return segments;
}

QByteArray jpegSegment(uchar marker, const QByteArray& payload)
{
    QByteArray out;
    out.reserve(payload.size() + 4);
    out.append(char(0xFF));
    out.append(char(marker));
    out.append(char((payload.size() + 2) >> 8));
    out.append(char((payload.size() + 2) & 0xFF));
    out.append(payload);
    return out;
}

std::optional<MetadataBlock> jpegBlockOf(const JpegSegment& segment)
{
    if (segment.marker == kApp1 && segment.payload.startsWith(kExifId)) {
        return MetadataBlock::Exif;
    }
    if (segment.marker == kApp1 && segment.payload.startsWith(kXmpId)) {
        return MetadataBlock::Xmp;
    }
    if (segment.marker == kApp2 && segment.payload.startsWith(kIccId)) {
        return MetadataBlock::ColourProfile;
    }
    if (segment.marker == kApp13 && segment.payload.startsWith(kPhotoshopId)) {
        return MetadataBlock::Iptc;
    }
    if (segment.marker == kCom) {
        return MetadataBlock::Comment;
    }
    return std::nullopt;
}

bool isXmpExtension(const JpegSegment& segment)
{
    return segment.marker == kApp1 && segment.payload.startsWith(kXmpExtensionId);
}

// The JPEG with `segments` (whole segments) put after its leading JFIF and
// EXIF segments, where readers look for XMP.
QByteArray withJpegSegments(const QByteArray& jpeg, const QByteArray& segments)
{
    qsizetype at = 2;
    for (const JpegSegment& segment : jpegHeaderSegments(jpeg)) {
        if (segment.marker != kApp0 && !(segment.marker == kApp1 && segment.payload.startsWith(kExifId))) {
            break;
        }
        at = segment.end;
    }
    return jpeg.left(at) + segments + jpeg.mid(at);
}

// ---- PNG chunks -----------------------------------------------------------

struct PngChunk {
    QByteArray type;
    QByteArray data;
    qsizetype start = 0; // of its length field
    qsizetype end = 0; // just after its check sum
};

std::vector<PngChunk> pngChunks(const QByteArray& png)
{
    std::vector<PngChunk> chunks;
    qsizetype at = 8;
    while (at + 12 <= png.size()) {
        const quint32 length = be32At(png, at);
        if (length > quint32(png.size() - at - 12)) {
            break;
        }
        chunks.push_back({ png.mid(at + 4, 4), png.mid(at + 8, qsizetype(length)), at, at + 12 + length });
        at += 12 + qsizetype(length);
        if (chunks.back().type == "IEND") {
            break;
        }
    }
    return chunks;
}

QByteArray pngChunk(const QByteArray& type, const QByteArray& data)
{
    const QByteArray body = type + data;
    const uLong crc
        = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()));
    return be32Bytes(quint32(data.size())) + body + be32Bytes(quint32(crc));
}

// The chunks that say how a PNG's pixel values are meant as colours.
bool isPngColourChunk(const QByteArray& type)
{
    return type == "iCCP" || type == "sRGB" || type == "gAMA" || type == "cHRM" || type == "cICP";
}

bool isPngTextChunk(const QByteArray& type)
{
    return type == "tEXt" || type == "zTXt" || type == "iTXt";
}

// What a PNG text holds, by its keyword: the EXIF and XMP texts Exiv2 reads
// and writes anew, the IPTC text carried as it is (the program never changes
// IPTC), and every other text (a title, Photoshop resources ImageMagick
// keeps as "Raw profile type 8bim", ...), also carried as it is.
enum class PngText { Exif, Xmp, Iptc, Other };

PngText pngTextKind(const PngChunk& chunk)
{
    const QByteArray keyword = chunk.data.left(chunk.data.indexOf('\0'));
    if (keyword == "Raw profile type exif" || keyword == "Raw profile type APP1") {
        return PngText::Exif;
    }
    if (keyword == "XML:com.adobe.xmp" || keyword == "Raw profile type xmp") {
        return PngText::Xmp;
    }
    return keyword == "Raw profile type iptc" ? PngText::Iptc : PngText::Other;
}

// The PNG without the chunks the source's take the place of: colours, texts and EXIF.
QByteArray withoutPngColourAndTexts(const QByteArray& png)
{
    QByteArray out = png.left(8);
    qsizetype copied = 8;
    for (const PngChunk& chunk : pngChunks(png)) {
        if (isPngColourChunk(chunk.type) || isPngTextChunk(chunk.type) || chunk.type == "eXIf") {
            out.append(png.mid(copied, chunk.start - copied));
            copied = chunk.end;
        }
    }
    return out + png.mid(copied);
}

// A profile's name as a PNG keyword must be 1 to 79 printable Latin-1
// characters without leading, trailing or doubled spaces; readers refuse the
// chunk otherwise.
bool isPngKeyword(const QByteArray& name)
{
    if (name.isEmpty() || name.size() > 79 || name.startsWith(' ') || name.endsWith(' ')
        || name.contains("  ")) {
        return false;
    }
    return std::all_of(name.begin(), name.end(), [](char c) {
        const auto u = uchar(c);
        return (u >= 32 && u <= 126) || u >= 161;
    });
}

QByteArray zlibCompressed(const QByteArray& data)
{
    uLongf size = compressBound(uLong(data.size()));
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size,
            reinterpret_cast<const Bytef*>(data.constData()), uLong(data.size()), Z_BEST_COMPRESSION)
        != Z_OK) {
        throw std::runtime_error("the colour profile cannot be compressed");
    }
    out.truncate(qsizetype(size));
    return out;
}

// A zlib stream unpacked; nullopt when it is damaged or unpacks to more than `most` bytes.
std::optional<QByteArray> zlibUnpacked(const QByteArray& data, qsizetype most)
{
    z_stream stream {};
    if (inflateInit(&stream) != Z_OK) {
        return std::nullopt;
    }
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = uInt(data.size());
    QByteArray out;
    char buffer[16384];
    int status = Z_OK;
    while (status == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        status = inflate(&stream, Z_NO_FLUSH);
        out.append(buffer, qsizetype(sizeof buffer - stream.avail_out));
        if (out.size() > most) {
            break;
        }
    }
    inflateEnd(&stream);
    return status == Z_STREAM_END ? std::optional<QByteArray>(out) : std::nullopt;
}

// ---- what a source file holds -----------------------------------------------

struct SourceMetadata {
    Exiv2::ExifData exif;
    Exiv2::ByteOrder exifByteOrder = Exiv2::littleEndian;
    bool exifInPngChunk = false; // a PNG's EXIF block stood in an eXIf chunk
    Exiv2::XmpData xmp;
    Exiv2::IptcData iptc; // a TIFF's, written anew
    QList<QByteArray> photoshopBlocks; // a JPEG's APP13 segments (IPTC among other resources), as they were
    QByteArray pngIptcTexts; // a PNG's IPTC texts, whole, as they were
    QByteArray icc;
    QByteArray iccName; // a PNG's name of its profile
    QByteArray colourChunks; // a PNG's other colour chunks, whole, in their order
    qsizetype iccAt = 0; // where among colourChunks the PNG's profile stood
    QList<QByteArray> jpegComments; // a JPEG's, as they were
    QByteArray pngTexts; // a PNG's text chunks besides those of EXIF, IPTC and XMP, whole, as they were
    MetadataBlocks unreadable;
    // Of the unreadable blocks, those of which only a part cannot be read and
    // goes when they are left out: the extension of an XMP packet.
    MetadataBlocks unreadableInPart;
    std::string whyUnreadable;

    MetadataBlocks present() const
    {
        MetadataBlocks blocks = unreadable;
        blocks.setFlag(MetadataBlock::Exif, blocks.testFlag(MetadataBlock::Exif) || !exif.empty());
        blocks.setFlag(MetadataBlock::Xmp, blocks.testFlag(MetadataBlock::Xmp) || !xmp.empty());
        blocks.setFlag(MetadataBlock::Iptc,
            blocks.testFlag(MetadataBlock::Iptc) || !iptc.empty() || !photoshopBlocks.isEmpty()
                || !pngIptcTexts.isEmpty());
        blocks.setFlag(MetadataBlock::ColourProfile,
            blocks.testFlag(MetadataBlock::ColourProfile) || !icc.isEmpty() || !colourChunks.isEmpty());
        blocks.setFlag(MetadataBlock::Comment,
            blocks.testFlag(MetadataBlock::Comment) || !jpegComments.isEmpty() || !pngTexts.isEmpty());
        return blocks;
    }

    void leaveOut(MetadataBlocks blocks)
    {
        if (blocks.testFlag(MetadataBlock::Exif)) {
            exif.clear();
        }
        if (blocks.testFlag(MetadataBlock::Xmp) && !unreadableInPart.testFlag(MetadataBlock::Xmp)) {
            xmp.clear();
        }
        if (blocks.testFlag(MetadataBlock::Iptc)) {
            iptc.clear();
            photoshopBlocks.clear();
            pngIptcTexts.clear();
        }
        if (blocks.testFlag(MetadataBlock::ColourProfile)) {
            icc.clear();
            colourChunks.clear();
        }
        if (blocks.testFlag(MetadataBlock::Comment)) {
            jpegComments.clear();
            pngTexts.clear();
        }
        unreadable &= ~blocks;
        unreadableInPart &= ~blocks;
    }

    void markUnreadable(MetadataBlock block, const std::string& why)
    {
        unreadable |= block;
        if (whyUnreadable.empty()) {
            whyUnreadable = why;
        }
    }
};

QString blockWords(MetadataBlock block)
{
    switch (block) {
    case MetadataBlock::Exif:
        return QStringLiteral("EXIF block");
    case MetadataBlock::Xmp:
        return QStringLiteral("XMP block");
    case MetadataBlock::Iptc:
        return QStringLiteral("IPTC block");
    case MetadataBlock::ColourProfile:
        return QStringLiteral("colour profile");
    case MetadataBlock::Comment:
        return QStringLiteral("comment");
    case MetadataBlock::Unsorted:
        break;
    }
    return QStringLiteral("metadata");
}

// Exiv2 reading from memory; `data` must outlive the image.
Exiv2::Image::AutoPtr openData(const QByteArray& data)
{
    ensureExiv2Ready();
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(
        reinterpret_cast<const Exiv2::byte*>(data.constData()), long(data.size()));
    if (!image.get()) {
        throw std::runtime_error("unknown picture format");
    }
    return image;
}

bool xmpDecodes(const std::string& packet)
{
    Exiv2::XmpData ignored;
    return Exiv2::XmpParser::decode(ignored, packet) == 0;
}

void takeMetadata(Exiv2::Image& image, SourceMetadata& out)
{
    out.exif = image.exifData();
    if (image.byteOrder() != Exiv2::invalidByteOrder) {
        out.exifByteOrder = image.byteOrder();
    }
    out.xmp = image.xmpData();
    out.iptc = image.iptcData();
    if (image.iccProfileDefined()) {
        const Exiv2::DataBuf* icc = image.iccProfile();
        out.icc = QByteArray(reinterpret_cast<const char*>(icc->pData_), qsizetype(icc->size_));
    }
    // Exiv2 only warns about an XMP packet that is not XML, and reads nothing.
    if (out.xmp.empty() && !image.xmpPacket().empty() && !xmpDecodes(image.xmpPacket())) {
        out.markUnreadable(MetadataBlock::Xmp, "the XMP packet is not well-formed XML");
    }
}

// The rest of an XMP packet that was too large for one JPEG segment, from the
// further segments that carry it, joined into the packet's properties.
void readExtendedXmp(const std::vector<JpegSegment>& segments, SourceMetadata& out)
{
    const auto note = out.xmp.findKey(Exiv2::XmpKey("Xmp.xmpNote.HasExtendedXMP"));
    if (note == out.xmp.end()) {
        return;
    }
    const QByteArray guid = QByteArray::fromStdString(note->toString());
    QByteArray whole;
    std::map<quint32, qsizetype> pieces; // offset -> size
    bool seen = false;
    bool damaged = false;
    for (const JpegSegment& segment : segments) {
        if (!isXmpExtension(segment)) {
            continue;
        }
        const QByteArray part = segment.payload.mid(kXmpExtensionId.size());
        if (part.size() < 40 || part.left(32) != guid) {
            continue; // another packet's, left by some tool: not this file's metadata
        }
        const quint32 length = be32At(part, 32);
        const quint32 offset = be32At(part, 36);
        const QByteArray data = part.mid(40);
        if (!seen) {
            seen = true;
            if (length == 0 || length > kMostExtendedXmp) {
                damaged = true;
                break;
            }
            whole = QByteArray(qsizetype(length), '\0');
        }
        if (qsizetype(length) != whole.size() || qsizetype(offset) + data.size() > whole.size()) {
            damaged = true;
            break;
        }
        whole.replace(qsizetype(offset), data.size(), data);
        pieces[offset] = data.size();
    }
    if (!seen) {
        return; // nothing of it is in the file any more: the packet stays as it is
    }
    qsizetype covered = 0;
    for (const auto& [offset, size] : pieces) {
        if (qsizetype(offset) > covered) {
            break;
        }
        covered = std::max(covered, qsizetype(offset) + size);
    }
    Exiv2::XmpData extension;
    if (damaged || covered != whole.size() || Exiv2::XmpParser::decode(extension, whole.toStdString()) != 0) {
        // The main packet is readable and stays; only the extension cannot be
        // carried, and the note pointing to it would then point nowhere.
        out.xmp.erase(out.xmp.findKey(Exiv2::XmpKey("Xmp.xmpNote.HasExtendedXMP")));
        out.markUnreadable(MetadataBlock::Xmp, "the extended part of the XMP packet is missing or damaged");
        out.unreadableInPart |= MetadataBlock::Xmp;
        return;
    }
    for (const Exiv2::Xmpdatum& datum : extension) {
        if (out.xmp.findKey(Exiv2::XmpKey(datum.key())) == out.xmp.end()) {
            out.xmp.add(datum);
        }
    }
    out.xmp.erase(out.xmp.findKey(Exiv2::XmpKey("Xmp.xmpNote.HasExtendedXMP")));
}

// Reads the metadata Exiv2 takes from a file's pieces (JPEG segments, PNG
// chunks), each kind of block first on its own in a small file of the same
// format (`head` + its pieces + `tail`), so that one Exiv2 gives up on (it
// gives up on the whole file for an EXIF block of garbage) leaves the others
// readable; then the readable ones together.
void readBlocksApart(const std::vector<std::pair<MetadataBlock, QByteArray>>& pieces, const QByteArray& head,
    const QByteArray& tail, SourceMetadata& out)
{
    MetadataBlocks readable;
    for (const MetadataBlock block : { MetadataBlock::Exif, MetadataBlock::Xmp }) {
        QByteArray probe = head;
        for (const auto& [kind, bytes] : pieces) {
            if (kind == block) {
                probe += bytes;
            }
        }
        if (probe.size() == head.size()) {
            continue;
        }
        probe += tail;
        try {
            Exiv2::Image::AutoPtr image = openData(probe);
            image->readMetadata();
            SourceMetadata alone;
            takeMetadata(*image, alone);
            if (alone.unreadable.toInt() != 0) {
                throw std::runtime_error(alone.whyUnreadable);
            }
            readable |= block;
        } catch (const std::exception& error) {
            out.markUnreadable(block, error.what());
        }
    }
    QByteArray clean = head;
    for (const auto& [kind, bytes] : pieces) {
        if (readable.testFlag(kind)) {
            clean += bytes;
        }
    }
    clean += tail;
    Exiv2::Image::AutoPtr image = openData(clean);
    image->readMetadata();
    takeMetadata(*image, out);
}

// A JPEG's colour profile from its numbered APP2 pieces, joined by their
// numbers as readers join them (a tool may have stored them out of order).
// nullopt when the pieces do not make one profile: a number missing or
// twice, counts that differ, or a size that is not the one the profile
// states.
std::optional<QByteArray> joinedJpegProfile(const std::vector<JpegSegment>& segments)
{
    std::map<int, QByteArray> pieces;
    int count = -1;
    for (const JpegSegment& segment : segments) {
        if (jpegBlockOf(segment) != MetadataBlock::ColourProfile) {
            continue;
        }
        if (segment.payload.size() < kIccId.size() + 2) {
            return std::nullopt;
        }
        const int number = uchar(segment.payload[kIccId.size()]);
        const int of = uchar(segment.payload[kIccId.size() + 1]);
        if (number < 1 || number > of || (count >= 0 && of != count) || pieces.count(number)) {
            return std::nullopt;
        }
        count = of;
        pieces[number] = segment.payload.mid(kIccId.size() + 2);
    }
    if (count < 0 || int(pieces.size()) != count) {
        return std::nullopt;
    }
    QByteArray profile;
    for (const auto& [number, piece] : pieces) {
        profile += piece;
    }
    if (profile.size() < 4 || be32At(profile, 0) != quint32(profile.size())) {
        return std::nullopt;
    }
    return profile;
}

// A Photoshop block (an APP13 payload) without the previews it holds of the
// old pixels (resources 1033 and 1036), every other resource byte for byte;
// the block as it was when its resources cannot be told apart (a resource
// continued in a further segment, an old kind of block). Empty when nothing
// but previews was in it.
QByteArray photoshopWithoutPreview(const QByteArray& payload)
{
    QByteArray out = kPhotoshopId;
    bool any = false;
    qint64 at = kPhotoshopId.size();
    while (at < payload.size()) {
        if (at + 7 > payload.size() || payload.mid(at, 4) != "8BIM") {
            return payload;
        }
        const quint16 id = qFromBigEndian<quint16>(payload.constData() + at + 4);
        const qint64 sizeAt = at + 6 + ((uchar(payload[at + 6]) + 2) & ~1); // the name, padded to even
        if (sizeAt + 4 > payload.size()) {
            return payload;
        }
        const qint64 size = be32At(payload, sizeAt);
        qint64 end = sizeAt + 4 + size + (size & 1);
        if (end > payload.size()) {
            if (sizeAt + 4 + size != payload.size()) {
                return payload;
            }
            end = payload.size(); // the last resource without its padding byte
        }
        if (id != 1033 && id != 1036) {
            out += payload.mid(at, end - at);
            any = true;
        }
        at = end;
    }
    return any ? out : QByteArray();
}

// A JPEG's blocks: EXIF and XMP read by Exiv2 each on its own, the colour
// profile joined by ourselves, the Photoshop block (which holds the IPTC)
// and the comments carried as they are.
void readJpegMetadata(const QByteArray& jpeg, SourceMetadata& out)
{
    const std::vector<JpegSegment> segments = jpegHeaderSegments(jpeg);
    std::vector<std::pair<MetadataBlock, QByteArray>> pieces;
    bool profile = false;
    for (const JpegSegment& segment : segments) {
        const std::optional<MetadataBlock> block = jpegBlockOf(segment);
        if (block == MetadataBlock::Exif || block == MetadataBlock::Xmp) {
            pieces.emplace_back(*block, jpegSegment(segment.marker, segment.payload));
        } else if (block == MetadataBlock::Comment) {
            out.jpegComments << segment.payload;
        } else if (block == MetadataBlock::Iptc) {
            if (const QByteArray kept = photoshopWithoutPreview(segment.payload); !kept.isEmpty()) {
                out.photoshopBlocks << kept;
            }
        } else if (block == MetadataBlock::ColourProfile) {
            profile = true;
        }
    }
    readBlocksApart(pieces, kSoiBytes, kEoiBytes, out);
    readExtendedXmp(segments, out);
    if (profile) {
        if (const std::optional<QByteArray> joined = joinedJpegProfile(segments)) {
            out.icc = *joined;
        } else {
            out.markUnreadable(
                MetadataBlock::ColourProfile, "the colour profile's pieces do not fit together");
        }
    }
}

// A PNG's blocks: EXIF (in an eXIf chunk or a text) and XMP read by Exiv2
// each on its own; the colour chunks and the other texts read by ourselves,
// as Exiv2 forgets the profile's name and keeps only one text.
void readPngMetadata(const QByteArray& png, SourceMetadata& out)
{
    const std::vector<PngChunk> chunks = pngChunks(png);
    std::vector<std::pair<MetadataBlock, QByteArray>> pieces;
    QByteArray head = png.left(8);
    for (const PngChunk& chunk : chunks) {
        const QByteArray whole = pngChunk(chunk.type, chunk.data);
        if (chunk.type == "IHDR") {
            head += whole;
        } else if (chunk.type == "eXIf") {
            out.exifInPngChunk = true;
            pieces.emplace_back(MetadataBlock::Exif, whole);
        } else if (isPngTextChunk(chunk.type)) {
            switch (pngTextKind(chunk)) {
            case PngText::Exif:
                pieces.emplace_back(MetadataBlock::Exif, whole);
                break;
            case PngText::Xmp:
                pieces.emplace_back(MetadataBlock::Xmp, whole);
                break;
            case PngText::Iptc:
                out.pngIptcTexts += whole;
                break;
            case PngText::Other:
                out.pngTexts += whole;
                break;
            }
        } else if (chunk.type == "iCCP") {
            const qsizetype zero = chunk.data.indexOf('\0');
            std::optional<QByteArray> profile;
            if (zero >= 0 && zero + 2 <= chunk.data.size() && chunk.data[zero + 1] == '\0') {
                profile = zlibUnpacked(chunk.data.mid(zero + 2), 64 * 1024 * 1024);
            }
            if (!profile || profile->isEmpty()) {
                out.markUnreadable(MetadataBlock::ColourProfile, "the colour profile is damaged");
                continue;
            }
            out.icc = *profile;
            out.iccName = chunk.data.left(zero);
            out.iccAt = out.colourChunks.size();
        } else if (isPngColourChunk(chunk.type)) {
            out.colourChunks += whole;
        }
    }
    readBlocksApart(pieces, head, pngChunk("IEND", {}), out);
}

SourceMetadata readSourceMetadata(const QString& path)
{
    const FileSnapshot file = readFileSnapshot(path);
    if (!file.stamp.exists) {
        throw std::runtime_error("the file is missing or not a regular file");
    }
    SourceMetadata out;
    if (isJpeg(file.bytes)) {
        readJpegMetadata(file.bytes, out);
        return out;
    }
    if (isPng(file.bytes)) {
        readPngMetadata(file.bytes, out);
        return out;
    }
    Exiv2::Image::AutoPtr image;
    try {
        image = openData(file.bytes);
    } catch (const std::exception&) {
        return out; // a kind of picture that carries none
    }
    try {
        image->readMetadata();
        takeMetadata(*image, out);
    } catch (const std::exception& error) {
        out = SourceMetadata();
        out.markUnreadable(MetadataBlock::Unsorted, error.what());
    }
    return out;
}

// ---- writing --------------------------------------------------------------

// Tags that describe how the source file stores its pixels (a TIFF keeps
// them in its first directory beside the camera's tags): they belong to the
// new file's own encoding and are never carried over.
bool isStorageTag(const Exiv2::Exifdatum& datum)
{
    static const char* const kStorage[] = { "NewSubfileType", "SubfileType", "ImageWidth", "ImageLength",
        "BitsPerSample", "Compression", "PhotometricInterpretation", "FillOrder", "StripOffsets",
        "SamplesPerPixel", "RowsPerStrip", "StripByteCounts", "PlanarConfiguration", "ColorMap", "Predictor",
        "TileWidth", "TileLength", "TileOffsets", "TileByteCounts", "SubIFDs", "ExtraSamples", "SampleFormat",
        "JPEGTables", "JPEGInterchangeFormat", "JPEGInterchangeFormatLength", "InterColorProfile" };
    const std::string group = datum.groupName();
    if (group.rfind("SubImage", 0) == 0 || (group.rfind("Image", 0) == 0 && group != "Image")
        || group == "Thumbnail") {
        return true; // further pictures of the file and their previews
    }
    if (group != "Image") {
        return false;
    }
    const std::string tag = datum.tagName();
    return std::any_of(
        std::begin(kStorage), std::end(kStorage), [&](const char* name) { return tag == name; });
}

// The photo's EXIF tags joined to those the new data has of its own, with
// the pixel dimensions of the new data: added, or only made true where the
// photo has them.
Exiv2::ExifData mergedExif(
    Exiv2::ExifData exif, const Exiv2::ExifData& own, const QSize& size, bool addDimensions)
{
    prepareForUprightCopy(exif);
    Exiv2::ExifData merged = own;
    for (const Exiv2::Exifdatum& datum : exif) {
        if (isStorageTag(datum)) {
            continue;
        }
        if (auto it = merged.findKey(Exiv2::ExifKey(datum.key())); it != merged.end()) {
            it->setValue(&datum.value());
        } else {
            merged.add(datum);
        }
    }
    for (const auto& [key, value] : { std::pair { "Exif.Photo.PixelXDimension", size.width() },
             std::pair { "Exif.Photo.PixelYDimension", size.height() } }) {
        if (addDimensions || merged.findKey(Exiv2::ExifKey(key)) != merged.end()) {
            merged[key] = uint32_t(value);
        }
    }
    return merged;
}

// The EXIF tags of `asked` that `written` lacks. Exiv2 leaves out the largest
// tags of a block that would no longer fit into 64 KB (a long description, a
// maker note) with no more than a warning, so what it wrote is read back and
// compared. The maker note's own place and byte order are Exiv2's notes, not
// tags of the block.
QStringList exifTagsLeftOut(const Exiv2::ExifData& asked, const Exiv2::ExifData& written)
{
    std::map<std::string, int> count;
    for (const Exiv2::Exifdatum& datum : written) {
        ++count[datum.key()];
    }
    QStringList missing;
    for (const Exiv2::Exifdatum& datum : asked) {
        if (datum.groupName() != "MakerNote" && --count[datum.key()] < 0) {
            missing << QString::fromStdString(datum.key());
        }
    }
    return missing;
}

[[noreturn]] void throwExifLeftOut(const QStringList& tags)
{
    throw std::runtime_error(QStringLiteral("the EXIF block is too large for the file (%1 would be left out)")
                                 .arg(tags.join(QStringLiteral(", ")))
                                 .toStdString());
}

// The EXIF block for a PNG's eXIf chunk: the TIFF data alone, in the byte
// order the photo had.
QByteArray exifChunkData(const SourceMetadata& source, const QSize& size)
{
    QStringList lost;
    for (const bool addDimensions : { true, false }) {
        const Exiv2::ExifData asked = mergedExif(source.exif, {}, size, addDimensions);
        Exiv2::Blob blob;
        Exiv2::ExifParser::encode(blob, source.exifByteOrder, asked);
        Exiv2::ExifData written;
        if (!blob.empty()) {
            Exiv2::ExifParser::decode(written, blob.data(), uint32_t(blob.size()));
        }
        lost = exifTagsLeftOut(asked, written);
        if (lost.isEmpty()) {
            return QByteArray(reinterpret_cast<const char*>(blob.data()), qsizetype(blob.size()));
        }
    }
    throwExifLeftOut(lost);
}

// The XMP properties that describe the pixels, made true for upright pixels of `size`.
void makeXmpUpright(Exiv2::XmpData& xmp, const QSize& size)
{
    if (auto it = xmp.findKey(Exiv2::XmpKey("Xmp.tiff.Orientation")); it != xmp.end()) {
        it->setValue("1");
    }
    for (const auto& [key, value] : { std::pair { "Xmp.exif.PixelXDimension", size.width() },
             std::pair { "Xmp.exif.PixelYDimension", size.height() },
             std::pair { "Xmp.tiff.ImageWidth", size.width() },
             std::pair { "Xmp.tiff.ImageLength", size.height() } }) {
        if (auto it = xmp.findKey(Exiv2::XmpKey(key)); it != xmp.end()) {
            it->setValue(std::to_string(value));
        }
    }
}

std::string xmpText(const Exiv2::XmpData& xmp, uint16_t flags)
{
    std::string packet;
    if (Exiv2::XmpParser::encode(packet, xmp, flags) != 0) {
        throw std::runtime_error("the XMP block cannot be written");
    }
    return packet;
}

// A packet for one JPEG segment: with the usual room for editing in place
// when that fits, else without it.
std::string xmpPacket(const Exiv2::XmpData& xmp)
{
    std::string packet = xmpText(xmp, Exiv2::XmpParser::useCompactFormat);
    if (qsizetype(packet.size()) <= kMostXmpPacket) {
        return packet;
    }
    const size_t end = packet.rfind("<?xpacket end=");
    if (end == std::string::npos) {
        return packet;
    }
    size_t padding = end;
    while (padding > 0 && std::isspace(uchar(packet[padding - 1]))) {
        --padding;
    }
    return packet.erase(padding, end - padding);
}

// The property a key belongs to: "Xmp.xmpMM.History[2]/stEvt:when" -> "Xmp.xmpMM.History".
std::string xmpProperty(const std::string& key)
{
    const size_t name = key.find('.', 4);
    const size_t end = key.find_first_of("[/", name == std::string::npos ? 0 : name);
    return key.substr(0, end);
}

// The XMP as JPEG segments: one when it fits, else the main packet with the
// largest properties moved into extended XMP that further segments carry,
// each marked with the digest of the extension.
QByteArray xmpSegments(const Exiv2::XmpData& xmp)
{
    std::string main = xmpPacket(xmp);
    if (qsizetype(main.size()) <= kMostXmpPacket) {
        return jpegSegment(kApp1, kXmpId + QByteArray::fromStdString(main));
    }
    // A note of an earlier extension is replaced by the new one.
    const std::string noteKey = "Xmp.xmpNote.HasExtendedXMP";
    std::map<std::string, Exiv2::XmpData> properties;
    for (const Exiv2::Xmpdatum& datum : xmp) {
        if (datum.key() != noteKey) {
            properties[xmpProperty(datum.key())].add(datum);
        }
    }
    std::vector<std::pair<size_t, std::string>> bySize;
    for (const auto& [name, data] : properties) {
        bySize.emplace_back(
            xmpText(data, Exiv2::XmpParser::useCompactFormat | Exiv2::XmpParser::omitPacketWrapper).size(),
            name);
    }
    std::sort(bySize.rbegin(), bySize.rend());
    std::vector<std::string> moved;
    Exiv2::XmpData kept;
    const auto isMoved = [&](const Exiv2::Xmpdatum& datum) {
        return std::find(moved.begin(), moved.end(), xmpProperty(datum.key())) != moved.end();
    };
    const auto keptWithout = [&] {
        Exiv2::XmpData rest;
        for (const Exiv2::Xmpdatum& datum : xmp) {
            if (datum.key() != noteKey && !isMoved(datum)) {
                rest.add(datum);
            }
        }
        return rest;
    };
    for (const auto& [size, name] : bySize) {
        moved.push_back(name);
        kept = keptWithout();
        kept[noteKey] = std::string(32, '0'); // as long as the digest it will hold
        if (qsizetype(xmpPacket(kept).size()) <= kMostXmpPacket) {
            break;
        }
    }
    Exiv2::XmpData extension;
    for (const Exiv2::Xmpdatum& datum : xmp) {
        if (datum.key() != noteKey && isMoved(datum)) {
            extension.add(datum);
        }
    }
    const QByteArray extended = QByteArray::fromStdString(
        xmpText(extension, Exiv2::XmpParser::useCompactFormat | Exiv2::XmpParser::omitPacketWrapper));
    const QByteArray guid = QCryptographicHash::hash(extended, QCryptographicHash::Md5).toHex().toUpper();
    kept[noteKey] = guid.toStdString();
    main = xmpPacket(kept);
    if (qsizetype(main.size()) > kMostXmpPacket) {
        throw std::runtime_error("the XMP block is too large for a JPEG file");
    }
    QByteArray segments = jpegSegment(kApp1, kXmpId + QByteArray::fromStdString(main));
    for (qsizetype offset = 0; offset < extended.size(); offset += kExtensionChunk) {
        segments += jpegSegment(kApp1,
            kXmpExtensionId + guid + be32Bytes(quint32(extended.size())) + be32Bytes(quint32(offset))
                + extended.mid(offset, kExtensionChunk));
    }
    return segments;
}

// The PNG with the source's colour chunks in their order (its profile in a
// chunk any reader takes, where the profile stood: libpng takes only the
// first of a profile and an sRGB chunk) and its texts, right after the
// header where colours belong; `exif`, when given, in an eXIf chunk before
// the picture data, where readers look for it.
QByteArray withPngChunks(const QByteArray& png, const SourceMetadata& source, const QByteArray& exif)
{
    const std::vector<PngChunk> chunks = pngChunks(png);
    if (chunks.empty() || chunks.front().type != "IHDR") {
        throw std::runtime_error("the new PNG data has no header");
    }
    QByteArray colour = source.colourChunks;
    if (!source.icc.isEmpty()) {
        const QByteArray name = isPngKeyword(source.iccName) ? source.iccName : QByteArray("ICC profile");
        colour.insert(std::min(source.iccAt, colour.size()),
            pngChunk("iCCP", name + QByteArray(2, '\0') + zlibCompressed(source.icc)));
    }
    colour += source.pngTexts + source.pngIptcTexts;
    const qsizetype at = chunks.front().end;
    QByteArray out = png.left(at) + colour + png.mid(at);
    if (!exif.isEmpty()) {
        const std::vector<PngChunk> written = pngChunks(out);
        const auto data = std::find_if(
            written.begin(), written.end(), [](const PngChunk& chunk) { return chunk.type == "IDAT"; });
        if (data == written.end()) {
            throw std::runtime_error("the new PNG data has no picture data");
        }
        out.insert(data->start, pngChunk("eXIf", exif));
    }
    return out;
}

// The data with what Exiv2 writes of the photo's metadata: the EXIF block
// (when `exif`), a TIFF's IPTC, the XMP of a PNG or TIFF and the colour
// profile of a JPEG or TIFF. The pixel dimensions are added to the EXIF
// block only where it still fits with them. Throws when Exiv2 would leave
// out part of the EXIF block.
QByteArray writtenByExiv2(const SourceMetadata& source, const QByteArray& base, const QSize& size, bool exif)
{
    const bool jpeg = isJpeg(base);
    const bool png = isPng(base);
    QStringList lost;
    for (const bool addDimensions : { true, false }) {
        Exiv2::Image::AutoPtr to = openData(base);
        to->readMetadata();
        Exiv2::ExifData asked;
        if (exif) {
            asked = mergedExif(source.exif, to->exifData(), size, addDimensions);
            to->setExifData(asked);
        }
        if (!jpeg && !source.xmp.empty()) {
            to->setXmpData(source.xmp);
        }
        if (!source.iptc.empty()) {
            to->setIptcData(source.iptc);
        }
        if (!png && !source.icc.isEmpty()) {
            Exiv2::DataBuf profile(
                reinterpret_cast<const Exiv2::byte*>(source.icc.constData()), long(source.icc.size()));
            to->setIccProfile(profile, false);
        }
        to->writeMetadata();
        const QByteArray out = ioBytes(to->io());
        if (out.isEmpty()) {
            throw std::runtime_error("the new picture cannot be read back");
        }
        if (!exif) {
            return out;
        }
        Exiv2::Image::AutoPtr back = openData(out);
        back->readMetadata();
        lost = exifTagsLeftOut(asked, back->exifData());
        if (lost.isEmpty()) {
            return out;
        }
    }
    throwExifLeftOut(lost);
}

QByteArray putMetadata(
    SourceMetadata source, const QByteArray& encoded, const QSize& size, MetadataBlocks leftOut)
{
    source.leaveOut(leftOut);
    if (source.unreadable.toInt() != 0) {
        QStringList names;
        for (const MetadataBlock block : metadataBlockList(source.unreadable)) {
            names << blockWords(block);
        }
        throw std::runtime_error(
            QStringLiteral("its %1 cannot be read (%2)")
                .arg(names.join(QStringLiteral(", ")), QString::fromStdString(source.whyUnreadable))
                .toStdString());
    }
    const bool jpeg = isJpeg(encoded);
    const bool png = isPng(encoded);
    if (source.present().toInt() == 0) {
        // Whatever the encoder copied of the old texts goes with them.
        return png ? withoutPngColourAndTexts(encoded) : encoded;
    }
    if (!jpeg && !png && !isTiff(encoded)) {
        return encoded; // BMP and GIF hold no metadata
    }
    if (!source.xmp.empty()) {
        makeXmpUpright(source.xmp, size);
    }
    // The new data's own colour chunks and texts never stay beside the source's.
    const QByteArray base = png ? withoutPngColourAndTexts(encoded) : encoded;
    if ((!jpeg && !source.jpegComments.isEmpty()) || (!png && !source.pngTexts.isEmpty())) {
        throw std::runtime_error("the new file cannot hold the comment");
    }
    if ((!jpeg && !source.photoshopBlocks.isEmpty()) || (!png && !source.pngIptcTexts.isEmpty())) {
        throw std::runtime_error("the new file cannot hold the IPTC block");
    }
    const bool exifInChunk = png && source.exifInPngChunk && !source.exif.empty();
    const bool exiv2Exif = !source.exif.empty() && !exifInChunk;
    const bool exiv2Writes = exiv2Exif || !source.iptc.empty() || (!jpeg && !source.xmp.empty())
        || (!png && !source.icc.isEmpty());
    QByteArray out = exiv2Writes ? writtenByExiv2(source, base, size, exiv2Exif) : base;
    if (jpeg) {
        QByteArray segments = source.xmp.empty() ? QByteArray() : xmpSegments(source.xmp);
        for (const QByteArray& block : source.photoshopBlocks) {
            segments += jpegSegment(kApp13, block);
        }
        for (const QByteArray& comment : source.jpegComments) {
            segments += jpegSegment(kCom, comment);
        }
        out = withJpegSegments(out, segments);
    }
    if (png) {
        out = withPngChunks(out, source, exifInChunk ? exifChunkData(source, size) : QByteArray());
    }
    return out;
}

} // namespace

QList<MetadataBlock> metadataBlockList(MetadataBlocks blocks)
{
    QList<MetadataBlock> list;
    for (const MetadataBlock block : { MetadataBlock::Exif, MetadataBlock::Xmp, MetadataBlock::Iptc,
             MetadataBlock::ColourProfile, MetadataBlock::Comment, MetadataBlock::Unsorted }) {
        if (blocks.testFlag(block)) {
            list << block;
        }
    }
    return list;
}

MetadataBlocks metadataBlocksNotKept(
    const QString& source, const QByteArray& sample, const QSize& sampleSize, MetadataBlocks* onlyInPart)
{
    if (onlyInPart) {
        *onlyInPart = {};
    }
    SourceMetadata metadata;
    try {
        metadata = readSourceMetadata(source);
    } catch (const std::exception&) {
        return {};
    }
    if (onlyInPart) {
        *onlyInPart = metadata.unreadableInPart;
    }
    MetadataBlocks notKept = metadata.unreadable;
    const auto fits = [&](MetadataBlocks leftOut) {
        try {
            putMetadata(metadata, sample, sampleSize, leftOut);
            return true;
        } catch (const std::exception&) {
            return false;
        }
    };
    if (fits(notKept)) {
        return notKept;
    }
    const MetadataBlocks all = metadata.present();
    for (const MetadataBlock block : metadataBlockList(all & ~notKept)) {
        if (!fits(all & ~MetadataBlocks(block))) {
            notKept |= block;
        }
    }
    return notKept;
}

QByteArray withPictureMetadata(
    const QString& source, const QByteArray& encoded, const QSize& size, MetadataBlocks leftOut)
{
    try {
        return putMetadata(readSourceMetadata(source), encoded, size, leftOut);
    } catch (const std::exception& error) {
        throw FileError(source,
            QStringLiteral("its metadata (EXIF, XMP, IPTC, colour profile) cannot be kept (%1)")
                .arg(QString::fromLocal8Bit(error.what())));
    }
}

} // namespace vx
