#include "platform/JpegIO.h"

#include "common/AtomicFile.h"
#include "common/FileError.h"

#include <QFile>
#include <QtEndian>

#include <turbojpeg.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace vx {

namespace {

static_assert(int(JpegSubsampling::S422) == TJSAMP_422 && int(JpegSubsampling::Grey) == TJSAMP_GRAY
    && int(JpegSubsampling::S411) == TJSAMP_411);
static_assert(int(JpegColourSpace::YCbCr) == TJCS_YCbCr && int(JpegColourSpace::Ycck) == TJCS_YCCK);

struct TjDeleter {
    void operator()(void* handle) const { tjDestroy(handle); }
};
using TjHandle = std::unique_ptr<void, TjDeleter>;

struct TjBufferDeleter {
    void operator()(unsigned char* buffer) const { tjFree(buffer); }
};

// Format_RGB32 is one native-endian 0xAARRGGBB word per pixel; the decoder's
// "A" formats write 0xFF there, which RGB32 requires.
constexpr bool kLittleEndian = Q_BYTE_ORDER == Q_LITTLE_ENDIAN;
constexpr int kRgb32Encode = kLittleEndian ? TJPF_BGRX : TJPF_XRGB;
constexpr int kRgb32Decode = kLittleEndian ? TJPF_BGRA : TJPF_ARGB;

QString tjMessage(tjhandle handle)
{
    return QString::fromLocal8Bit(tjGetErrorStr2(handle));
}

void openForReading(QFile& file)
{
    if (!file.exists()) {
        throw FileError(file.fileName(), QStringLiteral("the file does not exist"));
    }
    if (!file.open(QIODevice::ReadOnly)) {
        throw FileError(
            file.fileName(), QStringLiteral("the file cannot be opened (%1)").arg(file.errorString()));
    }
}

QByteArray readWholeFile(const QString& path)
{
    QFile file(path);
    openForReading(file);
    QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        throw FileError(path, QStringLiteral("the file cannot be read (%1)").arg(file.errorString()));
    }
    return data;
}

// The bytes of a JPEG file up to and including its first scan header: all the
// decoder needs to know the size, without reading the (large) image data.
// Damage is not judged here; the decoder complains about what it gets.
QByteArray readUpToFirstScan(QFile& file)
{
    QByteArray head = file.read(2);
    if (head != QByteArrayLiteral("\xFF\xD8")) {
        return head;
    }
    char c = 0;
    for (;;) {
        do {
            if (!file.getChar(&c)) {
                return head;
            }
            head.append(c);
        } while (static_cast<uchar>(c) != 0xFF);
        do {
            if (!file.getChar(&c)) {
                return head;
            }
            head.append(c);
        } while (static_cast<uchar>(c) == 0xFF);
        const auto marker = static_cast<uchar>(c);
        const bool standalone = marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8);
        if (standalone) {
            continue;
        }
        if (marker == 0xD9) {
            return head;
        }
        const QByteArray lengthBytes = file.read(2);
        head += lengthBytes;
        if (lengthBytes.size() < 2) {
            return head;
        }
        const int length = qFromBigEndian<quint16>(lengthBytes.constData());
        if (length < 2) {
            return head;
        }
        const QByteArray body = file.read(length - 2);
        head += body;
        if (marker == 0xDA || body.size() < length - 2) {
            return head;
        }
    }
}

JpegHeader headerOf(tjhandle tj, const QByteArray& jpeg, const QString& path)
{
    if (jpeg.isEmpty()) {
        throw FileError(path, QStringLiteral("the file is empty"));
    }
    int width = 0;
    int height = 0;
    int subsampling = 0;
    int colourSpace = 0;
    if (tjDecompressHeader3(tj, reinterpret_cast<const unsigned char*>(jpeg.constData()), jpeg.size(), &width,
            &height, &subsampling, &colourSpace)
        != 0) {
        throw FileError(path, QStringLiteral("not a readable JPEG picture (%1)").arg(tjMessage(tj)));
    }
    // A stream that ends before its frame header (tables only, or cut short)
    // is accepted by the decoder without filling anything in.
    if (width < 1 || height < 1 || subsampling < 0 || colourSpace < 0) {
        throw FileError(path, QStringLiteral("the file holds no JPEG picture (%1)").arg(tjMessage(tj)));
    }
    return { width, height, static_cast<JpegSubsampling>(subsampling),
        static_cast<JpegColourSpace>(colourSpace) };
}

TjHandle startDecoder(const QString& path)
{
    TjHandle tj(tjInitDecompress());
    if (!tj) {
        throw FileError(
            path, QStringLiteral("the JPEG decoder cannot be started (%1)").arg(tjMessage(nullptr)));
    }
    return tj;
}

void refuseOversized(const JpegHeader& header, const QString& path)
{
    if (qint64(header.width) * header.height > kMaxJpegPixels) {
        throw FileError(path,
            QStringLiteral("the picture has %1 x %2 pixels, more than the %3 megapixels allowed")
                .arg(header.width)
                .arg(header.height)
                .arg(kMaxJpegPixels / 1'000'000));
    }
}

// CMYK JPEGs in the wild come from Adobe software, which stores the inks
// inverted (255 = no ink); other programs read them the same way.
void cmykToRgbInPlace(QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        uchar* line = image.scanLine(y);
        auto* out = reinterpret_cast<QRgb*>(line);
        for (int x = 0; x < image.width(); ++x) {
            const uchar* p = line + 4 * x;
            const int k = p[3];
            out[x] = qRgb((p[0] * k + 127) / 255, (p[1] * k + 127) / 255, (p[2] * k + 127) / 255);
        }
    }
}

// The scale is picked once the header is known.
QImage decodeWith(const QByteArray& jpeg, const std::function<JpegScale(const JpegHeader&)>& pickScale,
    QString* warning, const QString& path)
{
    const TjHandle handle = startDecoder(path);
    tjhandle tj = handle.get();
    const JpegHeader header = headerOf(tj, jpeg, path);
    refuseOversized(header, path);
    const QSize size = scaledJpegSize(header.size(), pickScale(header));
    QImage image(size, QImage::Format_RGB32);
    if (image.isNull()) {
        throw FileError(path,
            QStringLiteral("not enough memory for a picture of %1 x %2 pixels")
                .arg(size.width())
                .arg(size.height()));
    }
    const bool cmyk
        = header.colourSpace == JpegColourSpace::Cmyk || header.colourSpace == JpegColourSpace::Ycck;
    const int status = tjDecompress2(tj, reinterpret_cast<const unsigned char*>(jpeg.constData()),
        jpeg.size(), image.bits(), size.width(), int(image.bytesPerLine()), size.height(),
        cmyk ? TJPF_CMYK : kRgb32Decode, TJFLAG_LIMITSCANS);
    if (status != 0) {
        if (tjGetErrorCode(tj) != TJERR_WARNING) {
            throw FileError(path, QStringLiteral("the picture cannot be decoded (%1)").arg(tjMessage(tj)));
        }
        if (warning) {
            *warning = tjMessage(tj);
        }
    } else if (warning) {
        warning->clear();
    }
    if (cmyk) {
        cmykToRgbInPlace(image);
    }
    return image;
}

} // namespace

QByteArray encodeJpeg(const QImage& image, int quality, JpegSubsampling subsampling)
{
    if (image.isNull()) {
        throw FileError(QString(), QStringLiteral("there is no picture to write"));
    }
    // ARGB32 has the same layout as RGB32; the encoder skips the alpha byte.
    const QImage rgb = image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32
        ? image
        : image.convertToFormat(QImage::Format_RGB32);
    TjHandle tj(tjInitCompress());
    if (!tj) {
        throw FileError(
            QString(), QStringLiteral("the JPEG encoder cannot be started (%1)").arg(tjMessage(nullptr)));
    }
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // The accurate DCT: the fast one loses detail at the high qualities the program uses.
    const int status
        = tjCompress2(tj.get(), rgb.constBits(), rgb.width(), int(rgb.bytesPerLine()), rgb.height(),
            kRgb32Encode, &buffer, &size, int(subsampling), std::clamp(quality, 1, 100), TJFLAG_ACCURATEDCT);
    const std::unique_ptr<unsigned char, TjBufferDeleter> owned(buffer);
    if (status != 0) {
        throw FileError(QString(), QStringLiteral("the JPEG encoder failed (%1)").arg(tjMessage(tj.get())));
    }
    return QByteArray(reinterpret_cast<const char*>(buffer), qsizetype(size));
}

void writeJpeg(
    const QImage& image, const QString& path, int quality, JpegSubsampling subsampling, Durability durability)
{
    QByteArray data;
    try {
        data = encodeJpeg(image, quality, subsampling);
    } catch (const FileError& error) {
        throw FileError(path, error.reason());
    }
    writeFileAtomically(path, data, durability);
}

JpegHeader readJpegHeader(const QString& path)
{
    QFile file(path);
    openForReading(file);
    const TjHandle tj = startDecoder(path);
    return headerOf(tj.get(), readUpToFirstScan(file), path);
}

JpegHeader readJpegHeader(const QByteArray& jpeg)
{
    const TjHandle tj = startDecoder(QString());
    return headerOf(tj.get(), jpeg, QString());
}

QSize scaledJpegSize(const QSize& size, JpegScale scale)
{
    const int n = static_cast<int>(scale);
    return { (size.width() + n - 1) / n, (size.height() + n - 1) / n };
}

JpegScale chooseScaleToCover(int width, int height, int minWidth, int minHeight)
{
    for (const JpegScale scale : { JpegScale::Eighth, JpegScale::Quarter, JpegScale::Half }) {
        const QSize scaled = scaledJpegSize({ width, height }, scale);
        if (scaled.width() >= minWidth && scaled.height() >= minHeight) {
            return scale;
        }
    }
    return JpegScale::Full;
}

QImage decodeJpeg(const QString& path, JpegScale scale, QString* warning)
{
    return decodeWith(
        readWholeFile(path), [scale](const JpegHeader&) { return scale; }, warning, path);
}

QImage decodeJpeg(const QByteArray& jpeg, JpegScale scale, QString* warning)
{
    return decodeWith(
        jpeg, [scale](const JpegHeader&) { return scale; }, warning, QString());
}

QImage decodeJpegToCover(const QString& path, int minWidth, int minHeight, QString* warning)
{
    const auto cover = [minWidth, minHeight](const JpegHeader& header) {
        return chooseScaleToCover(header.width, header.height, minWidth, minHeight);
    };
    return decodeWith(readWholeFile(path), cover, warning, path);
}

} // namespace vx
