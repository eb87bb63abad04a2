/*
 * Turns a picture into the bytes of a GIF and stores them. EncodeGif first gives each pixel a
 * palette index, from the picture's own colours or from the fixed palette, then writes header,
 * colour table and image data in file order. compress turns the indices into LZW codes and
 * CodeWriter packs those into bytes. WriteGif encodes before it touches the file, so a null
 * picture leaves an existing file as it was.
 */
#include "gallery/GifWriter.h"

#include "common/AtomicFile.h"
#include "common/FileError.h"

#include <QHash>
#include <QList>

#include <vector>

namespace vx {

namespace {

// Bits are packed from the lowest bit upwards and cut into data blocks of at
// most 255 bytes, as the format wants them.
class CodeWriter {
public:
    // At most 7 bits wait between calls, so a code of up to 12 bits fits the 32-bit buffer easily.
    // The code must be below 1 << bits. Example: 4, 1 and 5 at 3 bits each make 0x14C; byte 0x4C
    // goes out and one bit, 1, waits.
    void put(int code, int bits)
    {
        m_buffer |= quint32(code) << m_count;
        m_count += bits;
        while (m_count >= 8) {
            m_bytes.append(char(m_buffer & 0xFF));
            m_buffer >>= 8;
            m_count -= 8;
        }
    }

    // Call it once, after the last put. The waiting bits go out as a byte padded with zeros; 600
    // bytes then become blocks of 255, 255 and 90, and a block of length 0 ends the data.
    QByteArray finish()
    {
        if (m_count > 0) {
            m_bytes.append(char(m_buffer & 0xFF));
        }
        QByteArray blocks;
        for (qsizetype at = 0; at < m_bytes.size(); at += 255) {
            const qsizetype size = qMin<qsizetype>(255, m_bytes.size() - at);
            blocks.append(char(size));
            blocks.append(m_bytes.mid(at, size));
        }
        blocks.append('\0');
        return blocks;
    }

private:
    QByteArray m_bytes;
    quint32 m_buffer = 0;
    int m_count = 0;
};

// Each index must be below 1 << minCodeSize, since the next two codes are the clear and end codes.
// The loop extends prefix while the table knows the run; otherwise it emits the prefix and stores
// the longer run. Indices 1, 1, 1 with a size of 2 give the codes 4, 1, 6, 5.
QByteArray compress(const std::vector<quint8>& indices, int minCodeSize)
{
    const int clearCode = 1 << minCodeSize;
    const int endCode = clearCode + 1;
    CodeWriter out;
    QHash<int, int> table; // (prefix code << 8 | next index) -> code
    int bits = minCodeSize + 1;
    int next = endCode + 1;
    out.put(clearCode, bits);
    if (indices.empty()) {
        out.put(endCode, bits);
        return out.finish();
    }
    int prefix = indices[0];
    for (size_t i = 1; i < indices.size(); ++i) {
        const int k = indices[i];
        const int key = (prefix << 8) | k;
        const auto found = table.constFind(key);
        if (found != table.constEnd()) {
            prefix = found.value();
            continue;
        }
        out.put(prefix, bits);
        const int added = next++;
        table.insert(key, added);
        // The reader builds its table one entry behind, so the width grows when the code just
        // added no longer fits, not one earlier. From 3 bits, adding 7 changes nothing and adding
        // 8 switches to 4 bits.
        if (added == (1 << bits) && bits < 12) {
            ++bits;
        }
        if (next == 4096) {
            // The table is full: start again with a fresh one.
            out.put(clearCode, bits);
            table.clear();
            bits = minCodeSize + 1;
            next = endCode + 1;
        }
        prefix = k;
    }
    // The loop emits on a mismatch, so the last run is still pending here.
    out.put(prefix, bits);
    out.put(endCode, bits);
    return out.finish();
}

void putWord(QByteArray& bytes, int value)
{
    bytes.append(char(value & 0xFF));
    bytes.append(char((value >> 8) & 0xFF));
}

// Red changes slowest: index 100 splits into steps 2, 4, 4 and gives (102, 204, 204). Indices 216
// to 255 run from grey 0 to grey 255.
QRgb fixedPaletteColor(int index)
{
    if (index < 216) {
        const int steps[6] = { 0, 51, 102, 153, 204, 255 };
        return qRgb(steps[index / 36], steps[(index / 6) % 6], steps[index % 6]);
    }
    const int grey = ((index - 216) * 255 + 20) / 39;
    return qRgb(grey, grey, grey);
}

// Compares the nearest cube colour with the greys around the mean brightness. For (128, 128, 128)
// the cube offers 153, at distance 1875, and index 236 offers grey 131, at distance 27, so 236
// wins. On a tie the cube index stays.
int nearestFixedIndex(QRgb color)
{
    const int r = qRed(color);
    const int g = qGreen(color);
    const int b = qBlue(color);
    const int cube = ((r + 25) / 51) * 36 + ((g + 25) / 51) * 6 + (b + 25) / 51;
    int best = cube;
    auto distance = [&](QRgb c) {
        const int dr = qRed(c) - r;
        const int dg = qGreen(c) - g;
        const int db = qBlue(c) - b;
        return dr * dr + dg * dg + db * db;
    };
    int bestDistance = distance(fixedPaletteColor(cube));
    const int grey = qBound(0, ((r + g + b) / 3 * 39 + 127) / 255, 39);
    for (int index = 216 + qMax(0, grey - 1); index <= 216 + qMin(39, grey + 1); ++index) {
        const int d = distance(fixedPaletteColor(index));
        if (d < bestDistance) {
            best = index;
            bestDistance = d;
        }
    }
    return best;
}

} // namespace

QByteArray EncodeGif(const QImage& image)
{
    if (image.isNull()) {
        return {};
    }
    const QImage picture = image.convertToFormat(QImage::Format_RGB32);
    const int width = picture.width();
    const int height = picture.height();

    QList<QRgb> palette;
    QHash<QRgb, int> lookup;
    std::vector<quint8> indices(size_t(width) * size_t(height));
    bool fixed = false;
    for (int y = 0; y < height && !fixed; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            // The top byte is set alike for all pixels, so it cannot split one colour into two
            // entries.
            const QRgb c = line[x] | 0xFF000000u;
            auto found = lookup.constFind(c);
            if (found == lookup.constEnd()) {
                // The 257th colour ends both loops; the indices filled so far are overwritten by
                // the fixed mapping below.
                if (palette.size() == 256) {
                    fixed = true;
                    break;
                }
                found = lookup.insert(c, int(palette.size()));
                palette.append(c);
            }
            indices[size_t(y) * size_t(width) + size_t(x)] = quint8(found.value());
        }
    }
    if (fixed) {
        palette.clear();
        for (int i = 0; i < 256; ++i) {
            palette.append(fixedPaletteColor(i));
        }
        for (int y = 0; y < height; ++y) {
            const QRgb* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
            for (int x = 0; x < width; ++x) {
                indices[size_t(y) * size_t(width) + size_t(x)] = quint8(nearestFixedIndex(line[x]));
            }
        }
    }

    // The table size must be a power of two, at least 2: five colours give 3 bits, and three black
    // entries fill the table up to 8.
    int tableBits = 1;
    while ((1 << tableBits) < palette.size()) {
        ++tableBits;
    }
    // LZW data in a GIF starts at a code size of 2 even for a two-colour table.
    const int minCodeSize = qMax(2, tableBits);

    QByteArray bytes("GIF89a");
    putWord(bytes, width);
    putWord(bytes, height);
    // The top bit announces a global table; both 3-bit fields hold the bit count less one. Five
    // colours give 0xA2.
    bytes.append(char(0x80 | ((tableBits - 1) << 4) | (tableBits - 1)));
    bytes.append('\0'); // background colour index
    bytes.append('\0'); // pixel aspect ratio
    for (int i = 0; i < (1 << tableBits); ++i) {
        const QRgb c = i < palette.size() ? palette[i] : qRgb(0, 0, 0);
        bytes.append(char(qRed(c)));
        bytes.append(char(qGreen(c)));
        bytes.append(char(qBlue(c)));
    }
    bytes.append(char(0x2C));
    putWord(bytes, 0);
    putWord(bytes, 0);
    putWord(bytes, width);
    putWord(bytes, height);
    bytes.append('\0'); // no local palette, not interlaced
    bytes.append(char(minCodeSize));
    bytes.append(compress(indices, minCodeSize));
    bytes.append(char(0x3B));
    return bytes;
}

bool WriteGif(const QImage& image, const QString& path, QString* error)
{
    const QByteArray bytes = EncodeGif(image);
    if (bytes.isEmpty()) {
        if (error) {
            *error = path + QStringLiteral(": no picture");
        }
        return false;
    }
    try {
        writeFileAtomically(path, bytes, Durability::Replaceable);
    } catch (const FileError& e) {
        if (error) {
            *error = QString::fromStdString(e.what());
        }
        return false;
    }
    return true;
}

} // namespace vx
