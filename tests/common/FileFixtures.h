#pragma once

// Raw file access for tests that check the exact bytes on disk.

#include "common/AtomicFile.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace vx::test {

inline void writeRaw(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

inline QByteArray readRaw(const QString& path)
{
    return readFileSnapshot(path).bytes;
}

// Every name in a folder, hidden ones included, sorted.
inline QStringList everyEntry(const QString& dir)
{
    return QDir(dir).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// A fresh, empty folder for each test and the path of one file in it.
class FileInFreshFolder : public ::testing::Test {
protected:
    FileInFreshFolder(const QString& folderName, const QString& fileName)
        : dir(freshDir(folderName))
        , path(dir + fileName)
    {
    }

    QString dir;
    QString path;
};

} // namespace vx::test
