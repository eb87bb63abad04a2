#include "video/EncodeWriter.h"

#include "common/CpuCores.h"
#include "common/FileError.h"
#include "common/Language.h"
#include "platform/JpegIO.h"
#include "video/EncodeAudio.h"
#include "video/FrameStream.h"

#include <QFile>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <turbojpeg.h>

extern "C" {
#include <libavutil/buffer.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace vx {

namespace {

AVFrame* allocateFrame(int width, int height, AVPixelFormat format)
{
    AVFrame* frame = av_frame_alloc();
    if (frame == nullptr) {
        return nullptr;
    }
    frame->format = format;
    frame->width = width;
    frame->height = height;
    if (av_frame_get_buffer(frame, 0) < 0) {
        av_frame_free(&frame);
    }
    return frame;
}

AVFrame* blackFrame(int width, int height, AVPixelFormat format)
{
    AVFrame* frame = allocateFrame(width, height, format);
    if (frame == nullptr) {
        return nullptr;
    }
    ptrdiff_t lines[4] = {};
    for (int i = 0; i < 4; ++i) {
        lines[i] = frame->linesize[i];
    }
    av_image_fill_black(frame->data, lines, format, AVCOL_RANGE_MPEG, width, height);
    return frame;
}

struct FrameFree {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
using FramePtr = std::unique_ptr<AVFrame, FrameFree>;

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
    FrameConverter(int width, int height, AVPixelFormat format, FrameStream* stream = nullptr)
        : m_stream(stream)
        , m_width(width)
        , m_height(height)
        , m_format(format)
    {
        m_bufferSize = av_image_get_buffer_size(format, width, height, kFrameAlign);
        if (m_bufferSize > 0) {
            m_pool = av_buffer_pool_init(size_t(m_bufferSize), nullptr);
        }
        for (int v = 0; v < 256; ++v) {
            m_lumaRange[v] = uint8_t(16 + (v * 219 + 127) / 255);
            m_chromaRange[v] = uint8_t(128 + int(std::nearbyint((v - 128) * 224 / 255.0)));
        }
    }
    FrameConverter(const FrameConverter&) = delete;
    FrameConverter& operator=(const FrameConverter&) = delete;
    ~FrameConverter()
    {
        // Buffers still held elsewhere go when their last reference does.
        av_buffer_pool_uninit(&m_pool);
    }

    // The per-thread state of the conversion.
    class Tools {
    public:
        Tools()
            : m_tj(tjInitDecompress())
        {
        }
        Tools(const Tools&) = delete;
        Tools& operator=(const Tools&) = delete;
        ~Tools()
        {
            sws_freeContext(m_scaler);
            if (m_tj != nullptr) {
                tjDestroy(m_tj);
            }
        }

    private:
        friend class FrameConverter;
        SwsContext* m_scaler = nullptr;
        tjhandle m_tj = nullptr;
    };

    Picture convert(const QString& path, Tools& tools) const
    {
        Picture picture;
        if (m_stream != nullptr && m_stream->contains(path)) {
            FrameStream::Taken taken = m_stream->take(path);
            if (taken.image) {
                return fromImage(std::move(*taken.image), tools);
            }
            picture.stopped = taken.closed;
            return picture; // a frame taken before counts as unreadable
        }
        if (decodeToYuv(path, tools.m_tj, &picture)) {
            return picture;
        }
        QImage image;
        try {
            image = decodeJpeg(path);
        } catch (const std::exception&) {
            image = QImage(path); // not a JPEG after all? Let Qt try.
        }
        return fromImage(std::move(image), tools);
    }

    int format() const { return m_format; }

private:
    Picture fromImage(QImage image, Tools& tools) const
    {
        Picture picture;
        if (image.isNull()) {
            return picture;
        }
        if (image.format() != QImage::Format_RGB32) {
            image = image.convertToFormat(QImage::Format_RGB32);
        }
        picture.frame.reset(pooledFrame());
        if (!picture.frame) {
            picture.error = QStringLiteral("out of memory");
            return picture;
        }
        tools.m_scaler = sws_getCachedContext(tools.m_scaler, image.width(), image.height(), AV_PIX_FMT_RGB32,
            m_width, m_height, m_format, SWS_BICUBIC, nullptr, nullptr, nullptr);
        if (tools.m_scaler == nullptr) {
            picture.frame.reset();
            picture.error = QStringLiteral("cannot convert the frame pictures");
            return picture;
        }
        const uint8_t* source[1] = { image.constBits() };
        const int sourceStride[1] = { static_cast<int>(image.bytesPerLine()) };
        sws_scale(tools.m_scaler, source, sourceStride, 0, image.height(), picture.frame->data,
            picture.frame->linesize);
        return picture;
    }

    // A frame whose buffer comes from the converter's pool, so that the
    // pictures reuse a few buffers instead of allocating one each.
    AVFrame* pooledFrame() const
    {
        if (m_pool == nullptr) {
            return allocateFrame(m_width, m_height, m_format);
        }
        AVFrame* frame = av_frame_alloc();
        if (frame == nullptr) {
            return nullptr;
        }
        frame->format = m_format;
        frame->width = m_width;
        frame->height = m_height;
        frame->buf[0] = av_buffer_pool_get(m_pool);
        if (frame->buf[0] == nullptr
            || av_image_fill_arrays(frame->data, frame->linesize, frame->buf[0]->data, m_format, m_width,
                   m_height, kFrameAlign)
                < 0) {
            av_frame_free(&frame);
        }
        return frame;
    }

    // JPEG frames in 4:2:0 at the encoded size are decoded straight into the
    // frame's planes and moved from JPEG's full range to the video range;
    // false when the file is not such a JPEG (the general path reads it).
    bool decodeToYuv(const QString& path, tjhandle tj, Picture* picture) const
    {
        if (tj == nullptr || m_format != AV_PIX_FMT_YUV420P || m_width % 2 != 0 || m_height % 2 != 0) {
            return false;
        }
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            return false;
        }
        const QByteArray jpeg = file.readAll();
        const auto* data = reinterpret_cast<const unsigned char*>(jpeg.constData());
        int width = 0;
        int height = 0;
        int subsampling = -1;
        int colourSpace = -1;
        if (jpeg.isEmpty()
            || tjDecompressHeader3(tj, data, static_cast<unsigned long>(jpeg.size()), &width, &height,
                   &subsampling, &colourSpace)
                != 0
            || width != m_width || height != m_height || subsampling != TJSAMP_420
            || colourSpace != TJCS_YCbCr) {
            return false;
        }
        FramePtr frame(pooledFrame());
        if (!frame) {
            return false;
        }
        unsigned char* planes[3] = { frame->data[0], frame->data[1], frame->data[2] };
        int strides[3] = { frame->linesize[0], frame->linesize[1], frame->linesize[2] };
        if (tjDecompressToYUVPlanes(
                tj, data, static_cast<unsigned long>(jpeg.size()), planes, width, strides, height, 0)
            != 0) {
            return false; // damaged or unusual: the general path decides
        }
        for (int y = 0; y < m_height; ++y) {
            uint8_t* line = frame->data[0] + ptrdiff_t(y) * frame->linesize[0];
            for (int x = 0; x < m_width; ++x) {
                line[x] = m_lumaRange[line[x]];
            }
        }
        for (int plane = 1; plane < 3; ++plane) {
            for (int y = 0; y < m_height / 2; ++y) {
                uint8_t* line = frame->data[plane] + ptrdiff_t(y) * frame->linesize[plane];
                for (int x = 0; x < m_width / 2; ++x) {
                    line[x] = m_chromaRange[line[x]];
                }
            }
        }
        picture->frame = std::move(frame);
        return true;
    }

    static constexpr int kFrameAlign = 64;

    FrameStream* const m_stream;
    const int m_width;
    const int m_height;
    const AVPixelFormat m_format;
    int m_bufferSize = 0;
    AVBufferPool* m_pool = nullptr;
    uint8_t m_lumaRange[256] = {};
    uint8_t m_chromaRange[256] = {};
};

// Makes results 0 .. count - 1 on worker threads, at most `window` ahead of
// the one taken last, and hands them out in order.
template <class Result> class OrderedWorkers {
public:
    using Make = std::function<Result(int index, FrameConverter::Tools& tools)>;

    OrderedWorkers(int count, int threads, int window, Make make)
        : m_make(std::move(make))
        , m_count(count)
        , m_window(window)
        , m_results(size_t(count))
        , m_ready(size_t(count), 0)
    {
        for (int t = 0; t < threads; ++t) {
            m_threads.emplace_back([this] { work(); });
        }
    }
    OrderedWorkers(const OrderedWorkers&) = delete;
    OrderedWorkers& operator=(const OrderedWorkers&) = delete;
    ~OrderedWorkers()
    {
        {
            std::lock_guard guard(m_lock);
            m_quit = true;
        }
        m_changed.notify_all();
        for (std::thread& thread : m_threads) {
            thread.join();
        }
    }

    // Result k, waiting for it when needed.
    Result take(int k)
    {
        std::unique_lock guard(m_lock);
        m_changed.wait(guard, [&] { return m_ready[size_t(k)] != 0; });
        Result result = std::move(m_results[size_t(k)]);
        m_taken = k + 1;
        guard.unlock();
        m_changed.notify_all();
        return result;
    }

    // True once the workers are told to stop (the taker has gone).
    bool quitting()
    {
        std::lock_guard guard(m_lock);
        return m_quit;
    }

private:
    void work()
    {
        FrameConverter::Tools tools;
        for (;;) {
            int k = 0;
            {
                std::unique_lock guard(m_lock);
                m_changed.wait(
                    guard, [&] { return m_quit || m_next >= m_count || m_next < m_taken + m_window; });
                if (m_quit || m_next >= m_count) {
                    break;
                }
                k = m_next++;
            }
            Result result = m_make(k, tools);
            {
                std::lock_guard guard(m_lock);
                m_results[size_t(k)] = std::move(result);
                m_ready[size_t(k)] = 1;
            }
            m_changed.notify_all();
        }
    }

    const Make m_make;
    const int m_count;
    const int m_window;
    std::vector<Result> m_results;
    std::vector<char> m_ready;
    int m_next = 0;
    int m_taken = 0;
    bool m_quit = false;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<std::thread> m_threads;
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
    OrderedWorkers<Picture> m_workers; // last: its threads use the members above
};

// Encodes the sound on its own thread while the video is encoded. The
// encoder gets exactly the samples it would get between the video frames
// of a serial run: step s (0 <= s < frames) feeds the sound up to the end
// of frame s, the last step feeds the rest up to the video's end and
// flushes. The packets of each step are handed to the writing thread,
// which asks for them after the frame of the same step. The first steps
// may be run ahead (prepare), before the number of frames is known.
class AudioPipeline {
public:
    AudioPipeline(MusicReader& reader, AudioEncoder& encoder, FrameRate rate, int sampleRate)
        : m_reader(reader)
        , m_encoder(encoder)
        , m_rate(rate)
        , m_sampleRate(sampleRate)
    {
    }
    AudioPipeline(const AudioPipeline&) = delete;
    AudioPipeline& operator=(const AudioPipeline&) = delete;
    ~AudioPipeline()
    {
        {
            std::lock_guard guard(m_lock);
            m_quit = true;
        }
        m_changed.notify_all();
        if (m_thread.joinable()) {
            m_thread.join();
        }
        for (const Queued& queued : m_queue) {
            AVPacket* packet = queued.packet;
            av_packet_free(&packet);
        }
    }

    // Runs the steps of the first frames of a video known to have at least
    // `leastFrames` frames, in the calling thread: the steps whose sound
    // stays a second clear of the video's end (the reader may put a decoded
    // frame more into the FIFO than asked), so that they are the same
    // whatever the final length. Stops at the queue's bound or on `stop`.
    bool prepare(int leastFrames, std::stop_token stop, QString* error)
    {
        const long long clear = samplesUntilFrame(leastFrames) - m_sampleRate;
        for (int step = m_stepsDone; samplesUntilFrame(step + 1) <= clear; ++step) {
            if (stop.stop_requested() || m_queue.size() >= kMaxQueued) {
                break;
            }
            if (!feed(samplesUntilFrame(step + 1), false, step, error)) {
                return false;
            }
            m_stepsDone = step + 1;
        }
        m_prepared = m_stepsDone;
        return true;
    }

    // The frames that prepare() took for certain.
    int preparedFrames() const { return m_prepared; }

    // Runs the remaining steps of a video of `frames` frames on a thread.
    void start(int frames)
    {
        m_frames = frames;
        m_limit = samplesUntilFrame(frames);
        m_thread = std::thread([this] { run(); });
    }

    // Waits until the steps up to `step` are done (the last step is
    // `frames`) and hands their packets to `write` in order.
    bool collect(int step, const AudioEncoder::PacketWriter& write, QString* error)
    {
        std::vector<AVPacket*> ready;
        {
            std::unique_lock guard(m_lock);
            m_changed.wait(guard, [&] { return m_stepsDone > step || m_failed; });
            if (m_failed) {
                *error = m_error;
                return false;
            }
            while (!m_queue.empty() && m_queue.front().step <= step) {
                ready.push_back(m_queue.front().packet);
                m_queue.pop_front();
            }
        }
        m_changed.notify_all();
        bool ok = true;
        for (AVPacket* packet : ready) {
            if (ok) {
                ok = write(packet, error);
            }
            av_packet_free(&packet);
        }
        return ok;
    }

private:
    struct Queued {
        int step = 0;
        AVPacket* packet = nullptr;
    };

    long long samplesUntilFrame(long long frameCount) const
    {
        return frameCount * m_sampleRate * m_rate.den / m_rate.num;
    }

    void run()
    {
        QString error;
        bool ok = true;
        for (int step = m_stepsDone; step <= m_frames && ok; ++step) {
            {
                // Keeps the sound a bounded distance ahead of the video.
                std::unique_lock guard(m_lock);
                m_changed.wait(guard, [&] { return m_quit || m_queue.size() < kMaxQueued; });
                if (m_quit) {
                    return;
                }
            }
            const bool final = step == m_frames;
            ok = feed(final ? m_limit : samplesUntilFrame(step + 1), final, step, &error);
            {
                std::lock_guard guard(m_lock);
                if (ok) {
                    m_stepsDone = step + 1;
                } else {
                    m_failed = true;
                    m_error = error;
                }
            }
            m_changed.notify_all();
        }
    }

    bool feed(long long wanted, bool final, int step, QString* error)
    {
        const AudioEncoder::PacketWriter queue = [&](AVPacket* packet, QString* e) {
            AVPacket* copy = av_packet_alloc();
            if (copy == nullptr) {
                *e = QStringLiteral("out of memory");
                return false;
            }
            av_packet_move_ref(copy, packet);
            {
                std::lock_guard guard(m_lock);
                m_queue.push_back({ step, copy });
            }
            return true;
        };
        wanted = std::min(wanted, m_limit);
        while (!m_ended && m_encoder.samplesSent() + av_audio_fifo_size(m_encoder.fifo()) < wanted) {
            const int got = m_reader.readInto(m_encoder.fifo(), error);
            if (got < 0) {
                return false;
            }
            m_ended = got == 0;
        }
        // Whole frames up to the limit; the rest only at the end.
        const long long allowed = m_limit - m_encoder.samplesSent();
        const int available = av_audio_fifo_size(m_encoder.fifo());
        if (final && available > allowed) {
            // Keep only what fits under the limit: read it out and write it back.
            const int keep = static_cast<int>(std::max<long long>(0, allowed));
            uint8_t** buffer = nullptr;
            if (keep > 0
                && av_samples_alloc_array_and_samples(&buffer, nullptr,
                       m_encoder.context()->ch_layout.nb_channels, keep, m_encoder.context()->sample_fmt, 0)
                    < 0) {
                *error = QStringLiteral("out of memory");
                return false;
            }
            if (keep > 0) {
                av_audio_fifo_read(m_encoder.fifo(), reinterpret_cast<void**>(buffer), keep);
            }
            av_audio_fifo_reset(m_encoder.fifo());
            if (keep > 0) {
                av_audio_fifo_write(m_encoder.fifo(), reinterpret_cast<void**>(buffer), keep);
                av_freep(&buffer[0]);
                av_freep(&buffer);
            }
        }
        if (!final && m_encoder.samplesSent() + av_audio_fifo_size(m_encoder.fifo()) > m_limit) {
            return true; // the frame crossing the limit waits for the end
        }
        return m_encoder.encode(final, queue, error);
    }

    // At most this many packets wait for the writer (about 6 minutes of
    // sound); the sound runs ahead of the video at most that far.
    static constexpr size_t kMaxQueued = 16384;

    MusicReader& m_reader;
    AudioEncoder& m_encoder;
    int m_frames = 0;
    const FrameRate m_rate;
    const int m_sampleRate;
    long long m_limit = std::numeric_limits<long long>::max();
    int m_prepared = 0;
    bool m_ended = false; // touched by the sound thread only
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<Queued> m_queue;
    int m_stepsDone = 0;
    bool m_failed = false;
    bool m_quit = false;
    QString m_error;
    std::thread m_thread;
};

struct Output {
    AVFormatContext* context = nullptr;
    AVCodecContext* video = nullptr;
    bool ioOpen = false;

    ~Output()
    {
        avcodec_free_context(&video);
        if (context != nullptr) {
            if (ioOpen) {
                avio_closep(&context->pb);
            }
            avformat_free_context(context);
        }
    }
};

QString readFrameText(int n, int total)
{
    return IsGerman() ? QStringLiteral("lese Bild Nr %1 von %2").arg(n).arg(total)
                      : QStringLiteral("read frame nr %1 of %2").arg(n).arg(total);
}

struct CodecFree {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
using CodecPtr = std::unique_ptr<AVCodecContext, CodecFree>;

struct PacketFree {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
using PacketPtr = std::unique_ptr<AVPacket, PacketFree>;

// A video encoder with the settings; `threads` 0 = as many as the codec can
// use on this machine (the ffmpeg program's default too). A stream that
// starts at frame `firstFrame` of the video numbers its GOP time codes from
// there.
// `initialOccupancy` > 0: the bits in the decoder's buffer when the
// stream's first picture is taken out (0 = the codec's own assumption).
CodecPtr openVideoEncoder(const VideoWriteSettings& settings, const AVCodec* codec, bool globalHeader,
    int threads, int firstFrame, QString* error, int initialOccupancy = 0)
{
    CodecPtr context(avcodec_alloc_context3(codec));
    if (!context) {
        *error = QStringLiteral("out of memory");
        return nullptr;
    }
    AVCodecContext* video = context.get();
    video->width = settings.width;
    video->height = settings.height;
    video->time_base = AVRational { settings.rate.den, settings.rate.num };
    video->framerate = AVRational { settings.rate.num, settings.rate.den };
    video->pix_fmt = settings.pixelFormat >= 0 ? static_cast<AVPixelFormat>(settings.pixelFormat)
        : codec->pix_fmts != nullptr           ? codec->pix_fmts[0]
                                               : AV_PIX_FMT_YUV420P;
    video->sample_aspect_ratio = AVRational { settings.sampleAspectNum, settings.sampleAspectDen };
    if (settings.bitRate > 0) {
        video->bit_rate = settings.bitRate;
    }
    video->rc_max_rate = settings.maxRate;
    video->rc_min_rate = settings.minRate;
    video->rc_buffer_size = settings.bufferSize;
    if (initialOccupancy > 0 && settings.bufferSize > 0) {
        video->rc_initial_buffer_occupancy = std::min(initialOccupancy, settings.bufferSize);
    }
    if (settings.gop > 0) {
        video->gop_size = settings.gop;
    }
    if (settings.qscale > 0) {
        video->flags |= AV_CODEC_FLAG_QSCALE;
        video->global_quality = settings.qscale * FF_QP2LAMBDA;
    }
    if (globalHeader) {
        video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    video->strict_std_compliance = FF_COMPLIANCE_EXPERIMENTAL;
    video->thread_count = threads;
    if (settings.videoTag.size() == 4) {
        const QByteArray tag = settings.videoTag.toLatin1();
        video->codec_tag = MKTAG(tag[0], tag[1], tag[2], tag[3]);
    }
    AVDictionary* codecOptions = nullptr;
    if (settings.scanOffset) {
        av_dict_set(&codecOptions, "scan_offset", "1", 0);
    }
    if (settings.crf > 0) {
        av_dict_set_int(&codecOptions, "crf", settings.crf, 0);
    }
    if (firstFrame > 0 && codec->id == AV_CODEC_ID_MPEG2VIDEO) {
        // The time code of the first GOP, counted in whole frames per second
        // (non-drop), as a single encoder started at frame 0 would give it.
        const int fps = std::max(1, (settings.rate.num + settings.rate.den / 2) / settings.rate.den);
        const QByteArray timeCode = QStringLiteral("%1:%2:%3:%4")
                                        .arg(firstFrame / (fps * 3600) % 24, 2, 10, QLatin1Char('0'))
                                        .arg(firstFrame / (fps * 60) % 60, 2, 10, QLatin1Char('0'))
                                        .arg(firstFrame / fps % 60, 2, 10, QLatin1Char('0'))
                                        .arg(firstFrame % fps, 2, 10, QLatin1Char('0'))
                                        .toLatin1();
        av_dict_set(&codecOptions, "gop_timecode", timeCode.constData(), 0);
    }
    const int rc = avcodec_open2(video, codec, &codecOptions);
    av_dict_free(&codecOptions);
    if (rc < 0) {
        *error = QStringLiteral("cannot open the video encoder %1: %2")
                     .arg(QLatin1String(settings.videoCodec), AvErrorText(rc));
        return nullptr;
    }
    return context;
}

// Encodes the video in runs (of whole GOPs for MPEG-2), each run by an
// encoder of its own on a worker thread. Every run starts with an intra
// picture and, with no B-frames (MPEG-2) or as a closed H.264 run, refers
// to nothing before it, so the runs' packets written one
// after the other make one stream. The workers stay a bounded number of
// runs ahead of the one being written; each reads and converts the
// pictures of its run itself.
class SegmentEncoder {
public:
    struct Segment {
        int begin = 0; // frames begin .. end - 1
        int end = 0;
        std::vector<PacketPtr> packets; // in decoding order, time stamps in frames of the whole video
        std::vector<int> unreadable; // frames whose file could not be read (first frame of a repeat)
        // The picture each run of equal frames starts with, by frame, kept
        // for encoding the run again (frames in memory pass only once);
        // only for a stream with a decoder's buffer to keep.
        std::vector<std::pair<int, FramePtr>> pictures;
        QString error;
        bool stopped = false; // the frame stream closed before the run's frames came
    };

    SegmentEncoder(const VideoWriteSettings& settings, const AVCodec* codec, bool globalHeader,
        const QStringList& frames, const FrameConverter& converter, int segmentFrames, int threads,
        int reorderDelay)
        : m_settings(settings)
        , m_codec(codec)
        , m_globalHeader(globalHeader)
        , m_frames(frames)
        , m_converter(converter)
        , m_starts(runStarts(settings, codec, frames, std::max(1, segmentFrames)))
        , m_count(int(m_starts.size()))
        , m_keepPictures(settings.maxRate > 0 && settings.bufferSize > 0)
        , m_encoderThreads(encoderThreads(codec, threads, m_count))
        , m_reorderDelay(std::max(0, reorderDelay))
        , m_workers(m_count, std::clamp(threads, 1, std::max(1, m_count)),
              runsAhead(codec, std::clamp(threads, 1, std::max(1, m_count))),
              [this](int s, FrameConverter::Tools& tools) {
                  return encode(s, tools, s > 0 ? assumedOccupancy(m_settings) : 0);
              })
    {
    }

    int count() const { return m_count; }

    // The first frame of each run. MPEG-2 (and a video whose stills are
    // encoded anew) is cut into runs of `segmentFrames` frames, which the
    // rate control needs to settle. An H.264 video is cut
    // where each stretch of still seconds begins and ends: every run is then
    // one picture's still seconds (encoded once, copied) or the frames
    // between two such stretches, so that no picture's seconds are split
    // between two runs and encoded anew, and the still seconds need no
    // frame from the renderers.
    static std::vector<int> runStarts(const VideoWriteSettings& settings, const AVCodec* codec,
        const QStringList& frames, int segmentFrames)
    {
        std::vector<int> starts;
        const int total = int(frames.size());
        const int gop = settings.gop;
        if (codec->id != AV_CODEC_ID_H264 || !settings.reuseStillGops || gop <= 0) {
            for (int begin = 0; begin < total; begin += segmentFrames) {
                starts.push_back(begin);
            }
            return starts;
        }
        const auto stillAt = [&](int i, const QString& name) {
            return i + gop <= total
                && std::all_of(frames.begin() + i, frames.begin() + i + gop,
                    [&](const QString& other) { return other == name; });
        };
        // A long stretch without still seconds is cut into runs of
        // `segmentFrames` frames, which are encoded side by side.
        const auto movingUntil = [&](int end) {
            while (end - starts.back() > segmentFrames) {
                starts.push_back(starts.back() + segmentFrames);
            }
            if (end > starts.back() && end < total) {
                starts.push_back(end);
            }
        };
        starts.push_back(0);
        for (int i = 0; i < total;) {
            if (!stillAt(i, frames[i])) {
                ++i;
                continue;
            }
            int end = i + gop;
            while (stillAt(end, frames[i])) {
                end += gop;
            }
            movingUntil(i);
            if (end < total) {
                starts.push_back(end);
            }
            i = end;
        }
        movingUntil(total);
        return starts;
    }

    // Run s, waiting for it when needed.
    Segment take(int s) { return m_workers.take(s); }

    // Run s once more, on this thread, for a decoder's buffer that holds
    // `initialOccupancy` bits when its first picture is taken out.
    Segment reencode(int s, const Segment& first, int initialOccupancy)
    {
        FrameConverter::Tools tools;
        return encode(s, tools, std::max(1, initialOccupancy), &first);
    }

    // What a run after the first assumes of the buffer it starts with. The
    // run before it may leave the buffer low (busy pictures at the maximum
    // rate); half a buffer is what such a run mostly leaves, and a run that
    // starts lower is encoded again for what it really gets.
    static int assumedOccupancy(const VideoWriteSettings& settings) { return settings.bufferSize / 2; }

private:
    // The threads of each encoder. An MPEG-2 encoder works on one thread.
    // The H.264 runs are as many as the show has transitions and stills,
    // each encoded by a worker of its own: one thread each keeps the cores
    // busy (an encoder makes the most of a core on one thread, the more so
    // on the short runs); a video of fewer runs than cores shares the cores
    // out among its runs.
    static int encoderThreads(const AVCodec* codec, int threads, int runs)
    {
        return codec->id == AV_CODEC_ID_H264 ? std::max(1, threads / std::max(1, runs)) : 1;
    }

    // The runs the workers may be ahead of the one written. H.264 runs are
    // short (one transition, one picture's still seconds): twice as many.
    static int runsAhead(const AVCodec* codec, int workers)
    {
        return codec->id == AV_CODEC_ID_H264 ? 2 * workers + 2 : workers + 2;
    }

    bool quitting() { return m_workers.quitting(); }

    // The picture shown before frame `frame`: the last frame file before
    // it that can be read; null when there is none.
    FramePtr pictureBefore(int frame, FrameConverter::Tools& tools, QString* error) const
    {
        for (int i = frame - 1; i >= 0; --i) {
            if (i + 1 < frame && m_frames[i] == m_frames[i + 1]) {
                continue; // this file has been tried
            }
            Picture picture = m_converter.convert(m_frames[i], tools);
            if (!picture.error.isEmpty()) {
                *error = picture.error;
                return nullptr;
            }
            if (picture.stopped) {
                return nullptr;
            }
            if (picture.frame) {
                return std::move(picture.frame);
            }
        }
        return nullptr;
    }

    // Encodes run s; with `first`, from the pictures of an earlier encoding
    // of the same run (then without still GOPs taken over).
    Segment encode(int s, FrameConverter::Tools& tools, int initialOccupancy, const Segment* first = nullptr)
    {
        Segment segment;
        segment.begin = m_starts[size_t(s)];
        segment.end = s + 1 < m_count ? m_starts[size_t(s) + 1] : int(m_frames.size());
        const int gop = m_settings.gop;
        const bool stills = first == nullptr && m_settings.reuseStillGops && gop > 0;
        PacketPtr packet(av_packet_alloc());
        FramePtr sendFrame(av_frame_alloc());
        if (!packet || !sendFrame) {
            segment.error = QStringLiteral("out of memory");
            return segment;
        }
        // The encoder of the frames that are not still GOPs: opened at the
        // first such frame, closed before a still GOP, so that each encoder
        // starts a GOP of its own.
        CodecPtr video;
        const auto drain = [&]() {
            for (;;) {
                const int r = avcodec_receive_packet(video.get(), packet.get());
                if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) {
                    return true;
                }
                if (r < 0) {
                    segment.error = QStringLiteral("cannot encode the video: ") + AvErrorText(r);
                    return false;
                }
                PacketPtr copy = ownCopy(packet.get());
                av_packet_unref(packet.get());
                if (!copy) {
                    segment.error = QStringLiteral("out of memory");
                    return false;
                }
                segment.packets.push_back(std::move(copy));
            }
        };
        const auto closeEncoder = [&]() {
            if (!video) {
                return true;
            }
            const int rc = avcodec_send_frame(video.get(), nullptr);
            if (rc < 0 && rc != AVERROR_EOF) {
                segment.error = QStringLiteral("cannot encode the video: ") + AvErrorText(rc);
                return false;
            }
            const bool ok = drain();
            video.reset();
            return ok;
        };
        FramePtr current;
        bool currentReadable = false;
        size_t nextKept = 0;
        // The picture of frame i when it starts a run of equal frames (or the run).
        const auto updatePicture = [&](int i) {
            if (first != nullptr) {
                if (nextKept < first->pictures.size() && first->pictures[nextKept].first == i) {
                    current.reset(av_frame_clone(first->pictures[nextKept++].second.get()));
                    if (!current) {
                        segment.error = QStringLiteral("out of memory");
                        return false;
                    }
                }
                return true;
            }
            if (i != segment.begin && m_frames[i] == m_frames[i - 1]) {
                return true;
            }
            Picture picture = m_converter.convert(m_frames[i], tools);
            if (picture.stopped) {
                segment.stopped = true;
                return false;
            }
            if (!picture.error.isEmpty()) {
                segment.error = picture.error;
                return false;
            }
            currentReadable = bool(picture.frame);
            if (picture.frame) {
                current = std::move(picture.frame);
            } else {
                if (i == 0 || m_frames[i] != m_frames[i - 1]) {
                    segment.unreadable.push_back(i);
                }
                // The frame stays as it was; a first frame that cannot be read is black.
                if (!current) {
                    current = pictureBefore(segment.begin, tools, &segment.error);
                    if (!segment.error.isEmpty()) {
                        return false;
                    }
                }
                if (!current) {
                    current.reset(blackFrame(m_settings.width, m_settings.height,
                        static_cast<AVPixelFormat>(m_converter.format())));
                }
                if (!current) {
                    segment.error = QStringLiteral("out of memory");
                    return false;
                }
            }
            if (!m_keepPictures) {
                return true;
            }
            FramePtr kept(av_frame_clone(current.get()));
            if (!kept) {
                segment.error = QStringLiteral("out of memory");
                return false;
            }
            segment.pictures.emplace_back(i, std::move(kept));
            return true;
        };
        for (int i = segment.begin; i < segment.end;) {
            if (quitting()) {
                return segment;
            }
            if (!updatePicture(i)) {
                return segment;
            }
            // A whole GOP of one readable picture is taken over from the
            // still GOP of that picture, encoded once. MPEG-2 keeps its GOPs
            // on a fixed grid; an H.264 still GOP starts wherever a picture
            // stays for a GOP's length, the rest of the picture's time going
            // with the frames after it.
            const bool onGrid = m_codec->id != AV_CODEC_ID_MPEG2VIDEO || (i - segment.begin) % gop == 0;
            if (stills && onGrid && i + gop <= segment.end && currentReadable
                && std::all_of(m_frames.begin() + i + 1, m_frames.begin() + i + gop,
                    [&](const QString& name) { return name == m_frames[i]; })) {
                if (!closeEncoder() || !appendStillGop(m_frames[i], current.get(), i, &segment)) {
                    return segment;
                }
                i += gop;
                continue;
            }
            if (!video) {
                video = openVideoEncoder(m_settings, m_codec, m_globalHeader, m_encoderThreads, i,
                    &segment.error, i == segment.begin ? initialOccupancy : assumedOccupancy(m_settings));
                if (!video) {
                    return segment;
                }
            }
            av_frame_unref(sendFrame.get());
            if (av_frame_ref(sendFrame.get(), current.get()) < 0) {
                segment.error = QStringLiteral("out of memory");
                return segment;
            }
            sendFrame->pts = i;
            const int rc = avcodec_send_frame(video.get(), sendFrame.get());
            if (rc < 0) {
                segment.error = QStringLiteral("cannot encode the video: ") + AvErrorText(rc);
                return segment;
            }
            if (!drain()) {
                return segment;
            }
            ++i;
        }
        if (closeEncoder() && m_codec->id == AV_CODEC_ID_H264) {
            renumberDecodingTimes(&segment);
        }
        return segment;
    }

    // The H.264 encoder gives a run that is shorter than its picture delay
    // decoding times of its own reckoning, which can clash with the next
    // run's. Every run holds one packet per frame in decoding order and
    // reorders no further than the stream's delay, so packet k of the
    // segment is decoded at frame begin + k - delay, as in one long run.
    void renumberDecodingTimes(Segment* segment) const
    {
        for (size_t k = 0; k < segment->packets.size(); ++k) {
            segment->packets[k]->dts = segment->begin + int64_t(k) - m_reorderDelay;
        }
    }

    // A packet of its own size: the encoder's buffer is made for the largest
    // picture possible (megabytes), and many runs' packets wait at once.
    static PacketPtr ownCopy(const AVPacket* packet)
    {
        PacketPtr copy(av_packet_alloc());
        if (!copy || av_new_packet(copy.get(), packet->size) < 0
            || av_packet_copy_props(copy.get(), packet) < 0) {
            return nullptr;
        }
        if (packet->size > 0) {
            std::memcpy(copy->data, packet->data, size_t(packet->size));
        }
        return copy;
    }

    // Appends the GOP of `name`'s picture repeated, starting at frame
    // `start`: encoded once per picture (a GOP that stands alone: an intra
    // picture and pictures that take every block over from it) and then
    // copied, with its time stamps and its GOP time code moved to `start`.
    bool appendStillGop(const QString& name, const AVFrame* picture, int start, Segment* segment)
    {
        std::shared_ptr<const std::vector<PacketPtr>> gop = stillGop(name, picture, &segment->error);
        if (!gop) {
            return false;
        }
        for (size_t k = 0; k < gop->size(); ++k) {
            PacketPtr copy = ownCopy((*gop)[k].get());
            if (!copy) {
                segment->error = QStringLiteral("out of memory");
                return false;
            }
            if (copy->pts != AV_NOPTS_VALUE) {
                copy->pts += start;
            }
            if (copy->dts != AV_NOPTS_VALUE) {
                copy->dts += start;
            }
            if (k == 0 && m_codec->id == AV_CODEC_ID_MPEG2VIDEO) {
                setGopTimeCode(copy.get(), start);
            }
            segment->packets.push_back(std::move(copy));
        }
        return true;
    }

    std::shared_ptr<const std::vector<PacketPtr>> stillGop(
        const QString& name, const AVFrame* picture, QString* error)
    {
        {
            std::lock_guard guard(m_stillLock);
            for (const auto& [key, packets] : m_stills) {
                if (key == name) {
                    return packets;
                }
            }
        }
        CodecPtr video = openVideoEncoder(
            m_settings, m_codec, m_globalHeader, m_encoderThreads, 0, error, assumedOccupancy(m_settings));
        PacketPtr packet(av_packet_alloc());
        FramePtr frame(av_frame_alloc());
        if (!video || !packet || !frame) {
            if (error->isEmpty()) {
                *error = QStringLiteral("out of memory");
            }
            return nullptr;
        }
        auto packets = std::make_shared<std::vector<PacketPtr>>();
        const auto drain = [&]() {
            for (;;) {
                const int r = avcodec_receive_packet(video.get(), packet.get());
                if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) {
                    return true;
                }
                if (r < 0) {
                    *error = QStringLiteral("cannot encode the video: ") + AvErrorText(r);
                    return false;
                }
                PacketPtr copy = ownCopy(packet.get());
                av_packet_unref(packet.get());
                if (!copy) {
                    *error = QStringLiteral("out of memory");
                    return false;
                }
                packets->push_back(std::move(copy));
            }
        };
        for (int k = 0; k < m_settings.gop; ++k) {
            av_frame_unref(frame.get());
            if (av_frame_ref(frame.get(), picture) < 0) {
                *error = QStringLiteral("out of memory");
                return nullptr;
            }
            frame->pts = k;
            const int rc = avcodec_send_frame(video.get(), frame.get());
            if (rc < 0) {
                *error = QStringLiteral("cannot encode the video: ") + AvErrorText(rc);
                return nullptr;
            }
            if (!drain()) {
                return nullptr;
            }
        }
        const int rc = avcodec_send_frame(video.get(), nullptr);
        if ((rc < 0 && rc != AVERROR_EOF) || !drain()) {
            if (error->isEmpty()) {
                *error = QStringLiteral("cannot encode the video: ") + AvErrorText(rc);
            }
            return nullptr;
        }
        if (int(packets->size()) != m_settings.gop) {
            *error = QStringLiteral("cannot encode the video: a still GOP came out with %1 pictures")
                         .arg(packets->size());
            return nullptr;
        }
        std::lock_guard guard(m_stillLock);
        m_stills.emplace_back(name, packets);
        // The pictures come in show order: only the last few are asked for again.
        while (m_stills.size() > kStillsKept) {
            m_stills.pop_front();
        }
        return packets;
    }

    // Sets the time code of the packet's GOP header to frame `frame`
    // (non-drop, in whole frames per second, as the encoder counts).
    void setGopTimeCode(AVPacket* packet, int frame) const
    {
        const int fps = std::max(1, (m_settings.rate.num + m_settings.rate.den / 2) / m_settings.rate.den);
        const uint32_t code = (uint32_t(frame / (fps * 3600) % 24) << 19)
            | (uint32_t(frame / (fps * 60) % 60) << 13) | (1u << 12) | (uint32_t(frame / fps % 60) << 6)
            | uint32_t(frame % fps);
        for (int i = 0; i + 7 < packet->size; ++i) {
            uint8_t* p = packet->data + i;
            if (p[0] == 0 && p[1] == 0 && p[2] == 1 && p[3] == 0xB8) {
                const uint32_t old
                    = (uint32_t(p[4]) << 24) | (uint32_t(p[5]) << 16) | (uint32_t(p[6]) << 8) | p[7];
                const uint32_t bits = (code << 7) | (old & 0x7Fu);
                p[4] = uint8_t(bits >> 24);
                p[5] = uint8_t(bits >> 16);
                p[6] = uint8_t(bits >> 8);
                p[7] = uint8_t(bits);
                return;
            }
        }
    }

    static constexpr size_t kStillsKept = 16;
    std::mutex m_stillLock;
    std::deque<std::pair<QString, std::shared_ptr<const std::vector<PacketPtr>>>> m_stills;

    const VideoWriteSettings& m_settings;
    const AVCodec* const m_codec;
    const bool m_globalHeader;
    const QStringList& m_frames;
    const FrameConverter& m_converter;
    const std::vector<int> m_starts;
    const int m_count;
    const bool m_keepPictures; // a run may have to be encoded again for the decoder's buffer
    const int m_encoderThreads;
    const int m_reorderDelay; // pictures a decoder holds back for reordering
    OrderedWorkers<Segment> m_workers; // last: its threads use the members above
};

// The decoder's buffer of a stream with a maximum rate (MPEG-2's video
// buffer model for variable rates): it fills at most at the maximum rate up
// to its size; each picture is taken out whole at its time.
class VbvModel {
public:
    VbvModel(const VideoWriteSettings& settings, int initialOccupancy)
        : m_size(double(settings.bufferSize))
        , m_fill(settings.rate.num > 0 ? double(settings.maxRate) * settings.rate.den / settings.rate.num : 0)
        , m_fullness(
              initialOccupancy > 0 ? double(initialOccupancy) : m_size * 3 / 4) // the codec's assumption
        , m_active(settings.maxRate > 0 && settings.bufferSize > 0 && settings.rate.num > 0)
    {
    }

    double fullness() const { return m_fullness; }

    // Whether the pictures (one packet each, in decoding order) never empty it.
    bool fits(const std::vector<PacketPtr>& packets) const
    {
        double fullness = m_fullness;
        return !m_active || run(packets, fullness);
    }

    // Takes the pictures out (whether they fit or not).
    void take(const std::vector<PacketPtr>& packets)
    {
        if (m_active) {
            run(packets, m_fullness);
        }
    }

private:
    bool run(const std::vector<PacketPtr>& packets, double& fullness) const
    {
        bool fits = true;
        for (const PacketPtr& packet : packets) {
            const double bits = double(packet->size) * 8;
            fits = fits && bits <= fullness;
            fullness = std::min(m_size, std::max(0.0, fullness - bits) + m_fill);
        }
        return fits;
    }

    const double m_size;
    const double m_fill; // bits per picture at the maximum rate
    double m_fullness;
    const bool m_active;
};

} // namespace

QStringList SoundSources(const VideoWriteSettings& settings)
{
    if (!settings.audioSource.isEmpty()) {
        return { settings.audioSource };
    }
    return settings.audioSources;
}

struct SoundAhead::Impl {
    QStringList sources;
    QByteArray codec;
    int sampleRate = 0;
    int channels = 0;
    long long bitRate = 0;
    FrameRate rate;
    bool globalHeader = false;
    int leastFrames = 0;
    MusicReader reader;
    AudioEncoder encoder;
    std::unique_ptr<AudioPipeline> pipeline;
};

namespace {

bool muxerWantsGlobalHeader(const VideoWriteSettings& settings)
{
    const AVOutputFormat* format
        = av_guess_format(settings.muxer, QFile::encodeName(settings.path).constData(), nullptr);
    return format != nullptr && (format->flags & AVFMT_GLOBALHEADER) != 0;
}

// Opens the sound of `settings` into `impl`: false with the error text.
bool openSound(SoundAhead::Impl& impl, const VideoWriteSettings& settings, bool globalHeader, QString* error)
{
    impl.sources = SoundSources(settings);
    impl.codec = QByteArray(settings.audioCodec != nullptr ? settings.audioCodec : "");
    impl.sampleRate = settings.sampleRate;
    impl.channels = settings.channels;
    impl.bitRate = settings.audioBitRate;
    impl.rate = settings.rate;
    impl.globalHeader = globalHeader;
    if (!impl.encoder.open(settings.audioCodec, settings.sampleRate, settings.channels, settings.audioBitRate,
            globalHeader, error)) {
        return false;
    }
    if (!impl.reader.open(impl.sources, impl.encoder.context()->sample_fmt, settings.sampleRate,
            impl.encoder.context()->ch_layout, error)) {
        return false;
    }
    impl.pipeline
        = std::make_unique<AudioPipeline>(impl.reader, impl.encoder, settings.rate, settings.sampleRate);
    return true;
}

} // namespace

SoundAhead::SoundAhead(const VideoWriteSettings& settings, int leastFrames, std::stop_token stop)
    : m_impl(std::make_unique<Impl>())
{
    QuietLibavLog();
    QString error;
    m_impl->leastFrames = leastFrames;
    if (SoundSources(settings).isEmpty() || settings.audioCodec == nullptr
        || !openSound(*m_impl, settings, muxerWantsGlobalHeader(settings), &error)
        || !m_impl->pipeline->prepare(leastFrames, stop, &error)) {
        m_impl.reset(); // the writer reads the sound itself and reports what goes wrong
    }
}

SoundAhead::~SoundAhead() = default;

int SoundAhead::preparedFrames() const
{
    return m_impl ? m_impl->pipeline->preparedFrames() : 0;
}

std::unique_ptr<SoundAhead::Impl> SoundAhead::take(
    const VideoWriteSettings& settings, bool globalHeader, int frames)
{
    if (!m_impl || m_impl->sources != SoundSources(settings) || settings.audioCodec == nullptr
        || m_impl->codec != settings.audioCodec || m_impl->sampleRate != settings.sampleRate
        || m_impl->channels != settings.channels || m_impl->bitRate != settings.audioBitRate
        || m_impl->rate.num != settings.rate.num || m_impl->rate.den != settings.rate.den
        || m_impl->globalHeader != globalHeader || frames < m_impl->leastFrames) {
        return nullptr;
    }
    return std::move(m_impl);
}

bool WriteVideoFile(const VideoWriteSettings& settings, const QStringList& frames,
    const EncodeCallbacks& callbacks, std::stop_token stop, QString* error, bool* cancelled)
{
    *cancelled = false;
    QuietLibavLog();
    const auto fail = [&](const QString& text) {
        *error = text;
        return false;
    };
    if (frames.isEmpty()) {
        return fail(QStringLiteral("no frames to encode"));
    }
    Output out;
    const QByteArray name = QFile::encodeName(settings.path);
    int rc = avformat_alloc_output_context2(&out.context, nullptr, settings.muxer, name.constData());
    if (rc < 0 || out.context == nullptr) {
        return fail(QStringLiteral("cannot create %1: %2").arg(settings.path, AvErrorText(rc)));
    }
    const bool globalHeader = (out.context->oformat->flags & AVFMT_GLOBALHEADER) != 0;

    // Video encoder. Encoded in runs of GOPs, it only gives the stream its
    // parameters.
    const AVCodec* codec = avcodec_find_encoder_by_name(settings.videoCodec);
    if (codec == nullptr) {
        return fail(QStringLiteral("video encoder not available: ") + QLatin1String(settings.videoCodec));
    }
    const bool inSegments = settings.segmentGops > 0 && settings.gop > 0;
    out.video = openVideoEncoder(settings, codec, globalHeader, inSegments ? 1 : 0, 0, error).release();
    if (out.video == nullptr) {
        return false;
    }
    AVCodecContext* video = out.video;
    AVStream* videoStream = avformat_new_stream(out.context, nullptr);
    if (videoStream == nullptr || avcodec_parameters_from_context(videoStream->codecpar, video) < 0) {
        return fail(QStringLiteral("out of memory"));
    }
    videoStream->time_base = video->time_base;
    videoStream->avg_frame_rate = video->framerate;
    videoStream->sample_aspect_ratio = video->sample_aspect_ratio;

    // Sound, taken over from the sound encoded ahead when that suits.
    const int total = static_cast<int>(frames.size());
    std::unique_ptr<SoundAhead::Impl> sound;
    AudioEncoder* audio = nullptr;
    AVStream* audioStream = nullptr;
    if (!SoundSources(settings).isEmpty()) {
        if (settings.soundAhead != nullptr) {
            sound = settings.soundAhead->take(settings, globalHeader, total);
        }
        if (!sound) {
            sound = std::make_unique<SoundAhead::Impl>();
            if (!openSound(*sound, settings, globalHeader, error)) {
                return false;
            }
        }
        audio = &sound->encoder;
        audioStream = avformat_new_stream(out.context, nullptr);
        if (audioStream == nullptr
            || avcodec_parameters_from_context(audioStream->codecpar, audio->context()) < 0) {
            return fail(QStringLiteral("out of memory"));
        }
        audioStream->time_base = audio->context()->time_base;
    }

    rc = avio_open(&out.context->pb, name.constData(), AVIO_FLAG_WRITE);
    if (rc < 0) {
        return fail(QStringLiteral("cannot create %1: %2").arg(settings.path, AvErrorText(rc)));
    }
    out.ioOpen = true;
    AVDictionary* muxOptions = nullptr;
    if (settings.packetSize > 0) {
        av_dict_set_int(&muxOptions, "packetsize", settings.packetSize, 0);
    }
    if (settings.muxRate > 0) {
        av_dict_set_int(&muxOptions, "muxrate", settings.muxRate, 0);
    }
    if (settings.preloadMicroseconds > 0) {
        av_dict_set_int(&muxOptions, "preload", settings.preloadMicroseconds, 0);
    }
    rc = avformat_write_header(out.context, &muxOptions);
    av_dict_free(&muxOptions);
    if (rc < 0) {
        return fail(QStringLiteral("cannot write %1: %2").arg(settings.path, AvErrorText(rc)));
    }

    const AVRational videoBase = video->time_base;
    const auto writeVideo = [&](AVPacket* packet, QString* e) {
        av_packet_rescale_ts(packet, videoBase, videoStream->time_base);
        packet->stream_index = videoStream->index;
        const int w = av_interleaved_write_frame(out.context, packet);
        if (w < 0) {
            *e = QStringLiteral("cannot write %1: %2").arg(settings.path, AvErrorText(w));
            return false;
        }
        return true;
    };
    const AudioEncoder::PacketWriter writeAudio = [&](AVPacket* packet, QString* e) {
        av_packet_rescale_ts(packet, audio->context()->time_base, audioStream->time_base);
        packet->stream_index = audioStream->index;
        const int w = av_interleaved_write_frame(out.context, packet);
        if (w < 0) {
            *e = QStringLiteral("cannot write %1: %2").arg(settings.path, AvErrorText(w));
            return false;
        }
        return true;
    };
    PacketPtr packet(av_packet_alloc());
    FramePtr sendFrame(av_frame_alloc());
    if (!packet || !sendFrame) {
        return fail(QStringLiteral("out of memory"));
    }
    const auto drainVideo = [&]() {
        for (;;) {
            const int r = avcodec_receive_packet(video, packet.get());
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) {
                return true;
            }
            if (r < 0) {
                return fail(QStringLiteral("cannot encode the video: ") + AvErrorText(r));
            }
            const bool ok = writeVideo(packet.get(), error);
            av_packet_unref(packet.get());
            if (!ok) {
                return false;
            }
        }
    };

    // The sound ends with the last frame; it is encoded on its own thread.
    AudioPipeline* soundSteps = nullptr;
    if (sound) {
        soundSteps = sound->pipeline.get();
        soundSteps->start(total);
    }
    // The lines of frame i, in frame order whichever way it is encoded.
    const auto announce = [&](int i) {
        if (callbacks.memo) {
            callbacks.memo(
                settings.frameMemo ? settings.frameMemo(i + 1, total) : readFrameText(i + 1, total));
        }
        if (callbacks.log && settings.frameLog) {
            callbacks.log(settings.frameLog(frames[i]));
        }
    };
    const auto reportUnreadable = [&](int i) {
        if (callbacks.errorLog) {
            callbacks.errorLog(
                QStringLiteral("LoadFileException(DVDForm.FIAReadFrameCanvas-0): ") + frames[i]);
        }
    };

    const FrameConverter converter(video->width, video->height, video->pix_fmt, settings.frameStream);
    const int cores = usableCoreCount();
    if (inSegments) {
        SegmentEncoder segments(settings, codec, globalHeader, frames, converter,
            settings.segmentGops * settings.gop, cores, out.video->has_b_frames);
        // The decoder's buffer as the runs written so far leave it: filled at
        // most at the maximum rate, emptied by each picture. A run that would
        // empty it (it assumed a fuller buffer than the run before left) is
        // encoded again for the buffer it really gets.
        VbvModel buffer(settings, out.video->rc_initial_buffer_occupancy);
        for (int s = 0; s < segments.count(); ++s) {
            if (stop.stop_requested()) {
                *cancelled = true;
                return false;
            }
            SegmentEncoder::Segment segment = segments.take(s);
            if (segment.stopped) {
                *cancelled = true;
                return false;
            }
            if (!segment.error.isEmpty()) {
                return fail(segment.error);
            }
            if (!buffer.fits(segment.packets)) {
                SegmentEncoder::Segment again = segments.reencode(s, segment, int(buffer.fullness()));
                if (!again.error.isEmpty()) {
                    return fail(again.error);
                }
                again.unreadable = std::move(segment.unreadable);
                segment = std::move(again);
            }
            segment.pictures.clear();
            buffer.take(segment.packets);
            size_t next = 0;
            size_t nextUnreadable = 0;
            for (int i = segment.begin; i < segment.end; ++i) {
                if (stop.stop_requested()) {
                    *cancelled = true;
                    return false;
                }
                announce(i);
                if (nextUnreadable < segment.unreadable.size() && segment.unreadable[nextUnreadable] == i) {
                    reportUnreadable(i);
                    ++nextUnreadable;
                }
                while (next < segment.packets.size() && segment.packets[next]->dts <= i) {
                    if (!writeVideo(segment.packets[next++].get(), error)) {
                        return false;
                    }
                }
                if (soundSteps != nullptr && !soundSteps->collect(i, writeAudio, error)) {
                    return false;
                }
                if (callbacks.progress) {
                    callbacks.progress(i + 1, total);
                }
            }
            while (next < segment.packets.size()) {
                if (!writeVideo(segment.packets[next++].get(), error)) {
                    return false;
                }
            }
        }
    } else {
        // The distinct frame files in order, read ahead on worker threads.
        QStringList distinct;
        for (int i = 0; i < total; ++i) {
            if (i == 0 || frames[i] != frames[i - 1]) {
                distinct.append(frames[i]);
            }
        }
        FramePipeline pictures(distinct, converter, std::clamp(cores / 4, 1, 2));
        FramePtr current;
        int nextPicture = 0;
        for (int i = 0; i < total; ++i) {
            if (stop.stop_requested()) {
                *cancelled = true;
                return false;
            }
            announce(i);
            if (i == 0 || frames[i] != frames[i - 1]) {
                Picture picture = pictures.take(nextPicture++);
                if (picture.stopped) {
                    *cancelled = true;
                    return false;
                }
                if (!picture.error.isEmpty()) {
                    return fail(picture.error);
                }
                if (picture.frame) {
                    current = std::move(picture.frame);
                } else {
                    reportUnreadable(i);
                    // The frame stays as it was; a first frame that cannot be read is black.
                    if (!current) {
                        current.reset(blackFrame(video->width, video->height, video->pix_fmt));
                        if (!current) {
                            return fail(QStringLiteral("out of memory"));
                        }
                    }
                }
            }
            av_frame_unref(sendFrame.get());
            if (av_frame_ref(sendFrame.get(), current.get()) < 0) {
                return fail(QStringLiteral("out of memory"));
            }
            sendFrame->pts = i;
            rc = avcodec_send_frame(video, sendFrame.get());
            if (rc < 0) {
                return fail(QStringLiteral("cannot encode the video: ") + AvErrorText(rc));
            }
            if (!drainVideo()) {
                return false;
            }
            if (soundSteps != nullptr && !soundSteps->collect(i, writeAudio, error)) {
                return false;
            }
            if (callbacks.progress) {
                callbacks.progress(i + 1, total);
            }
        }
        rc = avcodec_send_frame(video, nullptr);
        if (rc < 0 && rc != AVERROR_EOF) {
            return fail(QStringLiteral("cannot encode the video: ") + AvErrorText(rc));
        }
        if (!drainVideo()) {
            return false;
        }
    }
    if (soundSteps != nullptr && !soundSteps->collect(total, writeAudio, error)) {
        return false;
    }
    rc = av_write_trailer(out.context);
    if (rc < 0) {
        return fail(QStringLiteral("cannot write %1: %2").arg(settings.path, AvErrorText(rc)));
    }
    rc = avio_closep(&out.context->pb);
    out.ioOpen = false;
    if (rc < 0) {
        return fail(QStringLiteral("cannot write %1: %2").arg(settings.path, AvErrorText(rc)));
    }
    return true;
}

} // namespace vx
