#pragma once

#include "common/FileFixtures.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QMap>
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

// Every file and folder below dir (links as "-> target"), hidden ones too, with its bytes.
inline QMap<QString, QByteArray> tree(const QString& dir)
{
    QMap<QString, QByteArray> out;
    QDirIterator it(dir, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
        QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        const QString rel = QDir(dir).relativeFilePath(path);
        if (info.isSymLink()) {
            out[rel] = "-> " + info.symLinkTarget().toUtf8();
        } else if (info.isDir()) {
            out[rel + '/'] = QByteArray();
        } else {
            out[rel] = readRaw(path);
        }
    }
    return out;
}

} // namespace vx::test
