/*
 * Decodes sound files into an encoder's format and turns the collected samples into packets. A
 * read takes one decoded frame, passes it through the resampler and appends the result to a FIFO;
 * the music list chains such reads over its files. The encoder owns the FIFO, which is created in
 * its own sample format, so a reader has to be opened with that same format, rate and layout.
 * Callers alternate between reading into the FIFO and encoding its whole frames, and finish with
 * one final encode that empties the FIFO and flushes the encoder.
 */
#include "video/EncodeAudio.h"

#include "video/EncoderStep.h"

#include <QFile>

#include <algorithm>
#include <mutex>

extern "C" {
#include <libavutil/opt.h>
#include <libavutil/samplefmt.h>
}

namespace vx {

QString AvErrorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}

void QuietLibavLog()
{
    // Static, so that every thread shares the one flag; call_once lets the first caller set the
    // level while concurrent callers wait for it.
    static std::once_flag quiet;
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_ERROR); });
}

AudioReader::~AudioReader()
{
    close();
}

// Can be called at any time and more than once: the libav free functions used here accept null and
// reset the pointers they are given. The stream index and both end flags go back to their starting
// values too, since open() relies on this to reuse a reader for another file.
void AudioReader::close()
{
    swr_free(&m_resampler);
    avcodec_free_context(&m_decoder);
    avformat_close_input(&m_input);
    av_packet_free(&m_packet);
    av_frame_free(&m_frame);
    av_channel_layout_uninit(&m_layout);
    m_stream = -1;
    m_draining = false;
    m_ended = false;
}

// On failure the object may stay half open; the next open(), close() or the destructor releases
// what was made. No resampler is built here, only its target format is stored, because the input
// side is not known until a frame has been decoded. `error` is written without a check, so it must
// not be null.
bool AudioReader::open(
    const QString& path, AVSampleFormat format, int sampleRate, const AVChannelLayout& layout, QString* error)
{
    close();
    const QByteArray name = QFile::encodeName(path);
    int rc = avformat_open_input(&m_input, name.constData(), nullptr, nullptr);
    if (rc < 0) {
        *error = path + QStringLiteral(": ") + AvErrorText(rc);
        return false;
    }
    rc = avformat_find_stream_info(m_input, nullptr);
    if (rc < 0) {
        *error = path + QStringLiteral(": ") + AvErrorText(rc);
        return false;
    }
    const AVCodec* codec = nullptr;
    m_stream = av_find_best_stream(m_input, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (m_stream < 0 || codec == nullptr) {
        *error = path + QStringLiteral(": no audio stream");
        return false;
    }
    m_decoder = avcodec_alloc_context3(codec);
    if (m_decoder == nullptr
        || avcodec_parameters_to_context(m_decoder, m_input->streams[m_stream]->codecpar) < 0) {
        *error = path + QStringLiteral(": cannot prepare the audio decoder");
        return false;
    }
    rc = avcodec_open2(m_decoder, codec, nullptr);
    if (rc < 0) {
        *error = path + QStringLiteral(": ") + AvErrorText(rc);
        return false;
    }
    m_packet = av_packet_alloc();
    m_frame = av_frame_alloc();
    m_format = format;
    m_sampleRate = sampleRate;
    av_channel_layout_copy(&m_layout, &layout);
    return m_packet != nullptr && m_frame != nullptr;
}

// The converter is made for the first decoded frame, so that it follows the
// frame's real layout (some files only tell the channel count).
bool AudioReader::convertInto(const AVFrame* frame, AVAudioFifo* fifo, QString* error)
{
    if (m_resampler == nullptr && frame != nullptr) {
        AVChannelLayout inLayout {};
        if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || frame->ch_layout.nb_channels == 0) {
            // An unspecified layout with 2 channels becomes stereo; a count of 0 is raised to 1
            // and so becomes mono.
            av_channel_layout_default(&inLayout, std::max(1, frame->ch_layout.nb_channels));
        } else {
            av_channel_layout_copy(&inLayout, &frame->ch_layout);
        }
        const int rc = swr_alloc_set_opts2(&m_resampler, &m_layout, m_format, m_sampleRate, &inLayout,
            static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0, nullptr);
        // The resampler keeps its own copy of the layout, so the local one is released before the
        // result is looked at, which covers the failure path as well.
        av_channel_layout_uninit(&inLayout);
        if (rc < 0 || swr_init(m_resampler) < 0) {
            *error = QStringLiteral("cannot convert the sound: ") + AvErrorText(rc);
            return false;
        }
    }
    if (m_resampler == nullptr) {
        return true; // nothing decoded at all
    }
    const int inSamples = frame != nullptr ? frame->nb_samples : 0;
    // An upper bound that includes samples the resampler still holds from earlier calls, so the
    // buffer is large enough for the delayed ones too. With a null frame the input count is 0 and
    // only those held samples come out.
    const int outMax = swr_get_out_samples(m_resampler, inSamples);
    if (outMax <= 0) {
        return true;
    }
    uint8_t** buffer = nullptr;
    if (av_samples_alloc_array_and_samples(&buffer, nullptr, m_layout.nb_channels, outMax, m_format, 0) < 0) {
        *error = QStringLiteral("out of memory");
        return false;
    }
    const int got = swr_convert(m_resampler, buffer, outMax,
        frame != nullptr ? const_cast<const uint8_t**>(frame->extended_data) : nullptr, inSamples);
    bool ok = got >= 0;
    if (!ok) {
        *error = QStringLiteral("cannot convert the sound: ") + AvErrorText(got);
    } else if (got > 0 && av_audio_fifo_write(fifo, reinterpret_cast<void**>(buffer), got) < got) {
        *error = QStringLiteral("out of memory");
        ok = false;
    }
    // Two allocations: buffer[0] is the single block holding the samples of all channels, `buffer`
    // the array of plane pointers. The block has to go first, as it is reached through the array.
    av_freep(&buffer[0]);
    av_freep(&buffer);
    return ok;
}

// One call delivers at most one decoded frame. A 1152-sample frame at 44100 Hz gives about 1254
// samples at 48000 Hz, and fewer at first while the resampler fills its delay. A return of 0 can
// still have added samples, because the resampler is flushed in that same call, so the caller
// should look at the FIFO once more after the end.
int AudioReader::readInto(AVAudioFifo* fifo, QString* error)
{
    if (m_ended) {
        return 0;
    }
    // Frames still waiting in the decoder come first.
    for (;;) {
        const int rc = avcodec_receive_frame(m_decoder, m_frame);
        if (rc == 0) {
            const bool ok = convertInto(m_frame, fifo, error);
            av_frame_unref(m_frame);
            return ok ? 1 : -1;
        }
        if (rc == AVERROR_EOF) {
            // Set before the flush, so that later calls return 0 at once and the resampler is not
            // drained twice.
            m_ended = true;
            // Flush the converter's delayed samples.
            if (m_resampler != nullptr && !convertInto(nullptr, fifo, error)) {
                return -1;
            }
            return 0;
        }
        // EAGAIN means that the decoder has given out all it can and wants input; any other code
        // left at this point is a real error.
        if (rc != AVERROR(EAGAIN)) {
            *error = QStringLiteral("cannot decode the sound: ") + AvErrorText(rc);
            return -1;
        }
        if (m_draining) {
            m_ended = true;
            return 0;
        }
        // Feed the decoder the next packet of our stream.
        for (;;) {
            const int read = av_read_frame(m_input, m_packet);
            if (read < 0) {
                // Every negative read result starts the drain, not just the end of the file. The
                // null packet tells the decoder that no more input follows; the outer loop then
                // collects the frames it still holds until it reports AVERROR_EOF.
                m_draining = true;
                avcodec_send_packet(m_decoder, nullptr);
                break;
            }
            if (m_packet->stream_index != m_stream) {
                // Packets of other streams, such as a cover picture, are released here because
                // av_read_frame hands over a new reference each time.
                av_packet_unref(m_packet);
                continue;
            }
            const int sent = avcodec_send_packet(m_decoder, m_packet);
            av_packet_unref(m_packet);
            // A damaged packet is skipped; the decoder goes on with the next.
            if (sent < 0 && sent != AVERROR(EAGAIN) && sent != AVERROR_INVALIDDATA) {
                *error = QStringLiteral("cannot decode the sound: ") + AvErrorText(sent);
                return -1;
            }
            break;
        }
    }
}

bool MusicReader::open(const QStringList& paths, AVSampleFormat format, int sampleRate,
    const AVChannelLayout& layout, QString* error)
{
    m_paths = paths;
    m_format = format;
    m_sampleRate = sampleRate;
    // The copy is the reader's own, needed long after this call: each later file is opened with
    // it. The caller may release its layout as soon as open() returns.
    av_channel_layout_uninit(&m_layout);
    av_channel_layout_copy(&m_layout, &layout);
    m_current = 0;
    if (m_paths.isEmpty()) {
        *error = QStringLiteral("no music files");
        return false;
    }
    m_started = 0;
    return m_reader.open(m_paths.first(), m_format, m_sampleRate, m_layout, error);
}

// Moves to the next file inside the same call, so 0 means the end of the whole list. The finished
// file's last resampled samples are already in the FIFO when the next one opens, which keeps the
// files in order and without a gap.
int MusicReader::readInto(AVAudioFifo* fifo, QString* error)
{
    for (;;) {
        if (m_current < 0 || m_current >= m_paths.size()) {
            return 0;
        }
        const int got = m_reader.readInto(fifo, error);
        if (got < 0) {
            *error = m_paths[m_current] + QStringLiteral(": ") + *error;
            return -1;
        }
        if (got > 0) {
            return 1;
        }
        // This file has ended: the next one follows without a gap.
        if (++m_current >= m_paths.size()) {
            m_reader.close();
            return 0;
        }
        // Published before the file is opened, so another thread sees the new index even if the
        // opening then fails.
        m_started = m_current;
        if (!m_reader.open(m_paths[m_current], m_format, m_sampleRate, m_layout, error)) {
            return -1;
        }
    }
}

// No sound is decoded: opening finds the stream and starts the decoder, and the resampler is not
// made without a frame. The output format passed below therefore has no influence on the result. A
// stop is noticed between files, not within one.
bool CheckMusicFiles(const QStringList& paths, QString* error,
    const std::function<void(int index)>& fileStarted, std::stop_token stop)
{
    QuietLibavLog();
    if (paths.isEmpty()) {
        *error = QStringLiteral("no music files");
        return false;
    }
    AVChannelLayout stereo {};
    av_channel_layout_default(&stereo, 2);
    for (int i = 0; i < paths.size(); ++i) {
        if (stop.stop_requested()) {
            error->clear();
            return false;
        }
        if (fileStarted) {
            fileStarted(i);
        }
        // Made anew for each turn, so one file is closed before the next is opened.
        AudioReader reader;
        if (!reader.open(paths[i], AV_SAMPLE_FMT_S16, 44100, stereo, error)) {
            av_channel_layout_uninit(&stereo);
            return false;
        }
    }
    av_channel_layout_uninit(&stereo);
    return true;
}

AudioEncoder::~AudioEncoder()
{
    avcodec_free_context(&m_encoder);
    if (m_fifo != nullptr) {
        av_audio_fifo_free(m_fifo);
    }
    av_frame_free(&m_frame);
    av_packet_free(&m_packet);
}

bool AudioEncoder::open(
    const char* codecName, int sampleRate, int channels, long long bitRate, bool globalHeader, QString* error)
{
    const AVCodec* codec = avcodec_find_encoder_by_name(codecName);
    if (codec == nullptr) {
        *error = QStringLiteral("audio encoder not available: ") + QLatin1String(codecName);
        return false;
    }
    m_encoder = avcodec_alloc_context3(codec);
    if (m_encoder == nullptr) {
        *error = QStringLiteral("out of memory");
        return false;
    }
    m_encoder->sample_fmt = codec->sample_fmts != nullptr ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
    // Planar float where the encoder offers it: no precision lost in the conversion.
    for (const AVSampleFormat* f = codec->sample_fmts; f != nullptr && *f != AV_SAMPLE_FMT_NONE; ++f) {
        if (*f == AV_SAMPLE_FMT_FLTP) {
            m_encoder->sample_fmt = *f;
        }
    }
    m_encoder->sample_rate = sampleRate;
    av_channel_layout_default(&m_encoder->ch_layout, channels);
    m_encoder->bit_rate = bitRate;
    m_encoder->time_base = AVRational { 1, sampleRate };
    // Accept experimental encoders, as the native AAC encoder once was.
    m_encoder->strict_std_compliance = FF_COMPLIANCE_EXPERIMENTAL;
    if (globalHeader) {
        m_encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    const int rc = avcodec_open2(m_encoder, codec, nullptr);
    if (rc < 0) {
        *error = QStringLiteral("cannot open the audio encoder %1: %2")
                     .arg(QLatin1String(codecName), AvErrorText(rc));
        return false;
    }
    // frame_size is only known once the encoder is open. Encoders with a fixed size report it, for
    // instance 1024 for AAC; those that take any size get blocks of 1152.
    m_frameSize = (codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE) != 0 || m_encoder->frame_size <= 0
        ? 1152
        : m_encoder->frame_size;
    // Room for four frames is just the starting size, as av_audio_fifo_write enlarges the FIFO
    // when needed.
    m_fifo = av_audio_fifo_alloc(m_encoder->sample_fmt, channels, m_frameSize * 4);
    m_frame = av_frame_alloc();
    m_packet = av_packet_alloc();
    if (m_fifo == nullptr || m_frame == nullptr || m_packet == nullptr) {
        *error = QStringLiteral("out of memory");
        return false;
    }
    return true;
}

bool AudioEncoder::step(const AVFrame* frame, const PacketWriter& write, QString* error)
{
    return EncoderStep(m_encoder, frame, m_packet, QStringLiteral("cannot encode the sound: "), error,
        [&](AVPacket* packet) { return write(packet, error); });
}

// Takes `samples` from the FIFO, at most m_frameSize. Encoders that accept a short last frame get
// exactly that many, others get a full frame.
bool AudioEncoder::sendFrame(int samples, const PacketWriter& write, QString* error)
{
    const bool wholeFrames = (m_encoder->codec->capabilities
                                 & (AV_CODEC_CAP_SMALL_LAST_FRAME | AV_CODEC_CAP_VARIABLE_FRAME_SIZE))
        == 0;
    const int frameSamples = wholeFrames ? m_frameSize : samples;
    av_frame_unref(m_frame);
    m_frame->nb_samples = frameSamples;
    m_frame->format = m_encoder->sample_fmt;
    m_frame->sample_rate = m_encoder->sample_rate;
    av_channel_layout_copy(&m_frame->ch_layout, &m_encoder->ch_layout);
    if (av_frame_get_buffer(m_frame, 0) < 0) {
        *error = QStringLiteral("out of memory");
        return false;
    }
    // With a frame size of 1024 and 300 samples left, samples 300 to 1023 are silenced here and
    // the read below fills 0 to 299.
    if (frameSamples > samples) {
        av_samples_set_silence(m_frame->extended_data, samples, frameSamples - samples,
            m_encoder->ch_layout.nb_channels, m_encoder->sample_fmt);
    }
    if (av_audio_fifo_read(m_fifo, reinterpret_cast<void**>(m_frame->extended_data), samples) < samples) {
        *error = QStringLiteral("cannot read the sound buffer");
        return false;
    }
    m_frame->pts = m_nextPts;
    // Counts the padding too, so time stamps follow the length the encoder was given: with frames
    // of 1024 they run 0, 1024, 2048.
    m_nextPts += frameSamples;
    return step(m_frame, write, error);
}

// Without `final`, less than one frame stays in the FIFO for the next call. After `final` the
// encoder has been told that its input is over and takes no more frames.
bool AudioEncoder::encode(bool final, const PacketWriter& write, QString* error)
{
    while (av_audio_fifo_size(m_fifo) >= m_frameSize) {
        if (!sendFrame(m_frameSize, write, error)) {
            return false;
        }
    }
    if (!final) {
        return true;
    }
    // The loop above leaves less than m_frameSize, so the remainder fits into one frame.
    const int rest = av_audio_fifo_size(m_fifo);
    if (rest > 0 && !sendFrame(rest, write, error)) {
        return false;
    }
    return step(nullptr, write, error);
}

} // namespace vx
