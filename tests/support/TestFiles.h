#pragma once

#include "common/FileFixtures.h"

#include <QDir>
#include <QFileInfo>

namespace vx::test {

// Writes one file of a fixture tree, making the folders it lies in.
inline void writeFile(const QString& path, const QByteArray& content = "x")
{
    QDir().mkpath(QFileInfo(path).path());
    writeRaw(path, content);
}

} // namespace vx::test
