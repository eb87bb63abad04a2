#include "show/Backup.h"

#include "common/AtomicFile.h"
#include "common/Edition.h"
#include "common/ErrorLog.h"
#include "common/FileCopy.h"
#include "common/FileDescriptor.h"
#include "common/FileError.h"
#include "common/Folders.h"
#include "common/PathUtils.h"
#include "common/PrivateFolders.h"
#include "common/SystemError.h"
#include "show/RestoreHooks.h"
#include "show/ShowPictures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>

#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <limits>
#include <map>
#include <optional>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/time.h>
#include <unistd.h>
#include <vector>

namespace vx {

namespace {

// Private work folders: beside the chosen backup file, and beside the shows
// root and the data folder for a restore.
const QString kBackupWorkPrefix = QStringLiteral(".vilmorix-backup");
const QString kRestoreWorkPrefix = QStringLiteral(".vilmorix-restore");
// Inside a restore's work folder (besides the lock of every private folder):
// the name of the shows root it is for, written before anything moves; the
// record of the swap, written once both parts are unpacked and checked; and,
// when a finished swap could not put everything back, the note that the
// folder is kept for the user.
const char kRootNoteName[] = "/root";
const char kSwapMarkerName[] = "/swap";
const char kKeptNoteName[] = "/kept";
const QByteArray kSwapMarkerTag = "vilmorix restore 2";
const QByteArray kTokenlessMarkerTag = "vilmorix restore 1"; // the version before

QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

void setError(QString* error, const QString& text)
{
    if (error) {
        *error = text;
    }
}

QString zipErrorText(zip_t* archive)
{
    return QString::fromLocal8Bit(zip_strerror(archive));
}

bool exists(const QByteArray& path)
{
    struct stat st;
    return ::lstat(path.constData(), &st) == 0;
}

SwapRenameHook& beforeSwapRename()
{
    static SwapRenameHook hook;
    return hook;
}

bool renameStep(const QByteArray& from, const QByteArray& to, QString* error)
{
    if (beforeSwapRename()) {
        beforeSwapRename()(from, to);
    }
    if (::rename(from.constData(), to.constData()) != 0) {
        setError(error, pathError(from, errno));
        return false;
    }
    return true;
}

// Files that are compressed already are stored: deflating them costs time and gains nothing.
bool isCompressedAlready(const QByteArray& name)
{
    static const QList<QByteArray> kSuffixes = { "jpg", "jpeg", "png", "gif", "mp3", "mp4", "m4a", "ogg", "wma",
        "wmv", "avi", "mpg", "mpeg", "flv", "vob", "zip", "7z", "gz", "mov" };
    const qsizetype dot = name.lastIndexOf('.');
    const qsizetype slash = name.lastIndexOf('/');
    return dot > slash && kSuffixes.contains(name.mid(dot + 1).toLower());
}

// The program's own entries in a shows root or a data folder, never the
// user's: the work folders of backups and restores (a backup file may be
// saved anywhere, its work folder beside it): named as such and holding the
// lock file (a plain file, never a link) that a work folder holds as long as
// it is there, whether its run goes on or was cut off. A backup leaves them
// out and a restore never writes them; every other name is the user's, hidden
// ones too: a folder merely named like a work folder, and names that read
// like a partial file of a copy or a temporary file of a save (those of a run
// that was cut off are removed by the next start, by their owner's note, and
// a file the user keeps under such a name is carried like any other).
bool isOwnWorkFolderName(const QByteArray& name)
{
    static const QRegularExpression pattern(QStringLiteral("^(?:%1|%2)-[0-9]+-[A-Za-z0-9]+$")
                                                .arg(QRegularExpression::escape(kBackupWorkPrefix),
                                                    QRegularExpression::escape(kRestoreWorkPrefix)));
    return name.startsWith('.') && pattern.match(QString::fromLatin1(name)).hasMatch();
}

// A work folder on disk, by its name and its lock file.
bool isOwnWorkFolder(const QByteArray& path, const QByteArray& name)
{
    struct stat st;
    return isOwnWorkFolderName(name) && ::lstat((path + '/' + kOwnerLockName).constData(), &st) == 0
        && S_ISREG(st.st_mode);
}

// Sizes are added up to a ceiling far above any disk, so that no sum of
// declared sizes wraps round, nor the margin added to it.
constexpr qint64 kSizeCeiling = std::numeric_limits<qint64>::max() / 4;

qint64 addSizes(qint64 sum, quint64 size)
{
    return size >= quint64(kSizeCeiling - sum) ? kSizeCeiling : sum + qint64(size);
}

int percentOf(qint64 done, qint64 total)
{
    return total > 0 ? static_cast<int>(std::clamp(double(done) / double(total), 0.0, 1.0) * 100) : 0;
}

// The parts of an entry name, or empty when the name may not be unpacked.
// Entries made on Unix (this program's own) are named by bytes between
// slashes; a backslash or a colon is part of a name there. Programs of other
// systems write backslashes between folders and may name a drive.
QList<QByteArray> entryParts(QByteArray name, bool foreign, bool* isFolder)
{
    if (foreign) {
        name.replace('\\', '/');
    }
    *isFolder = name.endsWith('/');
    if (name.isEmpty() || name.startsWith('/')) {
        return {};
    }
    QList<QByteArray> parts = name.split('/');
    if (*isFolder) {
        parts.removeLast();
    }
    if (parts.isEmpty() || (foreign && parts.first().endsWith(':'))) {
        return {}; // a drive
    }
    for (const QByteArray& part : parts) {
        if (part.isEmpty() || part == "." || part == "..") {
            return {};
        }
    }
    return parts;
}

// The files to pack, found without following links; names as bytes.
struct PackEntry {
    QByteArray path; // on disk
    QByteArray name; // in the archive
    qint64 size = 0;
    time_t mtime = 0;
};

bool collectFiles(const QByteArray& folder, const QByteArray& prefix, std::vector<PackEntry>& out,
    QStringList& uncarried, QString* error)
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
            if (isOwnWorkFolder(path, name)) {
                continue;
            }
            if (!collectFiles(path, prefix + name + '/', out, uncarried, error)) {
                return false;
            }
        } else if (S_ISREG(st.st_mode)) {
            const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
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

// The little-endian number of n bytes at p.
quint64 littleEndian(const char* p, int n)
{
    quint64 value = 0;
    for (int i = n - 1; i >= 0; --i) {
        value = (value << 8) | static_cast<unsigned char>(p[i]);
    }
    return value;
}

bool readAt(int fd, quint64 offset, qsizetype size, QByteArray& out)
{
    out.resize(size);
    qsizetype done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, out.data() + done, size_t(size - done), off_t(offset + quint64(done)));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += n;
    }
    return true;
}

bool writeAt(int fd, quint64 offset, const QByteArray& bytes)
{
    return ::pwrite(fd, bytes.constData(), size_t(bytes.size()), off_t(offset)) == bytes.size();
}

// Gives entries written under a stand-in name their own names back, in the
// central directory and in each one's local header alike. A stand-in has
// the length of the name it stands for, so nothing else in the file moves.
bool restoreOwnNames(const QByteArray& path, const QHash<QByteArray, QByteArray>& ownNames, QString* error)
{
    FileDescriptor fd(::open(path.constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC));
    struct stat st { };
    const auto fail = [&](const char* why) {
        setError(error, displayName(path) + QStringLiteral(": ") + QLatin1String(why));
        return false;
    };
    if (!fd.valid() || ::fstat(fd.get(), &st) != 0) {
        setError(error, pathError(path, errno));
        return false;
    }
    // The end record is the file's last 22 bytes: no archive comment is written.
    const quint64 size = quint64(st.st_size);
    QByteArray end;
    if (size < 22 || !readAt(fd.get(), size - 22, 22, end)
        || littleEndian(end.constData(), 4) != 0x06054b50) {
        return fail("no end record");
    }
    quint64 directorySize = littleEndian(end.constData() + 12, 4);
    quint64 directoryOffset = littleEndian(end.constData() + 16, 4);
    if (directorySize == 0xffffffff || directoryOffset == 0xffffffff
        || littleEndian(end.constData() + 10, 2) == 0xffff) {
        // A large archive: the Zip64 end record holds its sizes; the locator before the end record finds it.
        QByteArray locator;
        QByteArray end64;
        if (size < 42 || !readAt(fd.get(), size - 42, 20, locator)
            || littleEndian(locator.constData(), 4) != 0x07064b50
            || !readAt(fd.get(), littleEndian(locator.constData() + 8, 8), 56, end64)
            || littleEndian(end64.constData(), 4) != 0x06064b50) {
            return fail("no Zip64 end record");
        }
        directorySize = littleEndian(end64.constData() + 40, 8);
        directoryOffset = littleEndian(end64.constData() + 48, 8);
    }
    QByteArray directory;
    if (directorySize > size || !readAt(fd.get(), directoryOffset, qsizetype(directorySize), directory)) {
        return fail("the central directory cannot be read");
    }
    qsizetype renamed = 0;
    for (qsizetype at = 0; at + 46 <= directory.size();) {
        const char* header = directory.constData() + at;
        if (littleEndian(header, 4) != 0x02014b50) {
            return fail("a damaged central directory");
        }
        const int nameLength = int(littleEndian(header + 28, 2));
        const int extraLength = int(littleEndian(header + 30, 2));
        const int next = 46 + nameLength + extraLength + int(littleEndian(header + 32, 2));
        if (at + next > directory.size()) {
            return fail("a damaged central directory");
        }
        const QByteArray name = directory.mid(at + 46, nameLength);
        const auto own = ownNames.constFind(name);
        if (own != ownNames.constEnd()) {
            quint64 local = littleEndian(header + 42, 4);
            if (local == 0xffffffff) {
                // In the Zip64 field, after the sizes that did not fit their own places.
                const char* extra = header + 46 + nameLength;
                for (int e = 0; e + 4 <= extraLength;) {
                    const int fieldSize = int(littleEndian(extra + e + 2, 2));
                    if (littleEndian(extra + e, 2) == 0x0001) {
                        const int skip = (littleEndian(header + 24, 4) == 0xffffffff ? 8 : 0)
                            + (littleEndian(header + 20, 4) == 0xffffffff ? 8 : 0);
                        if (skip + 8 <= fieldSize && e + 4 + fieldSize <= extraLength) {
                            local = littleEndian(extra + e + 4 + skip, 8);
                        }
                        break;
                    }
                    e += 4 + fieldSize;
                }
            }
            QByteArray localHeader;
            if (!readAt(fd.get(), local, 30 + nameLength, localHeader)
                || littleEndian(localHeader.constData(), 4) != 0x04034b50
                || littleEndian(localHeader.constData() + 26, 2) != quint64(nameLength)
                || localHeader.mid(30) != name) {
                return fail("a local header does not match its central entry");
            }
            if (!writeAt(fd.get(), local + 30, *own)
                || !writeAt(fd.get(), directoryOffset + quint64(at) + 46, *own)) {
                setError(error, pathError(path, errno));
                return false;
            }
            ++renamed;
        }
        at += next;
    }
    if (renamed != ownNames.size()) {
        return fail("an entry written under a stand-in name is missing");
    }
    // The names are on disk, and the close is checked, before the zip counts as made.
    if (::fsync(fd.get()) != 0 || ::close(fd.release()) != 0) {
        setError(error, pathError(path, errno));
        return false;
    }
    return true;
}

// A stand-in name: as long as the name it stands for, in characters that
// read the same in every encoding; empty when the number does not fit.
QByteArray standInName(qsizetype length, int number)
{
    const QByteArray digits = QByteArray::number(number, 36);
    return digits.size() > length ? QByteArray() : QByteArray(length - digits.size(), '_') + digits;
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

struct PlannedEntry {
    zip_uint64_t index = 0;
    QByteArray relative;
    bool folder = false;
    zip_uint64_t size = 0;
    time_t mtime = 0;
};

// The name of an entry as it is to be restored: the bytes as they are for an
// entry made on Unix (or flagged UTF-8); otherwise the name is taken as code
// page 437, as Windows zip programs write it, and converted to UTF-8.
const char* restoredName(zip_t* archive, zip_uint64_t index, bool* madeOnUnix)
{
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    *madeOnUnix = zip_file_get_external_attributes(archive, index, 0, &system, &attributes) == 0
        && system == ZIP_OPSYS_UNIX;
    return zip_get_name(archive, index, *madeOnUnix ? ZIP_FL_ENC_RAW : 0);
}

// The kind of file an entry made on Unix says it is (S_IFREG, S_IFDIR, ...); 0 when it says none.
mode_t unixFileType(zip_t* archive, zip_uint64_t index)
{
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    zip_file_get_external_attributes(archive, index, 0, &system, &attributes);
    return static_cast<mode_t>(attributes >> 16) & S_IFMT;
}

// The folders of an archive shaped as the program's own work folders: named
// as one, with a lock file (a plain file) in them. A backup never holds one,
// since it leaves them out, so such a folder was made by something else; it
// is not written, so that nothing a restore writes is later taken for the
// program's own work. A folder of that name without a lock file is the
// user's and restored like any other.
QSet<QByteArray> ownWorkFoldersIn(zip_t* archive)
{
    QSet<QByteArray> own;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        bool madeOnUnix = false;
        const char* name = restoredName(archive, index, &madeOnUnix);
        bool folder = false;
        const QList<QByteArray> parts
            = name ? entryParts(QByteArray(name), !madeOnUnix, &folder) : QList<QByteArray>();
        const mode_t type = madeOnUnix ? unixFileType(archive, index) : 0;
        if (!folder && (type == 0 || type == S_IFREG) && parts.size() >= 2 && parts.last() == kOwnerLockName
            && isOwnWorkFolderName(parts[parts.size() - 2])) {
            own.insert(parts.first(parts.size() - 1).join('/'));
        }
    }
    return own;
}

// Checks every entry before the first one is written.
bool planArchive(zip_t* archive, const QString& zipPath, std::vector<PlannedEntry>& plan, qint64& total,
    QStringList& uncarried, QString* error)
{
    QHash<QByteArray, bool> planned; // restored name -> is a folder
    const QSet<QByteArray> ownFolders = ownWorkFoldersIn(archive);
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        zip_stat_t st;
        bool madeOnUnix = false;
        const char* name = restoredName(archive, index, &madeOnUnix);
        if (!name || zip_stat_index(archive, index, 0, &st) != 0) {
            setError(error, zipPath + QStringLiteral(": ") + zipErrorText(archive));
            return false;
        }
        const QByteArray rawName(name);
        bool folder = false;
        const QList<QByteArray> parts = entryParts(rawName, !madeOnUnix, &folder);
        if (parts.isEmpty()) {
            setError(error,
                zipPath + QStringLiteral(": refused entry name \"") + displayName(rawName) + QLatin1Char('"'));
            return false;
        }
        if (madeOnUnix) {
            const mode_t type = unixFileType(archive, index);
            if (type != 0 && type != S_IFREG && type != S_IFDIR) {
                setError(error,
                    zipPath + QStringLiteral(": refused link or special file \"") + displayName(rawName)
                        + QLatin1Char('"'));
                return false;
            }
            if (type == S_IFDIR) {
                folder = true;
            }
        }
        // Nothing in such a folder is written, nor the folder itself.
        bool own = false;
        for (qsizetype k = 1; k <= (folder ? parts.size() : parts.size() - 1) && !own; ++k) {
            own = ownFolders.contains(parts.first(k).join('/'));
        }
        if (own) {
            continue;
        }
        for (const QByteArray& part : parts) {
            if (part.size() > NAME_MAX) {
                uncarried << displayName(rawName) + QStringLiteral(": the name is too long for this system");
                break;
            }
        }
        PlannedEntry e;
        e.index = index;
        e.relative = parts.join('/');
        e.folder = folder;
        e.size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
        e.mtime = (st.valid & ZIP_STAT_MTIME) ? st.mtime : 0;
        // Two entries that would be written as one file: neither may silently replace the other.
        const auto seen = planned.constFind(e.relative);
        if (seen != planned.constEnd() && !(folder && *seen)) {
            uncarried << displayName(rawName)
                    + QStringLiteral(": another entry of the archive has this name");
        }
        planned.insert(e.relative, folder);
        total = addSizes(total, e.size);
        plan.push_back(e);
    }
    if (!uncarried.isEmpty()) {
        setError(error, zipPath + QStringLiteral(": ") + uncarried.join(QStringLiteral("; ")));
        return false;
    }
    return true;
}

// Makes every folder on the way below root; each must be a real folder made
// here or found as one, never a link.
bool makeFolders(const QByteArray& root, const QByteArray& relative, QString* error)
{
    QByteArray path = root;
    for (const QByteArray& part : relative.split('/')) {
        if (part.isEmpty()) {
            continue;
        }
        path += '/' + part;
        if (::mkdir(path.constData(), 0755) != 0 && (errno != EEXIST || !isRealFolder(path))) {
            setError(error, displayName(path) + QStringLiteral(": cannot make the folder"));
            return false;
        }
    }
    return true;
}

bool writeEntry(zip_t* archive, const PlannedEntry& e, const QByteArray& path, QString* error)
{
    zip_file_t* file = zip_fopen_index(archive, e.index, 0);
    if (!file) {
        setError(error, displayName(e.relative) + QStringLiteral(": ") + zipErrorText(archive));
        return false;
    }
    ::unlink(path.constData()); // a file of the same name is replaced, a link never written through
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        setError(error, pathError(path, errno));
        zip_fclose(file);
        return false;
    }
    std::vector<char> buffer(1 << 20);
    zip_uint64_t written = 0;
    bool ok = true;
    for (;;) {
        // Never more than one byte past what the entry declared: the space
        // check counted on the declared sizes.
        const zip_uint64_t wanted = std::min<zip_uint64_t>(buffer.size(), e.size - written + 1);
        const zip_int64_t n = zip_fread(file, buffer.data(), wanted);
        if (n < 0) {
            // Also where the data does not match its CRC.
            setError(error,
                displayName(e.relative) + QStringLiteral(": ") + QString::fromLocal8Bit(zip_file_strerror(file)));
            ok = false;
            break;
        }
        if (n == 0) {
            break;
        }
        if (written + static_cast<zip_uint64_t>(n) > e.size) {
            setError(error, displayName(e.relative) + QStringLiteral(": holds more than the archive declares"));
            ok = false;
            break;
        }
        if (const int code = writeAllBytes(fd, QByteArray::fromRawData(buffer.data(), n))) {
            setError(error, pathError(path, code));
            ok = false;
            break;
        }
        written += static_cast<zip_uint64_t>(n);
    }
    zip_fclose(file);
    if (ok && written != e.size) {
        setError(error, displayName(e.relative) + QStringLiteral(": the file is shorter than the archive says"));
        ok = false;
    }
    if (ok && e.mtime > 0) {
        const struct timespec times[2] = { { e.mtime, 0 }, { e.mtime, 0 } };
        ::futimens(fd, times);
    }
    if (::close(fd) != 0 && ok) {
        setError(error, pathError(path, errno));
        ok = false;
    }
    return ok;
}

bool extractPlanned(zip_t* archive, const std::vector<PlannedEntry>& plan, qint64 total,
    const QString& target, const ArchiveProgress& progress, QString* error)
{
    const QByteArray root = native(withoutTrailingSlash(QFileInfo(target).absoluteFilePath()));
    if (!QDir().mkpath(QFile::decodeName(root))) {
        setError(error, pathError(root, errno));
        return false;
    }
    qint64 done = 0;
    for (const PlannedEntry& e : plan) {
        if (progress.item) {
            progress.item(displayName(e.relative), percentOf(done, total));
        }
        const qsizetype slash = e.relative.lastIndexOf('/');
        const QByteArray folder = e.folder ? e.relative : slash < 0 ? QByteArray() : e.relative.left(slash);
        if (!makeFolders(root, folder, error)) {
            return false;
        }
        if (!e.folder && !writeEntry(archive, e, root + '/' + e.relative, error)) {
            return false;
        }
        done = addSizes(done, e.size);
    }
    if (progress.item) {
        progress.item(QString(), 100);
    }
    return true;
}

// libzip refuses, in its consistency check, an archive holding two names it
// reads the same ("x\x82.jpg" taken as code page 437 and "x\xc3\xa9.jpg"). It
// compares the names only after the headers have passed that check, so such
// an archive is opened again without it; its entries are told apart by their
// raw names from there on.
zip_t* openArchive(const QString& zipPath, QString* error)
{
    int code = 0;
    zip_t* archive = zip_open(native(zipPath).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!archive && code == ZIP_ER_EXISTS) {
        archive = zip_open(native(zipPath).constData(), ZIP_RDONLY, &code);
    }
    if (!archive) {
        zip_error_t e;
        zip_error_init_with_code(&e, code);
        setError(error, zipPath + QStringLiteral(": ") + QString::fromLocal8Bit(zip_error_strerror(&e)));
        zip_error_fini(&e);
    }
    return archive;
}

// Reads every entry to its end, so that each one's CRC is checked, writing nothing.
bool verifyEntries(zip_t* archive, const QString& zipPath, QString* error)
{
    std::vector<char> buffer(1 << 20);
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
        if (!file) {
            setError(error, zipPath + QStringLiteral(": ") + zipErrorText(archive));
            return false;
        }
        zip_int64_t n = 0;
        while ((n = zip_fread(file, buffer.data(), buffer.size())) > 0) { }
        if (n < 0) {
            setError(error, zipPath + QStringLiteral(": ") + QString::fromLocal8Bit(zip_file_strerror(file)));
            zip_fclose(file);
            return false;
        }
        zip_fclose(file);
    }
    return true;
}

// The entry of the outer file as an archive of its own, read in place where
// it is stored uncompressed, else unpacked into folder first. Null on failure.
zip_t* openInner(zip_t* outer, zip_uint64_t index, const QString& name, const QString& folder, QString* error)
{
    zip_stat_t st;
    if (zip_stat_index(outer, index, 0, &st) == 0 && (st.valid & ZIP_STAT_COMP_METHOD)
        && st.comp_method == ZIP_CM_STORE) {
        if (zip_source_t* source = zip_source_zip(outer, outer, index, 0, 0, -1)) {
            zip_error_t e;
            zip_error_init(&e);
            zip_t* inner = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &e);
            if (!inner && zip_error_code_zip(&e) == ZIP_ER_EXISTS) {
                inner = zip_open_from_source(source, ZIP_RDONLY, &e); // as in openArchive
            }
            zip_error_fini(&e);
            if (inner) {
                return inner;
            }
            zip_source_free(source);
        }
    }
    PlannedEntry entry;
    entry.index = index;
    entry.relative = name.toUtf8();
    entry.size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
    const QString path = withTrailingSlash(folder) + name;
    QDir().mkpath(folder);
    if (!writeEntry(outer, entry, native(path), error)) {
        return nullptr;
    }
    return openArchive(path, error);
}

// Moves every file below staged into target (same names, same sub-folders),
// replacing files of the same names. Renames stay on one file system; each
// moved file leaves staged, so that running it again goes on where it stopped.
bool mergeFiles(const QByteArray& staged, const QByteArray& target, QString* error)
{
    ::mkdir(target.constData(), 0755);
    QList<QByteArray> names;
    if (!rawEntryNames(staged, &names)) {
        setError(error, pathError(staged, errno));
        return false;
    }
    bool ok = true;
    for (const QByteArray& name : names) {
        const QByteArray source = staged + '/' + name;
        const QByteArray dest = target + '/' + name;
        if (isRealFolder(source)) {
            if (exists(dest) && !isRealFolder(dest)) {
                setError(error, displayName(dest) + QStringLiteral(": not a folder"));
                ok = false;
                continue;
            }
            ok = mergeFiles(source, dest, error) && ok;
        } else {
            ok = renameStep(source, dest, error) && ok;
        }
    }
    return ok;
}

// Show folders are what a restore replaces: folders named as the program
// names them, and any folder holding a Vilmora.ini.
bool isShowFolder(const QByteArray& path)
{
    if (!isRealFolder(path)) {
        return false;
    }
    const QByteArray name = path.mid(path.lastIndexOf('/') + 1).toLower();
    for (const char* prefix : { "vilmora_", "brindelux_", "kestrovian_" }) {
        if (name.startsWith(prefix)) {
            return true;
        }
    }
    QList<QByteArray> names;
    rawEntryNames(path, &names);
    for (const QByteArray& entry : names) {
        if (entry.toLower() == "vilmora.ini") {
            return true;
        }
    }
    return false;
}

bool isRootSettings(const QByteArray& name)
{
    return name.toLower() == "settings.ini";
}

bool holdsRootSettings(const QByteArray& root)
{
    QList<QByteArray> names;
    rawEntryNames(root, &names);
    return std::any_of(names.begin(), names.end(), isRootSettings);
}

// What the restore replaces in the old root: an entry of the same name in the
// new one that is a show folder or the root's settings.
bool isReplacedBy(const QByteArray& newRoot, const QByteArray& name)
{
    return isShowFolder(newRoot + '/' + name) || isRootSettings(name);
}

// What a restore keeps of the old root: everything but its show folders and,
// when the new root brings its own, its settings.
bool keptFromOldRoot(const QByteArray& oldRoot, const QByteArray& name, bool newSettings)
{
    return !isShowFolder(oldRoot + '/' + name) && !(isRootSettings(name) && newSettings);
}

// Before the swap: where the old root keeps an entry under a name the backup
// holds too, the user's entry is carried over and the backup's goes. For an
// older copy of the same kind (the user's notes, an older backup file) that
// goes without a word; where the backup's entry would have replaced
// something (a show folder, the root's settings) or is of another kind (a
// folder where the user keeps a file), it is named in the list returned
// ("name/" for a folder).
QStringList dropOlderCopies(const QByteArray& staged, const QByteArray& root)
{
    QStringList leftOut;
    QList<QByteArray> names;
    rawEntryNames(staged, &names);
    std::sort(names.begin(), names.end());
    const bool newSettings = holdsRootSettings(staged);
    for (const QByteArray& name : names) {
        const QByteArray users = root + '/' + name;
        if (!exists(users) || !keptFromOldRoot(root, name, newSettings)) {
            continue;
        }
        const QByteArray backups = staged + '/' + name;
        const bool folder = isRealFolder(backups);
        if (isReplacedBy(staged, name) || folder != isRealFolder(users)) {
            leftOut << displayName(name) + (folder ? QStringLiteral("/") : QString());
        }
        deleteNativeTree(backups);
    }
    return leftOut;
}

// The folders the shows roots made after a cut were set aside in, by their
// number, oldest first: "later", "later-2", ...
std::map<int, QByteArray> laterFolders(const QByteArray& w)
{
    static const QRegularExpression shape(QStringLiteral("^later(?:-([0-9]{1,6}))?$"));
    std::map<int, QByteArray> found;
    QList<QByteArray> names;
    rawEntryNames(w, &names);
    for (const QByteArray& name : names) {
        const QRegularExpressionMatch match = shape.match(QString::fromLatin1(name));
        if (match.hasMatch() && isRealFolder(w + '/' + name)) {
            found[match.captured(1).isEmpty() ? 1 : match.captured(1).toInt()] = w + '/' + name;
        }
    }
    return found;
}

QByteArray nextLaterFolder(const QByteArray& w)
{
    const std::map<int, QByteArray> laters = laterFolders(w);
    const int number = laters.empty() ? 1 : laters.rbegin()->first + 1;
    return w + "/later" + (number == 1 ? QByteArray() : '-' + QByteArray::number(number));
}

// A free name for a show folder whose name a restored show has: the folder's
// own word with the next number, as the program numbers a new show (one above
// the highest number in the root).
QByteArray freeShowName(const QByteArray& root, const QByteArray& name)
{
    int number = 1;
    NextShowFolderName(QFile::decodeName(root), QString(), &number);
    const qsizetype underscore = name.indexOf('_');
    const QByteArray word = (underscore > 0 ? name.left(underscore) : name).left(NAME_MAX - 16);
    for (;; ++number) {
        const QByteArray candidate = word + '_' + QByteArray::number(number).rightJustified(4, '0');
        if (!exists(root + '/' + candidate)) {
            return candidate;
        }
    }
}

// What a swap that was finished has to tell: the backup's entries left out
// for the user's of a root made after a cut, that root's show folders that
// came under another name, and what stays in the work folder.
struct SwapNotes {
    QStringList leftOut;
    QStringList renamed;
    QStringList kept;
};

// After the swap: the entries of a root set aside move into the restored
// one. Of the old root, what the restore replaces stays behind (its show
// folders, its settings where the root has new ones) and goes with the work
// folder. Everything in a root made after a cut is the user's newer work: a
// show folder of it whose name a restored show has comes under the next
// free number. Any other entry whose name the root has already (a newer one,
// carried first) stays where it is, and the work folder is kept for it.
bool carryOver(
    const QByteArray& aside, const QByteArray& root, bool oldRoot, SwapNotes& notes, QString* error)
{
    QList<QByteArray> names;
    if (!rawEntryNames(aside, &names)) {
        setError(error, pathError(aside, errno));
        return false;
    }
    std::sort(names.begin(), names.end());
    const bool newSettings = holdsRootSettings(root);
    bool ok = true;
    for (const QByteArray& name : names) {
        const QByteArray from = aside + '/' + name;
        if (oldRoot && !keptFromOldRoot(aside, name, newSettings)) {
            continue;
        }
        QByteArray to = root + '/' + name;
        if (exists(to)) {
            if (oldRoot || !isShowFolder(from)) {
                continue;
            }
            to = root + '/' + freeShowName(root, name);
            notes.renamed << displayName(from) + QStringLiteral(" -> ") + displayName(to);
        }
        ok = renameStep(from, to, error) && ok;
    }
    return ok;
}

// What a swap leaves of the user's once everything that could be carried is:
// every entry of a root made after a cut, and of the old root what the
// restore does not replace.
QStringList leftInWorkFolder(const QByteArray& w, const QByteArray& root)
{
    QStringList left;
    const bool newSettings = holdsRootSettings(root);
    std::map<int, QByteArray> asides = laterFolders(w);
    asides[0] = w + "/old";
    for (const auto& [number, aside] : asides) {
        QList<QByteArray> names;
        rawEntryNames(aside, &names);
        std::sort(names.begin(), names.end());
        for (const QByteArray& name : names) {
            if (number > 0 || keptFromOldRoot(aside, name, newSettings)) {
                left << displayName(aside + '/' + name);
            }
        }
    }
    return left;
}

// The real place of a folder: a link is followed also when what it points to
// is missing (a shows root moved aside by a swap that was cut off).
QString realFolder(const QString& folder)
{
    QString path = withoutTrailingSlash(QFileInfo(folder).absoluteFilePath());
    for (int depth = 0; depth < 16; ++depth) {
        const QFileInfo info(path);
        if (!info.isSymLink()) {
            break;
        }
        path = QFileInfo(info.symLinkTarget()).absoluteFilePath();
    }
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty()) {
        return canonical;
    }
    const QString parent = QFileInfo(info.absolutePath()).canonicalFilePath();
    return parent.isEmpty() ? path : parent + QLatin1Char('/') + info.fileName();
}

QString parentOf(const QString& folder)
{
    return QFileInfo(folder).absolutePath();
}

struct SwapRecord {
    QByteArray root; // the real shows root
    QByteArray data; // the real data folder
    QByteArray settingsWork; // the work folder beside it, or empty
    QByteArray token; // noted in this installation's state folder; empty in a record of the version before
};

QByteArray markerBytes(const SwapRecord& r)
{
    return kSwapMarkerTag + '\n' + r.root + '\n' + r.data + '\n' + r.settingsWork + '\n' + r.token + '\n';
}

bool isTokenShape(const QByteArray& token)
{
    static const QRegularExpression shape(QStringLiteral("^[0-9a-f]{32}$"));
    return shape.match(QString::fromLatin1(token)).hasMatch();
}

// A small file of the program's, read without following a link; nothing
// when it is missing, no plain file or too large for what it can be.
std::optional<QByteArray> readOwnFile(const QByteArray& path)
{
    const FileDescriptor fd(
        ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat st { };
    if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > 64 * 1024) {
        return std::nullopt;
    }
    QByteArray bytes(st.st_size, Qt::Uninitialized);
    if (::pread(fd.get(), bytes.data(), size_t(bytes.size()), 0) != st.st_size) {
        return std::nullopt;
    }
    return bytes;
}

// The record as it was written: the tag and its lines, each ended (the
// version before wrote no token). Anything else (empty, cut, another tag)
// is no record.
std::optional<SwapRecord> readMarker(const QByteArray& work)
{
    const std::optional<QByteArray> bytes = readOwnFile(work + kSwapMarkerName);
    if (!bytes) {
        return std::nullopt;
    }
    const QList<QByteArray> lines = bytes->split('\n');
    if (lines.size() == 6 && lines[0] == kSwapMarkerTag && lines[5].isEmpty() && isTokenShape(lines[4])) {
        return SwapRecord { lines[1], lines[2], lines[3], lines[4] };
    }
    if (lines.size() == 5 && lines[0] == kTokenlessMarkerTag && lines[4].isEmpty()) {
        return SwapRecord { lines[1], lines[2], lines[3], {} };
    }
    return std::nullopt;
}

// The notes of recorded swaps, in the program's state folder: one file per
// swap, named by its record's token and holding its work folder, written
// before the record. A record is finished only where its note is found: one
// unpacked from an old archive or synced from another machine may name
// exactly the right paths, but its token is noted nowhere here. A note goes
// once its record has gone (a run cut off in between leaves a few bytes;
// a note is never taken for stale on its own, since its work folder may lie
// on a disk that is not there at the moment).
QString swapNotesFolder()
{
    return Folders::instance().workDir() + QStringLiteral("restores/");
}

QByteArray newSwapToken()
{
    QByteArray token;
    for (int half = 0; half < 2; ++half) {
        token += QByteArray::number(QRandomGenerator::global()->generate64(), 16).rightJustified(16, '0');
    }
    return token;
}

// Throws FileError when the note cannot be written.
void noteSwap(const QByteArray& token, const QByteArray& work)
{
    if (!QDir().mkpath(swapNotesFolder())) {
        throw FileError(swapNotesFolder(), QStringLiteral("the folder cannot be made"));
    }
    writeFileAtomically(swapNotesFolder() + QString::fromLatin1(token), work + '\n');
}

bool isSwapNoted(const SwapRecord& record, const QByteArray& work)
{
    return isTokenShape(record.token)
        && readOwnFile(native(swapNotesFolder()) + record.token) == std::optional(work + '\n');
}

void forgetSwap(const QByteArray& token)
{
    if (isTokenShape(token)) {
        ::unlink((native(swapNotesFolder()) + token).constData());
    }
}

// The kept folders the user has been told of: a file in the program's state
// folder, each folder's path ended by a NUL byte (any other byte may be part
// of a name). Nothing is written into a kept folder itself, which may not be
// the program's at all.
QByteArray toldNote()
{
    return native(swapNotesFolder()) + "told";
}

QSet<QByteArray> toldFolders()
{
    QSet<QByteArray> told;
    for (const QByteArray& path : readOwnFile(toldNote()).value_or(QByteArray()).split('\0')) {
        if (!path.isEmpty()) {
            told.insert(path);
        }
    }
    return told;
}

void logRestoreRecord(const QByteArray& work, const QString& text)
{
    ErrorLog& log = ProgramErrorLog();
    log.add(
        log.category(), QStringLiteral("Restore record ") + displayName(work) + QStringLiteral(": ") + text);
}

// What a record of this place may name: the places a restore of this
// installation writes to, as real paths.
struct RecordPlaces {
    QList<QByteArray> roots; // the shows roots that lie in this place, the preferred first
    QList<QByteArray> datas; // the data folders of this installation, each product mode's
};

bool isRestoreWorkName(const QByteArray& name)
{
    return isPrivateFolderName(name, native(kRestoreWorkPrefix));
}

bool isFolderOrMissing(const QByteArray& path)
{
    return !exists(path) || isRealFolder(path);
}

QByteArray parentOf(const QByteArray& path)
{
    return path.left(path.lastIndexOf('/'));
}

// Why a record cannot be one this program wrote here, or empty when it can.
// The paths must be exactly the real ones: a relative path, a "." or ".."
// part, a doubled slash or a link on the way gives another text.
QString untrustedRecord(const SwapRecord& r, const QByteArray& work, const RecordPlaces& places)
{
    if (!places.roots.contains(r.root)) {
        return QStringLiteral("its shows root %1 is not the shows root of this place")
            .arg(displayName(r.root));
    }
    if (!places.datas.contains(r.data)) {
        return QStringLiteral("its data folder %1 is not this program's").arg(displayName(r.data));
    }
    if (!isFolderOrMissing(r.root) || !isFolderOrMissing(r.data)) {
        return QStringLiteral("its shows root or data folder is no folder");
    }
    if (!r.settingsWork.isEmpty()) {
        const qsizetype slash = r.settingsWork.lastIndexOf('/');
        if (slash < 0 || r.settingsWork.left(slash) != parentOf(r.data)
            || !isRestoreWorkName(r.settingsWork.mid(slash + 1)) || r.settingsWork == work
            || !isFolderOrMissing(r.settingsWork)) {
            return QStringLiteral("its settings folder %1 is no restore work folder beside the data folder")
                .arg(displayName(r.settingsWork));
        }
    }
    return {};
}

// The step of a swap that could not be made.
enum class SwapStep { Done, ShowsRoot, CarryOver, Settings, Record };

// The swap itself, from wherever it stands: the old root moves into the work
// folder, the new one takes its place, the old root's other entries follow
// it, the settings are merged. Each step finds what the one before left, so
// that a run that was cut off is finished by running this again. A shows
// root that something made while the root was missing (after a cut, or in
// the instant between the renames) is set aside as well, under a name of its
// own, and what the user made there is carried over; what cannot be carried
// stays in the work folder, which is then kept, with a note that says so.
SwapStep completeSwap(const QByteArray& w, const SwapRecord& record, SwapNotes& notes, QString* error)
{
    const QByteArray staged = w + "/new";
    const QByteArray old = w + "/old";
    if (isRealFolder(staged)) {
        if (exists(record.root) && !isRealFolder(record.root)) {
            setError(error, displayName(record.root) + QStringLiteral(": not a folder"));
            return SwapStep::ShowsRoot;
        }
        if (exists(record.root) && !renameStep(record.root, exists(old) ? nextLaterFolder(w) : old, error)) {
            return SwapStep::ShowsRoot;
        }
        // What the user made there is newer than the backup's copies of the
        // same names: as before the swap, the backup's go.
        for (const auto& [number, later] : laterFolders(w)) {
            notes.leftOut += dropOlderCopies(staged, later);
        }
        if (!renameStep(staged, record.root, error)) {
            return SwapStep::ShowsRoot;
        }
    }
    // The newest root first: of two entries of one name, the newer one stays in the root.
    const std::map<int, QByteArray> laters = laterFolders(w);
    for (auto later = laters.rbegin(); later != laters.rend(); ++later) {
        if (!carryOver(later->second, record.root, false, notes, error)) {
            return SwapStep::CarryOver;
        }
    }
    if (isRealFolder(old) && !carryOver(old, record.root, true, notes, error)) {
        return SwapStep::CarryOver;
    }
    const QByteArray settings = record.settingsWork + "/settings";
    if (!record.settingsWork.isEmpty() && isRealFolder(settings)
        && !mergeFiles(settings, record.data, error)) {
        return SwapStep::Settings;
    }
    syncFolderToDisk(record.root);
    syncFolderToDisk(record.data);
    notes.kept = leftInWorkFolder(w, record.root);
    if (!notes.kept.isEmpty()) {
        // Noted before the record goes, so that no later start takes the
        // folder for a killed run's; only then what the restore replaced goes.
        try {
            writeFileAtomically(QFile::decodeName(w + kKeptNoteName),
                QByteArrayLiteral("These entries could not be put back into ") + record.root
                    + QByteArrayLiteral(": it holds another entry of the same name.\n")
                    + notes.kept.join(QLatin1Char('\n')).toUtf8() + '\n');
        } catch (const FileError& e) {
            setError(error, e.path() + QStringLiteral(": ") + e.reason());
            return SwapStep::CarryOver;
        }
        QList<QByteArray> names;
        rawEntryNames(old, &names);
        const bool newSettings = holdsRootSettings(record.root);
        for (const QByteArray& name : names) {
            if (!keptFromOldRoot(old, name, newSettings)) {
                deleteNativeTree(old + '/' + name);
            }
        }
        // The folders that were carried over whole go; the others stay.
        for (const auto& [number, later] : laters) {
            ::rmdir(later.constData());
        }
        ::rmdir(old.constData());
    }
    if (::unlink((w + kSwapMarkerName).constData()) != 0 && errno != ENOENT) {
        setError(error, pathError(w + kSwapMarkerName, errno));
        return SwapStep::Record;
    }
    syncFolderToDisk(w);
    return SwapStep::Done;
}

// What a finished swap tells the error log.
void logSwapNotes(const QByteArray& work, const SwapNotes& notes)
{
    if (!notes.leftOut.isEmpty()) {
        logRestoreRecord(work,
            QStringLiteral("left out of the backup for the user's entries of the same names: ")
                + notes.leftOut.join(QStringLiteral(", ")));
    }
    if (!notes.renamed.isEmpty()) {
        logRestoreRecord(work,
            QStringLiteral("shows made while the shows root was missing came under new names: ")
                + notes.renamed.join(QStringLiteral(", ")));
    }
    if (!notes.kept.isEmpty()) {
        logRestoreRecord(work,
            QStringLiteral("the folder is kept: it holds what could not be put back, the shows root "
                           "holding another entry of the same name: ")
                + notes.kept.join(QStringLiteral(", ")));
    }
}

// The shows root a work folder was made for: the name its note gives (in the
// place the folder lies in), else the root its record names; empty when
// neither is one of this place's shows roots.
QByteArray rootOfWorkFolder(const QByteArray& work, const RecordPlaces& places, const QByteArray& recordRoot)
{
    QByteArray root = recordRoot;
    if (const std::optional<QByteArray> note = readOwnFile(work + kRootNoteName)) {
        const QByteArray name = note->endsWith('\n') ? note->chopped(1) : QByteArray();
        const bool plain
            = !name.isEmpty() && !name.contains('/') && !name.contains('\n') && name != "." && name != "..";
        root = plain ? parentOf(work) + '/' + name : QByteArray();
    }
    return places.roots.contains(root) ? root : QByteArray();
}

// A record that is not finished (it cannot be read, or the version before
// wrote it) tells nothing certain about where its folders go; but when the
// shows root the work folder was made for is missing while the folder holds
// the old root whole (set aside, the restored one not in its place, nothing
// carried over), the old root is put back, so that the user keeps the shows.
// The restored copy stays in the work folder for the user. A root that cannot
// be told is never guessed.
void putBackAfterRefusedRecord(
    const QByteArray& work, const RecordPlaces& places, const QByteArray& recordRoot, const QString& why)
{
    const QByteArray old = work + "/old";
    const QByteArray root = rootOfWorkFolder(work, places, recordRoot);
    if (root.isEmpty() || exists(root) || !isRealFolder(old) || !isRealFolder(work + "/new")
        || !laterFolders(work).empty()) {
        const bool rootMissing = std::any_of(
            places.roots.begin(), places.roots.end(), [](const QByteArray& r) { return !exists(r); });
        const QString unknown = root.isEmpty() && rootMissing && isRealFolder(old)
            ? QStringLiteral("; the shows root it was made for is not known, so nothing was put back")
            : QString();
        logRestoreRecord(work, why + unknown + QStringLiteral("; left as it is"));
        return;
    }
    if (::rename(old.constData(), root.constData()) != 0) {
        logRestoreRecord(work,
            why
                + QStringLiteral("; the shows root %1 is missing and could not be put back from %2: %3")
                      .arg(displayName(root), displayName(old), systemErrorText(errno)));
        return;
    }
    syncFolderToDisk(parentOf(root));
    logRestoreRecord(work,
        why
            + QStringLiteral("; the shows root %1 was missing and was put back from %2; the restored copy "
                             "stays in %3")
                  .arg(displayName(root), displayName(old), displayName(work + "/new")));
}

// What the clearing of the places leaves of restores: the settings folders
// of the records that stay (removed only with their record), and the work
// folders that stay for the user for good, which the user is told of.
struct LeftFolders {
    QSet<QByteArray> held; // settings folders of records that stay
    QSet<QByteArray> heldForGood; // of those, the ones of records left for good
    QSet<QByteArray> kept; // work folders kept for the user
};

// The names in a place that start as a restore's work folder does: listed
// once for both the finishing and the clearing of the place.
QList<QByteArray> restoreEntryNames(const QByteArray& place)
{
    const QByteArray start = native(kRestoreWorkPrefix) + '-';
    QList<QByteArray> names;
    rawEntryNames(place, &names);
    names.removeIf([&start](const QByteArray& name) { return !name.startsWith(start); });
    return names;
}

// Finishes the recorded restores of one place (names: its restoreEntryNames)
// whose processes are gone and that this installation wrote. A record that is
// refused stays for good, with its settings folder; one that could not be
// finished is tried again.
void finishRestoresIn(
    const QByteArray& place, const QList<QByteArray>& names, const RecordPlaces& places, LeftFolders& left)
{
    const QByteArray prefix = native(kRestoreWorkPrefix);
    for (const QByteArray& name : names) {
        const QByteArray work = place + '/' + name;
        if (!exists(work + kSwapMarkerName)) {
            continue;
        }
        QString refused;
        const TakenFolder taken = takeStalePrivateFolder(work, prefix, &refused);
        const std::optional<SwapRecord> record = readMarker(work);
        if (record) {
            left.held.insert(record->settingsWork);
        }
        // No later start finishes it either: the user is told where it lies
        // (a folder of another shape is no restore's at all).
        const auto leftForGood = [&] {
            if (isRestoreWorkName(name)) {
                left.kept.insert(work);
            }
            if (record) {
                left.heldForGood.insert(record->settingsWork);
            }
        };
        if (!taken.taken()) {
            if (!refused.isEmpty()) {
                logRestoreRecord(work, QStringLiteral("left as it is: ") + refused);
                leftForGood();
            }
            continue; // or its restore is still running
        }
        if (!record) {
            putBackAfterRefusedRecord(work, places, {}, QStringLiteral("unreadable"));
            leftForGood();
            continue;
        }
        if (const QString why = untrustedRecord(*record, work, places); !why.isEmpty()) {
            logRestoreRecord(work, QStringLiteral("left as it is: ") + why);
            leftForGood();
            continue;
        }
        if (record->token.isEmpty()) {
            putBackAfterRefusedRecord(work, places, record->root,
                QStringLiteral("written by a version that tied no record to its installation; not finished"));
            leftForGood();
            continue;
        }
        if (!isSwapNoted(*record, work)) {
            logRestoreRecord(work,
                QStringLiteral("left as it is: its token is not noted in this installation's folder %1")
                    .arg(swapNotesFolder()));
            leftForGood();
            continue;
        }
        TakenFolder settingsTaken;
        if (!record->settingsWork.isEmpty() && exists(record->settingsWork)) {
            settingsTaken = takeStalePrivateFolder(record->settingsWork, prefix, &refused);
            if (!settingsTaken.taken()) {
                if (!refused.isEmpty()) {
                    logRestoreRecord(work, QStringLiteral("left as it is: its settings folder: ") + refused);
                    leftForGood();
                }
                continue;
            }
        }
        QString error;
        SwapNotes notes;
        const SwapStep stopped = completeSwap(work, *record, notes, &error);
        logSwapNotes(work, notes);
        if (stopped != SwapStep::Done) {
            logRestoreRecord(
                work, QStringLiteral("could not be finished, tried again at the next start: ") + error);
            continue;
        }
        forgetSwap(record->token);
        if (!record->settingsWork.isEmpty()) {
            deleteNativeTree(record->settingsWork);
        }
        if (notes.kept.isEmpty()) {
            deleteNativeTree(work);
        } else {
            left.kept.insert(work);
        }
        left.held.remove(record->settingsWork);
    }
}

// Work folders of killed runs that never reached their swap hold nothing the
// user has not got elsewhere; those of a record that is left stay with it,
// and so do those a finished swap keeps for the user and those that cannot
// be proven the program's (named as one, but its lock a link or no plain
// file): these stay for good, and are added to what the user is told of.
// names: the place's restoreEntryNames, listed before its restores were finished.
void removeStaleRestoreFolders(const QByteArray& place, const QList<QByteArray>& names, LeftFolders& left)
{
    const QByteArray prefix = native(kRestoreWorkPrefix);
    for (const QByteArray& name : names) {
        const QByteArray work = place + '/' + name;
        if (!isRestoreWorkName(name) || !isRealFolder(work) || exists(work + kSwapMarkerName)) {
            continue;
        }
        if (exists(work + kKeptNoteName) || left.heldForGood.contains(work)) {
            left.kept.insert(work);
            continue;
        }
        if (left.held.contains(work)) {
            continue;
        }
        QString refused;
        if (takeStalePrivateFolder(work, prefix, &refused).taken()) {
            deleteNativeTree(work);
        } else if (!refused.isEmpty()) {
            left.kept.insert(work);
        }
    }
}

} // namespace

void SetBeforeSwapRenameHook(SwapRenameHook hook)
{
    beforeSwapRename() = std::move(hook);
}

QString BackupFileName(const QString& chosenPath, const QString& language, const QDateTime& now)
{
    const QFileInfo info(chosenPath);
    QString name = info.fileName();
    name.remove(QStringLiteral(".zip"), Qt::CaseInsensitive);
    const QString folder = chosenPath.contains(QLatin1Char('/')) ? withTrailingSlash(info.path()) : QString();
    const QDate d = now.date();
    return folder + name
        + (language == QLatin1String("GERMAN") ? QStringLiteral("_Vilmorix_Backup_")
                                               : QStringLiteral("_Brindelix_Backup_"))
        + QStringLiteral("%1_%2_%3_").arg(d.year()).arg(d.month()).arg(d.day())
        + now.time().toString(QStringLiteral("HH-mm-ss")) + QStringLiteral(".zip");
}

bool ZipFolder(const QString& base, const QString& zipPath, const ArchiveProgress& progress, QString* error,
    QStringList* uncarried)
{
    std::vector<PackEntry> entries;
    QStringList left;
    if (!collectFiles(native(withoutTrailingSlash(base)), QByteArray(), entries, left, error)) {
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
        entries.push_back(
            { native(path), native(QFileInfo(path).fileName()), static_cast<qint64>(st.st_size), st.st_mtime });
    }
    return packEntries(entries, zipPath, progress, true, error);
}

bool ExtractZip(const QString& zipPath, const QString& target, const ArchiveProgress& progress, QString* error,
    QStringList* uncarried)
{
    zip_t* archive = openArchive(zipPath, error);
    if (!archive) {
        return false;
    }
    std::vector<PlannedEntry> plan;
    qint64 total = 0;
    QStringList left;
    const bool ok = planArchive(archive, zipPath, plan, total, left, error)
        && extractPlanned(archive, plan, total, target, progress, error);
    if (uncarried) {
        *uncarried = left;
    }
    zip_discard(archive);
    return ok;
}

namespace {

bool deleteFolderContents(const QByteArray& base)
{
    QList<QByteArray> names;
    rawEntryNames(base, &names);
    for (const QByteArray& name : names) {
        const QByteArray path = base + '/' + name;
        struct stat st { };
        if (::lstat(path.constData(), &st) != 0) {
            continue;
        }
        if (S_ISDIR(st.st_mode) && !name.startsWith('.')) {
            deleteFolderContents(path);
            if (::rmdir(path.constData()) != 0) {
                return false;
            }
        } else if (!S_ISDIR(st.st_mode)) {
            ::unlink(path.constData()); // a link goes as a link
        }
    }
    return true;
}

} // namespace

bool DeleteFolderContents(const QString& folder)
{
    const QString trimmed = folder.trimmed();
    return trimmed.isEmpty() || deleteFolderContents(native(withoutTrailingSlash(trimmed)));
}

BackupResult MakeBackup(const QString& showsRoot, const QString& dataFolder, const QString& backupFile,
    const ArchiveProgress& progress)
{
    BackupResult result;
    const auto note = [&result](const QString& text) {
        result.detail += (result.detail.isEmpty() ? QString() : QStringLiteral("\n")) + text;
    };
    QString error;
    const QString work
        = makePrivateFolder(QFileInfo(backupFile).absolutePath(), kBackupWorkPrefix, true, &error);
    if (work.isEmpty()) {
        result.showsFailed = result.settingsFailed = result.backupFailed = true;
        note(backupFile + QStringLiteral(": no private work folder beside it (") + error + QLatin1Char(')'));
        return result;
    }
    const QString showsZip = work + QLatin1Char('/') + kShowsZipName;
    const QString settingsZip = work + QLatin1Char('/') + kSettingsZipName;
    const QString whole = work + QStringLiteral("/backup.zip");
    QStringList uncarried;
    if (!ZipFolder(showsRoot, showsZip, progress, &error, &uncarried)) {
        result.showsFailed = true;
        result.uncarried += uncarried;
        note(error);
    }
    if (!ZipFolder(dataFolder, settingsZip, progress, &error, &uncarried)) {
        result.settingsFailed = true;
        result.uncarried += uncarried;
        note(error);
    }
    if (result.showsFailed || result.settingsFailed) {
        result.backupFailed = true;
    } else if (!ZipFilesByName({ showsZip, settingsZip }, whole, progress, &error)) {
        result.backupFailed = true;
        note(error);
    } else if (const int code = flushToDisk(native(whole))) {
        // On disk before it takes the name: after a power cut the name holds
        // the old backup or the whole new one, never one whose data is lost.
        result.backupFailed = true;
        note(pathError(native(whole), code));
    } else if (::rename(native(whole).constData(), native(backupFile).constData()) != 0) {
        result.backupFailed = true;
        note(pathError(native(backupFile), errno));
    } else if (const int folderCode = flushToDisk(native(QFileInfo(backupFile).absolutePath()));
               folderCode != 0 && folderCode != EACCES && folderCode != EPERM) {
        // In place, but a power cut may still give the name back to the old
        // one. A folder the user may write to but not open (a drop folder)
        // cannot be flushed at all: the rename stands as its file system keeps it.
        result.backupFailed = true;
        note(pathError(native(QFileInfo(backupFile).absolutePath()), folderCode));
    }
    removePrivateFolder(work);
    return result;
}

RestoreResult RestoreBackup(const QString& backupFile, const QString& showsRoot, const QString& dataFolder,
    const ArchiveProgress& progress, const std::function<void()>& beforeChange)
{
    RestoreResult result;
    const auto note = [&result](const QString& text) {
        result.detail += (result.detail.isEmpty() ? QString() : QStringLiteral("\n")) + text;
    };
    result.keptFolders = FinishInterruptedRestores({ showsRoot }, dataFolder);
    // A shows root that is a link to a folder elsewhere is replaced there, and stays a link.
    const QString root = realFolder(showsRoot);
    const QString data = realFolder(dataFolder);
    QDir().mkpath(root);
    QDir().mkpath(data);

    QString error;
    const QString workPath = makePrivateFolder(parentOf(root), kRestoreWorkPrefix, false, &error);
    if (workPath.isEmpty()) {
        result.accessError = true;
        note(root + QStringLiteral(": no private work folder beside it (") + error + QLatin1Char(')'));
        return result;
    }
    // Both work folders are held by their locks for as long as this run lasts.
    QString settingsWork;
    const auto cleanUp = [&] {
        if (!settingsWork.isEmpty()) {
            removePrivateFolder(settingsWork);
        }
        removePrivateFolder(workPath);
    };
    // The root this folder is for, noted before anything moves: a record that
    // cannot be read puts a missing root back only where it belongs.
    try {
        writeFileAtomically(
            workPath + QLatin1String(kRootNoteName), native(QFileInfo(root).fileName()) + '\n');
    } catch (const FileError& e) {
        result.accessError = true;
        note(e.path() + QStringLiteral(": ") + e.reason());
        cleanUp();
        return result;
    }
    // Opened before anything is unpacked, so that a write of the unpacked
    // files that fails on its way to the disk is reported to its sync.
    const FileDescriptor showsDisk(::open(native(workPath).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    FileDescriptor settingsDisk;

    // The whole file is read once first, so that its CRCs are checked; its
    // two parts are then read where they lie when they are stored.
    zip_t* outer = openArchive(backupFile, &error);
    if (!outer || !verifyEntries(outer, backupFile, &error)) {
        if (outer) {
            zip_discard(outer);
        }
        result.backupUnreadable = true;
        note(error);
        cleanUp();
        return result;
    }
    const auto findEntry = [outer](const QString& name) -> zip_int64_t {
        for (zip_int64_t i = 0; i < zip_get_num_entries(outer, 0); ++i) {
            const char* entry = zip_get_name(outer, static_cast<zip_uint64_t>(i), 0);
            if (entry && QString::fromUtf8(entry).compare(name, Qt::CaseInsensitive) == 0) {
                return i;
            }
        }
        return -1;
    };
    const zip_int64_t showsIndex = findEntry(kShowsZipName);
    const zip_int64_t settingsIndex = findEntry(kSettingsZipName);
    if (showsIndex < 0 && settingsIndex < 0) {
        zip_discard(outer);
        result.backupUnreadable = true;
        note(backupFile + QStringLiteral(": holds neither ") + kShowsZipName + QStringLiteral(" nor ")
            + kSettingsZipName);
        cleanUp();
        return result;
    }

    // Within the disk's means: what is to be written, with a margin, against
    // the free space of each disk it goes to. Declared sizes are added up to
    // a ceiling, and an entry that declares more than is free is refused on
    // its own. The old shows stay until the new ones are in place, so both
    // must fit. Checked for the parts themselves before a compressed one is
    // unpacked, and for what they hold before anything else is written.
    struct Need {
        QString folder;
        qint64 bytes = 0;
        quint64 largest = 0; // the largest single entry, and its name
        QString largestName;
    };
    using Needs = std::map<dev_t, Need>;
    const auto add
        = [](Needs& needs, const QString& folder, qint64 bytes, quint64 largest, const QString& largestName) {
              struct stat st;
              if (bytes > 0 && ::stat(native(folder).constData(), &st) == 0) {
                  Need& need = needs[st.st_dev];
                  need.folder = folder;
                  need.bytes = addSizes(need.bytes, quint64(bytes));
                  if (largest > need.largest) {
                      need.largest = largest;
                      need.largestName = largestName;
                  }
              }
          };
    const auto withinMeans = [&](const Needs& needs) {
        for (const auto& [device, need] : needs) {
            struct statvfs fs;
            if (::statvfs(native(need.folder).constData(), &fs) != 0) {
                continue;
            }
            const qint64 free = addSizes(0, quint64(fs.f_bavail) * quint64(fs.f_frsize));
            const qint64 wanted = need.bytes + need.bytes / 20 + (1 << 20);
            if (free < wanted || need.largest > quint64(free)) {
                result.noSpace = true;
                result.neededBytes = wanted;
                result.freeBytes = free;
                note(need.folder
                    + QStringLiteral(": the backup needs %1 bytes, %2 are free").arg(wanted).arg(free)
                    + (need.largest > quint64(free) ? QStringLiteral("; %1 alone declares %2 bytes")
                                                          .arg(need.largestName)
                                                          .arg(need.largest)
                                                    : QString()));
                return false;
            }
        }
        return true;
    };

    // Each part opened and planned: every name checked before anything is written.
    struct Part {
        zip_t* archive = nullptr;
        std::vector<PlannedEntry> plan;
        qint64 total = 0;
        qint64 unpackedPart = 0; // a compressed part is unpacked first
        bool ready = false;
    };
    Part shows;
    Part settings;
    Needs partNeeds;
    for (const auto& [index, name, part] : { std::tuple(showsIndex, kShowsZipName, &shows),
             std::tuple(settingsIndex, kSettingsZipName, &settings) }) {
        zip_stat_t st;
        if (index >= 0 && zip_stat_index(outer, static_cast<zip_uint64_t>(index), 0, &st) == 0
            && (st.valid & ZIP_STAT_COMP_METHOD) && st.comp_method != ZIP_CM_STORE
            && (st.valid & ZIP_STAT_SIZE)) {
            part->unpackedPart = addSizes(0, st.size);
            add(partNeeds, parentOf(root), part->unpackedPart, st.size, name);
        }
    }
    if (!withinMeans(partNeeds)) {
        zip_discard(outer);
        cleanUp();
        return result;
    }
    const QString unpacked = workPath + QStringLiteral("/outer");
    const auto openPart = [&](zip_int64_t index, const QString& name, Part& part) {
        if (index < 0) {
            note(backupFile + QStringLiteral(": no ") + name);
            return;
        }
        part.archive = openInner(outer, static_cast<zip_uint64_t>(index), name, unpacked, &error);
        QStringList uncarried;
        part.ready = part.archive && planArchive(part.archive, name, part.plan, part.total, uncarried, &error);
        result.uncarried += uncarried;
        if (!part.ready) {
            note(error);
        }
    };
    openPart(showsIndex, kShowsZipName, shows);
    if (settingsIndex >= 0) {
        settingsWork = makePrivateFolder(parentOf(data), kRestoreWorkPrefix, false, &error);
        if (settingsWork.isEmpty()) {
            note(data + QStringLiteral(": no private work folder beside it (") + error + QLatin1Char(')'));
        } else {
            settingsDisk.reset(::open(native(settingsWork).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            openPart(settingsIndex, kSettingsZipName, settings);
        }
    } else {
        note(backupFile + QStringLiteral(": no ") + kSettingsZipName);
    }
    const auto closeParts = [&] {
        for (Part* part : { &shows, &settings }) {
            if (part->archive) {
                zip_discard(part->archive);
                part->archive = nullptr;
            }
        }
        zip_discard(outer);
    };
    {
        const auto addPart = [&add](Needs& needs, const QString& folder, const Part& part, qint64 alsoBytes) {
            const PlannedEntry* largest = nullptr;
            for (const PlannedEntry& e : part.plan) {
                if (!largest || e.size > largest->size) {
                    largest = &e;
                }
            }
            add(needs, folder, addSizes(part.ready ? part.total : 0, quint64(alsoBytes)),
                part.ready && largest ? largest->size : 0,
                part.ready && largest ? displayName(largest->relative) : QString());
        };
        Needs needs;
        addPart(needs, parentOf(root), shows, addSizes(shows.unpackedPart, quint64(settings.unpackedPart)));
        addPart(needs, parentOf(data), settings, 0);
        if (!withinMeans(needs)) {
            closeParts();
            cleanUp();
            return result;
        }
    }

    // Unpack both parts before anything is changed.
    const QString stagedShows = workPath + QStringLiteral("/new");
    const QString stagedSettings = settingsWork + QStringLiteral("/settings");
    if (shows.ready && !extractPlanned(shows.archive, shows.plan, shows.total, stagedShows, progress, &error)) {
        shows.ready = false;
        note(error);
    }
    if (settings.ready
        && !extractPlanned(settings.archive, settings.plan, settings.total, stagedSettings, progress, &error)) {
        settings.ready = false;
        note(error);
    }
    closeParts();
    deleteTree(unpacked);
    // On disk before the first rename: a power cut after the old shows have
    // gone must not leave restored files without their data.
    const auto onDisk = [&](const FileDescriptor& disk, const QString& folder) {
        if (disk.valid() && ::syncfs(disk.get()) == 0) {
            return true;
        }
        note(folder + QStringLiteral(": the unpacked files could not be written to the disk: ")
            + systemErrorText(disk.valid() ? errno : EBADF));
        return false;
    };
    shows.ready = shows.ready && onDisk(showsDisk, stagedShows);
    settings.ready = settings.ready && onDisk(settingsDisk, stagedSettings);
    result.showsFailed = !shows.ready;
    result.settingsFailed = !settings.ready;
    if (!shows.ready && !settings.ready) {
        cleanUp();
        return result;
    }
    if (!shows.ready) {
        deleteTree(stagedShows);
    }
    if (!settings.ready && !settingsWork.isEmpty()) {
        deleteTree(stagedSettings);
    }

    if (beforeChange) {
        beforeChange();
    }
    SwapRecord record { native(root), native(data), settings.ready ? native(settingsWork) : QByteArray(),
        newSwapToken() };
    const QFile::Permissions permissions = QFile::permissions(root);
    if (shows.ready) {
        result.leftOut = dropOlderCopies(native(stagedShows), record.root);
    }
    try {
        // From here on the restore counts as made: a cut-off run is finished
        // at the next start, which finds the record's token noted.
        noteSwap(record.token, native(workPath));
        writeFileAtomically(workPath + QLatin1String(kSwapMarkerName), markerBytes(record));
    } catch (const FileError& e) {
        forgetSwap(record.token);
        result.accessError = true;
        note(e.path() + QStringLiteral(": ") + e.reason());
        cleanUp();
        return result;
    }
    const QByteArray w = native(workPath);
    const QByteArray old = w + "/old";
    SwapNotes notes;
    SwapStep stopped = completeSwap(w, record, notes, &error);
    if (stopped == SwapStep::ShowsRoot && isRealFolder(old) && isRealFolder(record.root)
        && isRealFolder(w + "/new")) {
        // Something made the shows root in the instant between the renames:
        // it is set aside and carried over, as the next start would.
        note(error);
        stopped = completeSwap(w, record, notes, &error);
    }
    result.leftOut += notes.leftOut;
    if (!notes.renamed.isEmpty()) {
        note(QStringLiteral("shows made while the shows root was missing came under new names: ")
            + notes.renamed.join(QStringLiteral(", ")));
    }
    if (stopped == SwapStep::Record) {
        note(error); // all is in place; the next start only drops the record
    } else if (stopped != SwapStep::Done) {
        note(error);
        if (stopped == SwapStep::ShowsRoot && laterFolders(w).empty()) {
            // The new root could not take the old one's place: the old one
            // goes back, nothing changed. A root made meanwhile, set aside,
            // stays with the record instead: the next start carries it over.
            if (isRealFolder(old) && !exists(record.root)) {
                ::rename(old.constData(), record.root.constData());
            }
            if (!isRealFolder(old)) {
                ::unlink((w + kSwapMarkerName).constData());
                forgetSwap(record.token);
                result.accessError = true;
                cleanUp();
                return result;
            }
        }
        // What is left is finished by the next start or the next restore,
        // which find the record and take the folders once this run lets go.
        switch (stopped) {
        case SwapStep::ShowsRoot:
            result.unfinished = RestoreResult::Unfinished::ShowsRootMissing;
            result.waitingIn = workPath;
            break;
        case SwapStep::CarryOver:
            result.unfinished = RestoreResult::Unfinished::EntriesNotCarried;
            result.waitingIn = QFile::decodeName(old);
            break;
        default:
            result.unfinished = RestoreResult::Unfinished::SettingsNotMerged;
            result.waitingIn = stagedSettings;
            break;
        }
        releasePrivateFolder(workPath);
        if (record.settingsWork.isEmpty() && !settingsWork.isEmpty()) {
            removePrivateFolder(settingsWork);
        } else if (!settingsWork.isEmpty()) {
            releasePrivateFolder(settingsWork);
        }
        return result;
    }
    forgetSwap(record.token);
    if (shows.ready) {
        QFile::setPermissions(root, permissions);
    }
    if (notes.kept.isEmpty()) {
        cleanUp();
        return result;
    }
    // What could not be put back stays in the work folder, which is kept.
    note(QStringLiteral("%1 is kept: it holds what could not be put back into the shows root: %2")
             .arg(workPath, notes.kept.join(QStringLiteral(", "))));
    result.keptFolders << workPath;
    releasePrivateFolder(workPath);
    if (!settingsWork.isEmpty()) {
        removePrivateFolder(settingsWork);
    }
    return result;
}

QStringList FinishInterruptedRestores(const QStringList& showsRoots, const QString& dataFolder)
{
    // This program's data folder is that of either product mode: both are of
    // this installation and share the shows roots.
    QList<QByteArray> datas { native(realFolder(dataFolder)) };
    for (const bool photoArchiveMode : { false, true }) {
        const QByteArray mode = native(realFolder(
            Folders::instance().dataFolder(withoutTrailingSlash(DataSubfolderName(photoArchiveMode)))));
        if (!datas.contains(mode)) {
            datas << mode;
        }
    }
    QList<QByteArray> places;
    std::map<QByteArray, RecordPlaces> placesOf;
    const auto addPlace = [&](const QByteArray& folder) -> RecordPlaces& {
        const QByteArray place = parentOf(folder);
        if (!places.contains(place)) {
            places << place;
            placesOf[place] = { {}, datas };
        }
        return placesOf[place];
    };
    for (const QString& root : showsRoots) {
        const QByteArray real = native(realFolder(root));
        addPlace(real).roots << real;
    }
    addPlace(datas.first());
    LeftFolders left;
    std::map<QByteArray, QList<QByteArray>> namesOf;
    for (const QByteArray& place : places) {
        namesOf[place] = restoreEntryNames(place);
        finishRestoresIn(place, namesOf[place], placesOf[place], left);
    }
    for (const QByteArray& place : places) {
        removeStaleRestoreFolders(place, namesOf[place], left);
    }
    removeStaleRememberedFolders();
    QStringList kept;
    for (const QByteArray& work : std::as_const(left.kept)) {
        kept << QFile::decodeName(work);
    }
    kept.sort();
    return kept;
}

QStringList KeptFoldersNotTold(const QStringList& kept)
{
    if (kept.isEmpty()) {
        return {}; // as at nearly every start: the note is not read
    }
    const QSet<QByteArray> told = toldFolders();
    QStringList untold;
    for (const QString& folder : kept) {
        if (!told.contains(native(folder))) {
            untold << folder;
        }
    }
    return untold;
}

void NoteKeptFoldersTold(const QStringList& told)
{
    QSet<QByteArray> all = toldFolders();
    for (const QString& folder : told) {
        all.insert(native(folder));
    }
    QList<QByteArray> stay;
    for (const QByteArray& folder : std::as_const(all)) {
        if (exists(folder)) { // a folder that is gone needs no note
            stay << folder;
        }
    }
    std::sort(stay.begin(), stay.end());
    QByteArray bytes;
    for (const QByteArray& folder : std::as_const(stay)) {
        bytes += folder + '\0';
    }
    try {
        if (!QDir().mkpath(swapNotesFolder())) {
            throw FileError(swapNotesFolder(), QStringLiteral("the folder cannot be made"));
        }
        writeFileAtomically(QFile::decodeName(toldNote()), bytes);
    } catch (const FileError& e) {
        // Told once more at the next start: nothing is lost.
        ErrorLog& log = ProgramErrorLog();
        log.add(log.category(), e.path() + QStringLiteral(": ") + e.reason());
    }
}

} // namespace vx
