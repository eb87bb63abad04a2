/*
 * Hands images from renderers to the encoder through one slot per frame name. A slot goes from
 * Empty to Held to Taken_ and never back. The name index is fixed after construction and read
 * without the lock; slots and counters change under m_lock, and every change wakes both sides.
 */
#include "video/FrameStream.h"

#include <algorithm>

namespace vx {

FrameStream::FrameStream(const QStringList& names, int window)
    : m_window(std::max(1, window))
    , m_images(size_t(names.size()))
    , m_state(size_t(names.size()), Empty)
{
    m_index.reserve(names.size());
    // Names must be distinct, since each leads to a single slot.
    for (int i = 0; i < names.size(); ++i) {
        m_index.insert(names[i], i);
    }
}

int FrameStream::windowFor(int width, int height, long long bytes)
{
    // A 1920 x 1080 frame takes 8294400 bytes, so the default 256 MiB give 32 frames.
    const long long frameBytes = std::max(1LL, 4LL * width * height);
    return int(std::clamp(bytes / frameBytes, 16LL, 1024LL));
}

bool FrameStream::put(const QString& name, QImage image)
{
    const auto found = m_index.constFind(name);
    if (found == m_index.constEnd()) {
        return true;
    }
    const int k = found.value();
    std::unique_lock guard(m_lock);
    // With a window of 16 and nothing taken yet, frame 15 enters and frame 16 waits until frame 0
    // is taken.
    m_changed.wait(guard, [&] { return m_closed || k < m_lowest + m_window; });
    if (m_closed) {
        return false;
    }
    // A repeated put is ignored but still reports success.
    if (m_state[size_t(k)] == Empty) {
        m_images[size_t(k)] = std::move(image);
        m_state[size_t(k)] = Held;
        m_mostHeld = std::max(m_mostHeld, ++m_held);
    }
    guard.unlock();
    m_changed.notify_all();
    return true;
}

FrameStream::Taken FrameStream::take(const QString& name)
{
    Taken taken;
    const auto found = m_index.constFind(name);
    if (found == m_index.constEnd()) {
        return taken;
    }
    const int k = found.value();
    std::unique_lock guard(m_lock);
    m_changed.wait(guard, [&] { return m_closed || m_state[size_t(k)] != Empty; });
    // A frame already held is still handed out after close().
    if (m_state[size_t(k)] != Held) {
        taken.closed = m_state[size_t(k)] == Empty;
        return taken;
    }
    taken.image = std::move(m_images[size_t(k)]);
    m_images[size_t(k)] = QImage();
    m_state[size_t(k)] = Taken_;
    --m_held;
    // Taking frame 1 first leaves m_lowest at 0; taking frame 0 then moves it to 2.
    while (m_lowest < int(m_state.size()) && m_state[size_t(m_lowest)] == Taken_) {
        ++m_lowest;
    }
    guard.unlock();
    m_changed.notify_all();
    return taken;
}

void FrameStream::close()
{
    {
        std::lock_guard guard(m_lock);
        m_closed = true;
    }
    m_changed.notify_all();
}

bool FrameStream::isClosed() const
{
    std::lock_guard guard(m_lock);
    return m_closed;
}

int FrameStream::mostHeld() const
{
    std::lock_guard guard(m_lock);
    return m_mostHeld;
}

} // namespace vx
