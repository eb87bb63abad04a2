#pragma once

// Readable test failures for Qt's text types: included into every test file
// by the build, so GoogleTest prints "Sommer" instead of raw UTF-16 bytes.

#include <QByteArray>
#include <QString>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QByteArray& bytes, std::ostream* os)
{
    *os << '"' << bytes.toStdString() << '"';
}
