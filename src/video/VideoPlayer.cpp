/*
 * Plays one media file at a time with FFmpeg for decoding and SDL for sound. A worker thread reads
 * packets and decodes ahead into a picture queue and a sound queue, SDL's audio callback empties
 * the sound queue, and a 5 ms timer on the owner's thread takes out the picture that is due and
 * scales it into a QImage. The pictures follow the sound clock while sound flows and the wall
 * clock otherwise. The queues and their flags share one mutex, and one condition variable tells
 * the worker about room or a wanted seek and the owner about a finished one. A session is fully
 * opened before its worker starts, and destroying it joins the worker before the decoders go.
 */
#include "video/VideoPlayer.h"

#include "platform/AudioResampler.h"

#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <SDL.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

namespace vx {
namespace {

using Clock = std::chrono::steady_clock;

// Negative when `then` lies after `now`, which can happen if the audio callback runs between the
// reading of the clock and the lock; soundClock clamps that to zero.
qint64 microsSince(Clock::time_point then, Clock::time_point now)
{
    return std::chrono::duration_cast<std::chrono::microseconds>(now - then).count();
}

// How often the pictures are looked at while playing.
constexpr int TickMs = 5;
// How often the position is told while the picture stays.
constexpr qint64 PositionEveryUs = 100000;
// Decoded pictures kept ahead, and the most kept while the sound catches up.
constexpr std::size_t FramesAhead = 12;
// At 25 pictures a second, 12 pictures are 480 ms and 48 are 1.92 s of decoded video.
constexpr std::size_t FramesMost = 48;
// Decoded sound kept ahead, and the most, in microseconds.
constexpr qint64 SoundAheadUs = 700000;
// Caps the memory for sound when pictures are rare: at 192000 bytes a second, 3 s are 576000
// bytes.
constexpr qint64 SoundMostUs = 3000000;
// What the device asks for per callback.
constexpr int DeviceSamples = 1024;
// Damaged packets in a row that are skipped before the file is given up.
constexpr int MaxDecodeFailures = 100;

// FFmpeg's free functions take the address of a pointer and null it. These deleters pass their own
// copy, so a unique_ptr can own the object.
struct FormatCloser {
    void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
struct CodecFreer {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameFreer {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFreer {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
using FramePtr = std::unique_ptr<AVFrame, FrameFreer>;

QString noPictureText(const QString& path)
{
    return QStringLiteral("The file holds no picture that can be played: ") + path;
}

// Interleaved 16-bit samples, already in the device's rate and channel count. A callback may take
// part of a piece; `offset` then moves on while `pts` keeps the time of the first byte.
struct SoundPiece {
    qint64 pts = 0; // of the first byte
    std::vector<std::uint8_t> bytes;
    std::size_t offset = 0; // bytes handed to the device already
};

// A decoded picture with its time in microseconds from the start of the file.
struct QueuedFrame {
    FramePtr frame;
    qint64 pts = 0;
};

} // namespace

// One open file: the demuxer, the decoders, the queues, the sound device and
// the worker.
struct VideoPlayer::Session {
    QString path;
    // Belongs to the worker once that runs, since reopen() may replace the context in the middle
    // of playing.
    std::unique_ptr<AVFormatContext, FormatCloser> format;
    std::unique_ptr<AVCodecContext, CodecFreer> video;
    std::unique_ptr<AVCodecContext, CodecFreer> audio;
    // Made from the first decoded sound frame, because the sample format is taken from the frame
    // and not from the container.
    ResamplerPointer resampler;
    SwsContext* scaler = nullptr; // the owner's thread only
    int videoStream = -1;
    int audioStream = -1;
    // Subtracted from the stream times, so that playing starts near 0 even if the file's own times
    // begin elsewhere.
    qint64 startUs = 0;
    qint64 durationUs = 0;
    // 40000 us is 25 pictures a second, used when the file names no usable rate.
    qint64 frameUs = 40000;
    AVRational sampleAspect { 1, 1 };
    // Polled by FFmpeg during blocking reads, so the destructor does not have to wait for a slow
    // disk.
    std::atomic<bool> interrupt { false };

    // The sound device.
    SDL_AudioDeviceID device = 0;
    // The values of the wanted device format; openDevice() replaces them with what was obtained.
    int rate = 48000;
    int channels = 2;
    int bytesPerSecond = 192000;
    Uint8 silence = 0;
    qint64 deviceBufferUs = 0;

    // Shared between the worker, the device and the owner; guarded by mutex.
    std::mutex mutex;
    // The "any" kind is needed because the worker waits with a stop token. Both the worker and the
    // owner can wait here for different conditions, hence notify_all.
    std::condition_variable_any changed;
    std::deque<QueuedFrame> frames;
    std::deque<SoundPiece> sound;
    // The bytes still queued over all pieces, less those handed out, so that saturated() need not
    // add them up.
    qint64 soundBytes = 0;
    bool endOfFile = false;
    bool seekWanted = false;
    bool failed = false;
    // The sound clock: the time of the sound handed to the device up to the
    // last callback, when that was, and whether that callback had sound.
    qint64 soundHanded = 0;
    // Together with soundHanded this lets the clock move smoothly between two callbacks.
    Clock::time_point soundHandedAt = Clock::now();
    bool soundFlowing = false;
    qint64 nextSoundPts = 0; // the worker's guess for a piece without a time

    // The master clock (the owner's thread).
    bool paused = false;
    // The time last reported and the moment it was taken; without sound the clock goes on from
    // this pair.
    qint64 clockValue = 0;
    Clock::time_point clockAt = Clock::now();

    std::jthread worker;

    // The order matters. The interrupt flag ends a blocking read, the stop request ends the wait,
    // and the join makes sure nobody uses the decoders. The device is closed without holding the
    // mutex, because its callback takes that mutex and closing waits for the callback.
    ~Session()
    {
        interrupt = true;
        if (worker.joinable()) {
            worker.request_stop();
            changed.notify_all();
            worker.join();
        }
        if (device != 0) {
            SDL_CloseAudioDevice(device); // returns once the callback has ended
        }
        sws_freeContext(scaler);
        av_channel_layout_uninit(&inLayout);
    }

    static int interrupted(void* self) { return static_cast<Session*>(self)->interrupt.load() ? 1 : 0; }

    // Converts a stream time to microseconds from the file's start. With a time base of 1/90000
    // and startUs 500000, ts 180000 gives 2000000 - 500000 = 1500000. Times before the start come
    // out negative.
    qint64 toMicros(int64_t ts, int stream) const
    {
        return av_rescale_q(ts, format->streams[stream]->time_base, AV_TIME_BASE_Q) - startUs;
    }

    // Returns an empty string on success, else the message for the user. It must finish before the
    // worker starts, as it fills the fields without a lock.
    QString open(const QString& file)
    {
        path = file;
        AVFormatContext* context = avformat_alloc_context();
        if (!context) {
            return noPictureText(file);
        }
        // The context is allocated by hand so that the interrupt callback is in place while the
        // file is being opened.
        context->interrupt_callback.callback = &Session::interrupted;
        context->interrupt_callback.opaque = this;
        AVDictionary* options = nullptr;
        // Keeps a file that refers to other sources, such as a playlist, from making FFmpeg open
        // network addresses.
        av_dict_set(&options, "protocol_whitelist", "file", 0);
        // The explicit prefix keeps a colon in the path from being read as the name of a protocol.
        const QByteArray url = "file:" + QFile::encodeName(QFileInfo(file).absoluteFilePath());
        int ret = avformat_open_input(&context, url.constData(), nullptr, &options);
        av_dict_free(&options);
        // On failure avformat_open_input has already freed the context, so there is nothing to
        // close here.
        if (ret < 0) {
            return noPictureText(file);
        }
        format.reset(context);
        if (avformat_find_stream_info(context, nullptr) < 0) {
            return noPictureText(file);
        }
        const AVCodec* videoCodec = nullptr;
        videoStream = av_find_best_stream(context, AVMEDIA_TYPE_VIDEO, -1, -1, &videoCodec, 0);
        if (videoStream < 0 || !videoCodec) {
            return noPictureText(file);
        }
        video.reset(openDecoder(videoCodec, videoStream));
        if (!video) {
            return noPictureText(file);
        }
        const AVCodec* audioCodec = nullptr;
        // Naming the video stream as related makes FFmpeg prefer sound from the same program.
        audioStream = av_find_best_stream(context, AVMEDIA_TYPE_AUDIO, -1, videoStream, &audioCodec, 0);
        if (audioStream >= 0 && audioCodec) {
            audio.reset(openDecoder(audioCodec, audioStream));
        }
        // Sound that cannot be decoded does not stop the file from playing; with -1 no packet
        // matches the sound stream.
        if (!audio) {
            audioStream = -1;
        }
        // The demuxer drops the packets of streams nobody decodes, so they never reach the worker.
        for (unsigned i = 0; i < context->nb_streams; ++i) {
            if (int(i) != videoStream && int(i) != audioStream) {
                context->streams[i]->discard = AVDISCARD_ALL;
            }
        }
        startUs = context->start_time != AV_NOPTS_VALUE ? context->start_time : 0;
        // An unknown duration is a large negative number and becomes 0, which the player treats as
        // "not known".
        durationUs = std::max<int64_t>(context->duration, 0);
        AVStream* stream = context->streams[videoStream];
        const AVRational rate = av_guess_frame_rate(context, stream, nullptr);
        if (rate.num > 0 && rate.den > 0) {
            // A rate of 30000/1001 gives 1000000 * 1001 / 30000 = 33367 us. The floor of 1000 us
            // keeps an absurd rate from giving a duration of zero.
            frameUs = std::max<qint64>(1000, av_rescale(AV_TIME_BASE, rate.den, rate.num));
        }
        sampleAspect = av_guess_sample_aspect_ratio(context, stream, nullptr);
        // An unknown aspect is reported as 0/1; square pixels are assumed then, which also avoids
        // a division by zero later.
        if (sampleAspect.num <= 0 || sampleAspect.den <= 0) {
            sampleAspect = AVRational { 1, 1 };
        }
        return {};
    }

    // The caller owns the returned context. Null means the decoder could not be set up, and the
    // partly prepared context has been freed.
    AVCodecContext* openDecoder(const AVCodec* codec, int stream)
    {
        AVCodecContext* context = avcodec_alloc_context3(codec);
        if (!context) {
            return nullptr;
        }
        if (avcodec_parameters_to_context(context, format->streams[stream]->codecpar) < 0
            || avcodec_open2(context, codec, nullptr) < 0) {
            avcodec_free_context(&context);
            return nullptr;
        }
        return context;
    }

    // Opens the sound device; without one the file plays silently.
    void openDevice()
    {
        if (!audio) {
            return;
        }
        SDL_AudioSpec wanted {};
        wanted.freq = 48000;
        wanted.format = AUDIO_S16SYS;
        wanted.channels = 2;
        wanted.samples = DeviceSamples;
        wanted.callback = &Session::feed;
        wanted.userdata = this;
        SDL_AudioSpec obtained {};
        // The device may choose another rate or channel count, but the samples stay 16-bit. It
        // opens paused, so the callback cannot run before the fields below are filled.
        device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained,
            SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
        if (device == 0 || obtained.freq <= 0 || obtained.channels <= 0) {
            if (device != 0) {
                SDL_CloseAudioDevice(device);
                device = 0;
            }
            // Without the decoder, saturated() counts pictures alone, and the worker does not wait
            // for sound that nobody would take.
            audio.reset();
            audioStream = -1;
            return;
        }
        rate = obtained.freq;
        channels = obtained.channels;
        // Two bytes per sample: 48000 * 2 channels * 2 = 192000.
        bytesPerSecond = rate * channels * 2;
        silence = obtained.silence;
        // 1024 samples at 48000 Hz are 21333 us, the lag between handing sound over and hearing
        // it.
        deviceBufferUs = qint64(obtained.samples) * AV_TIME_BASE / rate;
    }

    // At 192000 bytes a second, 96000 bytes are 500000 us. openDevice() has made sure the divisor
    // is positive.
    qint64 soundUs(qint64 bytes) const { return bytes * AV_TIME_BASE / bytesPerSecond; }

    static void SDLCALL feed(void* self, Uint8* stream, int length)
    {
        static_cast<Session*>(self)->fill(stream, std::size_t(length));
    }

    // Runs on SDL's audio thread and must fill the whole buffer. It joins pieces until the buffer
    // is full or the queue is empty, and records up to which time sound was handed over.
    void fill(Uint8* stream, std::size_t length)
    {
        std::size_t got = 0;
        {
            std::lock_guard lock(mutex);
            while (got < length && !sound.empty()) {
                SoundPiece& piece = sound.front();
                const std::size_t run = std::min(length - got, piece.bytes.size() - piece.offset);
                std::memcpy(stream + got, piece.bytes.data() + piece.offset, run);
                got += run;
                piece.offset += run;
                soundBytes -= qint64(run);
                // Taken from the piece's own time rather than summed up, so gaps in the file do
                // not add up to an error. A piece at 1000000 with 19200 of its bytes used gives
                // 1100000.
                soundHanded = piece.pts + soundUs(qint64(piece.offset));
                if (piece.offset == piece.bytes.size()) {
                    sound.pop_front();
                }
            }
            // A partly filled buffer still counts as flowing; a wholly silent one hands the clock
            // over to the wall time.
            soundFlowing = got > 0;
            soundHandedAt = Clock::now();
        }
        if (got < length) {
            std::memset(stream + got, silence, length - got);
        }
        // The worker may be asleep because the sound queue was full.
        changed.notify_all();
    }

    // The sound heard now: what was handed to the device, less what it still
    // holds; -1 while no sound flows.
    qint64 soundClock(Clock::time_point now)
    {
        std::lock_guard lock(mutex);
        if (!soundFlowing) {
            return -1;
        }
        const qint64 since = std::clamp<qint64>(microsSince(soundHandedAt, now), 0, deviceBufferUs);
        return soundHanded - deviceBufferUs + since;
    }

    // The time the pictures follow: the sound while it flows, else the wall
    // clock from where the sound left it.
    qint64 masterClock()
    {
        if (paused) {
            return clockValue;
        }
        const Clock::time_point now = Clock::now();
        const qint64 heard = device != 0 ? soundClock(now) : -1;
        if (heard >= 0) {
            clockValue = heard;
        } else {
            clockValue += microsSince(clockAt, now);
        }
        clockAt = now;
        return clockValue;
    }

    void setPaused(bool on)
    {
        if (on == paused) {
            return;
        }
        if (on) {
            // Brings clockValue up to the moment of the pause; once `paused` is set, masterClock()
            // returns the stored value.
            masterClock();
            paused = true;
            if (device != 0) {
                SDL_PauseAudioDevice(device, 1);
            }
            return;
        }
        paused = false;
        // Otherwise the whole length of the pause would be added to the clock at the next call.
        clockAt = Clock::now();
        if (device != 0) {
            // The last callback dates from before the pause, so its time says nothing about now.
            // The wall clock bridges the gap until the next callback, and the flag is cleared
            // before the device can run again.
            std::lock_guard lock(mutex);
            // The sound goes on from where it was heard.
            soundFlowing = false;
        }
        if (device != 0) {
            SDL_PauseAudioDevice(device, 0);
        }
    }

    // Worker: reads and decodes ahead until stopped.
    void run(const std::stop_token& stop)
    {
        std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
        FramePtr frame(av_frame_alloc());
        if (!packet || !frame) {
            std::lock_guard lock(mutex);
            failed = true;
            endOfFile = true;
            return;
        }
        int failures = 0;
        while (!stop.stop_requested()) {
            {
                std::unique_lock lock(mutex);
                // Wakes for a stop request, a wanted seek or room in the queues. A seek counts
                // even with full queues or at the end of the file.
                changed.wait(lock, stop, [this] { return seekWanted || !saturated(); });
                if (stop.stop_requested()) {
                    return;
                }
                if (seekWanted) {
                    // seekToStart() takes the same mutex itself, which cannot be locked twice by
                    // one thread.
                    lock.unlock();
                    seekToStart();
                    continue;
                }
            }
            const int ret = av_read_frame(format.get(), packet.get());
            if (ret < 0) {
                // The interrupt flag was set, so the session is being destroyed and draining would
                // be wasted work.
                if (ret == AVERROR_EXIT) {
                    return;
                }
                // The end (or an unreadable rest): what the decoders hold comes out.
                decode(video.get(), nullptr, frame.get());
                if (audio) {
                    decode(audio.get(), nullptr, frame.get());
                    drainResampler();
                }
                std::lock_guard lock(mutex);
                // Set after the last frames are queued, so tick() cannot take the file for
                // finished while some are still to come. It also makes saturated() true, which
                // puts the worker to sleep.
                endOfFile = true;
                changed.notify_all();
                continue;
            }
            bool ok = true;
            if (packet->stream_index == videoStream) {
                ok = decode(video.get(), packet.get(), frame.get());
            } else if (packet->stream_index == audioStream) {
                ok = decode(audio.get(), packet.get(), frame.get());
            }
            av_packet_unref(packet.get());
            // A single good packet starts the count again; the 101st failure in a row gives the
            // file up. What is queued by then still plays to its end.
            failures = ok ? 0 : failures + 1;
            if (failures > MaxDecodeFailures) {
                std::lock_guard lock(mutex);
                failed = true;
                endOfFile = true;
                changed.notify_all();
            }
        }
    }

    // Whether the worker should wait (called under the lock).
    bool saturated() const
    {
        if (endOfFile) {
            return true;
        }
        if (frames.size() >= FramesMost) {
            return true;
        }
        if (!audio) {
            return frames.size() >= FramesAhead;
        }
        // Normally both queues must reach their usual mark. With 12 pictures but 300 ms of sound
        // the worker reads on, until the sound reaches 700 ms or the pictures reach 48; this copes
        // with files whose sound lies far behind the pictures.
        const qint64 soundAhead = soundUs(soundBytes);
        return soundAhead >= SoundMostUs || (frames.size() >= FramesAhead && soundAhead >= SoundAheadUs);
    }

    // Runs on the worker, the one thread that fills the queues, so nothing old can slip in between
    // resetting the decoders and clearing the queues.
    void seekToStart()
    {
        const int64_t target = format->start_time != AV_NOPTS_VALUE ? format->start_time : 0;
        // The target is also the upper limit, so the seek lands at or before the start. Stream -1
        // means that the times are in microseconds.
        if (avformat_seek_file(format.get(), -1, INT64_MIN, target, target, 0) < 0) {
            // Some containers (FLV) cannot seek without an index: the file is
            // read again from its start.
            reopen();
        }
        // Drops pictures held for reordering and also takes the decoder out of the drained state
        // it enters at the end of the file.
        avcodec_flush_buffers(video.get());
        if (audio) {
            avcodec_flush_buffers(audio.get());
        }
        if (resampler) {
            swr_init(resampler.get()); // forgets what it held
        }
        std::lock_guard lock(mutex);
        frames.clear();
        sound.clear();
        soundBytes = 0;
        soundHanded = 0;
        soundFlowing = false;
        nextSoundPts = 0;
        endOfFile = false;
        // This is what the owner's seekToStart() waits for, so it changes under the lock together
        // with the emptied queues.
        seekWanted = false;
        changed.notify_all();
    }

    // Swaps the demuxer only after the new one has opened with the same number of streams, since
    // the stream indexes and decoders stay in use. On failure the old context remains.
    void reopen()
    {
        AVFormatContext* context = avformat_alloc_context();
        if (!context) {
            return;
        }
        context->interrupt_callback.callback = &Session::interrupted;
        context->interrupt_callback.opaque = this;
        AVDictionary* options = nullptr;
        av_dict_set(&options, "protocol_whitelist", "file", 0);
        const QByteArray url = "file:" + QFile::encodeName(QFileInfo(path).absoluteFilePath());
        const int ret = avformat_open_input(&context, url.constData(), nullptr, &options);
        av_dict_free(&options);
        if (ret < 0) {
            return;
        }
        if (avformat_find_stream_info(context, nullptr) < 0 || context->nb_streams != format->nb_streams) {
            avformat_close_input(&context);
            return;
        }
        // A fresh context delivers all streams, so the choice made at opening is carried over
        // before the old context is closed.
        for (unsigned i = 0; i < context->nb_streams; ++i) {
            context->streams[i]->discard = format->streams[i]->discard;
        }
        format.reset(context);
    }

    // Sends one packet (null: the end) and takes every frame out.
    bool decode(AVCodecContext* codec, const AVPacket* packet, AVFrame* frame)
    {
        int ret = avcodec_send_packet(codec, packet);
        const bool sent = ret >= 0 || ret == AVERROR(EAGAIN) || ret == AVERROR_EOF;
        for (;;) {
            ret = avcodec_receive_frame(codec, frame);
            if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF) {
                break;
            }
            if (ret < 0) {
                return false;
            }
            if (codec == video.get()) {
                queuePicture(frame);
            } else {
                queueSound(frame);
            }
            av_frame_unref(frame);
        }
        return sent;
    }

    void queuePicture(AVFrame* frame)
    {
        // Adds a reference to the pixel buffers instead of copying them, so the picture survives
        // when decode() clears its frame.
        FramePtr copy(av_frame_clone(frame));
        if (!copy) {
            return;
        }
        // The best-effort time also covers files with missing or odd times. Without any, a picture
        // follows the last queued one: after 80000 at 40000 us per picture comes 120000. With an
        // empty queue it gets 0 and is due at once.
        const int64_t ts = frame->best_effort_timestamp;
        std::lock_guard lock(mutex);
        qint64 pts = 0;
        if (ts != AV_NOPTS_VALUE) {
            pts = toMicros(ts, videoStream);
        } else if (!frames.empty()) {
            pts = frames.back().pts + frameUs;
        }
        frames.push_back(QueuedFrame { std::move(copy), pts });
    }

    void queueSound(const AVFrame* frame)
    {
        // The sound format can change in the middle of a stream, for example from stereo to mono;
        // the resampler is then made anew for the new input.
        if (!resampler || !sameInput(frame)) {
            if (!setUpResampler(frame)) {
                return;
            }
        }
        // -1 stands for "no time known". With a frame at 500000 and 5000 us still in the
        // resampler, the first sample that comes out belongs to 495000.
        qint64 pts = -1;
        if (frame->pts != AV_NOPTS_VALUE) {
            // The resampler may still hold some of the previous frame.
            pts = toMicros(frame->pts, audioStream) - swr_get_delay(resampler.get(), AV_TIME_BASE);
        }
        convertSound(frame, pts);
    }

    void drainResampler()
    {
        if (resampler) {
            convertSound(nullptr, -1);
        }
    }

    // A null frame flushes what the resampler still holds. The conversion happens outside the
    // lock; only the queueing needs it.
    void convertSound(const AVFrame* frame, qint64 pts)
    {
        const int inSamples = frame ? frame->nb_samples : 0;
        // An upper limit, not the exact number: the buffer is made this large and cut to the
        // samples really written.
        const int room = swr_get_out_samples(resampler.get(), inSamples);
        if (room <= 0) {
            return;
        }
        SoundPiece piece;
        piece.bytes.resize(std::size_t(room) * std::size_t(channels) * 2);
        std::uint8_t* target = piece.bytes.data();
        const int made = swr_convert(resampler.get(), &target, room,
            frame ? const_cast<const std::uint8_t**>(frame->extended_data) : nullptr, inSamples);
        if (made <= 0) {
            return;
        }
        piece.bytes.resize(std::size_t(made) * std::size_t(channels) * 2);
        std::lock_guard lock(mutex);
        // A piece without a time, or with one before the start, joins on to the end of the
        // previous piece.
        piece.pts = pts >= 0 ? pts : nextSoundPts;
        nextSoundPts = piece.pts + soundUs(qint64(piece.bytes.size()));
        soundBytes += qint64(piece.bytes.size());
        sound.push_back(std::move(piece));
    }

    // The input the current resampler was made for, compared with each sound frame.
    int inFormat = -1;
    int inRate = 0;
    AVChannelLayout inLayout {};

    bool sameInput(const AVFrame* frame) const
    {
        return frame->format == inFormat && frame->sample_rate == inRate
            && av_channel_layout_compare(&frame->ch_layout, &inLayout) == 0;
    }

    // The old resampler and layout go first, so after a failure no resampler is left and the next
    // sound frame tries again.
    bool setUpResampler(const AVFrame* frame)
    {
        resampler.reset();
        av_channel_layout_uninit(&inLayout);
        if (frame->sample_rate <= 0 || frame->ch_layout.nb_channels <= 0
            || av_channel_layout_copy(&inLayout, &frame->ch_layout) < 0) {
            return false;
        }
        inFormat = frame->format;
        inRate = frame->sample_rate;
        resampler = makeS16Resampler(frame, rate, channels);
        return bool(resampler);
    }
};

VideoPlayer::VideoPlayer(QObject* parent)
    : QObject(parent)
    , m_timer(new QTimer(this))
{
    // Lets a PlayerState pass through queued signal connections.
    qRegisterMetaType<vx::PlayerState>();
    m_timer->setTimerType(Qt::PreciseTimer);
    m_timer->setInterval(TickMs);
    connect(m_timer, &QTimer::timeout, this, &VideoPlayer::tick);
}

// The session closes its device before SDL's audio is shut down. Unlike stop(), this reports no
// change of state.
VideoPlayer::~VideoPlayer()
{
    m_timer->stop();
    m_session.reset();
    if (m_sdlReady) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

// Stops the file that was open, even if the new one then fails. The new session stays local until
// it is complete, so a failure leaves the player stopped.
bool VideoPlayer::open(const QString& path, QString* error)
{
    stop();
    auto fail = [error](const QString& message) {
        if (error) {
            *error = message;
        }
        return false;
    };
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        return fail(QStringLiteral("The file does not exist: ") + path);
    }
    auto session = std::make_unique<Session>();
    const QString message = session->open(path);
    if (!message.isEmpty()) {
        return fail(message);
    }
    // SDL's audio is started with the first file that has sound and kept for later files; after a
    // failed start the next such file tries again.
    if (session->audio && !m_sdlReady) {
        // SDL would otherwise install its own handlers for the interrupt and terminate signals.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        m_sdlReady = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    }
    if (m_sdlReady) {
        session->openDevice();
    } else {
        session->audio.reset();
        session->audioStream = -1;
    }
    // The sound may have been given up after the session chose its streams, so its packets are now
    // dropped by the demuxer too.
    if (session->audioStream < 0) {
        for (unsigned i = 0; i < session->format->nb_streams; ++i) {
            if (int(i) != session->videoStream) {
                session->format->streams[i]->discard = AVDISCARD_ALL;
            }
        }
    }
    // The session lives on the heap, so this pointer stays valid when the unique_ptr moves, and
    // the session's destructor joins the worker before the memory goes.
    Session* running = session.get();
    // Leaves the time spent on opening the file and the device out of the clock.
    running->clockAt = Clock::now();
    running->worker = std::jthread([running](std::stop_token stop) { running->run(stop); });
    if (running->device != 0) {
        SDL_PauseAudioDevice(running->device, 0);
    }
    m_session = std::move(session);
    m_picture = QImage();
    // -1 means that no picture has been shown yet; tick() then takes the first one whatever the
    // clock says.
    m_picturePts = -1;
    m_lastPositionSent = -1;
    emit fileOpened(m_session->durationUs);
    setState(PlayerState::Playing);
    m_timer->start();
    return true;
}

void VideoPlayer::stop()
{
    if (!m_session) {
        return;
    }
    m_timer->stop();
    // Blocks until the worker and the audio callback have ended.
    m_session.reset();
    m_picture = QImage();
    m_picturePts = -1;
    setState(PlayerState::Stopped);
}

void VideoPlayer::pause()
{
    if (!m_session || m_state != PlayerState::Playing) {
        return;
    }
    // The timer is left running: tick() stops it by itself, but not before a first picture has
    // been shown.
    m_session->setPaused(true);
    setState(PlayerState::Paused);
}

void VideoPlayer::resume()
{
    // After the end of a file this does nothing; seekToStart() must first turn Ended into Paused.
    if (!m_session || m_state != PlayerState::Paused) {
        return;
    }
    m_session->setPaused(false);
    setState(PlayerState::Playing);
    m_timer->start();
}

// True also when stopped or at the end: anything but playing.
bool VideoPlayer::isPaused() const
{
    return m_state != PlayerState::Playing;
}

bool VideoPlayer::isOpen() const
{
    return m_session != nullptr;
}

PlayerState VideoPlayer::state() const
{
    return m_state;
}

// Keeps playing or paused as it was. The worker does the seek, and this waits at most two seconds
// for it so that the window cannot hang on a slow file.
void VideoPlayer::seekToStart()
{
    if (!m_session) {
        return;
    }
    Session& s = *m_session;
    {
        std::unique_lock lock(s.mutex);
        s.seekWanted = true;
        s.changed.notify_all();
        // The worker takes it up between two packets.
        s.changed.wait_for(lock, std::chrono::seconds(2), [&s] { return !s.seekWanted; });
    }
    s.clockValue = 0;
    s.clockAt = Clock::now();
    // The end has already paused the session, so resume() can start it again from here.
    if (m_state == PlayerState::Ended) {
        setState(PlayerState::Paused);
    }
    m_picturePts = -1;
    m_lastPositionSent = -1;
    // The first picture is shown even when paused.
    m_timer->start();
}

void VideoPlayer::setDisplaySize(const QSize& size)
{
    // Takes effect with the next picture shown; at least 1 x 1, so the fitting has a real size to
    // work with.
    m_displaySize = size.expandedTo(QSize(1, 1));
}

qint64 VideoPlayer::durationUs() const
{
    return m_session ? m_session->durationUs : 0;
}

qint64 VideoPlayer::positionUs() const
{
    // The clock as last updated, normally by the timer, not a fresh reading.
    return m_session ? std::max<qint64>(0, m_session->clockValue) : 0;
}

qint64 VideoPlayer::frameDurationUs() const
{
    return m_session ? m_session->frameUs : 0;
}

bool VideoPlayer::hasAudio() const
{
    // Asks for the device, not the stream: a file whose sound cannot be output counts as silent.
    return m_session && m_session->device != 0;
}

qint64 VideoPlayer::audioClockUs() const
{
    if (!hasAudio()) {
        return -1;
    }
    return m_session->soundClock(Clock::now());
}

QSize VideoPlayer::videoSize() const
{
    if (!m_session) {
        return {};
    }
    return QSize(m_session->video->width, m_session->video->height);
}

// Stretches the width by the pixel aspect and keeps the height: 720 x 576 with pixels of 16:15
// becomes 768 x 576.
QSize VideoPlayer::displayAspectSize() const
{
    const QSize stored = videoSize();
    if (stored.isEmpty()) {
        return stored;
    }
    const AVRational sar = m_session->sampleAspect;
    return QSize(int(av_rescale(stored.width(), sar.num, sar.den)), stored.height());
}

// The new state is stored before the signal, so a slot that asks for it gets the new value.
// Setting the same state again is silent.
void VideoPlayer::setState(PlayerState state)
{
    if (m_state == state) {
        return;
    }
    m_state = state;
    emit stateChanged(state);
}

// Picks the due picture under the lock, scales it after releasing the lock, then reports position
// or end. It also runs while paused for as long as a first picture is missing.
void VideoPlayer::tick()
{
    if (!m_session) {
        m_timer->stop();
        return;
    }
    Session& s = *m_session;
    const bool waitingForFirst = m_picturePts < 0;
    if (m_state != PlayerState::Playing && !waitingForFirst) {
        m_timer->stop();
        return;
    }
    const qint64 clock = m_state == PlayerState::Playing ? s.masterClock() : s.clockValue;
    FramePtr due;
    qint64 duePts = 0;
    bool ended = false;
    {
        // With the clock at 100000 and pictures at 40000, 80000 and 120000, the one at 80000 is
        // shown, 40000 is dropped and 120000 stays.
        std::lock_guard lock(s.mutex);
        // The latest picture that is due; the ones it overtook are dropped.
        while (!s.frames.empty() && (s.frames.front().pts <= clock || (waitingForFirst && !due))) {
            due = std::move(s.frames.front().frame);
            duePts = s.frames.front().pts;
            s.frames.pop_front();
            if (waitingForFirst) {
                break;
            }
        }
        // Empty queues are not enough: the device must also have asked once in vain, or the last
        // sound would be cut off.
        ended = s.endOfFile && s.frames.empty() && s.sound.empty() && !s.soundFlowing;
    }
    // Taking pictures out may have made room for the worker.
    s.changed.notify_all();
    if (due) {
        showFrame(due.get(), duePts);
        if (waitingForFirst && m_state != PlayerState::Playing) {
            // While paused, the clock takes the time of the picture on show, so the reported
            // position matches it.
            s.clockValue = std::max<qint64>(0, duePts);
        }
    }
    if (m_state != PlayerState::Playing) {
        if (due) {
            emit positionChanged(std::max<qint64>(0, s.clockValue));
            m_timer->stop();
        }
        return;
    }
    if (ended) {
        m_timer->stop();
        // Must come before clockValue is set below, because pausing reads the clock and overwrites
        // that value.
        s.setPaused(true);
        // The end of the file: the position stands at the last picture's end.
        const qint64 last = std::max(s.clockValue, m_picturePts + s.frameUs);
        // A last picture at 9960000 lasting 40000 us ends at 10000000; a known duration limits
        // this, so the position does not pass the end.
        s.clockValue = s.durationUs > 0 ? std::min(last, s.durationUs) : last;
        emit positionChanged(s.clockValue);
        setState(PlayerState::Ended);
        return;
    }
    // Told with each new picture, and at least about every 100 ms while a picture stays.
    if (due || m_lastPositionSent < 0 || clock - m_lastPositionSent >= PositionEveryUs) {
        m_lastPositionSent = clock;
        emit positionChanged(std::max<qint64>(0, clock));
    }
}

void VideoPlayer::showFrame(const AVFrame* frame, qint64 pts)
{
    Session& s = *m_session;
    // Fitted into the display at the video's display aspect.
    const QSize aspect = displayAspectSize();
    // A 768 x 576 video in a 1024 x 600 display becomes 800 x 600. The minimum of 2 keeps the
    // rounding to even numbers from giving 0.
    QSize target = aspect.scaled(m_displaySize, Qt::KeepAspectRatio).expandedTo(QSize(2, 2));
    target.setWidth(target.width() & ~1);
    target.setHeight(target.height() & ~1);
    // Returns the same scaler while sizes and format stay the same; otherwise it frees the old
    // one, so the result must replace the stored pointer.
    s.scaler = sws_getCachedContext(s.scaler, frame->width, frame->height, AVPixelFormat(frame->format),
        target.width(), target.height(), AV_PIX_FMT_RGB32, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!s.scaler) {
        return;
    }
    // A new image for each picture, so a receiver that kept the previous one does not see it
    // overwritten.
    QImage image(target, QImage::Format_RGB32);
    uint8_t* planes[4] = { image.bits(), nullptr, nullptr, nullptr };
    int strides[4] = { int(image.bytesPerLine()), 0, 0, 0 };
    sws_scale(s.scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
    m_picture = std::move(image);
    m_picturePts = pts;
    emit pictureChanged();
}

} // namespace vx
