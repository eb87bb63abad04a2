#include "platform/ShellServices.h"

#include "common/FileCopy.h"
#include "common/FileError.h"
#include "common/PathUtils.h"
#include "common/SystemError.h"
#include "platform/Prompter.h"

#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace vx {

bool ForceFolder(const QString& folder)
{
    // A relative folder would land wherever the program happens to run.
    if (!QDir::isAbsolutePath(folder) || QFileInfo(folder).isDir()) {
        return false;
    }
    return QDir().mkpath(folder);
}

bool OpenUrlInBrowser(const QString& url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    const QString scheme = parsed.scheme();
    if (!parsed.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        || parsed.host().isEmpty()) {
        qWarning() << "Refused to open" << url << "in the browser";
        return false;
    }
    return QDesktopServices::openUrl(parsed);
}

bool ShellOpenDocument(const QString& name)
{
    const QString scheme = QUrl(name).scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
        return OpenUrlInBrowser(name);
    }
    QString path;
    if (scheme == QLatin1String("file")) {
        path = QUrl(name).toLocalFile();
    } else if (scheme.isEmpty()) {
        path = name;
    }
    const QFileInfo info(path);
    // "Opening" an executable or a launcher would run it.
    const bool runnable = info.isFile()
        && (info.isExecutable() || info.suffix().compare("desktop", Qt::CaseInsensitive) == 0);
    if (path.isEmpty() || !QDir::isAbsolutePath(path) || !info.exists() || runnable) {
        qWarning() << "Refused to open" << name;
        return false;
    }
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

qint64 FileSizeInBytes(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        throw FileError(fileName, file.errorString());
    }
    return file.size();
}

namespace {

// The folder part of a path ("/a/b" -> "/a", "/b" -> "/"); empty without '/'.
QString folderPart(const QString& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0) {
        return {};
    }
    return slash == 0 ? QStringLiteral("/") : path.left(slash);
}

QString namePart(const QString& path)
{
    return path.mid(path.lastIndexOf('/') + 1);
}

bool isExistingAbsoluteFolder(const QString& folder)
{
    return !folder.isEmpty() && QDir::isAbsolutePath(folder) && QFileInfo(folder).isDir();
}

} // namespace

bool DeleteFilesByMask(const QString& mask)
{
    const QString folder = folderPart(mask);
    const QString nameMask = namePart(mask);
    if (!isExistingAbsoluteFolder(folder) || nameMask.isEmpty()) {
        return false;
    }
    const QStringList names = filesMatchingMask(folder, nameMask);
    bool ok = !names.isEmpty();
    for (const QString& name : names) {
        ok = QFile::remove(withTrailingSlash(folder) + name) && ok;
    }
    return ok;
}

namespace {

std::filesystem::path nativePath(const QString& path)
{
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

bool present(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// rename(2): unlike QFile::rename it replaces an existing file, in one step.
bool renamePath(const QString& from, const QString& to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// The path as it will be once made: the existing part with its links resolved,
// the rest as written. Tells whether a target lies inside the source.
QString plannedCanonicalPath(const QString& path)
{
    QString existing = QDir::cleanPath(path);
    QString rest;
    while (!existing.isEmpty() && existing != QLatin1String("/") && !QFileInfo::exists(existing)) {
        rest.prepend('/' + namePart(existing));
        existing = folderPart(existing);
    }
    const QString canonical = QFileInfo(existing).canonicalFilePath();
    return QDir::cleanPath((canonical.isEmpty() ? existing : canonical) + rest);
}

bool isSameOrInside(const QString& path, const QString& folder)
{
    const QString p = plannedCanonicalPath(path);
    const QString f = plannedCanonicalPath(folder);
    return p == f || p.startsWith(f == QLatin1String("/") ? f : f + '/');
}

// "photo.jpg" -> "photo (2).jpg", "(3)", ... until the name is free; a
// folder's name is numbered at its end.
QString freeName(const QString& path, bool forFolder)
{
    const QString folder = folderPart(path);
    const QString name = namePart(path);
    const qsizetype dot = forFolder ? -1 : name.lastIndexOf('.');
    const QString stem = dot > 0 ? name.left(dot) : name;
    const QString extension = dot > 0 ? name.mid(dot) : QString();
    for (int n = 2;; ++n) {
        const QString candidate
            = withTrailingSlash(folder) + QStringLiteral("%1 (%2)%3").arg(stem).arg(n).arg(extension);
        if (!present(candidate)) {
            return candidate;
        }
    }
}

// One run of a file operation; remembers the first failure for the log.
class FileOperation {
public:
    bool copyEntry(const QString& source, const QString& target);
    bool moveEntry(const QString& source, const QString& target);
    bool trashEntry(const QString& path);

    bool fail(const QString& path, const QString& reason)
    {
        if (m_firstError.isEmpty()) {
            m_firstError = path + QStringLiteral(": ") + reason;
        }
        return false;
    }
    const QString& firstError() const { return m_firstError; }

private:
    bool copyFile(const QString& source, const QString& target);
    bool copyLink(const QString& source, const QString& target);
    bool copyFolder(const QString& source, const QString& target);
    bool mergeFolder(const QString& source, const QString& target);

    QString m_firstError;
};

bool FileOperation::copyEntry(const QString& source, const QString& target)
{
    const QFileInfo info(source);
    if (info.isSymLink() && !info.isFile()) {
        return copyLink(source, target);
    }
    if (info.isDir()) {
        return copyFolder(source, target);
    }
    if (info.isFile()) {
        return copyFile(source, target);
    }
    return fail(source, QStringLiteral("neither a file nor a folder"));
}

// The copy is whole or not there: an existing file is either fully replaced
// or left as it was, and a failure names the file and the system's cause.
bool FileOperation::copyFile(const QString& source, const QString& target)
{
    if (QFileInfo(target).isDir()) {
        return fail(target, QStringLiteral("a folder of that name is in the way"));
    }
    try {
        copyFileChecked(source, target);
    } catch (const FileError& error) {
        return fail(error.path(), error.reason());
    }
    return true;
}

// A link to a folder (or to nothing) is copied as a link with the same target:
// following it could copy a tree into itself or drag in half the disk.
bool FileOperation::copyLink(const QString& source, const QString& target)
{
    std::error_code ec;
    const auto linkTarget = std::filesystem::read_symlink(nativePath(source), ec);
    if (ec) {
        return fail(source, QString::fromStdString(ec.message()));
    }
    if (present(target)) {
        if (isRealFolder(target)) {
            return fail(target, QStringLiteral("a folder of that name is in the way"));
        }
        QFile::remove(target);
    }
    std::filesystem::create_symlink(linkTarget, nativePath(target), ec);
    return !ec || fail(target, QString::fromStdString(ec.message()));
}

bool FileOperation::copyFolder(const QString& source, const QString& target)
{
    if (present(target) && !isRealFolder(target)) {
        return fail(target, QStringLiteral("a file of that name is in the way"));
    }
    if (!QDir().mkpath(target)) {
        return fail(target, QStringLiteral("the folder could not be made"));
    }
    bool ok = true;
    for (const QString& name : entriesMatchingMask(source, QStringLiteral("*"))) {
        ok = copyEntry(source + '/' + name, target + '/' + name) && ok;
    }
    return ok;
}

bool FileOperation::moveEntry(const QString& source, const QString& target)
{
    if (isRealFolder(source) && isRealFolder(target)) {
        return mergeFolder(source, target);
    }
    if (present(target) && (isRealFolder(source) || isRealFolder(target))) {
        return fail(target, QStringLiteral("a file and a folder of the same name"));
    }
    if (renamePath(source, target)) {
        return true;
    }
    if (errno != EXDEV) {
        return fail(source, systemErrorText(errno));
    }
    // Another file system: the source goes only once its copy is complete.
    QString error;
    return copyEntry(source, target) && (deleteTree(source, &error) || fail(source, error));
}

bool FileOperation::mergeFolder(const QString& source, const QString& target)
{
    bool ok = true;
    for (const QString& name : entriesMatchingMask(source, QStringLiteral("*"))) {
        ok = moveEntry(source + '/' + name, target + '/' + name) && ok;
    }
    return ok && (QDir().rmdir(source) || fail(source, QStringLiteral("the folder could not be removed")));
}

// The trash in the user's data folder, made when missing; empty when it
// cannot be had.
QString homeTrash()
{
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (!QDir::isAbsolutePath(dataHome)) {
        return {};
    }
    const QString trash = dataHome + QStringLiteral("/Trash");
    for (const QString& folder :
        { trash, trash + QStringLiteral("/files"), trash + QStringLiteral("/info") }) {
        if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder)) {
            return {};
        }
    }
    QFile::setPermissions(trash, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return trash;
}

bool FileOperation::trashEntry(const QString& path)
{
    // Qt 6.4 falls back to the current folder when it cannot make the trash
    // folder and "trashes" the entry into ./files there; with the trash made
    // beforehand that fallback never comes into play.
    if (homeTrash().isEmpty()) {
        return fail(path, QStringLiteral("there is no trash folder"));
    }
    if (QFile::moveToTrash(path)) {
        return true;
    }
    // A link holds no data, so one that cannot be trashed (one pointing
    // nowhere, for instance) is simply removed. Anything else stays.
    if (QFileInfo(path).isSymLink()) {
        return QFile::remove(path) || fail(path, QStringLiteral("the link could not be removed"));
    }
    return fail(path, QStringLiteral("could not be moved to the trash"));
}

enum class Operation { Copy, Move, Rename, Delete, Unknown };

Operation operationFromName(const QString& op)
{
    const struct {
        const char* name;
        Operation operation;
    } names[] = {
        { "COPY", Operation::Copy },
        { "MOVE", Operation::Move },
        { "RENAME", Operation::Rename },
        { "DELETE", Operation::Delete },
    };
    for (const auto& n : names) {
        if (op.compare(QLatin1String(n.name), Qt::CaseInsensitive) == 0) {
            return n.operation;
        }
    }
    return Operation::Unknown;
}

bool hasWildcard(const QString& name)
{
    return name.contains('*') || name.contains('?');
}

// The paths a source names: the entries matching a wildcard name, or the one
// entry when it exists.
QStringList sourceEntries(const QString& source)
{
    const QString folder = folderPart(source);
    const QString name = namePart(source);
    if (!hasWildcard(name)) {
        return present(source) ? QStringList { source } : QStringList {};
    }
    QStringList paths;
    for (const QString& entry : entriesMatchingMask(folder, name)) {
        paths << withTrailingSlash(folder) + entry;
    }
    return paths;
}

// A RENAME may name just the new name; everything else needs an absolute
// target, since a relative one would depend on the current folder.
bool isUsableTarget(Operation operation, const QString& target)
{
    return operation == Operation::Delete || QDir::isAbsolutePath(target)
        || (operation == Operation::Rename && isPlainFileName(target));
}

// Where one source entry goes in a COPY, MOVE or RENAME.
QString targetOf(Operation operation, const QString& entry, const QString& source, const QString& target)
{
    if (!QDir::isAbsolutePath(target)) {
        return withTrailingSlash(folderPart(entry)) + target;
    }
    const bool intoFolder = operation != Operation::Rename
        && (hasWildcard(namePart(source)) || target.endsWith('/') || QFileInfo(target).isDir());
    const QString base = QDir::cleanPath(target);
    return intoFolder ? withTrailingSlash(base) + namePart(entry) : base;
}

bool handleEntry(
    FileOperation& run, Operation operation, bool renameOnCollision, const QString& entry, QString target)
{
    if (operation == Operation::Delete) {
        return run.trashEntry(entry);
    }
    if (operation != Operation::Copy && QDir::cleanPath(target) == QDir::cleanPath(entry)) {
        return true;
    }
    if (present(target)) {
        if (renameOnCollision) {
            target = freeName(target, isRealFolder(entry));
        } else if (operation == Operation::Rename) {
            return run.fail(target, QStringLiteral("already exists"));
        }
    }
    // A folder cannot go into itself, and a file is not copied onto itself.
    if ((isRealFolder(entry) || operation == Operation::Copy) && isSameOrInside(target, entry)) {
        return run.fail(target, QStringLiteral("is the source itself or lies inside it"));
    }
    if (!QDir().mkpath(folderPart(target))) {
        return run.fail(folderPart(target), QStringLiteral("the folder could not be made"));
    }
    return operation == Operation::Copy ? run.copyEntry(entry, target) : run.moveEntry(entry, target);
}

} // namespace

bool ShellFileOperation(const QString& op, bool renameOnCollision, bool noConfirmation, bool silent,
    bool simpleProgress, const QString& source, const QString& target)
{
    // Nothing is ever asked, and the operations run without a progress window.
    Q_UNUSED(noConfirmation);
    Q_UNUSED(silent);
    Q_UNUSED(simpleProgress);

    const Operation operation = operationFromName(op);
    const QString cleanSource = withoutTrailingSlash(source);
    if (operation == Operation::Unknown || !isExistingAbsoluteFolder(folderPart(cleanSource))
        || namePart(cleanSource).isEmpty() || !isUsableTarget(operation, target)) {
        return false;
    }
    const bool wildcard = hasWildcard(namePart(cleanSource));
    if (operation == Operation::Rename && wildcard) {
        return false;
    }
    const QStringList entries = sourceEntries(cleanSource);
    if (entries.isEmpty() && !wildcard) {
        return false;
    }
    if (wildcard && operation != Operation::Delete) {
        // Copying the contents of an empty folder still gives the target folder.
        if (!QDir().mkpath(target)) {
            return false;
        }
    }

    FileOperation run;
    bool ok = true;
    for (const QString& entry : entries) {
        const QString entryTarget
            = operation == Operation::Delete ? QString() : targetOf(operation, entry, cleanSource, target);
        ok = handleEntry(run, operation, renameOnCollision, entry, entryTarget) && ok;
    }
    if (!ok) {
        qWarning().noquote() << op << "failed:" << run.firstError();
    }
    return ok;
}

bool ShellDeleteFolder(const QString& path, bool silent)
{
    return ShellFileOperation(
        QStringLiteral("DELETE"), false, true, silent, silent, withoutTrailingSlash(path), QString());
}

bool ShellCopyFiles(const QString& source, const QString& target, bool silent)
{
    return ShellFileOperation(QStringLiteral("COPY"), false, true, silent, silent, source, target);
}

ProcessResult ExecuteAndWait(const QString& folder, const QString& fileName, const QStringList& parameters)
{
    ProcessResult result = ProcessRunner::runAndWait(fileName, parameters, folder);
    if (!result.started) {
        Prompter::current().showMessage(QStringLiteral("Error starting ") + fileName);
    }
    return result;
}

} // namespace vx
