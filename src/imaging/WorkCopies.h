#pragma once

#include "imaging/PictureWriteBack.h"

#include <QString>

#include <optional>
#include <vector>

namespace vx {

// The editor never changes a picture in place: it works on a copy in a
// private folder and writes back only when asked. Printing, mail and the
// photo ordering find the pictures the editor lists through the same names.

// A private folder for the work files of one process (working copies, their
// thumbnails, undo states, exchange pictures): a new folder with mode 0700
// below the program's work folder, removed with everything in it when the
// object goes. Folders that killed processes left behind are removed when a
// new one is made; the folder's lock (a private folder, see PrivateFolders.h)
// keeps it from every other run while this one lives.
class WorkFolder {
public:
    // `purpose` names the folder ("editor", "print", ...): letters and digits.
    // Throws FileError when the folder cannot be made.
    explicit WorkFolder(const QString& purpose);
    ~WorkFolder();
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;

    // The folder, with a trailing "/".
    QString path() const { return m_path; }
    // A folder below it, made when missing; with a trailing "/". Throws FileError.
    QString subFolder(const QString& name) const;
    // True when path (a file or folder, existing or not) lies in this folder
    // or is the folder itself; symbolic links and ".." are resolved first.
    bool contains(const QString& path) const;
    // Removes everything in the folder; the folder itself stays.
    void clear() const;
    // True when the folder holds nothing.
    bool isEmpty() const;

private:
    QString m_path;
    QString m_made; // as made, for letting go of its lock
};

// The name of the working copy of a source file, by its extension (case
// ignored): "a.jpg" -> "a.jpg", "a.jpeg" -> "a_jpeg_ff.jpg", "a.tif" ->
// "a_tif_ff.jpg", "a.tiff" -> "a_tiff_ff.jpg", "a.bmp" -> "a_bmp_ff.jpg",
// "a.gif" -> "a_gif_ff.jpg", "a.png" -> "a_png_ff.jpg" (a show may hold PNG
// pictures, and the editor edits every picture of a show). Empty for any
// other extension (no working copy). A name too long for the marker is
// shortened with a digest of it (fittedFileName). Only the file name of
// `source` is used.
QString workCopyName(const QString& source);

// True for the extensions above.
bool isEditablePictureName(const QString& source);

// The name the list shows for a working copy: the marker and everything after
// it replaced by the source extension ("a_tif_ff.jpg" -> "a.tif"); a name
// without a marker is its own display name. Meant for names workCopyName
// made; the editor keeps its pictures as WorkCopy items and never needs to
// parse a name back.
QString workCopyDisplayName(const QString& workCopy);

// One picture the editor works on.
struct WorkCopy {
    QString sourcePath; // the picture that was opened
    QString workCopyPath; // its working copy
    QString displayName; // the source's file name, as the list shows it
    PictureOriginal original; // what writing back over the source must know
};

// The working copies in one folder, with names that never collide: the
// name workCopyName gives, or when that is taken (by another picture of this
// set or by a file already in the folder) the same with "-2", "-3", ... after
// the base name ("a-2.jpg", "a-2_tif_ff.jpg"). Names are compared with case
// ignored, so two copies never differ only by case.
class WorkCopySet {
public:
    explicit WorkCopySet(const QString& folder);

    QString folder() const { return m_folder; }

    // Reserves a working-copy name for the source and records the item; no
    // file is written. nullopt for a source without working copy.
    std::optional<WorkCopy> reserve(const QString& sourcePath);

    // Reserves a name and writes the working copy: the source read by its
    // content, upright; a JPEG source saved as JPEG 4:2:2 at quality factor
    // 4, any other as a 32-bit bitmap (under the ".jpg" name), pixel for
    // pixel. Throws
    // FileError (and keeps nothing) when the source cannot be read or the
    // copy cannot be written, or when the source has no working copy.
    WorkCopy create(const QString& sourcePath);

    const std::vector<WorkCopy>& copies() const { return m_copies; }
    // The item whose working copy is this path; nullptr when none.
    const WorkCopy* findByWorkCopy(const QString& workCopyPath) const;
    // Forgets one item (its file stays).
    void forget(const QString& workCopyPath);
    // Forgets every item (files stay; clear the folder for them).
    void clear() { m_copies.clear(); }

private:
    bool isTaken(const QString& name) const;

    QString m_folder;
    std::vector<WorkCopy> m_copies;
};

} // namespace vx
