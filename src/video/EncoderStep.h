#pragma once

// One step of an encoder, sound or video: a frame sent in (a null frame
// ends the stream and flushes the encoder), then every packet it has ready
// taken out, until it wants more or has ended.

#include "video/EncodeAudio.h"

#include <QString>

namespace vx {

// Sends `frame` to the encoder and hands every packet it then has ready to
// `take(packet)`, which returns false with its own error text; the packet
// is unreferenced after it. False with the error text, `failure` followed
// by the library's, when the encoder fails.
template <class Take>
bool EncoderStep(AVCodecContext* encoder, const AVFrame* frame, AVPacket* packet, const QString& failure,
    QString* error, Take take)
{
    const int rc = avcodec_send_frame(encoder, frame);
    if (rc < 0 && (frame != nullptr || rc != AVERROR_EOF)) {
        *error = failure + AvErrorText(rc);
        return false;
    }
    for (;;) {
        const int r = avcodec_receive_packet(encoder, packet);
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) {
            return true;
        }
        if (r < 0) {
            *error = failure + AvErrorText(r);
            return false;
        }
        const bool ok = take(packet);
        av_packet_unref(packet);
        if (!ok) {
            return false;
        }
    }
}

} // namespace vx
