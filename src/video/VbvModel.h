#pragma once

// The decoder's buffer of a video with a maximum rate, as the pictures
// written so far leave it.

#include "video/EncodeWriter.h"
#include "video/LibavOwners.h"

#include <algorithm>
#include <vector>

namespace vx {

// The decoder's buffer of a stream with a maximum rate (MPEG-2's video
// buffer model for variable rates): it fills at most at the maximum rate up
// to its size; each picture is taken out whole at its time.
class VbvModel {
public:
    VbvModel(const VideoWriteSettings& settings, int initialOccupancy)
        : m_size(double(settings.bufferSize))
        , m_fill(settings.rate.num > 0 ? double(settings.maxRate) * settings.rate.den / settings.rate.num : 0)
        , m_fullness(
              initialOccupancy > 0 ? double(initialOccupancy) : m_size * 3 / 4) // the codec's assumption
        , m_active(settings.maxRate > 0 && settings.bufferSize > 0 && settings.rate.num > 0)
    {
    }

    double fullness() const { return m_fullness; }

    // Whether the pictures (one packet each, in decoding order) never empty it.
    bool fits(const std::vector<PacketPtr>& packets) const
    {
        double fullness = m_fullness;
        return !m_active || run(packets, fullness);
    }

    // Takes the pictures out (whether they fit or not).
    void take(const std::vector<PacketPtr>& packets)
    {
        if (m_active) {
            run(packets, m_fullness);
        }
    }

private:
    bool run(const std::vector<PacketPtr>& packets, double& fullness) const
    {
        bool fits = true;
        for (const PacketPtr& packet : packets) {
            const double bits = double(packet->size) * 8;
            fits = fits && bits <= fullness;
            fullness = std::min(m_size, std::max(0.0, fullness - bits) + m_fill);
        }
        return fits;
    }

    const double m_size;
    const double m_fill; // bits per picture at the maximum rate
    double m_fullness;
    const bool m_active;
};

} // namespace vx
