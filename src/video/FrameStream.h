#pragma once

// Frames handed from the renderers to the encoder in memory, in the video's
// order, instead of through files in the work folder.

#include <QHash>
#include <QImage>
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <vector>

namespace vx {

// The frames of one export that pass in memory, each known by the name its
// file would have had. Renderers put frames in any order; the encoder takes
// them by name. A renderer waits while its frame lies `window` or more
// frames beyond the first one not yet taken, so memory stays bounded however
// long the show, and the frame the encoder waits for can always be put.
class FrameStream {
public:
    // `names` in the order the encoder takes them.
    FrameStream(const QStringList& names, int window);
    FrameStream(const FrameStream&) = delete;
    FrameStream& operator=(const FrameStream&) = delete;

    // The number of frames a window of about `bytes` holds at this frame
    // size (at least 16).
    static int windowFor(int width, int height, long long bytes = 256LL << 20);

    // Whether the frame of this name passes through the stream.
    bool contains(const QString& name) const { return m_index.contains(name); }
    int size() const { return int(m_images.size()); }

    // Hands a frame over, waiting for room. False once the stream is closed
    // (the encoder has stopped); true for a name that is not in the stream.
    bool put(const QString& name, QImage image);

    struct Taken {
        std::optional<QImage> image; // empty: closed before it came, or taken before
        bool closed = false; // the stream was closed before the frame came
    };
    // Waits for the frame and takes it out.
    Taken take(const QString& name);

    // Wakes every waiting side; later puts and takes fail at once.
    void close();
    bool isClosed() const;

    // The most frames held at once so far.
    int mostHeld() const;

private:
    enum : char { Empty, Held, Taken_ };
    QHash<QString, int> m_index;
    const int m_window;
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<QImage> m_images;
    std::vector<char> m_state;
    int m_lowest = 0; // the first frame not yet taken
    int m_held = 0;
    int m_mostHeld = 0;
    bool m_closed = false;
};

} // namespace vx
