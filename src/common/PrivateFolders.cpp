#include "common/PrivateFolders.h"

#include "common/FileDescriptor.h"
#include "common/Folders.h"
#include "common/PathUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <map>
#include <set>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace vx {

namespace {

qint64 ownPid()
{
    return QCoreApplication::applicationPid();
}

// What this process holds: the lock of each private folder it made, and its
// note of places. Never destroyed, so that folders removed while statics go
// (the temporary folder) still find it.
struct Holdings {
    std::mutex mutex;
    std::map<QString, int> folderLocks;
    qint64 notePid = 0; // the process that opened the note (a forked child opens its own)
    int noteFd = -1;
    QByteArray notePath;
    QSet<QByteArray> noted;
    // The private folders that the note leads to and that are still there:
    // while one is, the note must outlive the run.
    std::set<QString> rememberedFolders;
    int privateFilesInWork = 0; // PrivateFileWatch objects alive
    bool noteOutlivesRun = false;
    qint64 markPid = 0; // the process whose mark fileMark is (a forked child draws its own)
    QByteArray fileMark;
};

Holdings& holdings()
{
    static Holdings* h = new Holdings;
    return *h;
}

// The notes of places: one file per process, "<pid>-<random>", locked by it
// for as long as it runs. After the tag, each place is a kind ('D' for
// private folders, 'F' for private files), the prefix and the parent folder,
// each ended by a NUL byte: names are bytes, and any byte but NUL may be in them.
// The first entry names the machine ('M', the host name, an empty parent): where
// the file system keeps no locks, a later start of the same machine judges the
// note by the process id in its name.
const QByteArray kNoteTag = "vilmorix places 3\n";
// The notes of the version before: their private files were named by the
// kind's prefix alone, which a file of the user's may bear as well, so only
// their folders are cleared.
const QByteArray kFolderOnlyNoteTag = "vilmorix places 2\n";

QString notesFolder()
{
    return Folders::instance().workDir() + QStringLiteral("private-places/");
}

// The process id in a private folder's name (0 when it is none a process
// can have), or -1 when the name is not one.
qint64 ownerOf(const QByteArray& name, const QByteArray& prefix)
{
    static const QRegularExpression rest(QStringLiteral(R"(^(\d+)-\w+$)"));
    if (!name.startsWith(prefix + '-')) {
        return -1;
    }
    const QRegularExpressionMatch match = rest.match(QString::fromLatin1(name.mid(prefix.size() + 1)));
    return match.hasMatch() ? match.captured(1).toLongLong() : -1;
}

bool isPrivateFileName(const QByteArray& name, const QByteArray& prefix)
{
    static const QRegularExpression rest(QStringLiteral("^[0-9a-f]{1,16}$"));
    return name.startsWith(prefix + '-')
        && rest.match(QString::fromLatin1(name.mid(prefix.size() + 1))).hasMatch();
}

// Where a file system keeps no locks at all, nobody can hold one.
bool noLocksHere()
{
    return errno == ENOLCK || errno == EINVAL || errno == EOPNOTSUPP;
}

void removeStaleFoldersIn(const QByteArray& parent, const QByteArray& prefix, WithoutLockFile withoutLock)
{
    QList<QByteArray> names;
    rawEntryNames(parent, &names);
    for (const QByteArray& name : names) {
        if (ownerOf(name, prefix) <= 0) {
            continue;
        }
        const QByteArray folder = parent + '/' + name;
        TakenFolder taken = takeStalePrivateFolder(folder, prefix, nullptr, withoutLock);
        if (taken.taken()) {
            deleteNativeTree(folder);
        }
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

bool notePlace(char kind, const QByteArray& parent, const QByteArray& prefix, QString* error)
{
    Holdings& h = holdings();
    std::lock_guard guard(h.mutex);
    const QByteArray entry = kind + prefix + '\0' + parent + '\0';
    if (h.notePid != ownPid()) {
        // A forked child must not write into its parent's note, which stays
        // locked for as long as the parent runs.
        if (h.noteFd >= 0) {
            ::close(h.noteFd);
        }
        h.noteFd = -1;
        h.notePath.clear();
        h.noted.clear();
        h.rememberedFolders.clear();
        h.noteOutlivesRun = false;
        h.notePid = ownPid();
    }
    if (h.noted.contains(entry)) {
        return true;
    }
    const auto failed = [error](const QString& path) {
        if (error) {
            *error = path + QStringLiteral(": ") + fileErrorReason(errno);
        }
        return false;
    };
    if (h.noteFd < 0) {
        const QString notes = notesFolder();
        if (!QDir().mkpath(notes)) {
            return failed(notes);
        }
        // A start that judged the new note in the instant before its lock
        // took it: another name is tried.
        for (int attempt = 0; attempt < 20 && h.noteFd < 0; ++attempt) {
            const QByteArray path = QFile::encodeName(notes) + QByteArray::number(ownPid()) + '-'
                + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
            const int fd = ::open(
                path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (fd < 0 && errno != EEXIST) {
                return failed(QFile::decodeName(path));
            }
            if (fd < 0) {
                continue;
            }
            if ((!takeOwnerLock(fd) && !noLocksHere()) || !isSameFile(fd, path)) {
                ::close(fd);
                continue;
            }
            if (const int code = writeAllBytes(fd, kNoteTag + 'M' + thisMachine() + '\0' + '\0')) {
                ::unlink(path.constData());
                ::close(fd);
                errno = code;
                return failed(QFile::decodeName(path));
            }
            h.noteFd = fd;
            h.notePath = path;
            // A run that ends as it should has left nothing in the places it
            // noted: its note goes with it, so that the next start looks into
            // none of them (a folder on a share gone away would hold it up).
            static const struct NoteAtEnd {
                ~NoteAtEnd() { forgetNotedPlaces(); }
            } atEnd;
        }
        if (h.noteFd < 0) {
            return failed(notes);
        }
    }
    if (const int code = writeAllBytes(h.noteFd, entry)) {
        errno = code;
        return failed(notesFolder());
    }
    ::fdatasync(h.noteFd);
    h.noted.insert(entry);
    return true;
}

// A note of an older version: "<parent>\n<prefix>", judged by the process id in its name.
void clearLegacyNote(const QByteArray& content)
{
    const QList<QByteArray> lines = content.split('\n');
    if (lines.size() == 2 && lines[0].startsWith('/') && !lines[1].isEmpty()) {
        removeStaleFoldersIn(lines[0], lines[1], WithoutLockFile::JudgedByProcessId);
    }
}

void clearNote(const QByteArray& content, bool withFiles)
{
    qsizetype at = kNoteTag.size();
    for (;;) {
        const qsizetype prefixEnd = content.indexOf('\0', at);
        const qsizetype parentEnd = prefixEnd < 0 ? -1 : content.indexOf('\0', prefixEnd + 1);
        if (parentEnd < 0 || prefixEnd == at) {
            return; // the end, or a cut entry
        }
        const char kind = content[at];
        const QByteArray prefix = content.mid(at + 1, prefixEnd - at - 1);
        const QByteArray parent = content.mid(prefixEnd + 1, parentEnd - prefixEnd - 1);
        at = parentEnd + 1;
        if (!parent.startsWith('/') || prefix.isEmpty()) {
            continue;
        }
        if (kind == 'D') {
            removeStaleFoldersIn(parent, prefix, WithoutLockFile::JudgedByProcessId);
        } else if (kind == 'F' && withFiles) {
            removeStalePrivateFiles(parent, prefix);
        }
    }
}

// The machine a note of places names, or empty when it names none.
QByteArray machineOfNote(const QByteArray& content)
{
    if (!content.startsWith(kNoteTag + 'M')) {
        return {};
    }
    const qsizetype end = content.indexOf('\0', kNoteTag.size());
    return end < 0 ? QByteArray() : content.mid(kNoteTag.size() + 1, end - kNoteTag.size() - 1);
}

} // namespace

bool isPrivateFolderName(const QByteArray& name, const QByteArray& prefix)
{
    return ownerOf(name, prefix) >= 0;
}

bool processRuns(qint64 pid)
{
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno != ESRCH);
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

QByteArray thisMachine()
{
    static const QByteArray name = [] {
        char buffer[256] = {};
        if (::gethostname(buffer, sizeof buffer - 1) != 0) {
            return QByteArray();
        }
        // One line: a name never holds a line break, but the file is read by lines.
        return QByteArray(buffer).replace('\n', ' ');
    }();
    return name;
}

QString makePrivateFolder(const QString& parent, const QString& prefix, bool remember, QString* error)
{
    const QString base = withTrailingSlash(parent);
    if (remember
        && !notePlace(
            'D', QFile::encodeName(withoutTrailingSlash(parent)), QFile::encodeName(prefix), error)) {
        return {};
    }
    for (int attempt = 0; attempt < 10; ++attempt) {
        // QTemporaryDir makes the folder with mode 0700 under a name nobody else has.
        QTemporaryDir dir(
            base + prefix + QLatin1Char('-') + QString::number(ownPid()) + QStringLiteral("-XXXXXX"));
        if (!dir.isValid()) {
            if (error) {
                *error = base + prefix + QStringLiteral(": ") + dir.errorString();
            }
            return {};
        }
        dir.setAutoRemove(false); // removed with deleteTree, which never follows links
        const QByteArray lockPath = QFile::encodeName(dir.path()) + '/' + kOwnerLockName;
        const int fd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        // A folder of a remembered place that cannot be taken back stays for
        // the next start, which the note leads there.
        const auto leftBehind = [&] {
            if (remember) {
                Holdings& h = holdings();
                std::lock_guard guard(h.mutex);
                h.noteOutlivesRun = true;
            }
        };
        if (fd < 0 && errno != EEXIST && errno != ENOENT) {
            if (error) {
                *error = QFile::decodeName(lockPath) + QStringLiteral(": ") + fileErrorReason(errno);
            }
            if (!deleteTree(dir.path())) {
                leftBehind();
            }
            return {};
        }
        // A run that judged the folder in the instant before its lock was
        // there has taken it: that run removes it, this one makes another.
        if (fd < 0) {
            leftBehind();
            continue;
        }
        if ((!takeOwnerLock(fd) && !noLocksHere()) || !isSameFile(fd, lockPath)) {
            ::close(fd);
            leftBehind();
            continue;
        }
        // Where the file system keeps no locks, the machine tells a later run
        // whether the process id in the name is one it can ask about.
        writeAllBytes(fd, thisMachine() + '\n');
        Holdings& h = holdings();
        std::lock_guard guard(h.mutex);
        h.folderLocks[dir.path()] = fd;
        if (remember) {
            h.rememberedFolders.insert(dir.path());
        }
        return dir.path();
    }
    if (error) {
        *error = base + prefix + QStringLiteral(": taken by another run each time it was made");
    }
    return {};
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
    // Left for whoever comes next: the note leads the next start to it.
    struct stat left { };
    if (h.rememberedFolders.erase(folder) > 0 && ::lstat(QFile::encodeName(folder).constData(), &left) == 0) {
        h.noteOutlivesRun = true;
    }
}

void removePrivateFolder(const QString& folder)
{
    deleteTree(folder);
    releasePrivateFolder(folder);
}

TakenFolder::~TakenFolder()
{
    release();
}

TakenFolder::TakenFolder(TakenFolder&& other) noexcept
    : m_fd(other.m_fd)
    , m_taken(other.m_taken)
{
    other.m_fd = -1;
    other.m_taken = false;
}

TakenFolder& TakenFolder::operator=(TakenFolder&& other) noexcept
{
    if (this != &other) {
        release();
        m_fd = other.m_fd;
        m_taken = other.m_taken;
        other.m_fd = -1;
        other.m_taken = false;
    }
    return *this;
}

void TakenFolder::release()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    m_taken = false;
}

TakenFolder takeStalePrivateFolder(
    const QByteArray& folder, const QByteArray& prefix, QString* refused, WithoutLockFile withoutLock)
{
    const auto refuse = [&](const QString& why) {
        if (refused) {
            *refused = why;
        }
        return TakenFolder();
    };
    const qint64 pid = ownerOf(folder.mid(folder.lastIndexOf('/') + 1), prefix);
    if (pid <= 0) {
        return refuse(QStringLiteral("not named as a private folder"));
    }
    if (!isRealFolder(folder)) {
        return refuse(QStringLiteral("not a folder"));
    }
    TakenFolder taken;
    const QByteArray lockPath = folder + '/' + kOwnerLockName;
    const int fd = ::open(lockPath.constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0 && errno == ENOENT) {
        // Made by an older version, or being made right now (then its
        // process runs): the process id is all there is to go by. Nothing is
        // made in the folder to judge it.
        if (withoutLock == WithoutLockFile::NotOurs) {
            return refuse(QStringLiteral("no lock file"));
        }
        taken.m_taken = !processRuns(pid);
        return taken;
    }
    if (fd < 0) {
        if (errno == ELOOP) {
            return refuse(QStringLiteral("its lock file is a link"));
        }
        if (errno == EISDIR) {
            return refuse(QStringLiteral("its lock is no plain file"));
        }
        return {}; // another user's, or unreadable: left alone
    }
    taken.m_fd = fd;
    struct stat lockInfo { };
    if (::fstat(fd, &lockInfo) != 0 || !S_ISREG(lockInfo.st_mode)) {
        return refuse(QStringLiteral("its lock is no plain file"));
    }
    if (takeOwnerLock(fd)) {
        taken.m_taken = true;
    } else if (noLocksHere()) {
        // No locks on this file system: only a folder of this machine can be
        // judged, by its process id; another machine's may well be in use.
        const QByteArray machine = machineOf(fd);
        taken.m_taken = !machine.isEmpty() && machine == thisMachine() && !processRuns(pid);
    }
    if (!taken.m_taken) {
        taken.release();
    }
    return taken;
}

void removeStalePrivateFolders(const QString& parent, const QString& prefix, WithoutLockFile withoutLock)
{
    removeStaleFoldersIn(
        QFile::encodeName(withoutTrailingSlash(parent)), QFile::encodeName(prefix), withoutLock);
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

void rememberPrivateFilesIn(const QByteArray& parent, const QByteArray& prefix)
{
    notePlace('F', parent, prefix, nullptr);
}

void removeStalePrivateFiles(const QByteArray& parent, const QByteArray& prefix)
{
    QList<QByteArray> names;
    rawEntryNames(parent, &names);
    for (const QByteArray& name : names) {
        if (!isPrivateFileName(name, prefix)) {
            continue;
        }
        const QByteArray path = parent + '/' + name;
        struct stat st { };
        if (::lstat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode)) {
            continue;
        }
        const FileDescriptor fd(
            ::open(path.constData(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
        // Its writer holds the lock while it writes; a file of another user
        // cannot even be opened here.
        if (fd.valid() && isSameFile(fd.get(), path) && takeOwnerLock(fd.get())) {
            ::unlink(path.constData());
        }
    }
}

void removeStaleRememberedFolders()
{
    const QString notes = notesFolder();
    QList<QByteArray> names;
    rawEntryNames(QFile::encodeName(withoutTrailingSlash(notes)), &names);
    for (const QByteArray& name : names) {
        const QByteArray path = QFile::encodeName(notes) + name;
        const FileDescriptor fd(
            ::open(path.constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
        struct stat st { };
        if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
            continue;
        }
        const bool locked = takeOwnerLock(fd.get());
        const bool withoutLocks = !locked && noLocksHere();
        if (!locked && !withoutLocks) {
            continue; // its process runs
        }
        QByteArray content(qMin<qint64>(st.st_size, 1 << 20), Qt::Uninitialized);
        const ssize_t got = ::pread(fd.get(), content.data(), size_t(content.size()), 0);
        content.truncate(got < 0 ? 0 : got);
        if (withoutLocks) {
            // No locks on this file system: only a note of this machine can
            // be judged, by its process id; another machine's may be in use.
            const QByteArray machine = machineOfNote(content);
            const qint64 pid = name.left(name.indexOf('-')).toLongLong();
            if (machine.isEmpty() || machine != thisMachine() || pid <= 0 || pid == ownPid()
                || processRuns(pid)) {
                continue;
            }
        }
        if (content.startsWith(kNoteTag) || content.startsWith(kFolderOnlyNoteTag)) {
            clearNote(content, content.startsWith(kNoteTag));
        } else {
            const qint64 pid = name.left(name.indexOf('-')).toLongLong();
            if (pid == ownPid() || processRuns(pid)) {
                continue;
            }
            clearLegacyNote(content);
        }
        ::unlink(path.constData());
    }
}

PrivateFileWatch::PrivateFileWatch()
{
    Holdings& h = holdings();
    std::lock_guard guard(h.mutex);
    ++h.privateFilesInWork;
}

PrivateFileWatch::~PrivateFileWatch()
{
    Holdings& h = holdings();
    std::lock_guard guard(h.mutex);
    --h.privateFilesInWork;
    if (m_onDisk) {
        h.noteOutlivesRun = true;
    }
}

void forgetNotedPlaces()
{
    Holdings& h = holdings();
    std::lock_guard guard(h.mutex);
    if (h.notePid != ownPid() || h.noteFd < 0) {
        return; // none of this process's own (a forked child never takes its parent's)
    }
    if (h.rememberedFolders.empty() && h.privateFilesInWork == 0 && !h.noteOutlivesRun
        && isSameFile(h.noteFd, h.notePath)) {
        ::unlink(h.notePath.constData());
    }
    ::close(h.noteFd);
    h.noteFd = -1;
    h.notePath.clear();
    h.noted.clear();
}

} // namespace vx
