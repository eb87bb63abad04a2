#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

namespace vx {

// Replaces several files of one folder as a whole: after a crash at any
// moment the folder holds either every old file or every new one, never a
// mix of two saves.
//
// commit() writes every new file under a hidden temporary name and flushes it
// to disk, then writes a small marker that lists the renames still to come,
// renames the files in and removes the marker. The next commit or
// FinishInterruptedFileSet() in the folder finishes the renames of a marker
// that is there (the new files are all complete by then) and deletes
// temporary files that never made it into a marker (the old files are all
// still in place then).
//
// Symbolic links, pipes and devices under the final names are replaced, never
// written through; a regular file keeps its permissions and a write-protected
// one is refused. Failures throw FileError with the path and the reason;
// before the marker is written nothing is changed.
class AtomicFileSet {
public:
    explicit AtomicFileSet(const QString& folder);

    // name is a plain file name of the folder; a later add of the same name wins.
    void add(const QString& name, const QByteArray& bytes);
    bool isEmpty() const { return m_files.empty(); }
    void commit();

private:
    struct File {
        QString name;
        QByteArray bytes;
    };
    QString m_folder;
    std::vector<File> m_files;
};

// The marker of an interrupted set, and the prefix of its temporary files;
// both are hidden, so that no listing of the program picks them up.
inline const QString kFileSetMarkerName = QStringLiteral(".vxset");
inline const QString kFileSetTempPrefix = QStringLiteral(".vxset-");

// Finishes or clears an interrupted commit in the folder (see above). A folder
// the program cannot write is left as it is; its old files are still whole.
void FinishInterruptedFileSet(const QString& folder);

} // namespace vx
