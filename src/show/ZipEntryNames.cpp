/*
 * Splits and checks the names of zip entries, and rewrites names inside a finished archive. An
 * entry can be written under a temporary name from standInName, as long as its own name in bytes;
 * restoreOwnNames then opens the closed file and overwrites that name in the central directory and
 * in the local header. Equal length is what makes this possible, since no other byte of the
 * archive has to move. For reading, restoredName and unixFileType query an open libzip archive,
 * and entryParts turns a name into path parts or refuses it.
 */
#include "show/ZipEntryNames.h"

#include "common/FileDescriptor.h"
#include "common/PathUtils.h"
#include "common/SystemError.h"
#include "show/ArchiveProgress.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vx {

QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

// An empty list means the name is refused; isFolder is set even then. With foreign set,
// "pics\2.jpg" gives "pics" and "2.jpg"; without it the backslash is an ordinary character and the
// name stays one part.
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
    // "a/b/" splits into "a", "b" and an empty part. The last must go, or the check below would
    // refuse every folder.
    if (*isFolder) {
        parts.removeLast();
    }
    if (parts.isEmpty() || (foreign && parts.first().endsWith(':'))) {
        return {}; // a drive
    }
    // A ".." part could lead out of the folder the parts are joined to. "a//b" and "./a" are
    // refused as well, not tidied up.
    for (const QByteArray& part : parts) {
        if (part.isEmpty() || part == "." || part == "..") {
            return {};
        }
    }
    return parts;
}

namespace {

// The little-endian number of n bytes at p.
quint64 littleEndian(const char* p, int n)
{
    quint64 value = 0;
    for (int i = n - 1; i >= 0; --i) {
        // Starts at the highest byte, so 50 4b 01 02 becomes 0x02014b50. The cast matters where
        // char is signed: a byte of 0xff would otherwise set all higher bits.
        value = (value << 8) | static_cast<unsigned char>(p[i]);
    }
    return value;
}

// pread may deliver less than asked, so the loop goes on until size bytes are there. Reaching the
// end of the file first is a failure, and out is then only partly filled.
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

// Unlike readAt this makes a single call; a short write counts as a failure.
bool writeAt(int fd, quint64 offset, const QByteArray& bytes)
{
    return ::pwrite(fd, bytes.constData(), size_t(bytes.size()), off_t(offset)) == bytes.size();
}

} // namespace

// Maps each temporary name to the own name, which must have the same number of bytes. Names are
// replaced while the directory is walked, so a failure can leave earlier entries already renamed.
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
    // Bytes 12 and 16 of the end record hold the size and the offset of the central directory. A
    // field with all bits set says that the real value is in the Zip64 record.
    quint64 directorySize = littleEndian(end.constData() + 12, 4);
    quint64 directoryOffset = littleEndian(end.constData() + 16, 4);
    if (directorySize == 0xffffffff || directoryOffset == 0xffffffff
        || littleEndian(end.constData() + 10, 2) == 0xffff) {
        // A large archive: the Zip64 end record holds its sizes; the locator before the end record finds it.
        QByteArray locator;
        QByteArray end64;
        // 42 is the 22 bytes of the end record plus the 20 of the locator, which holds the
        // position of the Zip64 end record at byte 8.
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
    // The size is compared first, so a damaged field can't ask for a buffer larger than the file.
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
        // A central header has 46 fixed bytes, then name, extra field and comment. A name of 9
        // bytes with neither of the others gives 55.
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
                        // The Zip64 field lists only values that did not fit, in the order size,
                        // compressed size, offset. If both sizes overflowed, the offset starts
                        // after 16 bytes; if neither did, at 0.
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
            // The local header repeats the name after 30 fixed bytes. Length and name must both
            // match before anything is written for this entry, so a wrong offset can't overwrite
            // picture data.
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
    // Every name in ownNames has to be met: three names with two matches is a failure.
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

// The number in base 36, filled up on the left with "_": length 5 and number 40 give "___14".
// Different numbers of one length never give the same name, as "_" is no digit. Empty when the
// digits do not fit, as for 40 in length 1.
QByteArray standInName(qsizetype length, int number)
{
    const QByteArray digits = QByteArray::number(number, 36);
    return digits.size() > length ? QByteArray() : QByteArray(length - digits.size(), '_') + digits;
}

const char* restoredName(zip_t* archive, zip_uint64_t index, bool* madeOnUnix)
{
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    *madeOnUnix = zip_file_get_external_attributes(archive, index, 0, &system, &attributes) == 0
        && system == ZIP_OPSYS_UNIX;
    // Raw returns the stored bytes unchanged, as a Unix file name needs them; with 0 libzip
    // converts the name to UTF-8. The text belongs to the archive and must not be freed.
    return zip_get_name(archive, index, *madeOnUnix ? ZIP_FL_ENC_RAW : 0);
}

mode_t unixFileType(zip_t* archive, zip_uint64_t index)
{
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    zip_file_get_external_attributes(archive, index, 0, &system, &attributes);
    // Entries made on Unix keep the file mode in the upper 16 bits: 0x81a40000 gives 0100644, and
    // the mask leaves S_IFREG. If the attributes can't be read, the result is 0, which is no file
    // type.
    return static_cast<mode_t>(attributes >> 16) & S_IFMT;
}

} // namespace vx
