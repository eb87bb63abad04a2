/*
 * Hands packets to the muxer in the stream's own time base, and closes the file before freeing its
 * context.
 */
#include "video/MuxerOutput.h"

#include "video/EncodeAudio.h"

namespace vx {

MuxerOutput::~MuxerOutput()
{
    if (context != nullptr) {
        if (ioOpen) {
            avio_closep(&context->pb);
        }
        // Freeing the context does not close the file, hence the close above.
        avformat_free_context(context);
    }
}

bool MuxerOutput::write(
    AVStream* stream, AVRational timeBase, AVPacket* packet, const QString& path, QString* error)
{
    av_packet_rescale_ts(packet, timeBase, stream->time_base);
    packet->stream_index = stream->index;
    const int w = av_interleaved_write_frame(context, packet);
    if (w < 0) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, AvErrorText(w));
        return false;
    }
    return true;
}

} // namespace vx
