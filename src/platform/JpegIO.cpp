#include "platform/JpegIO.h"

#include "platform/ImageMemory.h"

#include "common/AtomicFile.h"
#include "common/FileError.h"
#include "platform/OpenPicture.h"
#include "platform/PictureOrientation.h"

#include <QFile>
#include <QtEndian>

#include <turbojpeg.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <vector>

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
        static_cast<JpegColourSpace>(colourSpace), jpegExifOrientation(jpeg) };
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

// ---- reading the block averages straight from the compressed data ----------
//
// At 1/8 of the size every output pixel is one 8x8 block, and a block's
// average is its DC coefficient. libjpeg still unpacks and dequantises every
// coefficient of every block; for thumbnails of camera pictures that is
// nearly all of the time spent. The reader below walks the Huffman data once,
// keeps the DC values and only steps over the rest. It takes the common case,
// one interleaved baseline scan of grey or YCbCr data, and gives up (returns
// a null picture) on anything else or on the first irregularity, so that
// libjpeg decodes those pictures and reports their damage as before.
// Luminance comes out exactly as libjpeg's 1/8 decode makes it; colour is the
// average of the block the picture stored it in (libjpeg interpolates a little
// further), converted with libjpeg's own integer tables.

int extendSign(int value, int size)
{
    return size && value < (1 << (size - 1)) ? value - (1 << size) + 1 : value;
}

class HuffmanTable {
public:
    static constexpr int kLookahead = 12;

    // counts: 16 numbers of codes per length; symbols in code order. Codes
    // are checked as libjpeg checks them.
    bool build(const uchar* counts, const uchar* symbols, int symbolCount, bool ac)
    {
        m_symbols.assign(symbols, symbols + symbolCount);
        m_symbolOf.assign(1 << kLookahead, 0);
        m_lengthOf.assign(1 << kLookahead, 0);
        int code = 0;
        int index = 0;
        for (int length = 1; length <= 16; ++length) {
            const int count = counts[length - 1];
            m_valueOffset[length] = index - code;
            for (int i = 0; i < count; ++i, ++index, ++code) {
                if (code >= (1 << length)) {
                    return false;
                }
                if (length <= kLookahead) {
                    const int shift = kLookahead - length;
                    for (int fill = 0; fill < (1 << shift); ++fill) {
                        m_symbolOf[size_t((code << shift) | fill)] = m_symbols[size_t(index)];
                        m_lengthOf[size_t((code << shift) | fill)] = uchar(length);
                    }
                }
            }
            // The last code of this length; -1 when there is none.
            m_maxCode[length] = count ? code - 1 : -1;
            // A code of all ones is refused.
            if (count && code >= (1 << length)) {
                return false;
            }
            code <<= 1;
        }
        if (index != symbolCount) {
            return false;
        }
        m_skip.assign(1 << kLookahead, 0);
        for (quint32 peek = 0; peek < m_skip.size(); ++peek) {
            m_skip[peek] = ac ? skipEntry(peek) : differenceEntry(peek);
        }
        return true;
    }

    // For AC tables, how to step over one or two coefficients at once when
    // their codes and values lie within the lookahead; 0 when they do not.
    // Bits 0-4: the bits both take, bits 8-14: how far the coefficient index
    // moves with both; bits 16-20 and 24-30: the same for the first alone
    // (equal to both when no second one fits).
    const quint32* skipTable() const { return m_skip.data(); }
    // For DC tables, when code and value lie within the lookahead: bits 0-4
    // the bits they take, bits 8 on the difference + 4096; else 0.
    quint32 difference(quint32 peek) const { return m_skip[peek]; }
    uchar symbolOf(quint32 peek) const { return m_symbolOf[peek]; }
    uchar lengthOf(quint32 peek) const { return m_lengthOf[peek]; }

    // A code longer than the lookahead: bits16 holds the next 16 bits.
    // -1 for a code the table does not have.
    int slowSymbol(quint32 bits16, int* length) const
    {
        for (int l = kLookahead + 1; l <= 16; ++l) {
            const int code = int(bits16 >> (16 - l));
            if (code <= m_maxCode[l]) {
                *length = l;
                const int index = code + m_valueOffset[l];
                return index >= 0 && index < int(m_symbols.size()) ? m_symbols[size_t(index)] : -1;
            }
        }
        return -1;
    }

private:
    // Bits used and index step of the coefficient whose code starts the
    // lookahead window `peek`, when code and value lie within the first
    // `available` bits; false otherwise. An end of block moves the index to
    // the end (64), sixteen zeros by 16.
    bool stepOf(quint32 peek, int available, int* used, int* advance) const
    {
        const int length = m_lengthOf[peek];
        if (length == 0 || length > available) {
            return false;
        }
        const int symbol = m_symbolOf[peek];
        const int run = symbol >> 4;
        const int size = symbol & 15;
        if (size == 0) {
            if (symbol != 0x00 && symbol != 0xF0) {
                return false; // an odd run without value: the slow path treats it as libjpeg does
            }
            *used = length;
            *advance = symbol == 0x00 ? 64 : 16;
            return true;
        }
        if (length + size > available) {
            return false;
        }
        *used = length + size;
        *advance = run + 1;
        return true;
    }

    quint32 differenceEntry(quint32 peek) const
    {
        const int length = m_lengthOf[peek];
        const int size = m_symbolOf[peek];
        if (length == 0 || size > 11 || length + size > kLookahead) {
            return 0;
        }
        const int bits = size ? int((peek >> (kLookahead - length - size)) & ((1u << size) - 1)) : 0;
        return quint32(length + size) | quint32(extendSign(bits, size) + 4096) << 8;
    }

    quint32 skipEntry(quint32 peek) const
    {
        int used = 0;
        int advance = 0;
        if (!stepOf(peek, kLookahead, &used, &advance)) {
            return 0;
        }
        int usedBoth = used;
        int advanceBoth = advance;
        int second = 0;
        int secondAdvance = 0;
        // The second code is read from the bits left over; those beyond the
        // window are zeros here, so it only counts when it ends inside.
        const quint32 rest = (peek << used) & ((1u << kLookahead) - 1);
        if (advance < 64 && used < kLookahead && stepOf(rest, kLookahead - used, &second, &secondAdvance)) {
            usedBoth += second;
            advanceBoth += secondAdvance;
        }
        return quint32(usedBoth) | quint32(advanceBoth) << 8 | quint32(used) << 16 | quint32(advance) << 24;
    }

    std::vector<uchar> m_symbols;
    std::vector<quint32> m_skip;
    std::vector<uchar> m_symbolOf;
    std::vector<uchar> m_lengthOf;
    int m_maxCode[17] = {};
    int m_valueOffset[17] = {};
};

// Bits of the entropy-coded data, most significant first. Stops in front of
// a marker and feeds zero bits from there, counting them: a block that needed
// them was cut short.
class BitReader {
public:
    BitReader(const uchar* pos, const uchar* end)
        : m_pos(pos)
        , m_end(end)
    {
    }

    // At least 32 bits are available afterwards.
    void fill()
    {
        if (m_bits > 32) {
            return;
        }
        if (m_end - m_pos >= 4) {
            const quint32 word = qFromBigEndian<quint32>(m_pos);
            // No 0xFF byte among the four: neither stuffing nor a marker.
            const quint32 inverted = ~word;
            if (((inverted - 0x01010101u) & ~inverted & 0x80808080u) == 0) {
                m_buffer |= quint64(word) << (32 - m_bits);
                m_bits += 32;
                m_pos += 4;
                return;
            }
        }
        while (m_bits <= 56) {
            if (m_pos < m_end && *m_pos != 0xFF) {
                push(*m_pos++);
            } else if (m_end - m_pos >= 2 && m_pos[1] == 0x00) {
                push(0xFF);
                m_pos += 2;
            } else {
                push(0);
                m_padding += 8;
            }
        }
    }

    // Steps over AC coefficients from index k on while the table of
    // HuffmanTable::skipTable() knows their codes; returns the index reached:
    // 64 or more at the end of the block, else the next code needs a closer
    // look. The hot loop of the reader, kept in local variables.
    Q_ALWAYS_INLINE int skipKnown(const quint32* table, int k)
    {
        quint64 buffer = m_buffer;
        int bits = m_bits;
        const uchar* pos = m_pos;
        while (k < 64) {
            if (bits <= 32) {
                const quint32 word = m_end - pos >= 4 ? qFromBigEndian<quint32>(pos) : 0xFFFFFFFFu;
                const quint32 inverted = ~word;
                if (((inverted - 0x01010101u) & ~inverted & 0x80808080u) == 0) {
                    buffer |= quint64(word) << (32 - bits);
                    bits += 32;
                    pos += 4;
                } else {
                    m_buffer = buffer;
                    m_bits = bits;
                    m_pos = pos;
                    fill();
                    buffer = m_buffer;
                    bits = m_bits;
                    pos = m_pos;
                }
            }
            const quint32 skip = table[buffer >> (64 - HuffmanTable::kLookahead)];
            if (!skip) {
                break;
            }
            // The second coefficient belongs to this block only when the
            // first leaves room for it; libjpeg ends a block at index 64.
            // Almost always it does: a branch keeps the test off the chain
            // from one code to the next.
            if (Q_LIKELY(k + int(skip >> 24) < 64)) {
                buffer <<= skip & 63;
                bits -= int(skip & 63);
                k += int(skip >> 8) & 0x7F;
            } else {
                buffer <<= (skip >> 16) & 63;
                bits -= int(skip >> 16) & 63;
                k += int(skip >> 24);
            }
        }
        m_buffer = buffer;
        m_bits = bits;
        m_pos = pos;
        return k;
    }

    quint32 peek(int count) const { return quint32(m_buffer >> (64 - count)); }
    void drop(int count)
    {
        m_buffer <<= count;
        m_bits -= count;
    }
    int take(int count)
    {
        const int value = count ? int(peek(count)) : 0;
        drop(count);
        return value;
    }

    // Whether the data up to the next marker was used up exactly (up to the
    // padding of the last byte) and nothing was made up; position() is then
    // at that marker.
    bool endsCleanly()
    {
        while (m_padding == 0 && m_bits <= 56) {
            if (m_pos < m_end && *m_pos != 0xFF) {
                push(*m_pos++);
            } else if (m_end - m_pos >= 2 && m_pos[1] == 0x00) {
                push(0xFF);
                m_pos += 2;
            } else {
                break;
            }
        }
        return m_bits >= m_padding && m_bits - m_padding < 8 && (m_pos >= m_end || *m_pos == 0xFF);
    }
    const uchar* position() const { return m_pos; }
    void restartAt(const uchar* pos)
    {
        m_pos = pos;
        m_buffer = 0;
        m_bits = 0;
        m_padding = 0;
    }

private:
    void push(quint64 byte)
    {
        m_buffer |= byte << (56 - m_bits);
        m_bits += 8;
    }

    const uchar* m_pos;
    const uchar* m_end;
    quint64 m_buffer = 0;
    int m_bits = 0;
    int m_padding = 0;
};

struct BlockComponent {
    int id = 0;
    int h = 1;
    int v = 1;
    int quantTable = 0;
    int dcTable = 0;
    int acTable = 0;
    int blocksWide = 0;
    int blocksHigh = 0;
    std::vector<int> dc; // dequantised DC of each block, row by row
};

class BlockAverageReader {
public:
    QImage read(const uchar* data, const uchar* end)
    {
        if (end - data < 4 || data[0] != 0xFF || data[1] != 0xD8) {
            return {};
        }
        const uchar* pos = data + 2;
        for (;;) {
            // Markers, with any fill bytes in front of them.
            if (pos >= end || *pos != 0xFF) {
                return {};
            }
            while (pos < end && *pos == 0xFF) {
                ++pos;
            }
            if (end - pos < 3) {
                return {};
            }
            const uchar marker = *pos++;
            const int length = qFromBigEndian<quint16>(pos);
            if (length < 2 || end - pos < length) {
                return {};
            }
            const uchar* body = pos + 2;
            const uchar* next = pos + length;
            const int bodySize = length - 2;
            bool ok = true;
            if (marker == 0xDB) {
                ok = readQuantTables(body, bodySize);
            } else if (marker == 0xC4) {
                ok = readHuffmanTables(body, bodySize);
            } else if (marker == 0xC0 || marker == 0xC1) {
                ok = readFrame(body, bodySize);
            } else if (marker == 0xDD) {
                ok = bodySize == 2;
                m_restartInterval = ok ? qFromBigEndian<quint16>(body) : 0;
            } else if (marker == 0xDA) {
                return readScan(body, bodySize, next, end);
            } else if ((marker >= 0xE0 && marker <= 0xEF) || marker == 0xFE) {
                // Application data and comments.
            } else {
                // Other coding processes, a second frame, an early end: libjpeg's job.
                return {};
            }
            if (!ok) {
                return {};
            }
            pos = next;
        }
    }

private:
    bool readQuantTables(const uchar* p, int size)
    {
        while (size > 0) {
            const int precision = p[0] >> 4;
            const int id = p[0] & 15;
            const int bytes = 1 + 64 * (precision ? 2 : 1);
            if (id > 3 || precision > 1 || size < bytes) {
                return false;
            }
            m_quantDc[id] = precision ? qFromBigEndian<quint16>(p + 1) : p[1];
            m_quantSeen[id] = true;
            p += bytes;
            size -= bytes;
        }
        return true;
    }

    bool readHuffmanTables(const uchar* p, int size)
    {
        while (size >= 17) {
            const int kind = p[0] >> 4;
            const int id = p[0] & 15;
            int count = 0;
            for (int i = 1; i <= 16; ++i) {
                count += p[i];
            }
            if (kind > 1 || id > 3 || count > 256 || size < 17 + count) {
                return false;
            }
            HuffmanTable& table = kind ? m_ac[id] : m_dc[id];
            if (!table.build(p + 1, p + 17, count, kind == 1)) {
                return false;
            }
            (kind ? m_acSeen : m_dcSeen)[id] = true;
            p += 17 + count;
            size -= 17 + count;
        }
        return size == 0;
    }

    bool readFrame(const uchar* p, int size)
    {
        if (size < 6 || p[0] != 8 || !m_components.empty()) {
            return false;
        }
        m_height = qFromBigEndian<quint16>(p + 1);
        m_width = qFromBigEndian<quint16>(p + 3);
        const int count = p[5];
        if (m_height < 1 || m_width < 1 || (count != 1 && count != 3) || size != 6 + 3 * count) {
            return false;
        }
        for (int i = 0; i < count; ++i) {
            BlockComponent component;
            component.id = p[6 + 3 * i];
            component.h = p[7 + 3 * i] >> 4;
            component.v = p[7 + 3 * i] & 15;
            component.quantTable = p[8 + 3 * i];
            if (component.h < 1 || component.h > 4 || component.v < 1 || component.v > 4
                || component.quantTable > 3) {
                return false;
            }
            m_maxH = std::max(m_maxH, component.h);
            m_maxV = std::max(m_maxV, component.v);
            m_components.push_back(component);
        }
        for (const BlockComponent& c : m_components) {
            if (m_maxH % c.h != 0 || m_maxV % c.v != 0) {
                return false;
            }
        }
        return true;
    }

    QImage readScan(const uchar* p, int size, const uchar* data, const uchar* end)
    {
        const int count = size > 0 ? p[0] : 0;
        if (m_components.empty() || count != int(m_components.size()) || size != 4 + 2 * count) {
            return {};
        }
        for (int i = 0; i < count; ++i) {
            BlockComponent& c = m_components[size_t(i)];
            c.dcTable = p[2 + 2 * i] >> 4;
            c.acTable = p[2 + 2 * i] & 15;
            if (p[1 + 2 * i] != c.id || c.dcTable > 3 || c.acTable > 3 || !m_dcSeen[c.dcTable]
                || !m_acSeen[c.acTable] || !m_quantSeen[c.quantTable]) {
                return {};
            }
        }
        const uchar* tail = p + 1 + 2 * count;
        if (tail[0] != 0 || tail[1] != 63 || tail[2] != 0) {
            return {};
        }
        // One component alone is stored block by block; several together
        // in units of h x v blocks of each.
        const bool single = count == 1;
        const int unitsWide = single ? (m_width + 7) / 8 : (m_width + 8 * m_maxH - 1) / (8 * m_maxH);
        const int unitsHigh = single ? (m_height + 7) / 8 : (m_height + 8 * m_maxV - 1) / (8 * m_maxV);
        for (BlockComponent& c : m_components) {
            c.blocksWide = single ? unitsWide : unitsWide * c.h;
            c.blocksHigh = single ? unitsHigh : unitsHigh * c.v;
            c.dc.assign(size_t(c.blocksWide) * size_t(c.blocksHigh), 0);
            if (single) {
                c.h = c.v = m_maxH = m_maxV = 1;
            }
        }
        if (!decodeUnits(data, end, unitsWide, unitsHigh)) {
            return {};
        }
        return toImage();
    }

    bool decodeUnits(const uchar* data, const uchar* end, int unitsWide, int unitsHigh)
    {
        BitReader bits(data, end);
        std::array<quint32, 3> predictions {};
        const qint64 units = qint64(unitsWide) * unitsHigh;
        int restartNumber = 0;
        for (qint64 unit = 0; unit < units; ++unit) {
            if (m_restartInterval && unit > 0 && unit % m_restartInterval == 0) {
                const uchar* marker = bits.position();
                if (!bits.endsCleanly() || end - marker < 2 || marker[0] != 0xFF
                    || marker[1] != 0xD0 + restartNumber) {
                    return false;
                }
                bits.restartAt(marker + 2);
                restartNumber = (restartNumber + 1) & 7;
                predictions = {};
            }
            const int ux = int(unit % unitsWide);
            const int uy = int(unit / unitsWide);
            for (size_t ci = 0; ci < m_components.size(); ++ci) {
                BlockComponent& c = m_components[ci];
                for (int by = 0; by < c.v; ++by) {
                    for (int bx = 0; bx < c.h; ++bx) {
                        int diff = 0;
                        if (!decodeBlock(bits, m_dc[c.dcTable], m_ac[c.acTable], &diff)) {
                            return false;
                        }
                        predictions[ci] += quint32(diff);
                        const size_t x = size_t(ux * c.h + bx);
                        const size_t y = size_t(uy * c.v + by);
                        // libjpeg keeps coefficients and quantisers in 16 bits;
                        // damaged data that overflows them wraps there as well.
                        c.dc[y * size_t(c.blocksWide) + x]
                            = int(qint16(predictions[ci])) * int(qint16(m_quantDc[c.quantTable]));
                    }
                }
            }
        }
        // Only the end of the picture may follow.
        if (!bits.endsCleanly()) {
            return false;
        }
        const uchar* marker = bits.position();
        while (end - marker >= 2 && marker[0] == 0xFF && marker[1] == 0xFF) {
            ++marker;
        }
        return end - marker >= 2 && marker[0] == 0xFF && marker[1] == 0xD9;
    }

    Q_ALWAYS_INLINE static bool decodeBlock(
        BitReader& bits, const HuffmanTable& dc, const HuffmanTable& ac, int* diff)
    {
        bits.fill();
        if (const quint32 known = dc.difference(bits.peek(HuffmanTable::kLookahead))) {
            bits.drop(int(known & 31));
            *diff = int(known >> 8) - 4096;
        } else {
            const quint32 peek = bits.peek(HuffmanTable::kLookahead);
            int length = dc.lengthOf(peek);
            int symbol = dc.symbolOf(peek);
            if (length == 0) {
                symbol = dc.slowSymbol(bits.peek(16), &length);
            }
            if (symbol < 0 || symbol > 11) {
                return false;
            }
            bits.drop(length);
            *diff = extendSign(bits.take(symbol), symbol);
        }
        for (int k = 1;;) {
            k = bits.skipKnown(ac.skipTable(), k);
            if (k >= 64) {
                break;
            }
            bits.fill();
            const quint32 peek = bits.peek(HuffmanTable::kLookahead);
            int length = ac.lengthOf(peek);
            int symbol = ac.symbolOf(peek);
            if (length == 0) {
                symbol = ac.slowSymbol(bits.peek(16), &length);
                if (symbol < 0) {
                    return false;
                }
            }
            bits.drop(length);
            const int run = symbol >> 4;
            const int bitsOfValue = symbol & 15;
            if (bitsOfValue == 0) {
                if (run != 15) {
                    break; // end of block
                }
                k += 16;
                continue;
            }
            if (bitsOfValue > 10) {
                return false;
            }
            bits.drop(bitsOfValue);
            k += run + 1;
        }
        return true;
    }

    QImage toImage() const
    {
        const QSize size = scaledJpegSize({ m_width, m_height }, JpegScale::Eighth);
        QImage image(size, QImage::Format_RGB32);
        if (image.isNull()) {
            return image;
        }
        // libjpeg's 1x1 inverse DCT: the DC scaled down by 8 with rounding, plus
        // 128, limited through its table, which wraps values far out of range.
        const auto sample = [](int dc) {
            const int index = ((dc + 4) >> 3) & 1023;
            return index < 128 ? index + 128 : index < 512 ? 255 : index < 896 ? 0 : index - 896;
        };
        const BlockComponent& luma = m_components.front();
        for (int y = 0; y < size.height(); ++y) {
            auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
            const int* lumaRow = luma.dc.data() + size_t(y * luma.v / m_maxV) * size_t(luma.blocksWide);
            if (m_components.size() == 1) {
                for (int x = 0; x < size.width(); ++x) {
                    const int grey = sample(lumaRow[x]);
                    out[x] = qRgb(grey, grey, grey);
                }
                continue;
            }
            const BlockComponent& cb = m_components[1];
            const BlockComponent& cr = m_components[2];
            const int* cbRow = cb.dc.data() + size_t(y * cb.v / m_maxV) * size_t(cb.blocksWide);
            const int* crRow = cr.dc.data() + size_t(y * cr.v / m_maxV) * size_t(cr.blocksWide);
            const YccTables& t = yccTables();
            for (int x = 0; x < size.width(); ++x) {
                const int l = sample(lumaRow[x * luma.h / m_maxH]);
                const int b = sample(cbRow[x * cb.h / m_maxH]);
                const int r = sample(crRow[x * cr.h / m_maxH]);
                out[x] = qRgb(std::clamp(l + t.crToRed[r], 0, 255),
                    std::clamp(l + ((t.cbToGreen[b] + t.crToGreen[r]) >> 16), 0, 255),
                    std::clamp(l + t.cbToBlue[b], 0, 255));
            }
        }
        return image;
    }

    // libjpeg's fixed-point YCbCr to RGB tables, so colours match its own.
    struct YccTables {
        std::array<int, 256> crToRed {};
        std::array<int, 256> cbToBlue {};
        std::array<int, 256> crToGreen {};
        std::array<int, 256> cbToGreen {};
    };

    static const YccTables& yccTables()
    {
        static const YccTables tables = [] {
            constexpr int kHalf = 1 << 15;
            const auto fix = [](double x) { return int(x * 65536 + 0.5); };
            YccTables t;
            for (int i = 0; i < 256; ++i) {
                const int x = i - 128;
                t.crToRed[size_t(i)] = (fix(1.40200) * x + kHalf) >> 16;
                t.cbToBlue[size_t(i)] = (fix(1.77200) * x + kHalf) >> 16;
                t.crToGreen[size_t(i)] = -fix(0.71414) * x;
                t.cbToGreen[size_t(i)] = -fix(0.34414) * x + kHalf;
            }
            return t;
        }();
        return tables;
    }

    std::array<int, 4> m_quantDc {};
    std::array<bool, 4> m_quantSeen {};
    std::array<HuffmanTable, 4> m_dc;
    std::array<HuffmanTable, 4> m_ac;
    std::array<bool, 4> m_dcSeen {};
    std::array<bool, 4> m_acSeen {};
    std::vector<BlockComponent> m_components;
    int m_width = 0;
    int m_height = 0;
    int m_maxH = 1;
    int m_maxV = 1;
    int m_restartInterval = 0;
};

// The scale is picked once the header is known.
enum class Averages { Exact, BlockAveragesAllowed };

// The decoder reduces in steps of eighths: at M/8 each side is the stored
// side times M/8, rounded up.
int eighthsOf(JpegScale scale)
{
    return 8 / static_cast<int>(scale);
}

QSize sizeAtEighths(const QSize& size, int eighths)
{
    return { (size.width() * eighths + 7) / 8, (size.height() * eighths + 7) / 8 };
}

// pickEighths answers the reduction M (1..8) for M/8 of each side.
QImage decodeWith(const QByteArray& jpeg, const std::function<int(const JpegHeader&)>& pickEighths,
    QString* warning, const QString& path, Averages averages = Averages::Exact)
{
    const TjHandle handle = startDecoder(path);
    tjhandle tj = handle.get();
    const JpegHeader header = headerOf(tj, jpeg, path);
    refuseOversizedPicture(QSize(header.width, header.height), path);
    const int eighths = std::clamp(pickEighths(header), 1, 8);
    if (averages == Averages::BlockAveragesAllowed && eighths == 1
        && (header.colourSpace == JpegColourSpace::YCbCr || header.colourSpace == JpegColourSpace::Grey)) {
        const auto* data = reinterpret_cast<const uchar*>(jpeg.constData());
        if (QImage image = BlockAverageReader().read(data, data + jpeg.size()); !image.isNull()) {
            if (warning) {
                warning->clear();
            }
            return turnedUpright(image, header.orientation);
        }
    }
    const QSize size = sizeAtEighths(header.size(), eighths);
    QImage image = allocateLargeImage(size, QImage::Format_RGB32);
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
    return turnedUpright(image, header.orientation);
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
    QFile file;
    openPictureFile(file, path);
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
        readPictureFile(path), [scale](const JpegHeader&) { return eighthsOf(scale); }, warning, path);
}

QImage decodeJpeg(const QByteArray& jpeg, JpegScale scale, QString* warning)
{
    return decodeWith(
        jpeg, [scale](const JpegHeader&) { return eighthsOf(scale); }, warning, QString());
}

QImage decodeJpegToCover(const QString& path, int minWidth, int minHeight, QString* warning)
{
    // The reduction divides both sides alike, so it can be chosen on the
    // upright size as well as on the stored one.
    const auto cover = [minWidth, minHeight](const JpegHeader& header) {
        const QSize upright = header.uprightSize();
        return eighthsOf(chooseScaleToCover(upright.width(), upright.height(), minWidth, minHeight));
    };
    return decodeWith(readPictureFile(path), cover, warning, path, Averages::BlockAveragesAllowed);
}

QImage decodeJpegCovering(const QByteArray& jpeg, int minWidth, int minHeight, QString* warning)
{
    const auto cover = [minWidth, minHeight](const JpegHeader& header) {
        const QSize upright = header.uprightSize();
        int eighths = 1;
        while (eighths < 8) {
            const QSize reduced = sizeAtEighths(upright, eighths);
            if (reduced.width() >= minWidth && reduced.height() >= minHeight) {
                break;
            }
            ++eighths;
        }
        return eighths;
    };
    return decodeWith(jpeg, cover, warning, QString());
}

void refuseOversizedPicture(const QSize& size, const QString& path)
{
    if (qint64(size.width()) * size.height() > kMaxJpegPixels) {
        throw FileError(path,
            QStringLiteral("the picture has %1 x %2 pixels, more than the %3 megapixels allowed")
                .arg(size.width())
                .arg(size.height())
                .arg(kMaxJpegPixels / 1'000'000));
    }
}

} // namespace vx
