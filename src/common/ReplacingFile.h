#pragma once

#include "common/FileDescriptor.h"

#include <QByteArray>

#include <memory>

namespace vx {

class PrivateFileWatch;

// A new file beside its target that takes the target's name only once it is
// whole, so that the name holds the old file or the new one at every moment.
// Where the file system allows, the new file is unnamed (O_TMPFILE) until the
// instant before its rename: a run killed while it is written leaves nothing
// behind. Elsewhere it is a private file (PrivateFolders.h) under a name of
// this run's, its place noted and its owner lock held, so that the next start
// removes the one a killed run left.
class ReplacingFile {
public:
    ReplacingFile();
    // Not committed: the named file goes.
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Makes the new file for the entry name of the folder open as dirFd
    // (which must stay open until commit); base starts a private file's name.
    // 0 or the error number.
    int open(int dirFd, const QByteArray& name, const QByteArray& base);
    int fd() const { return m_file.get(); }

    // Flushes the file to disk (with sync), closes it (checked), gives it the
    // target's name and flushes the folder (with sync). 0 or the error
    // number; folderOnly tells that only the folder's flush failed, the new
    // file being in place. On any other error the new file is gone and the
    // target is as it was.
    int commit(bool sync, bool* folderOnly = nullptr);

private:
    void removeNamed();

    int m_dir = -1;
    QByteArray m_name;
    QByteArray m_prefix;
    QByteArray m_tempName; // the file's name while it has one of its own
    FileDescriptor m_file;
    std::unique_ptr<PrivateFileWatch> m_watch; // for a named file only
};

} // namespace vx
