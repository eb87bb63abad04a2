/*
 * Keeps a small window of pictures around the one asked for, made by the caller's function on a
 * private thread pool. prefetch() drops finished entries outside the window, and request() queues
 * those not yet there. The worker passes its result back as a queued call to finished(), which
 * fills the entry and emits ready(), so workers never touch m_entries and it needs no lock.
 */
#include "PictureCache.h"

#include <QSet>
#include <QtConcurrent/QtConcurrentRun>

namespace vx {

PictureCache::PictureCache(int count, Maker maker, int ahead, QObject* parent)
    : QObject(parent)
    , m_count(count)
    , m_maker(std::move(maker))
    , m_ahead(ahead)
{
    // Two pictures at a time: the next one is never kept waiting behind a
    // queue, and decoding leaves room for the transitions.
    m_pool.setMaxThreadCount(2);
}

PictureCache::~PictureCache()
{
    // Jobs use this object and m_maker, so queued ones are dropped and running ones waited for
    // before the members go.
    m_pool.clear();
    m_pool.waitForDone();
}

void PictureCache::prefetch(int index, bool wrap)
{
    if (index < 0 || index >= m_count) {
        return;
    }
    // With 10 pictures, 3 ahead and wrap, index 8 gives 8, 9, 0, 1, then 7; without wrap 8, 9, 7.
    QList<int> wanted { index };
    for (int step = 1; step <= m_ahead; ++step) {
        int next = index + step;
        if (next >= m_count) {
            if (!wrap) {
                break;
            }
            next %= m_count;
        }
        wanted << next;
    }
    if (index > 0) {
        wanted << index - 1;
    } else if (wrap && m_count > 1) {
        wanted << m_count - 1;
    }
    const QSet<int> keep(wanted.begin(), wanted.end());
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        // A picture still being made stays until it arrives.
        if (!keep.contains(it.key()) && it->done) {
            it = m_entries.erase(it);
        } else {
            ++it;
        }
    }
    for (const int i : wanted) {
        request(i);
    }
}

void PictureCache::request(int index)
{
    if (m_entries.contains(index)) {
        return;
    }
    // The unfinished entry marks the picture as under way, so a second request for it queues
    // nothing.
    m_entries.insert(index, Entry());
    (void)QtConcurrent::run(&m_pool, [this, index] {
        QString error;
        const QImage picture = m_maker(index, &error);
        QMetaObject::invokeMethod(
            this, [this, index, picture, error] { finished(index, picture, error); }, Qt::QueuedConnection);
    });
}

void PictureCache::finished(int index, const QImage& picture, const QString& error)
{
    auto it = m_entries.find(index);
    if (it == m_entries.end()) {
        return;
    }
    it->done = true;
    it->picture = picture;
    // A null picture is left with a non-empty error, "?" when the maker gave no reason.
    it->error = picture.isNull() && error.isEmpty() ? QStringLiteral("?") : error;
    if (!picture.isNull()) {
        it->error.clear();
    }
    emit ready(index);
}

bool PictureCache::isReady(int index) const
{
    const auto it = m_entries.constFind(index);
    return it != m_entries.constEnd() && it->done;
}

QImage PictureCache::picture(int index) const
{
    return m_entries.value(index).picture;
}

QString PictureCache::error(int index) const
{
    return m_entries.value(index).error;
}

} // namespace vx
