#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

namespace vx {

// What the video size estimate of the format page looks at.
struct VideoSizeInput {
    QString target = QStringLiteral("VCD"); // TargetName; "DIVX" is the AVI choice
    bool aviChoice = false; // the AVI choice is checked
    bool uncompressed = false; // the AVI choice with "no compression"
    int resolutionIndex = 0; // resolution list; -1 = no entry
    int threeGpIndex = 2; // 3GP size list; -1 = no entry
    int qualityIndex = 0; // quality list; -1 = no entry selected
    QStringList times; // the time cell of every picture row ("4 sec")
    int framesPerSecond = 25;
    int transitionFrames = 12;
};

// The size factor of the frame size: by the resolution list, or by the 3GP
// size list for "3GP"; 0.5 for an index outside the lists.
double ResolutionSizeFactor(const QString& target, int resolutionIndex, int threeGpIndex);
// The size factor of the quality list (another table for "3GP"); 0.1 when no
// entry is selected.
double QualitySizeFactor(const QString& target, int qualityIndex);
// The size factor of the target: 90 for the uncompressed AVI; long shows
// (more than 100 pictures) add 0.4 to every other value.
double SizeFactorForTarget(const QString& target, bool aviChoice, bool uncompressed, int pictureCount);

// The estimated size of the video in megabytes; nothing when it cannot be
// estimated (no pictures, a time cell that is not a number).
std::optional<qint64> EstimateVideoMegabytes(const VideoSizeInput& input);

// "14 Mb".
QString FormatMegabytes(qint64 megabytes);
// The text shown when no estimate could be made.
QString UnknownSizeText(); // "ca. 1 Mb"

// Bytes to the megabytes the page shows (1000000 x 1.024 x 1.024 bytes each).
qint64 BytesToMegabytes(qint64 bytes);

struct DriveSpace {
    qint64 totalMB = 0; // DriveTotalMB
    qint64 freeMB = 0; // DriveFreeMB
};
// The total and free space of the disk holding the folder; both 0 when the
// folder's disk cannot be read.
DriveSpace ReadDriveSpace(const QString& folder);

// The estimate against the free space.
struct DiskspaceCheck {
    QString neededText; // VilmoraSizeEdit: "14 Mb", or "ca. 1 Mb" when not estimated
    bool enough = true; // false only when an estimate exceeds the free space
};
DiskspaceCheck CheckDiskspace(const VideoSizeInput& input, qint64 freeMB);

} // namespace vx
