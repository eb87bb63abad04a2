/*
 * Checks the export size estimate against values worked out by hand, first as a whole and then
 * factor by factor. Picture times become a total length, the target with its resolution and
 * quality picks the factors, and the rounded megabytes are compared with the free disk space.
 * Input that allows no estimate yields an empty optional, which the disk check has to tolerate.
 * The last test covers the conversion from bytes and reads the space of a real drive.
 */
#include "show/VideoSizeEstimate.h"

#include "support/TestEnv.h"

#include <QDir>

#include <gtest/gtest.h>

namespace vx {
namespace {

QStringList fourSecondPictures(int count)
{
    return QStringList(count, QStringLiteral("4 sec"));
}

struct EstimateCase {
    const char* name;
    VideoSizeInput input;
    // Empty means that no estimate is expected, which is not the same as an estimate of 0.
    std::optional<qint64> megabytes;
};

TEST(VideoSizeEstimateTest, EstimatePerTarget)
{
    // With the default five pictures of 4 seconds, each adds its time plus 1 to a start of 1: T =
    // 1 + 5 x 5 = 26, A = trunc(26 / 5 - 1) = 4 and P = 5 + 1 = 6.
    auto with = [](QString target, int resolution, int quality, int pictures = 5) {
        VideoSizeInput in;
        in.target = std::move(target);
        in.resolutionIndex = resolution;
        in.qualityIndex = quality;
        in.times = fourSecondPictures(pictures);
        return in;
    };
    VideoSizeInput avi = with("DIVX", 0, 0);
    avi.aviChoice = true;
    // Copied once aviChoice is set, so the two AVI rows differ in compression alone: the factor
    // sum is 1.61 in one and 1.61 + 90 = 91.61 in the other.
    VideoSizeInput aviRaw = avi;
    aviRaw.uncompressed = true;
    VideoSizeInput gp = with("3GP", 0, 0);
    // 3GP takes its resolution factor through this index, not through resolutionIndex.
    gp.threeGpIndex = 0;
    VideoSizeInput mixed = with("VCD", 0, 0, 0);
    // A decimal comma, a decimal point and a missing unit must all be read as numbers.
    mixed.times = { "3 sec", "4,5 sec", "2.5" };
    const EstimateCase cases[] = {
        // T = 26, A = 4, P = 6: Round((4.32 + 2.436) x 2) = Round(13.512)
        { "VCD", with("VCD", 0, 0), 14 },
        // Round((4.32 + 3.036) x 2) = Round(14.712)
        { "SVCD", with("SVCD", 0, 0), 15 },
        // Round((4.32 + 6 x (0.81 x 25) + 7.92) / 17) = Round(7.867)
        { "DVD res 4 quality 0", with("DVD", 4, 0), 8 },
        // (4.32 + 6 x (1.1 + 0.11 + 0.4 + 0.51) x 25 + 7.92) / 17 = 19.426
        { "DIVX4 res 0", with("DIVX4", 0, 0), 19 },
        // quality not selected: 0.1; (4.32 + 6 x 1.82 x 25 + 7.92) / 17 = 16.779
        { "MP4 no quality", with("MP4", 0, -1), 17 },
        // resolution outside the list: 0.5; (4.32 + 6 x 1.66 x 25 + 7.92) / 17 = 15.367
        { "WMV bad resolution", with("WMV", 25, 0), 15 },
        // compressor chosen: factor 0; (4.32 + 6 x 1.61 x 25 + 7.92) / 17 = 14.925
        { "AVI with compressor", avi, 15 },
        // no compression: 90; (4.32 + 6 x 91.61 x 25 + 7.92) / 17 = 809.04
        { "AVI uncompressed", aviRaw, 809 },
        // 3GP list 0 (1.15), 3GP quality 0 (0.1): (12.24 + 6 x 1.87 x 25)/17 = 17.22
        { "3GP", gp, 17 },
        // tiny frame, at least 1: 3GP 128x96 lowest quality
        { "at least one",
            [] {
                VideoSizeInput in;
                in.target = "3GP";
                in.threeGpIndex = 3;
                in.qualityIndex = 4;
                in.framesPerSecond = 0;
                in.transitionFrames = 0;
                // A time of 0 is still readable, so the result is an estimate raised to 1 and not
                // an empty one.
                in.times = { "0 sec" };
                return in;
            }(),
            1 },
        // T = 1 + 4 + 5.5 + 3.5 = 14, A = trunc(14/3 - 1) = 3, P = 4:
        // Round((2.16 + 1.624) x 2) = Round(7.568)
        { "decimal times", mixed, 8 },
        { "no pictures", with("DVD", 4, 0, 0), std::nullopt },
        { "unreadable time",
            [] {
                VideoSizeInput in;
                in.target = "DVD";
                // One unreadable time voids the whole estimate; the readable 4 seconds give no
                // partial result.
                in.times = { "4 sec", "soon" };
                return in;
            }(),
            std::nullopt },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EstimateVideoMegabytes(c.input), c.megabytes) << c.name;
    }
}

TEST(VideoSizeEstimateTest, FactorTables)
{
    EXPECT_DOUBLE_EQ(ResolutionSizeFactor("DVD", 4, 0), 0.3);
    EXPECT_DOUBLE_EQ(ResolutionSizeFactor("DVD", 19, 0), 0.1);
    // An index outside the list gives 0.5 for DVD, and so does a 3GP list index of 4 below.
    EXPECT_DOUBLE_EQ(ResolutionSizeFactor("DVD", -1, 0), 0.5);
    EXPECT_DOUBLE_EQ(ResolutionSizeFactor("3GP", 0, 2), 0.00025);
    EXPECT_DOUBLE_EQ(ResolutionSizeFactor("3GP", 0, 4), 0.5);
    EXPECT_DOUBLE_EQ(QualitySizeFactor("DVD", 3), 0.1);
    EXPECT_DOUBLE_EQ(QualitySizeFactor("3GP", 4), 0.013);
    EXPECT_DOUBLE_EQ(QualitySizeFactor("3GP", -1), 0.1);

    struct TargetCase {
        const char* target;
        bool avi;
        bool raw;
        int pictures;
        double factor;
    };
    // The picture count changes the WMV factor only above 100: 100 pictures keep 0.65, while 101
    // give 0.65 + 0.4 = 1.05. Uncompressed AVI stays at 90 even with 101 pictures.
    const TargetCase cases[] = {
        { "DIVX4", false, false, 5, 0.51 },
        { "MP4", false, false, 5, 0.51 },
        { "3GP", false, false, 5, 0.51 },
        { "FLV", false, false, 5, 0.2 },
        { "SWF", false, false, 5, 0.2 },
        { "WMV", false, false, 5, 0.65 },
        { "WMV", false, false, 100, 0.65 },
        { "WMV", false, false, 101, 1.05 },
        { "VCD", false, false, 5, 0.12 },
        { "SVCD", false, false, 5, 0.12 },
        { "DVD", false, false, 5, 0 },
        { "PSP", false, false, 101, 0.4 },
        { "DIVX", true, false, 5, 0 },
        { "DIVX", true, true, 5, 90 },
        { "DIVX", true, true, 101, 90 },
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(SizeFactorForTarget(c.target, c.avi, c.raw, c.pictures), c.factor)
            << c.target << " " << c.pictures;
    }
}

TEST(VideoSizeEstimateTest, DiskspaceAgainstFreeSpace)
{
    VideoSizeInput in;
    in.target = "VCD";
    in.times = fourSecondPictures(5); // 14 Mb

    struct Case {
        qint64 freeMB;
        bool enough;
    };
    // The limit itself is enough: 14 Mb needed fits into 14 free, but not into 13.
    for (const Case c : { Case { 0, false }, Case { 13, false }, Case { 14, true }, Case { 100000, true } }) {
        const DiskspaceCheck check = CheckDiskspace(in, c.freeMB);
        EXPECT_EQ(check.neededText, "14 Mb");
        EXPECT_EQ(check.enough, c.enough) << c.freeMB;
    }

    // No estimate: "ca. 1 Mb", and the export is never held back by it.
    in.times.clear();
    const DiskspaceCheck unknown = CheckDiskspace(in, 0);
    EXPECT_EQ(unknown.neededText, "ca. 1 Mb");
    EXPECT_TRUE(unknown.enough);
}

TEST(VideoSizeEstimateTest, MegabytesOfTheDrive)
{
    EXPECT_EQ(BytesToMegabytes(0), 0);
    EXPECT_EQ(BytesToMegabytes(1048576000), 1000); // exactly 1000 x 1.024 x 1.024 MB
    EXPECT_EQ(BytesToMegabytes(524288), 0); // 0.5: half to even
    // Both halves are needed to pin the rounding down: always rounding up would turn 0.5 into 1,
    // and truncating would turn 1.5 into 1.
    EXPECT_EQ(BytesToMegabytes(1572864), 2); // 1.5: half to even
    EXPECT_EQ(FormatMegabytes(14), "14 Mb");

    const QString dir = test::freshDir("drivespace");
    const DriveSpace space = ReadDriveSpace(dir);
    EXPECT_GT(space.totalMB, 0);
    EXPECT_LE(space.freeMB, space.totalMB);
    // A folder not made yet is measured on its parent's disk.
    EXPECT_EQ(ReadDriveSpace(dir + "/not/yet").totalMB, space.totalMB);
    const DriveSpace none = ReadDriveSpace(QString());
    EXPECT_EQ(none.totalMB, 0);
    EXPECT_EQ(none.freeMB, 0);
}

} // namespace
} // namespace vx
