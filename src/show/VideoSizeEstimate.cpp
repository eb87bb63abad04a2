/*
 * Estimates how many megabytes a video will take from the time cells of its pictures and the
 * format choices, and compares that with the space left on a disk. EstimateVideoMegabytes turns
 * the cells into an average time, then uses a short formula for VCD and SVCD, or one that combines
 * the three factor functions with the frame rate. CheckDiskspace words the result and sets the
 * verdict against a free space given by the caller. No function keeps state between calls.
 */
#include "show/VideoSizeEstimate.h"

#include "common/NumberUtils.h"
#include "show/PictureSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

#include <array>
#include <cmath>

namespace vx {

namespace {

const QString k3gp = QStringLiteral("3GP");

template <std::size_t N> double pick(const std::array<double, N>& table, int index, double fallback)
{
    if (index < 0 || index >= int(N)) {
        return fallback;
    }
    return table[std::size_t(index)];
}

// A time cell ("4 sec", "4.5 sec", "4,5") as seconds.
std::optional<double> cellSeconds(QString cell)
{
    cell = TimeWithoutSec(cell).trimmed();
    cell.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double seconds = cell.toDouble(&ok);
    if (!ok || !std::isfinite(seconds)) {
        return std::nullopt;
    }
    return seconds;
}

} // namespace

double ResolutionSizeFactor(const QString& target, int resolutionIndex, int threeGpIndex)
{
    static const std::array<double, 20> resolution { 1.1, 1.0, 0.9, 0.8, 0.3, 0.25, 0.2, 0.15, 0.085, 0.015,
        0.015, 0.05, 0.05, 0.14, 0.12, 0.1, 0.1, 0.03, 0.03, 0.1 };
    static const std::array<double, 4> threeGp { 1.15, 0.85, 0.00025, 0.00022 };
    if (target == k3gp) {
        return pick(threeGp, threeGpIndex, 0.5);
    }
    return pick(resolution, resolutionIndex, 0.5);
}

double QualitySizeFactor(const QString& target, int qualityIndex)
{
    static const std::array<double, 5> quality { 0.4, 0.3, 0.2, 0.1, 0.05 };
    static const std::array<double, 5> threeGp { 0.1, 0.08, 0.05, 0.02, 0.013 };
    return pick(target == k3gp ? threeGp : quality, qualityIndex, 0.1);
}

double SizeFactorForTarget(const QString& target, bool aviChoice, bool uncompressed, int pictureCount)
{
    // Returns before the addition for long shows, so 90 stays 90 for 500 pictures too.
    if (aviChoice && uncompressed) {
        return 90;
    }
    double factor = 0;
    if (target == QLatin1String("DIVX4") || target == QLatin1String("MP4") || target == k3gp) {
        factor = 0.51;
    } else if (target == QLatin1String("FLV") || target == QLatin1String("SWF")) {
        factor = 0.2;
    } else if (target == QLatin1String("WMV")) {
        factor = 0.65;
    } else if (target == QLatin1String("VCD") || target == QLatin1String("SVCD")) {
        factor = 0.12;
    }
    if (pictureCount > 100) {
        // Exactly 100 pictures add nothing. A target named in no branch has 0 so far, so 101
        // pictures give it 0.4.
        factor += 0.4;
    }
    return factor;
}

std::optional<qint64> EstimateVideoMegabytes(const VideoSizeInput& input)
{
    const int rows = int(input.times.size());
    if (rows == 0) {
        return std::nullopt;
    }
    const double p = rows + 1;
    double total = 1;
    for (const QString& cell : input.times) {
        const auto seconds = cellSeconds(cell);
        if (!seconds) {
            return std::nullopt;
        }
        total += *seconds + 1;
    }
    // This equals the sum of the times plus one, divided by the rows, without its fraction: ten
    // cells of 4 sec give 51 / 10 - 1 = 4.1, so 4, while a single one gives 5.
    const double a = std::trunc(total / rows - 1);
    if (input.target == QLatin1String("VCD") || input.target == QLatin1String("SVCD")) {
        const double perPicture = input.target == QLatin1String("VCD") ? 0.406 : 0.506;
        // Ten pictures of 4 sec as VCD: p is 11, and (7.92 + 4.466) * 2 = 24.772 becomes 25.
        return qint64(roundHalfEven((a * 0.18 * p + p * perPicture) * 2));
    }
    const double r = ResolutionSizeFactor(input.target, input.resolutionIndex, input.threeGpIndex);
    const double q = QualitySizeFactor(input.target, input.qualityIndex);
    const double f = SizeFactorForTarget(input.target, input.aviChoice, input.uncompressed, rows);
    // Ten pictures of 4 sec as MP4, with index 0 in both lists, 25 frames and 12 transition
    // frames: (7.92 + 583 + 14.52) / 17 = 35.6, so 36.
    const double size = (a * 0.18 * p + p * ((r + 0.11 + q + f) * input.framesPerSecond)
                            + p * input.transitionFrames * 0.11)
        / 17;
    return std::max<qint64>(1, qint64(roundHalfEven(size)));
}

QString FormatMegabytes(qint64 megabytes)
{
    return QString::number(megabytes) + QStringLiteral(" Mb");
}

QString UnknownSizeText()
{
    return QStringLiteral("ca. 1 Mb");
}

qint64 BytesToMegabytes(qint64 bytes)
{
    // The divisors multiply to 1048576, so 5000000000 bytes give 4768.
    return qint64(roundHalfEven(double(bytes) / 1000000 / 1.024 / 1.024));
}

DriveSpace ReadDriveSpace(const QString& folder)
{
    DriveSpace space;
    if (folder.isEmpty()) {
        return space;
    }
    // A folder that does not exist yet lies on the disk of its nearest
    // existing parent.
    QString existing = QDir::cleanPath(folder);
    // The path of "/" or "." is itself, which ends the loop when no parent is found.
    while (!QFileInfo::exists(existing) && QFileInfo(existing).path() != existing) {
        existing = QFileInfo(existing).path();
    }
    const QStorageInfo storage(existing);
    if (!storage.isValid() || !storage.isReady()) {
        return space;
    }
    space.totalMB = BytesToMegabytes(storage.bytesTotal());
    // bytesAvailable counts what the current user may write, which can be less than all free
    // blocks.
    space.freeMB = BytesToMegabytes(storage.bytesAvailable());
    return space;
}

DiskspaceCheck CheckDiskspace(const VideoSizeInput& input, qint64 freeMB)
{
    DiskspaceCheck check;
    const auto size = EstimateVideoMegabytes(input);
    if (!size) {
        check.neededText = UnknownSizeText();
        return check;
    }
    check.neededText = FormatMegabytes(*size);
    // An estimate equal to the free space still fits. Without an estimate this line isn't reached
    // and enough keeps its default, true.
    check.enough = freeMB >= *size;
    return check;
}

} // namespace vx
