#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

namespace vx {

// Paths inside the program use '/' and folder values end in '/'.

// Appends '/' unless the text is empty or already ends in '/'.
QString withTrailingSlash(const QString& folder);
// Removes one trailing '/' (but keeps a lone "/").
QString withoutTrailingSlash(const QString& folder);

// The text as one word of a POSIX shell command line that the shell reads
// back unchanged, whatever it holds ('"', '$', '`', '\', blanks): in single
// quotes, each "'" written as '\''.
QString shellQuoted(const QString& text);

// True for a name that can be used as a file name inside a folder the program
// owns: not empty, not "." or "..", no '/', no '\' and no NUL. Names read from
// show files are only used when they pass.
bool isPlainFileName(const QString& name);

// Windows wildcard matching, without regard to case: '*' any run, '?' one
// character, and "*.*" as well as "*" match every name (also one without a dot).
bool matchesMask(const QString& fileName, const QString& mask);

// Names of the plain files (no folders) in a folder that match a mask, sorted
// by name without regard to case. Symbolic links to files count as files.
QStringList filesMatchingMask(const QString& folder, const QString& mask);

// Names of every entry of a folder (files, folders, links of any kind, hidden
// ones too) that match a mask, sorted like filesMatchingMask.
QStringList entriesMatchingMask(const QString& folder, const QString& mask);

// The full path of the entry of a folder whose name equals name without regard
// to case; an exact match wins. Empty when there is none or name is not plain.
QString findFileCaseInsensitive(const QString& folder, const QString& name);

// One listing of a folder for many look-ups like findFileCaseInsensitive (a
// show folder of thousands of pictures would otherwise be listed once per
// name): find() answers as findFileCaseInsensitive did when the folder was
// listed.
class FolderNames {
public:
    explicit FolderNames(const QString& folder);
    QString find(const QString& name) const;

private:
    QString m_base;
    QSet<QString> m_exact;
    QHash<QString, QString> m_folded; // case-folded name -> first entry of that name
};

// The names of a folder's entries as the file system holds them, without "."
// and "..". QDir decodes names and silently leaves out those that are not
// valid UTF-8 (photos named on older Windows machines or cameras often carry
// Latin-1 bytes), so whatever must see every entry lists it here. False with
// errno set when the folder cannot be read.
bool rawEntryNames(const QByteArray& folder, QList<QByteArray>* names);
// The same for a folder the caller opened (its descriptor stays open).
bool rawEntryNamesAt(int folderFd, QList<QByteArray>* names);

// A native name or path as a user reads it: UTF-8 when it is valid UTF-8,
// else Windows-1252, the code page such names usually come from.
QString displayName(const QByteArray& native);

// True when path names a folder itself: not a symbolic link to one, nor
// anything else. As for every path, a trailing '/' makes the system follow a
// link at the end.
bool isRealFolder(const QByteArray& path);
bool isRealFolder(const QString& path);

// Deletes a file or a whole folder tree. The walk goes by open folder
// descriptors, never by paths: a symbolic link is removed as a link, never
// followed, also one put in place of a folder while the tree is removed; and
// it stays on the file system of the path (a folder where another one is
// mounted is left, and named). True when nothing is left; on failure
// errorText (when given) names the first entry that could not be removed and why.
bool deleteTree(const QString& path, QString* errorText = nullptr);
// The same for a native path (bytes, as rawEntryNames gives them).
bool deleteNativeTree(const QByteArray& path, QString* errorText = nullptr);
// The same for the entry name of a folder the caller opened, staying on that
// folder's file system (a folder mounted at name is not entered either);
// shown is the path as errorText names it.
bool removeTreeAt(int parentFd, const QByteArray& name, QString* errorText, const QByteArray& shown);

// For tests of the walk above: called with each folder's shown path once the
// folder is open and before it is listed. Empty: nothing is called.
using TreeWalkHook = std::function<void(const QByteArray& shown)>;
void setTreeWalkHook(TreeWalkHook hook);

// Deletes a whole show folder, but only when it is a direct child of the
// shows root (after resolving "." and ".." in both); anything else is refused.
bool deleteShowFolder(const QString& showsRoot, const QString& showFolder, QString* errorText = nullptr);

// Gives the owner read and write permission on a regular file, so that a copy
// taken from a write-protected medium can be replaced or deleted later. A
// symbolic link is left alone, and so is what it points to: its target may
// lie outside the program's folders. Never blocks on a named pipe.
void makeOwnerWritable(const QString& path);

// True when child names a direct child folder of parent (both cleaned first).
bool isDirectChildOf(const QString& parent, const QString& child);

} // namespace vx
