#pragma once

// The kinds of picture people keep, made by the tests themselves: a camera
// JPEG with its EXIF block (date, camera, orientation), XMP and IPTC; PNG;
// a TIFF of two LZW pages; BMP; GIF; a cut-off JPEG. And (NamedPipe.h) a
// named pipe called like a photo.

#include "common/FileFixtures.h"
#include "imaging/PictureFile.h"
#include "imaging/PictureWriter.h"
#include "platform/JpegIO.h"
#include "support/NamedPipe.h"

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QPoint>
#include <QString>
#include <QtEndian>

#include <exiv2/exiv2.hpp>
#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

namespace vx::test {

inline constexpr const char* kCameraDate = "2019:07:14 10:20:30";
inline constexpr const char* kCameraMake = "Vilmorix Optics";
inline constexpr const char* kCameraModel = "VX-100";
inline constexpr const char* kCameraKeyword = "harbour";
inline constexpr const char* kCameraTitle = "Evening at the harbour";

// A JPEG as a camera writes it: `stored` holds the pixels as the sensor saw
// them and `orientation` says how to show them; EXIF date, make, model and
// pixel size, an XMP title and an IPTC keyword.
inline void writeCameraJpeg(const QString& path, const QImage& stored, int orientation)
{
    writeJpeg(stored, path, 98);
    Exiv2::XmpParser::initialize();
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
    image->readMetadata();
    Exiv2::ExifData exif;
    exif["Exif.Image.Make"] = kCameraMake;
    exif["Exif.Image.Model"] = kCameraModel;
    exif["Exif.Image.Orientation"] = uint16_t(orientation);
    exif["Exif.Photo.DateTimeOriginal"] = kCameraDate;
    exif["Exif.Photo.PixelXDimension"] = uint32_t(stored.width());
    exif["Exif.Photo.PixelYDimension"] = uint32_t(stored.height());
    image->setExifData(exif);
    Exiv2::XmpData xmp;
    xmp["Xmp.dc.title"] = kCameraTitle;
    image->setXmpData(xmp);
    Exiv2::IptcData iptc;
    iptc["Iptc.Application2.Keywords"] = kCameraKeyword;
    image->setIptcData(iptc);
    image->writeMetadata();
}

// What Exiv2 reads from a picture file, as texts by key ("" when absent).
struct ReadMetadata {
    std::string exif(const char* key) const
    {
        const auto it = exifData.findKey(Exiv2::ExifKey(key));
        return it == exifData.end() ? std::string() : it->toString();
    }
    std::string xmp(const char* key) const
    {
        const auto it = xmpData.findKey(Exiv2::XmpKey(key));
        return it == xmpData.end() ? std::string() : it->toString();
    }
    std::string iptc(const char* key) const
    {
        const auto it = iptcData.findKey(Exiv2::IptcKey(key));
        return it == iptcData.end() ? std::string() : it->toString();
    }
    Exiv2::ExifData exifData;
    Exiv2::XmpData xmpData;
    Exiv2::IptcData iptcData;
};

inline ReadMetadata readMetadata(const QString& path)
{
    Exiv2::XmpParser::initialize();
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
    image->readMetadata();
    return { image->exifData(), image->xmpData(), image->iptcData() };
}

// The camera's metadata as read back from a changed photo of `size` pixels:
// date, make, model, title and keyword as they were, upright (orientation 1).
inline void expectCameraMetadata(const QString& path, const QSize& size)
{
    const ReadMetadata meta = readMetadata(path);
    EXPECT_EQ(meta.exif("Exif.Photo.DateTimeOriginal"), kCameraDate);
    EXPECT_EQ(meta.exif("Exif.Image.Make"), kCameraMake);
    EXPECT_EQ(meta.exif("Exif.Image.Model"), kCameraModel);
    EXPECT_EQ(meta.exif("Exif.Image.Orientation"), "1");
    EXPECT_EQ(meta.exif("Exif.Photo.PixelXDimension"), std::to_string(size.width()));
    EXPECT_EQ(meta.exif("Exif.Photo.PixelYDimension"), std::to_string(size.height()));
    EXPECT_NE(meta.xmp("Xmp.dc.title").find(kCameraTitle), std::string::npos);
    EXPECT_EQ(meta.iptc("Iptc.Application2.Keywords"), kCameraKeyword);
}

// A picture written back holds `expected`: every pixel in a lossless format,
// the colours near each corner in a JPEG.
inline void expectWrittenPicture(const QString& path, const QImage& expected, bool lossless)
{
    const QImage result = loadPicture(path).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(result.size(), expected.size());
    if (lossless) {
        EXPECT_EQ(result, expected.convertToFormat(QImage::Format_RGB32));
        return;
    }
    const int right = expected.width() - 6;
    const int bottom = expected.height() - 6;
    for (const QPoint p : { QPoint(5, 5), QPoint(right, 5), QPoint(5, bottom), QPoint(right, bottom) }) {
        const QRgb a = result.pixel(p);
        const QRgb b = expected.pixel(p);
        EXPECT_LE(std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)), 60)
            << p.x() << "," << p.y();
    }
}

// The question before a TIFF of two pages is written over, in English.
inline QString twoPagesQuestion(const QString& path)
{
    return path
        + "\n\nThis TIFF file holds 2 pages. Only the first page is shown and changed; saving writes it alone "
          "over the file, and the other 1 pages are lost.\n\nSave it anyway?";
}

// Two TIFF files of one LZW page each (as the program writes them) joined
// into one file of two pages: the second file's directory and data follow
// the first's, every offset in it moved by where it now starts.
inline QByteArray twoPageTiff(const QImage& first, const QImage& second)
{
    QByteArray out = encodeTiffLzw(first);
    const QByteArray page = encodeTiffLzw(second);
    if (!out.startsWith("II*") || !page.startsWith("II*")) {
        throw std::runtime_error("the TIFF writer wrote big-endian data");
    }
    if (out.size() % 2) {
        out.append('\0');
    }
    const quint32 shift = quint32(out.size());
    QByteArray moved = page;
    const auto u16 = [&](qsizetype at) { return qFromLittleEndian<quint16>(moved.constData() + at); };
    const auto u32 = [&](qsizetype at) { return qFromLittleEndian<quint32>(moved.constData() + at); };
    const auto put32 = [&](qsizetype at, quint32 v) { qToLittleEndian<quint32>(v, moved.data() + at); };
    const quint32 ifd = u32(4);
    const int entries = u16(ifd);
    for (int i = 0; i < entries; ++i) {
        const qsizetype at = ifd + 2 + qsizetype(i) * 12;
        const quint16 tag = u16(at);
        const quint16 type = u16(at + 2);
        const quint32 count = u32(at + 4);
        static const int kSizes[] = { 0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8 };
        const quint32 bytes = count * quint32(type < 13 ? kSizes[type] : 1);
        const bool offsets = tag == 273 || tag == 324; // strip or tile offsets
        if (offsets && type != 4) {
            throw std::runtime_error("strip offsets are not LONG values");
        }
        if (bytes > 4) {
            const quint32 where = u32(at + 8);
            if (offsets) {
                for (quint32 k = 0; k < count; ++k) {
                    put32(where + 4 * k, u32(where + 4 * k) + shift);
                }
            }
            put32(at + 8, where + shift);
        } else if (offsets) {
            put32(at + 8, u32(at + 8) + shift);
        }
    }
    // The first page's directory points on to the second's.
    const quint32 firstIfd = qFromLittleEndian<quint32>(out.constData() + 4);
    const quint16 firstEntries = qFromLittleEndian<quint16>(out.constData() + firstIfd);
    qToLittleEndian<quint32>(ifd + shift, out.data() + firstIfd + 2 + qsizetype(firstEntries) * 12);
    return out + moved;
}

// A GIF of two pictures, as an animation holds them: the picture of one
// GIF (as the program writes it) twice, after one header and colour table.
inline QByteArray twoPictureGif(const QImage& image)
{
    const QByteArray single = encodeGif8(image);
    const int flags = uchar(single[10]);
    const qsizetype picture = 13 + ((flags & 0x80) ? 3 * (2 << (flags & 7)) : 0);
    if (uchar(single[picture]) != 0x2C || !single.endsWith(';')) {
        throw std::runtime_error("the GIF writer wrote more than one picture block");
    }
    const QByteArray block = single.mid(picture, single.size() - 1 - picture);
    return single.left(single.size() - 1) + block + ';';
}

// A JPEG that ends after `keep` of its picture data (0..1), as after a broken
// copy: the headers are whole, the decoder fills in the missing rows grey.
inline QByteArray cutOffJpeg(const QImage& image, double keep)
{
    const QByteArray whole = encodeJpeg(image, 95);
    const qsizetype scan = whole.indexOf("\xFF\xDA");
    const qsizetype data = scan + 2 + qFromBigEndian<quint16>(whole.constData() + scan + 2);
    return whole.left(data + qsizetype((whole.size() - data) * keep));
}

} // namespace vx::test
