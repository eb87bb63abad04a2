#pragma once

#include <QHash>
#include <QImage>
#include <QObject>
#include <QThreadPool>

#include <functional>

namespace vx {

// Screen pictures of a show, made ahead on worker threads so that the next
// picture is ready when its turn comes: the picture asked for and the next
// few, plus the one before it for stepping back. Pictures outside that range
// are dropped, so memory stays at a handful of screens whatever the show's
// length. Lives on the GUI thread; ready() comes there too.
class PictureCache : public QObject {
    Q_OBJECT
public:
    // Makes picture `index` (on a worker); a null picture with the reason in
    // *error when it cannot be made.
    using Maker = std::function<QImage(int index, QString* error)>;

    PictureCache(int count, Maker maker, int ahead = 3, QObject* parent = nullptr);
    // Waits for the pictures being made.
    ~PictureCache() override;

    int count() const { return m_count; }
    // Makes `index` first, then the ones after it (wrapping round when
    // `wrap`), and drops the others.
    void prefetch(int index, bool wrap);
    bool isReady(int index) const;
    // The picture (null when it could not be made) and why not.
    QImage picture(int index) const;
    QString error(int index) const;

signals:
    void ready(int index);

private:
    struct Entry {
        bool done = false;
        QImage picture;
        QString error;
    };
    void request(int index);
    void finished(int index, const QImage& picture, const QString& error);

    int m_count;
    Maker m_maker;
    int m_ahead;
    QHash<int, Entry> m_entries;
    QThreadPool m_pool;
};

} // namespace vx
