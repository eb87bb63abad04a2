#pragma once

// Sound for the encoders: a reader that decodes an audio file and converts
// it to the sample format, rate and channels an encoder wants, and a small
// wrapper that feeds an audio encoder from a FIFO in whole encoder frames.

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <stop_token>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libswresample/swresample.h>
}

namespace vx {

// The libav error text of a return code.
QString AvErrorText(int code);

// Sets the libraries' own messages to errors only (once per process); the
// back ends report their progress and results through their callbacks.
void QuietLibavLog();

class AudioReader {
public:
    AudioReader() = default;
    AudioReader(const AudioReader&) = delete;
    AudioReader& operator=(const AudioReader&) = delete;
    ~AudioReader();

    // Opens the file's best audio stream and prepares the conversion to the
    // given output format.
    bool open(const QString& path, AVSampleFormat format, int sampleRate, const AVChannelLayout& layout,
        QString* error);
    // Decodes more of the file and appends the converted samples to `fifo`.
    // 1 = samples added (maybe none), 0 = the file has ended (the converter
    // is flushed), -1 = error.
    int readInto(AVAudioFifo* fifo, QString* error);
    void close();

private:
    bool convertInto(const AVFrame* frame, AVAudioFifo* fifo, QString* error);

    AVFormatContext* m_input = nullptr;
    AVCodecContext* m_decoder = nullptr;
    SwrContext* m_resampler = nullptr;
    AVPacket* m_packet = nullptr;
    AVFrame* m_frame = nullptr;
    int m_stream = -1;
    bool m_draining = false;
    bool m_ended = false;
    AVSampleFormat m_format = AV_SAMPLE_FMT_NONE;
    int m_sampleRate = 0;
    AVChannelLayout m_layout {};
};

// The show's music list read as one stream: the files are decoded one after
// the other, each converted straight to the encoder's format, rate and
// channels, without a joined intermediate file.
class MusicReader {
public:
    MusicReader() = default;
    MusicReader(const MusicReader&) = delete;
    MusicReader& operator=(const MusicReader&) = delete;
    ~MusicReader() { av_channel_layout_uninit(&m_layout); }

    // Opens the first file; the others are opened when the one before ends.
    bool open(const QStringList& paths, AVSampleFormat format, int sampleRate, const AVChannelLayout& layout,
        QString* error);
    // As AudioReader::readInto over the whole list; an error names its file.
    int readInto(AVAudioFifo* fifo, QString* error);
    // The index of the last file whose reading has begun (-1 = none); may be
    // asked from another thread.
    int fileStarted() const { return m_started.load(); }

private:
    QStringList m_paths;
    AudioReader m_reader;
    int m_current = -1;
    std::atomic<int> m_started { -1 };
    AVSampleFormat m_format = AV_SAMPLE_FMT_NONE;
    int m_sampleRate = 0;
    AVChannelLayout m_layout {};
};

// Opens every music file and its decoder, in order, so that a file that
// cannot be read is reported before any work is done on it. `fileStarted`
// hears each index as its file is checked. False with the error text
// (empty when stopped).
bool CheckMusicFiles(const QStringList& paths, QString* error,
    const std::function<void(int index)>& fileStarted = {}, std::stop_token stop = {});

// An audio encoder that takes its samples from a FIFO in its frame size and
// hands finished packets to a writer.
class AudioEncoder {
public:
    using PacketWriter = std::function<bool(AVPacket*, QString*)>;

    AudioEncoder() = default;
    AudioEncoder(const AudioEncoder&) = delete;
    AudioEncoder& operator=(const AudioEncoder&) = delete;
    ~AudioEncoder();

    // Opens `codecName` at the rate, channel count and bit rate; globalHeader
    // when the container wants the codec headers out of band.
    bool open(const char* codecName, int sampleRate, int channels, long long bitRate, bool globalHeader,
        QString* error);
    AVCodecContext* context() const { return m_encoder; }
    AVAudioFifo* fifo() const { return m_fifo; }
    // Samples handed to the encoder so far.
    long long samplesSent() const { return m_nextPts; }

    // Encodes every whole frame of the FIFO (and, with `final`, the rest,
    // padded with silence when the encoder needs whole frames), then on
    // `final` flushes the encoder. Packets get stream-time stamps in the
    // encoder's time base (1 / sample rate).
    bool encode(bool final, const PacketWriter& write, QString* error);

private:
    bool sendFrame(int samples, const PacketWriter& write, QString* error);
    // Sends `frame` (null: the end) and writes the packets it gives.
    bool step(const AVFrame* frame, const PacketWriter& write, QString* error);

    AVCodecContext* m_encoder = nullptr;
    AVAudioFifo* m_fifo = nullptr;
    AVFrame* m_frame = nullptr;
    AVPacket* m_packet = nullptr;
    long long m_nextPts = 0;
    int m_frameSize = 0;
};

} // namespace vx
