/*
 * Fills a TExif with the EXIF texts of a picture file through Exiv2, and puts orientation and
 * format numbers into words. ReadFile empties the object, opens the metadata and fetches tag by
 * tag; texts pass through memoText, which decodes, tidies and bounds them. A std::exception on the
 * way empties the object again, so it holds the data of one file or none. MemoLines then hands out
 * the fields in a fixed order. GetLeadFileFormatName is a plain table lookup that uses none of
 * this state.
 */
#include "imaging/PictureInfo.h"

#include "common/FileDescriptor.h"
#include "common/TextCodec.h"
#include "platform/Exiv2Support.h"

#include <QFile>

#include <exiv2/exiv2.hpp>

namespace vx {

namespace {

// One line of the memo: decoded (UTF-8, else Windows-1252), without control
// characters that would break the line, trimmed and bounded.
QString memoText(const std::string& raw)
{
    // Cut before decoding so that a huge tag costs little. A UTF-8 character takes at most 4
    // bytes, so four times the text limit leaves enough bytes for a full line.
    QByteArray bytes = QByteArray::fromStdString(raw.substr(0, size_t(kMaxExifTextLength) * 4));
    // EXIF texts end with a zero byte, and what follows it is padding or leftovers.
    const qsizetype zero = bytes.indexOf('\0');
    if (zero >= 0) {
        bytes.truncate(zero);
    }
    QString text = decodeText(bytes);
    for (QChar& ch : text) {
        // Replaced one for one and before trimming, so control characters at either end disappear
        // with the blanks.
        if (ch.category() == QChar::Other_Control) {
            ch = QLatin1Char(' ');
        }
    }
    text = text.trimmed();
    // Measured after trimming, so blanks at the start do not use up the limit.
    if (text.size() > kMaxExifTextLength) {
        text.truncate(kMaxExifTextLength);
    }
    return text;
}

// Null when the tag is absent. The pointer leads into `exif` and is good only while that lives
// unchanged. ExifKey throws for a key it does not accept, which ends in the catch of ReadFile.
const Exiv2::Exifdatum* find(const Exiv2::ExifData& exif, const char* key)
{
    const auto it = exif.findKey(Exiv2::ExifKey(key));
    return it == exif.end() ? nullptr : &*it;
}

// An absent tag and one without components both give an empty string, so callers need no test of
// their own. Types that are not plain bytes, such as numbers, are written out by Exiv2 and then
// tidied like the others.
QString textOf(const Exiv2::ExifData& exif, const char* key)
{
    const Exiv2::Exifdatum* datum = find(exif, key);
    if (!datum || datum->count() == 0) {
        return QString();
    }
    if (datum->typeId() == Exiv2::asciiString || datum->typeId() == Exiv2::undefined
        || datum->typeId() == Exiv2::unsignedByte) {
        // The raw bytes, so that our own decoding applies.
        Exiv2::DataBuf buffer(datum->size());
        // The byte order argument has no effect here, as the types let through consist of single
        // bytes.
        datum->copy(buffer.pData_, Exiv2::littleEndian);
        // The copied bytes need not end with a zero, so the length is passed along explicitly,
        // bounded as in memoText.
        const size_t length = size_t(std::min<long>(buffer.size_, long(kMaxExifTextLength) * 4));
        const std::string raw(reinterpret_cast<const char*>(buffer.pData_), length);
        return memoText(raw);
    }
    return memoText(datum->toString());
}

// The user comment starts with eight bytes naming its character code.
QString userCommentOf(const Exiv2::ExifData& exif)
{
    const Exiv2::Exifdatum* datum = find(exif, "Exif.Photo.UserComment");
    if (!datum || datum->count() == 0) {
        return QString();
    }
    // comment() gives the text without its character code, which toString would put in front. A
    // tag stored with another type fails the cast and is taken as it is.
    if (const auto* comment = dynamic_cast<const Exiv2::CommentValue*>(&datum->value())) {
        return memoText(comment->comment());
    }
    return memoText(datum->toString());
}

} // namespace

// Sets the state of a file without EXIF data. Orientation 1 is "Normal", so number and wording
// agree even when the tag is never found.
void TExif::Clear()
{
    HasExif = false;
    ImageDescription.clear();
    Make.clear();
    Model.clear();
    Orientation = 1;
    OrientationText = orientationText(1);
    DateTime.clear();
    ExifCopyright.clear();
    DateTimeOriginal.clear();
    DateTimeDigitized.clear();
    UserComment.clear();
}

// May be called again and again on one object, since each call starts from Clear. It reports no
// error: a missing file, one without EXIF data and a damaged one all leave HasExif false.
void TExif::ReadFile(const QString& fileName)
{
    Clear();
    if (fileName.isEmpty() || !QFile::exists(fileName)) {
        return;
    }
    try {
        // Declared before the image, so it is destroyed after it and the descriptor outlives the
        // image opened with it.
        FileDescriptor fd;
        Exiv2::Image::AutoPtr image = openPictureMetadata(fileName, fd);
        const Exiv2::ExifData& exif = image->exifData();
        if (exif.empty()) {
            return;
        }
        // Set before the tags are read; if one of them throws, the Clear in the catch takes it
        // back.
        HasExif = true;
        ImageDescription = textOf(exif, "Exif.Image.ImageDescription");
        Make = textOf(exif, "Exif.Image.Make");
        Model = textOf(exif, "Exif.Image.Model");
        // A tag that is absent or has no value leaves the 1 and "Normal" set by Clear.
        if (const Exiv2::Exifdatum* orientation = find(exif, "Exif.Image.Orientation");
            orientation && orientation->count() > 0) {
            // A number outside 1 to 8 is kept as found, and its wording becomes "Unknown".
            Orientation = int(orientation->toLong());
            OrientationText = orientationText(Orientation);
        }
        DateTime = textOf(exif, "Exif.Image.DateTime");
        ExifCopyright = textOf(exif, "Exif.Image.Copyright");
        DateTimeOriginal = textOf(exif, "Exif.Photo.DateTimeOriginal");
        DateTimeDigitized = textOf(exif, "Exif.Photo.DateTimeDigitized");
        UserComment = userCommentOf(exif);
    } catch (const std::exception&) {
        // A damaged block is no information, never part of an earlier one.
        Clear();
    }
}

// Either no lines or exactly nine: tags the file lacks stay as empty strings, so a line's position
// always tells which field it is.
QStringList TExif::MemoLines() const
{
    if (!HasExif) {
        return {};
    }
    return { ImageDescription, Make, Model, OrientationText, ExifCopyright, DateTime, DateTimeOriginal,
        DateTimeDigitized, UserComment };
}

QString orientationText(int orientation)
{
    // Ordered by the EXIF value, which starts at 1: value 6 reads names[5], "Rotated 90 right".
    // The range check below keeps 0 and values above 8 out of the table.
    static const char* const names[] = { "Normal", "Mirrored", "Rotated 180", "Rotated 180, mirrored",
        "Rotated 90 left, mirrored", "Rotated 90 right", "Rotated 90 right, mirrored", "Rotated 90 left" };
    if (orientation >= 1 && orientation <= 8) {
        return QString::fromLatin1(names[orientation - 1]);
    }
    return QStringLiteral("Unknown");
}

// Puts the numbers that readPictureFileInfo stores in leadFormat into words: a 4:2:2 JPEG has 23
// and reads "JPEG  4:2:2". Some numbers share a text, such as 21 and 22, so a name cannot be
// turned back into its number.
QString GetLeadFileFormatName(int format)
{
    static const struct {
        int number;
        const char* name;
    } names[] = {
        { 1, "ZSoft PCX" },
        { 2, "CompuServe GIF" },
        { 3, "Tagged Image File Format" },
        { 4, "Targa" },
        { 5, "LEAD CMP" },
        { 6, "Windows BMP" },
        { 10, "Jpeg File Interchange Format" },
        { 11, "Jpeg Tag Image File Format" },
        { 14, "OS/2 BMP " },
        { 15, "Windows Meta File" },
        { 16, "Encapsulated Post Script" },
        { 17, "TIF Format with LZW compression" },
        { 20, "LEAD  Proprietary" },
        { 21, "JPEG  4:1:1" },
        { 22, "JPEG  4:1:1" },
        { 23, "JPEG  4:2:2" },
        { 24, "JPEG  4:2:2" },
        { 25, "TIFF  CCITT" },
        { 26, "LEAD 1 bit, lossless compression" },
        { 27, "CCITT Group3 one dimension" },
        { 28, "CCITT Group3 two dimensions" },
        { 29, "CCITT Group4 two dimensions" },
        { 30, "LEAD  Proprietary Lossless" },
        { 31, "old LEAD 1 bit, lossless compression" },
        { 50, "FILE_CALS" },
        { 51, "FILE_MAC" },
        { 52, "FILE_IMG" },
        { 53, "FILE_MSP" },
        { 54, "FILE_WPG" },
        { 55, "FILE_RAS" },
        { 56, "FILE_PCT" },
        { 57, "FILE_PCD" },
        { 58, "FILE_DXF" },
        { 59, "FILE_AVI" },
        { 60, "FILE_WAV" },
        { 61, "FILE_FLI" },
        { 62, "FILE_CGM" },
        { 63, "EPS with TIFF Preview" },
        { 64, "EPS with Metafile Preview" },
        { 65, "FILE_CMPNOLOSS" },
        { 66, "FILE_FAX_G3_1D" },
        { 67, "FILE_FAX_G3_2D" },
        { 68, "FILE_FAX_G4" },
        { 69, "FILE_WFX_G3_1D" },
        { 70, "FILE_WFX_G4" },
        { 71, "FILE_ICA_G3_1D" },
        { 72, "FILE_ICA_G3_2D" },
        { 73, "FILE_ICA_G4" },
        { 74, "FILE_OS2_2" },
        { 75, "FILE_PNG" },
        { 76, "FILE_PSD" },
        { 77, "FILE_RAWICA_G3_1D" },
        { 78, "FILE_RAWICA_G3_2D" },
        { 79, "FILE_RAWICA_G4" },
        { 80, "FlashPix, no compression" },
        { 81, "FlashPix, compression single color method" },
        { 82, "FlashPix, compression JPEG" },
        { 83, "FlashPix, compression JPEG, specify qFactor" },
        { 84, "compressed Windows BMP" },
        { 85, "TIFF no compression, CMYK data" },
        { 86, "TIFF LZW compression, CMYK data" },
        { 87, "TIFF PackBits compression, RGB data" },
        { 88, "TIFF PackBits compression, CMYK data" },
        { 89, "FILE_DICOM_GRAY" },
        { 90, "FILE_DICOM_COLOR" },
        { 91, "FILE_WIN_ICO" },
        { 92, "FILE_WIN_CUR" },
        { 93, "TIFF YCbCr color space, no compression" },
        { 94, "TIFF YCbCr color space, LZW compression" },
        { 95, "TIFF YCbCr color space, PackBits compression" },
        { 96, "uncompressed RGB Exif file" },
        { 97, "uncompressed YCbCr Exif file" },
        { 98, "JPEG 4:2:2 compressed Exif file" },
        { 99, "Microsoft Fax format" },
        { 100, "for ISIS only! use the data as is, from the ISIS Scanner" },
        { 101, "JPEG 4:1:1 compressed Exif file" },
        { 119, "FILE_ANI" },
        { 134, "FILE_FLC" },
    };
    // The numbers have gaps, so the table is searched and not indexed. A number without an entry,
    // 0 among them, falls through to "NOT SUPPORTED".
    for (const auto& entry : names) {
        if (entry.number == format) {
            return QString::fromLatin1(entry.name);
        }
    }
    return QStringLiteral("NOT SUPPORTED");
}

} // namespace vx
