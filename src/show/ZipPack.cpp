#include "show/ZipPack.h"

#include "common/AtomicFile.h"
#include "common/FileDescriptor.h"
#include "common/FileError.h"
#include "common/PathUtils.h"
#include "common/PrivateFolders.h"
#include "common/SystemError.h"
#include "show/WorkFolders.h"
#include "show/ZipEntryNames.h"

#include <QFileInfo>
#include <QHash>
#include <QList>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace vx {

QString zipErrorText(zip_t* archive)
{
    return QString::fromLocal8Bit(zip_strerror(archive));
}

namespace {

// Files that are compressed already are stored: deflating them costs time and gains nothing.
bool isCompressedAlready(const QByteArray& name)
{
    static const QList<QByteArray> kSuffixes = { "jpg", "jpeg", "png", "gif", "mp3", "mp4", "m4a", "ogg",
        "wma", "wmv", "avi", "mpg", "mpeg", "flv", "vob", "zip", "7z", "gz", "mov" };
    const qsizetype dot = name.lastIndexOf('.');
    const qsizetype slash = name.lastIndexOf('/');
    return dot > slash && kSuffixes.contains(name.mid(dot + 1).toLower());
}

} // namespace

namespace {

// A work folder of another run in use at this moment: named as one, its lock
// file (a plain file, never a link) held.
bool isWorkFolderInUse(const QByteArray& path, const QByteArray& name)
{
    if (!isWorkFolderName(name)) {
        return false;
    }
    const FileDescriptor lock(::open((path + '/' + kOwnerLockName).constData(),
        O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat st { };
    if (!lock.valid() || ::fstat(lock.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return false;
    }
    struct flock whole { };
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    return ::fcntl(lock.get(), F_OFD_GETLK, &whole) == 0 && whole.l_type != F_UNLCK;
}

// The files to pack, found without following links; names as bytes.
struct PackEntry {
    QByteArray path; // on disk
    QByteArray name; // in the archive
    qint64 size = 0;
    time_t mtime = 0;
};

// What packing leaves out of the folders it finds.
struct Leaving {
    struct stat ownWork { }; // the caller's work folder, left out without a word (by its identity)
    QStringList* leftOut = nullptr;
};

bool collectFiles(const QByteArray& folder, const QByteArray& prefix, std::vector<PackEntry>& out,
    QStringList& uncarried, const Leaving& leaving, QString* error)
{
    QList<QByteArray> names;
    if (!rawEntryNames(folder, &names)) {
        setError(error, pathError(folder, errno));
        return false;
    }
    std::sort(names.begin(), names.end());
    for (const QByteArray& name : names) {
        const QByteArray path = folder + '/' + name;
        struct stat st { };
        if (::lstat(path.constData(), &st) != 0) {
            uncarried << pathError(path, errno);
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            if (st.st_ino == leaving.ownWork.st_ino && st.st_dev == leaving.ownWork.st_dev) {
                continue;
            }
            if (isWorkFolderInUse(path, name)) {
                if (leaving.leftOut) {
                    *leaving.leftOut << displayName(path);
                }
                continue;
            }
            if (!collectFiles(path, prefix + name + '/', out, uncarried, leaving, error)) {
                return false;
            }
        } else if (S_ISREG(st.st_mode)) {
            const int fd
                = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
            if (fd < 0) {
                uncarried << pathError(path, errno);
                continue;
            }
            ::close(fd);
            out.push_back({ path, prefix + name, static_cast<qint64>(st.st_size), st.st_mtime });
        }
        // Links, sockets, pipes and devices are not packed.
    }
    return true;
}

// A zip source that reads one file on demand (libzip reads the files only when
// the archive is written), refuses to follow a link put there in the meantime,
// and tells the progress which file is being packed.
struct FileSourceState {
    PackEntry entry;
    int fd = -1;
    zip_error_t error {};
    const ArchiveProgress* progress = nullptr;
    qint64* bytesDone = nullptr;
    qint64 bytesTotal = 1;
};

zip_int64_t fileSourceCallback(void* userdata, void* data, zip_uint64_t len, zip_source_cmd_t cmd)
{
    auto* s = static_cast<FileSourceState*>(userdata);
    switch (cmd) {
    case ZIP_SOURCE_OPEN:
        s->fd = ::open(s->entry.path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (s->fd < 0) {
            zip_error_set(&s->error, ZIP_ER_OPEN, errno);
            return -1;
        }
        if (s->progress && s->progress->item) {
            s->progress->item(displayName(s->entry.name), percentOf(*s->bytesDone, s->bytesTotal));
        }
        return 0;
    case ZIP_SOURCE_READ: {
        const ssize_t n = ::read(s->fd, data, len);
        if (n < 0) {
            zip_error_set(&s->error, ZIP_ER_READ, errno);
            return -1;
        }
        *s->bytesDone += n;
        return n;
    }
    case ZIP_SOURCE_CLOSE:
        if (s->fd >= 0) {
            ::close(s->fd);
            s->fd = -1;
        }
        return 0;
    case ZIP_SOURCE_STAT: {
        auto* st = static_cast<zip_stat_t*>(data);
        zip_stat_init(st);
        st->size = static_cast<zip_uint64_t>(s->entry.size);
        st->mtime = s->entry.mtime;
        st->valid |= ZIP_STAT_SIZE | ZIP_STAT_MTIME;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&s->error, data, len);
    case ZIP_SOURCE_FREE:
        if (s->fd >= 0) {
            ::close(s->fd);
        }
        zip_error_fini(&s->error);
        delete s;
        return 0;
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
            ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
        zip_error_set(&s->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

// The end record of a zip without entries (libzip writes no file for an empty archive).
bool writeEmptyZip(const QString& zipPath, QString* error)
{
    static const char kEmpty[22] = { 'P', 'K', 5, 6 };
    try {
        writeFileAtomically(zipPath, QByteArray(kEmpty, sizeof kEmpty));
    } catch (const FileError& e) {
        setError(error, e.path() + QStringLiteral(": ") + e.reason());
        return false;
    }
    return true;
}

// Every entry is added under its own name as bytes: valid UTF-8 gets the
// UTF-8 flag, any other name stays raw, and every entry is marked as made on
// Unix, so that a backslash or a colon is read back as part of a name. No
// entry ever replaces another: two files under one name are refused, each
// named in collisions. libzip matches names as it reads them, a name without
// the UTF-8 flag as code page 437, so a legacy name such as "x\x82.jpg" and
// "x\xc3\xa9.jpg" read the same to it; the one added second goes in under a
// stand-in name and gets its own name back once the file is written.
bool packEntries(const std::vector<PackEntry>& entries, const QString& zipPath,
    const ArchiveProgress& progress, bool storeAll, QString* error, QStringList* collisions = nullptr)
{
    QHash<QByteArray, const PackEntry*> byName;
    QStringList clashes;
    for (const PackEntry& e : entries) {
        if (const PackEntry* first = byName.value(e.name)) {
            clashes << displayName(first->path) + QStringLiteral(": the same name in the archive as ")
                    + displayName(e.path)
                    << displayName(e.path) + QStringLiteral(": the same name in the archive as ")
                    + displayName(first->path);
        } else {
            byName.insert(e.name, &e);
        }
    }
    if (!clashes.isEmpty()) {
        if (collisions) {
            *collisions += clashes;
        }
        setError(error, zipPath + QStringLiteral(": ") + clashes.join(QStringLiteral("; ")));
        return false;
    }
    if (entries.empty()) {
        return writeEmptyZip(zipPath, error);
    }
    // Packed under another name first: the zip appears under its own only when it is complete.
    const QByteArray packing = native(zipPath) + ".part";
    int code = 0;
    zip_t* archive = zip_open(packing.constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive) {
        zip_error_t e;
        zip_error_init_with_code(&e, code);
        setError(error, zipPath + QStringLiteral(": ") + QString::fromLocal8Bit(zip_error_strerror(&e)));
        zip_error_fini(&e);
        return false;
    }
    qint64 total = 0;
    for (const PackEntry& e : entries) {
        total = addSizes(total, quint64(e.size));
    }
    qint64 done = 0;
    QHash<QByteArray, QByteArray> ownNames; // stand-in -> the entry's own name
    for (const PackEntry& e : entries) {
        auto* state = new FileSourceState;
        state->entry = e;
        zip_error_init(&state->error);
        state->progress = &progress;
        state->bytesDone = &done;
        state->bytesTotal = qMax<qint64>(1, total);
        zip_source_t* source = zip_source_function(archive, fileSourceCallback, state);
        if (!source) {
            delete state;
            setError(error, zipErrorText(archive));
            zip_discard(archive);
            return false;
        }
        zip_int64_t index = zip_file_add(archive, e.name.constData(), source, ZIP_FL_ENC_GUESS);
        for (int number = 0; index < 0 && zip_error_code_zip(zip_get_error(archive)) == ZIP_ER_EXISTS;
             ++number) {
            const QByteArray standIn = standInName(e.name.size(), number);
            if (standIn.isEmpty()) {
                break;
            }
            index = zip_file_add(archive, standIn.constData(), source, ZIP_FL_ENC_GUESS);
            if (index >= 0) {
                ownNames.insert(standIn, e.name);
            }
        }
        if (index < 0) {
            zip_source_free(source);
            setError(error, displayName(e.path) + QStringLiteral(": ") + zipErrorText(archive));
            if (collisions && zip_error_code_zip(zip_get_error(archive)) == ZIP_ER_EXISTS) {
                *collisions << displayName(e.path)
                        + QStringLiteral(": no name in the archive is free for it");
            }
            zip_discard(archive);
            return false;
        }
        const auto at = static_cast<zip_uint64_t>(index);
        const bool store = storeAll || isCompressedAlready(e.name);
        zip_set_file_compression(archive, at, store ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
        zip_file_set_external_attributes(archive, at, 0, ZIP_OPSYS_UNIX, zip_uint32_t(S_IFREG | 0644) << 16);
    }
    // libzip writes into a temporary file beside the packing name and renames it when complete.
    if (zip_close(archive) != 0) {
        setError(error, zipPath + QStringLiteral(": ") + zipErrorText(archive));
        zip_discard(archive);
        return false;
    }
    if (!ownNames.isEmpty() && !restoreOwnNames(packing, ownNames, error)) {
        ::unlink(packing.constData());
        return false;
    }
    if (::rename(packing.constData(), native(zipPath).constData()) != 0) {
        setError(error, pathError(native(zipPath), errno));
        ::unlink(packing.constData());
        return false;
    }
    if (progress.item) {
        progress.item(QString(), 100);
    }
    return true;
}

} // namespace

bool ZipFolder(const QString& base, const QString& zipPath, const ArchiveProgress& progress, QString* error,
    QStringList* uncarried, QStringList* leftOut, const QString& ownWork)
{
    std::vector<PackEntry> entries;
    QStringList left;
    Leaving leaving;
    leaving.leftOut = leftOut;
    if (ownWork.isEmpty() || ::stat(native(ownWork).constData(), &leaving.ownWork) != 0) {
        leaving.ownWork = {};
    }
    if (!collectFiles(native(withoutTrailingSlash(base)), QByteArray(), entries, left, leaving, error)) {
        return false;
    }
    if (!left.isEmpty()) {
        if (uncarried) {
            *uncarried = left;
        }
        setError(error, base + QStringLiteral(": ") + left.join(QStringLiteral("; ")));
        return false;
    }
    const bool packed = packEntries(entries, zipPath, progress, false, error, &left);
    if (uncarried) {
        *uncarried = left;
    }
    return packed;
}

bool ZipFilesByName(
    const QStringList& files, const QString& zipPath, const ArchiveProgress& progress, QString* error)
{
    std::vector<PackEntry> entries;
    for (const QString& path : files) {
        struct stat st { };
        if (::lstat(native(path).constData(), &st) != 0 || !S_ISREG(st.st_mode)) {
            setError(error, path + QStringLiteral(": not a file"));
            return false;
        }
        entries.push_back({ native(path), native(QFileInfo(path).fileName()), static_cast<qint64>(st.st_size),
            st.st_mtime });
    }
    return packEntries(entries, zipPath, progress, true, error);
}

} // namespace vx
