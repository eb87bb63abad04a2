#pragma once

#include "show/ShowRows.h"

#include <QFileInfo>
#include <QHash>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>

namespace vx {

struct ShowFolders;

// Height of the thumbnails of the source grid OpenGrid.
inline constexpr int kSourceThumbHeight = 70;

// True for a file name the folder scan takes as a picture: ".jpg", ".jpeg" or
// ".jpe", in any letter case.
bool IsSourcePictureName(const QString& fileName);

// The JPEG files of one folder (not its sub-folders), hidden ones included,
// as full paths sorted by name without regard to case. Only regular files and
// links to them are listed: opening a pipe that happens to be called "x.jpg"
// would block the scan for good.
QStringList ListSourcePictures(const QString& folder);

// True when a folder must not be browsed: it is, lies inside or lies above
// the shows root, the program folder or the work folder (which holds the
// thumbnail cache). Browsing the cache would make thumbnails of thumbnails
// inside the very folder being listed. Paths are compared whole folder by
// whole folder after resolving links, so "/photos" is not above "/photos2".
bool IsRefusedSourceFolder(const QString& folder, const ShowFolders& folders);

// Files dropped onto the main window, sorted out before any is added.
struct DroppedFiles {
    QStringList pictures; // JPEG files that can be read, in the order dropped
    QStringList messages; // one text in the current language per file left out, naming it
};

// Keeps the readable JPEG files (same types as the folder scan); a folder, a
// file that is missing or cannot be read and a file of another type each get
// a message.
DroppedFiles FilterDroppedFiles(const QStringList& paths);

// How a folder scan ended.
struct SourceScanResult {
    int total = 0; // JPEG files found
    int done = 0; // files handled, rows made or not
    bool cancelled = false; // stopped by the cancel flag before the last file
    bool refused = false; // the folder is the thumbnail cache or inside it
};

// The scan of one folder for the source grid: a row with a 70-pixel thumbnail
// for every JPEG file. Thumbnails are kept in the work folder's "thumbs/"
// cache and reused while their picture is unchanged. Holds no state of a scan,
// so one scanner can serve a worker thread while the main thread asks it for
// names; it never touches a widget, a pixmap or the source grid itself.
class SourceScanner {
public:
    // progress: (files begun, total) before each file and (0, total) once the
    // folder is listed; makingThumbnail tells that the file is not in the
    // cache and is being thumbnailed now.
    using ProgressSink = std::function<void(int done, int total, bool makingThumbnail)>;
    using RowSink = std::function<void(SourceRow row)>;

    // tempFolder receives a readable copy of a picture only the JPEG codec can
    // read, as the show's thumbnail maker does.
    SourceScanner(const QString& workFolder, const QString& tempFolder);

    QString cacheFolder() const { return m_cacheFolder; }

    // The cache file of a picture: cacheFolder + MakeFileNameSafe(full path),
    // shortened from the front to fit a file name, + "_" + 12 hex digits of a
    // hash of the full path + "_" + 8 hex digits of a hash of its size and
    // modification time + ".jpg". The path hash keeps pictures whose safe
    // forms are equal apart; the second one changes with the picture, so an
    // edited picture never shows its old thumbnail.
    QString cacheFileName(const QFileInfo& picture) const;

    // The row of one picture, its thumbnail taken from the cache or made;
    // nothing when the picture cannot be read or thumbnailed.
    std::optional<SourceRow> makeRow(const QString& picturePath) const;

    // Lists the folder once, then makes the rows in ListSourcePictures order,
    // handing each to onRow. The thumbnails are made on as many threads as
    // the process may use cores, the files begun in list order; the sinks are
    // called on the calling thread only, in list order. cancel is tested after
    // every file handed on, also after one that was skipped; thumbnails
    // already under way are finished (into the cache) before the scan returns.
    // A refused folder is not listed.
    SourceScanResult scan(const QString& folder, const std::atomic<bool>& cancel, const RowSink& onRow,
        const ProgressSink& onProgress = {}) const;

private:
    // Cache files by the part of their name that names the picture, to find
    // a picture's earlier thumbnails when it gets a new one.
    using CacheIndex = QHash<QString, QStringList>;

    // The index of one scan, shared by its thumbnailers.
    struct CacheVersions {
        CacheIndex index;
        std::mutex mutex;
    };

    CacheIndex indexCache() const;
    std::optional<SourceRow> rowFor(
        const QFileInfo& picture, const QString& thumbnail, CacheVersions* versions) const;
    QImage thumbnailFor(const QFileInfo& picture, const QString& thumbnail, CacheVersions* versions) const;
    void dropEarlierVersions(const QString& thumbnail, CacheVersions* versions) const;

    QString m_cacheFolder;
    QString m_tempFolder;
};

} // namespace vx
