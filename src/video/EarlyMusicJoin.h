#pragma once

// The show's music for the FFmpeg back end, started with the export: the
// music files are checked and then decoded straight into the video's sound
// encoder on a thread of their own while the frames are still being
// rendered, as far as the key frames alone make the video last. The back
// end takes the encoded sound over and goes on from there beside the
// video; no joined music file is written.

#include "video/EncodeWriter.h"
#include "video/EncodingBackends.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <thread>

namespace vx {

// The writer's settings for the job (output, codecs, rates, the show's
// music files as the sound).
VideoWriteSettings WriteSettingsFor(const EncodeJob& job);

// The number of frames the job's video has at least: the repeats of its key
// frames (the start frame, a picture per time cell, the end picture when
// there is one); the transition frames come on top.
int LeastFrameCount(const EncodeJob& job, bool endPicture);

class EarlyMusicJoin {
public:
    // Starts checking `audioFiles`. Stops early when `stop` is requested or
    // the object is destroyed before it ends. With `soundFor`, the music
    // then goes on into the sound of that job's video, as far as the video
    // reaches at least (`leastFrames`), until wait() is called.
    EarlyMusicJoin(QStringList audioFiles, int bitRateKbps, std::stop_token stop = {},
        std::optional<EncodeJob> soundFor = std::nullopt, int leastFrames = 0);
    EarlyMusicJoin(const EarlyMusicJoin&) = delete;
    EarlyMusicJoin& operator=(const EarlyMusicJoin&) = delete;
    ~EarlyMusicJoin();

    // The job it was started for: the same music and bit rate.
    bool matches(const QStringList& audioFiles, int bitRateKbps) const;

    // Ends the encoding ahead where it is (a stop request on `stop` stops
    // it) and reports the files it checked through `fileStarted`, in order.
    // False with the error text (empty when stopped) as CheckMusicFiles.
    bool wait(QString* error, const std::function<void(int index)>& fileStarted, std::stop_token stop = {});

    // Stops the work and waits for its thread.
    void cancel();

    // After a successful wait(): the video's sound encoded ahead, or null.
    SoundAhead* soundAhead() const { return m_sound.get(); }

private:
    const QStringList m_files;
    const int m_bitRateKbps;
    std::atomic<int> m_started { -1 };
    bool m_ok = false;
    QString m_error;
    const std::optional<EncodeJob> m_soundFor;
    const int m_leastFrames;
    std::unique_ptr<SoundAhead> m_sound;
    std::stop_source m_stopSource;
    std::stop_source m_soundHurry; // ends the sound ahead where it is
    std::stop_callback<std::function<void()>> m_outerStop;
    std::jthread m_thread;
};

// The FFmpeg back end (BuildFrameListAndEncodeSync) taking its sound over
// from the music started earlier for the same job; `music` may be null.
EncodeResult BuildFrameListAndEncodeSync(
    const EncodeJob& job, const EncodeCallbacks& callbacks, std::stop_token stop, EarlyMusicJoin* music);

} // namespace vx
