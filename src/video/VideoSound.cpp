/*
 * Encodes a video's sound ahead of its pictures and hands over the packets picture by picture. In
 * AudioPipeline, feed() reads sound into the encoder's fifo, encodes it and queues the packets
 * under their step number. prepare() does the first steps on the calling thread, start() gives the
 * rest to a worker, and collect() empties the queue into a writer. Queue, progress and error are
 * shared with the worker under its lock; reader and encoder are used without it, so prepare() must
 * be over before start(). SoundAhead wraps an early prepare(), whose result take() releases only
 * for matching settings.
 */
#include "video/VideoSound.h"

#include <QFile>

#include <algorithm>
#include <vector>

namespace vx {

AudioPipeline::AudioPipeline(MusicReader& reader, AudioEncoder& encoder, FrameRate rate, int sampleRate)
    : m_reader(reader)
    , m_encoder(encoder)
    , m_rate(rate)
    , m_sampleRate(sampleRate)
{
}

// Stays one second of sound below the shortest possible length, as the real limit comes only with
// start(). With leastFrames 100, 25 pictures a second and 48000 Hz, clear is 192000 - 48000 =
// 144000, so steps 0 to 74 are done.
bool AudioPipeline::prepare(int leastFrames, std::stop_token stop, QString* error)
{
    const long long clear = samplesUntilFrame(leastFrames) - m_sampleRate;
    for (int step = m_stepsDone; samplesUntilFrame(step + 1) <= clear; ++step) {
        // Stopping early still counts as success, because run() goes on from m_stepsDone. Nothing
        // collects yet, so waiting here for room in the queue would not end.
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

void AudioPipeline::start(int frames)
{
    // Both values must be set before the worker starts, since it reads them without the lock.
    m_frames = frames;
    m_limit = samplesUntilFrame(frames);
    m_workers.start(1, [this] { run(); });
}

// Blocks until the step is complete, then takes its packets and any left from earlier steps.
// Collect in rising order without big jumps: a worker halted by a full queue cannot reach a step
// far ahead. After a failure, packets still queued are not written.
bool AudioPipeline::collect(int step, const AudioEncoder::PacketWriter& write, QString* error)
{
    std::vector<PacketPtr> ready;
    {
        WorkerThreads::Lock guard = m_workers.lock();
        m_workers.wait(guard, [&] { return m_stepsDone > step || m_failed; });
        if (m_failed) {
            *error = m_error;
            return false;
        }
        while (!m_queue.empty() && m_queue.front().step <= step) {
            ready.push_back(std::move(m_queue.front().packet));
            m_queue.pop_front();
        }
    }
    // Wakes a worker waiting for room; writing happens outside the lock so that it can encode
    // meanwhile.
    m_workers.notify();
    bool ok = true;
    for (PacketPtr& packet : ready) {
        if (ok) {
            ok = write(packet.get(), error);
        }
        packet.reset();
    }
    return ok;
}

long long AudioPipeline::samplesUntilFrame(long long frameCount) const
{
    // Counting from the start and multiplying before dividing keeps rounding from adding up: at
    // 30000/1001 and 48000 Hz, 1 picture gives 1601 samples and 5 give exactly 8008.
    return frameCount * m_sampleRate * m_rate.den / m_rate.num;
}

void AudioPipeline::run()
{
    QString error;
    bool ok = true;
    // Runs one step more than there are pictures: for 100, step 99 feeds the last picture and step
    // 100 is the final one.
    for (int step = m_stepsDone; step <= m_frames && ok; ++step) {
        {
            // Keeps the sound a bounded distance ahead of the video.
            WorkerThreads::Lock guard = m_workers.lock();
            if (!m_workers.waitUnlessQuit(guard, [&] { return m_queue.size() < kMaxQueued; })) {
                return;
            }
        }
        const bool final = step == m_frames;
        ok = feed(final ? m_limit : samplesUntilFrame(step + 1), final, step, &error);
        {
            WorkerThreads::Lock guard = m_workers.lock();
            if (ok) {
                m_stepsDone = step + 1;
            } else {
                m_failed = true;
                m_error = error;
            }
        }
        m_workers.notify();
    }
}

bool AudioPipeline::feed(long long wanted, bool final, int step, QString* error)
{
    const AudioEncoder::PacketWriter queue = [&](AVPacket* packet, QString* e) {
        PacketPtr copy(av_packet_alloc());
        if (!copy) {
            *e = QStringLiteral("out of memory");
            return false;
        }
        av_packet_move_ref(copy.get(), packet);
        {
            WorkerThreads::Lock guard = m_workers.lock();
            m_queue.push_back({ step, std::move(copy) });
        }
        return true;
    };
    wanted = std::min(wanted, m_limit);
    // Samples sent plus those in the fifo make up everything read so far. Once the reader returns
    // 0, m_ended prevents further reads.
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
    // With a limit of 48000 and 47104 samples sent, 896 are allowed, so of 1024 in the fifo the
    // first 896 stay.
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

QStringList SoundSources(const VideoWriteSettings& settings)
{
    if (!settings.audioSource.isEmpty()) {
        return { settings.audioSource };
    }
    return settings.audioSources;
}

namespace {

// The encoder must know this when it opens, before the real output is at hand, so it is guessed
// from the settings; an unknown format counts as no.
bool muxerWantsGlobalHeader(const VideoWriteSettings& settings)
{
    const AVOutputFormat* format
        = av_guess_format(settings.muxer, QFile::encodeName(settings.path).constData(), nullptr);
    return format != nullptr && (format->flags & AVFMT_GLOBALHEADER) != 0;
}

} // namespace

bool OpenSound(SoundAhead::Impl& impl, const VideoWriteSettings& settings, bool globalHeader, QString* error)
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
    // Opened after the encoder, whose sample format and channel layout the reader has to deliver.
    if (!impl.reader.open(impl.sources, impl.encoder.context()->sample_fmt, settings.sampleRate,
            impl.encoder.context()->ch_layout, error)) {
        return false;
    }
    impl.pipeline
        = std::make_unique<AudioPipeline>(impl.reader, impl.encoder, settings.rate, settings.sampleRate);
    return true;
}

SoundAhead::SoundAhead(const VideoWriteSettings& settings, int leastFrames, std::stop_token stop)
    : m_impl(std::make_unique<Impl>())
{
    QuietLibavLog();
    QString error;
    m_impl->leastFrames = leastFrames;
    if (SoundSources(settings).isEmpty() || settings.audioCodec == nullptr
        || !OpenSound(*m_impl, settings, muxerWantsGlobalHeader(settings), &error)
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
    // Sound encoded under other settings is useless, and fewer pictures than leastFrames could put
    // the limit below what is already encoded. Rates compare by their parts, so 25/1 and 50/2
    // differ. After a successful take this object is empty and reports 0 prepared frames.
    if (!m_impl || m_impl->sources != SoundSources(settings) || settings.audioCodec == nullptr
        || m_impl->codec != settings.audioCodec || m_impl->sampleRate != settings.sampleRate
        || m_impl->channels != settings.channels || m_impl->bitRate != settings.audioBitRate
        || m_impl->rate.num != settings.rate.num || m_impl->rate.den != settings.rate.den
        || m_impl->globalHeader != globalHeader || frames < m_impl->leastFrames) {
        return nullptr;
    }
    return std::move(m_impl);
}

} // namespace vx
