/*
 * Cuts the list of frames into runs and encodes each on a worker thread into a Segment of packets.
 * Within a run, each frame first settles the current picture; then either a whole still GOP is
 * copied from the shared store or the frame goes to an encoder that is opened when needed.
 * Failures travel inside the Segment, so its taker has to look at `error` and `stopped` before
 * using the packets. A run can be encoded once more from its kept pictures when the decoder's
 * buffer turns out fuller or emptier than assumed.
 */
#include "video/SegmentEncoder.h"

#include "video/EncodeVideo.h"
#include "video/EncodeWriter.h"

#include <algorithm>

namespace vx {

// Settings, frames and converter are held by reference and must outlive this object. The workers
// start inside the last initialiser and read the members before it, so the order of the members
// matters. At least one frame per run is forced, as a step of 0 would never reach the end.
SegmentEncoder::SegmentEncoder(const VideoWriteSettings& settings, const AVCodec* codec, bool globalHeader,
    const QStringList& frames, const FrameConverter& converter, int segmentFrames, int threads,
    int reorderDelay)
    : m_settings(settings)
    , m_codec(codec)
    , m_globalHeader(globalHeader)
    , m_frames(frames)
    , m_converter(converter)
    , m_starts(runStarts(settings, codec, frames, std::max(1, segmentFrames)))
    , m_count(int(m_starts.size()))
    , m_keepPictures(settings.maxRate > 0 && settings.bufferSize > 0)
    , m_encoderThreads(encoderThreads(codec, threads, m_count))
    , m_reorderDelay(std::max(0, reorderDelay))
    , m_stills(settings, codec, globalHeader, m_encoderThreads, assumedOccupancy(settings))
    , m_workers(m_count, std::clamp(threads, 1, std::max(1, m_count)),
          runsAhead(codec, std::clamp(threads, 1, std::max(1, m_count))),
          [this](int s, FrameConverter::Tools& tools) {
              return encode(s, tools, s > 0 ? assumedOccupancy(m_settings) : 0);
          })
{
}

// Example with a GOP of 10 and runs of 15: 25 frames of one picture, then 20 differing ones. Two
// whole GOPs are still, so a run ends at 20; the picture's last 5 frames join the moving ones.
// Those 25 frames are longer than 15 and are cut again, giving the starts 0, 20 and 35.
std::vector<int> SegmentEncoder::runStarts(
    const VideoWriteSettings& settings, const AVCodec* codec, const QStringList& frames, int segmentFrames)
{
    std::vector<int> starts;
    const int total = int(frames.size());
    const int gop = settings.gop;
    if (codec->id != AV_CODEC_ID_H264 || !settings.reuseStillGops || gop <= 0) {
        for (int begin = 0; begin < total; begin += segmentFrames) {
            starts.push_back(begin);
        }
        return starts;
    }
    // The length is tested first, so the comparison never runs past the end of the list.
    const auto stillAt = [&](int i, const QString& name) {
        return i + gop <= total
            && std::all_of(frames.begin() + i, frames.begin() + i + gop,
                [&](const QString& other) { return other == name; });
    };
    // A long stretch without still seconds is cut into runs of
    // `segmentFrames` frames, which are encoded side by side.
    const auto movingUntil = [&](int end) {
        while (end - starts.back() > segmentFrames) {
            starts.push_back(starts.back() + segmentFrames);
        }
        // No run starts at `total`, as it would be empty.
        if (end > starts.back() && end < total) {
            starts.push_back(end);
        }
    };
    starts.push_back(0);
    for (int i = 0; i < total;) {
        if (!stillAt(i, frames[i])) {
            ++i;
            continue;
        }
        int end = i + gop;
        while (stillAt(end, frames[i])) {
            end += gop;
        }
        movingUntil(i);
        if (end < total) {
            starts.push_back(end);
        }
        i = end;
    }
    movingUntil(total);
    return starts;
}

// Needs the pictures of `first`, which are kept only when a maximum rate and a buffer size are
// set. At least 1 bit is passed, which keeps an empty buffer apart from the 0 given to the first
// run.
SegmentEncoder::Segment SegmentEncoder::reencode(int s, const Segment& first, int initialOccupancy)
{
    FrameConverter::Tools tools;
    return encode(s, tools, std::max(1, initialOccupancy), &first);
}

int SegmentEncoder::assumedOccupancy(const VideoWriteSettings& settings)
{
    return settings.bufferSize / 2;
}

// Goes backwards and tries each stretch of equal names once, at its last frame. Null with an empty
// error means that nothing before could be read or that the frames stopped coming.
FramePtr SegmentEncoder::pictureBefore(int frame, FrameConverter::Tools& tools, QString* error) const
{
    for (int i = frame - 1; i >= 0; --i) {
        if (i + 1 < frame && m_frames[i] == m_frames[i + 1]) {
            continue; // this file has been tried
        }
        Picture picture = m_converter.convert(m_frames[i], tools);
        if (!picture.error.isEmpty()) {
            *error = picture.error;
            return nullptr;
        }
        if (picture.stopped) {
            return nullptr;
        }
        if (picture.frame) {
            return std::move(picture.frame);
        }
    }
    return nullptr;
}

SegmentEncoder::Segment SegmentEncoder::encode(
    int s, FrameConverter::Tools& tools, int initialOccupancy, const Segment* first)
{
    Segment segment;
    segment.begin = m_starts[size_t(s)];
    segment.end = s + 1 < m_count ? m_starts[size_t(s) + 1] : int(m_frames.size());
    const int gop = m_settings.gop;
    const bool stills = first == nullptr && m_settings.reuseStillGops && gop > 0;
    PacketPtr packet(av_packet_alloc());
    FramePtr sendFrame(av_frame_alloc());
    if (!packet || !sendFrame) {
        segment.error = QStringLiteral("out of memory");
        return segment;
    }
    // The encoder of the frames that are not still GOPs: opened at the
    // first such frame, closed before a still GOP, so that each encoder
    // starts a GOP of its own.
    CodecPtr video;
    // Sending no frame drains the packets the encoder still holds back. This must happen before a
    // still GOP is appended, or they would land behind it.
    const auto closeEncoder = [&]() {
        if (!video) {
            return true;
        }
        const bool ok
            = EncodeVideoFrame(video.get(), nullptr, packet.get(), &segment.packets, &segment.error);
        video.reset();
        return ok;
    };
    FramePtr current;
    bool currentReadable = false;
    size_t nextKept = 0;
    // The picture of frame i when it starts a run of equal frames (or the run).
    const auto updatePicture = [&](int i) {
        // The kept pictures are in frame order, so one cursor is enough. A clone only adds a
        // reference to the pixels and leaves `first` usable.
        if (first != nullptr) {
            if (nextKept < first->pictures.size() && first->pictures[nextKept].first == i) {
                current.reset(av_frame_clone(first->pictures[nextKept++].second.get()));
                if (!current) {
                    segment.error = QStringLiteral("out of memory");
                    return false;
                }
            }
            return true;
        }
        // A repeated name keeps the current picture, except at the run's start, where there is
        // none yet.
        if (i != segment.begin && m_frames[i] == m_frames[i - 1]) {
            return true;
        }
        Picture picture = m_converter.convert(m_frames[i], tools);
        if (picture.stopped) {
            segment.stopped = true;
            return false;
        }
        if (!picture.error.isEmpty()) {
            segment.error = picture.error;
            return false;
        }
        currentReadable = bool(picture.frame);
        if (picture.frame) {
            current = std::move(picture.frame);
        } else {
            // A run that begins in the middle of a repeat does not report the file again. If
            // frames 40 to 59 share one unreadable file and a run starts at 50, only the run
            // holding 40 lists it.
            if (i == 0 || m_frames[i] != m_frames[i - 1]) {
                segment.unreadable.push_back(i);
            }
            // The frame stays as it was; a first frame that cannot be read is black.
            if (!current) {
                // The run before is encoded by another worker, so its last picture has to be
                // converted again here.
                current = pictureBefore(segment.begin, tools, &segment.error);
                if (!segment.error.isEmpty()) {
                    return false;
                }
            }
            if (!current) {
                current = BlackFrame(m_settings.width, m_settings.height, m_converter.format());
            }
            if (!current) {
                segment.error = QStringLiteral("out of memory");
                return false;
            }
        }
        if (!m_keepPictures) {
            return true;
        }
        FramePtr kept(av_frame_clone(current.get()));
        if (!kept) {
            segment.error = QStringLiteral("out of memory");
            return false;
        }
        segment.pictures.emplace_back(i, std::move(kept));
        return true;
    };
    for (int i = segment.begin; i < segment.end;) {
        if (quitting()) {
            return segment;
        }
        if (!updatePicture(i)) {
            return segment;
        }
        // A whole GOP of one readable picture is taken over from the
        // still GOP of that picture, encoded once. MPEG-2 keeps its GOPs
        // on a fixed grid; an H.264 still GOP starts wherever a picture
        // stays for a GOP's length, the rest of the picture's time going
        // with the frames after it.
        const bool onGrid = m_codec->id != AV_CODEC_ID_MPEG2VIDEO || (i - segment.begin) % gop == 0;
        // For MPEG-2 with a GOP of 15 and a run starting at 150, frame 165 is on the grid and 170
        // is not. The bound on the run's end also keeps the comparison inside the list.
        if (stills && onGrid && i + gop <= segment.end && currentReadable
            && std::all_of(m_frames.begin() + i + 1, m_frames.begin() + i + gop,
                [&](const QString& name) { return name == m_frames[i]; })) {
            if (!closeEncoder()
                || !m_stills.append(m_frames[i], current.get(), i, &segment.packets, &segment.error)) {
                return segment;
            }
            i += gop;
            continue;
        }
        if (!video) {
            // The given occupancy holds only for the run's first frame. An encoder opened later in
            // the run, after a still GOP, starts from the assumed half buffer.
            video = OpenVideoEncoder(m_settings, m_codec, m_globalHeader, m_encoderThreads, i, &segment.error,
                i == segment.begin ? initialOccupancy : assumedOccupancy(m_settings));
            if (!video) {
                return segment;
            }
        }
        // A frame must be emptied before it takes a new reference. Using a separate frame leaves
        // the time stamp of `current`, which repeated frames share, untouched.
        av_frame_unref(sendFrame.get());
        if (av_frame_ref(sendFrame.get(), current.get()) < 0) {
            segment.error = QStringLiteral("out of memory");
            return segment;
        }
        sendFrame->pts = i;
        if (!EncodeVideoFrame(video.get(), sendFrame.get(), packet.get(), &segment.packets, &segment.error)) {
            return segment;
        }
        ++i;
    }
    // The numbering counts packets, so it has to wait until the last encoder is drained.
    if (closeEncoder() && m_codec->id == AV_CODEC_ID_H264) {
        renumberDecodingTimes(&segment);
    }
    return segment;
}

void SegmentEncoder::renumberDecodingTimes(Segment* segment) const
{
    // With a run starting at 100 and a delay of 2, the packets get 98, 99, 100 and so on. The
    // first run starts below zero, at -2.
    for (size_t k = 0; k < segment->packets.size(); ++k) {
        segment->packets[k]->dts = segment->begin + int64_t(k) - m_reorderDelay;
    }
}

} // namespace vx
