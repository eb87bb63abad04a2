/*
 * Turns bytes into text, taking them as UTF-8 when they are valid and as Windows-1252 otherwise,
 * and encodes text as Windows-1252. The fallback has a character for every byte, so decodeText has
 * no failure to report. Both Windows-1252 directions share kHigh for codes 0x80 to 0x9F and copy
 * the others unchanged.
 */
#include "common/TextCodec.h"

#include <QStringDecoder>

#include <array>

namespace vx {

namespace {

// Windows-1252 codes 0x80..0x9F; the undefined ones stay as C1 controls.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC,
    0x0081,
    0x201A,
    0x0192,
    0x201E,
    0x2026,
    0x2020,
    0x2021,
    0x02C6,
    0x2030,
    0x0160,
    0x2039,
    0x0152,
    0x008D,
    0x017D,
    0x008F,
    0x0090,
    0x2018,
    0x2019,
    0x201C,
    0x201D,
    0x2022,
    0x2013,
    0x2014,
    0x02DC,
    0x2122,
    0x0161,
    0x203A,
    0x0153,
    0x009D,
    0x017E,
    0x0178,
};

} // namespace

bool isValidUtf8(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() returns a lazy result; storing it in a QString runs the conversion, and hasError()
    // means nothing before that.
    const QString decoded = decoder.decode(bytes);
    return !decoder.hasError();
}

QString decodeText(const QByteArray& bytes)
{
    QByteArray body = bytes;
    // Removed before either decoding, as the fallback would show the mark as three letters.
    if (body.startsWith("\xEF\xBB\xBF")) {
        body.remove(0, 3);
    }
    // Stateless makes a sequence cut off at the end an error: the bytes 63 61 66 E9 go to the
    // fallback.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = decoder.decode(body);
    if (!decoder.hasError()) {
        return decoded;
    }
    return decodeCp1252(body);
}

QChar cp1252ToUnicode(unsigned char code)
{
    if (code >= 0x80 && code <= 0x9F) {
        return QChar(kHigh[code - 0x80]);
    }
    return QChar(char16_t(code));
}

int unicodeToCp1252(QChar ch)
{
    const char16_t u = ch.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
        return u;
    }
    // U+0081 is found here and keeps its code, but U+0080 gives -1, because code 0x80 belongs to
    // U+20AC.
    for (std::size_t i = 0; i < kHigh.size(); ++i) {
        if (kHigh[i] == u) {
            return int(0x80 + i);
        }
    }
    return -1;
}

QString decodeCp1252(const QByteArray& bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (char c : bytes) {
        out.append(cp1252ToUnicode(static_cast<unsigned char>(c)));
    }
    return out;
}

QByteArray encodeCp1252(const QString& text, bool* ok)
{
    QByteArray out;
    out.reserve(text.size());
    bool allMapped = true;
    for (QChar ch : text) {
        const int code = unicodeToCp1252(ch);
        if (code < 0) {
            allMapped = false;
            // One '?' stands for each UTF-16 unit, so a surrogate pair leaves two.
            out.append('?');
        } else {
            out.append(char(code));
        }
    }
    if (ok) {
        *ok = allMapped;
    }
    return out;
}

QStringList splitLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == '\r' || c == '\n') {
            lines.append(text.mid(start, i - start));
            // Skips the second half of a CR LF pair, which would otherwise add an empty line.
            if (c == '\r' && i + 1 < n && text.at(i + 1) == '\n') {
                ++i;
            }
            start = i + 1;
        }
    }
    // A final line break adds no empty last line: "a\n" gives one line, and an empty text gives
    // none.
    if (start < n) {
        lines.append(text.mid(start));
    }
    return lines;
}

} // namespace vx
