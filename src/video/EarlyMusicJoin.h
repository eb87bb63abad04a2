#pragma once

// Joining the show's music into the work folder's "temp.mp3" ahead of the
// FFmpeg back end, on a thread of its own, so that the MP3 encode runs
// while the frames are still being rendered. The back end then waits for
// the joined file where it would otherwise join it, and reports the join
// (its progress lines and any error) at that point as before. Once joined,
// the music can go on into the first part of the video's sound, so that
// little of it is left to encode beside the frames.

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

// The writer's settings for the job (output, codecs, rates, the joined
// music as the sound source).
VideoWriteSettings WriteSettingsFor(const EncodeJob& job);

// The number of frames the job's video has at least: the repeats of its key
// frames (the start frame, a picture per time cell, the end picture when
// there is one); the transition frames come on top.
int LeastFrameCount(const EncodeJob& job, bool endPicture);

class EarlyMusicJoin {
public:
    // Starts joining `audioFiles` into `path`. Stops early (leaving no file)
    // when `stop` is requested or the object is destroyed before it ends.
    // With `soundFor`, the joined music then goes on into the sound of that
    // job's video, as far as the video reaches at least (`leastFrames`),
    // until wait() is called.
    EarlyMusicJoin(QStringList audioFiles, QString path, int bitRateKbps, std::stop_token stop = {},
        std::optional<EncodeJob> soundFor = std::nullopt, int leastFrames = 0);
    EarlyMusicJoin(const EarlyMusicJoin&) = delete;
    EarlyMusicJoin& operator=(const EarlyMusicJoin&) = delete;
    ~EarlyMusicJoin();

    // The job it was started for: the same music, path and bit rate.
    bool matches(const QStringList& audioFiles, const QString& path, int bitRateKbps) const;

    // Waits for the join to end (a stop request on `stop` stops it) and
    // reports the files it started on through `fileStarted`, in order.
    // False with the error text (empty when stopped) as JoinMusicToMp3.
    bool wait(QString* error, const std::function<void(int index)>& fileStarted, std::stop_token stop = {});

    // Stops the join and waits for its thread; no file is left behind.
    void cancel();

    // After a successful wait(): the video's sound encoded ahead, or null.
    SoundAhead* soundAhead() const { return m_sound.get(); }

private:
    const QStringList m_files;
    const QString m_path;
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

// The FFmpeg back end (BuildFrameListAndEncodeSync) taking its music from a
// join started earlier for the same job; `music` may be null.
EncodeResult BuildFrameListAndEncodeSync(
    const EncodeJob& job, const EncodeCallbacks& callbacks, std::stop_token stop, EarlyMusicJoin* music);

} // namespace vx
