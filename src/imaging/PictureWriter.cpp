#include "imaging/PictureWriter.h"

#include "common/FileError.h"

#include <QBuffer>
#include <QFileInfo>
#include <QHash>
#include <QImageWriter>

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <climits>
#include <vector>

namespace vx {

namespace {

void requirePicture(const QImage& image)
{
    if (image.isNull()) {
        throw FileError(QString(), QStringLiteral("there is no picture to write"));
    }
}

void putLe16(QByteArray& out, quint16 v)
{
    out.append(char(v & 0xFF));
    out.append(char(v >> 8));
}

void putLe32(QByteArray& out, quint32 v)
{
    putLe16(out, quint16(v & 0xFFFF));
    putLe16(out, quint16(v >> 16));
}

// ---- palette for GIF ----------------------------------------------------

// GIF holds one transparent colour: a pixel is see-through or opaque. A pixel
// less than half opaque shows more of what lies under it than of itself, so
// it becomes see-through; the others keep their own colour, opaque.
constexpr int kOpaqueFrom = 128;

bool seeThrough(QRgb c)
{
    return qAlpha(c) < kOpaqueFrom;
}

// The palette entry of the transparent colour: what a reader that ignores
// transparency shows in its place (white, as the editor lays such parts on).
constexpr QRgb kTransparentEntry = 0xFFFFFFFFu;

struct Palette {
    std::vector<QRgb> colours;
    std::vector<uchar> indices; // one per pixel, row by row
    int transparentIndex = -1; // the transparent colour's entry (the first); -1 when no pixel is see-through
};

bool anySeeThrough(const QImage& argb)
{
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        if (std::any_of(line, line + argb.width(), seeThrough)) {
            return true;
        }
    }
    return false;
}

// An empty palette, holding the transparent colour first when `transparent`.
Palette startPalette(bool transparent)
{
    Palette out;
    if (transparent) {
        out.transparentIndex = 0;
        out.colours.push_back(kTransparentEntry);
    }
    return out;
}

// The exact palette of a picture of at most 256 colours (the transparent one
// counted); false when it has more.
bool exactPalette(const QImage& argb, bool transparent, Palette& out)
{
    out = startPalette(transparent);
    QHash<QRgb, uchar> index;
    out.indices.resize(size_t(argb.width()) * size_t(argb.height()));
    size_t at = 0;
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            if (transparent && seeThrough(line[x])) {
                out.indices[at++] = uchar(out.transparentIndex);
                continue;
            }
            const QRgb c = line[x] | 0xFF000000u;
            auto it = index.constFind(c);
            if (it == index.constEnd()) {
                if (out.colours.size() == 256) {
                    out = Palette();
                    return false;
                }
                it = index.insert(c, uchar(out.colours.size()));
                out.colours.push_back(c);
            }
            out.indices[at++] = it.value();
        }
    }
    return true;
}

// A box of the colour histogram (5 bits per channel) for the median cut.
struct ColourBox {
    std::vector<quint16> cells; // histogram keys inside the box
    quint64 pixels = 0;
    int lo[3] = { 31, 31, 31 };
    int hi[3] = { 0, 0, 0 };
};

int channelOf(quint16 key, int channel)
{
    return (key >> (10 - 5 * channel)) & 31;
}

void measure(ColourBox& box, const std::vector<quint32>& histogram)
{
    box.pixels = 0;
    for (int c = 0; c < 3; ++c) {
        box.lo[c] = 31;
        box.hi[c] = 0;
    }
    for (const quint16 key : box.cells) {
        box.pixels += histogram[key];
        for (int c = 0; c < 3; ++c) {
            box.lo[c] = std::min(box.lo[c], channelOf(key, c));
            box.hi[c] = std::max(box.hi[c], channelOf(key, c));
        }
    }
}

// At most 256 colours (the transparent one counted) for a picture of more, by
// cutting the colour space at the median of the widest side of the most
// populous box, then every opaque pixel mapped to its nearest colour.
Palette medianCutPalette(const QImage& argb, bool transparent)
{
    const auto opaque = [transparent](QRgb c) { return !transparent || !seeThrough(c); };
    std::vector<quint32> histogram(32768, 0);
    const auto keyOf
        = [](QRgb c) { return quint16((qRed(c) >> 3) << 10 | (qGreen(c) >> 3) << 5 | (qBlue(c) >> 3)); };
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            if (opaque(line[x])) {
                ++histogram[keyOf(line[x])];
            }
        }
    }
    Palette out = startPalette(transparent);
    const size_t boxCount = 256 - out.colours.size();
    std::vector<ColourBox> boxes(1);
    for (quint16 key = 0; key < 32768; ++key) {
        if (histogram[key]) {
            boxes[0].cells.push_back(key);
        }
    }
    measure(boxes[0], histogram);
    while (boxes.size() < boxCount) {
        // The box to cut: the most pixels among those that can still be cut.
        int pick = -1;
        for (int i = 0; i < int(boxes.size()); ++i) {
            if (boxes[size_t(i)].cells.size() > 1
                && (pick < 0 || boxes[size_t(i)].pixels > boxes[size_t(pick)].pixels)) {
                pick = i;
            }
        }
        if (pick < 0) {
            break;
        }
        ColourBox& box = boxes[size_t(pick)];
        int channel = 0;
        for (int c = 1; c < 3; ++c) {
            if (box.hi[c] - box.lo[c] > box.hi[channel] - box.lo[channel]) {
                channel = c;
            }
        }
        std::sort(box.cells.begin(), box.cells.end(),
            [channel](quint16 a, quint16 b) { return channelOf(a, channel) < channelOf(b, channel); });
        quint64 half = 0;
        size_t cut = 0;
        while (cut < box.cells.size() - 1 && half * 2 < box.pixels) {
            half += histogram[box.cells[cut++]];
        }
        cut = std::clamp<size_t>(cut, 1, box.cells.size() - 1);
        ColourBox other;
        other.cells.assign(box.cells.begin() + qsizetype(cut), box.cells.end());
        box.cells.resize(cut);
        measure(box, histogram);
        measure(other, histogram);
        boxes.push_back(std::move(other));
    }

    // Each box's colour is the pixel-weighted mean of its cells (at their centres).
    const int first = int(out.colours.size());
    for (const ColourBox& box : boxes) {
        quint64 sum[3] = { 0, 0, 0 };
        for (const quint16 key : box.cells) {
            for (int c = 0; c < 3; ++c) {
                sum[c] += quint64(channelOf(key, c) * 8 + 4) * histogram[key];
            }
        }
        const quint64 n = std::max<quint64>(box.pixels, 1);
        out.colours.push_back(qRgb(int(sum[0] / n), int(sum[1] / n), int(sum[2] / n)));
    }
    std::vector<int> nearest(32768, -1);
    const auto nearestOf = [&](QRgb c) {
        const quint16 key = keyOf(c);
        if (nearest[key] < 0) {
            int best = first;
            int bestDistance = INT_MAX;
            const int r = channelOf(key, 0) * 8 + 4;
            const int g = channelOf(key, 1) * 8 + 4;
            const int b = channelOf(key, 2) * 8 + 4;
            for (int i = first; i < int(out.colours.size()); ++i) {
                const QRgb p = out.colours[size_t(i)];
                const int d = (qRed(p) - r) * (qRed(p) - r) * 3 + (qGreen(p) - g) * (qGreen(p) - g) * 4
                    + (qBlue(p) - b) * (qBlue(p) - b) * 2;
                if (d < bestDistance) {
                    bestDistance = d;
                    best = i;
                }
            }
            nearest[key] = best;
        }
        return uchar(nearest[key]);
    };
    out.indices.resize(size_t(argb.width()) * size_t(argb.height()));
    size_t at = 0;
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            out.indices[at++] = opaque(line[x]) ? nearestOf(line[x]) : uchar(out.transparentIndex);
        }
    }
    return out;
}

int writeToByteArray(GifFileType* gif, const GifByteType* data, int length)
{
    static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(data), length);
    return length;
}

QString gifError(int code)
{
    const char* text = GifErrorString(code);
    return QStringLiteral("the GIF encoder failed (%1)")
        .arg(text ? QString::fromLatin1(text) : QString::number(code));
}

} // namespace

QByteArray encodeBmp(const QImage& image, int bitsPerPixel)
{
    requirePicture(image);
    if (bitsPerPixel != 24 && bitsPerPixel != 32) {
        throw FileError(QString(), QStringLiteral("a bitmap is written with 24 or 32 bits per pixel"));
    }
    // A picture with transparency keeps it in the fourth byte, under the
    // header that says so (with the masks of the four channels); readers of
    // the plain header take that byte as unused.
    const bool alpha = bitsPerPixel == 32 && image.hasAlphaChannel();
    const QImage rgb = image.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    const int bytesPerPixel = bitsPerPixel / 8;
    const quint32 infoSize = alpha ? 108 : 40;
    const quint32 dataOffset = 14 + infoSize;
    const qint64 stride = (qint64(rgb.width()) * bytesPerPixel + 3) / 4 * 4;
    const qint64 dataSize = stride * rgb.height();
    if (dataOffset + dataSize > 0x7FFFFFFF) {
        throw FileError(QString(), QStringLiteral("the picture is too large for a bitmap file"));
    }
    QByteArray out;
    out.reserve(qsizetype(dataOffset + dataSize));
    out.append("BM");
    putLe32(out, quint32(dataOffset + dataSize));
    putLe32(out, 0);
    putLe32(out, dataOffset);
    putLe32(out, infoSize);
    putLe32(out, quint32(rgb.width()));
    putLe32(out, quint32(rgb.height())); // positive: rows from the bottom up
    putLe16(out, 1);
    putLe16(out, quint16(bitsPerPixel));
    putLe32(out, alpha ? 3 : 0); // bit fields, or no compression
    putLe32(out, quint32(dataSize));
    putLe32(out, 3780); // 96 dots per inch
    putLe32(out, 3780);
    putLe32(out, 0);
    putLe32(out, 0);
    if (alpha) {
        for (const quint32 mask : { 0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u }) {
            putLe32(out, mask);
        }
        putLe32(out, 0x73524742); // "sRGB"
        for (int i = 0; i < 12; ++i) {
            putLe32(out, 0); // end points and gamma, unused for sRGB
        }
    }
    QByteArray row(qsizetype(stride), '\0');
    for (int y = rgb.height() - 1; y >= 0; --y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        char* p = row.data();
        for (int x = 0; x < rgb.width(); ++x) {
            *p++ = char(qBlue(line[x]));
            *p++ = char(qGreen(line[x]));
            *p++ = char(qRed(line[x]));
            if (bytesPerPixel == 4) {
                *p++ = char(alpha ? qAlpha(line[x]) : 0xFF);
            }
        }
        out.append(row);
    }
    return out;
}

namespace {

// `compression` as Qt's writer for the format numbers it; -1 for its default.
QByteArray encodeWithQt(const QImage& image, const char* format, int compression)
{
    requirePicture(image);
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (compression >= 0) {
        writer.setCompression(compression);
    }
    if (!writer.write(image)) {
        throw FileError(QString(),
            QStringLiteral("the %1 encoder failed (%2)")
                .arg(QString::fromLatin1(format).toUpper(), writer.errorString()));
    }
    return out;
}

} // namespace

QByteArray encodeTiffLzw(const QImage& image)
{
    // A picture with transparency keeps its alpha channel, one of 16 bits per
    // colour channel (read from a TIFF or PNG) its finer shades.
    QImage::Format format = image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB888;
    if (image.format() == QImage::Format_Grayscale16) {
        format = QImage::Format_Grayscale16;
    } else if (image.depth() > 32) {
        format = image.hasAlphaChannel() ? QImage::Format_RGBA64 : QImage::Format_RGBX64;
    }
    return encodeWithQt(image.convertToFormat(format), "tiff", 1); // 1: LZW
}

QByteArray encodePng(const QImage& image)
{
    return encodeWithQt(image, "png", -1);
}

QByteArray encodeGif8(const QImage& image)
{
    requirePicture(image);
    if (image.width() > 65535 || image.height() > 65535) {
        throw FileError(QString(), QStringLiteral("the picture is too large for a GIF file"));
    }
    // Colours as they are, not laid on black: a half-transparent pixel kept
    // opaque keeps its own colour.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    const bool transparent = image.hasAlphaChannel() && anySeeThrough(argb);
    Palette palette;
    if (!exactPalette(argb, transparent, palette)) {
        palette = medianCutPalette(argb, transparent);
    }
    int mapSize = 2;
    while (mapSize < int(palette.colours.size())) {
        mapSize *= 2;
    }
    std::vector<GifColorType> colours(size_t(mapSize), GifColorType { 0, 0, 0 });
    for (size_t i = 0; i < palette.colours.size(); ++i) {
        colours[i] = GifColorType { GifByteType(qRed(palette.colours[i])),
            GifByteType(qGreen(palette.colours[i])), GifByteType(qBlue(palette.colours[i])) };
    }

    QByteArray out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, writeToByteArray, &error);
    if (!gif) {
        throw FileError(QString(), gifError(error));
    }
    ColorMapObject* map = GifMakeMapObject(mapSize, colours.data());
    const auto fail = [&](int code) {
        GifFreeMapObject(map);
        int ignored = 0;
        EGifCloseFile(gif, &ignored);
        throw FileError(QString(), gifError(code));
    };
    if (!map) {
        fail(E_GIF_ERR_NOT_ENOUGH_MEM);
    }
    EGifSetGifVersion(gif, true);
    if (EGifPutScreenDesc(gif, argb.width(), argb.height(), 8, 0, map) == GIF_ERROR) {
        fail(gif->Error);
    }
    if (palette.transparentIndex >= 0) {
        // The transparent colour is named in the control block before the picture.
        GraphicsControlBlock control {};
        control.DisposalMode = DISPOSAL_UNSPECIFIED;
        control.UserInputFlag = false;
        control.DelayTime = 0;
        control.TransparentColor = palette.transparentIndex;
        GifByteType extension[4];
        const size_t length = EGifGCBToExtension(&control, extension);
        if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(length), extension) == GIF_ERROR) {
            fail(gif->Error);
        }
    }
    if (EGifPutImageDesc(gif, 0, 0, argb.width(), argb.height(), false, nullptr) == GIF_ERROR) {
        fail(gif->Error);
    }
    for (int y = 0; y < argb.height(); ++y) {
        if (EGifPutLine(gif, palette.indices.data() + size_t(y) * size_t(argb.width()), argb.width())
            == GIF_ERROR) {
            fail(gif->Error);
        }
    }
    GifFreeMapObject(map);
    if (EGifCloseFile(gif, &error) == GIF_ERROR) {
        throw FileError(QString(), gifError(error));
    }
    return out;
}

QByteArray encodePicture(const QImage& image, SaveFormat format, JpegQualityFactor quality)
{
    switch (format) {
    case SaveFormat::Jpeg422:
        return encodeJpeg(image, jpegQuality(quality), JpegSubsampling::S422);
    case SaveFormat::TiffLzw:
        return encodeTiffLzw(image);
    case SaveFormat::Gif8:
        return encodeGif8(image);
    case SaveFormat::Bmp24:
        return encodeBmp(image, 24);
    case SaveFormat::Bmp32:
        return encodeBmp(image, 32);
    case SaveFormat::Png:
        return encodePng(image);
    }
    throw FileError(QString(), QStringLiteral("unknown picture format"));
}

void savePicture(const QImage& image, const QString& path, SaveFormat format, JpegQualityFactor quality,
    Durability durability)
{
    QByteArray data;
    try {
        data = encodePicture(image, format, quality);
    } catch (const FileError& error) {
        throw FileError(path, error.reason());
    }
    writeFileAtomically(path, data, durability);
}

bool saveFormatForName(const QString& path, SaveFormat* format)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    SaveFormat found;
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg")) {
        found = SaveFormat::Jpeg422;
    } else if (suffix == QLatin1String("tif") || suffix == QLatin1String("tiff")) {
        found = SaveFormat::TiffLzw;
    } else if (suffix == QLatin1String("gif")) {
        found = SaveFormat::Gif8;
    } else if (suffix == QLatin1String("bmp")) {
        found = SaveFormat::Bmp24;
    } else {
        return false;
    }
    if (format) {
        *format = found;
    }
    return true;
}

void savePictureByExtension(
    const QImage& image, const QString& path, JpegQualityFactor quality, Durability durability)
{
    SaveFormat format;
    if (!saveFormatForName(path, &format)) {
        throw FileError(path,
            QStringLiteral("pictures cannot be saved with the extension \"%1\"")
                .arg(QFileInfo(path).suffix()));
    }
    savePicture(image, path, format, quality, durability);
}

} // namespace vx
