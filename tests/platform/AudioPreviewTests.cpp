#include "platform/AudioPreview.h"

#include "show/AudioFixtures.h"
#include "support/TestEnv.h"
#include "support/WaitForState.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// The tests run on SDL's "dummy" audio driver (set by the test main), which
// takes the sound at the pace of a real sound card without making any.

namespace vx {
namespace {

QString toneWav(double seconds)
{
    return test::tone(QStringLiteral("preview-%1s.wav").arg(seconds), seconds, test::wavOptions(2, 44100));
}

using test::kWatchdogMs;

// Processes events for the given time, as the running program would.
void runEventsFor(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

struct Spies {
    explicit Spies(AudioPreview& preview)
        : finished(&preview, &AudioPreview::finished)
        , failed(&preview, &AudioPreview::failed)
    {
    }
    QSignalSpy finished;
    QSignalSpy failed;
};

struct PlayableCase {
    const char* name;
    std::function<QString()> make;
};

class AudioPreviewPlays : public ::testing::TestWithParam<PlayableCase> { };

TEST_P(AudioPreviewPlays, PlaysToTheEndInRealTimeAndSaysFinished)
{
    VX_REQUIRE_FFMPEG();
    const QString file = GetParam().make();
    ASSERT_FALSE(file.isEmpty());

    AudioPreview preview;
    Spies spies(preview);
    QString error;
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(preview.play(file, &error)) << error.toStdString();
    EXPECT_TRUE(error.isEmpty());
    EXPECT_TRUE(preview.isPlaying());
    EXPECT_NEAR(double(preview.durationMs()), 1000.0, 100.0);

    ASSERT_TRUE(spies.finished.wait(kWatchdogMs)) << "no end after " << clock.elapsed() << " ms";
    // The whole second went through the device at its pace, not at once.
    EXPECT_GE(clock.elapsed(), 800);
    EXPECT_EQ(spies.finished.count(), 1);
    EXPECT_EQ(spies.failed.count(), 0);
    EXPECT_FALSE(preview.isPlaying());
    EXPECT_EQ(preview.positionMs(), 0);
    EXPECT_EQ(preview.durationMs(), 0);
}

INSTANTIATE_TEST_SUITE_P(Files, AudioPreviewPlays,
    ::testing::Values(PlayableCase { "Wav", [] { return toneWav(1); } },
        PlayableCase { "Mp3",
            [] { return test::tone(QStringLiteral("preview-1s.mp3"), 1, test::mp3Options(2, 44100)); } },
        // Another rate and one channel go through the resampler.
        PlayableCase { "MonoWav22050",
            [] { return test::tone(QStringLiteral("preview-1s-mono.wav"), 1, test::wavOptions(1, 22050)); } },
        PlayableCase {
            "Wma", [] { return test::tone(QStringLiteral("preview-1s.wma"), 1, test::wmaOptions()); } },
        // A name with blanks and a colon is a local file, not a URL.
        PlayableCase { "NameWithColon",
            [] {
                const QString path = test::freshDir(QStringLiteral("preview-colon")) + "my song: live.wav";
                return QFile::copy(toneWav(1), path) ? path : QString();
            } }),
    [](const auto& c) { return std::string(c.param.name); });

struct RefusedCase {
    const char* name;
    // Makes the file in the folder and returns its path.
    std::function<QString(const QString& folder)> make;
    const char* expectedStart;
};

class AudioPreviewRefuses : public ::testing::TestWithParam<RefusedCase> { };

QString writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return {};
    }
    file.write(bytes);
    return path;
}

QByteArray someText()
{
    return QByteArray("This is a shopping list, not a song.\nMilk\nBread\n").repeated(200);
}

TEST_P(AudioPreviewRefuses, RefusesWithAMessageAndPlaysNothing)
{
    VX_REQUIRE_FFMPEG();
    const QString folder = test::freshDir(QStringLiteral("preview-refused"));
    const QString file = GetParam().make(folder);

    AudioPreview preview;
    Spies spies(preview);
    QString error;
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(preview.play(file, &error));
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_TRUE(error.startsWith(QLatin1String(GetParam().expectedStart))) << error.toStdString();
    EXPECT_TRUE(error.contains(file)) << error.toStdString();
    EXPECT_FALSE(preview.isPlaying());
    EXPECT_FALSE(preview.play(file)); // without a place for the message
    runEventsFor(100);
    EXPECT_EQ(spies.finished.count(), 0);
    EXPECT_EQ(spies.failed.count(), 0);
}

INSTANTIATE_TEST_SUITE_P(Files, AudioPreviewRefuses,
    ::testing::Values(RefusedCase { "Missing", [](const QString& f) { return f + "gone.mp3"; },
                          "The file does not exist: " },
        RefusedCase { "EmptyPath", [](const QString&) { return QString(); }, "The file does not exist: " },
        RefusedCase { "Folder",
            [](const QString& f) {
                QDir(f).mkdir("album.mp3");
                return f + "album.mp3";
            },
            "Can not read data from the file: " },
        RefusedCase { "TextNamedMp3", [](const QString& f) { return writeFile(f + "list.mp3", someText()); },
            "The file holds no sound that can be played: " },
        RefusedCase { "TextNamedWav", [](const QString& f) { return writeFile(f + "list.wav", someText()); },
            "The file holds no sound that can be played: " },
        RefusedCase { "TextNamedWma", [](const QString& f) { return writeFile(f + "list.wma", someText()); },
            "The file holds no sound that can be played: " },
        RefusedCase { "EmptyMp3", [](const QString& f) { return writeFile(f + "empty.mp3", {}); },
            "The file holds no sound that can be played: " },
        // A header that promises sound, and the file ends right after it.
        RefusedCase { "WavHeaderOnly",
            [](const QString& f) {
                const QByteArray wav = test::fileBytes(toneWav(1));
                return writeFile(f + "header.wav", wav.left(wav.indexOf("data") + 8));
            },
            "The file holds no sound that can be played: " },
        // A container the music list does not take, even with sound in it.
        RefusedCase { "FlacNamedMp3",
            [](const QString& f) {
                const QString flac = test::tone(
                    QStringLiteral("preview-1s.flac"), 1, { QStringLiteral("-c:a"), QStringLiteral("flac") });
                return writeFile(f + "flac.mp3", test::fileBytes(flac));
            },
            "The file holds no sound that can be played: " }),
    [](const auto& c) { return std::string(c.param.name); });

// Two tone files made before the clock of a test starts.
class AudioPreviewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        VX_REQUIRE_FFMPEG();
        m_short = toneWav(1);
        m_long = toneWav(3);
        ASSERT_FALSE(m_short.isEmpty());
        ASSERT_FALSE(m_long.isEmpty());
    }

    QString m_short;
    QString m_long;
};

TEST_F(AudioPreviewTest, RefusesAFileItCannotRead)
{
    const QString path = test::freshDir(QStringLiteral("preview-locked")) + "locked.wav";
    ASSERT_TRUE(QFile::copy(m_short, path));
    QFile::setPermissions(path, QFileDevice::Permissions());
    if (QFile file(path); file.open(QIODevice::ReadOnly)) {
        GTEST_SKIP() << "running with rights that read any file";
    }
    AudioPreview preview;
    QString error;
    EXPECT_FALSE(preview.play(path, &error));
    EXPECT_TRUE(error.startsWith("Can not read data from the file: " + path)) << error.toStdString();
    EXPECT_FALSE(preview.isPlaying());
}

TEST_F(AudioPreviewTest, StopReturnsAtOnceAndNothingEndsLater)
{
    AudioPreview preview;
    Spies spies(preview);
    ASSERT_TRUE(preview.play(m_long));
    ASSERT_TRUE(test::processEventsUntil([&] { return preview.positionMs() > 100; }));
    EXPECT_TRUE(preview.isPlaying());
    EXPECT_LE(preview.positionMs(), preview.durationMs());
    EXPECT_NEAR(double(preview.durationMs()), 3000.0, 100.0);

    // Stopped well before the rest of the file would have played.
    const qint64 rest = preview.durationMs() - preview.positionMs();
    QElapsedTimer clock;
    clock.start();
    preview.stop();
    EXPECT_LT(clock.elapsed(), rest / 2);
    EXPECT_FALSE(preview.isPlaying());
    EXPECT_EQ(preview.positionMs(), 0);
    preview.stop(); // stopping twice is harmless

    runEventsFor(3000); // past the end of the file
    EXPECT_EQ(spies.finished.count(), 0);
    EXPECT_EQ(spies.failed.count(), 0);
}

TEST_F(AudioPreviewTest, PlayWhilePlayingReplacesTheFirstFile)
{
    AudioPreview preview;
    Spies spies(preview);
    ASSERT_TRUE(preview.play(m_long));
    // Further into the first file than the whole second one lasts.
    ASSERT_TRUE(test::processEventsUntil([&] { return preview.positionMs() > 1200; }));
    ASSERT_TRUE(preview.play(m_short));
    EXPECT_NEAR(double(preview.durationMs()), 1000.0, 100.0);
    EXPECT_LT(preview.positionMs(), 1200); // the new file starts from its beginning

    ASSERT_TRUE(spies.finished.wait(kWatchdogMs));
    runEventsFor(3000); // past the first file's end
    EXPECT_EQ(spies.finished.count(), 1); // the first file never reports its end
}

TEST_F(AudioPreviewTest, AnEndThatArrivesAfterStopDoesNotEndTheNextFile)
{
    AudioPreview preview;
    Spies spies(preview);
    ASSERT_TRUE(preview.play(m_short));
    // The window is busy while the file runs out, so its end waits in the queue.
    QThread::msleep(1600);
    preview.stop();
    ASSERT_TRUE(preview.play(m_long));
    runEventsFor(300);
    EXPECT_TRUE(preview.isPlaying());
    EXPECT_EQ(spies.finished.count(), 0);
    preview.stop();
}

TEST_F(AudioPreviewTest, PlayingAgainFromTheFinishedSignalWorks)
{
    AudioPreview preview;
    int ends = 0;
    QObject::connect(&preview, &AudioPreview::finished, &preview, [&] {
        if (++ends == 1) {
            EXPECT_TRUE(preview.play(m_short));
        }
    });
    ASSERT_TRUE(preview.play(m_short));
    QElapsedTimer clock;
    clock.start();
    while (ends < 2 && clock.elapsed() < kWatchdogMs) {
        runEventsFor(50);
    }
    EXPECT_EQ(ends, 2);
    EXPECT_FALSE(preview.isPlaying());
}

TEST_F(AudioPreviewTest, DestroyingWhilePlayingIsPrompt)
{
    for (const int playedMs : { 0, 300 }) {
        auto preview = std::make_unique<AudioPreview>();
        ASSERT_TRUE(preview->play(m_long));
        runEventsFor(playedMs);
        // Ended well before the rest of the file would have played.
        ASSERT_TRUE(preview->isPlaying());
        const qint64 rest = preview->durationMs() - preview->positionMs();
        QElapsedTimer clock;
        clock.start();
        preview.reset();
        EXPECT_LT(clock.elapsed(), rest / 2) << "after " << playedMs << " ms";
    }
}

TEST_F(AudioPreviewTest, DestroyingWithAnEndStillQueuedIsSafe)
{
    auto preview = std::make_unique<AudioPreview>();
    ASSERT_TRUE(preview->play(m_short));
    QThread::msleep(1600); // the end is queued for the object by now
    preview.reset();
    runEventsFor(100); // nothing may reach the destroyed object
}

TEST_F(AudioPreviewTest, NoSoundOutputGivesAMessageInsteadOfWaiting)
{
    const QByteArray driver = qgetenv("SDL_AUDIODRIVER");
    qputenv("SDL_AUDIODRIVER", "no-such-driver");
    {
        AudioPreview preview;
        QString error;
        QElapsedTimer clock;
        clock.start();
        EXPECT_FALSE(preview.play(m_short, &error));
        EXPECT_LT(clock.elapsed(), 2000);
        EXPECT_TRUE(error.startsWith("No sound output")) << error.toStdString();
        EXPECT_FALSE(preview.isPlaying());
    }
    qputenv("SDL_AUDIODRIVER", driver);
    AudioPreview preview; // once a driver is there again, playing works
    EXPECT_TRUE(preview.play(m_short));
}

TEST_F(AudioPreviewTest, ClosingOnePlayerLeavesAnotherPlaying)
{
    auto first = std::make_unique<AudioPreview>();
    AudioPreview second;
    Spies spies(second);
    // Opens the sound output; the test driver has a single device, so the
    // first player stops before the second one starts.
    ASSERT_TRUE(first->play(m_long));
    first->stop();
    ASSERT_TRUE(second.play(m_short));
    first.reset(); // the sound output is shared and stays open for the other one
    EXPECT_TRUE(spies.finished.wait(kWatchdogMs));
    EXPECT_EQ(spies.failed.count(), 0);
}

} // namespace
} // namespace vx
