#pragma once

#include "platform/ProcessRunner.h"

#include <QString>
#include <QStringList>

namespace vx {

// Creates the folder with every missing parent. True only when it was made
// now; false when it existed already and also when it could not be made, so a
// caller that needs the folder checks for it afterwards.
bool ForceFolder(const QString& folder);

// Hands an http or https address to the desktop's browser. Any other scheme is
// refused (false), since the desktop would run whatever handler it has for it.
bool OpenUrlInBrowser(const QString& url);

// Opens a web address (http, https) in the browser, or an existing local file
// or folder (a path or a file: URL) with the desktop's program for it. Refused
// (false): other schemes, relative or missing paths, and files that would be
// run rather than shown (executables and .desktop files).
bool ShellOpenDocument(const QString& name);

// The size of a file. Throws FileError when it cannot be opened for reading.
qint64 FileSizeInBytes(const QString& fileName);

// Deletes the files of one folder that match a wildcard name ("/f/*.jpg"),
// hidden ones too; sub-folders are neither entered nor deleted. The folder
// part must be an existing absolute folder, else nothing is deleted. True
// when at least one file matched and all matches were deleted.
bool DeleteFilesByMask(const QString& mask);

// Copies, moves, renames or deletes files and folder trees (op "COPY",
// "MOVE", "RENAME", "DELETE", any case). source is a file or folder, or a
// wildcard name inside a folder ("/f/*.*", matching files and folders). Its
// folder part must be an existing absolute folder; target must be absolute.
//  COPY/MOVE: with a wildcard source, or when target is an existing folder or
//    ends in '/', the entries go into target (made when missing); otherwise
//    target is the new path of source. Folders are merged, existing files are
//    replaced. A move across file systems copies, then deletes the source.
//  RENAME: target is the new path, or a bare new name in source's folder; an
//    existing entry under that name is never replaced.
//  DELETE: the entries go to the desktop's trash; when there is no trash for
//    them the operation fails rather than delete for good.
// renameOnCollision gives a colliding entry a free name ("name (2).ext").
// noConfirmation, silent and simpleProgress are accepted for the callers'
// sake; nothing is asked and no progress is shown. Symbolic links are never
// followed into folders. True when every entry was handled.
bool ShellFileOperation(const QString& op, bool renameOnCollision, bool noConfirmation, bool silent,
    bool simpleProgress, const QString& source, const QString& target);

// Moves one folder (or file) to the trash.
bool ShellDeleteFolder(const QString& path, bool silent);

// COPY of source (often a wildcard name) to target.
bool ShellCopyFiles(const QString& source, const QString& target, bool silent);

// Runs fileName (absolute, or taken in folder) with the given arguments in
// folder and waits for it while the windows stay alive. When it cannot be
// started, shows "Error starting " + fileName. The result tells the caller how
// the program ended.
ProcessResult ExecuteAndWait(const QString& folder, const QString& fileName, const QStringList& parameters);

} // namespace vx
