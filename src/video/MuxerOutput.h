#pragma once

// A file written through libavformat: the muxer's context and the file it
// opened, closed and freed together, and the packets handed to it.

#include <QString>

extern "C" {
#include <libavformat/avformat.h>
}

namespace vx {

struct MuxerOutput {
    AVFormatContext* context = nullptr;
    bool ioOpen = false;

    MuxerOutput() = default;
    MuxerOutput(const MuxerOutput&) = delete;
    MuxerOutput& operator=(const MuxerOutput&) = delete;
    ~MuxerOutput();

    // Writes `packet`, its time stamps in `timeBase`, into `stream`,
    // interleaved with the other streams; false with the error text, which
    // names the file as `path`.
    bool write(AVStream* stream, AVRational timeBase, AVPacket* packet, const QString& path, QString* error);
};

} // namespace vx
