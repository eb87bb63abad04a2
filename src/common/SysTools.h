#pragma once

#include <QChar>
#include <QString>

namespace vx {

// Small text and path routines shared by every window. Positions count
// characters from 1, so that 0 can mean "none".
//
// Path delimiters are '/', '\', ':' and NUL: the program's own paths use '/',
// and paths that arrive from Windows-made shows or lists use '\' and drive
// colons.

// Where a search found something: found, and the 1-based position (0 when
// nothing was found).
struct TextPosition {
    bool found = false;
    int pos = 0;
};

// Outcome of TextToFloat: on success ok and value; on failure errorPos, the
// 1-based position in the caller's text of the first character that cannot be
// part of the number (one past the end when the text stops too early, 0 for a
// text of blanks only).
struct FloatParse {
    bool ok = false;
    double value = 0.0;
    int errorPos = 0;
};

// Text followed by copies of ch up to len characters; longer texts unchanged.
QString PadRightWith(const QString& text, QChar ch, int len);
// Copies of ch followed by text, len characters in all; longer texts unchanged.
QString PadLeftWith(const QString& text, QChar ch, int len);

// The part after the last path delimiter (the whole text when there is none).
QString FileNameOfPath(const QString& path);
// The last '.' of name, found only when no '/' or '\' follows it. pos is the
// dot's position whenever there is a dot, even when it is not an extension.
TextPosition HasFileExtension(const QString& name);
// The file name without the extension.
QString FileBaseName(const QString& path);

TextPosition CharPosition(const QString& text, QChar ch);
bool HasChar(const QString& text, QChar ch);

// Removes spaces (code 32 only) at both ends.
QString TrimBlanks(const QString& text);
// Removes every trailing character of code 32 or less.
QString TrimTrailing(const QString& text);

// The decimal separator of the user's locale (first character of it).
QChar systemDecimalSeparator();

// Makes a number typed with the locale's separator readable with '.':
// TrimBlanks, then the first separator becomes '.' or, when it is the last
// character, is dropped ("2," -> "2"). A text of blanks becomes "0"; a lone
// separator becomes an empty text, which is no number.
QString PrepareNumberText(const QString& text, QChar decimalSeparator = systemDecimalSeparator());
// Reads a decimal number (optional sign, '.', optional exponent, no thousands
// separators) typed with the locale's or a '.' separator.
FloatParse TextToFloat(const QString& text, QChar decimalSeparator = systemDecimalSeparator());

// Words are maximal runs of characters that are not in delims, so adjacent
// delimiters never make an empty word.
int CountWords(const QString& text, const QString& delims);
// Start of the n-th word (n counted from 1).
TextPosition WordStart(int n, const QString& text, const QString& delims);
// The n-th word, or an empty text when there are fewer words.
QString NthWord(int n, const QString& text, const QString& delims);

// value with exactly decimals digits after a '.', right-aligned with spaces to
// at least width characters.
QString FloatToFixedText(double value, int width, int decimals);

// Makes a folder value end in a delimiter: appends '/' to a drive ("C:") and
// to a text of three or more characters that does not end in '/' or '\'.
// An empty text and other texts of one or two characters stay unchanged.
QString AddTrailingBackslash(const QString& path);
// The folder part of a path: empty without a delimiter; the first character
// alone when that is the last delimiter ("/file" -> "/"); otherwise everything
// before the last delimiter, except that a drive's root keeps its delimiter
// ("C:\file" -> "C:\", "C:/file" -> "C:/") and so does a drive-relative name
// ("C:file" -> "C:").
QString FolderOfPath(const QString& path);

// n spaces (empty for n <= 0).
QString SpaceString(int n);
// True for a non-empty text of digits, ',' and '.' only.
bool IsNumericText(const QString& text);
// Always false on Linux, so that every version check takes the branch for
// the older Windows versions, which has no desktop-composition work to do.
bool IsVistaOrLater();

} // namespace vx
