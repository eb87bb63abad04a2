/*
 * Encodes a list of music files into one MP3, and prepares music on a background thread before it
 * is needed. The join feeds each file's samples through the fifo of one encoder and flushes that
 * encoder after the last file, so the result is one continuous stream. The background part checks
 * the files and, given a job, goes on to encode sound ahead of the video. Its outcome may be read
 * only after the thread is joined, which wait() and cancel() do. One stop source abandons the
 * work, the other only tells the sound encoded ahead to finish early.
 */
#include "video/EarlyMusicJoin.h"
#include "video/EncodeAudio.h"
#include "video/EncodingBackends.h"
#include "video/MuxerOutput.h"

#include <QFile>

namespace vx {

namespace {

constexpr int kJoinRate = 44100;
constexpr int kJoinChannels = 2;

} // namespace

bool JoinMusicToMp3(const QStringList& audioFiles, const QString& path, int bitRateKbps, QString* error,
    const std::function<void(int index)>& fileStarted, std::stop_token stop)
{
    QString localError;
    QString& err = error != nullptr ? *error : localError;
    QuietLibavLog();
    // An older file goes first, so that a failure before the output is opened does not leave it
    // looking like the new result.
    QFile::remove(path);
    const auto fail = [&](const QString& text) {
        err = text;
        return false;
    };
    // The work sits in a lambda so that the muxer and encoder are destroyed when it returns. The
    // file is therefore closed by the time a failed join removes it below.
    bool ok = [&]() {
        if (audioFiles.isEmpty()) {
            return fail(QStringLiteral("no music files"));
        }
        MuxerOutput out;
        const QByteArray name = QFile::encodeName(path);
        int rc = avformat_alloc_output_context2(&out.context, nullptr, "mp3", name.constData());
        if (rc < 0 || out.context == nullptr) {
            return fail(QStringLiteral("cannot create %1: %2").arg(path, AvErrorText(rc)));
        }
        AudioEncoder encoder;
        // Kilobits become bits per second: 192 gives 192000.
        if (!encoder.open("libmp3lame", kJoinRate, kJoinChannels, bitRateKbps * 1000LL,
                (out.context->oformat->flags & AVFMT_GLOBALHEADER) != 0, &err)) {
            return false;
        }
        AVStream* stream = avformat_new_stream(out.context, nullptr);
        if (stream == nullptr || avcodec_parameters_from_context(stream->codecpar, encoder.context()) < 0) {
            return fail(QStringLiteral("cannot create %1").arg(path));
        }
        stream->time_base = encoder.context()->time_base;
        rc = avio_open(&out.context->pb, name.constData(), AVIO_FLAG_WRITE);
        if (rc < 0) {
            return fail(QStringLiteral("cannot create %1: %2").arg(path, AvErrorText(rc)));
        }
        out.ioOpen = true;
        rc = avformat_write_header(out.context, nullptr);
        if (rc < 0) {
            return fail(QStringLiteral("cannot write %1: %2").arg(path, AvErrorText(rc)));
        }
        // Writing the header may change the stream's time base, so packets are rescaled from the
        // encoder's own base, not from the value set above.
        const AVRational encoderBase = encoder.context()->time_base;
        const AudioEncoder::PacketWriter write
            = [&](AVPacket* packet, QString* e) { return out.write(stream, encoderBase, packet, path, e); };
        for (int i = 0; i < audioFiles.size(); ++i) {
            if (fileStarted) {
                fileStarted(i);
            }
            AudioReader reader;
            if (!reader.open(audioFiles[i], encoder.context()->sample_fmt, kJoinRate,
                    encoder.context()->ch_layout, &err)) {
                return false;
            }
            for (;;) {
                if (stop.stop_requested()) {
                    // A stop returns false with an empty error text, which tells it apart from a
                    // failure.
                    return fail(QString());
                }
                // A negative count is an error and 0 the end of the file; encode() still runs
                // after a 0, before the loop ends.
                const int got = reader.readInto(encoder.fifo(), &err);
                if (got < 0) {
                    err = audioFiles[i] + QStringLiteral(": ") + err;
                    return false;
                }
                if (!encoder.encode(false, write, &err)) {
                    return false;
                }
                if (got == 0) {
                    break;
                }
            }
        }
        if (!encoder.encode(true, write, &err)) {
            return false;
        }
        rc = av_write_trailer(out.context);
        if (rc < 0) {
            return fail(QStringLiteral("cannot write %1: %2").arg(path, AvErrorText(rc)));
        }
        // Closing writes out what is still buffered, so a full disk may show only here. The
        // destructor could not report it.
        rc = avio_closep(&out.context->pb);
        out.ioOpen = false;
        if (rc < 0) {
            return fail(QStringLiteral("cannot write %1: %2").arg(path, AvErrorText(rc)));
        }
        return true;
    }();
    if (!ok) {
        QFile::remove(path);
    }
    return ok;
}

} // namespace vx

namespace vx {

// The thread starts in the constructor's body, once the members it uses are initialised. If `stop`
// was requested already, the callback fires at once and the thread starts with its stop set.
EarlyMusicJoin::EarlyMusicJoin(QStringList audioFiles, int bitRateKbps, std::stop_token stop,
    std::optional<EncodeJob> soundFor, int leastFrames)
    : m_files(std::move(audioFiles))
    , m_bitRateKbps(bitRateKbps)
    , m_soundFor(std::move(soundFor))
    , m_leastFrames(leastFrames)
    , m_outerStop(std::move(stop), std::function<void()>([this] { m_stopSource.request_stop(); }))
{
    m_thread = std::jthread([this] {
        m_ok = CheckMusicFiles(
            m_files, &m_error, [this](int index) { m_started = index; }, m_stopSource.get_token());
        // Sound is encoded ahead only for files that passed the check, and they replace the job's
        // own audio sources.
        if (m_ok && m_soundFor && !m_stopSource.stop_requested()) {
            VideoWriteSettings settings = WriteSettingsFor(*m_soundFor);
            settings.audioSources = m_files;
            m_sound = std::make_unique<SoundAhead>(settings, m_leastFrames, m_soundHurry.get_token());
        }
    });
}

EarlyMusicJoin::~EarlyMusicJoin()
{
    cancel();
}

// The order of the files counts: the same files in another order do not match.
bool EarlyMusicJoin::matches(const QStringList& audioFiles, int bitRateKbps) const
{
    return audioFiles == m_files && bitRateKbps == m_bitRateKbps;
}
bool EarlyMusicJoin::wait(
    QString* error, const std::function<void(int index)>& fileStarted, std::stop_token stop)
{
    {
        // This callback lives only as long as the join below, letting the waiting caller's stop
        // end the thread's work.
        std::stop_callback forward(stop, [this] { m_stopSource.request_stop(); });
        // The sound encoded ahead so far is enough: the back end goes on with
        // the rest beside the video.
        m_soundHurry.request_stop();
        if (m_thread.joinable()) {
            m_thread.join();
        }
    }
    // The thread only noted the index it had reached. The reports are made up for here, on the
    // caller's thread: an index of 2 reports 0, 1 and 2.
    if (fileStarted) {
        for (int i = 0; i <= m_started.load(); ++i) {
            fileStarted(i);
        }
    }
    if (!m_ok && error != nullptr) {
        *error = m_error;
    }
    return m_ok;
}

void EarlyMusicJoin::cancel()
{
    m_stopSource.request_stop();
    m_soundHurry.request_stop();
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

} // namespace vx
