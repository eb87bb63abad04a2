/*
 * Lists the JPEG files of a folder and builds a grid row with a thumbnail for each. scan() spreads
 * the work over a pool of threads and hands the rows to its sinks in list order, while makeRow()
 * builds a single row on the calling thread. Thumbnails are kept in a cache folder under names
 * made from the picture's path, size and change time, so a changed picture misses its old
 * thumbnail, gets a new one and has the earlier ones deleted. Further functions decide which
 * folders are refused and which dropped files are accepted.
 */
#include "show/SourceScanner.h"

#include "common/Convert.h"
#include "common/CpuCores.h"
#include "common/FileError.h"
#include "common/Language.h"
#include "common/LanguageLiterals.h"
#include "common/PathUtils.h"
#include "common/SysTools.h"
#include "common/TitleCase.h"
#include "platform/JpegIO.h"
#include "show/ShowModel.h"
#include "show/ShowPictures.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

namespace vx {

namespace {

// Hex digits of the two hashes in a cache name, and the tail they make:
// "_" + path hash + "_" + version hash + ".jpg".
constexpr int kPathHashDigits = 12;
constexpr int kVersionHashDigits = 8;
const QString kCacheExtension = QStringLiteral(".jpg");
// The version part is 1 + 8 + 4 = 13 characters long and the whole tail 1 + 12 + 13 = 26.
// pictureKey() cuts names by these lengths, so they must stay in step with cacheFileName().
const int kVersionTail = 1 + kVersionHashDigits + int(kCacheExtension.size());
const int kCacheTail = 1 + kPathHashDigits + kVersionTail;

// A file name may have 255 bytes; deep folders give longer safe forms. The
// front of the path goes, the picture's own name stays readable.
constexpr qsizetype kMaxSafeNameBytes = 200;

// Keeps only the first digits of the 40 that SHA-1 gives; the hash serves to tell names apart.
QString hexHash(const QByteArray& bytes, int digits)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex().left(digits));
}

// Walks back from the end and adds up the UTF-8 size of each character until the next one no
// longer fits. With the 26 bytes of the tail, a cache name has at most 226 bytes.
QString shortenedFromFront(const QString& text)
{
    qsizetype start = text.size();
    qsizetype bytes = 0;
    while (start > 0) {
        const bool pair = start >= 2 && text[start - 1].isLowSurrogate() && text[start - 2].isHighSurrogate();
        const char16_t code = text[start - 1].unicode();
        const qsizetype size = pair ? 4 : code < 0x80 ? 1 : code < 0x800 ? 2 : 3;
        if (bytes + size > kMaxSafeNameBytes) {
            break;
        }
        bytes += size;
        start -= pair ? 2 : 1;
    }
    return text.mid(start);
}

// The folder with its links resolved, as far as it exists: a folder not made
// yet is still found inside the cache through a link to the work folder.
QString resolvedFolder(const QString& folder)
{
    QString existing = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    QStringList missing;
    QString canonical = QFileInfo(existing).canonicalFilePath();
    // The canonical path is empty for a folder that does not exist, so the loop climbs to the
    // nearest parent that does and remembers the names it passed. If /a/link leads to /b, then
    // /a/link/new becomes /b/new.
    while (canonical.isEmpty() && existing != u'/') {
        const qsizetype slash = existing.lastIndexOf(u'/');
        missing.prepend(existing.mid(slash + 1));
        // A slash at position 0 means that the parent is the root; cutting there would leave an
        // empty path.
        existing = slash <= 0 ? QStringLiteral("/") : existing.left(slash);
        canonical = QFileInfo(existing).canonicalFilePath();
    }
    if (canonical.isEmpty()) {
        canonical = existing;
    }
    return missing.isEmpty() ? canonical : QDir::cleanPath(canonical + u'/' + missing.join(u'/'));
}

bool isSameOrInside(const QString& path, const QString& folder)
{
    // The added slash keeps /pics2 from counting as inside /pics. The root has a case of its own
    // because its path already ends in a slash.
    return folder == u'/' || path == folder || path.startsWith(folder + u'/');
}

QString dayText(const QDateTime& time)
{
    return time.toLocalTime().date().toString(QStringLiteral("dd.MM.yyyy"));
}

// The part of a cache name that names the picture; empty for a file of
// another shape.
QString pictureKey(const QString& cacheName)
{
    const qsizetype size = cacheName.size();
    // The length is tested first so that both underscore positions exist and at least one
    // character stands before the tail. A name of 27 characters must have its underscores at
    // positions 14 and 1.
    if (size <= kCacheTail || !cacheName.endsWith(kCacheExtension) || cacheName[size - kVersionTail] != u'_'
        || cacheName[size - kCacheTail] != u'_') {
        return {};
    }
    // The path hash stays in the key and only the version part goes, so all versions of one
    // picture's thumbnail share a key.
    return cacheName.left(size - kVersionTail);
}

// In this text and the ones below, %1 is replaced with the path of the dropped file, so each
// translation needs it.
const LanguageLiterals kIsFolder = {
    .german
    = QStringLiteral("\"%1\" ist ein Ordner; es k\u00F6nnen nur Bilddateien hinzugef\u00FCgt werden."),
    .english = QStringLiteral("\"%1\" is a folder; only picture files can be added."),
    .italian = QStringLiteral("\"%1\" \u00E8 una cartella; si possono aggiungere solo file di immagini."),
    .spanish = QStringLiteral("\"%1\" es una carpeta; solo se pueden a\u00F1adir archivos de imagen."),
    .french
    = QStringLiteral("\"%1\" est un dossier ; seuls des fichiers d'images peuvent \u00EAtre ajout\u00E9s."),
};

const LanguageLiterals kNotPictureFile = {
    .german
    = QStringLiteral("\"%1\" ist keine Bilddatei; es k\u00F6nnen nur Bilddateien hinzugef\u00FCgt werden."),
    .english = QStringLiteral("\"%1\" is not a picture file; only picture files can be added."),
    .italian
    = QStringLiteral("\"%1\" non \u00E8 un file di immagine; si possono aggiungere solo file di immagini."),
    .spanish
    = QStringLiteral("\"%1\" no es un archivo de imagen; solo se pueden a\u00F1adir archivos de imagen."),
    .french = QStringLiteral(
        "\"%1\" n'est pas un fichier d'image ; seuls des fichiers d'images peuvent \u00EAtre ajout\u00E9s."),
};

const LanguageLiterals kUnreadable = {
    .german = QStringLiteral("\"%1\" kann nicht gelesen werden."),
    .english = QStringLiteral("\"%1\" cannot be read."),
    .italian = QStringLiteral("Impossibile leggere \"%1\"."),
    .spanish = QStringLiteral("No se puede leer \"%1\"."),
    .french = QStringLiteral("Impossible de lire \"%1\"."),
};

const LanguageLiterals kNotJpeg = {
    .german = QStringLiteral("\"%1\" ist kein JPEG-Bild und wird nicht hinzugef\u00FCgt."),
    .english = QStringLiteral("\"%1\" is not a JPEG picture and is not added."),
    .italian = QStringLiteral("\"%1\" non \u00E8 un'immagine JPEG e non viene aggiunto."),
    .spanish = QStringLiteral("\"%1\" no es una imagen JPEG y no se a\u00F1ade."),
    .french = QStringLiteral("\"%1\" n'est pas une image JPEG et n'est pas ajout\u00E9."),
};

// Null when the file can be added, else the text that says why not.
const LanguageLiterals* refusalOf(const QString& path)
{
    const QFileInfo info(path);
    // Tested before the name, so that a folder gets its own message even when it is called like a
    // picture.
    if (info.isDir()) {
        return &kIsFolder;
    }
    // The test follows links, so a link whose target is gone is reported as unreadable.
    if (!info.exists()) {
        return &kUnreadable;
    }
    if (!IsSourcePictureName(info.fileName())) {
        return &kNotJpeg;
    }
    // A pipe, a device or a socket named like a photo; told apart before
    // opening it, which would wait for a writer.
    if (!info.isFile()) {
        return &kNotPictureFile;
    }
    QFile file(path);
    // Opening the file shows whether it can really be read; it is closed again when the function
    // returns.
    if (!file.open(QIODevice::ReadOnly)) {
        return &kUnreadable;
    }
    return nullptr;
}

} // namespace

// Judges by the name alone and by what follows the last dot: "a.b.JPG" is accepted, "a.jpg.png"
// and a plain "jpg" are not.
bool IsSourcePictureName(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    if (dot < 0) {
        return false;
    }
    const QStringView extension = QStringView(fileName).mid(dot + 1);
    for (const QStringView known : { u"jpg", u"jpeg", u"jpe" }) {
        if (extension.compare(known, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

QStringList ListSourcePictures(const QString& folder)
{
    const QString base = withTrailingSlash(folder);
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Unsorted);
    names.removeIf([](const QString& name) { return !IsSourcePictureName(name); });
    // Names that differ only in case compare as equal at first, and the second comparison gives
    // them a fixed order: "A.jpg" comes before "a.jpg".
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int order = QString::compare(a, b, Qt::CaseInsensitive);
        return order != 0 ? order < 0 : a < b;
    });
    for (QString& name : names) {
        name.prepend(base);
    }
    return names;
}

bool IsRefusedSourceFolder(const QString& folder, const ShowFolders& folders)
{
    if (folder.isEmpty()) {
        return true;
    }
    const QString chosen = resolvedFolder(folder);
    for (const QString& guarded : { folders.showsRoot, folders.programFolder, folders.workFolder }) {
        if (guarded.isEmpty()) {
            continue;
        }
        const QString own = resolvedFolder(guarded);
        // Checked both ways: with /home/u/work guarded, /home/u/work/a is refused for lying inside
        // it and /home/u for containing it.
        if (isSameOrInside(chosen, own) || isSameOrInside(own, chosen)) {
            return true;
        }
    }
    return false;
}

DroppedFiles FilterDroppedFiles(const QStringList& paths)
{
    DroppedFiles result;
    for (const QString& path : paths) {
        if (path.isEmpty()) {
            continue;
        }
        // A refused file adds a message and does not stop the others; both lists keep the order of
        // the paths given.
        if (const LanguageLiterals* refusal = refusalOf(path)) {
            result.messages << pickByLanguage(CurrentLanguage(), *refusal).arg(path);
        } else {
            result.pictures << path;
        }
    }
    return result;
}

SourceScanner::SourceScanner(const QString& workFolder, const QString& tempFolder)
    : m_cacheFolder(withTrailingSlash(workFolder) + QStringLiteral("thumbs/"))
    , m_tempFolder(tempFolder)
{
}

QString SourceScanner::cacheFileName(const QFileInfo& picture) const
{
    const QString path = picture.absoluteFilePath();
    // The space keeps size and time apart: size 2048 with time 1000 and size 204 with time 81000
    // would otherwise give the same digits.
    const QByteArray version = QByteArray::number(picture.size()) + ' '
        + QByteArray::number(picture.lastModified().toMSecsSinceEpoch());
    // The hash covers the full path, so two long paths that end alike after shortening still get
    // different names.
    return m_cacheFolder + shortenedFromFront(MakeFileNameSafe(path)) + u'_'
        + hexHash(path.toUtf8(), kPathHashDigits) + u'_' + hexHash(version, kVersionHashDigits)
        + kCacheExtension;
}

std::optional<SourceRow> SourceScanner::makeRow(const QString& picturePath) const
{
    const QFileInfo picture(picturePath);
    // Without shared versions, the cache folder is listed only if a new thumbnail has to be made.
    return rowFor(picture, cacheFileName(picture), nullptr);
}

namespace {

// How far the thumbnailers may run ahead of the rows handed on, per
// thumbnailer: enough to keep them busy while a row is shown, little enough
// that a cancelled scan stops soon and the waiting rows stay few.
constexpr int kLookaheadPerWorker = 4;

} // namespace

SourceScanResult SourceScanner::scan(const QString& folder, const std::atomic<bool>& cancel,
    const RowSink& onRow, const ProgressSink& onProgress) const
{
    SourceScanResult result;
    // The scan would otherwise take its own thumbnails for pictures. Links are resolved on both
    // sides, and no sink is called for a refused folder.
    if (isSameOrInside(resolvedFolder(folder), resolvedFolder(m_cacheFolder))) {
        result.refused = true;
        return result;
    }
    // Listed once, before any thumbnail is written.
    const QStringList pictures = ListSourcePictures(folder);
    result.total = int(pictures.size());
    // Reported before the test for an empty list, so an empty folder also gives its one progress
    // step, 0 of 0.
    if (onProgress) {
        onProgress(0, result.total, false);
    }
    if (pictures.isEmpty()) {
        return result;
    }
    QDir().mkpath(m_cacheFolder);
    // The cache is listed once before the workers start, instead of once for each new thumbnail.
    CacheVersions versions { indexCache(), {} };

    // The thumbnails are made on a pool, each worker taking the next file in
    // list order, so the first rows of the grid are the first ready; this
    // thread hands the rows on in that order and alone calls the sinks.
    struct Slot {
        bool started = false;
        bool makingThumbnail = false;
        bool finished = false;
        std::optional<SourceRow> row;
    };
    // The vector has its full size from the start and never grows, so a reference to a slot stays
    // valid while the workers run.
    std::vector<Slot> states(std::size_t(result.total));
    std::mutex mutex;
    std::condition_variable changed;
    int nextFile = 0;
    int handedOn = 0;
    bool stopping = false;
    // The list is not empty here, so the upper bound is at least 1. With 8 usable cores, 3 files
    // get 3 workers and 100 files get 8, which may then run 32 files ahead.
    const int workerCount = std::clamp(usableCoreCount(), 1, result.total);
    const int lookahead = workerCount * kLookaheadPerWorker;

    const auto work = [&] {
        for (;;) {
            int file = 0;
            {
                std::unique_lock lock(mutex);
                // A worker waits here once the files taken but not yet handed on reach the
                // lookahead; each row handed on lets another file begin.
                changed.wait(lock, [&] { return stopping || nextFile - handedOn < lookahead; });
                if (stopping || nextFile == result.total) {
                    return;
                }
                // Taking the number under the lock gives each file to exactly one worker.
                file = nextFile++;
            }
            const QFileInfo picture(pictures[file]);
            const QString thumbnail = cacheFileName(picture);
            // A damaged cache file does exist, so making it again is not announced as making a
            // thumbnail.
            const bool making = !QFileInfo::exists(thumbnail);
            {
                std::lock_guard lock(mutex);
                states[std::size_t(file)].started = true;
                states[std::size_t(file)].makingThumbnail = making;
            }
            changed.notify_all();
            std::optional<SourceRow> row;
            // An exception that left the thread function would end the program, and a slot never
            // marked as finished would keep the calling thread waiting for good.
            try {
                row = rowFor(picture, thumbnail, &versions);
            } catch (...) {
                // Left out like a picture that cannot be read; the scan goes on.
            }
            {
                std::lock_guard lock(mutex);
                states[std::size_t(file)].row = std::move(row);
                states[std::size_t(file)].finished = true;
            }
            changed.notify_all();
        }
    };
    std::vector<std::thread> workers;
    workers.reserve(std::size_t(workerCount));
    for (int i = 0; i < workerCount; ++i) {
        workers.emplace_back(work);
    }

    for (int file = 0; file < result.total; ++file) {
        Slot& slot = states[std::size_t(file)];
        bool making = false;
        {
            std::unique_lock lock(mutex);
            // At this point handedOn equals file, so the lookahead cannot hold this file back and
            // the wait comes to an end.
            changed.wait(lock, [&] { return slot.started; });
            making = slot.makingThumbnail;
        }
        ++result.done;
        if (onProgress) {
            // The sinks are called without the lock, so the workers go on while a sink takes its
            // time.
            onProgress(result.done, result.total, making);
        }
        std::optional<SourceRow> row;
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return slot.finished; });
            row = std::move(slot.row);
            slot.row.reset();
            // Counted even when the slot has no row; otherwise unreadable pictures would use up
            // the lookahead and the workers would stall.
            ++handedOn;
        }
        changed.notify_all();
        if (row && onRow) {
            onRow(std::move(*row));
        }
        // Looked at only after the file's row has been handed on. A cancel that arrives during the
        // last file leaves cancelled false, because nothing was left out.
        if (cancel) {
            result.cancelled = result.done < result.total;
            break;
        }
    }
    {
        // Thumbnails under way are finished (and cached); no new one begins.
        std::lock_guard lock(mutex);
        stopping = true;
    }
    // Wakes the workers that wait for the lookahead, so that they see the flag and return. They
    // use local variables of this function, so all must be joined before it ends.
    changed.notify_all();
    for (std::thread& worker : workers) {
        worker.join();
    }
    return result;
}

SourceScanner::CacheIndex SourceScanner::indexCache() const
{
    CacheIndex index;
    for (const QString& name : QDir(m_cacheFolder).entryList(QDir::Files | QDir::Hidden, QDir::Unsorted)) {
        // Files whose names have another shape stay out of the index and so are not deleted as
        // earlier versions.
        if (const QString key = pictureKey(name); !key.isEmpty()) {
            index[key] << name;
        }
    }
    return index;
}

std::optional<SourceRow> SourceScanner::rowFor(
    const QFileInfo& picture, const QString& thumbnail, CacheVersions* versions) const
{
    QImage pic = thumbnailFor(picture, thumbnail, versions);
    if (pic.isNull()) {
        return std::nullopt;
    }
    const QString path = picture.absoluteFilePath();
    const QString lastWrite = dayText(picture.lastModified());
    const QString exif = ExifDateText(path);
    SourceRow row;
    // Title case goes over the whole name before the extension is cut off,
    // so that a one-letter name gets its capital as well.
    row.file = FileBaseName(TitleCaseText(picture.fileName()));
    row.path = path;
    row.pic = std::move(pic);
    // The date field takes the EXIF day when there is one and else the day of the last change; the
    // exif field gets the day of the last change in both cases.
    row.date = exif.isEmpty() ? lastWrite : exif;
    row.exif = lastWrite;
    return row;
}

QImage SourceScanner::thumbnailFor(
    const QFileInfo& picture, const QString& thumbnail, CacheVersions* versions) const
{
    // An existing file fits the picture's present size and change time, because both are part of
    // its name.
    if (QFileInfo::exists(thumbnail)) {
        try {
            return decodeJpeg(thumbnail);
        } catch (const FileError&) {
            // A damaged cache file is made again below.
        }
    }
    if (!MakeThumbnailFile(picture.absoluteFilePath(), thumbnail, m_tempFolder, kSourceThumbHeight).ok) {
        return {};
    }
    // Reached only when the new file has been made, so a failed attempt leaves the earlier
    // thumbnails in place.
    dropEarlierVersions(thumbnail, versions);
    try {
        return decodeJpeg(thumbnail);
    } catch (const FileError&) {
        return {};
    }
}

void SourceScanner::dropEarlierVersions(const QString& thumbnail, CacheVersions* versions) const
{
    CacheVersions own;
    if (!versions) {
        own.index = indexCache();
        versions = &own;
    }
    const QString name = FileNameOfPath(thumbnail);
    QStringList earlier;
    {
        std::lock_guard lock(versions->mutex);
        // A picture new to the cache gets an empty entry here, so there is nothing to delete for
        // it.
        QStringList& names = versions->index[pictureKey(name)];
        earlier = names;
        // The entry is replaced under the lock, but the files are deleted after it is released, so
        // other workers need not wait for the disk. If the entry held v1 and v2 and v3 was just
        // made, it now holds v3 alone, and v1 and v2 are deleted.
        names = QStringList { name };
    }
    for (const QString& other : std::as_const(earlier)) {
        // The list can hold the new name itself when a damaged thumbnail was made again under the
        // same name; that file must stay.
        if (other != name) {
            QFile::remove(m_cacheFolder + other);
        }
    }
}

} // namespace vx
