#pragma once

#include "imaging/WorkCopies.h"

#include <QImage>
#include <QString>

#include <functional>
#include <vector>

namespace vx {

// One picture the editor holds: where it came from, its working copy and the
// thumbnail the list shows. Kept as separate fields, never parsed out of a
// display text, so that any file name works.
struct EditorItem {
    QString sourcePath; // the picture the user opened
    QString workCopyPath; // its working copy in the editor's private folder
    QString thumbPath; // the newest thumbnail of the working copy
    QString displayName; // the source's file name
    bool modified = false; // the working copy holds a change not yet written back
    PictureOriginal original; // damage and pages of the source, named before it is written over
};

// The pictures open in the image editor and their working copies. The editor
// never changes a picture in place: each one is copied into a private folder,
// every change goes into that copy, and only writeBack() touches the source.
class EditorSession {
public:
    // Makes the editor's private work folder below the program's work
    // folder. Throws FileError when it cannot be made.
    EditorSession();
    ~EditorSession();

    EditorSession(const EditorSession&) = delete;
    EditorSession& operator=(const EditorSession&) = delete;

    QString workFolder() const { return m_folder.path(); }
    QString copiesFolder() const { return m_copiesFolder; }
    QString thumbsFolder() const { return m_thumbsFolder; }

    // True when `path` lies in the editor's private work folder or in one of
    // another process's; such pictures are never opened (opening empties the
    // folder).
    bool isInsideWorkArea(const QString& path) const;

    // Empties the list and the private folder, then makes the working copy of
    // one picture. False (with `error`) when it cannot be read.
    bool openPicture(const QString& path, QString* error = nullptr);

    // Called before each picture read; false stops after the pictures read so far.
    using Progress = std::function<bool(int done, int total, const QString& fileName)>;

    // Empties the list, then adds every picture of the folder in name order,
    // calling `progress` before each. Unreadable pictures are skipped.
    // Returns the number of pictures found.
    int openFolder(const QString& folder, const Progress& progress = {});

    // Empties the list, then adds the pictures in the given order, the same
    // way (progress, skipping). Returns the number of pictures given.
    int openPictures(const QStringList& paths, const Progress& progress = {});

    const std::vector<EditorItem>& items() const { return m_items; }
    int count() const { return int(m_items.size()); }
    bool anyModified() const;

    // The bits per colour channel a changed entry would lose when written
    // back: its working copy holds 8, so a source of 16 (a PNG or TIFF) gives
    // 16; 0 when nothing would be lost.
    int bitsPerChannelLost(int index) const;

    // Loads the working copy of an entry (by content: JPEG or BMP data).
    QImage loadWorkCopy(int index) const;

    // Puts a changed picture into the working copy of an entry (BMP data
    // under the copy's name) and makes a new numbered thumbnail for it.
    bool commit(int index, const QImage& picture, QString* error = nullptr);

    // What writing a changed entry back would lose of the transparency its
    // source has: all of it when a change could not keep it (the working copy
    // is opaque) or the source's format cannot hold it; its partly
    // see-through levels when the format holds only see-through and opaque
    // pixels (GIF) and a change made such levels.
    TransparencyLoss transparencyLoss(int index) const;

    // Writes a changed working copy back over its source, in the format the
    // source holds, with its metadata (writePictureBack) except the blocks
    // that cannot be written back. An unchanged entry is left alone, so the
    // source keeps its bytes. False (with `error`) when writing failed; the
    // source is then as it was. Asking about a damaged or many-paged source,
    // the blocks left out and the transparency lost is the caller's
    // (confirmEditorWriteBack).
    bool writeBack(int index, QString* error = nullptr);

    // Deletes every working copy and thumbnail; the list becomes empty.
    void clear();
    // True when nothing is left in the private folder.
    bool workFolderIsEmpty() const { return m_folder.isEmpty(); }

private:
    bool addPicture(const QString& path, QString* error);
    bool makeThumbnail(EditorItem& item, const QImage& picture);

    WorkFolder m_folder;
    QString m_copiesFolder;
    QString m_thumbsFolder;
    WorkCopySet m_copies;
    std::vector<EditorItem> m_items;
};

} // namespace vx
