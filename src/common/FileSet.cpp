/*
 * Replaces a group of files in one folder, with a marker file as the point of no return. commit()
 * locks the folder, settles what an earlier run left, writes each new file under a temporary name,
 * then writes the marker and lets finishInFolder() do the renames. FinishInterruptedFileSet() runs
 * that same function, so saving and recovery share one path. The marker is handled before leftover
 * temporary files are deleted, because the files it names are still needed.
 */
#include "common/FileSet.h"

#include "common/AtomicFile.h"
#include "common/FileError.h"
#include "common/PathUtils.h"
#include "common/TextCodec.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <optional>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vx {

namespace {

// A marker larger than this was not written by the program.
constexpr qint64 kMaxMarkerBytes = 64 * 1024;

class Fd {
public:
    explicit Fd(int fd = -1)
        : m_fd(fd)
    {
    }
    ~Fd()
    {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }

private:
    int m_fd;
};

QString reasonFor(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("the folder does not exist");
    case EACCES:
    case EPERM:
        return QStringLiteral("no permission");
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("the disk is full");
    case EROFS:
        return QStringLiteral("the file system is read-only");
    default:
        return qt_error_string(error);
    }
}

QByteArray encoded(const QString& name)
{
    return QFile::encodeName(name);
}

// add() refuses such names and parseMarker() demands them on the left side of a line, so files of
// the user and files of a set cannot be confused.
bool isTempName(const QString& name)
{
    return name.startsWith(kFileSetTempPrefix) && isPlainFileName(name);
}

// One writer per folder at a time; a killed writer's lock goes with it.
class FolderLock {
public:
    explicit FolderLock(int dirFd)
        : m_fd(dirFd)
    {
        // A signal can break off the wait, so it is taken up again. The lock belongs to the open
        // description, and openFolder() makes a new one per call, so two commits inside one
        // process also wait for each other.
        while (::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) { }
    }
    ~FolderLock() { ::flock(m_fd, LOCK_UN); }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    // Borrowed: the descriptor must outlive the lock, so its owner is declared before the lock and
    // destroyed after it.
    int m_fd;
};

struct Rename {
    QString temp;
    QString name;
};

// "temp<TAB>name" per line; any line that does not name a temporary file of
// a set and a plain name ends the list as not ours.
std::optional<std::vector<Rename>> parseMarker(const QByteArray& bytes)
{
    std::vector<Rename> renames;
    for (const QString& line : splitLines(decodeText(bytes))) {
        if (line.isEmpty()) {
            continue;
        }
        const QStringList parts = line.split(u'\t');
        // The right side must pass the same tests as a name given to add(). One bad line drops the
        // whole list, since carrying out only part of it would mix old and new files.
        if (parts.size() != 2 || !isTempName(parts[0]) || !isPlainFileName(parts[1]) || isTempName(parts[1])
            || parts[1] == kFileSetMarkerName) {
            return std::nullopt;
        }
        renames.push_back({ parts[0], parts[1] });
    }
    return renames;
}

void syncFolder(int dirFd)
{
    ::fsync(dirFd);
}

// Finishes the renames a marker lists and removes it, then deletes temporary
// files of sets that never got a marker. Runs under the folder's lock.
void finishInFolder(int dirFd, const QString& folder)
{
    const QByteArray markerName = encoded(kFileSetMarkerName);
    struct stat markerInfo;
    if (::fstatat(dirFd, markerName.constData(), &markerInfo, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISREG(markerInfo.st_mode) && markerInfo.st_size <= kMaxMarkerBytes) {
            const FileSnapshot marker = readFileSnapshot(withTrailingSlash(folder) + kFileSetMarkerName);
            if (const auto renames = parseMarker(marker.bytes)) {
                for (const Rename& r : *renames) {
                    struct stat temp;
                    // A temporary file that is gone was already renamed by a run that was cut off
                    // later, so skipping it makes the list repeatable from the top.
                    if (::fstatat(dirFd, encoded(r.temp).constData(), &temp, AT_SYMLINK_NOFOLLOW) == 0
                        && S_ISREG(temp.st_mode)) {
                        if (::renameat(dirFd, encoded(r.temp).constData(), dirFd, encoded(r.name).constData())
                            != 0) {
                            // Throwing here leaves the marker in place, so the next run takes up
                            // the renames that are still open.
                            throw FileError(withTrailingSlash(folder) + r.name, reasonFor(errno));
                        }
                    }
                }
                // The renames must be on disk before the marker goes. If a power cut kept the
                // removal but lost a rename, the new file would look like a leftover and be
                // deleted.
                syncFolder(dirFd);
            }
        }
        // A marker that is not a regular file or not ours is removed as it is.
        if (::unlinkat(dirFd, markerName.constData(), 0) != 0 && errno != ENOENT) {
            throw FileError(withTrailingSlash(folder) + kFileSetMarkerName, reasonFor(errno));
        }
        syncFolder(dirFd);
    }

    // Whatever temporary files are left belong to no marker: an interrupted
    // set whose old files are still in place.
    const int listFd = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listFd < 0) {
        return;
    }
    // From here closedir() closes listFd. The folder is opened a second time for the listing so
    // that dirFd, which carries the lock, stays open.
    DIR* dir = ::fdopendir(listFd);
    if (!dir) {
        ::close(listFd);
        return;
    }
    // The marker's own name lacks the final "-", so it does not match this prefix.
    const QByteArray prefix = encoded(kFileSetTempPrefix);
    while (const dirent* entry = ::readdir(dir)) {
        struct stat info;
        if (QByteArrayView(entry->d_name).startsWith(prefix)
            && ::fstatat(dirFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(info.st_mode)) {
            ::unlinkat(dirFd, entry->d_name, 0);
        }
    }
    ::closedir(dir);
}

// The result is built directly in the caller's variable, so Fd needs no copy or move. A failure
// shows in valid(), and errno must be read before another call changes it.
Fd openFolder(const QString& folder)
{
    return Fd(::open(encoded(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

// Returns 0 only after the flush too: commit() may write the marker only when the bytes it vouches
// for are on disk.
int writeAll(int fd, const QByteArray& bytes)
{
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        if (written == 0) {
            return ENOSPC;
        }
        data += written;
        left -= written;
    }
    return ::fsync(fd) == 0 ? 0 : errno;
}

} // namespace

AtomicFileSet::AtomicFileSet(const QString& folder)
    : m_folder(withoutTrailingSlash(folder))
{
}

void AtomicFileSet::add(const QString& name, const QByteArray& bytes)
{
    // A file saved under the temporary prefix would be deleted as a leftover by the next
    // finishInFolder(), and one under the marker's name would be taken for a list of renames.
    if (!isPlainFileName(name) || isTempName(name) || name == kFileSetMarkerName) {
        throw FileError(withTrailingSlash(m_folder) + name, QStringLiteral("not a file name"));
    }
    for (File& file : m_files) {
        if (file.name == name) {
            file.bytes = bytes;
            return;
        }
    }
    m_files.push_back({ name, bytes });
}

void AtomicFileSet::commit()
{
    if (m_files.empty()) {
        return;
    }
    const QString folder = withTrailingSlash(m_folder);
    const Fd dirFd = openFolder(m_folder);
    if (!dirFd.valid()) {
        throw FileError(m_folder, reasonFor(errno));
    }
    const FolderLock lock(dirFd.get());
    // An earlier set has to be settled first: the new marker takes the place of the old one, and
    // the renames listed there would be lost.
    finishInFolder(dirFd.get(), m_folder);

    // 1. Every new file complete and on disk under its temporary name.
    std::vector<Rename> renames;
    // Holds renames by reference, so it removes whatever has been recorded by the time it is
    // called.
    const auto dropTemps = [&] {
        for (const Rename& r : renames) {
            ::unlinkat(dirFd.get(), encoded(r.temp).constData(), 0);
        }
    };
    for (const File& file : m_files) {
        const QByteArray name = encoded(file.name);
        struct stat old;
        bool keepMode = false;
        if (::fstatat(dirFd.get(), name.constData(), &old, AT_SYMLINK_NOFOLLOW) == 0) {
            if (S_ISDIR(old.st_mode)) {
                dropTemps();
                throw FileError(folder + file.name, QStringLiteral("is a folder"));
            }
            if (S_ISREG(old.st_mode)) {
                // A rename needs write permission on the folder only, so without this check a
                // write-protected file would be replaced.
                if (::faccessat(dirFd.get(), name.constData(), W_OK, AT_EACCESS) != 0 && errno == EACCES) {
                    dropTemps();
                    throw FileError(folder + file.name, QStringLiteral("the file is write-protected"));
                }
                keepMode = true;
            }
        }
        int fd = -1;
        QString temp;
        // Only a name already taken leads to another try; O_EXCL keeps an existing file from being
        // opened. The number is padded to 16 digits, so 255 gives ".vxset-00000000000000ff".
        for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
            temp = kFileSetTempPrefix
                + QString::number(QRandomGenerator::global()->generate64(), 16).rightJustified(16, u'0');
            fd = ::openat(dirFd.get(), encoded(temp).constData(),
                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
            if (fd < 0 && errno != EEXIST) {
                // Saved first, because the unlinks in dropTemps() may change errno.
                const int error = errno;
                dropTemps();
                throw FileError(folder + file.name, reasonFor(error));
            }
        }
        if (fd < 0) {
            dropTemps();
            throw FileError(folder + file.name, QStringLiteral("no temporary file could be made"));
        }
        const Fd written(fd);
        // Recorded before the first byte is written, so that a failed write removes this partial
        // file as well.
        renames.push_back({ temp, file.name });
        if (keepMode) {
            ::fchmod(fd, old.st_mode & 07777);
        }
        if (const int error = writeAll(fd, file.bytes)) {
            dropTemps();
            throw FileError(folder + file.name, reasonFor(error));
        }
    }

    // 2. The marker: from the moment it is on disk the set counts as saved.
    QByteArray marker;
    for (const Rename& r : renames) {
        marker += encoded(r.temp) + '\t' + encoded(r.name) + '\n';
    }
    // Once this call returns, the temporary files must stay: the marker names them and the renames
    // need them.
    try {
        writeFileAtomically(folder + kFileSetMarkerName, marker);
    } catch (const FileError&) {
        dropTemps();
        throw;
    }

    // 3. The renames, then the marker goes.
    finishInFolder(dirFd.get(), m_folder);
}

void FinishInterruptedFileSet(const QString& folder)
{
    const Fd dirFd = openFolder(withoutTrailingSlash(folder));
    if (!dirFd.valid() || ::faccessat(dirFd.get(), ".", W_OK, AT_EACCESS) != 0) {
        return;
    }
    // Waits for a commit in progress, whose temporary files would otherwise look like leftovers
    // and be deleted.
    const FolderLock lock(dirFd.get());
    try {
        finishInFolder(dirFd.get(), withoutTrailingSlash(folder));
    } catch (const FileError&) {
        // The next save tries again; until then the old files are read.
    }
}

} // namespace vx
