#pragma once

#include "common/AtomicFile.h"

#include <QDateTime>
#include <QSize>
#include <QString>

#include <string>

namespace vx {

// What the program reads from a picture's EXIF block. Reading never throws: a
// file without EXIF, a missing file or one the library cannot parse simply
// gives an empty result, because a picture without dates is still a picture.
struct ExifData {
    bool present = false; // the file had an EXIF block
    QDateTime dateTimeOriginal; // when the picture was taken
    QDateTime dateTime; // when the file was last changed (the primary directory's date)
    QDateTime dateTimeDigitized;
    QSize pixelSize; // invalid when the block gives none
    int orientation = 1; // 1..8 as in EXIF; 1 (upright) when absent or out of range

    static ExifData read(const QString& path);

    // The date the program shows for a picture: taken, else last changed, else
    // digitised. Invalid when none of them is present and readable.
    QDateTime date() const;
    // date() as "DD.MM.YYYY"; empty when there is no date.
    QString dateText() const;
};

QString exifDateText(const QDateTime& date);

// Puts the source's EXIF block into an existing target JPEG, replacing the
// target's own. The target's image data is kept byte for byte (no
// recompression) and the file is replaced atomically. The embedded preview
// picture is left out, so that a small thumbnail never carries a larger
// picture inside. The target is taken to hold upright pixels (every decode
// turns a photo upright), so its orientation tag becomes 1. Returns false,
// leaving the target untouched, when the source has no EXIF block or anything
// fails.
bool copyExifBlock(
    const QString& sourceJpeg, const QString& targetJpeg, Durability durability = Durability::Durable);

// For libraries that open files by name: a name under which they reach the
// regular file already open as `fd` (its entry in /proc), so that what they
// read is what was checked, never a named pipe swapped in.
std::string openedFileName(int fd);

} // namespace vx
