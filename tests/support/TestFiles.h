#pragma once

#include "common/FileFixtures.h"
#include "common/PathUtils.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QMap>
#include <QStringList>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// The same by the bytes the file system holds: names that are not UTF-8
// (which tree() cannot tell apart) each under their own bytes, folders as
// "name/", links as "-> target".
inline QMap<QByteArray, QByteArray> rawTree(const QByteArray& dir, const QByteArray& prefix = {})
{
    QMap<QByteArray, QByteArray> out;
    QList<QByteArray> names;
    rawEntryNames(dir, &names);
    for (const QByteArray& name : names) {
        const QByteArray path = dir + '/' + name;
        struct stat st { };
        if (::lstat(path.constData(), &st) != 0) {
            out[prefix + name] = "<gone>";
        } else if (S_ISLNK(st.st_mode)) {
            QByteArray target(4096, Qt::Uninitialized);
            const ssize_t n = ::readlink(path.constData(), target.data(), size_t(target.size()));
            out[prefix + name] = "-> " + target.left(n < 0 ? 0 : n);
        } else if (S_ISDIR(st.st_mode)) {
            out[prefix + name + '/'] = QByteArray();
            out.insert(rawTree(path, prefix + name + '/'));
        } else {
            QByteArray bytes;
            const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
            char buffer[65536];
            ssize_t n = 0;
            while (fd >= 0 && (n = ::read(fd, buffer, sizeof buffer)) > 0) {
                bytes.append(buffer, n);
            }
            if (fd >= 0) {
                ::close(fd);
            }
            out[prefix + name] = bytes;
        }
    }
    return out;
}

inline QMap<QByteArray, QByteArray> rawTree(const QString& dir)
{
    return rawTree(QFile::encodeName(withoutTrailingSlash(dir)));
}

} // namespace vx::test
