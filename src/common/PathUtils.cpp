#include "common/PathUtils.h"

#include "common/FileDescriptor.h"
#include "common/TextCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include <cerrno>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vx {

QString withTrailingSlash(const QString& folder)
{
    if (folder.isEmpty() || folder.endsWith('/')) {
        return folder;
    }
    return folder + '/';
}

QString shellQuoted(const QString& text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString withoutTrailingSlash(const QString& folder)
{
    if (folder.size() > 1 && folder.endsWith('/')) {
        return folder.chopped(1);
    }
    return folder;
}

bool isPlainFileName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) {
        return false;
    }
    return !name.contains('/') && !name.contains('\\') && !name.contains(QChar(0));
}

namespace {

bool sameLetter(QChar a, QChar b)
{
    return a == b || a.toCaseFolded() == b.toCaseFolded();
}

// Classic wildcard walk: on a mismatch after a '*', let that star swallow one
// more character and try again. Linear in practice, no recursion.
bool wildcardMatch(const QString& name, const QString& mask)
{
    qsizetype n = 0;
    qsizetype m = 0;
    qsizetype starMask = -1;
    qsizetype starName = 0;
    while (n < name.size()) {
        if (m < mask.size() && (mask[m] == '?' || (mask[m] != '*' && sameLetter(mask[m], name[n])))) {
            ++n;
            ++m;
        } else if (m < mask.size() && mask[m] == '*') {
            starMask = m++;
            starName = n;
        } else if (starMask >= 0) {
            m = starMask + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == '*') {
        ++m;
    }
    return m == mask.size();
}

} // namespace

bool matchesMask(const QString& fileName, const QString& mask)
{
    if (mask == QLatin1String("*") || mask == QLatin1String("*.*")) {
        return true;
    }
    if (wildcardMatch(fileName, mask)) {
        return true;
    }
    // Windows lets a trailing ".*" match an empty extension too, so that
    // "_THUMB*.*" also finds "_THUMB1" and "name.*" finds "name".
    return mask.endsWith(QLatin1String(".*")) && wildcardMatch(fileName, mask.chopped(2));
}

namespace {

void sortWithoutCase(QStringList& names)
{
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int c = QString::compare(a, b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
}

QStringList entryNames(const QString& folder, QDir::Filters filters)
{
    if (folder.isEmpty()) {
        return {};
    }
    QStringList names = QDir(folder).entryList(filters | QDir::Hidden | QDir::NoDotAndDotDot, QDir::NoSort);
    sortWithoutCase(names);
    return names;
}

QStringList namesMatchingMask(const QString& folder, QDir::Filters filters, const QString& mask)
{
    QStringList result;
    for (const QString& name : entryNames(folder, filters)) {
        if (matchesMask(name, mask)) {
            result << name;
        }
    }
    return result;
}

} // namespace

QStringList filesMatchingMask(const QString& folder, const QString& mask)
{
    return namesMatchingMask(folder, QDir::Files, mask);
}

QStringList entriesMatchingMask(const QString& folder, const QString& mask)
{
    // System brings in the links that point nowhere, and fifos and sockets.
    return namesMatchingMask(folder, QDir::AllEntries | QDir::System, mask);
}

QString findFileCaseInsensitive(const QString& folder, const QString& name)
{
    if (folder.isEmpty() || !isPlainFileName(name)) {
        return {};
    }
    const QString base = withTrailingSlash(folder);
    const QFileInfo exact(base + name);
    if (exact.exists() || exact.isSymLink()) {
        return base + name;
    }
    for (const QString& entry : entryNames(folder, QDir::AllEntries | QDir::System)) {
        if (QString::compare(entry, name, Qt::CaseInsensitive) == 0) {
            return base + entry;
        }
    }
    return {};
}

FolderNames::FolderNames(const QString& folder)
{
    if (folder.isEmpty()) {
        return;
    }
    m_base = withTrailingSlash(folder);
    for (const QString& entry : entryNames(folder, QDir::AllEntries | QDir::System)) {
        m_exact.insert(entry);
        const QString folded = entry.toCaseFolded();
        if (!m_folded.contains(folded)) {
            m_folded.insert(folded, entry);
        }
    }
}

QString FolderNames::find(const QString& name) const
{
    if (m_base.isEmpty() || !isPlainFileName(name)) {
        return {};
    }
    if (m_exact.contains(name)) {
        return m_base + name;
    }
    const auto found = m_folded.constFind(name.toCaseFolded());
    return found == m_folded.constEnd() ? QString() : m_base + *found;
}

namespace {

bool fail(QString* errorText, const QString& path, const QString& reason)
{
    if (errorText && errorText->isEmpty()) {
        *errorText = path + QStringLiteral(": ") + reason;
    }
    return false;
}

bool listFolder(DIR* dir, QList<QByteArray>* names)
{
    if (!dir) {
        return false;
    }
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..") {
            names->append(name);
        }
        errno = 0;
    }
    const int error = errno;
    ::closedir(dir);
    errno = error;
    return error == 0;
}

TreeWalkHook& treeWalkHook()
{
    static TreeWalkHook hook;
    return hook;
}

// Removes the entry name of the folder open as parentFd, walking by open
// folder descriptors: what is listed and removed is always the folder that
// was opened, also when its name is swapped for a link meanwhile, and a link
// is an entry of its own that goes as a link. A folder of another file
// system than device (something mounted below) is not entered. Names are
// bytes, so that entries whose names are not UTF-8 go too; shown is the
// path as the user reads it in errorText.
bool removeAt(int parentFd, const QByteArray& name, const QByteArray& shown, dev_t device, QString* errorText)
{
    struct stat info;
    if (::fstatat(parentFd, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        return errno == ENOENT || fail(errorText, displayName(shown), fileErrorReason(errno));
    }
    const auto unlinkFile = [&] {
        return ::unlinkat(parentFd, name.constData(), 0) == 0 || errno == ENOENT
            || fail(errorText, displayName(shown), fileErrorReason(errno));
    };
    if (!S_ISDIR(info.st_mode)) {
        return unlinkFile();
    }
    const int fd = ::openat(parentFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        // Swapped for a link or a file since it was looked at: it goes as one.
        return errno == ELOOP || errno == ENOTDIR
            ? unlinkFile()
            : errno == ENOENT || fail(errorText, displayName(shown), fileErrorReason(errno));
    }
    const FileDescriptor folder(fd);
    struct stat opened;
    if (::fstat(fd, &opened) != 0 || opened.st_dev != device) {
        return fail(errorText, displayName(shown), QStringLiteral("another file system is mounted there"));
    }
    if (treeWalkHook()) {
        treeWalkHook()(shown);
    }
    QList<QByteArray> children;
    if (!rawEntryNamesAt(fd, &children)) {
        return fail(errorText, displayName(shown), fileErrorReason(errno));
    }
    bool ok = true;
    for (const QByteArray& child : std::as_const(children)) {
        ok = removeAt(fd, child, shown + '/' + child, device, errorText) && ok;
    }
    if (!ok) {
        return false;
    }
    // Only an empty folder goes: whatever took the name meanwhile stays.
    return ::unlinkat(parentFd, name.constData(), AT_REMOVEDIR) == 0 || errno == ENOENT
        || fail(errorText, displayName(shown), QStringLiteral("the folder could not be removed"));
}

// Removes a path's last entry through its folder, opened by the path.
bool removeEntry(const QByteArray& path, QString* errorText)
{
    const qsizetype slash = path.lastIndexOf('/');
    const QByteArray parent = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
    const QByteArray name = path.mid(slash + 1);
    if (name.isEmpty() || name == "." || name == "..") {
        return fail(errorText, displayName(path), QStringLiteral("refusing to delete this folder"));
    }
    const FileDescriptor parentFd(::open(parent.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!parentFd.valid()) {
        return errno == ENOENT || fail(errorText, displayName(path), fileErrorReason(errno));
    }
    // The file system of the path itself, which may be another than its folder's.
    struct stat info;
    if (::fstatat(parentFd.get(), name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        return errno == ENOENT || fail(errorText, displayName(path), fileErrorReason(errno));
    }
    return removeAt(parentFd.get(), name, path, info.st_dev, errorText);
}

QString cleanAbsolute(const QString& path)
{
    return QDir::cleanPath(QDir::isAbsolutePath(path) ? path : QDir::current().absoluteFilePath(path));
}

} // namespace

bool rawEntryNames(const QByteArray& folder, QList<QByteArray>* names)
{
    names->clear();
    return listFolder(::opendir(folder.constData()), names);
}

bool rawEntryNamesAt(int folderFd, QList<QByteArray>* names)
{
    names->clear();
    // A descriptor of its own: the listing's end closes it, not the caller's.
    const int own = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = own < 0 ? nullptr : ::fdopendir(own);
    if (own >= 0 && !dir) {
        const int error = errno;
        ::close(own);
        errno = error;
    }
    return listFolder(dir, names);
}

QString displayName(const QByteArray& native)
{
    return decodeText(native);
}

bool deleteTree(const QString& path, QString* errorText)
{
    // Without the trailing '/' a link to a folder is seen as the link itself,
    // not as the folder it points to.
    const QString target = QDir::cleanPath(path);
    if (path.isEmpty() || cleanAbsolute(target) == QLatin1String("/")) {
        return fail(errorText, path, QStringLiteral("refusing to delete this folder"));
    }
    const QFileInfo info(target);
    if (!info.exists() && !info.isSymLink()) {
        return true;
    }
    return removeEntry(QFile::encodeName(target), errorText);
}

bool deleteNativeTree(const QByteArray& path, QString* errorText)
{
    if (path.isEmpty() || path == "/" || !path.startsWith('/')) {
        return fail(errorText, displayName(path), QStringLiteral("refusing to delete this folder"));
    }
    return removeEntry(path, errorText);
}

bool removeTreeAt(int parentFd, const QByteArray& name, QString* errorText, const QByteArray& shown)
{
    // The file system of the folder the caller opened: a folder mounted at
    // name is another one's.
    struct stat parent;
    if (::fstat(parentFd, &parent) != 0) {
        return fail(errorText, displayName(shown), fileErrorReason(errno));
    }
    return removeAt(parentFd, name, shown, parent.st_dev, errorText);
}

void setTreeWalkHook(TreeWalkHook hook)
{
    treeWalkHook() = std::move(hook);
}

bool isRealFolder(const QByteArray& path)
{
    struct stat info;
    return ::lstat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool isRealFolder(const QString& path)
{
    return isRealFolder(QFile::encodeName(path));
}

void makeOwnerWritable(const QString& path)
{
    const int fd = ::open(
        QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        // A file its owner may not even read: checked by name, as a link.
        struct stat info;
        if (errno == EACCES && ::lstat(QFile::encodeName(path).constData(), &info) == 0
            && S_ISREG(info.st_mode)) {
            ::chmod(QFile::encodeName(path).constData(), (info.st_mode & 07777) | S_IRUSR | S_IWUSR);
        }
        return;
    }
    struct stat info;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)
        && (info.st_mode & (S_IRUSR | S_IWUSR)) != (S_IRUSR | S_IWUSR)) {
        ::fchmod(fd, (info.st_mode & 07777) | S_IRUSR | S_IWUSR);
    }
    ::close(fd);
}

bool isDirectChildOf(const QString& parent, const QString& child)
{
    if (parent.isEmpty() || child.isEmpty()) {
        return false;
    }
    const QString cleanParent = cleanAbsolute(parent);
    const QString cleanChild = cleanAbsolute(child);
    return cleanChild != cleanParent && QFileInfo(cleanChild).path() == cleanParent;
}

bool deleteShowFolder(const QString& showsRoot, const QString& showFolder, QString* errorText)
{
    if (!isDirectChildOf(showsRoot, showFolder)) {
        return fail(errorText, showFolder, QStringLiteral("not a show folder of ") + showsRoot);
    }
    return deleteTree(cleanAbsolute(showFolder), errorText);
}

} // namespace vx
