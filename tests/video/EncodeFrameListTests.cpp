/*
 * Checks the arithmetic and naming that turn a picture show into an encoder's input: how often
 * each key frame is repeated, in which order the frames are listed, the frame rate per target and
 * the output paths. Jobs come from jobFor() and file lists from showFiles(); both are plain
 * strings, so no pictures or folders need to exist. The tests build on each other in meaning: time
 * cells give seconds, seconds and frame time give repeats, and repeats add up to the list sizes
 * expected from BuildFrameList().
 */
#include "video/EncodingBackends.h"

#include <QDir>

#include <gtest/gtest.h>

namespace vx {
namespace {

// The folders and the title are fixed because the OutputNames test spells out the paths that
// result from them; changing one here breaks those expectations.
EncodeJob jobFor(const QString& target, bool ntsc, int width = 720, int height = 576, int threeGpIndex = -1)
{
    EncodeJob job;
    job.targetName = target;
    job.ntsc = ntsc;
    job.frameWidth = width;
    job.frameHeight = height;
    job.threeGpSizeIndex = threeGpIndex;
    job.outputFolder = QStringLiteral("/videos");
    job.workFolder = QStringLiteral("/videos/encoder");
    job.showTitle = QStringLiteral("Größe Reise");
    return job;
}

TEST(EncodeFrameList, RepeatsFollowTheFrameTime)
{
    const double pal = 40.0;
    const double ntsc = 1000.0 / 30;
    const double fifteen = 1000.0 / 15;
    const double ntscDisc = 1001.0 / 30;
    struct Case {
        int seconds;
        double frameTime;
        int repeats;
    } cases[] = {
        { 4, pal, 100 },
        { 4, ntsc, 119 },
        { 4, fifteen, 59 },
        { 1, pal, 25 },
        { 1, ntsc, 29 },
        { 1, ntscDisc, 29 },
        { 4, ntscDisc, 119 },
        { 0, pal, 1 },
        { -3, pal, 1 },
        { 7, pal, 175 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KeyFrameRepeats(c.seconds, c.frameTime), c.repeats) << c.seconds << " s at " << c.frameTime;
    }
}

// An empty cell means 0 seconds, while text that is not a whole number in range falls back to 4;
// "2.5 sec" is therefore not rounded to 2 or 3. The unit may be missing and its case does not
// matter. 86400 is the last value accepted as it stands.
TEST(EncodeFrameList, TimeCells)
{
    struct Case {
        const char* cell;
        int seconds;
    } cases[] = {
        { "4 sec", 4 },
        { "12 SEC", 12 },
        { "3 Sec", 3 },
        { "7", 7 },
        { "", 0 },
        { "abc", 4 },
        { "2.5 sec", 4 },
        { "86400 sec", 86400 },
        // Beyond what the show player shows: as long as it shows them.
        { "86401 sec", 4 },
        { "-3 sec", 4 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DisplaySecondsFromCell(QString::fromUtf8(c.cell)), c.seconds) << c.cell;
    }
}

// Makes pictures + 1 key frames, numbered from 0, with transitions after each one but the last.
// With 3 pictures and 20 transitions that is 4 + 3 * 20 = 64 files. A key frame carries 000 where
// its transitions carry 001 onwards, so sorting by name puts it ahead of them.
QStringList showFiles(int pictures, int transitions, bool hyphen)
{
    QStringList files;
    for (int k = 0; k <= pictures; ++k) {
        const QString index = QStringLiteral("%1").arg(k, 4, 10, QLatin1Char('0'));
        files << QStringLiteral("/w/inp") + index + QStringLiteral("000Key.jpg");
        if (k < pictures) {
            for (int t = 1; t <= transitions; ++t) {
                files << QStringLiteral("/w/inp") + index + (hyphen ? QStringLiteral("-") : QString())
                        + QStringLiteral("%1.jpg").arg(t, 3, 10, QLatin1Char('0'));
            }
        }
    }
    std::reverse(files.begin(), files.end()); // the folder's order is no help
    return files;
}

// Three pictures of 4 s, no end picture: the start frame, 20 transitions
// after every key frame but the last.
TEST(EncodeFrameList, ThreePicturesAtPalAndNtsc)
{
    const QStringList cells { QStringLiteral("4 sec"), QStringLiteral("4 sec"), QStringLiteral("4 sec") };
    const QStringList pal = BuildFrameList(showFiles(3, 20, false), cells, 40.0);
    // The start frame lasts one second (25 frames), the three pictures 100 frames each, and the 60
    // transitions appear once each: 25 + 300 + 60 = 385. The first cell thus belongs to key frame
    // 1, not to key frame 0.
    ASSERT_EQ(pal.size(), 385);
    EXPECT_EQ(pal.count(QStringLiteral("/w/inp0000000Key.jpg")), 25);
    for (int k = 1; k <= 3; ++k) {
        const QString key = QStringLiteral("/w/inp") + QStringLiteral("%1").arg(k, 4, 10, QLatin1Char('0'))
            + QStringLiteral("000Key.jpg");
        EXPECT_EQ(pal.count(key), 100) << key.toStdString();
    }
    // Order: key frame 0, its transitions, key frame 1, ...
    EXPECT_EQ(pal[24], QStringLiteral("/w/inp0000000Key.jpg"));
    EXPECT_EQ(pal[25], QStringLiteral("/w/inp0000001.jpg"));
    EXPECT_EQ(pal[44], QStringLiteral("/w/inp0000020.jpg"));
    EXPECT_EQ(pal[45], QStringLiteral("/w/inp0001000Key.jpg"));
    EXPECT_EQ(pal.last(), QStringLiteral("/w/inp0003000Key.jpg"));

    // The same files at the shorter frame time: only the key frame repeats change, the transitions
    // still count once each.
    const QStringList ntsc = BuildFrameList(showFiles(3, 20, false), cells, 1000.0 / 30);
    EXPECT_EQ(ntsc.count(QStringLiteral("/w/inp0000000Key.jpg")), 29);
    EXPECT_EQ(ntsc.count(QStringLiteral("/w/inp0002000Key.jpg")), 119);
    EXPECT_EQ(ntsc.size(), 29 + 3 * 119 + 60);
}

// Key frames beyond the time cells (the end picture) last 4 s; hyphenated
// transition names of the AVI target sort like the others.
TEST(EncodeFrameList, EndPictureAndHyphenatedNames)
{
    const QStringList frames = BuildFrameList(showFiles(2, 2, true), { QStringLiteral("1 sec") }, 40.0);
    // 25 + 2 + 25 (cell) + 2 + 100 (end picture)
    ASSERT_EQ(frames.size(), 154);
    EXPECT_EQ(frames[25], QStringLiteral("/w/inp0000-001.jpg"));
    EXPECT_EQ(frames[27], QStringLiteral("/w/inp0001000Key.jpg"));
    EXPECT_EQ(frames.count(QStringLiteral("/w/inp0002000Key.jpg")), 100);

    // The expected order ignores both case and the hyphen. A plain comparison by character code
    // would put "B.jpg" before the lower-case names and "a-2.jpg" before "a1.jpg".
    QStringList mixed { QStringLiteral("B.jpg"), QStringLiteral("a-2.jpg"), QStringLiteral("a1.jpg"),
        QStringLiteral("A0.jpg") };
    SortFrameFiles(mixed);
    EXPECT_EQ(mixed,
        (QStringList { QStringLiteral("A0.jpg"), QStringLiteral("a1.jpg"), QStringLiteral("a-2.jpg"),
            QStringLiteral("B.jpg") }));
}

// The disc targets use 30000/1001 for NTSC where MP4 and DIVX use a flat 30, and PSP keeps
// 15000/1001 whatever the ntsc flag says.
TEST(EncodeFrameList, RatesPerTarget)
{
    struct Case {
        const char* target;
        bool ntsc;
        int threeGp;
        int num;
        int den;
    } cases[] = {
        { "MP4", false, -1, 25, 1 },
        { "MP4", true, -1, 30, 1 },
        { "DVD", true, -1, 30000, 1001 },
        { "VCD", true, -1, 30000, 1001 },
        { "SVCD", false, -1, 25, 1 },
        { "3GP", false, 3, 15, 1 },
        { "3GP", true, 2, 30, 1 },
        { "PSP", false, -1, 15000, 1001 },
        { "PSP", true, -1, 15000, 1001 },
        { "DIVX", true, -1, 30, 1 },
        { "DIVX", false, -1, 25, 1 },
    };
    for (const Case& c : cases) {
        const EncodeJob job = jobFor(QLatin1String(c.target), c.ntsc, 720, 576, c.threeGp);
        const FrameRate rate = EncodeFrameRate(job);
        EXPECT_EQ(rate.num, c.num) << c.target;
        EXPECT_EQ(rate.den, c.den) << c.target;
        // The frame time is the inverse of the rate in milliseconds: 30000/1001 gives 1000 * 1001
        // / 30000, about 33.367 ms.
        EXPECT_DOUBLE_EQ(FrameTimeMs(job), 1000.0 * c.den / c.num) << c.target;
    }
    // These two compare exactly, unlike the tolerant check in the loop, since a difference in the
    // last digit can move a truncated repeat count by one frame.
    EXPECT_EQ(FrameTimeMs(jobFor(QStringLiteral("WMV"), true)), 33.333333333333336);
    EXPECT_EQ(FrameTimeMs(jobFor(QStringLiteral("3GP"), false, 128, 96, 3)), 66.66666666666667);
}

// The title becomes lower case with ö as oe, ß as ss and the space as an underscore. The size in
// the name is not always the job's: IPAD turns 720x576 into 640x480, and an NTSC DVD turns 704x576
// into 704x480. With a compressor set, the DIVX row takes the part before " - " as its label,
// giving MJPG.
TEST(EncodeFrameList, OutputNames)
{
    struct Case {
        const char* target;
        bool ntsc;
        int width;
        int height;
        const char* compressor;
        const char* name;
    } cases[] = {
        { "IPAD", false, 720, 576, "", "groesse_reise_IPAD-640x480.mp4" },
        { "IPOD", false, 320, 240, "", "groesse_reise_IPOD-320x240.mp4" },
        { "DVD", false, 720, 576, "", "groesse_reise_DVD-720x576.mpg" },
        { "DVD", true, 704, 576, "", "groesse_reise_DVD-704x480.mpg" },
        { "SVCD", true, 480, 480, "", "groesse_reise_SVCD-480x480.mpg" },
        { "VCD", true, 352, 240, "", "groesse_reise_VCD-352x240.mpg" },
        { "WMV", false, 1280, 720, "", "groesse_reise_WMV-1280x720.wmv" },
        { "3GP", false, 176, 144, "", "groesse_reise_3GP-176x144.3gp" },
        { "PSP", false, 480, 272, "", "groesse_reise_PSP-480x272.mp4" },
        { "DIVX4", false, 720, 576, "", "groesse_reise_DIVX4-720x576.avi" },
        { "SWF", false, 320, 240, "", "groesse_reise_SWF-320x240.swf" },
        { "FLV", false, 320, 240, "", "groesse_reise_FLV-320x240.flv" },
        { "DIVX", false, 1920, 1080, "", "groesse_reise_DIVX-1920x1080.avi" },
        { "DIVX", false, 1920, 1080, "MJPG - Motion JPEG", "groesse_reise_MJPG-1920x1080.avi" },
    };
    for (const Case& c : cases) {
        EncodeJob job = jobFor(QLatin1String(c.target), c.ntsc, c.width, c.height);
        job.compressor = QString::fromUtf8(c.compressor);
        EXPECT_EQ(OutputFilePath(job), QStringLiteral("/videos/") + QLatin1String(c.name)) << c.target;
        // The temporary file lies in the output folder, not the work folder, and differs from the
        // final name only by its prefix.
        EXPECT_EQ(TemporaryOutputPath(job), QStringLiteral("/videos/~AWTemp") + QLatin1String(c.name))
            << c.target;
    }
    // A target without a known output name yields an empty path, so callers have to check for that
    // before using it.
    EXPECT_TRUE(OutputFilePath(jobFor(QStringLiteral("MOV"), false)).isEmpty());
    EXPECT_EQ(
        JoinedMusicPath(jobFor(QStringLiteral("MP4"), false)), QStringLiteral("/videos/encoder/temp.mp3"));
}

} // namespace
} // namespace vx
