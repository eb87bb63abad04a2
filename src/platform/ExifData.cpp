#include "platform/ExifData.h"

#include "common/AtomicFile.h"
#include "common/FileDescriptor.h"
#include "common/FileError.h"

#include <QFile>
#include <QRegularExpression>

#include <exiv2/exiv2.hpp>

#include <algorithm>
#include <iterator>
#include <mutex>
#include <stdexcept>

namespace vx {

namespace {

// The XMP toolkit inside Exiv2 must be set up once before any thread parses a
// file that carries XMP; its lazy set-up is not thread-safe.
void ensureExiv2Ready()
{
    static std::once_flag once;
    std::call_once(once, [] { Exiv2::XmpParser::initialize(); });
}

// Opened as a plain file: Exiv2's path-based open would treat "-", "data:" or
// "http://" names as stdin, inline data or a download. Only a regular file is
// opened, without blocking (a named pipe would wait for a writer); `fd` keeps
// it open for as long as the picture is read. Its metadata is read.
Exiv2::Image::AutoPtr openPicture(const QString& path, FileDescriptor& fd)
{
    ensureExiv2Ready();
    fd.reset(openRegularFile(path));
    if (!fd.valid()) {
        throw std::runtime_error("not a regular file");
    }
    Exiv2::BasicIo::AutoPtr io(new Exiv2::FileIo(openedFileName(fd.get())));
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(io);
    if (!image.get()) {
        // Unlike the path-based open, this one answers an unknown format with null.
        throw std::runtime_error("unknown picture format");
    }
    image->readMetadata();
    return image;
}

// EXIF writes "YYYY:MM:DD HH:MM:SS"; some programs use "-" in the date or
// leave the time out. Placeholders such as "0000:00:00 00:00:00" or blanks
// are not dates.
QDateTime parseExifDateTime(const std::string& value)
{
    static const QRegularExpression pattern(
        QStringLiteral(R"(^\s*(\d{4})[:-](\d{2})[:-](\d{2})(?:[ T](\d{2}):(\d{2})(?::(\d{2}))?)?)"));
    const QRegularExpressionMatch match = pattern.match(QString::fromStdString(value));
    if (!match.hasMatch()) {
        return {};
    }
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    if (!date.isValid()) {
        return {};
    }
    const QTime time(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt());
    return QDateTime(date, time.isValid() ? time : QTime(0, 0));
}

const Exiv2::Exifdatum* find(const Exiv2::ExifData& exif, const char* key)
{
    const auto it = exif.findKey(Exiv2::ExifKey(key));
    return it == exif.end() ? nullptr : &*it;
}

QDateTime dateOf(const Exiv2::ExifData& exif, const char* key)
{
    const Exiv2::Exifdatum* datum = find(exif, key);
    return datum ? parseExifDateTime(datum->toString()) : QDateTime();
}

long numberOf(const Exiv2::ExifData& exif, const char* key)
{
    const Exiv2::Exifdatum* datum = find(exif, key);
    return datum && datum->count() > 0 ? datum->toLong() : 0;
}

QSize sizeOf(const Exiv2::ExifData& exif)
{
    QSize size(
        int(numberOf(exif, "Exif.Photo.PixelXDimension")), int(numberOf(exif, "Exif.Photo.PixelYDimension")));
    if (size.isEmpty()) {
        size = QSize(
            int(numberOf(exif, "Exif.Image.ImageWidth")), int(numberOf(exif, "Exif.Image.ImageLength")));
    }
    return size.isEmpty() ? QSize() : size;
}

// The EXIF block of a picture made for another file of upright pixels: the
// embedded preview goes (a small picture never carries a larger one inside),
// and the orientation becomes 1, as a tag saying otherwise would make every
// viewer turn the picture a second time.
void prepareForUprightCopy(Exiv2::ExifData& exif)
{
    Exiv2::ExifThumb(exif).erase();
    if (const auto it = exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation")); it != exif.end()) {
        *it = uint16_t(1);
    }
}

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
    return std::any_of(std::begin(kStorage), std::end(kStorage), [&](const char* name) { return tag == name; });
}

QByteArray ioBytes(Exiv2::BasicIo& io)
{
    if (io.open() != 0) {
        return {};
    }
    QByteArray result(qsizetype(io.size()), Qt::Uninitialized);
    const long got = io.read(reinterpret_cast<Exiv2::byte*>(result.data()), long(result.size()));
    io.close();
    return got == result.size() ? result : QByteArray();
}

QByteArray withExifBlock(const QByteArray& jpeg, const Exiv2::ExifData& exif)
{
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(
        reinterpret_cast<const Exiv2::byte*>(jpeg.constData()), long(jpeg.size()));
    if (!image.get() || image->imageType() != Exiv2::ImageType::jpeg) {
        return {};
    }
    image->readMetadata();
    image->setExifData(exif);
    image->writeMetadata();
    return ioBytes(image->io());
}

} // namespace

ExifData ExifData::read(const QString& path)
{
    ExifData result;
    try {
        FileDescriptor fd;
        Exiv2::Image::AutoPtr image = openPicture(path, fd);
        const Exiv2::ExifData& exif = image->exifData();
        if (exif.empty()) {
            return result;
        }
        result.present = true;
        result.dateTimeOriginal = dateOf(exif, "Exif.Photo.DateTimeOriginal");
        result.dateTime = dateOf(exif, "Exif.Image.DateTime");
        result.dateTimeDigitized = dateOf(exif, "Exif.Photo.DateTimeDigitized");
        result.pixelSize = sizeOf(exif);
        const long orientation = numberOf(exif, "Exif.Image.Orientation");
        result.orientation = orientation >= 1 && orientation <= 8 ? int(orientation) : 1;
    } catch (...) {
        // Exiv2 throws for unknown formats, unreadable files and damaged
        // blocks alike; all of them mean "no EXIF" here.
        return {};
    }
    return result;
}

QDateTime ExifData::date() const
{
    for (const QDateTime* candidate : { &dateTimeOriginal, &dateTime, &dateTimeDigitized }) {
        if (candidate->isValid()) {
            return *candidate;
        }
    }
    return {};
}

QString ExifData::dateText() const
{
    return exifDateText(date());
}

QString exifDateText(const QDateTime& date)
{
    return date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

bool copyExifBlock(const QString& sourceJpeg, const QString& targetJpeg, Durability durability)
{
    try {
        FileDescriptor fd;
        Exiv2::Image::AutoPtr source = openPicture(sourceJpeg, fd);
        Exiv2::ExifData exif = source->exifData();
        if (exif.empty()) {
            return false;
        }
        prepareForUprightCopy(exif);

        // Exiv2 rewrites a file in place; building the new file in memory and
        // replacing the target atomically keeps it whole if anything fails.
        const FileSnapshot target = readFileSnapshot(targetJpeg);
        if (!target.stamp.exists) {
            return false;
        }
        const QByteArray updated = withExifBlock(target.bytes, exif);
        if (updated.isEmpty()) {
            return false;
        }
        writeFileAtomically(targetJpeg, updated, durability);
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace vx

namespace vx {

std::string openedFileName(int fd)
{
    return "/proc/self/fd/" + std::to_string(fd);
}

QByteArray withPictureMetadata(const QString& source, const QByteArray& encoded, const QSize& size)
{
    try {
        FileDescriptor fd;
        Exiv2::Image::AutoPtr from = openPicture(source, fd);
        Exiv2::ExifData exif = from->exifData();
        Exiv2::XmpData xmp = from->xmpData();
        const Exiv2::IptcData& iptc = from->iptcData();
        const bool icc = from->iccProfileDefined();
        if (exif.empty() && xmp.empty() && iptc.empty() && !icc) {
            return encoded;
        }
        Exiv2::Image::AutoPtr to = Exiv2::ImageFactory::open(
            reinterpret_cast<const Exiv2::byte*>(encoded.constData()), long(encoded.size()));
        const int type = to.get() ? to->imageType() : Exiv2::ImageType::none;
        if (type != Exiv2::ImageType::jpeg && type != Exiv2::ImageType::png && type != Exiv2::ImageType::tiff) {
            return encoded; // BMP and GIF hold no metadata
        }
        to->readMetadata();
        if (!exif.empty()) {
            prepareForUprightCopy(exif);
            // The new file's own storage tags stay; the photo's tags join them.
            Exiv2::ExifData merged = to->exifData();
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
            merged["Exif.Photo.PixelXDimension"] = uint32_t(size.width());
            merged["Exif.Photo.PixelYDimension"] = uint32_t(size.height());
            to->setExifData(merged);
        }
        if (!xmp.empty()) {
            for (const char* key : { "Xmp.tiff.Orientation" }) {
                if (auto it = xmp.findKey(Exiv2::XmpKey(key)); it != xmp.end()) {
                    it->setValue("1");
                }
            }
            for (const auto& [key, value] : { std::pair { "Xmp.exif.PixelXDimension", size.width() },
                     std::pair { "Xmp.exif.PixelYDimension", size.height() },
                     std::pair { "Xmp.tiff.ImageWidth", size.width() },
                     std::pair { "Xmp.tiff.ImageLength", size.height() } }) {
                if (auto it = xmp.findKey(Exiv2::XmpKey(key)); it != xmp.end()) {
                    it->setValue(std::to_string(value));
                }
            }
            to->setXmpData(xmp);
        }
        if (!iptc.empty()) {
            to->setIptcData(iptc);
        }
        if (icc) {
            to->setIccProfile(*from->iccProfile(), false);
        }
        to->writeMetadata();
        QByteArray result = ioBytes(to->io());
        if (result.isEmpty()) {
            throw std::runtime_error("the new picture cannot be read back");
        }
        return result;
    } catch (const std::exception& error) {
        throw FileError(source,
            QStringLiteral("its metadata (EXIF, XMP, IPTC, colour profile) cannot be kept (%1)")
                .arg(QString::fromLocal8Bit(error.what())));
    }
}

} // namespace vx
