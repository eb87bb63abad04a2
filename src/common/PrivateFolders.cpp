#include "common/PrivateFolders.h"

#include "common/Folders.h"
#include "common/PathUtils.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <sys/types.h>

namespace vx {

namespace {

qint64 ownPid()
{
    return QCoreApplication::applicationPid();
}

// The notes of places: one small file per process and place, so that two
// runs never write the same file.
QString notesFolder()
{
    return Folders::instance().workDir() + QStringLiteral("private-places/");
}

QString noteName(qint64 pid, const QString& parent, const QString& prefix)
{
    const QByteArray key = (parent + QLatin1Char('\n') + prefix).toUtf8();
    return QString::number(pid) + QLatin1Char('-')
        + QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex().left(16));
}

// The process id in a private folder's name, or 0 when the name is not one.
qint64 ownerOf(const QString& name, const QString& prefix)
{
    static const QRegularExpression rest(QStringLiteral(R"(^(\d+)-\w+$)"));
    if (!name.startsWith(prefix + QLatin1Char('-'))) {
        return 0;
    }
    const QRegularExpressionMatch match = rest.match(name.mid(prefix.size() + 1));
    return match.hasMatch() ? match.captured(1).toLongLong() : 0;
}

} // namespace

bool processRuns(qint64 pid)
{
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno != ESRCH);
}

QString makePrivateFolder(const QString& parent, const QString& prefix, bool remember, QString* error)
{
    const QString base = withTrailingSlash(parent);
    if (remember) {
        const QString notes = notesFolder();
        QFile note(notes + noteName(ownPid(), withoutTrailingSlash(parent), prefix));
        if (!QDir().mkpath(notes) || !note.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || note.write((withoutTrailingSlash(parent) + QLatin1Char('\n') + prefix).toUtf8()) < 0
            || !note.flush()) {
            if (error) {
                *error = note.fileName() + QStringLiteral(": ") + note.errorString();
            }
            return {};
        }
    }
    // QTemporaryDir makes the folder with mode 0700 under a name nobody else has.
    QTemporaryDir dir(base + prefix + QLatin1Char('-') + QString::number(ownPid()) + QStringLiteral("-XXXXXX"));
    if (!dir.isValid()) {
        if (error) {
            *error = base + prefix + QStringLiteral(": ") + dir.errorString();
        }
        return {};
    }
    dir.setAutoRemove(false); // removed with deleteTree, which never follows links
    return dir.path();
}

void removePrivateFolder(const QString& folder)
{
    deleteTree(folder);
    const QFileInfo info(folder);
    const QString name = info.fileName();
    const qsizetype cut = name.lastIndexOf(QLatin1Char('-'), name.lastIndexOf(QLatin1Char('-')) - 1);
    if (cut > 0) {
        QFile::remove(notesFolder() + noteName(ownPid(), info.absolutePath(), name.left(cut)));
    }
}

QStringList stalePrivateFolders(const QString& parent, const QString& prefix)
{
    QStringList stale;
    const QFileInfoList entries = QDir(parent).entryInfoList(
        QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks | QDir::Hidden | QDir::System);
    for (const QFileInfo& entry : entries) {
        const qint64 pid = ownerOf(entry.fileName(), prefix);
        if (pid > 0 && pid != ownPid() && !processRuns(pid)) {
            stale << entry.absoluteFilePath();
        }
    }
    return stale;
}

void removeStalePrivateFolders(const QString& parent, const QString& prefix)
{
    for (const QString& folder : stalePrivateFolders(parent, prefix)) {
        deleteTree(folder);
    }
}

void removeStaleRememberedFolders()
{
    const QString notes = notesFolder();
    for (const QString& name : QDir(notes).entryList(QDir::Files | QDir::Hidden)) {
        const qint64 pid = name.section(QLatin1Char('-'), 0, 0).toLongLong();
        if (pid <= 0 || pid == ownPid() || processRuns(pid)) {
            continue;
        }
        QFile note(notes + name);
        if (note.open(QIODevice::ReadOnly)) {
            const QStringList lines = QString::fromUtf8(note.read(64 * 1024)).split(QLatin1Char('\n'));
            if (lines.size() == 2 && QDir::isAbsolutePath(lines[0]) && !lines[1].isEmpty()) {
                removeStalePrivateFolders(lines[0], lines[1]);
            }
        }
        note.remove();
    }
}

} // namespace vx
