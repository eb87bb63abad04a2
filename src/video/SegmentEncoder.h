#pragma once

// The video encoded in runs side by side: each run of frames by an encoder
// of its own on a worker thread, the runs' packets written one after the
// other making one stream.

#include "video/FrameConverter.h"
#include "video/LibavOwners.h"
#include "video/OrderedWorkers.h"
#include "video/StillGops.h"

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace vx {

struct VideoWriteSettings;

// Encodes the video in runs (of whole GOPs for MPEG-2), each run by an
// encoder of its own on a worker thread. Every run starts with an intra
// picture and, with no B-frames (MPEG-2) or as a closed H.264 run, refers
// to nothing before it, so the runs' packets written one
// after the other make one stream. The workers stay a bounded number of
// runs ahead of the one being written; each reads and converts the
// pictures of its run itself.
class SegmentEncoder {
public:
    struct Segment {
        int begin = 0; // frames begin .. end - 1
        int end = 0;
        std::vector<PacketPtr> packets; // in decoding order, time stamps in frames of the whole video
        std::vector<int> unreadable; // frames whose file could not be read (first frame of a repeat)
        // The picture each run of equal frames starts with, by frame, kept
        // for encoding the run again (frames in memory pass only once);
        // only for a stream with a decoder's buffer to keep.
        std::vector<std::pair<int, FramePtr>> pictures;
        QString error;
        bool stopped = false; // the frame stream closed before the run's frames came
    };

    SegmentEncoder(const VideoWriteSettings& settings, const AVCodec* codec, bool globalHeader,
        const QStringList& frames, const FrameConverter& converter, int segmentFrames, int threads,
        int reorderDelay);

    int count() const { return m_count; }

    // The first frame of each run. MPEG-2 (and a video whose stills are
    // encoded anew) is cut into runs of `segmentFrames` frames, which the
    // rate control needs to settle. An H.264 video is cut
    // where each stretch of still seconds begins and ends: every run is then
    // one picture's still seconds (encoded once, copied) or the frames
    // between two such stretches, so that no picture's seconds are split
    // between two runs and encoded anew, and the still seconds need no
    // frame from the renderers.
    static std::vector<int> runStarts(const VideoWriteSettings& settings, const AVCodec* codec,
        const QStringList& frames, int segmentFrames);

    // Run s, waiting for it when needed.
    Segment take(int s) { return m_workers.take(s); }

    // Run s once more, on this thread, for a decoder's buffer that holds
    // `initialOccupancy` bits when its first picture is taken out.
    Segment reencode(int s, const Segment& first, int initialOccupancy);

    // What a run after the first assumes of the buffer it starts with. The
    // run before it may leave the buffer low (busy pictures at the maximum
    // rate); half a buffer is what such a run mostly leaves, and a run that
    // starts lower is encoded again for what it really gets.
    static int assumedOccupancy(const VideoWriteSettings& settings);

private:
    // The threads of each encoder. An MPEG-2 encoder works on one thread.
    // The H.264 runs are as many as the show has transitions and stills,
    // each encoded by a worker of its own: one thread each keeps the cores
    // busy (an encoder makes the most of a core on one thread, the more so
    // on the short runs); a video of fewer runs than cores shares the cores
    // out among its runs.
    static int encoderThreads(const AVCodec* codec, int threads, int runs)
    {
        return codec->id == AV_CODEC_ID_H264 ? std::max(1, threads / std::max(1, runs)) : 1;
    }

    // The runs the workers may be ahead of the one written. H.264 runs are
    // short (one transition, one picture's still seconds): twice as many.
    static int runsAhead(const AVCodec* codec, int workers)
    {
        return codec->id == AV_CODEC_ID_H264 ? 2 * workers + 2 : workers + 2;
    }

    bool quitting() const { return m_workers.quitting(); }

    // The picture shown before frame `frame`: the last frame file before
    // it that can be read; null when there is none.
    FramePtr pictureBefore(int frame, FrameConverter::Tools& tools, QString* error) const;

    // Encodes run s; with `first`, from the pictures of an earlier encoding
    // of the same run (then without still GOPs taken over).
    Segment encode(int s, FrameConverter::Tools& tools, int initialOccupancy, const Segment* first = nullptr);

    // The H.264 encoder gives a run that is shorter than its picture delay
    // decoding times of its own reckoning, which can clash with the next
    // run's. Every run holds one packet per frame in decoding order and
    // reorders no further than the stream's delay, so packet k of the
    // segment is decoded at frame begin + k - delay, as in one long run.
    void renumberDecodingTimes(Segment* segment) const;

    const VideoWriteSettings& m_settings;
    const AVCodec* const m_codec;
    const bool m_globalHeader;
    const QStringList& m_frames;
    const FrameConverter& m_converter;
    const std::vector<int> m_starts;
    const int m_count;
    const bool m_keepPictures; // a run may have to be encoded again for the decoder's buffer
    const int m_encoderThreads;
    const int m_reorderDelay; // pictures a decoder holds back for reordering
    StillGops m_stills;
    OrderedWorkers<Segment, FrameConverter::Tools> m_workers; // last: its threads use the members above
};

} // namespace vx
