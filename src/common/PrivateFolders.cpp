#include "common/PrivateFolders.h"

#include "common/ErrorLog.h"
#include "common/FileDescriptor.h"
#include "common/NotedPlaces.h"
#include "common/PathUtils.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <map>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vx {

namespace {

qint64 ownPid()
{
    return QCoreApplication::applicationPid();
}

// What this process holds: the lock of each private folder it made, and the
// mark of its private files. Never destroyed, so that folders removed while
// statics go (the temporary folder) still find it.
struct Holdings {
    std::mutex mutex;
    std::map<QString, int> folderLocks;
    qint64 markPid = 0; // the process whose mark fileMark is (a forked child draws its own)
    QByteArray fileMark;
};

Holdings& holdings()
{
    static Holdings* h = new Holdings;
    return *h;
}

bool isPrivateFileName(const QByteArray& name, const QByteArray& prefix)
{
    static const QRegularExpression rest(QStringLiteral("^[0-9a-f]{1,16}$"));
    return name.startsWith(prefix + '-')
        && rest.match(QString::fromLatin1(name.mid(prefix.size() + 1))).hasMatch();
}

QByteArray randomWord()
{
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray word(8, Qt::Uninitialized);
    for (char& c : word) {
        c = kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters) - 1)];
    }
    return word;
}

QByteArray parentAndName(const QString& path, QByteArray* name)
{
    const QByteArray native = QFile::encodeName(withoutTrailingSlash(path));
    const qsizetype slash = native.lastIndexOf('/');
    *name = native.mid(slash + 1);
    return slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : native.left(slash);
}

void setWhy(QString* why, const QString& text)
{
    if (why) {
        *why = text;
    }
}

// The machine named in an open lock file, or empty when it names none.
QByteArray machineOf(int lockFd)
{
    QByteArray bytes(256, Qt::Uninitialized);
    const ssize_t got = ::pread(lockFd, bytes.data(), size_t(bytes.size()), 0);
    bytes.truncate(got < 0 ? 0 : got);
    const qsizetype end = bytes.indexOf('\n');
    return end > 0 ? bytes.left(end) : QByteArray();
}

// Makes the folder name in the folder open as parentFd with its lock taken;
// the lock's descriptor, or -1 with errno set (EEXIST: the name is taken).
int makeLockedFolder(int parentFd, const QByteArray& name)
{
    if (::mkdirat(parentFd, name.constData(), 0700) != 0) {
        return -1;
    }
    const FileDescriptor folder(
        ::openat(parentFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    const int fd = folder.valid()
        ? ::openat(folder.get(), kOwnerLockName, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600)
        : -1;
    // The machine is written only under the lock, and only while the folder
    // and its lock file are still where they were made: a sweep that took
    // the new folder for a cut-off one in the instant before removed both.
    const auto stillThere = [&] {
        struct stat open { };
        struct stat named { };
        struct stat openFolder { };
        struct stat namedFolder { };
        return ::fstat(fd, &open) == 0
            && ::fstatat(folder.get(), kOwnerLockName, &named, AT_SYMLINK_NOFOLLOW) == 0
            && open.st_ino == named.st_ino && ::fstat(folder.get(), &openFolder) == 0
            && ::fstatat(parentFd, name.constData(), &namedFolder, AT_SYMLINK_NOFOLLOW) == 0
            && openFolder.st_ino == namedFolder.st_ino;
    };
    if (fd >= 0 && (takeOwnerLock(fd) || noLocksHere()) && stillThere()) {
        if (const int error = writeAllBytes(fd, thisMachine() + '\n')) {
            ::close(fd);
            errno = error;
            return -1;
        }
        return fd;
    }
    const int error = fd >= 0 ? EAGAIN : errno;
    if (fd >= 0) {
        ::close(fd);
        ::unlinkat(folder.get(), kOwnerLockName, 0);
    }
    ::unlinkat(parentFd, name.constData(), AT_REMOVEDIR);
    errno = error;
    return -1;
}

QString madeFolder(const QByteArray& parent, const QByteArray& name, int lockFd)
{
    const QString path = QFile::decodeName(parent == "/" ? '/' + name : parent + '/' + name);
    Holdings& h = holdings();
    std::lock_guard guard(h.mutex);
    h.folderLocks[path] = lockFd;
    return path;
}

bool holdsOnlyItsLock(int folderFd)
{
    QList<QByteArray> names;
    return rawEntryNamesAt(folderFd, &names) && names == QList<QByteArray> { kOwnerLockName };
}

// Removes the private folder name of the folder open as placeFd, open as
// folderFd, whose lock the caller holds: everything in it (never leaving its
// file system), the lock file only once the rest is gone, then the folder.
// A folder left without its lock file is no longer provably the program's,
// and would stay for good. shown names it in error.
bool removeLockedFolder(
    int placeFd, int folderFd, const QByteArray& name, const QByteArray& shown, QString* error)
{
    QList<QByteArray> names;
    if (!rawEntryNamesAt(folderFd, &names)) {
        *error = displayName(shown) + QStringLiteral(": ") + fileErrorReason(errno);
        return false;
    }
    bool ok = true;
    for (const QByteArray& child : std::as_const(names)) {
        if (child != kOwnerLockName) {
            ok = removeTreeAt(folderFd, child, error, shown + '/' + child) && ok;
        }
    }
    if (!ok) {
        return false;
    }
    ::unlinkat(folderFd, kOwnerLockName, 0);
    if (::unlinkat(placeFd, name.constData(), AT_REMOVEDIR) != 0 && errno != ENOENT) {
        *error = displayName(shown) + QStringLiteral(": ") + fileErrorReason(errno);
        return false;
    }
    return true;
}

void logNotOurs(const QByteArray& folder, const QString& why)
{
    ErrorLog& log = ProgramErrorLog();
    log.add(log.category(), QStringLiteral("Left as it is: %1 (%2)").arg(displayName(folder), why));
}

} // namespace

bool isPrivateFolderName(const QByteArray& name, const QByteArray& prefix)
{
    static const QRegularExpression rest(QStringLiteral(R"(^[0-9]+-[A-Za-z0-9]+$)"));
    return !prefix.isEmpty() && name.startsWith(prefix + '-')
        && rest.match(QString::fromLatin1(name.mid(prefix.size() + 1))).hasMatch();
}

QByteArray newPrivateFolderName(const QByteArray& prefix)
{
    return prefix + '-' + QByteArray::number(ownPid()) + '-' + randomWord();
}

bool isSameFile(int fd, const QByteArray& path)
{
    struct stat open { };
    struct stat named { };
    return ::fstat(fd, &open) == 0 && ::lstat(path.constData(), &named) == 0 && open.st_dev == named.st_dev
        && open.st_ino == named.st_ino;
}

bool takeOwnerLock(int fd)
{
    struct flock whole { };
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    whole.l_start = 0;
    whole.l_len = 0;
    return ::fcntl(fd, F_OFD_SETLK, &whole) == 0;
}

bool noLocksHere()
{
    return errno == ENOLCK || errno == EINVAL || errno == EOPNOTSUPP;
}

namespace {

QByteArray hostName()
{
    char buffer[256] = {};
    if (::gethostname(buffer, sizeof buffer - 1) != 0) {
        return {};
    }
    // One line: a name never holds a line break, but the files are read by lines.
    return QByteArray(buffer).replace('\n', ' ');
}

} // namespace

QByteArray thisMachine()
{
    // The system's id of the installation, which stays when the host is
    // renamed (a name the network hands out, say); the host name where there
    // is none. Never destroyed: a sweep that a slow place held up may still
    // ask while statics go.
    static const QByteArray* name = [] {
        for (const char* file : { "/etc/machine-id", "/var/lib/dbus/machine-id" }) {
            QFile id(QString::fromLatin1(file));
            if (id.open(QIODevice::ReadOnly)) {
                const QByteArray read = id.read(64).trimmed();
                if (!read.isEmpty() && !read.contains('\n')) {
                    return new QByteArray("machine " + read);
                }
            }
        }
        return new QByteArray(hostName());
    }();
    return *name;
}

bool namesThisMachine(const QByteArray& machine)
{
    // The host name is what the version before wrote.
    return !machine.isEmpty() && (machine == thisMachine() || machine == hostName());
}

QString makePrivateFolder(const QString& parent, const QString& prefix, bool remember, QString* error)
{
    const QByteArray place = QFile::encodeName(withoutTrailingSlash(parent));
    if (remember && !notePlace(PlaceKind::Folders, place, QFile::encodeName(prefix), error)) {
        return {};
    }
    const FileDescriptor parentFd(::open(place.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    int fd = -1;
    QByteArray name;
    for (int attempt = 0; parentFd.valid() && fd < 0 && attempt < 20; ++attempt) {
        name = newPrivateFolderName(QFile::encodeName(prefix));
        fd = makeLockedFolder(parentFd.get(), name);
        // EEXIST: the name is taken; EAGAIN, ENOENT: a sweep took the new
        // folder in the instant before its lock was there.
        if (fd < 0 && errno != EEXIST && errno != EAGAIN && errno != ENOENT) {
            break;
        }
    }
    if (fd < 0) {
        if (error) {
            *error = withTrailingSlash(parent) + prefix + QStringLiteral(": ") + fileErrorReason(errno);
        }
        return {};
    }
    return madeFolder(place, name, fd);
}

QString makePrivateFolderNamed(const QString& parent, const QByteArray& name, QString* error)
{
    const QByteArray place = QFile::encodeName(withoutTrailingSlash(parent));
    const FileDescriptor parentFd(::open(place.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    const int fd = parentFd.valid() ? makeLockedFolder(parentFd.get(), name) : -1;
    if (fd < 0) {
        if (error) {
            *error = displayName(place + '/' + name) + QStringLiteral(": ") + fileErrorReason(errno);
        }
        return {};
    }
    return madeFolder(place, name, fd);
}

void releasePrivateFolder(const QString& folder)
{
    Holdings& h = holdings();
    std::lock_guard guard(h.mutex);
    const auto held = h.folderLocks.find(folder);
    if (held != h.folderLocks.end()) {
        ::close(held->second);
        h.folderLocks.erase(held);
    }
}

bool removePrivateFolder(const QString& folder)
{
    // Held until the folder is gone: no other run takes it meanwhile.
    QByteArray name;
    const QByteArray parent = parentAndName(folder, &name);
    const FileDescriptor placeFd(::open(parent.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    const FileDescriptor folderFd(placeFd.valid()
            ? ::openat(placeFd.get(), name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)
            : -1);
    QString error;
    const bool gone = folderFd.valid()
        ? removeLockedFolder(placeFd.get(), folderFd.get(), name, QFile::encodeName(folder), &error)
        : errno == ENOENT;
    if (!gone) {
        keepNoteOfPlaces();
    }
    releasePrivateFolder(folder);
    return gone;
}

PrivateVerdict removeStalePrivateFolder(
    int placeFd, const QByteArray& name, const QByteArray& prefix, QString* why)
{
    const auto notOurs = [why](const QString& text) {
        setWhy(why, text);
        return PrivateVerdict::NotOurs;
    };
    if (!isPrivateFolderName(name, prefix)) {
        return notOurs(QStringLiteral("not named as a private folder"));
    }
    const FileDescriptor folder(
        ::openat(placeFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder.valid()) {
        if (errno == ENOENT) {
            return PrivateVerdict::Gone;
        }
        return notOurs(
            errno == ELOOP || errno == ENOTDIR ? QStringLiteral("not a folder") : fileErrorReason(errno));
    }
    struct stat info { };
    if (::fstat(folder.get(), &info) != 0 || info.st_uid != ::geteuid()) {
        return notOurs(QStringLiteral("another user's"));
    }
    const FileDescriptor lock(
        ::openat(folder.get(), kOwnerLockName, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!lock.valid()) {
        // Without its lock only an empty folder goes (a run cut off right
        // after it made the folder, or right before it removed it): there is
        // nothing in it to lose.
        if (errno == ENOENT && ::unlinkat(placeFd, name.constData(), AT_REMOVEDIR) == 0) {
            return PrivateVerdict::Removed;
        }
        return notOurs(errno == ENOENT ? QStringLiteral("no lock file")
                : errno == ELOOP       ? QStringLiteral("its lock file is a link")
                : errno == EISDIR      ? QStringLiteral("its lock is no plain file")
                                       : QStringLiteral("its lock file: ") + fileErrorReason(errno));
    }
    struct stat lockInfo { };
    if (::fstat(lock.get(), &lockInfo) != 0 || !S_ISREG(lockInfo.st_mode)) {
        return notOurs(QStringLiteral("its lock is no plain file"));
    }
    if (lockInfo.st_uid != ::geteuid()) {
        return notOurs(QStringLiteral("its lock file is another user's"));
    }
    const QByteArray machine = machineOf(lock.get());
    if (machine.isEmpty() && lockInfo.st_size == 0 && holdsOnlyItsLock(folder.get())) {
        // A run cut off between making the lock file and naming its machine
        // in it: nothing else is in the folder. It goes unless its maker
        // holds the lock now, in the instant before it names the machine.
        if (!takeOwnerLock(lock.get())) {
            return noLocksHere() ? notOurs(QStringLiteral("the file system keeps no locks"))
                                 : PrivateVerdict::InUse;
        }
        ::unlinkat(folder.get(), kOwnerLockName, 0);
        ::unlinkat(placeFd, name.constData(), AT_REMOVEDIR);
        return PrivateVerdict::Removed;
    }
    if (!namesThisMachine(machine)) {
        return notOurs(QStringLiteral("its lock names another machine"));
    }
    if (!takeOwnerLock(lock.get())) {
        if (noLocksHere()) {
            return notOurs(QStringLiteral("the file system keeps no locks"));
        }
        return PrivateVerdict::InUse;
    }
    // Ours and left: it goes, its lock file last.
    QString error;
    if (!removeLockedFolder(placeFd, folder.get(), name, name, &error)) {
        setWhy(why, error);
        return PrivateVerdict::NotRemoved;
    }
    return PrivateVerdict::Removed;
}

PrivateVerdict removeStalePrivateFolder(const QByteArray& folder, const QByteArray& prefix, QString* why)
{
    QByteArray name;
    const QByteArray parent = parentAndName(QFile::decodeName(folder), &name);
    const FileDescriptor placeFd(::open(parent.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!placeFd.valid()) {
        if (errno == ENOENT) {
            return PrivateVerdict::Gone;
        }
        setWhy(why, displayName(parent) + QStringLiteral(": ") + fileErrorReason(errno));
        return PrivateVerdict::NotRemoved;
    }
    return removeStalePrivateFolder(placeFd.get(), name, prefix, why);
}

void removeStalePrivateFolders(const QString& parent, const QString& prefix)
{
    const QByteArray place = QFile::encodeName(withoutTrailingSlash(parent));
    const QByteArray kind = QFile::encodeName(prefix);
    const FileDescriptor placeFd(::open(place.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    QList<QByteArray> names;
    if (!placeFd.valid() || !rawEntryNamesAt(placeFd.get(), &names)) {
        return;
    }
    for (const QByteArray& name : std::as_const(names)) {
        if (!isPrivateFolderName(name, kind)) {
            continue;
        }
        QString why;
        const PrivateVerdict verdict = removeStalePrivateFolder(placeFd.get(), name, kind, &why);
        if (verdict == PrivateVerdict::NotOurs || verdict == PrivateVerdict::NotRemoved) {
            logNotOurs(place + '/' + name, why);
        }
    }
}

QByteArray privateFilePrefix(const QByteArray& base)
{
    Holdings& h = holdings();
    std::lock_guard guard(h.mutex);
    if (h.markPid != ownPid()) {
        h.markPid = ownPid();
        h.fileMark = QByteArray::number(QRandomGenerator::global()->generate64(), 16).rightJustified(16, '0');
    }
    return base + '-' + h.fileMark;
}

bool removeStalePrivateFiles(int placeFd, const QByteArray& prefix)
{
    QList<QByteArray> names;
    if (!rawEntryNamesAt(placeFd, &names)) {
        return false;
    }
    bool ok = true;
    for (const QByteArray& name : std::as_const(names)) {
        if (!isPrivateFileName(name, prefix)) {
            continue;
        }
        const FileDescriptor fd(
            ::openat(placeFd, name.constData(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
        struct stat open { };
        struct stat named { };
        // Its writer holds the lock while it writes; a file of another user
        // cannot even be opened here, and one taken over by another is left.
        if (!fd.valid() || ::fstat(fd.get(), &open) != 0 || !S_ISREG(open.st_mode)
            || open.st_uid != ::geteuid()) {
            continue;
        }
        if (!takeOwnerLock(fd.get())) {
            // Where nobody can hold a lock, nobody can tell the writer gone:
            // the place is kept for a later look.
            ok = ok && !noLocksHere();
            continue;
        }
        if (::fstatat(placeFd, name.constData(), &named, AT_SYMLINK_NOFOLLOW) != 0
            || named.st_ino != open.st_ino || named.st_dev != open.st_dev) {
            continue;
        }
        ok = (::unlinkat(placeFd, name.constData(), 0) == 0 || errno == ENOENT) && ok;
    }
    return ok;
}

} // namespace vx
