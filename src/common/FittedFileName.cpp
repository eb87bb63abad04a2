/*
 * Builds file names that stay within a byte limit by measuring text as it is encoded and cutting
 * between characters, with a digest in place of what was cut from the stem.
 */
#include "common/FittedFileName.h"

#include <QCryptographicHash>
#include <QFile>

#include <algorithm>

namespace vx {

namespace {

// "~" and the digest's hex digits that stand in for the end of a shortened stem.
constexpr qsizetype kDigestDigits = 16;
constexpr qsizetype kDigestTail = 1 + kDigestDigits;

qsizetype utf8Bytes(char32_t c)
{
    return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

} // namespace

qsizetype fileNameBytes(const QString& name)
{
    return QFile::encodeName(name).size();
}

QString cutToBytes(const QString& text, qsizetype bytes)
{
    qsizetype used = 0;
    qsizetype end = 0;
    while (end < text.size()) {
        const bool pair
            = end + 1 < text.size() && text[end].isHighSurrogate() && text[end + 1].isLowSurrogate();
        const char32_t c = pair ? QChar::surrogateToUcs4(text[end], text[end + 1]) : text[end].unicode();
        // A lone surrogate goes out as the three bytes of the replacement character.
        const qsizetype size = utf8Bytes(c);
        // Stops before the character that would not fit: "aé" cut to 2 bytes gives "a", as 1 + 2
        // is too many.
        if (used + size > bytes) {
            break;
        }
        used += size;
        end += pair ? 2 : 1;
    }
    return text.left(end);
}

QString fittedFileName(const QString& prefix, const QString& stem, const QString& suffix)
{
    const QString whole = prefix + stem + suffix;
    if (fileNameBytes(whole) <= kLongestFileName) {
        return whole;
    }
    // Hashes the whole stem, so stems that differ only in the part cut off still differ here.
    const QString digest = QLatin1Char('~')
        + QString::fromLatin1(QCryptographicHash::hash(QFile::encodeName(stem), QCryptographicHash::Sha1)
                                  .toHex()
                                  .left(kDigestDigits));
    const qsizetype prefixBytes = fileNameBytes(prefix);
    const QString end
        = cutToBytes(suffix, std::max<qsizetype>(0, kLongestFileName - prefixBytes - kDigestTail));
    // With no prefix, a stem of 300 ASCII letters and ".jpg", room is 255 - 0 - 4 - 17 = 234, and
    // 234 + 17 + 4 fills the 255 bytes exactly.
    const qsizetype room = kLongestFileName - prefixBytes - fileNameBytes(end) - kDigestTail;
    return prefix + cutToBytes(stem, std::max<qsizetype>(0, room)) + digest + end;
}

} // namespace vx
