#pragma once

// The frame pictures as the video encoder takes them: frame files (or
// frames handed over in memory) read and converted to the encoder's size
// and pixel format, and read ahead in order on worker threads.

#include "video/LibavOwners.h"
#include "video/OrderedWorkers.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <memory>

#include <turbojpeg.h>

extern "C" {
#include <libavutil/buffer.h>
#include <libavutil/pixfmt.h>
}

struct SwsContext;

namespace vx {

class FrameStream;

// A frame of that size and format, black; null when there is no memory.
FramePtr BlackFrame(int width, int height, AVPixelFormat format);

// One frame file read and converted to the encoder's size and format.
struct Picture {
    FramePtr frame; // empty when the file could not be read
    QString error; // a fatal error (no memory, no conversion)
    bool stopped = false; // the frame stream was closed before this frame came
};

// Reads frame files into frames of the encoder's size and format. One
// converter serves several threads; each brings its own scaler and JPEG
// decoder (FrameConverter::Tools).
class FrameConverter {
public:
    FrameConverter(int width, int height, AVPixelFormat format, FrameStream* stream = nullptr);
    FrameConverter(const FrameConverter&) = delete;
    FrameConverter& operator=(const FrameConverter&) = delete;

    // The per-thread state of the conversion.
    class Tools {
    public:
        Tools();
        Tools(const Tools&) = delete;
        Tools& operator=(const Tools&) = delete;
        ~Tools();

    private:
        friend class FrameConverter;
        struct ScalerFree {
            void operator()(SwsContext* scaler) const;
        };
        std::unique_ptr<SwsContext, ScalerFree> m_scaler;
        tjhandle m_tj = nullptr;
    };

    Picture convert(const QString& path, Tools& tools) const;

    AVPixelFormat format() const { return m_format; }

private:
    Picture fromImage(QImage image, Tools& tools) const;

    // A frame whose buffer comes from the converter's pool, so that the
    // pictures reuse a few buffers instead of allocating one each.
    FramePtr pooledFrame() const;

    // JPEG frames in 4:2:0 at the encoded size are decoded straight into the
    // frame's planes and moved from JPEG's full range to the video range;
    // false when the file is not such a JPEG (the general path reads it).
    bool decodeToYuv(const QString& path, tjhandle tj, Picture* picture) const;

    static constexpr int kFrameAlign = 64;

    struct PoolFree {
        // Buffers still held elsewhere go when their last reference does.
        void operator()(AVBufferPool* pool) const { av_buffer_pool_uninit(&pool); }
    };

    FrameStream* const m_stream;
    const int m_width;
    const int m_height;
    const AVPixelFormat m_format;
    int m_bufferSize = 0;
    std::unique_ptr<AVBufferPool, PoolFree> m_pool;
    uint8_t m_lumaRange[256] = {};
    uint8_t m_chromaRange[256] = {};
};

// Reads and converts the distinct frame files (a key frame repeated
// hundreds of times is read once) on worker threads, a few pictures ahead
// of the encoder, and hands them out in order.
class FramePipeline {
public:
    FramePipeline(QStringList files, const FrameConverter& converter, int threads)
        : m_files(std::move(files))
        , m_converter(converter)
        , m_workers(int(m_files.size()), clampedThreads(threads), 2 * clampedThreads(threads) + 2,
              [this](int k, FrameConverter::Tools& tools) { return m_converter.convert(m_files[k], tools); })
    {
    }

    // Picture k (in the order of the files), waiting for it when needed.
    Picture take(int k) { return m_workers.take(k); }

private:
    int clampedThreads(int threads) const { return std::clamp(threads, 1, std::max(1, int(m_files.size()))); }

    const QStringList m_files;
    const FrameConverter& m_converter;
    OrderedWorkers<Picture, FrameConverter::Tools> m_workers; // last: its threads use the members above
};

} // namespace vx
