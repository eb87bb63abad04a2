#pragma once

#include "editor/EditorSession.h"

#include <QAbstractListModel>
#include <QHash>
#include <QPixmap>
#include <QString>
#include <QStringList>

namespace vx {

// The thumbnail list of the editor over the session's pictures. Each row is
// a structured item: the display role is the plain file name (never read as
// markup), the decoration its thumbnail.
class ThumbnailListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { SourcePathRole = Qt::UserRole + 1, WorkCopyPathRole, ThumbPathRole };

    explicit ThumbnailListModel(const EditorSession& session, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // The session's list changed as a whole, or one row's thumbnail.
    void reload();
    void rowChanged(int row);

private:
    const EditorSession& m_session;
    mutable QHash<QString, QPixmap> m_thumbs;
};

// One of the editor's two recent lists (single pictures, folders): at most
// ten lines "shortened path|full path", the newest on top.
class RecentList {
public:
    explicit RecentList(QString file);

    struct Entry {
        QString shortened;
        QString full;
    };

    // The path itself when it has at most 55 characters, else its first two
    // parts, "/...../" and its last part.
    static QString shortenPath(const QString& path);

    // Moves an equal line to the top, or puts a new one on top of the first
    // nine old ones. Installed example pictures are not recorded.
    void add(const QString& path);
    QList<Entry> entries() const;
    QString file() const { return m_file; }

private:
    QString m_file;
};

// A file holding one folder (where an open dialog starts).
QString readLastFolder(const QString& file);
void writeLastFolder(const QString& file, const QString& folder);

} // namespace vx
