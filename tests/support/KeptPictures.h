#pragma once

// Pictures that hold more than pixels, as people have them, made by the tests
// themselves: a PNG with half-transparent red on a transparent ground, a PNG
// with an embedded colour profile, a JPEG with an XMP block of nearly 64 KB
// or one split into extended XMP, a JPEG with garbage after its EXIF marker,
// pictures of 16 bits per colour channel, a GIF with a transparent colour and
// a 32-bit BMP with an alpha mask. A written file is judged by the formats'
// reference decoders: libpng's reader (which refuses a profile chunk a viewer
// would refuse), libjpeg's marker walk and giflib's reader, and a bitmap's
// header and pixels are read by hand, never by the program's own readers.

#include <QBuffer>
#include <QByteArray>
#include <QColorSpace>
#include <QCryptographicHash>
#include <QImage>
#include <QImageWriter>
#include <QList>
#include <QMap>
#include <QPair>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QtEndian>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>

namespace vx::test {

// ---- PNG through libpng ---------------------------------------------------

struct PngText {
    QByteArray keyword;
    QByteArray text;
};

struct PngFile {
    bool ok = false;
    QString error; // libpng's complaint that stopped the reading
    QStringList warnings; // libpng's warnings: a chunk it refuses is named here
    int width = 0;
    int height = 0;
    bool alphaChannel = false; // the file stores alpha
    std::vector<QRgb> pixels; // non-premultiplied ARGB, row by row
    bool hasProfile = false;
    QByteArray profileName;
    QByteArray profile;
    bool hasSrgb = false;
    bool hasGamma = false;
    QByteArray exif; // the eXIf chunk as libpng reads it (TIFF data, no signature)
    int bitDepth = 0; // bits per channel as stored
    QList<PngText> texts;

    QRgb pixel(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    QByteArray text(const QByteArray& keyword) const
    {
        for (const PngText& t : texts) {
            if (t.keyword == keyword) {
                return t.text;
            }
        }
        return {};
    }
};

namespace detail {

struct PngReadState {
    const QByteArray* data = nullptr;
    qsizetype at = 0;
    PngFile* file = nullptr;
};

inline void pngReadBytes(png_structp png, png_bytep out, png_size_t length)
{
    auto* state = static_cast<PngReadState*>(png_get_io_ptr(png));
    if (state->at + qsizetype(length) > state->data->size()) {
        png_error(png, "the data ends early");
    }
    std::memcpy(out, state->data->constData() + state->at, length);
    state->at += qsizetype(length);
}

inline void pngWriteBytes(png_structp png, png_bytep data, png_size_t length)
{
    static_cast<QByteArray*>(png_get_io_ptr(png))
        ->append(reinterpret_cast<const char*>(data), qsizetype(length));
}

inline void pngFlush(png_structp) { }

inline void pngWarning(png_structp png, png_const_charp message)
{
    auto* state = static_cast<PngReadState*>(png_get_error_ptr(png));
    if (state && state->file) {
        state->file->warnings << QString::fromUtf8(message);
    }
}

inline void pngError(png_structp png, png_const_charp message)
{
    auto* state = static_cast<PngReadState*>(png_get_error_ptr(png));
    if (state && state->file) {
        state->file->error = QString::fromUtf8(message);
    }
    png_longjmp(png, 1);
}

// Everything the reading writes lives outside the frame that may be jumped
// back to, so nothing is lost or left half-made by libpng's long jump.
inline void readPng(PngReadState& state, std::vector<png_bytep>& rows, std::vector<png_byte>& buffer)
{
    PngFile& file = *state.file;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, pngError, pngWarning);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return;
    }
    png_set_read_fn(png, &state, pngReadBytes);
    // Every chunk libpng knows is checked as a viewer checks it.
    png_read_info(png, info);
    file.width = int(png_get_image_width(png, info));
    file.height = int(png_get_image_height(png, info));
    const int colourType = png_get_color_type(png, info);
    file.alphaChannel = (colourType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS);
    png_charp name = nullptr;
    int compression = 0;
    png_bytep profile = nullptr;
    png_uint_32 profileLength = 0;
    if (png_get_iCCP(png, info, &name, &compression, &profile, &profileLength) != 0) {
        file.hasProfile = true;
        file.profileName = QByteArray(name);
        file.profile = QByteArray(reinterpret_cast<const char*>(profile), qsizetype(profileLength));
    }
    file.hasSrgb = png_get_valid(png, info, PNG_INFO_sRGB) != 0;
    file.hasGamma = png_get_valid(png, info, PNG_INFO_gAMA) != 0;
    file.bitDepth = png_get_bit_depth(png, info);
    png_bytep exif = nullptr;
    png_uint_32 exifLength = 0;
    if (png_get_eXIf_1(png, info, &exifLength, &exif) != 0) {
        file.exif = QByteArray(reinterpret_cast<const char*>(exif), qsizetype(exifLength));
    }
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    buffer.resize(size_t(file.width) * size_t(file.height) * 4);
    rows.resize(size_t(file.height));
    for (int y = 0; y < file.height; ++y) {
        rows[size_t(y)] = buffer.data() + size_t(y) * size_t(file.width) * 4;
    }
    png_read_image(png, rows.data());
    png_read_end(png, info);
    png_textp texts = nullptr;
    const int count = png_get_text(png, info, &texts, nullptr);
    for (int i = 0; i < count; ++i) {
        const size_t length = texts[i].compression > 0 ? texts[i].itxt_length : texts[i].text_length;
        file.texts.append({ QByteArray(texts[i].key), QByteArray(texts[i].text, qsizetype(length)) });
    }
    png_destroy_read_struct(&png, &info, nullptr);
    file.ok = true;
}

} // namespace detail

inline PngFile readPngWithLibpng(const QByteArray& data)
{
    PngFile file;
    detail::PngReadState state { &data, 0, &file };
    std::vector<png_bytep> rows;
    std::vector<png_byte> buffer;
    detail::readPng(state, rows, buffer);
    if (file.ok) {
        file.pixels.reserve(buffer.size() / 4);
        for (size_t i = 0; i + 3 < buffer.size(); i += 4) {
            file.pixels.push_back(qRgba(buffer[i], buffer[i + 1], buffer[i + 2], buffer[i + 3]));
        }
    }
    return file;
}

// A PNG written by libpng: 8 bits per channel, RGBA or RGB, with a colour
// profile and texts when given.
inline QByteArray writePngWithLibpng(const QImage& picture, bool alpha, const QByteArray& profileName = {},
    const QByteArray& profile = {}, const QList<PngText>& texts = {})
{
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    QByteArray out;
    std::vector<png_byte> row(size_t(argb.width()) * 4);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, detail::pngWriteBytes, detail::pngFlush);
    png_set_IHDR(png, info, png_uint_32(argb.width()), png_uint_32(argb.height()), 8,
        alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
        PNG_FILTER_TYPE_DEFAULT);
    if (!profile.isEmpty()) {
        png_set_iCCP(png, info, profileName.constData(), PNG_COMPRESSION_TYPE_BASE,
            reinterpret_cast<png_const_bytep>(profile.constData()), png_uint_32(profile.size()));
    }
    std::vector<png_text> pngTexts(size_t(texts.size()));
    for (qsizetype i = 0; i < texts.size(); ++i) {
        png_text& t = pngTexts[size_t(i)];
        t = png_text {};
        t.compression = PNG_ITXT_COMPRESSION_NONE;
        t.key = const_cast<char*>(texts[i].keyword.constData());
        t.text = const_cast<char*>(texts[i].text.constData());
        t.itxt_length = size_t(texts[i].text.size());
    }
    if (!pngTexts.empty()) {
        png_set_text(png, info, pngTexts.data(), int(pngTexts.size()));
    }
    png_write_info(png, info);
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        png_bytep p = row.data();
        for (int x = 0; x < argb.width(); ++x) {
            *p++ = png_byte(qRed(line[x]));
            *p++ = png_byte(qGreen(line[x]));
            *p++ = png_byte(qBlue(line[x]));
            if (alpha) {
                *p++ = png_byte(qAlpha(line[x]));
            }
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// ---- JPEG through libjpeg -------------------------------------------------

struct JpegMarker {
    int marker = 0;
    QByteArray data;
};

inline const QByteArray kExifSignature("Exif\0\0", 6);
inline const QByteArray kXmpSignature("http://ns.adobe.com/xap/1.0/\0", 29);
inline const QByteArray kXmpExtensionSignature("http://ns.adobe.com/xmp/extension/\0", 35);
inline const QByteArray kIccSignature("ICC_PROFILE\0", 12);

struct JpegFile {
    bool ok = false;
    QString error;
    int width = 0;
    int height = 0;
    std::vector<JpegMarker> markers; // APPn and COM, in file order

    // The payloads of the markers of a kind that start with `signature`, without it.
    QList<QByteArray> payloads(int marker, const QByteArray& signature) const
    {
        QList<QByteArray> found;
        for (const JpegMarker& m : markers) {
            if (m.marker == marker && m.data.startsWith(signature)) {
                found << m.data.mid(signature.size());
            }
        }
        return found;
    }
    QByteArray exif() const
    {
        const QList<QByteArray> found = payloads(JPEG_APP0 + 1, kExifSignature);
        return found.isEmpty() ? QByteArray() : found.first();
    }
    QByteArray comment() const
    {
        const QList<QByteArray> found = payloads(JPEG_COM, {});
        return found.isEmpty() ? QByteArray() : found.first();
    }
    // The profile from its chunks, in their numbered order.
    QByteArray icc() const
    {
        QMap<int, QByteArray> chunks;
        for (const QByteArray& chunk : payloads(JPEG_APP0 + 2, kIccSignature)) {
            if (chunk.size() >= 2) {
                chunks[uchar(chunk[0])] = chunk.mid(2);
            }
        }
        QByteArray profile;
        for (const QByteArray& part : chunks) {
            profile += part;
        }
        return profile;
    }
    // The main XMP packet; empty when there is none.
    QByteArray xmpMain() const
    {
        const QList<QByteArray> found = payloads(JPEG_APP0 + 1, kXmpSignature);
        return found.isEmpty() ? QByteArray() : found.first();
    }
    // The extended part the main packet points to, joined as the XMP
    // standard says (offsets, full length, its digest as the name); empty
    // when the packet points to none. `problem` tells what is wrong with it.
    QByteArray xmpExtension(QString* problem = nullptr) const
    {
        static const QRegularExpression note(QStringLiteral("HasExtendedXMP(?:=\"|>)([0-9A-F]{32})"));
        const QRegularExpressionMatch match = note.match(QString::fromUtf8(xmpMain()));
        if (!match.hasMatch()) {
            return {};
        }
        const QByteArray guid = match.captured(1).toLatin1();
        QByteArray whole;
        qsizetype covered = 0;
        for (const QByteArray& part : payloads(JPEG_APP0 + 1, kXmpExtensionSignature)) {
            if (part.size() < 40 || part.left(32) != guid) {
                continue;
            }
            const quint32 length = qFromBigEndian<quint32>(part.constData() + 32);
            const quint32 offset = qFromBigEndian<quint32>(part.constData() + 36);
            if (whole.isEmpty()) {
                whole = QByteArray(qsizetype(length), '\0');
            }
            whole.replace(qsizetype(offset), part.size() - 40, part.mid(40));
            covered += part.size() - 40;
        }
        if (problem) {
            if (covered != whole.size() || whole.isEmpty()) {
                *problem = QStringLiteral("the extension is not complete");
            } else if (QCryptographicHash::hash(whole, QCryptographicHash::Md5).toHex().toUpper() != guid) {
                *problem = QStringLiteral("the extension does not have the digest it is named by");
            }
        }
        return whole;
    }
};

namespace detail {

struct JpegErrors {
    jpeg_error_mgr manager {};
    std::jmp_buf jump {};
    JpegFile* file = nullptr;
};

inline void jpegErrorExit(j_common_ptr info)
{
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    char text[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, text);
    errors->file->error = QString::fromUtf8(text);
    std::longjmp(errors->jump, 1);
}

inline void readJpeg(const QByteArray& data, JpegFile& file, std::vector<JSAMPLE>& row)
{
    jpeg_decompress_struct info {};
    JpegErrors errors;
    errors.file = &file;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = jpegErrorExit;
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(data.constData()), (unsigned long)data.size());
    jpeg_save_markers(&info, JPEG_COM, 0xFFFF);
    for (int n = 0; n < 16; ++n) {
        jpeg_save_markers(&info, JPEG_APP0 + n, 0xFFFF);
    }
    jpeg_read_header(&info, TRUE);
    for (jpeg_saved_marker_ptr m = info.marker_list; m; m = m->next) {
        file.markers.push_back(
            { m->marker, QByteArray(reinterpret_cast<const char*>(m->data), qsizetype(m->data_length)) });
    }
    // The whole picture is decoded: a file whose segments are wrong fails here.
    jpeg_start_decompress(&info);
    file.width = int(info.output_width);
    file.height = int(info.output_height);
    row.resize(size_t(info.output_width) * size_t(info.output_components));
    JSAMPROW rows[1] = { row.data() };
    while (info.output_scanline < info.output_height) {
        jpeg_read_scanlines(&info, rows, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    file.ok = true;
}

} // namespace detail

inline JpegFile readJpegWithLibjpeg(const QByteArray& data)
{
    JpegFile file;
    std::vector<JSAMPLE> row;
    detail::readJpeg(data, file, row);
    return file;
}

// ---- JPEG blocks made by hand ----------------------------------------------

namespace detail {

inline void appendLe16(QByteArray& out, quint16 v)
{
    out.append(char(v & 0xFF));
    out.append(char(v >> 8));
}

inline void appendLe32(QByteArray& out, quint32 v)
{
    appendLe16(out, quint16(v & 0xFFFF));
    appendLe16(out, quint16(v >> 16));
}

} // namespace detail

inline QByteArray jpegSegmentBytes(int marker, const QByteArray& payload)
{
    QByteArray out;
    out.append(char(0xFF));
    out.append(char(marker));
    out.append(char((payload.size() + 2) >> 8));
    out.append(char((payload.size() + 2) & 0xFF));
    return out + payload;
}

// The JPEG with `segments` after its JFIF segment (or its start).
inline QByteArray withJpegSegmentsAtStart(const QByteArray& jpeg, const QByteArray& segments)
{
    qsizetype at = 2;
    if (jpeg.size() > 6 && uchar(jpeg[2]) == 0xFF && uchar(jpeg[3]) == 0xE0) {
        at = 4 + qsizetype(qFromBigEndian<quint16>(jpeg.constData() + 4));
    }
    return jpeg.left(at) + segments + jpeg.mid(at);
}

inline constexpr const char* kHandMadeMake = "Vilmorix Optics";

// An EXIF block as a camera writes it, little-endian: the camera's make and
// the orientation.
inline QByteArray handMadeExif(int orientation)
{
    QByteArray tiff("II*\0\x08\0\0\0", 8);
    const auto le16 = [&](quint16 v) { detail::appendLe16(tiff, v); };
    const auto le32 = [&](quint32 v) { detail::appendLe32(tiff, v); };
    const QByteArray make = QByteArray(kHandMadeMake) + '\0';
    le16(2); // entries
    le16(0x010F); // Make, ASCII
    le16(2);
    le32(quint32(make.size()));
    le32(8 + 2 + 2 * 12 + 4); // just after the directory
    le16(0x0112); // Orientation, SHORT
    le16(3);
    le32(1);
    le16(quint16(orientation));
    le16(0);
    le32(0); // no further directory
    return kExifSignature + tiff + make;
}

// A value of the first directory of an EXIF block (after its signature), read
// by hand: a text for ASCII, the number for SHORT. Empty when absent.
inline QByteArray exifTagValue(const QByteArray& tiff, quint16 tag)
{
    if (tiff.size() < 8) {
        return {};
    }
    const bool little = tiff.startsWith("II");
    const auto u16 = [&](qsizetype at) {
        return little ? qFromLittleEndian<quint16>(tiff.constData() + at)
                      : qFromBigEndian<quint16>(tiff.constData() + at);
    };
    const auto u32 = [&](qsizetype at) {
        return little ? qFromLittleEndian<quint32>(tiff.constData() + at)
                      : qFromBigEndian<quint32>(tiff.constData() + at);
    };
    const qsizetype ifd = qsizetype(u32(4));
    if (ifd + 2 > tiff.size()) {
        return {};
    }
    const int count = u16(ifd);
    for (int i = 0; i < count && ifd + 2 + (i + 1) * 12 <= tiff.size(); ++i) {
        const qsizetype at = ifd + 2 + i * 12;
        if (u16(at) != tag) {
            continue;
        }
        const quint16 type = u16(at + 2);
        const quint32 n = u32(at + 4);
        if (type == 3) {
            return QByteArray::number(u16(at + 8));
        }
        if (type == 2) {
            const qsizetype from = n <= 4 ? at + 8 : qsizetype(u32(at + 8));
            return tiff.mid(from, qsizetype(n)).split('\0').first();
        }
    }
    return {};
}

inline QByteArray xmpKeyword(int number)
{
    return "<rdf:li>keyword-" + QByteArray::number(number) + "</rdf:li>";
}

// An XMP packet whose subject lists `keywords` words, "keyword-0", ...
inline QByteArray xmpWithKeywords(int keywords, const QByteArray& title = "Harbour at dusk")
{
    QByteArray bag;
    for (int i = 0; i < keywords; ++i) {
        bag += xmpKeyword(i);
    }
    return "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
           "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
           "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description rdf:about=\"\" "
           "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">"
        + title + "</rdf:li></rdf:Alt></dc:title><dc:subject><rdf:Bag>" + bag
        + "</rdf:Bag></dc:subject></rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>";
}

inline QByteArray withoutWrapper(const QByteArray& packet)
{
    const qsizetype start = packet.indexOf("<x:xmpmeta");
    const qsizetype end = packet.indexOf("</x:xmpmeta>") + 12;
    return packet.mid(start, end - start);
}

// A JPEG whose XMP is split as the XMP standard says: a small main packet
// pointing by digest to the rest, carried in further segments.
inline QByteArray extendedXmpSegments(int keywords, bool dropLastPiece = false)
{
    const QByteArray extension = withoutWrapper(xmpWithKeywords(keywords));
    const QByteArray guid = QCryptographicHash::hash(extension, QCryptographicHash::Md5).toHex().toUpper();
    const QByteArray main = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
                            "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
                            "rdf:about=\"\" xmlns:xmpNote=\"http://ns.adobe.com/xmp/note/\" "
                            "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmpNote:HasExtendedXMP=\""
        + guid + "\"><dc:format>image/jpeg</dc:format></rdf:Description></rdf:RDF></x:xmpmeta>";
    QByteArray segments = jpegSegmentBytes(0xE1, kXmpSignature + main);
    QByteArray length(4, '\0');
    qToBigEndian(quint32(extension.size()), length.data());
    for (qsizetype at = 0; at < extension.size(); at += 60000) {
        if (dropLastPiece && at + 60000 >= extension.size()) {
            break;
        }
        QByteArray offset(4, '\0');
        qToBigEndian(quint32(at), offset.data());
        segments += jpegSegmentBytes(
            0xE1, kXmpExtensionSignature + guid + length + offset + extension.mid(at, 60000));
    }
    return segments;
}

// The number of keywords whose packet fills one JPEG segment almost to the
// brim (about 64 KB): as large as one segment can carry.
inline int keywordsFillingASegment()
{
    static const int keywords = [] {
        const qsizetype room = 0xFFFF - 2 - 16 - kXmpSignature.size();
        qsizetype size = xmpWithKeywords(0).size();
        int count = 0;
        while (size + xmpKeyword(count).size() <= room) {
            size += xmpKeyword(count).size();
            ++count;
        }
        return count;
    }();
    return keywords;
}

// The words of the packet (and its extension) that are missing from `xmp`.
inline QStringList missingKeywords(const QByteArray& xmp, int keywords)
{
    QStringList missing;
    for (int i = 0; i < keywords; ++i) {
        if (!xmp.contains(">keyword-" + QByteArray::number(i) + "<")) {
            missing << QStringLiteral("keyword-%1").arg(i);
        }
    }
    return missing;
}

// A colour profile as a camera or scanner embeds it.
inline QByteArray cameraProfile()
{
    return QColorSpace(QColorSpace::AdobeRgb).iccProfile();
}

// ---- pictures of 16 bits per colour channel -----------------------------

// A picture of 16 bits per colour channel whose shades 8 bits cannot hold.
inline QImage deepPicture(QImage::Format format, int width, int height)
{
    QImage picture(width, height, format);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const quint16 shade = quint16(1000 + 4001 * x + 977 * y);
            picture.setPixelColor(x, y, QColor::fromRgba64(shade, quint16(65535 - shade), 1234, 40000));
        }
    }
    return picture;
}

// The picture as Qt's writer of `format` ("png", "tiff") stores it, as other
// programs leave such pictures.
inline QByteArray encodedByQt(const QImage& picture, const char* format)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, format).write(picture);
    return out;
}

// The ICC profile as JPEG segments (one chunk suffices for these).
inline QByteArray iccSegment(const QByteArray& profile)
{
    return jpegSegmentBytes(0xE2, kIccSignature + QByteArray("\x01\x01", 2) + profile);
}

// ---- GIF through giflib ----------------------------------------------------

struct GifFile {
    bool ok = false;
    QString error; // giflib's complaint that stopped the reading
    int images = 0;
    int colourCount = 0; // of the palette the first picture uses
    std::vector<QRgb> colours; // that palette
    int transparentIndex = -1; // from the control block of the first picture; -1 without one
    int controlBlocks = 0; // graphics control blocks before the first picture
    // The first picture through its palette: RGB32 without a transparent
    // colour, else ARGB32 with its pixels fully see-through (0x00000000).
    QImage picture;
    std::vector<uchar> indices; // of the first picture, row by row
};

namespace detail {

struct GifSource {
    const QByteArray* data = nullptr;
    qsizetype at = 0;
};

inline int gifReadBytes(GifFileType* gif, GifByteType* out, int length)
{
    auto* source = static_cast<GifSource*>(gif->UserData);
    const int n = int(std::min<qsizetype>(length, source->data->size() - source->at));
    std::memcpy(out, source->data->constData() + source->at, size_t(n));
    source->at += n;
    return n;
}

inline int gifWriteBytes(GifFileType* gif, const GifByteType* data, int length)
{
    static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(data), length);
    return length;
}

inline QString gifErrorText(int code)
{
    const char* text = GifErrorString(code);
    return text ? QString::fromLatin1(text) : QString::number(code);
}

} // namespace detail

inline GifFile readGifWithGiflib(const QByteArray& data)
{
    GifFile file;
    detail::GifSource source { &data, 0 };
    int error = 0;
    GifFileType* gif = DGifOpen(&source, detail::gifReadBytes, &error);
    if (!gif) {
        file.error = detail::gifErrorText(error);
        return file;
    }
    if (DGifSlurp(gif) != GIF_OK || gif->ImageCount < 1) {
        file.error = detail::gifErrorText(gif->Error);
        DGifCloseFile(gif, &error);
        return file;
    }
    file.images = gif->ImageCount;
    const SavedImage& image = gif->SavedImages[0];
    for (int i = 0; i < image.ExtensionBlockCount; ++i) {
        file.controlBlocks += image.ExtensionBlocks[i].Function == GRAPHICS_EXT_FUNC_CODE;
    }
    GraphicsControlBlock control {};
    if (DGifSavedExtensionToGCB(gif, 0, &control) == GIF_OK) {
        file.transparentIndex = control.TransparentColor; // NO_TRANSPARENT_COLOR is -1
    }
    const ColorMapObject* map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
    if (map) {
        file.colourCount = map->ColorCount;
        for (int i = 0; i < map->ColorCount; ++i) {
            file.colours.push_back(qRgb(map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue));
        }
        const int width = image.ImageDesc.Width;
        const int height = image.ImageDesc.Height;
        file.indices.assign(image.RasterBits, image.RasterBits + size_t(width) * size_t(height));
        file.picture = QImage(
            width, height, file.transparentIndex >= 0 ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const int index = file.indices[size_t(y) * size_t(width) + size_t(x)];
                file.picture.setPixel(x, y,
                    index == file.transparentIndex ? 0u
                        : index < map->ColorCount  ? file.colours[size_t(index)]
                                                   : 0xFFFF00FFu);
            }
        }
        file.ok = true;
    } else {
        file.error = QStringLiteral("no palette");
    }
    DGifCloseFile(gif, &error);
    return file;
}

// The picture with every see-through pixel (alpha 0) made 0x00000000 and every
// other opaque: what a GIF with a transparent colour can hold, as
// readGifWithGiflib gives it.
inline QImage onOffTransparency(const QImage& picture)
{
    QImage out = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            line[x] = qAlpha(line[x]) == 0 ? 0u : line[x] | 0xFF000000u;
        }
    }
    return out;
}

// A GIF written by giflib as a paint program writes one: a palette of the
// picture's colours in the order met, and, when `transparentIndex` is not -1,
// that entry (given the colour `transparentEntry`, which may also be an
// opaque colour's) as the transparent colour of every pixel of alpha 0.
inline QByteArray writeGifWithGiflib(
    const QImage& picture, int transparentIndex = -1, QRgb transparentEntry = qRgb(255, 255, 255))
{
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    std::vector<QRgb> colours;
    if (transparentIndex >= 0) {
        colours.assign(size_t(transparentIndex) + 1, qRgb(0, 0, 0));
        colours[size_t(transparentIndex)] = transparentEntry;
    }
    std::vector<GifByteType> indices;
    for (int y = 0; y < argb.height(); ++y) {
        for (int x = 0; x < argb.width(); ++x) {
            const QRgb c = argb.pixel(x, y);
            if (transparentIndex >= 0 && qAlpha(c) == 0) {
                indices.push_back(GifByteType(transparentIndex));
                continue;
            }
            size_t index = 0;
            while (index < colours.size()
                && (colours[index] != (c | 0xFF000000u) || int(index) == transparentIndex)) {
                ++index;
            }
            if (index == colours.size()) {
                colours.push_back(c | 0xFF000000u);
            }
            indices.push_back(GifByteType(index));
        }
    }
    int mapSize = 2;
    while (mapSize < int(colours.size())) {
        mapSize *= 2;
    }
    std::vector<GifColorType> entries(size_t(mapSize), GifColorType { 0, 0, 0 });
    for (size_t i = 0; i < colours.size(); ++i) {
        entries[i] = { GifByteType(qRed(colours[i])), GifByteType(qGreen(colours[i])),
            GifByteType(qBlue(colours[i])) };
    }
    QByteArray out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, detail::gifWriteBytes, &error);
    ColorMapObject* map = GifMakeMapObject(mapSize, entries.data());
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, argb.width(), argb.height(), 8, 0, map);
    if (transparentIndex >= 0) {
        GraphicsControlBlock control {};
        control.DisposalMode = DISPOSE_DO_NOT;
        control.TransparentColor = transparentIndex;
        GifByteType extension[4];
        EGifPutExtension(
            gif, GRAPHICS_EXT_FUNC_CODE, int(EGifGCBToExtension(&control, extension)), extension);
    }
    EGifPutImageDesc(gif, 0, 0, argb.width(), argb.height(), false, nullptr);
    for (int y = 0; y < argb.height(); ++y) {
        EGifPutLine(gif, indices.data() + size_t(y) * size_t(argb.width()), argb.width());
    }
    GifFreeMapObject(map);
    EGifCloseFile(gif, &error);
    return out;
}

// ---- BMP read and written by hand --------------------------------------------

struct BmpFile {
    bool ok = false;
    int infoSize = 0; // 40 for the plain header, 108 or 124 for those that name an alpha mask
    int bitsPerPixel = 0;
    int compression = -1; // 0 none, 3 bit fields
    quint32 masks[4] = { 0, 0, 0, 0 }; // red, green, blue, alpha (alpha only in a 108- or 124-byte header)
    int width = 0;
    int height = 0;
    // ARGB, row by row from the top; alpha from the alpha mask, 255 without one.
    std::vector<QRgb> pixels;

    quint32 alphaMask() const { return masks[3]; }
    QImage picture() const
    {
        QImage out(width, height, alphaMask() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                out.setPixel(x, y, pixels[size_t(y) * size_t(width) + size_t(x)]);
            }
        }
        return out;
    }
};

// Reads an uncompressed 24-bit or a 32-bit (plain or bit field) bitmap.
inline BmpFile readBmpByHand(const QByteArray& data)
{
    BmpFile file;
    if (data.size() < 54 || !data.startsWith("BM")) {
        return file;
    }
    const auto u16 = [&](qsizetype at) { return qFromLittleEndian<quint16>(data.constData() + at); };
    const auto u32 = [&](qsizetype at) { return qFromLittleEndian<quint32>(data.constData() + at); };
    const qsizetype offset = qsizetype(u32(10));
    file.infoSize = int(u32(14));
    file.width = int(qint32(u32(18)));
    const qint32 height = qint32(u32(22));
    file.height = height < 0 ? -height : height;
    file.bitsPerPixel = u16(28);
    file.compression = int(u32(30));
    if (file.compression == 3 && data.size() >= 70) {
        for (int i = 0; i < 3; ++i) {
            file.masks[i] = u32(54 + 4 * i);
        }
        if (file.infoSize >= 108) {
            file.masks[3] = u32(66);
        }
    } else if (file.bitsPerPixel == 32) {
        file.masks[0] = 0x00FF0000u;
        file.masks[1] = 0x0000FF00u;
        file.masks[2] = 0x000000FFu;
    }
    const int bytes = file.bitsPerPixel / 8;
    if ((bytes != 3 && bytes != 4) || (file.compression != 0 && file.compression != 3)) {
        return file;
    }
    const qsizetype stride = (qsizetype(file.width) * bytes + 3) / 4 * 4;
    if (offset + stride * file.height > data.size()) {
        return file;
    }
    const auto channel = [](quint32 value, quint32 mask) {
        if (!mask) {
            return 255;
        }
        int shift = 0;
        while (!(mask >> shift & 1)) {
            ++shift;
        }
        return int((value & mask) >> shift);
    };
    file.pixels.resize(size_t(file.width) * size_t(file.height));
    for (int row = 0; row < file.height; ++row) {
        const int y = height < 0 ? row : file.height - 1 - row;
        const auto* p = reinterpret_cast<const uchar*>(data.constData() + offset + stride * row);
        for (int x = 0; x < file.width; ++x, p += bytes) {
            QRgb c;
            if (bytes == 3) {
                c = qRgb(p[2], p[1], p[0]);
            } else {
                const quint32 v = qFromLittleEndian<quint32>(p);
                c = qRgba(channel(v, file.masks[0]), channel(v, file.masks[1]), channel(v, file.masks[2]),
                    channel(v, file.masks[3]));
            }
            file.pixels[size_t(y) * size_t(file.width) + size_t(x)] = c;
        }
    }
    file.ok = true;
    return file;
}

// A 32-bit bitmap with the 124-byte header and an alpha mask, rows from the
// bottom up, as paint programs write a picture with transparency.
inline QByteArray writeBmpWithAlphaByHand(const QImage& picture)
{
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    QByteArray out;
    const auto le16 = [&](quint16 v) { detail::appendLe16(out, v); };
    const auto le32 = [&](quint32 v) { detail::appendLe32(out, v); };
    const quint32 dataSize = quint32(argb.width()) * quint32(argb.height()) * 4;
    out.append("BM");
    le32(14 + 124 + dataSize);
    le32(0);
    le32(14 + 124);
    le32(124);
    le32(quint32(argb.width()));
    le32(quint32(argb.height()));
    le16(1);
    le16(32);
    le32(3); // bit fields
    le32(dataSize);
    le32(2835);
    le32(2835);
    le32(0);
    le32(0);
    for (const quint32 mask : { 0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u }) {
        le32(mask);
    }
    le32(0x73524742); // "sRGB"
    for (int i = 0; i < 9 + 3; ++i) {
        le32(0); // end points and gamma
    }
    le32(4); // intent: pictures
    le32(0); // no profile
    le32(0);
    le32(0);
    for (int y = argb.height() - 1; y >= 0; --y) {
        for (int x = 0; x < argb.width(); ++x) {
            const QRgb c = argb.pixel(x, y);
            out.append(char(qBlue(c)));
            out.append(char(qGreen(c)));
            out.append(char(qRed(c)));
            out.append(char(qAlpha(c)));
        }
    }
    return out;
}

} // namespace vx::test
