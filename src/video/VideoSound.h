#pragma once

// The sound of a video file: the show's music opened into the sound
// encoder with the write settings, and encoded step by step beside the
// video's frames on a thread of its own. SoundAhead keeps such a sound
// whose first steps ran before the frames were known.

#include "video/EncodeAudio.h"
#include "video/EncodeWriter.h"
#include "video/LibavOwners.h"
#include "video/WorkerThreads.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <deque>
#include <limits>
#include <memory>
#include <stop_token>

namespace vx {

// Encodes the sound on its own thread while the video is encoded. The
// encoder gets exactly the samples it would get between the video frames
// of a serial run: step s (0 <= s < frames) feeds the sound up to the end
// of frame s, the last step feeds the rest up to the video's end and
// flushes. The packets of each step are handed to the writing thread,
// which asks for them after the frame of the same step. The first steps
// may be run ahead (prepare), before the number of frames is known.
class AudioPipeline {
public:
    AudioPipeline(MusicReader& reader, AudioEncoder& encoder, FrameRate rate, int sampleRate);
    AudioPipeline(const AudioPipeline&) = delete;
    AudioPipeline& operator=(const AudioPipeline&) = delete;

    // Runs the steps of the first frames of a video known to have at least
    // `leastFrames` frames, in the calling thread: the steps whose sound
    // stays a second clear of the video's end (the reader may put a decoded
    // frame more into the FIFO than asked), so that they are the same
    // whatever the final length. Stops at the queue's bound or on `stop`.
    bool prepare(int leastFrames, std::stop_token stop, QString* error);

    // The frames that prepare() took for certain.
    int preparedFrames() const { return m_prepared; }

    // Runs the remaining steps of a video of `frames` frames on a thread.
    void start(int frames);

    // Waits until the steps up to `step` are done (the last step is
    // `frames`) and hands their packets to `write` in order.
    bool collect(int step, const AudioEncoder::PacketWriter& write, QString* error);

private:
    struct Queued {
        int step = 0;
        PacketPtr packet;
    };

    long long samplesUntilFrame(long long frameCount) const;
    void run();
    bool feed(long long wanted, bool final, int step, QString* error);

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
    // Under the workers' lock once the thread runs:
    std::deque<Queued> m_queue;
    int m_stepsDone = 0;
    bool m_failed = false;
    QString m_error;
    WorkerThreads m_workers; // last: its thread uses the members above
};

// The sound of a writer: the music reader, the sound encoder and the
// pipeline between them, with the settings they were opened for.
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

// Opens the sound of `settings` into `impl`: false with the error text.
bool OpenSound(SoundAhead::Impl& impl, const VideoWriteSettings& settings, bool globalHeader, QString* error);

} // namespace vx
