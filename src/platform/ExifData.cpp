#include "platform/ExifData.h"

#include "common/AtomicFile.h"
#include "common/FileDescriptor.h"
#include "common/FileError.h"
#include "platform/Exiv2Support.h"

#include <QFile>
#include <QRegularExpression>

#include <exiv2/exiv2.hpp>

#include <mutex>
#include <stdexcept>

namespace vx {

namespace {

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

// The XMP toolkit inside Exiv2 must be set up once before any thread parses a
// file that carries XMP; its lazy set-up is not thread-safe.
void ensureExiv2Ready()
{
    static std::once_flag once;
    std::call_once(once, [] {
        Exiv2::XmpParser::initialize();
        // The note that points to extended XMP, which Exiv2 does not know by itself.
        Exiv2::XmpProperties::registerNs("http://ns.adobe.com/xmp/note/", "xmpNote");
    });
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

Exiv2::Image::AutoPtr openPictureMetadata(const QString& path, FileDescriptor& fd)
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

ExifData ExifData::read(const QString& path)
{
    ExifData result;
    try {
        FileDescriptor fd;
        Exiv2::Image::AutoPtr image = openPictureMetadata(path, fd);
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
        Exiv2::Image::AutoPtr source = openPictureMetadata(sourceJpeg, fd);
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

} // namespace vx
