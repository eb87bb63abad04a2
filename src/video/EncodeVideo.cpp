/*
 * Turns write settings into an opened libav video encoder and collects the packets it produces.
 * The settings are first put into the codec context and a dictionary of private options, since
 * both have to be complete before avcodec_open2. Frames then go through the shared encoder step,
 * and one variant keeps compact copies of the packets, because the step's own packet is used again
 * for the next one.
 */
#include "video/EncodeVideo.h"

#include "video/EncodeWriter.h"

#include <algorithm>
#include <cstring>

extern "C" {
#include <libavutil/opt.h>
}

namespace vx {

CodecPtr OpenVideoEncoder(const VideoWriteSettings& settings, const AVCodec* codec, bool globalHeader,
    int threads, int firstFrame, QString* error, int initialOccupancy)
{
    CodecPtr context(avcodec_alloc_context3(codec));
    if (!context) {
        *error = QStringLiteral("out of memory");
        return nullptr;
    }
    AVCodecContext* video = context.get();
    video->width = settings.width;
    video->height = settings.height;
    // The time base is the inverse of the frame rate, so a time stamp is simply a frame number:
    // 30000/1001 frames per second gives 1001/30000.
    video->time_base = AVRational { settings.rate.den, settings.rate.num };
    video->framerate = AVRational { settings.rate.num, settings.rate.den };
    video->pix_fmt = settings.pixelFormat >= 0 ? static_cast<AVPixelFormat>(settings.pixelFormat)
        : codec->pix_fmts != nullptr           ? codec->pix_fmts[0]
                                               : AV_PIX_FMT_YUV420P;
    video->sample_aspect_ratio = AVRational { settings.sampleAspectNum, settings.sampleAspectDen };
    // A zero bit rate, like a zero GOP size or quantiser below, leaves the codec's default in
    // place.
    if (settings.bitRate > 0) {
        video->bit_rate = settings.bitRate;
    }
    video->rc_max_rate = settings.maxRate;
    video->rc_min_rate = settings.minRate;
    video->rc_buffer_size = settings.bufferSize;
    if (initialOccupancy > 0 && settings.bufferSize > 0) {
        // Limited to the buffer size, since a buffer cannot start fuller than full.
        video->rc_initial_buffer_occupancy = std::min(initialOccupancy, settings.bufferSize);
    }
    if (settings.gop > 0) {
        video->gop_size = settings.gop;
    }
    if (settings.qscale > 0) {
        video->flags |= AV_CODEC_FLAG_QSCALE;
        // libav expects the quantiser in lambda units, 118 per step: a qscale of 2 becomes 236.
        video->global_quality = settings.qscale * FF_QP2LAMBDA;
    }
    if (globalHeader) {
        video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    video->strict_std_compliance = FF_COMPLIANCE_EXPERIMENTAL;
    video->thread_count = threads;
    // Exactly four characters are needed to build the tag; with another length the codec tag stays
    // unset.
    if (settings.videoTag.size() == 4) {
        const QByteArray tag = settings.videoTag.toLatin1();
        video->codec_tag = MKTAG(tag[0], tag[1], tag[2], tag[3]);
    }
    AVDictionary* codecOptions = nullptr;
    if (settings.scanOffset) {
        av_dict_set(&codecOptions, "scan_offset", "1", 0);
    }
    if (settings.crf > 0) {
        av_dict_set_int(&codecOptions, "crf", settings.crf, 0);
    }
    if (firstFrame > 0 && codec->id == AV_CODEC_ID_MPEG2VIDEO) {
        // The time code of the first GOP, counted in whole frames per second
        // (non-drop), as a single encoder started at frame 0 would give it.
        const int fps = std::max(1, (settings.rate.num + settings.rate.den / 2) / settings.rate.den);
        const QByteArray timeCode = QStringLiteral("%1:%2:%3:%4")
                                        .arg(firstFrame / (fps * 3600) % 24, 2, 10, QLatin1Char('0'))
                                        .arg(firstFrame / (fps * 60) % 60, 2, 10, QLatin1Char('0'))
                                        .arg(firstFrame / fps % 60, 2, 10, QLatin1Char('0'))
                                        .arg(firstFrame % fps, 2, 10, QLatin1Char('0'))
                                        .toLatin1();
        av_dict_set(&codecOptions, "gop_timecode", timeCode.constData(), 0);
    }
    const int rc = avcodec_open2(video, codec, &codecOptions);
    // avcodec_open2 leaves options the codec does not know in the dictionary without failing, so
    // it is freed on success and failure alike.
    av_dict_free(&codecOptions);
    if (rc < 0) {
        *error = QStringLiteral("cannot open the video encoder %1: %2")
                     .arg(QLatin1String(settings.videoCodec), AvErrorText(rc));
        return nullptr;
    }
    return context;
}

PacketPtr OwnPacketCopy(const AVPacket* packet)
{
    // The properties (time stamps, flags, side data) are copied after av_new_packet, which resets
    // those fields. A mere reference would be cheaper but would keep the encoder's large buffer
    // alive. Returns null when memory runs out; the owner frees a half-made copy.
    PacketPtr copy(av_packet_alloc());
    if (!copy || av_new_packet(copy.get(), packet->size) < 0
        || av_packet_copy_props(copy.get(), packet) < 0) {
        return nullptr;
    }
    if (packet->size > 0) {
        std::memcpy(copy->data, packet->data, size_t(packet->size));
    }
    return copy;
}

// Copies are appended in the order the encoder gives them, which is decoding order. If a later
// packet fails, those already appended stay in the vector.
bool EncodeVideoFrame(AVCodecContext* encoder, const AVFrame* frame, AVPacket* packet,
    std::vector<PacketPtr>* packets, QString* error)
{
    return EncodeVideoFrame(encoder, frame, packet, error, [&](const AVPacket* ready) {
        PacketPtr copy = OwnPacketCopy(ready);
        if (!copy) {
            *error = QStringLiteral("out of memory");
            return false;
        }
        packets->push_back(std::move(copy));
        return true;
    });
}

} // namespace vx
