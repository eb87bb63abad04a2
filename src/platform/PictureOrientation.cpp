#include "platform/PictureOrientation.h"

#include "common/FileError.h"
#include "platform/JpegIO.h"
#include "platform/JpegSegments.h"
#include "platform/OpenPicture.h"

#include <QFile>
#include <QImageIOHandler>
#include <QImageReader>
#include <QTransform>
#include <QtEndian>

namespace vx {

namespace {

constexpr quint16 kOrientationTag = 0x0112;
constexpr quint16 kTypeShort = 3;
constexpr quint16 kTypeLong = 4;

// The TIFF structure inside an EXIF segment, in either byte order. Every read
// is checked against the end of the block; a short block gives 0.
class TiffBlock {
public:
    TiffBlock(const uchar* data, qsizetype size)
        : m_data(data)
        , m_size(size)
    {
        m_bigEndian = size >= 2 && data[0] == 'M' && data[1] == 'M';
        m_valid = size >= 8 && (m_bigEndian || (data[0] == 'I' && data[1] == 'I')) && u16(2) == 42;
    }

    bool valid() const { return m_valid; }

    bool fits(qint64 offset, qint64 length) const { return offset >= 0 && offset + length <= m_size; }

    quint16 u16(qint64 offset) const
    {
        if (!fits(offset, 2)) {
            return 0;
        }
        return m_bigEndian ? qFromBigEndian<quint16>(m_data + offset)
                           : qFromLittleEndian<quint16>(m_data + offset);
    }

    quint32 u32(qint64 offset) const
    {
        if (!fits(offset, 4)) {
            return 0;
        }
        return m_bigEndian ? qFromBigEndian<quint32>(m_data + offset)
                           : qFromLittleEndian<quint32>(m_data + offset);
    }

    // The orientation entry of the first directory; 1 when it has none.
    int orientation() const
    {
        const qint64 directory = u32(4);
        if (directory < 8 || !fits(directory, 2)) {
            return 1;
        }
        const int entries = u16(directory);
        for (int i = 0; i < entries; ++i) {
            const qint64 entry = directory + 2 + 12 * qint64(i);
            if (!fits(entry, 12)) {
                return 1;
            }
            if (u16(entry) != kOrientationTag) {
                continue;
            }
            const quint16 type = u16(entry + 2);
            if (u32(entry + 4) < 1) {
                return 1;
            }
            // A single value sits in the entry itself, at its start.
            const quint32 value = type == kTypeShort ? u16(entry + 8)
                : type == kTypeLong                  ? u32(entry + 8)
                                                     : 0;
            return value >= 1 && value <= 8 ? int(value) : 1;
        }
        return 1;
    }

private:
    const uchar* m_data;
    qsizetype m_size;
    bool m_bigEndian = false;
    bool m_valid = false;
};

} // namespace

int jpegExifOrientation(const QByteArray& jpeg)
{
    int orientation = 1;
    forEachJpegHeaderSegment(jpeg, [&](uchar marker, QByteArrayView body, qsizetype) {
        if (marker != 0xE1 || !body.startsWith(QByteArrayView("Exif\0\0", 6))) {
            return true;
        }
        // The first EXIF segment is the photo's; later ones are not read.
        const TiffBlock tiff(reinterpret_cast<const uchar*>(body.data()) + 6, body.size() - 6);
        orientation = tiff.valid() ? tiff.orientation() : 1;
        return false;
    });
    return orientation;
}

QSize uprightSize(const QSize& stored, int orientation)
{
    return orientationSwapsSides(orientation) ? stored.transposed() : stored;
}

QImage turnedUpright(const QImage& stored, int orientation)
{
    // Mirror first, then a quarter turn clockwise where the sides swap; a
    // transform by a multiple of 90 degrees moves pixels exactly.
    const auto quarter = [](const QImage& image) { return image.transformed(QTransform().rotate(90)); };
    switch (orientation) {
    case 2:
        return stored.mirrored(true, false);
    case 3:
        return stored.mirrored(true, true);
    case 4:
        return stored.mirrored(false, true);
    case 5:
        return quarter(stored.mirrored(false, true)); // across the main diagonal
    case 6:
        return quarter(stored);
    case 7:
        return quarter(stored.mirrored(true, false)); // across the other diagonal
    case 8:
        return stored.transformed(QTransform().rotate(270));
    default:
        return stored;
    }
}

void readUpright(QImageReader& reader)
{
    reader.setAutoTransform(true);
}

QSize uprightSize(QImageReader& reader)
{
    const QSize size = reader.size();
    return reader.transformation() & QImageIOHandler::TransformationRotate90 ? size.transposed() : size;
}

QImage loadPictureUpright(const QString& path)
{
    QFile file;
    openPictureFile(file, path);
    QImageReader reader;
    reader.setDevice(&file);
    reader.setDecideFormatFromContent(true);
    if (!reader.canRead() || reader.format() == "jpeg") {
        // The JPEG codec names what is wrong with a file nobody recognises.
        return decodeJpeg(path);
    }
    const QSize size = reader.size();
    refuseOversizedPicture(size, path);
    readUpright(reader);
    QImage image = reader.read();
    if (image.isNull()) {
        throw FileError(path, QStringLiteral("the picture cannot be read (%1)").arg(reader.errorString()));
    }
    return image;
}

} // namespace vx
