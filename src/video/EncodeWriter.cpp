#include "video/EncodeWriter.h"

#include "common/FileError.h"
#include "common/Language.h"
#include "platform/JpegIO.h"
#include "video/EncodeAudio.h"

#include <QFile>
#include <QImage>

#include <cmath>
#include <memory>

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace vx {

namespace {

// Keeps the converted picture of the last frame file, so that a key frame
// repeated hundreds of times is read and converted once.
class FrameSource {
public:
    FrameSource(int width, int height, AVPixelFormat format)
        : m_width(width)
        , m_height(height)
        , m_format(format)
    {
    }
    ~FrameSource()
    {
        sws_freeContext(m_scaler);
        av_frame_free(&m_frame);
    }

    // The frame for `path`; nullptr only on a fatal error (*error set).
    const AVFrame* frameFor(const QString& path, const EncodeCallbacks& callbacks, QString* error)
    {
        if (m_frame != nullptr && path == m_lastFile) {
            return m_frame;
        }
        m_lastFile = path;
        QImage image;
        try {
            image = decodeJpeg(path);
        } catch (const std::exception&) {
            image = QImage(path); // not a JPEG after all? Let Qt try.
        }
        if (image.isNull()) {
            if (callbacks.errorLog) {
                callbacks.errorLog(
                    QStringLiteral("LoadFileException(DVDForm.FIAReadFrameCanvas-0): ") + path);
            }
            // The frame stays as it was; a first frame that cannot be read is black.
            return m_frame != nullptr ? m_frame : blackFrame(error);
        }
        if (image.format() != QImage::Format_RGB32) {
            image = image.convertToFormat(QImage::Format_RGB32);
        }
        if (!allocate(error)) {
            return nullptr;
        }
        m_scaler = sws_getCachedContext(m_scaler, image.width(), image.height(), AV_PIX_FMT_RGB32, m_width,
            m_height, m_format, SWS_BICUBIC, nullptr, nullptr, nullptr);
        if (m_scaler == nullptr) {
            *error = QStringLiteral("cannot convert the frame pictures");
            return nullptr;
        }
        const uint8_t* source[1] = { image.constBits() };
        const int sourceStride[1] = { static_cast<int>(image.bytesPerLine()) };
        sws_scale(m_scaler, source, sourceStride, 0, image.height(), m_frame->data, m_frame->linesize);
        return m_frame;
    }

private:
    // A fresh buffer per picture: frames already handed to the encoder may
    // still hold a reference to the previous one.
    bool allocate(QString* error)
    {
        av_frame_free(&m_frame);
        m_frame = av_frame_alloc();
        if (m_frame == nullptr) {
            *error = QStringLiteral("out of memory");
            return false;
        }
        m_frame->format = m_format;
        m_frame->width = m_width;
        m_frame->height = m_height;
        if (av_frame_get_buffer(m_frame, 0) < 0) {
            *error = QStringLiteral("out of memory");
            return false;
        }
        return true;
    }

    const AVFrame* blackFrame(QString* error)
    {
        if (!allocate(error)) {
            return nullptr;
        }
        ptrdiff_t lines[4] = {};
        for (int i = 0; i < 4; ++i) {
            lines[i] = m_frame->linesize[i];
        }
        av_image_fill_black(m_frame->data, lines, m_format, AVCOL_RANGE_MPEG, m_width, m_height);
        return m_frame;
    }

    int m_width;
    int m_height;
    AVPixelFormat m_format;
    SwsContext* m_scaler = nullptr;
    AVFrame* m_frame = nullptr;
    QString m_lastFile;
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

    // The sound ends with the last frame.
    const int total = static_cast<int>(frames.size());
    const auto samplesUntilFrame = [&](long long frameCount) {
        return frameCount * settings.sampleRate * settings.rate.den / settings.rate.num;
    };
    const long long audioLimit = audio ? samplesUntilFrame(total) : 0;
    bool audioEnded = false;
    const auto feedAudio = [&](long long wanted, bool final) {
        wanted = std::min(wanted, audioLimit);
        while (!audioEnded && audio->samplesSent() + av_audio_fifo_size(audio->fifo()) < wanted) {
            const int got = reader.readInto(audio->fifo(), error);
            if (got < 0) {
                return false;
            }
            audioEnded = got == 0;
        }
        // Whole frames up to the limit; the rest only at the end.
        const long long allowed = audioLimit - audio->samplesSent();
        const int available = av_audio_fifo_size(audio->fifo());
        if (final && available > allowed) {
            // Keep only what fits under the limit: read it out and write it back.
            const int keep = static_cast<int>(std::max<long long>(0, allowed));
            uint8_t** buffer = nullptr;
            if (keep > 0
                && av_samples_alloc_array_and_samples(&buffer, nullptr,
                       audio->context()->ch_layout.nb_channels, keep, audio->context()->sample_fmt, 0)
                    < 0) {
                return fail(QStringLiteral("out of memory"));
            }
            if (keep > 0) {
                av_audio_fifo_read(audio->fifo(), reinterpret_cast<void**>(buffer), keep);
            }
            av_audio_fifo_reset(audio->fifo());
            if (keep > 0) {
                av_audio_fifo_write(audio->fifo(), reinterpret_cast<void**>(buffer), keep);
                av_freep(&buffer[0]);
                av_freep(&buffer);
            }
        }
        if (!final && audio->samplesSent() + av_audio_fifo_size(audio->fifo()) > audioLimit) {
            return true; // the frame crossing the limit waits for the end
        }
        return audio->encode(final, writeAudio, error);
    };

    FrameSource source(video->width, video->height, video->pix_fmt);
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
        const AVFrame* picture = source.frameFor(frames[i], callbacks, error);
        if (picture == nullptr) {
            return false;
        }
        av_frame_unref(sendFrame.get());
        if (av_frame_ref(sendFrame.get(), picture) < 0) {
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
        if (audio && !feedAudio(samplesUntilFrame(i + 1), false)) {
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
    if (audio && !feedAudio(audioLimit, true)) {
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
