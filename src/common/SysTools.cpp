/*
 * Cuts paths and word lists apart, trims and pads text, and reads typed numbers. Nothing is kept
 * between calls. The path functions share one backward scan for the last delimiter, and NthWord
 * builds on WordStart. TextToFloat trims, swaps the separator, checks the grammar to get an error
 * position and only then converts. Searches use 0-based indexes inside and add 1 when they fill a
 * result, so code that slices at such a position subtracts 1 again.
 */
#include "common/SysTools.h"

#include <QLocale>

#include <charconv>
#include <string>

namespace vx {

namespace {

bool isPathDelimiter(QChar c)
{
    return c == u'/' || c == u'\\' || c == u':' || c == QChar(u'\0');
}

// Index of the last path delimiter, -1 when there is none.
qsizetype lastPathDelimiter(const QString& path)
{
    for (qsizetype i = path.size() - 1; i >= 0; --i) {
        if (isPathDelimiter(path.at(i))) {
            return i;
        }
    }
    return -1;
}

bool isDrive(const QString& text)
{
    // isLetter accepts letters of every script; the test for codes below 128 leaves only A to Z
    // and a to z.
    return text.size() == 2 && text.at(1) == u':' && text.at(0).unicode() < 128 && text.at(0).isLetter();
}

bool isAsciiDigit(QChar c)
{
    // QChar::isDigit would also accept digits of other scripts, which from_chars cannot read.
    return c >= u'0' && c <= u'9';
}

// Scans a number of the form [sign] digits [. digits] [(e|E) [sign] digits],
// with at least one mantissa digit. Returns the index of the first character
// that does not fit, or text.size() when the text stops where a digit is
// still needed; -1 when the whole text is a number.
qsizetype numberSyntaxError(const QString& text)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    if (i < n && (text.at(i) == u'+' || text.at(i) == u'-')) {
        ++i;
    }
    qsizetype digits = 0;
    while (i < n && isAsciiDigit(text.at(i))) {
        ++i;
        ++digits;
    }
    if (i < n && text.at(i) == u'.') {
        ++i;
        while (i < n && isAsciiDigit(text.at(i))) {
            ++i;
            ++digits;
        }
    }
    // digits counts both sides of the point, so "5." and ".5" pass, while "." stops here with 1,
    // its own length.
    if (digits == 0) {
        return i;
    }
    if (i < n && (text.at(i) == u'e' || text.at(i) == u'E')) {
        ++i;
        if (i < n && (text.at(i) == u'+' || text.at(i) == u'-')) {
            ++i;
        }
        // An exponent needs a digit of its own: "1e" returns 2, the end of the text, and "1e+x"
        // returns 3, the index of the x.
        if (i == n || !isAsciiDigit(text.at(i))) {
            return i;
        }
        while (i < n && isAsciiDigit(text.at(i))) {
            ++i;
        }
    }
    return i == n ? -1 : i;
}

} // namespace

QString PadRightWith(const QString& text, QChar ch, int len)
{
    return text.leftJustified(len, ch);
}

QString PadLeftWith(const QString& text, QChar ch, int len)
{
    return text.rightJustified(len, ch);
}

QString FileNameOfPath(const QString& path)
{
    // Without a delimiter the index is -1, so the cut starts at 0 and keeps the whole text.
    return path.mid(lastPathDelimiter(path) + 1);
}

TextPosition HasFileExtension(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0) {
        return {};
    }
    const QStringView after = QStringView(name).mid(dot + 1);
    const bool found = !after.contains(u'/') && !after.contains(u'\\');
    return { found, int(dot + 1) };
}

QString FileBaseName(const QString& path)
{
    const QString name = FileNameOfPath(path);
    const TextPosition dot = HasFileExtension(name);
    // pos - 1 is both the dot's index and the length before it: "show.tar.gz" has pos 9 and gives
    // "show.tar". A name whose only dot comes first, such as ".profile", gives an empty text.
    return dot.found ? name.left(dot.pos - 1) : name;
}

TextPosition CharPosition(const QString& text, QChar ch)
{
    const qsizetype index = text.indexOf(ch);
    if (index < 0) {
        return {};
    }
    return { true, int(index + 1) };
}

bool HasChar(const QString& text, QChar ch)
{
    return text.contains(ch);
}

QString TrimBlanks(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first) == u' ') {
        ++first;
    }
    // The bound is first, not 0: in a text of spaces only, first has already reached the end and
    // the result is empty.
    while (last > first && text.at(last - 1) == u' ') {
        --last;
    }
    return text.mid(first, last - first);
}

QString TrimTrailing(const QString& text)
{
    qsizetype last = text.size();
    // Takes tabs and line breaks as well, unlike TrimBlanks; a no-break space (code 160) stays.
    while (last > 0 && text.at(last - 1).unicode() <= 32) {
        --last;
    }
    return text.left(last);
}

QChar systemDecimalSeparator()
{
    const QString separator = QLocale::system().decimalPoint();
    // The fallback keeps at(0) from reading an empty text.
    return separator.isEmpty() ? QChar(u'.') : separator.at(0);
}

QString PrepareNumberText(const QString& text, QChar decimalSeparator)
{
    QString result = TrimBlanks(text);
    if (result.isEmpty()) {
        return QStringLiteral("0");
    }
    const qsizetype sep = result.indexOf(decimalSeparator);
    if (sep >= 0) {
        if (sep == result.size() - 1) {
            result.chop(1);
        } else {
            // Only the first separator changes. With ',' as separator "1.234,5" becomes "1.234.5",
            // which TextToFloat then refuses at position 6.
            result[sep] = u'.';
        }
    }
    return result;
}

FloatParse TextToFloat(const QString& text, QChar decimalSeparator)
{
    const QString trailingTrimmed = TrimTrailing(text);
    // Must come before PrepareNumberText, which would turn a blank text into "0" and make it a
    // valid number.
    if (trailingTrimmed.isEmpty()) {
        return {};
    }
    // Report positions in the caller's text: PrepareNumberText only removes
    // leading spaces and changes or drops one character in place.
    qsizetype leading = 0;
    // Needs no bound: the text is not empty and its last character is above code 32, so the loop
    // stops there at the latest.
    while (trailingTrimmed.at(leading) == u' ') {
        ++leading;
    }
    const QString prepared = PrepareNumberText(trailingTrimmed, decimalSeparator);
    const qsizetype error = numberSyntaxError(prepared);
    if (error >= 0) {
        // For "  12x" leading is 2 and error is 2, which gives 5, the position of the x in the
        // untrimmed text.
        return { false, 0.0, int(leading + error + 1) };
    }
    // from_chars ignores the C locale (which QCoreApplication sets from the
    // environment) but rejects a leading '+'.
    std::string ascii = prepared.toStdString();
    const char* begin = ascii.data();
    // There is a character to look at, since the syntax check has already refused an empty text.
    if (*begin == '+') {
        ++begin;
    }
    double value = 0.0;
    const auto [end, ec] = std::from_chars(begin, ascii.data() + ascii.size(), value);
    if (ec != std::errc() || end != ascii.data() + ascii.size()) {
        // Only a number beyond the range of double gets here.
        return { false, 0.0, int(leading + 1) };
    }
    return { true, value, 0 };
}

int CountWords(const QString& text, const QString& delims)
{
    int count = 0;
    bool inWord = false;
    for (const QChar c : text) {
        const bool isDelim = delims.contains(c);
        // A word is counted where it begins, so "a,,b" split at ',' has two. With empty delims a
        // non-empty text is one word.
        if (!isDelim && !inWord) {
            ++count;
        }
        inWord = !isDelim;
    }
    return count;
}

TextPosition WordStart(int n, const QString& text, const QString& delims)
{
    if (n < 1) {
        return {};
    }
    int count = 0;
    bool inWord = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool isDelim = delims.contains(text.at(i));
        // The order of the tests matters: count goes up only at the start of a word. For n = 2 in
        // ";;ab;cd" split at ';' the result is position 6.
        if (!isDelim && !inWord && ++count == n) {
            return { true, int(i + 1) };
        }
        inWord = !isDelim;
    }
    return {};
}

QString NthWord(int n, const QString& text, const QString& delims)
{
    const TextPosition start = WordStart(n, text, delims);
    if (!start.found) {
        return {};
    }
    qsizetype end = start.pos - 1;
    while (end < text.size() && !delims.contains(text.at(end))) {
        ++end;
    }
    return text.mid(start.pos - 1, end - (start.pos - 1));
}

QString FloatToFixedText(double value, int width, int decimals)
{
    // QString::number writes '.' whatever the locale, and 'f' never switches to an exponent.
    // Negative decimals count as 0.
    return QString::number(value, 'f', qMax(decimals, 0)).rightJustified(width, u' ');
}

QString AddTrailingBackslash(const QString& path)
{
    // A drive needs its own test, because the length test below passes over texts of two
    // characters.
    if (isDrive(path)) {
        return path + u'/';
    }
    if (path.size() > 2 && !path.endsWith(u'/') && !path.endsWith(u'\\')) {
        return path + u'/';
    }
    return path;
}

QString FolderOfPath(const QString& path)
{
    const qsizetype last = lastPathDelimiter(path);
    if (last < 0) {
        return {};
    }
    // Must precede the look at last - 1 below, which would otherwise read index -1.
    if (last == 0) {
        return path.left(1);
    }
    const QChar delimiter = path.at(last);
    if (delimiter == u':' || ((delimiter == u'/' || delimiter == u'\\') && path.at(last - 1) == u':')) {
        return path.left(last + 1);
    }
    // Just one delimiter is dropped, so a doubled one leaves its first half: "/a//f" gives "/a/".
    return path.left(last);
}

QString SpaceString(int n)
{
    return n > 0 ? QString(n, u' ') : QString();
}

bool IsNumericText(const QString& text)
{
    if (text.isEmpty()) {
        return false;
    }
    // Checks characters, not grammar: "1,,2" and "." pass and "-1" does not, so true is no promise
    // that TextToFloat succeeds.
    for (const QChar c : text) {
        if (!isAsciiDigit(c) && c != u',' && c != u'.') {
            return false;
        }
    }
    return true;
}

bool IsVistaOrLater()
{
    return false;
}

} // namespace vx
