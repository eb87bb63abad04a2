#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace vx {

// Files written by the Windows versions of the program are Windows-1252; our
// own files are UTF-8. Reading accepts both: valid UTF-8 is taken as UTF-8,
// anything else as Windows-1252 (which is not Latin-1 in 0x80..0x9F).

bool isValidUtf8(const QByteArray& bytes);

// Decodes bytes as UTF-8 when they are valid UTF-8, else as Windows-1252.
// A leading UTF-8 byte-order mark is dropped.
QString decodeText(const QByteArray& bytes);

QString decodeCp1252(const QByteArray& bytes);

// Encodes to Windows-1252; characters the code page lacks become '?' and
// clear *ok when given.
QByteArray encodeCp1252(const QString& text, bool* ok = nullptr);

// The Unicode character for one Windows-1252 code (0..255). The five codes the
// code page leaves undefined map to the C1 control of the same value.
QChar cp1252ToUnicode(unsigned char code);

// The Windows-1252 code of a character, or -1 when the code page lacks it.
int unicodeToCp1252(QChar ch);

// Splits a line file (CRLF or LF, a lone CR too) into lines; a final line
// break does not make an extra empty line.
QStringList splitLines(const QString& text);

} // namespace vx
