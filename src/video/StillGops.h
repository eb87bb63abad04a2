#pragma once

// Still GOPs: a GOP that shows one picture throughout is encoded once per
// picture (a GOP that stands alone: an intra picture and pictures that take
// every block over from it) and copied wherever the picture comes again,
// with its time stamps and its GOP time code moved to where it starts.

#include "video/LibavOwners.h"

#include <QString>

#include <deque>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace vx {

struct VideoWriteSettings;

class StillGops {
public:
    // The GOPs are encoded with the settings, by encoders of `encoderThreads`
    // threads that assume `initialOccupancy` bits in the decoder's buffer.
    StillGops(const VideoWriteSettings& settings, const AVCodec* codec, bool globalHeader, int encoderThreads,
        int initialOccupancy);
    StillGops(const StillGops&) = delete;
    StillGops& operator=(const StillGops&) = delete;

    // Appends the GOP of `name`'s picture repeated, starting at frame
    // `start`, to `packets`; false with the error text. Several threads may
    // append at once.
    bool append(const QString& name, const AVFrame* picture, int start, std::vector<PacketPtr>* packets,
        QString* error);

private:
    std::shared_ptr<const std::vector<PacketPtr>> encoded(
        const QString& name, const AVFrame* picture, QString* error);

    // Sets the time code of the packet's GOP header to frame `frame`
    // (non-drop, in whole frames per second, as the encoder counts).
    void setGopTimeCode(AVPacket* packet, int frame) const;

    const VideoWriteSettings& m_settings;
    const AVCodec* const m_codec;
    const bool m_globalHeader;
    const int m_encoderThreads;
    const int m_initialOccupancy;

    static constexpr size_t kStillsKept = 16;
    std::mutex m_lock;
    std::deque<std::pair<QString, std::shared_ptr<const std::vector<PacketPtr>>>> m_stills;
};

} // namespace vx
