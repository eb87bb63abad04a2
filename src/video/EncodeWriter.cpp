/*
 * Writes one video file from a list of frame files, in a fixed order: output context, encoders and
 * streams, file and header, then frames, remaining sound and trailer. Both streams have to exist
 * before the header is written. The sound is encoded elsewhere, but its packets are written from
 * this thread, in between the video's, so the muxer is fed by one thread. A stop request is
 * checked at each frame and ends the function with false and `cancelled` set.
 */
#include "video/EncodeWriter.h"

// The writer's own loop: it opens the file and its streams, encodes the
// video frame by frame (the pictures read ahead by a FramePipeline) or
// takes it in runs of GOPs (SegmentEncoder, each run held against the
// decoder's buffer, VbvModel), writes after each frame the sound that goes
// with it (AudioPipeline) and closes the file.

#include "common/CpuCores.h"
#include "common/Language.h"
#include "video/EncodeVideo.h"
#include "video/FrameConverter.h"
#include "video/MuxerOutput.h"
#include "video/SegmentEncoder.h"
#include "video/VbvModel.h"
#include "video/VideoSound.h"

#include <QFile>

#include <algorithm>
#include <memory>

namespace vx {

namespace {

// `n` is the number shown to the user and starts at 1, so callers pass the frame index plus one.
QString readFrameText(int n, int total)
{
    return IsGerman() ? QStringLiteral("lese Bild Nr %1 von %2").arg(n).arg(total)
                      : QStringLiteral("read frame nr %1 of %2").arg(n).arg(total);
}

} // namespace

// False with `cancelled` set means stopped, and this function then sets no error text of its own;
// false without it means that `error` tells the reason. Both pointers are written without a check.
bool WriteVideoFile(const VideoWriteSettings& settings, const QStringList& frames,
    const EncodeCallbacks& callbacks, std::stop_token stop, QString* error, bool* cancelled)
{
    *cancelled = false;
    QuietLibavLog();
    const auto fail = [&](const QString& text) {
        *error = text;
        return false;
    };
    if (frames.isEmpty()) {
        return fail(QStringLiteral("no frames to encode"));
    }
    MuxerOutput out;
    const QByteArray name = QFile::encodeName(settings.path);
    int rc = avformat_alloc_output_context2(&out.context, nullptr, settings.muxer, name.constData());
    if (rc < 0 || out.context == nullptr) {
        return fail(QStringLiteral("cannot create %1: %2").arg(settings.path, AvErrorText(rc)));
    }
    // Depends on the container, so it is settled before either encoder opens: both have to know at
    // that moment whether their headers go into the stream or into the extradata.
    const bool globalHeader = (out.context->oformat->flags & AVFMT_GLOBALHEADER) != 0;

    // Video encoder. Encoded in runs of GOPs, it only gives the stream its
    // parameters.
    const AVCodec* codec = avcodec_find_encoder_by_name(settings.videoCodec);
    if (codec == nullptr) {
        return fail(QStringLiteral("video encoder not available: ") + QLatin1String(settings.videoCodec));
    }
    const bool inSegments = settings.segmentGops > 0 && settings.gop > 0;
    // One thread is enough when the runs have encoders of their own, as this one then gets no
    // frames. Otherwise 0 lets the codec choose.
    const CodecPtr videoEncoder
        = OpenVideoEncoder(settings, codec, globalHeader, inSegments ? 1 : 0, 0, error);
    if (!videoEncoder) {
        return false;
    }
    AVCodecContext* video = videoEncoder.get();
    AVStream* videoStream = avformat_new_stream(out.context, nullptr);
    // Copied from the opened encoder, because opening is what fills in the extradata and the final
    // parameters.
    if (videoStream == nullptr || avcodec_parameters_from_context(videoStream->codecpar, video) < 0) {
        return fail(QStringLiteral("out of memory"));
    }
    // Only a wish: avformat_write_header may choose another time base for the stream. That is why
    // each packet is later handed over together with the encoder's own base.
    videoStream->time_base = video->time_base;
    videoStream->avg_frame_rate = video->framerate;
    videoStream->sample_aspect_ratio = video->sample_aspect_ratio;

    // Sound, taken over from the sound encoded ahead when that suits.
    const int total = static_cast<int>(frames.size());
    std::unique_ptr<SoundAhead::Impl> sound;
    AudioEncoder* audio = nullptr;
    AVStream* audioStream = nullptr;
    if (!SoundSources(settings).isEmpty()) {
        if (settings.soundAhead != nullptr) {
            sound = settings.soundAhead->take(settings, globalHeader, total);
        }
        // Also reached when sound was prepared ahead but take() returned nothing; it is then
        // opened here from the start.
        if (!sound) {
            sound = std::make_unique<SoundAhead::Impl>();
            if (!OpenSound(*sound, settings, globalHeader, error)) {
                return false;
            }
        }
        audio = &sound->encoder;
        audioStream = avformat_new_stream(out.context, nullptr);
        if (audioStream == nullptr
            || avcodec_parameters_from_context(audioStream->codecpar, audio->context()) < 0) {
            return fail(QStringLiteral("out of memory"));
        }
        audioStream->time_base = audio->context()->time_base;
    }

    rc = avio_open(&out.context->pb, name.constData(), AVIO_FLAG_WRITE);
    if (rc < 0) {
        return fail(QStringLiteral("cannot create %1: %2").arg(settings.path, AvErrorText(rc)));
    }
    // Records that the file handle is open from here on, so it has to change together with the
    // handle; the end of this function clears it.
    out.ioOpen = true;
    AVDictionary* muxOptions = nullptr;
    if (settings.packetSize > 0) {
        av_dict_set_int(&muxOptions, "packetsize", settings.packetSize, 0);
    }
    if (settings.muxRate > 0) {
        av_dict_set_int(&muxOptions, "muxrate", settings.muxRate, 0);
    }
    if (settings.preloadMicroseconds > 0) {
        av_dict_set_int(&muxOptions, "preload", settings.preloadMicroseconds, 0);
    }
    rc = avformat_write_header(out.context, &muxOptions);
    // Options the muxer did not use are still in the dictionary, so it is freed before the result
    // is checked.
    av_dict_free(&muxOptions);
    if (rc < 0) {
        return fail(QStringLiteral("cannot write %1: %2").arg(settings.path, AvErrorText(rc)));
    }

    const AVRational videoBase = video->time_base;
    const auto writeVideo = [&](AVPacket* packet, QString* e) {
        return out.write(videoStream, videoBase, packet, settings.path, e);
    };
    const AudioEncoder::PacketWriter writeAudio = [&](AVPacket* packet, QString* e) {
        return out.write(audioStream, audio->context()->time_base, packet, settings.path, e);
    };
    PacketPtr packet(av_packet_alloc());
    FramePtr sendFrame(av_frame_alloc());
    if (!packet || !sendFrame) {
        return fail(QStringLiteral("out of memory"));
    }
    // Encodes a frame (null: the end) and writes the packets it gives.
    const auto encodeFrame = [&](const AVFrame* frame) {
        // The same packet object serves every call, so a packet has to be written at once within
        // the callback and not kept.
        return EncodeVideoFrame(
            video, frame, packet.get(), error, [&](AVPacket* ready) { return writeVideo(ready, error); });
    };

    // The sound ends with the last frame; it is encoded on its own thread.
    AudioPipeline* soundSteps = nullptr;
    if (sound) {
        soundSteps = sound->pipeline.get();
        // Started only after the header has been written and every earlier exit is past, and
        // before the first collect().
        soundSteps->start(total);
    }
    // The lines of frame i, in frame order whichever way it is encoded.
    const auto announce = [&](int i) {
        if (callbacks.memo) {
            callbacks.memo(
                settings.frameMemo ? settings.frameMemo(i + 1, total) : readFrameText(i + 1, total));
        }
        if (callbacks.log && settings.frameLog) {
            callbacks.log(settings.frameLog(frames[i]));
        }
    };
    const auto reportUnreadable = [&](int i) {
        if (callbacks.errorLog) {
            callbacks.errorLog(
                QStringLiteral("LoadFileException(DVDForm.FIAReadFrameCanvas-0): ") + frames[i]);
        }
    };

    const FrameConverter converter(video->width, video->height, video->pix_fmt, settings.frameStream);
    const int cores = usableCoreCount();
    if (inSegments) {
        SegmentEncoder segments(settings, codec, globalHeader, frames, converter,
            settings.segmentGops * settings.gop, cores, video->has_b_frames);
        // The decoder's buffer as the runs written so far leave it: filled at
        // most at the maximum rate, emptied by each picture. A run that would
        // empty it (it assumed a fuller buffer than the run before left) is
        // encoded again for the buffer it really gets.
        VbvModel buffer(settings, video->rc_initial_buffer_occupancy);
        for (int s = 0; s < segments.count(); ++s) {
            if (stop.stop_requested()) {
                *cancelled = true;
                return false;
            }
            SegmentEncoder::Segment segment = segments.take(s);
            if (segment.stopped) {
                *cancelled = true;
                return false;
            }
            if (!segment.error.isEmpty()) {
                return fail(segment.error);
            }
            // Checked before the run is charged to the model below. The level passed to reencode()
            // is therefore the one left by the runs already written, which is where this run
            // really begins.
            if (!buffer.fits(segment.packets)) {
                SegmentEncoder::Segment again = segments.reencode(s, segment, int(buffer.fullness()));
                if (!again.error.isEmpty()) {
                    return fail(again.error);
                }
                // The second result replaces the first as a whole, so the list of unreadable
                // frames is carried over; otherwise those frames would not be reported.
                again.unreadable = std::move(segment.unreadable);
                segment = std::move(again);
            }
            // Cleared only now because reencode() is given the segment with its pictures. From
            // here on just the packets are needed, and the memory is released before the slower
            // writing.
            segment.pictures.clear();
            buffer.take(segment.packets);
            size_t next = 0;
            size_t nextUnreadable = 0;
            for (int i = segment.begin; i < segment.end; ++i) {
                if (stop.stop_requested()) {
                    *cancelled = true;
                    return false;
                }
                announce(i);
                // The list is walked once alongside the frames, so it has to be in ascending
                // order: an entry below the current frame would block those after it.
                if (nextUnreadable < segment.unreadable.size() && segment.unreadable[nextUnreadable] == i) {
                    reportUnreadable(i);
                    ++nextUnreadable;
                }
                // The time base is one frame, so dts can be compared with the frame index. At i =
                // 12 the packets up to dts 12 go out and one with dts 13 waits, which keeps the
                // video level with the sound collected next.
                while (next < segment.packets.size() && segment.packets[next]->dts <= i) {
                    if (!writeVideo(segment.packets[next++].get(), error)) {
                        return false;
                    }
                }
                if (soundSteps != nullptr && !soundSteps->collect(i, writeAudio, error)) {
                    return false;
                }
                if (callbacks.progress) {
                    callbacks.progress(i + 1, total);
                }
            }
            // Packets whose dts lies beyond the run's last frame still have to go out before the
            // next run's packets, to keep the decoding order.
            while (next < segment.packets.size()) {
                if (!writeVideo(segment.packets[next++].get(), error)) {
                    return false;
                }
            }
        }
    } else {
        // The distinct frame files in order, read ahead on worker threads.
        QStringList distinct;
        for (int i = 0; i < total; ++i) {
            // Only neighbours are merged: the list A A B A becomes A B A. The encoding loop uses
            // the same test to decide when to take a picture; if the two differed, frames would
            // get the wrong pictures.
            if (i == 0 || frames[i] != frames[i - 1]) {
                distinct.append(frames[i]);
            }
        }
        // A quarter of the cores, held between 1 and 2: 4 cores give 1, 8 or more give 2.
        FramePipeline pictures(distinct, converter, std::clamp(cores / 4, 1, 2));
        FramePtr current;
        int nextPicture = 0;
        for (int i = 0; i < total; ++i) {
            if (stop.stop_requested()) {
                *cancelled = true;
                return false;
            }
            announce(i);
            if (i == 0 || frames[i] != frames[i - 1]) {
                Picture picture = pictures.take(nextPicture++);
                if (picture.stopped) {
                    *cancelled = true;
                    return false;
                }
                if (!picture.error.isEmpty()) {
                    return fail(picture.error);
                }
                if (picture.frame) {
                    current = std::move(picture.frame);
                } else {
                    reportUnreadable(i);
                    // The frame stays as it was; a first frame that cannot be read is black.
                    if (!current) {
                        // Ensures that `current` is set from the first frame on, which the
                        // reference taken below depends on.
                        current = BlackFrame(video->width, video->height, video->pix_fmt);
                        if (!current) {
                            return fail(QStringLiteral("out of memory"));
                        }
                    }
                }
            }
            // av_frame_ref needs an empty target, so the last frame's reference is dropped first.
            // The pixels are shared and not copied; a still shown for many frames is held once
            // while each turn sets its own time stamp.
            av_frame_unref(sendFrame.get());
            if (av_frame_ref(sendFrame.get(), current.get()) < 0) {
                return fail(QStringLiteral("out of memory"));
            }
            sendFrame->pts = i;
            if (!encodeFrame(sendFrame.get())) {
                return false;
            }
            if (soundSteps != nullptr && !soundSteps->collect(i, writeAudio, error)) {
                return false;
            }
            if (callbacks.progress) {
                callbacks.progress(i + 1, total);
            }
        }
        // Encoders with B-frames or several threads hold pictures back; the null frame brings out
        // their last packets. The runs need no such step here, as this encoder got no frames from
        // them.
        if (!encodeFrame(nullptr)) {
            return false;
        }
    }
    // `total` is one past the last frame index, so this call comes after every per-frame one and
    // before the trailer, after which no packet may be written.
    if (soundSteps != nullptr && !soundSteps->collect(total, writeAudio, error)) {
        return false;
    }
    rc = av_write_trailer(out.context);
    if (rc < 0) {
        return fail(QStringLiteral("cannot write %1: %2").arg(settings.path, AvErrorText(rc)));
    }
    // Closing writes out what is still buffered, so a full disk may show up only here. The flag is
    // cleared before the result is checked, because the handle is gone even when closing fails.
    rc = avio_closep(&out.context->pb);
    out.ioOpen = false;
    if (rc < 0) {
        return fail(QStringLiteral("cannot write %1: %2").arg(settings.path, AvErrorText(rc)));
    }
    return true;
}

} // namespace vx
