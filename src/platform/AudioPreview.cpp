#include "platform/AudioPreview.h"

#include "platform/AudioResampler.h"

#include <QFile>
#include <QFileInfo>
#include <QMetaObject>

#include <SDL.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

namespace vx {
namespace {

// What the device asks for per callback: about 23 ms at 44100 Hz, short
// enough that stop() and the end of a file are noticed at once.
constexpr int DeviceSamples = 1024;

// Decoded sound kept ahead of the device, in seconds divided by this.
constexpr int BufferFraction = 2;

// Damaged packets in a row that are skipped before the file is given up.
constexpr int MaxDecodeFailures = 100;

// The containers the music list accepts: MP3, WAV and WMA (ASF).
constexpr const char* AcceptedFormats = "mp3,wav,asf";

struct FormatCloser {
    void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
struct CodecFreer {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct PacketFreer {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct FrameFreer {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};

QString avErrorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}

QString missingFileText(const QString& path)
{
    return QStringLiteral("The file does not exist: ") + path;
}

QString unreadableText(const QString& path, int code)
{
    return QStringLiteral("Can not read data from the file: %1 (%2)").arg(path, avErrorText(code));
}

QString noSoundText(const QString& path)
{
    return QStringLiteral("The file holds no sound that can be played: ") + path;
}

enum class Step {
    Data, // a piece of sound was decoded (it may be empty while the resampler fills)
    End, // the file is done; the output holds the last piece
    Error, // reading or decoding broke off
};

// Reads the audio stream of one file and hands it out as interleaved signed
// 16-bit samples at the output's rate and channel count.
class Decoder {
public:
    Decoder() = default;
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;
    ~Decoder() { av_channel_layout_uninit(&m_inLayout); }

    // Opens the file and its decoder; an empty text on success.
    QString open(const QString& path)
    {
        m_path = path;
        AVFormatContext* format = avformat_alloc_context();
        if (!format) {
            return unreadableText(path, AVERROR(ENOMEM));
        }
        format->interrupt_callback.callback = &Decoder::interrupted;
        format->interrupt_callback.opaque = this;
        AVDictionary* options = nullptr;
        // Local files of the accepted formats only: a file from an imported
        // show must not make the demuxer fetch URLs or open other files.
        av_dict_set(&options, "protocol_whitelist", "file", 0);
        av_dict_set(&options, "format_whitelist", AcceptedFormats, 0);
        // The "file:" prefix keeps a name with a colon from reading as a protocol.
        const QByteArray url = "file:" + QFile::encodeName(QFileInfo(path).absoluteFilePath());
        int ret = avformat_open_input(&format, url.constData(), nullptr, &options);
        av_dict_free(&options);
        if (ret < 0) { // format is freed already
            return ret == AVERROR_INVALIDDATA || ret == AVERROR(EINVAL) ? noSoundText(path)
                                                                        : unreadableText(path, ret);
        }
        m_format.reset(format);
        ret = avformat_find_stream_info(format, nullptr);
        if (ret < 0) {
            return unreadableText(path, ret);
        }
        const AVCodec* codec = nullptr;
        m_stream = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
        if (m_stream < 0 || !codec) {
            return noSoundText(path);
        }
        for (unsigned i = 0; i < format->nb_streams; ++i) {
            if (int(i) != m_stream) {
                format->streams[i]->discard = AVDISCARD_ALL;
            }
        }
        m_codec.reset(avcodec_alloc_context3(codec));
        m_packet.reset(av_packet_alloc());
        m_frame.reset(av_frame_alloc());
        if (!m_codec || !m_packet || !m_frame) {
            return unreadableText(path, AVERROR(ENOMEM));
        }
        ret = avcodec_parameters_to_context(m_codec.get(), format->streams[m_stream]->codecpar);
        if (ret >= 0) {
            ret = avcodec_open2(m_codec.get(), codec, nullptr);
        }
        if (ret < 0) {
            return noSoundText(path);
        }
        return {};
    }

    // The length of the file in milliseconds; 0 when it does not tell.
    qint64 durationMs() const
    {
        if (m_format->duration > 0) {
            return m_format->duration / (AV_TIME_BASE / 1000);
        }
        const AVStream* stream = m_format->streams[m_stream];
        if (stream->duration > 0) {
            return av_rescale_q(stream->duration, stream->time_base, AVRational { 1, 1000 });
        }
        return 0;
    }

    void setOutput(int rate, int channels)
    {
        m_outRate = rate;
        m_outChannels = channels;
    }

    // Makes a blocking read give up (from any thread).
    void abort() { m_abort = true; }

    // Decodes the next piece of sound into out (replacing its content).
    Step next(std::vector<std::uint8_t>& out, QString& error)
    {
        out.clear();
        int failures = 0;
        for (;;) {
            int ret = avcodec_receive_frame(m_codec.get(), m_frame.get());
            if (ret >= 0) {
                const bool converted = convert(m_frame.get(), out, error);
                av_frame_unref(m_frame.get());
                return converted ? Step::Data : Step::Error;
            }
            if (ret == AVERROR_EOF || (ret == AVERROR(EAGAIN) && m_flushed)) {
                return convert(nullptr, out, error) ? Step::End : Step::Error;
            }
            if (ret != AVERROR(EAGAIN)) {
                // A damaged frame is skipped, as players do; a stream that
                // only fails is given up.
                if (++failures > MaxDecodeFailures) {
                    error = noSoundText(m_path);
                    return Step::Error;
                }
                continue;
            }
            ret = av_read_frame(m_format.get(), m_packet.get());
            if (ret < 0) {
                if (ret == AVERROR_EOF || (m_format->pb && avio_feof(m_format->pb))) {
                    avcodec_send_packet(m_codec.get(), nullptr); // drain the decoder
                    m_flushed = true;
                    continue;
                }
                error = unreadableText(m_path, ret);
                return Step::Error;
            }
            if (m_packet->stream_index == m_stream) {
                ret = avcodec_send_packet(m_codec.get(), m_packet.get());
                if (ret < 0 && ret != AVERROR(EAGAIN) && ++failures > MaxDecodeFailures) {
                    av_packet_unref(m_packet.get());
                    error = noSoundText(m_path);
                    return Step::Error;
                }
            }
            av_packet_unref(m_packet.get());
        }
    }

private:
    static int interrupted(void* self) { return static_cast<Decoder*>(self)->m_abort.load() ? 1 : 0; }

    // Appends the frame, resampled, to out; a null frame drains the
    // resampler at the end of the file.
    bool convert(const AVFrame* frame, std::vector<std::uint8_t>& out, QString& error)
    {
        if (frame && !matchesResampler(frame)) {
            // The first frame, or the stream changed its format on the way.
            if (!setUpResampler(frame)) {
                error = noSoundText(m_path);
                return false;
            }
        }
        if (!m_resampler) {
            return true; // nothing was decoded, nothing to drain
        }
        const int inSamples = frame ? frame->nb_samples : 0;
        const int room = swr_get_out_samples(m_resampler.get(), inSamples);
        if (room < 0) {
            error = noSoundText(m_path);
            return false;
        }
        if (room == 0) {
            return true;
        }
        const std::size_t frameBytes = std::size_t(m_outChannels) * 2;
        const std::size_t before = out.size();
        out.resize(before + std::size_t(room) * frameBytes);
        std::uint8_t* target = out.data() + before;
        const int made = swr_convert(m_resampler.get(), &target, room,
            frame ? const_cast<const std::uint8_t**>(frame->extended_data) : nullptr, inSamples);
        if (made < 0) {
            out.resize(before);
            error = noSoundText(m_path);
            return false;
        }
        out.resize(before + std::size_t(made) * frameBytes);
        return true;
    }

    bool matchesResampler(const AVFrame* frame) const
    {
        return m_resampler && frame->format == m_inFormat && frame->sample_rate == m_inRate
            && av_channel_layout_compare(&frame->ch_layout, &m_inLayout) == 0;
    }

    bool setUpResampler(const AVFrame* frame)
    {
        m_resampler.reset();
        av_channel_layout_uninit(&m_inLayout);
        if (frame->sample_rate <= 0 || frame->ch_layout.nb_channels <= 0) {
            return false;
        }
        if (av_channel_layout_copy(&m_inLayout, &frame->ch_layout) < 0) {
            return false;
        }
        m_inFormat = frame->format;
        m_inRate = frame->sample_rate;
        m_resampler = makeS16Resampler(frame, m_outRate, m_outChannels);
        return bool(m_resampler);
    }

    QString m_path;
    std::unique_ptr<AVFormatContext, FormatCloser> m_format;
    std::unique_ptr<AVCodecContext, CodecFreer> m_codec;
    std::unique_ptr<AVPacket, PacketFreer> m_packet;
    std::unique_ptr<AVFrame, FrameFreer> m_frame;
    ResamplerPointer m_resampler;
    int m_stream = -1;
    bool m_flushed = false;
    std::atomic<bool> m_abort { false };
    int m_outRate = 44100;
    int m_outChannels = 2;
    int m_inFormat = -1;
    int m_inRate = 0;
    AVChannelLayout m_inLayout {};
};

// A fixed ring of bytes between the decoder and the device.
class ByteRing {
public:
    void reserve(std::size_t capacity) { m_bytes.assign(capacity, 0); }
    std::size_t size() const { return m_size; }
    std::size_t space() const { return m_bytes.size() - m_size; }

    std::size_t write(const std::uint8_t* data, std::size_t count)
    {
        count = std::min(count, space());
        std::size_t tail = (m_head + m_size) % m_bytes.size();
        for (std::size_t done = 0; done < count;) {
            const std::size_t run = std::min(count - done, m_bytes.size() - tail);
            std::memcpy(m_bytes.data() + tail, data + done, run);
            done += run;
            tail = (tail + run) % m_bytes.size();
        }
        m_size += count;
        return count;
    }

    std::size_t read(std::uint8_t* data, std::size_t count)
    {
        count = std::min(count, m_size);
        for (std::size_t done = 0; done < count;) {
            const std::size_t run = std::min(count - done, m_bytes.size() - m_head);
            std::memcpy(data + done, m_bytes.data() + m_head, run);
            done += run;
            m_head = (m_head + run) % m_bytes.size();
        }
        m_size -= count;
        return count;
    }

private:
    std::vector<std::uint8_t> m_bytes;
    std::size_t m_head = 0;
    std::size_t m_size = 0;
};

} // namespace

// One file playing: its decoder, the buffer, the device and the worker.
struct AudioPreview::Session {
    AudioPreview* owner = nullptr;
    quint64 id = 0;
    Decoder decoder;
    qint64 durationMs = 0;

    SDL_AudioDeviceID device = 0;
    int rate = 44100;
    int frameBytes = 4;
    Uint8 silence = 0;

    std::mutex mutex;
    std::condition_variable_any spaceFreed;
    ByteRing ring; // guarded by mutex
    bool inputDone = false; // guarded by mutex
    QString error; // guarded by mutex; set when reading broke off
    bool endPosted = false; // device thread only
    std::atomic<qint64> playedBytes { 0 };

    std::vector<std::uint8_t> firstPiece; // decoded by play(), handed to the worker
    std::jthread worker;

    ~Session()
    {
        if (device != 0) {
            SDL_CloseAudioDevice(device); // returns once the callback has ended
        }
        decoder.abort();
        if (worker.joinable()) {
            worker.request_stop();
            worker.join();
        }
    }

    // Puts data into the ring, waiting for room; false when stopped.
    bool push(const std::vector<std::uint8_t>& data, const std::stop_token& stop)
    {
        std::unique_lock lock(mutex);
        for (std::size_t done = 0; done < data.size();) {
            if (!spaceFreed.wait(lock, stop, [this] { return ring.space() > 0; })) {
                return false;
            }
            done += ring.write(data.data() + done, data.size() - done);
        }
        return true;
    }

    void decodeLoop(const std::stop_token& stop, Step step, QString failure)
    {
        std::vector<std::uint8_t> piece = std::move(firstPiece);
        for (;;) {
            if (!piece.empty() && !push(piece, stop)) {
                return;
            }
            if (step != Step::Data || stop.stop_requested()) {
                break;
            }
            step = decoder.next(piece, failure);
        }
        std::lock_guard lock(mutex);
        inputDone = true;
        if (step == Step::Error && !stop.stop_requested()) {
            error = failure;
        }
    }

    static void SDLCALL feed(void* self, Uint8* stream, int length)
    {
        static_cast<Session*>(self)->fill(stream, std::size_t(length));
    }

    void fill(Uint8* stream, std::size_t length)
    {
        bool ended = false;
        QString failure;
        std::size_t got = 0;
        {
            std::lock_guard lock(mutex);
            // The end is told one callback after the last piece went out, so
            // that it has been handed to the device when finished() arrives.
            if (!endPosted && inputDone && ring.size() == 0) {
                endPosted = true;
                ended = true;
                failure = error;
            }
            got = ring.read(stream, length);
        }
        if (got < length) {
            std::memset(stream + got, silence, length - got);
        }
        playedBytes += qint64(got);
        spaceFreed.notify_one();
        if (ended) {
            AudioPreview* target = owner;
            const quint64 ending = id;
            // Delivered on the owner's thread; dropped if the owner is gone.
            QMetaObject::invokeMethod(
                target, [target, ending, failure] { target->sessionEnded(ending, failure); },
                Qt::QueuedConnection);
        }
    }
};

AudioPreview::AudioPreview(QObject* parent)
    : QObject(parent)
{
}

AudioPreview::~AudioPreview()
{
    stop();
    if (m_sdlReady) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

bool AudioPreview::play(const QString& path, QString* error)
{
    stop();
    auto fail = [error](const QString& message) {
        if (error) {
            *error = message;
        }
        return false;
    };
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists()) {
        return fail(missingFileText(path));
    }
    if (!info.isFile()) {
        return fail(unreadableText(path, AVERROR(EISDIR)));
    }

    auto session = std::make_unique<Session>();
    session->owner = this;
    session->id = m_nextId++;
    QString message = session->decoder.open(path);
    if (!message.isEmpty()) {
        return fail(message);
    }
    session->durationMs = session->decoder.durationMs();

    if (!m_sdlReady) {
        // The program handles its own signals; SDL must not turn Ctrl+C into
        // an event nobody reads.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            return fail(QStringLiteral("No sound output is available: ") + QString::fromUtf8(SDL_GetError()));
        }
        m_sdlReady = true;
    }
    SDL_AudioSpec wanted {};
    wanted.freq = 44100;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 2;
    wanted.samples = DeviceSamples;
    wanted.callback = &Session::feed;
    wanted.userdata = session.get();
    SDL_AudioSpec obtained {};
    // The device may keep its own rate and channel count; the resampler then
    // converts straight to them. The sample format stays 16-bit.
    session->device = SDL_OpenAudioDevice(
        nullptr, 0, &wanted, &obtained, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
    if (session->device == 0) {
        return fail(QStringLiteral("No sound output could be opened: ") + QString::fromUtf8(SDL_GetError()));
    }
    session->rate = obtained.freq;
    session->frameBytes = obtained.channels * 2;
    session->silence = obtained.silence;
    session->ring.reserve(std::size_t(obtained.freq / BufferFraction) * std::size_t(session->frameBytes));
    session->decoder.setOutput(obtained.freq, obtained.channels);

    // The first piece is decoded here, so that a file that holds no sound
    // is refused by play() itself.
    Step step = Step::Data;
    while (step == Step::Data && session->firstPiece.empty()) {
        step = session->decoder.next(session->firstPiece, message);
    }
    if (session->firstPiece.empty()) {
        return fail(step == Step::Error ? message : noSoundText(path));
    }

    Session* running = session.get();
    running->worker = std::jthread(
        [running, step, message](std::stop_token stop) { running->decodeLoop(stop, step, message); });
    SDL_PauseAudioDevice(running->device, 0);
    m_session = std::move(session);
    return true;
}

void AudioPreview::stop()
{
    m_session.reset();
}

void AudioPreview::setPaused(bool paused)
{
    if (m_session && m_session->device != 0) {
        SDL_PauseAudioDevice(m_session->device, paused ? 1 : 0);
    }
}

bool AudioPreview::isPlaying() const
{
    return m_session != nullptr;
}

qint64 AudioPreview::positionMs() const
{
    if (!m_session) {
        return 0;
    }
    const qint64 frames = m_session->playedBytes.load() / m_session->frameBytes;
    return frames * 1000 / m_session->rate;
}

qint64 AudioPreview::durationMs() const
{
    return m_session ? m_session->durationMs : 0;
}

void AudioPreview::sessionEnded(quint64 id, const QString& error)
{
    if (!m_session || m_session->id != id) {
        return; // the end of a file that was stopped or replaced meanwhile
    }
    stop();
    if (error.isEmpty()) {
        emit finished();
    } else {
        emit failed(error);
    }
}

} // namespace vx
