#include "video/EncodeWriter.h"

#include "common/FileError.h"
#include "common/Language.h"
#include "platform/JpegIO.h"
#include "video/EncodeAudio.h"

#include <QFile>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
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
};

// Reads and converts the distinct frame files (a key frame repeated
// hundreds of times is read once) on worker threads, a few pictures ahead
// of the encoder, and hands them out in order.
class FramePipeline {
public:
    FramePipeline(QStringList files, int width, int height, AVPixelFormat format, int threads)
        : m_files(std::move(files))
        , m_width(width)
        , m_height(height)
        , m_format(format)
        , m_results(size_t(m_files.size()))
        , m_ready(size_t(m_files.size()), 0)
    {
        m_bufferSize = av_image_get_buffer_size(format, width, height, kFrameAlign);
        if (m_bufferSize > 0) {
            m_pool = av_buffer_pool_init(size_t(m_bufferSize), nullptr);
        }
        for (int v = 0; v < 256; ++v) {
            m_lumaRange[v] = uint8_t(16 + (v * 219 + 127) / 255);
            m_chromaRange[v] = uint8_t(128 + int(std::nearbyint((v - 128) * 224 / 255.0)));
        }
        threads = std::clamp(threads, 1, std::max(1, int(m_files.size())));
        m_window = 2 * threads + 2;
        for (int t = 0; t < threads; ++t) {
            m_threads.emplace_back([this] { work(); });
        }
    }
    FramePipeline(const FramePipeline&) = delete;
    FramePipeline& operator=(const FramePipeline&) = delete;
    ~FramePipeline()
    {
        {
            std::lock_guard guard(m_lock);
            m_quit = true;
        }
        m_changed.notify_all();
        for (std::thread& thread : m_threads) {
            thread.join();
        }
        // Buffers still held elsewhere go when their last reference does.
        av_buffer_pool_uninit(&m_pool);
    }

    // Picture k (in the order of the files), waiting for it when needed.
    Picture take(int k)
    {
        std::unique_lock guard(m_lock);
        m_changed.wait(guard, [&] { return m_ready[size_t(k)] != 0; });
        Picture picture = std::move(m_results[size_t(k)]);
        m_taken = k + 1;
        guard.unlock();
        m_changed.notify_all();
        return picture;
    }

private:
    void work()
    {
        SwsContext* scaler = nullptr;
        tjhandle tj = tjInitDecompress();
        for (;;) {
            int k = 0;
            {
                std::unique_lock guard(m_lock);
                m_changed.wait(guard,
                    [&] { return m_quit || m_next >= int(m_files.size()) || m_next < m_taken + m_window; });
                if (m_quit || m_next >= int(m_files.size())) {
                    break;
                }
                k = m_next++;
            }
            Picture picture = convert(m_files[k], &scaler, tj);
            {
                std::lock_guard guard(m_lock);
                m_results[size_t(k)] = std::move(picture);
                m_ready[size_t(k)] = 1;
            }
            m_changed.notify_all();
        }
        sws_freeContext(scaler);
        if (tj != nullptr) {
            tjDestroy(tj);
        }
    }

    // A frame whose buffer comes from the pipeline's pool, so that the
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

    Picture convert(const QString& path, SwsContext** scaler, tjhandle tj) const
    {
        Picture picture;
        if (decodeToYuv(path, tj, &picture)) {
            return picture;
        }
        QImage image;
        try {
            image = decodeJpeg(path);
        } catch (const std::exception&) {
            image = QImage(path); // not a JPEG after all? Let Qt try.
        }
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
        *scaler = sws_getCachedContext(*scaler, image.width(), image.height(), AV_PIX_FMT_RGB32, m_width,
            m_height, m_format, SWS_BICUBIC, nullptr, nullptr, nullptr);
        if (*scaler == nullptr) {
            picture.frame.reset();
            picture.error = QStringLiteral("cannot convert the frame pictures");
            return picture;
        }
        const uint8_t* source[1] = { image.constBits() };
        const int sourceStride[1] = { static_cast<int>(image.bytesPerLine()) };
        sws_scale(
            *scaler, source, sourceStride, 0, image.height(), picture.frame->data, picture.frame->linesize);
        return picture;
    }

    static constexpr int kFrameAlign = 64;

    const QStringList m_files;
    const int m_width;
    const int m_height;
    const AVPixelFormat m_format;
    int m_bufferSize = 0;
    AVBufferPool* m_pool = nullptr;
    uint8_t m_lumaRange[256] = {};
    uint8_t m_chromaRange[256] = {};
    std::vector<Picture> m_results;
    std::vector<char> m_ready;
    int m_window = 4;
    int m_next = 0;
    int m_taken = 0;
    bool m_quit = false;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<std::thread> m_threads;
};

// Encodes the sound on its own thread while the video is encoded. The
// encoder gets exactly the samples it would get between the video frames
// of a serial run: step s (0 <= s < frames) feeds the sound up to the end
// of frame s, the last step feeds the rest up to the video's end and
// flushes. The packets of each step are handed to the writing thread,
// which asks for them after the frame of the same step.
class AudioPipeline {
public:
    AudioPipeline(AudioReader& reader, AudioEncoder& encoder, int frames, FrameRate rate, int sampleRate)
        : m_reader(reader)
        , m_encoder(encoder)
        , m_frames(frames)
        , m_rate(rate)
        , m_sampleRate(sampleRate)
        , m_limit(samplesUntilFrame(frames))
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

    void start()
    {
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
        for (int step = 0; step <= m_frames && ok; ++step) {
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

    static constexpr size_t kMaxQueued = 512;

    AudioReader& m_reader;
    AudioEncoder& m_encoder;
    const int m_frames;
    const FrameRate m_rate;
    const int m_sampleRate;
    const long long m_limit;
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

} // namespace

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

    // Video encoder.
    const AVCodec* codec = avcodec_find_encoder_by_name(settings.videoCodec);
    if (codec == nullptr) {
        return fail(QStringLiteral("video encoder not available: ") + QLatin1String(settings.videoCodec));
    }
    out.video = avcodec_alloc_context3(codec);
    if (out.video == nullptr) {
        return fail(QStringLiteral("out of memory"));
    }
    AVCodecContext* video = out.video;
    video->width = settings.width;
    video->height = settings.height;
    video->time_base = AVRational { settings.rate.den, settings.rate.num };
    video->framerate = AVRational { settings.rate.num, settings.rate.den };
    video->pix_fmt = settings.pixelFormat >= 0 ? static_cast<AVPixelFormat>(settings.pixelFormat)
        : codec->pix_fmts != nullptr           ? codec->pix_fmts[0]
                                               : AV_PIX_FMT_YUV420P;
    video->sample_aspect_ratio = AVRational { 1, 1 };
    if (settings.bitRate > 0) {
        video->bit_rate = settings.bitRate;
    }
    video->rc_max_rate = settings.maxRate;
    video->rc_min_rate = settings.minRate;
    video->rc_buffer_size = settings.bufferSize;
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
    // As many encoding threads as the codec can use on this machine (the
    // ffmpeg program's default too).
    video->thread_count = 0;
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
    rc = avcodec_open2(video, codec, &codecOptions);
    av_dict_free(&codecOptions);
    if (rc < 0) {
        return fail(QStringLiteral("cannot open the video encoder %1: %2")
                        .arg(QLatin1String(settings.videoCodec), AvErrorText(rc)));
    }
    AVStream* videoStream = avformat_new_stream(out.context, nullptr);
    if (videoStream == nullptr || avcodec_parameters_from_context(videoStream->codecpar, video) < 0) {
        return fail(QStringLiteral("out of memory"));
    }
    videoStream->time_base = video->time_base;
    videoStream->avg_frame_rate = video->framerate;

    // Sound.
    std::unique_ptr<AudioEncoder> audio;
    AudioReader reader;
    AVStream* audioStream = nullptr;
    if (!settings.audioSource.isEmpty()) {
        audio = std::make_unique<AudioEncoder>();
        if (!audio->open(settings.audioCodec, settings.sampleRate, settings.channels, settings.audioBitRate,
                globalHeader, error)) {
            return false;
        }
        if (!reader.open(settings.audioSource, audio->context()->sample_fmt, settings.sampleRate,
                audio->context()->ch_layout, error)) {
            return false;
        }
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
    std::unique_ptr<AVPacket, void (*)(AVPacket*)> packet(
        av_packet_alloc(), [](AVPacket* p) { av_packet_free(&p); });
    std::unique_ptr<AVFrame, void (*)(AVFrame*)> sendFrame(
        av_frame_alloc(), [](AVFrame* f) { av_frame_free(&f); });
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
    const int total = static_cast<int>(frames.size());
    std::unique_ptr<AudioPipeline> sound;
    if (audio) {
        sound = std::make_unique<AudioPipeline>(reader, *audio, total, settings.rate, settings.sampleRate);
        sound->start();
    }

    // The distinct frame files in order, read ahead on worker threads.
    QStringList distinct;
    for (int i = 0; i < total; ++i) {
        if (i == 0 || frames[i] != frames[i - 1]) {
            distinct.append(frames[i]);
        }
    }
    const int readers = std::clamp(int(std::thread::hardware_concurrency()) / 4, 1, 2);
    FramePipeline pictures(distinct, video->width, video->height, video->pix_fmt, readers);
    FramePtr current;
    int nextPicture = 0;
    for (int i = 0; i < total; ++i) {
        if (stop.stop_requested()) {
            *cancelled = true;
            return false;
        }
        if (callbacks.memo) {
            callbacks.memo(
                settings.frameMemo ? settings.frameMemo(i + 1, total) : readFrameText(i + 1, total));
        }
        if (callbacks.log && settings.frameLog) {
            callbacks.log(settings.frameLog(frames[i]));
        }
        if (i == 0 || frames[i] != frames[i - 1]) {
            Picture picture = pictures.take(nextPicture++);
            if (!picture.error.isEmpty()) {
                return fail(picture.error);
            }
            if (picture.frame) {
                current = std::move(picture.frame);
            } else {
                if (callbacks.errorLog) {
                    callbacks.errorLog(
                        QStringLiteral("LoadFileException(DVDForm.FIAReadFrameCanvas-0): ") + frames[i]);
                }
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
        if (sound && !sound->collect(i, writeAudio, error)) {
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
    if (sound && !sound->collect(total, writeAudio, error)) {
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
