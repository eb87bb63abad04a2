#pragma once

#include <QString>

#include <algorithm>
#include <functional>
#include <limits>

// What the zip runs share: what they report along the way, the sums of the
// sizes they count, and how a failure is told.

namespace vx {

// What a zip run reports along the way. An unset function is skipped.
struct ArchiveProgress {
    // The file being packed or unpacked (its name inside the archive) and how
    // far the whole archive is, 0..100.
    std::function<void(const QString& item, int percent)> item;
};

// Sizes are added up to a ceiling far above any disk, so that no sum of
// declared sizes wraps round, nor the margin added to it.
inline constexpr qint64 kSizeCeiling = std::numeric_limits<qint64>::max() / 4;

inline qint64 addSizes(qint64 sum, quint64 size)
{
    return size >= quint64(kSizeCeiling - sum) ? kSizeCeiling : sum + qint64(size);
}

inline int percentOf(qint64 done, qint64 total)
{
    return total > 0 ? static_cast<int>(std::clamp(double(done) / double(total), 0.0, 1.0) * 100) : 0;
}

inline void setError(QString* error, const QString& text)
{
    if (error) {
        *error = text;
    }
}

} // namespace vx
