/*
 * Checks the frames that lead from one key frame to the next. RenderTransitionFrames reads the two
 * key frame files named in a job and writes numbered JPEGs, one for each progress value that
 * TransitionFrameProgresses(12) lists. The tests cover that list, file names and sizes, the course
 * of a fade, unreadable input and an early abort. The last one renders the same frames singly and
 * compares the files byte by byte, which depends on the shared random generator starting from the
 * same seed both times.
 */
#include "common/RandomGen.h"
#include "effects/view/TransitionView.h"
#include "platform/JpegIO.h"
#include "support/TestEnv.h"
#include "video/KeyFrames.h"
#include "video/TransitionFrames.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

using namespace vx;

// The expected values fit a spacing of 60 div the argument, with the last step of each group kept.
// 12 gives a spacing of 5 and so 4, 9, ..., 99; 7 gives 60 div 7 = 8 and so 7, 15, ..., 95. An
// argument of 0 or above 60 leaves no usable spacing, and the list is empty.
TEST(TransitionFrameSteps, EveryFifthStepOfTheHundredIsKept)
{
    const std::vector<int> steps = TransitionFrameProgresses(12);
    ASSERT_EQ(steps.size(), 20u);
    EXPECT_EQ(steps.front(), 4);
    EXPECT_EQ(steps[1], 9);
    EXPECT_EQ(steps.back(), 99);
    EXPECT_EQ(TransitionFrameProgresses(60).size(), 100u); // every step, 0..99
    EXPECT_EQ(TransitionFrameProgresses(7).size(), 12u); // every 8th: 7, 15, ..., 95
    EXPECT_TRUE(TransitionFrameProgresses(0).empty());
    EXPECT_TRUE(TransitionFrameProgresses(61).empty());
}

namespace {

// Writes a plain picture to serve as a key frame and returns the path, so that a job can take it
// directly.
QString writeFrame(const QString& path, QColor color, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    writeJpeg(image, path, 100);
    return path;
}

} // namespace

TEST(TransitionFrameRender, FramesAreNamedPerPairAndTargetAndHaveTheFrameSize)
{
    struct Case {
        bool avi;
        QSize size;
        const char* first;
        const char* last;
    };
    const Case cases[] = {
        { false, { 720, 576 }, "inp0007001.jpg", "inp0007020.jpg" },
        { true, { 720, 576 }, "inp0007-001.jpg", "inp0007-020.jpg" },
        { false, { 128, 96 }, "inp0007001.jpg", "inp0007020.jpg" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        // The cases share one directory name, and the count of 21 below holds only if the frames
        // of the case before are gone.
        const QString dir = test::freshDir(QStringLiteral("transition-names")) + QLatin1Char('/');
        TransitionJob job;
        job.pair = 7;
        job.fromFile = writeFrame(dir + KeyFrameFileName(7), Qt::black, c.size);
        job.toFile = writeFrame(dir + KeyFrameFileName(8), Qt::white, c.size);
        job.effect = 119;
        job.frame = c.size;
        job.aviTarget = c.avi;
        const TransitionResult result = RenderTransitionFrames(job, dir, 8);
        EXPECT_EQ(result.framesWritten, 20);
        EXPECT_TRUE(result.unreadable.isEmpty());
        // The pattern matches key frame 7 and its transition frames in both name forms, but leaves
        // out key frame 8.
        const QStringList frames
            = QDir(dir).entryList({ QStringLiteral("inp0007*.jpg") }, QDir::Files, QDir::Name);
        ASSERT_EQ(frames.size(), 21); // with the key frame
        EXPECT_TRUE(frames.contains(QString::fromLatin1(c.first)));
        EXPECT_TRUE(frames.contains(QString::fromLatin1(c.last)));
        EXPECT_EQ(readJpegHeader(dir + QString::fromLatin1(c.last)).size(), c.size);
    }
}

TEST(TransitionFrameRender, FadeRunsFromTheOldToTheNewPictureWithoutReachingIt)
{
    const QString dir = test::freshDir(QStringLiteral("transition-fade")) + QLatin1Char('/');
    TransitionJob job;
    job.pair = 0;
    job.fromFile = writeFrame(dir + KeyFrameFileName(0), Qt::black, { 64, 48 });
    job.toFile = writeFrame(dir + KeyFrameFileName(1), Qt::white, { 64, 48 });
    job.effect = 119;
    job.frame = { 64, 48 };
    ASSERT_EQ(RenderTransitionFrames(job, dir, 1).framesWritten, 20);
    // Starts below any colour value so that the first frame passes the comparison.
    int previous = -1;
    for (int counter = 1; counter <= 20; ++counter) {
        // Mixing black and white keeps the three channels alike, so red can stand for the grey
        // level.
        const int grey
            = decodeJpeg(dir + TransitionFrameFileName(0, counter, false)).pixelColor(32, 24).red();
        EXPECT_GE(grey, previous) << counter;
        previous = grey;
    }
    // Progress runs from 4 to 99 in a hundred, so neither end is a pure key frame. A straight mix
    // would give about 10 and 252; the limits of 40 and 215 leave room for rounding and JPEG loss.
    EXPECT_LT(decodeJpeg(dir + TransitionFrameFileName(0, 1, false)).pixelColor(32, 24).red(), 40);
    EXPECT_GT(previous, 215);
}

TEST(TransitionFrameRender, UnreadableKeyFramesAreReportedAndTheFramesStillWritten)
{
    const QString dir = test::freshDir(QStringLiteral("transition-missing")) + QLatin1Char('/');
    TransitionJob job;
    job.pair = 2;
    job.fromFile = dir + QStringLiteral("none-a.jpg");
    job.toFile = dir + QStringLiteral("none-b.jpg");
    job.effect = 5;
    job.frame = { 32, 24 };
    const TransitionResult result = RenderTransitionFrames(job, dir, 3);
    EXPECT_EQ(result.framesWritten, 20);
    // Both paths are reported, the old picture before the new one.
    EXPECT_EQ(result.unreadable, QStringList({ job.fromFile, job.toFile }));
    // With neither picture readable the frame comes out black, and flat black survives JPEG coding
    // exactly.
    EXPECT_EQ(decodeJpeg(dir + TransitionFrameFileName(2, 20, false)).pixelColor(10, 10), QColor(Qt::black));
}

TEST(TransitionFrameRender, AbortStopsBetweenFrames)
{
    const QString dir = test::freshDir(QStringLiteral("transition-abort")) + QLatin1Char('/');
    TransitionJob job;
    job.fromFile = writeFrame(dir + KeyFrameFileName(0), Qt::black, { 32, 24 });
    job.toFile = writeFrame(dir + KeyFrameFileName(1), Qt::white, { 32, 24 });
    job.frame = { 32, 24 };
    // The flag is up before rendering starts, so not even the first frame may be written.
    std::atomic<bool> abort { true };
    EXPECT_EQ(RenderTransitionFrames(job, dir, 1, &abort).framesWritten, 0);
}

TEST(TransitionFrameRender, ShredsAndSpecklesAreKnownToDrawFromTheProgramGenerator)
{
    // Asking about an effect must not draw a number itself, or it would change the random sequence
    // that later frames get; the seed is compared again at the end.
    const quint32 seed = RandSeed();
    for (const int effect : { 65, 77, 109, 124, 127 }) {
        EXPECT_TRUE(EffectUsesProgramGenerator(effect)) << effect;
    }
    for (const int effect : { 0, 1, 119, 128, 169, 176, 177 }) {
        EXPECT_FALSE(EffectUsesProgramGenerator(effect)) << effect;
    }
    EXPECT_EQ(RandSeed(), seed);
}

TEST(TransitionFrameRender, FramesEqualThoseOfTheComposedViewFrame)
{
    const QString dir = test::freshDir(QStringLiteral("transition-same"));
    const QSize size(96, 64);
    QImage a(size, QImage::Format_RGB32);
    QImage b(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            // At 96 x 64 the products stay below 256 (at most 190 and 189), and the remaining
            // terms are wrapped, so no channel overflows. The varied pixels make a shifted or
            // swapped area show up.
            a.setPixel(x, y, qRgb(x * 2, y * 3, (x * y) % 256));
            b.setPixel(x, y, qRgb(255 - y * 3, (x + y) % 256, x * 2));
        }
    }
    writeJpeg(a, dir + KeyFrameFileName(4), 100);
    writeJpeg(b, dir + KeyFrameFileName(5), 100);
    // The key frames are read back from their files because JPEG coding alters them; rendering
    // from a and b would not match what the job sees.
    const QImage from = decodeJpeg(dir + KeyFrameFileName(4));
    const QImage to = decodeJpeg(dir + KeyFrameFileName(5));
    for (const int effect : { 0, 1, 23, 77, 119, 140, 176, -1 }) {
        SCOPED_TRACE(effect);
        TransitionJob job;
        job.pair = 4;
        job.fromFile = dir + KeyFrameFileName(4);
        job.toFile = dir + KeyFrameFileName(5);
        job.effect = effect;
        job.frame = size;
        SetRandSeed(4711); // the shreds draw from the program's generator
        ASSERT_EQ(RenderTransitionFrames(job, dir, 9).framesWritten, 20);
        // Seeds again after the job, then renders in counter order without further seeding, so
        // that the random numbers fall on the same frames as in the job.
        SetRandSeed(4711);
        const std::vector<int> steps = TransitionFrameProgresses(12);
        for (int i = 0; i < 20; ++i) {
            const QImage expected
                = RenderTransitionFrame(from, to, effect, steps[size_t(i)], Qt::black, size, 9);
            QFile file(dir + TransitionFrameFileName(4, i + 1, false));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            // Equal bytes need the same quality and subsampling as the written files, not just
            // equal pixels.
            ASSERT_EQ(file.readAll(), encodeJpeg(expected, kFrameJpegQuality, JpegSubsampling::S420)) << i;
        }
    }
}
