#pragma once

#include "common/FileFixtures.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace vx::test {

// Writes one file of a fixture tree, making the folders it lies in.
inline void writeFile(const QString& path, const QByteArray& content = "x")
{
    QDir().mkpath(QFileInfo(path).path());
    writeRaw(path, content);
}

// The arguments the record_args stand-in was called with, its working folder
// (recorded first) left out; empty when it did not run.
inline QStringList recordedArguments(const QString& recordFile)
{
    QStringList items;
    const QList<QByteArray> parts = readRaw(recordFile).split('\0');
    for (qsizetype i = 1; i + 1 < parts.size(); ++i) {
        items << QString::fromUtf8(parts[i]);
    }
    return items;
}

} // namespace vx::test
