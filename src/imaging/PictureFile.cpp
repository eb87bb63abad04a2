/*
 * Tells what a picture file holds from its bytes, reports its header facts, and decodes it
 * upright, reduced to fit a box when one is given. Loading sniffs the first 64 KiB and then takes
 * one of two paths: JPEG data is read whole and given to the JPEG decoder, while the other formats
 * go through QImageReader after the promised size has been held against kMaxPicturePixels. Both
 * paths take their target from fittedSize and call shrinkPicture when the decoded size differs
 * from it. Failures travel as FileError with the path, except that readHead and picturePageCount
 * turn them into plain results.
 */
#include "imaging/PictureFile.h"

#include "common/CpuCores.h"

#include "common/FileError.h"
#include "platform/ImageMemory.h"
#include "platform/JpegIO.h"
#include "platform/OpenPicture.h"
#include "platform/PictureOrientation.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <sys/mman.h>
#include <thread>
#include <vector>

namespace vx {

namespace {

// The caller must have checked that at + 2 bytes exist. The uchar casts keep bytes of 0x80 and
// above from being sign-extended; 0x34 0x12 gives 0x1234.
quint16 le16(const QByteArray& d, qsizetype at)
{
    return quint16(uchar(d[at]) | uchar(d[at + 1]) << 8);
}

quint32 le32(const QByteArray& d, qsizetype at)
{
    // The upper half is widened to unsigned before the shift, since a set top bit would not fit a
    // signed int.
    return quint32(le16(d, at)) | quint32(le16(d, at + 2)) << 16;
}

quint16 be16(const QByteArray& d, qsizetype at)
{
    return quint16(uchar(d[at]) << 8 | uchar(d[at + 1]));
}

quint32 be32(const QByteArray& d, qsizetype at)
{
    return quint32(be16(d, at)) << 16 | be16(d, at + 2);
}

// Gives up to `bytes` bytes, fewer for a shorter file and none for one that cannot be opened, so
// sniffing ends in Unknown instead of an exception. Callers that need the reason open the file
// again through readPictureFile.
QByteArray readHead(const QString& path, qint64 bytes)
{
    QFile file;
    try {
        openPictureFile(file, path);
    } catch (const FileError&) {
        return {};
    }
    return file.read(bytes);
}

// A whole photo file in memory the kernel may back with huge pages (see
// allocateLargeImage): reading a photo into fresh ordinary memory costs a
// page fault per 4 KiB.
struct FileBytes {
    // Comes from posix_memalign, hence std::free. The view in `bytes` does not own this memory, so
    // the whole struct has to outlive every use of `bytes`; moving the struct keeps the address
    // and with it the view.
    std::unique_ptr<char, void (*)(void*)> memory { nullptr, std::free };
    QByteArray bytes; // a view of memory, or an ordinary copy
};

// Files from 1 MiB to just under 2 GiB are tried in aligned memory. Smaller or larger files, a
// failed allocation and a short read all end in the ordinary readAll below.
FileBytes readPhoto(const QString& path)
{
    constexpr qint64 hugePage = 2 * 1024 * 1024;
    FileBytes out;
    QFile file;
    openPictureFile(file, path);
    if (file.size() >= hugePage / 2 && file.size() < (qint64(1) << 31)) {
        const qint64 size = file.size();
        // Rounded up to whole huge pages: a file of 3 MiB gets 4 MiB.
        const auto rounded = size_t((size + hugePage - 1) / hugePage * hugePage);
        void* memory = nullptr;
        if (posix_memalign(&memory, size_t(hugePage), rounded) == 0 && memory) {
            out.memory.reset(static_cast<char*>(memory));
            ::madvise(memory, rounded, MADV_HUGEPAGE);
            // A short read is not an error yet: the buffer is given back and the file is read once
            // more from its start.
            if (file.read(out.memory.get(), size) == size) {
                out.bytes = QByteArray::fromRawData(out.memory.get(), qsizetype(size));
                return out;
            }
            out.memory.reset();
        }
    }
    // The attempt above may have moved the position, and readAll reads only from the current one.
    file.seek(0);
    out.bytes = file.readAll();
    // readAll returns whatever it got before a failure, so only the file's error state tells a
    // partial read from a complete one.
    if (file.error() != QFileDevice::NoError) {
        throw FileError(path, QStringLiteral("the file cannot be read (%1)").arg(file.errorString()));
    }
    return out;
}

// The product is formed in 64 bits because two large int sides would overflow. Exactly 100,000,000
// pixels (10000 x 10000) still pass. An invalid size of -1 x -1 gives 1 and passes too, so callers
// test validity themselves.
void refuseHuge(const QSize& size, const QString& path)
{
    if (qint64(size.width()) * size.height() > kMaxPicturePixels) {
        throw FileError(path,
            QStringLiteral("the picture has %1 x %2 pixels, more than the %3 megapixels allowed")
                .arg(size.width())
                .arg(size.height())
                .arg(kMaxPicturePixels / 1'000'000));
    }
}

// Null for JPEG and Unknown; prepareReader then sets no format and leaves the choice to Qt's look
// at the content.
const char* qtFormatOf(PictureFormat format)
{
    switch (format) {
    case PictureFormat::Bmp:
        return "bmp";
    case PictureFormat::Gif:
        return "gif";
    case PictureFormat::Tiff:
        return "tiff";
    case PictureFormat::Png:
        return "png";
    default:
        return nullptr;
    }
}

// Qt refuses to allocate pictures above a global limit (256 MB by default),
// which is below what the largest picture the program accepts needs.
void allowLargestPicture()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Four bytes per pixel: 400,000,000 bytes are 381 whole MB, and with 16 to spare the limit
        // becomes 397.
        constexpr int neededMb = int(kMaxPicturePixels * 4 / (1024 * 1024)) + 16;
        // A limit of 0 means no limit in Qt, so it must not be replaced by a real one; a higher
        // limit is left alone too.
        if (QImageReader::allocationLimit() != 0 && QImageReader::allocationLimit() < neededMb) {
            QImageReader::setAllocationLimit(neededMb);
        }
    });
}

// A reader for a non-JPEG picture, its format decided by the bytes, that
// turns the picture upright.
void prepareReader(QImageReader& reader, QFile& file, const QString& path, PictureFormat format)
{
    if (const char* name = qtFormatOf(format)) {
        reader.setFormat(name);
    }
    reader.setDecideFormatFromContent(true);
    openPictureFile(file, path);
    // The reader does not own the device, so the caller's file has to stay open until the picture
    // has been read.
    reader.setDevice(&file);
    if (!reader.canRead()) {
        throw FileError(path, QStringLiteral("the file is not a picture the program can read"));
    }
    // Without a size the caller's refuseHuge would have nothing to judge, and the picture would be
    // decoded unchecked.
    if (!reader.size().isValid()) {
        throw FileError(path, QStringLiteral("the picture gives no size and is not read"));
    }
    readUpright(reader);
}

// Raises Qt's allocation limit first, since a picture within the program's own limit could
// otherwise be refused. Qt reports failure by a null image, which becomes a FileError here.
QImage readWith(QImageReader& reader, const QString& path)
{
    allowLargestPicture();
    QImage image = reader.read();
    if (image.isNull()) {
        throw FileError(path, QStringLiteral("the picture cannot be read (%1)").arg(reader.errorString()));
    }
    return image;
}

// The defaults stand for tags that are missing: uncompressed, RGB, and a depth of 0 for unknown.
// The size stays invalid until both the width and the height tag have been found.
struct TiffFacts {
    QSize size;
    int compression = 1;
    int photometric = 2;
    int bitsPerPixel = 0;
};

// The compression, colour model and depth of a TIFF's first directory. Every
// offset is checked against the data; anything odd leaves the defaults.
TiffFacts readTiffFacts(const QByteArray& d)
{
    TiffFacts facts;
    if (d.size() < 8) {
        return facts;
    }
    // Only "II" and "MM" files get this far by sniffing, so anything but 'M' is read as
    // little-endian.
    const bool big = d[0] == 'M';
    const auto u16 = [&](qsizetype at) { return big ? be16(d, at) : le16(d, at); };
    const auto u32 = [&](qsizetype at) { return big ? be32(d, at) : le32(d, at); };
    const qint64 ifd = u32(4);
    // The first 8 bytes are the file header, so a directory cannot start inside them; the two
    // bytes of its entry count must be present as well.
    if (ifd < 8 || ifd + 2 > d.size()) {
        return facts;
    }
    const int count = u16(ifd);
    int bitsPerSample = 0;
    int samples = 1;
    for (int i = 0; i < count; ++i) {
        // An entry takes 12 bytes: tag, type, count and value. With the directory at 8, entry 0
        // starts at 10 and entry 1 at 22. An entry past the data ends the loop but keeps the facts
        // found so far.
        const qint64 at = ifd + 2 + qint64(i) * 12;
        if (at + 12 > d.size()) {
            break;
        }
        const int tag = u16(at);
        const int type = u16(at + 2);
        const quint32 n = u32(at + 4);
        // Type 3 is a 16-bit value in the first half of the four-byte field. Reading all four
        // bytes of a big-endian file would turn 100 into 6553600.
        const auto shortValue = [&] { return type == 3 ? int(u16(at + 8)) : int(u32(at + 8)); };
        switch (tag) {
        case 256:
            // A side above INT_MAX turns negative in the int and is restored by the cast back to
            // unsigned, then capped. It stays huge that way, and refuseHuge rejects it.
            facts.size.setWidth(int(std::min<quint32>(quint32(shortValue()), INT_MAX)));
            break;
        case 257:
            facts.size.setHeight(int(std::min<quint32>(quint32(shortValue()), INT_MAX)));
            break;
        case 258:
            // There is one 16-bit depth per sample. Up to two fit into the entry itself; for more,
            // the field holds their offset. Only the first is read and later multiplied: 8 bits
            // with 3 samples give 24.
            if (n <= 2) {
                bitsPerSample = u16(at + 8);
            } else if (qint64 off = u32(at + 8); off + 2 <= d.size()) {
                bitsPerSample = u16(off);
            }
            break;
        case 259:
            facts.compression = shortValue();
            break;
        case 262:
            facts.photometric = shortValue();
            break;
        case 277:
            samples = shortValue();
            break;
        default:
            break;
        }
    }
    // Values outside these ranges leave the depth at 0, unknown; the product can reach 256 at
    // most.
    if (bitsPerSample > 0 && bitsPerSample <= 32 && samples > 0 && samples <= 8) {
        facts.bitsPerPixel = bitsPerSample * samples;
    }
    return facts;
}

QString tiffCompressionText(int compression)
{
    switch (compression) {
    case 1:
        return QStringLiteral("uncompressed");
    case 5:
        return QStringLiteral("LZW");
    case 7:
        return QStringLiteral("JPEG");
    case 8:
    case 32946:
        return QStringLiteral("Deflate");
    case 32773:
        return QStringLiteral("PackBits");
    case 2:
    case 3:
    case 4:
        return QStringLiteral("CCITT");
    default:
        return QString();
    }
}

// The imaging kit's numbers: plain TIFF 3, LZW 17, PackBits 87; CMYK and
// YCbCr pictures have their own numbers for each.
int tiffLeadFormat(const TiffFacts& facts)
{
    const bool cmyk = facts.photometric == 5;
    const bool ycbcr = facts.photometric == 6;
    // LZW with photometric 2 gives 17, and with 5 (CMYK) 86. The CCITT kinds ignore the colour
    // model, and JPEG, Deflate and unknown compressions count as plain TIFF, 3.
    switch (facts.compression) {
    case 5:
        return cmyk ? 86 : ycbcr ? 94 : 17;
    case 32773:
        return cmyk ? 88 : ycbcr ? 95 : 87;
    case 1:
        return cmyk ? 85 : ycbcr ? 93 : 3;
    case 2:
    case 3:
    case 4:
        return 25;
    default:
        return 3;
    }
}

QString subsamplingText(JpegSubsampling subsampling)
{
    switch (subsampling) {
    case JpegSubsampling::S444:
        return QStringLiteral("JPEG 4:4:4");
    case JpegSubsampling::S422:
        return QStringLiteral("JPEG 4:2:2");
    case JpegSubsampling::S420:
        return QStringLiteral("JPEG 4:2:0");
    case JpegSubsampling::Grey:
        return QStringLiteral("JPEG grey");
    case JpegSubsampling::S440:
        return QStringLiteral("JPEG 4:4:0");
    case JpegSubsampling::S411:
        return QStringLiteral("JPEG 4:1:1");
    }
    return QString();
}

// The kit numbered its JPEG kinds by the colour sampling: 4:2:2 is 23, the
// kinds that halve the colour both ways (which it called 4:1:1) are 21, and
// full colour and grey are the plain JFIF file, 10.
int jpegLeadFormat(JpegSubsampling subsampling)
{
    switch (subsampling) {
    case JpegSubsampling::S422:
        return 23;
    case JpegSubsampling::S420:
    case JpegSubsampling::S411:
        return 21;
    default:
        return 10;
    }
}

// The size the header of a BMP, GIF, PNG or TIFF promises, read by ourselves:
// Qt's readers give no size at all for some headers they find too large, and
// the limit must hold before any reader allocates. Invalid when unknown.
QSize headerSize(const QByteArray& head, PictureFormat format)
{
    switch (format) {
    case PictureFormat::Bmp:
        // The old 12-byte header stores its sides as 16-bit numbers at 18 and 20, where longer
        // headers have 32-bit ones at 18 and 22.
        if (head.size() >= 26 && le32(head, 14) == 12) {
            return { le16(head, 18), le16(head, 20) };
        }
        if (head.size() >= 26) {
            const qint64 width = qint32(le32(head, 18));
            // A negative height marks rows stored from the top down, so -600 means 600. Widening
            // before std::abs matters for the lowest 32-bit value, whose positive counterpart does
            // not fit an int.
            const qint64 height = std::abs(qint64(qint32(le32(head, 22))));
            // A negative width ends as -1, which makes the size invalid and so unknown.
            return { int(std::clamp<qint64>(width, -1, INT_MAX)), int(std::min<qint64>(height, INT_MAX)) };
        }
        return {};
    case PictureFormat::Gif:
        return head.size() >= 10 ? QSize(le16(head, 6), le16(head, 8)) : QSize();
    case PictureFormat::Png:
        // Width and height follow the 8-byte signature and the length and type of the first chunk,
        // 4 bytes each, hence offsets 16 and 20.
        if (head.size() >= 24) {
            return { int(std::min<quint32>(be32(head, 16), INT_MAX)),
                int(std::min<quint32>(be32(head, 20), INT_MAX)) };
        }
        return {};
    case PictureFormat::Tiff:
        return readTiffFacts(head).size;
    default:
        return {};
    }
}

// The whole file when the directory of a TIFF may lie beyond the first bytes.
QByteArray tiffHead(const QString& path, const QByteArray& head)
{
    // Callers pass the first 64 KiB, so a shorter head already is the whole file and needs no
    // second read.
    return head.size() < 64 * 1024 ? head : readPictureFile(path);
}

// For one axis: the source pixels each target pixel covers and how much of
// each, in 256ths that add up to exactly 256 for every target pixel. Every
// target pixel has the same number of taps (unused ones weigh 0), so the
// loops over them have a fixed length.
struct Spans {
    int taps = 0;
    std::vector<int> first; // per target pixel
    std::vector<quint32> weights; // taps per target pixel
};

Spans areaSpans(int from, int to)
{
    Spans spans;
    const double step = double(from) / to;
    // A span of `step` pixels touches at most ceil(step) + 1 of them, and
    // never more than there are.
    spans.taps = std::min(int(std::ceil(step)) + 1, from);
    spans.first.resize(size_t(to));
    spans.weights.assign(size_t(to) * size_t(spans.taps), 0);
    for (int i = 0; i < to; ++i) {
        const double start = i * step;
        // The product may land slightly beyond the last source pixel through rounding, so it is
        // held at the edge.
        const double end = std::min(double(from), (i + 1) * step);
        // The last taps may reach past the edge: start early enough that they never do.
        const int first = std::clamp(int(start), 0, std::max(0, from - spans.taps));
        // first + taps never exceeds `from`. The loops in shrinkPicture depend on this, since they
        // read every tap without a bounds check, even those that weigh 0.
        spans.first[size_t(i)] = first;
        quint32* weights = spans.weights.data() + size_t(i) * size_t(spans.taps);
        quint32 total = 0;
        for (int t = 0; t < spans.taps && first + t < from; ++t) {
            const int s = first + t;
            const double cover = std::min(end, s + 1.0) - std::max(start, double(s));
            if (cover > 0) {
                // Rounding each share alone can miss 256: going from 7 pixels to 1 gives seven
                // times 37, or 259, and the correction below lowers the first of them to 34.
                weights[t] = quint32(std::lround(cover / step * 256));
                total += weights[t];
            }
        }
        // Rounding must neither lighten nor darken: the largest weight takes the rest.
        quint32* largest = std::max_element(weights, weights + spans.taps);
        *largest = *largest + 256 - total;
    }
    return spans;
}

// Adds one source row, weighted, to the channel sums. Kept apart so that the
// compiler turns it into vector code.
#if defined(__GNUC__) && !defined(__clang__)
__attribute__((optimize("tree-loop-vectorize", "vect-cost-model=dynamic")))
#endif
void addWeightedRow(const quint32* __restrict src, size_t width, quint32 w, quint32* __restrict red,
    quint32* __restrict green, quint32* __restrict blue)
{
    // The weights of the rows under one target row add up to 256, so a sum reaches at most 255 x
    // 256 = 65280. The __restrict arrays must not overlap.
    for (size_t x = 0; x < width; ++x) {
        const quint32 p = src[x];
        red[x] += w * ((p >> 16) & 0xFF);
        green[x] += w * ((p >> 8) & 0xFF);
        blue[x] += w * (p & 0xFF);
    }
}

} // namespace

// A null picture or empty size gives a null image, an equal size just the converted picture, and a
// size larger on either side goes to Qt. What is left is averaged in two passes, first down the
// rows and then along the columns, with the weights of areaSpans.
QImage shrinkPicture(const QImage& image, const QSize& size)
{
    if (image.isNull() || size.isEmpty()) {
        return QImage();
    }
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    if (size == rgb.size()) {
        return rgb;
    }
    if (size.width() > rgb.width() || size.height() > rgb.height()) {
        return rgb.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    const Spans columns = areaSpans(rgb.width(), size.width());
    const Spans rows = areaSpans(rgb.height(), size.height());
    QImage out = allocateLargeImage(size, QImage::Format_RGB32);
    if (out.isNull()) {
        return out;
    }
    // Each target row: the source rows it covers summed per channel (in
    // 256ths), then each target pixel from the columns it covers. Rows are
    // independent, so bands of them go to the usable cores.
    const auto width = size_t(rgb.width());
    // Each call has its own sums and writes only the rows from firstRow up to, not including,
    // endRow. The threads share nothing else but data they read, so they need no lock.
    const auto shrinkRows = [&](int firstRow, int endRow) {
        std::vector<quint32> red(width);
        std::vector<quint32> green(width);
        std::vector<quint32> blue(width);
        for (int y = firstRow; y < endRow; ++y) {
            std::fill(red.begin(), red.end(), 0u);
            std::fill(green.begin(), green.end(), 0u);
            std::fill(blue.begin(), blue.end(), 0u);
            const quint32* rowWeights = rows.weights.data() + size_t(y) * size_t(rows.taps);
            for (int t = 0; t < rows.taps; ++t) {
                // Unused taps weigh 0; skipping them saves a pass over a whole source row.
                if (rowWeights[t] != 0) {
                    addWeightedRow(
                        reinterpret_cast<const quint32*>(rgb.constScanLine(rows.first[size_t(y)] + t)), width,
                        rowWeights[t], red.data(), green.data(), blue.data());
                }
            }
            // scanLine detaches an image whose data is shared, so `out` must not be copied while
            // the bands are running.
            auto* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
            const quint32* weights = columns.weights.data();
            for (int x = 0; x < size.width(); ++x, weights += columns.taps) {
                const size_t first = size_t(columns.first[size_t(x)]);
                // Row and column weights multiply to 65536, and starting at half of that makes the
                // shift by 16 round to nearest. Even 255 x 65536 + 32768 stays far below the
                // 32-bit limit.
                quint32 r = 1u << 15;
                quint32 g = 1u << 15;
                quint32 b = 1u << 15;
                for (int t = 0; t < columns.taps; ++t) {
                    r += weights[t] * red[first + size_t(t)];
                    g += weights[t] * green[first + size_t(t)];
                    b += weights[t] * blue[first + size_t(t)];
                }
                dst[x] = qRgb(
                    int(std::min(r >> 16, 255u)), int(std::min(g >> 16, 255u)), int(std::min(b >> 16, 255u)));
            }
        }
    };
    // A band of fewer than 64 rows is not worth a thread.
    const int bands = std::clamp(size.height() / 64, 1, std::min(usableCoreCount(), 8));
    std::vector<std::thread> workers;
    workers.reserve(size_t(bands - 1));
    // Each band ends where the next begins, so no row is missed or done twice. With 200 rows in 3
    // bands the starts are 0, 66 and 133, and the end is 200.
    const auto bandStart = [&](int band) { return int(qint64(size.height()) * band / bands); };
    for (int band = 1; band < bands; ++band) {
        workers.emplace_back(shrinkRows, bandStart(band), bandStart(band + 1));
    }
    // The calling thread does the first band itself, so a small picture with a single band starts
    // no thread at all.
    shrinkRows(0, bandStart(1));
    // The workers hold references to the local spans, `rgb` and `out`, so all must have finished
    // before this function returns.
    for (std::thread& worker : workers) {
        worker.join();
    }
    return out;
}

PictureFormat sniffPictureFormat(const QByteArray& head)
{
    if (head.size() >= 3 && uchar(head[0]) == 0xFF && uchar(head[1]) == 0xD8 && uchar(head[2]) == 0xFF) {
        return PictureFormat::Jpeg;
    }
    // 14 bytes are the length of the bitmap file header; the two letters alone are not enough
    // here, unlike in isBitmapFile.
    if (head.size() >= 14 && head.startsWith("BM")) {
        return PictureFormat::Bmp;
    }
    if (head.startsWith("GIF87a") || head.startsWith("GIF89a")) {
        return PictureFormat::Gif;
    }
    // The length is given because the marks contain a zero byte: without it "MM\0*" would shrink
    // to "MM" and match far too much.
    if (head.startsWith(QByteArray("II*\0", 4)) || head.startsWith(QByteArray("MM\0*", 4))) {
        return PictureFormat::Tiff;
    }
    if (head.startsWith("\x89PNG\r\n\x1a\n")) {
        return PictureFormat::Png;
    }
    return PictureFormat::Unknown;
}

// 16 bytes cover the longest test, the 14 a bitmap needs. An unreadable file gives an empty head
// and so Unknown.
PictureFormat sniffPictureFormat(const QString& path)
{
    return sniffPictureFormat(readHead(path, 16));
}

QString pictureFormatName(PictureFormat format)
{
    switch (format) {
    case PictureFormat::Jpeg:
        return QStringLiteral("JPEG");
    case PictureFormat::Bmp:
        return QStringLiteral("BMP");
    case PictureFormat::Gif:
        return QStringLiteral("GIF");
    case PictureFormat::Tiff:
        return QStringLiteral("TIFF");
    case PictureFormat::Png:
        return QStringLiteral("PNG");
    case PictureFormat::Unknown:
        break;
    }
    return QString();
}

bool isBitmapFile(const QString& path)
{
    return readHead(path, 2) == "BM";
}

// JPEG is answered from its own header and returns early. The other kinds take depth, number and
// compression from the head, and then share the size step at the end, where the reader's upright
// size wins over the one parsed here.
PictureFileInfo readPictureFileInfo(const QString& path)
{
    PictureFileInfo info;
    QByteArray head;
    {
        QFile file;
        openPictureFile(file, path);
        head = file.read(64 * 1024);
    }
    info.format = sniffPictureFormat(head);
    if (head.isEmpty()) {
        readPictureFile(path); // names why the file cannot be read
        throw FileError(path, QStringLiteral("the file is empty"));
    }
    switch (info.format) {
    case PictureFormat::Jpeg: {
        const JpegHeader header = readJpegHeader(path);
        info.size = header.uprightSize();
        info.bitsPerPixel = header.subsampling == JpegSubsampling::Grey ? 8 : 24;
        info.leadFormat = jpegLeadFormat(header.subsampling);
        info.compression = subsamplingText(header.subsampling);
        return info;
    }
    case PictureFormat::Bmp: {
        // The depth of the longer headers lies at 28 and 29, so 30 bytes must be there; the
        // compression at 30 is optional and counts as 0 when cut off.
        if (head.size() < 30) {
            throw FileError(path, QStringLiteral("the bitmap header is cut short"));
        }
        const quint32 headerSize = le32(head, 14);
        if (headerSize == 12) {
            info.bitsPerPixel = le16(head, 24);
            info.leadFormat = 14;
            info.compression = QStringLiteral("uncompressed");
        } else {
            info.bitsPerPixel = le16(head, 28);
            const quint32 compression = head.size() >= 34 ? le32(head, 30) : 0;
            // 1 and 2 are the run-length codings for 8 and 4 bits per pixel.
            const bool runLength = compression == 1 || compression == 2;
            info.leadFormat = runLength ? 84 : 6;
            info.compression = runLength ? QStringLiteral("RLE") : QStringLiteral("uncompressed");
        }
        break;
    }
    case PictureFormat::Gif:
        info.bitsPerPixel = 8;
        info.leadFormat = 2;
        info.compression = QStringLiteral("LZW");
        break;
    case PictureFormat::Tiff: {
        const TiffFacts facts = readTiffFacts(tiffHead(path, head));
        info.bitsPerPixel = facts.bitsPerPixel;
        info.leadFormat = tiffLeadFormat(facts);
        info.compression = tiffCompressionText(facts.compression);
        break;
    }
    case PictureFormat::Png: {
        if (head.size() >= 26) {
            const int depth = uchar(head[24]);
            const int colourType = uchar(head[25]);
            // The stored depth is per channel, so it is multiplied: colour type 6 (RGB with alpha)
            // at depth 8 gives 32. Grey and palette pictures have one channel.
            const int channels = colourType == 2 ? 3 : colourType == 4 ? 2 : colourType == 6 ? 4 : 1;
            info.bitsPerPixel = depth * channels;
        }
        info.leadFormat = 75;
        info.compression = QStringLiteral("Deflate");
        break;
    }
    case PictureFormat::Unknown:
        throw FileError(path, QStringLiteral("the file is not a picture the program can read"));
    }
    info.size = headerSize(info.format == PictureFormat::Tiff ? tiffHead(path, head) : head, info.format);
    QFile file;
    QImageReader reader;
    reader.setDecideFormatFromContent(true);
    openPictureFile(file, path);
    reader.setDevice(&file);
    readUpright(reader);
    // When Qt cannot give a size, the one from headerSize stays, as stored and not turned. Only
    // when both are missing is the file refused.
    if (reader.canRead() && reader.size().isValid()) {
        info.size = uprightSize(reader);
    } else if (!info.size.isValid()) {
        throw FileError(path, QStringLiteral("the picture header cannot be read"));
    }
    return info;
}

int picturePageCount(const QString& path)
{
    try {
        const PictureFormat format = sniffPictureFormat(path);
        if (format != PictureFormat::Tiff && format != PictureFormat::Gif) {
            return 1;
        }
        QFile file;
        openPictureFile(file, path);
        QImageReader reader(&file, qtFormatOf(format));
        // An imageCount of 0, which Qt gives when it cannot tell, still counts as one picture.
        return std::max(1, reader.imageCount());
    } catch (const FileError&) {
        return 1;
    }
}

// An empty box means no limit, and a size already inside the box is returned untouched, so nothing
// is ever enlarged.
QSize fittedSize(const QSize& size, const QSize& box)
{
    if (box.isEmpty() || size.isEmpty()) {
        return size;
    }
    if (size.width() <= box.width() && size.height() <= box.height()) {
        return size;
    }
    // The tighter side decides: 4000 x 3000 into 800 x 800 has the ratios 0.2 and 0.267, takes 0.2
    // and becomes 800 x 600.
    const double scale = std::min(double(box.width()) / size.width(), double(box.height()) / size.height());
    // A very flat picture would lose a side to rounding: 10000 x 10 into 100 x 100 gives a height
    // of 0.1, which is raised to 1.
    return { std::max(1, int(std::nearbyint(size.width() * scale))),
        std::max(1, int(std::nearbyint(size.height() * scale))) };
}

QImage loadPicture(const QString& path, QString* warning)
{
    // The empty box makes fittedSize return the full size.
    return loadPictureFitted(path, QSize(), warning);
}

QImage loadPictureFitted(const QString& path, const QSize& box, QString* warning)
{
    // Cleared before anything can throw, so a complaint about an earlier file never survives.
    if (warning) {
        warning->clear();
    }
    const QByteArray head = readHead(path, 64 * 1024);
    if (head.isEmpty()) {
        readPictureFile(path); // names why the file cannot be read
        throw FileError(path, QStringLiteral("the file is empty"));
    }
    const PictureFormat format = sniffPictureFormat(head);
    if (format == PictureFormat::Jpeg) {
        // `data` may be a view into memory that `photo` owns, so `photo` has to live until
        // decoding is done.
        const FileBytes photo = readPhoto(path);
        const QByteArray& data = photo.bytes;
        QImage image;
        QSize target;
        try {
            const JpegHeader header = readJpegHeader(data);
            refuseHuge(header.size(), path);
            // The box is held against the upright size, since that is how the picture comes out.
            target = fittedSize(header.uprightSize(), box);
            image = decodeJpegCovering(data, target.width(), target.height(), warning);
        } catch (const FileError& error) {
            // The functions working on bare data do not know the file, so the reason is kept and
            // the path put in.
            throw FileError(path, error.reason());
        }
        // The decoder may stop at a size other than the target; the averaging then does the
        // remaining step.
        return image.size() == target ? image : shrinkPicture(image, target);
    }
    if (const QSize promised
        = headerSize(format == PictureFormat::Tiff ? tiffHead(path, head) : head, format);
        promised.isValid()) {
        // The limit is checked twice: here on the header parsed by headerSize, before Qt sees the
        // file, and below on the reader's own size, which also covers headers that gave no size
        // here.
        refuseHuge(promised, path);
    }
    // Declared before the reader so that it is destroyed after it; the reader keeps a pointer to
    // the file.
    QFile file;
    QImageReader reader;
    prepareReader(reader, file, path, format);
    refuseHuge(reader.size(), path);
    QImage image = readWith(reader, path);
    const QSize target = fittedSize(image.size(), box);
    return image.size() == target ? image : shrinkPicture(image, target);
}

} // namespace vx
