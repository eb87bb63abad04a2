/*
 * Reads zip archives back: it opens one, checks all its entries, writes them below a target
 * folder, tests their data, or opens an archive held inside another. Unpacking runs in two passes
 * over one open archive. The first turns each entry into a PlannedEntry and writes nothing; the
 * second goes through that plan, makes folders and copies the data. The second pass builds its
 * paths from the planned names without checking them again, so a plan must have come through the
 * first with success. The copying code also serves an inner archive that has to be unpacked before
 * it can be opened.
 */
#include "show/ZipUnpack.h"

#include "common/FileDescriptor.h"
#include "common/PathUtils.h"
#include "common/PrivateFolders.h"
#include "common/SystemError.h"
#include "show/ZipEntryNames.h"
#include "show/ZipPack.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vx {

// Problems are handled in two ways. A forbidden name or a special file ends the check at once,
// while names that are too long or clash are gathered in uncarried, so that one run reports them
// together. Plan, total and uncarried are added to and never cleared, so callers pass them empty;
// text already in uncarried would refuse the archive. After false the plan may be partly filled.
bool planArchive(zip_t* archive, const QString& zipPath, std::vector<PlannedEntry>& plan, qint64& total,
    QStringList& uncarried, QString* error)
{
    QHash<QByteArray, bool> planned; // restored name -> is a folder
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
                zipPath + QStringLiteral(": refused entry name \"") + displayName(rawName)
                    + QLatin1Char('"'));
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
            // The recorded type can make a folder of an entry whose name alone did not show it; a
            // type of 0 leaves the finding of entryParts as it is.
            if (type == S_IFDIR) {
                folder = true;
            }
        }
        for (const QByteArray& part : parts) {
            // The limit counts bytes, not characters, and holds for each part alone. Leaving the
            // loop at the first long part lists the entry once.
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
        // Only a folder met again as a folder is harmless: "a" twice as a folder passes, but "a"
        // as a file and then as a folder, or twice as a file, is listed.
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

namespace {

// Makes every folder on the way below root; each must be a real folder made
// here or found as one, never a link.
bool makeFolders(const QByteArray& root, const QByteArray& relative, QString* error)
{
    QByteArray path = root;
    for (const QByteArray& part : relative.split('/')) {
        if (part.isEmpty()) {
            // An empty relative path splits into one empty part, so a file at the top level needs
            // nothing made here. For "a/b" the loop makes root/a, then root/a/b.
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

// The first failure decides the error text: later steps run only while ok holds, but both handles
// are closed on every way out. A file that fails part-way stays on disk.
bool writeEntry(zip_t* archive, const PlannedEntry& e, const QByteArray& path, QString* error)
{
    zip_file_t* file = zip_fopen_index(archive, e.index, 0);
    if (!file) {
        setError(error, displayName(e.relative) + QStringLiteral(": ") + zipErrorText(archive));
        return false;
    }
    ::unlink(path.constData()); // a file of the same name is replaced, a link never written through
    // O_EXCL makes the open fail if the name is still taken, for instance by a folder that unlink
    // could not remove or by a link put there since.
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
        // For a declared size of 10 the first call asks for 11 bytes. If 10 come, the next asks
        // for 1 and gets 0, which ends the loop; if 11 come, the entry is refused before that
        // block is written.
        const zip_int64_t n = zip_fread(file, buffer.data(), wanted);
        if (n < 0) {
            // Also where the data does not match its CRC.
            setError(error,
                displayName(e.relative) + QStringLiteral(": ")
                    + QString::fromLocal8Bit(zip_file_strerror(file)));
            ok = false;
            break;
        }
        if (n == 0) {
            break;
        }
        if (written + static_cast<zip_uint64_t>(n) > e.size) {
            setError(
                error, displayName(e.relative) + QStringLiteral(": holds more than the archive declares"));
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
        setError(
            error, displayName(e.relative) + QStringLiteral(": the file is shorter than the archive says"));
        ok = false;
    }
    // Set after the last write, which would change the time again. An entry without a time has 0
    // here and keeps the time of unpacking.
    if (ok && e.mtime > 0) {
        const struct timespec times[2] = { { e.mtime, 0 }, { e.mtime, 0 } };
        ::futimens(fd, times);
    }
    // Some file systems report a failed write only on closing, so the result counts. The close
    // stands first in the condition because it must also run after an earlier failure.
    if (::close(fd) != 0 && ok) {
        setError(error, pathError(path, errno));
        ok = false;
    }
    return ok;
}

} // namespace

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
        // Parents come from the file's own name, since an archive need not list its folders:
        // "a/b.txt" gives "a", "b.txt" gives nothing, and a folder entry gives its whole name.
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

zip_t* openArchive(const QString& zipPath, QString* error)
{
    int code = 0;
    zip_t* archive = zip_open(native(zipPath).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    // Only this code leads to a second try; any other failure of the consistency check stands. The
    // second call sets code anew, so the message below tells why the last try failed.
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
        // The data is dropped block by block until 0 or an error comes back; stopping earlier
        // would skip the CRC comparison made at the end.
        while ((n = zip_fread(file, buffer.data(), buffer.size())) > 0) { }
        if (n < 0) {
            // The text belongs to the open entry, so it is copied before zip_fclose.
            setError(error, zipPath + QStringLiteral(": ") + QString::fromLocal8Bit(zip_file_strerror(file)));
            zip_fclose(file);
            return false;
        }
        zip_fclose(file);
    }
    return true;
}

// An inner archive read in place draws its data through outer, which must stay open as long as the
// inner one is used. An unpacked one is a file in folder and is left there.
zip_t* openInner(zip_t* outer, zip_uint64_t index, const QString& name, const QString& folder, QString* error)
{
    zip_stat_t st;
    if (zip_stat_index(outer, index, 0, &st) == 0 && (st.valid & ZIP_STAT_COMP_METHOD)
        && st.comp_method == ZIP_CM_STORE) {
        if (zip_source_t* source = zip_source_zip(outer, outer, index, 0, 0, -1)) {
            zip_error_t e;
            zip_error_init(&e);
            // A failed open leaves the source with the caller. That is why it can be used for the
            // second try, and why it is freed below when both fail; after a success the inner
            // archive owns it. A failure here is not reported, as unpacking is tried next.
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

bool ExtractZip(const QString& zipPath, const QString& target, const ArchiveProgress& progress,
    QString* error, QStringList* uncarried)
{
    zip_t* archive = openArchive(zipPath, error);
    if (!archive) {
        return false;
    }
    std::vector<PlannedEntry> plan;
    qint64 total = 0;
    QStringList left;
    // Extraction starts only when the whole plan was accepted, so a refused archive leaves target
    // untouched, not even created.
    const bool ok = planArchive(archive, zipPath, plan, total, left, error)
        && extractPlanned(archive, plan, total, target, progress, error);
    if (uncarried) {
        *uncarried = left;
    }
    // Closes the archive without writing to it, and only now, because extraction reads the entries
    // from it.
    zip_discard(archive);
    return ok;
}

} // namespace vx
