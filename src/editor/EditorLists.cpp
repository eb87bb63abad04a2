/*
 * Shows a session's pictures to Qt views and keeps small text files of recent paths and of a last
 * folder. The model holds no rows of its own: it reads the session by reference, so the session
 * must outlive it, and whoever changes the session must call reload() or rowChanged() for the
 * views to follow. Only the thumbnail pixmaps are cached. The file helpers rewrite their file
 * whole; a FileError while reading counts as an empty file, and one while writing is dropped.
 */
#include "editor/EditorLists.h"

#include "common/AtomicFile.h"
#include "common/FileError.h"
#include "common/Folders.h"

#include <QFileInfo>

namespace vx {

ThumbnailListModel::ThumbnailListModel(const EditorSession& session, QObject* parent)
    : QAbstractListModel(parent)
    , m_session(session)
{
}

int ThumbnailListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_session.count();
}

QVariant ThumbnailListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_session.count()) {
        return QVariant();
    }
    const EditorItem& item = m_session.items()[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return item.displayName;
    case Qt::ToolTipRole:
    case SourcePathRole:
        return item.sourcePath;
    case WorkCopyPathRole:
        return item.workCopyPath;
    case ThumbPathRole:
        return item.thumbPath;
    case Qt::DecorationRole: {
        // The first request for a thumbnail path loads the file; later ones reuse the pixmap until
        // reload() empties the cache.
        auto it = m_thumbs.find(item.thumbPath);
        if (it == m_thumbs.end()) {
            it = m_thumbs.insert(item.thumbPath, QPixmap(item.thumbPath));
        }
        return *it;
    }
    default:
        return QVariant();
    }
}

void ThumbnailListModel::reload()
{
    beginResetModel();
    // A newly filled session may use the same thumbnail paths again, so the old pixmaps must go
    // before the views ask anew.
    m_thumbs.clear();
    endResetModel();
}

void ThumbnailListModel::rowChanged(int row)
{
    const QModelIndex at = index(row);
    Q_EMIT dataChanged(at, at);
}

RecentList::RecentList(QString file)
    : m_file(std::move(file))
{
}

QString RecentList::shortenPath(const QString& path)
{
    if (path.size() <= 55) {
        return path;
    }
    const QStringList parts = path.split(QLatin1Char('/'));
    if (parts.size() < 4) {
        return path;
    }
    // An absolute path splits into an empty first part, so a long path below "/home" that ends in
    // "p1.png" becomes "/home/...../p1.png".
    return parts[0] + QLatin1Char('/') + parts[1] + QStringLiteral("/...../") + parts.last();
}

QList<RecentList::Entry> RecentList::entries() const
{
    QList<Entry> result;
    QStringList lines;
    try {
        lines = readLineFile(m_file);
    } catch (const FileError&) {
        return result;
    }
    for (const QString& line : lines) {
        // Both halves may hold a "|" (a Linux file name can); the full path is
        // the one whose shortened form is the part before the separator.
        for (qsizetype at = line.indexOf(QLatin1Char('|')); at >= 0;
             at = line.indexOf(QLatin1Char('|'), at + 1)) {
            // For the path "a|b" the line is "a|b|a|b": the first separator leaves "b|a|b", which
            // does not match "a", the second leaves "a|b" on both sides. A line where no separator
            // fits is left out.
            const QString full = line.mid(at + 1);
            if (shortenPath(full) == line.left(at)) {
                result.append({ line.left(at), full });
                break;
            }
        }
    }
    return result;
}

void RecentList::add(const QString& path)
{
    if (path.startsWith(Folders::instance().programDir() + QStringLiteral("examples/"))) {
        return;
    }
    const QString line = shortenPath(path) + QLatin1Char('|') + path;
    QStringList lines;
    try {
        lines = readLineFile(m_file);
    } catch (const FileError&) {
    }
    // Blank lines must not use up places among the nine old entries kept below.
    lines.removeAll(QString());
    if (lines.contains(line)) {
        lines.removeAll(line);
        lines.prepend(line);
    } else {
        lines = lines.mid(0, 9);
        lines.prepend(line);
    }
    try {
        writeFileAtomically(m_file, (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    } catch (const FileError&) {
        // A recent list that cannot be written is not worth a message.
    }
}

QString readLastFolder(const QString& file)
{
    try {
        const QStringList lines = readLineFile(file);
        return lines.isEmpty() ? QString() : lines.first().trimmed();
    } catch (const FileError&) {
        return QString();
    }
}

void writeLastFolder(const QString& file, const QString& folder)
{
    try {
        writeFileAtomically(file, (folder + QLatin1Char('\n')).toUtf8());
    } catch (const FileError&) {
    }
}

} // namespace vx
