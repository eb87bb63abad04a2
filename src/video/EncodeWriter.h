#pragma once

// Writes one video file from an ordered list of frame pictures (repeats
// included) and, optionally, one sound file, through libavformat and
// libavcodec.

#include "video/EncodingBackends.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <stop_token>

namespace vx {

class FrameStream;
class SoundAhead;

struct VideoWriteSettings;
// The sound files of the settings, in order.
QStringList SoundSources(const VideoWriteSettings& settings);

struct VideoWriteSettings {
    QString path; // the file written (its extension picks the container unless `muxer` is set)
    const char* muxer = nullptr;
    // Video.
    const char* videoCodec = "mpeg4";
    QString videoTag; // four-character code, empty = the muxer's
    int width = 0;
    int height = 0;
    // The shape of a pixel (width : height) as the stream declares it; the
    // disc targets' pixels are not square.
    int sampleAspectNum = 1;
    int sampleAspectDen = 1;
    FrameRate rate;
    int pixelFormat = -1; // AVPixelFormat, -1 = the encoder's first
    long long bitRate = 0;
    long long maxRate = 0;
    long long minRate = 0;
    int bufferSize = 0;
    int gop = 0;
    // > 0: the video is encoded in runs of this many GOPs, each run by an
    // encoder of its own, several at once. Only for encoders whose runs
    // stand alone (MPEG-2 without B-frames, H.264 starting each run with an
    // IDR picture), with gop > 0. An H.264 video whose still GOPs are
    // copied is cut where its stretches of still GOPs begin and end
    // instead, and only its longer stretches of moving frames every this
    // many GOPs.
    int segmentGops = 0;
    bool scanOffset = false;
    int qscale = 0; // fixed quantiser, 0 = rate control
    int crf = 0; // libx264 constant quality, 0 = rate control
    // Sound: audioSource alone when it is set, else the files of
    // audioSources one after the other; no sound when both are empty.
    QString audioSource;
    QStringList audioSources;
    const char* audioCodec = nullptr;
    int sampleRate = 44100;
    int channels = 2;
    long long audioBitRate = 128000;
    // Sound already encoded ahead for these settings; taken over when it
    // was made for the same sound and the video is as long as it assumed.
    SoundAhead* soundAhead = nullptr;
    // Encoded in runs of GOPs: a GOP that shows one picture throughout is
    // encoded once per picture and copied wherever it comes again.
    bool reuseStillGops = true;
    // Frames whose names the stream holds come from it, not from files.
    FrameStream* frameStream = nullptr;
    // The progress window line of frame n of total; empty = "read frame nr n of total".
    std::function<QString(int n, int total)> frameMemo;
    // Export log line for each frame handed to the encoder; empty = none.
    std::function<QString(const QString& file)> frameLog;
    // Program-stream muxer.
    int packetSize = 0;
    int muxRate = 0;
    int preloadMicroseconds = 0;
};

// The first part of a video's sound, encoded before its frames are known:
// the sound of the frames the video reaches at least. WriteVideoFile goes
// on from there.
class SoundAhead {
public:
    // Opens the sound settings' source (settings.audioSource, the sound
    // settings, the frame rate, the muxer and path) and encodes the sound
    // of the first `leastFrames` frames, as far as it stays clear of the
    // video's end. When the sound cannot be read nothing is kept and the
    // writer reads it again (and reports the error).
    SoundAhead(const VideoWriteSettings& settings, int leastFrames, std::stop_token stop = {});
    SoundAhead(const SoundAhead&) = delete;
    SoundAhead& operator=(const SoundAhead&) = delete;
    ~SoundAhead();

    // The frames whose sound is encoded (0 when nothing is kept).
    int preparedFrames() const;

    struct Impl;
    // The encoded sound for a writer with these settings and `frames`
    // frames; null when it was made for other settings or a longer video.
    std::unique_ptr<Impl> take(const VideoWriteSettings& settings, bool globalHeader, int frames);

private:
    std::unique_ptr<Impl> m_impl;
};

// Encodes every entry of `frames` as one video frame (stretched over the
// frame size), with the sound cut at the video's end. Unreadable pictures
// are logged and the previous frame is shown again. Writes `settings.path`
// directly; on failure or cancel (*cancelled) the caller removes it.
bool WriteVideoFile(const VideoWriteSettings& settings, const QStringList& frames,
    const EncodeCallbacks& callbacks, std::stop_token stop, QString* error, bool* cancelled);

} // namespace vx
