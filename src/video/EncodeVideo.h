#pragma once

// The video encoder of the writer: opened with the write settings, fed a
// frame at a time (a null frame flushes it) and drained of its packets.

#include "video/EncoderStep.h"
#include "video/LibavOwners.h"

#include <QString>

#include <vector>

namespace vx {

struct VideoWriteSettings;

// A video encoder with the settings; `threads` 0 = as many as the codec can
// use on this machine (the ffmpeg program's default too). A stream that
// starts at frame `firstFrame` of the video numbers its GOP time codes from
// there.
// `initialOccupancy` > 0: the bits in the decoder's buffer when the
// stream's first picture is taken out (0 = the codec's own assumption).
CodecPtr OpenVideoEncoder(const VideoWriteSettings& settings, const AVCodec* codec, bool globalHeader,
    int threads, int firstFrame, QString* error, int initialOccupancy = 0);

// Sends `frame` to the video encoder (null: the end, which flushes it) and
// hands every packet it then has ready to `take(packet)`; see EncoderStep.
template <class Take>
bool EncodeVideoFrame(AVCodecContext* encoder, const AVFrame* frame, AVPacket* packet, QString* error, Take take)
{
    return EncoderStep(encoder, frame, packet, QStringLiteral("cannot encode the video: "), error, take);
}

// A packet of its own size: the encoder's buffer is made for the largest
// picture possible (megabytes), and many runs' packets wait at once.
PacketPtr OwnPacketCopy(const AVPacket* packet);

// EncodeVideoFrame keeping a copy of each packet (OwnPacketCopy) in `packets`.
bool EncodeVideoFrame(AVCodecContext* encoder, const AVFrame* frame, AVPacket* packet,
    std::vector<PacketPtr>* packets, QString* error);

} // namespace vx
