#include "video/VideoPlayer.h"

#include "show/AudioFixtures.h"
#include "support/TestEnv.h"
#include "support/WaitForState.h"
#include "video/EncodingBackends.h"
#include "video/VideoProbe.h"

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

// The player runs on SDL's "dummy" audio driver (set by the test main), which
// takes the sound at the pace of a real sound card.

namespace vx {
namespace {

// A video written by the program's own encoder: three key frames with three
// transition frames between them, one second per picture, with a tone as
// music unless `silent`.
QString encodedVideo(const QString& target, bool silent)
{
    const QString root = test::freshDir(QStringLiteral("player-") + target + (silent ? "-silent" : ""));
    EncodeJob job;
    job.targetName = target;
    job.frameWidth = target == QLatin1String("DVD") ? 720 : 320;
    job.frameHeight = target == QLatin1String("DVD") ? 576 : 240;
    job.outputFolder = root;
    job.workFolder = root + QStringLiteral("/encoder");
    QDir().mkpath(job.workFolder);
    job.showTitle = QStringLiteral("Player");
    job.pictureTimeCells = { QStringLiteral("1 sec"), QStringLiteral("1 sec") };
    if (!silent) {
        const QString music = test::tone(QStringLiteral("player-5s.mp3"), 5.0, test::mp3Options(2, 44100));
        if (music.isEmpty()) {
            return {};
        }
        job.audioFiles = { music };
    }
    int colour = 0;
    const auto save = [&](const QString& name) {
        QImage image(job.frameWidth, job.frameHeight, QImage::Format_RGB32);
        image.fill(QColor::fromHsv((colour++ * 47) % 360, 200, 220));
        QPainter painter(&image);
        painter.fillRect(
            job.frameWidth / 4, job.frameHeight / 4, job.frameWidth / 2, job.frameHeight / 2, Qt::white);
        painter.end();
        image.save(QDir(job.workFolder).filePath(name), "JPEG", 90);
    };
    for (int k = 0; k < 3; ++k) {
        const QString index = QStringLiteral("%1").arg(k, 4, 10, QLatin1Char('0'));
        save(QStringLiteral("inp") + index + QStringLiteral("000Key.jpg"));
        for (int t = 1; k < 2 && t <= 3; ++t) {
            save(QStringLiteral("inp") + index + QStringLiteral("%1.jpg").arg(t, 3, 10, QLatin1Char('0')));
        }
    }
    const EncodeResult result = BuildFrameListAndEncodeSync(job, {});
    EXPECT_TRUE(result.ok) << result.message.toStdString();
    return result.ok ? result.outputPath : QString();
}

using test::kWatchdogMs;

struct PlayCase {
    const char* target;
    bool silent;
};

void PrintTo(const PlayCase& c, std::ostream* os)
{
    *os << c.target << (c.silent ? " without sound" : " with sound");
}

class PlayerPlays : public ::testing::TestWithParam<PlayCase> { };

// The program's own videos play to their end, never faster than their sound;
// at the end the player goes back to the start and pauses on the first
// picture, as the preview does. How closely the pictures follow the sound and
// how many are shown depend on the machine's load: `vilmorix_bench
// --benchmark_filter=VideoPlayerPace` measures them.
TEST_P(PlayerPlays, ToTheEndInStepWithTheSound)
{
    VX_REQUIRE_FFMPEG();
    const PlayCase& c = GetParam();
    const QString file = encodedVideo(QLatin1String(c.target), c.silent);
    ASSERT_FALSE(file.isEmpty());
    const test::Probe probed = test::probe(file);
    ASSERT_TRUE(probed.opened);

    VideoPlayer player;
    player.setDisplaySize(QSize(400, 300));
    qint64 openedDuration = -1;
    qint64 lastPosition = -1;
    QList<PlayerState> states;
    int pictures = 0;
    QObject::connect(&player, &VideoPlayer::fileOpened, [&](qint64 d) { openedDuration = d; });
    QObject::connect(&player, &VideoPlayer::positionChanged, [&](qint64 p) {
        EXPECT_GE(p, 0);
        lastPosition = p;
    });
    QObject::connect(&player, &VideoPlayer::stateChanged, [&](PlayerState s) { states << s; });
    QObject::connect(&player, &VideoPlayer::pictureChanged, [&] { ++pictures; });

    QElapsedTimer wall;
    wall.start();
    QString error;
    ASSERT_TRUE(player.open(file, &error)) << error.toStdString();
    EXPECT_EQ(player.hasAudio(), !c.silent);
    const double seconds = probed.videoSeconds;
    EXPECT_NEAR(openedDuration / 1e6, seconds, 0.3);
    const qint64 frame = player.frameDurationUs();
    EXPECT_NEAR(double(frame), 1e6 * probed.rate.den / probed.rate.num, 1.0);

    ASSERT_TRUE(test::processEventsUntil([&] { return player.state() == PlayerState::Ended; }, kWatchdogMs));
    // Played at the sound's pace, not as fast as it decodes.
    EXPECT_GT(wall.elapsed(), qint64(seconds * 1000 * 0.85));
    EXPECT_GE(lastPosition, qint64(seconds * 1e6) - 2 * frame);
    EXPECT_GT(pictures, 0);
    EXPECT_EQ(states, (QList<PlayerState> { PlayerState::Playing, PlayerState::Ended }));
    // The picture fills the display at the video's display aspect.
    const QImage shown = player.picture();
    ASSERT_FALSE(shown.isNull());
    const double aspect = test::displayAspect(probed);
    EXPECT_NEAR(double(shown.width()) / shown.height(), aspect, 0.03);
    EXPECT_TRUE(shown.width() == 400 || shown.height() == 300);

    // Back to the start, paused on the first picture.
    player.seekToStart();
    player.pause();
    EXPECT_TRUE(player.isPaused());
    ASSERT_TRUE(test::processEventsUntil([&] { return player.picturePtsUs() >= 0; }, kWatchdogMs));
    EXPECT_LT(player.picturePtsUs(), frame);
    EXPECT_EQ(player.positionUs(), player.picturePtsUs());
    EXPECT_EQ(lastPosition, player.positionUs());
    const qint64 pausedAt = player.positionUs();
    test::processEventsUntil([] { return false; }, 300);
    EXPECT_EQ(player.positionUs(), pausedAt) << "a paused player stands still";

    // Playing on from the start (the first position heard after the pause
    // lies in the first half, not at the end), then stopping.
    qint64 firstAfterPause = -1;
    const QMetaObject::Connection first = QObject::connect(&player, &VideoPlayer::positionChanged,
        [&](qint64 p) { firstAfterPause = firstAfterPause < 0 ? p : firstAfterPause; });
    player.resume();
    EXPECT_FALSE(player.isPaused());
    ASSERT_TRUE(test::processEventsUntil([&] { return player.positionUs() > 500000; }, kWatchdogMs));
    QObject::disconnect(first);
    EXPECT_GE(firstAfterPause, 0);
    EXPECT_LT(firstAfterPause, qint64(seconds * 1e6) / 2);
    player.stop();
    EXPECT_TRUE(player.isPaused());
    EXPECT_FALSE(player.isOpen());
    EXPECT_EQ(states.last(), PlayerState::Stopped);
    EXPECT_TRUE(player.picture().isNull());
}

INSTANTIATE_TEST_SUITE_P(OwnVideos, PlayerPlays,
    ::testing::Values(PlayCase { "DVD", false }, PlayCase { "MP4", false }, PlayCase { "FLV", false },
        PlayCase { "MP4", true }),
    [](const ::testing::TestParamInfo<PlayCase>& param) {
        return std::string(param.param.target) + (param.param.silent ? "Silent" : "");
    });

// Files that hold no video are refused with the reason; nothing plays.
TEST(PlayerRefuses, MissingAndNonVideoFiles)
{
    const QString root = test::freshDir(QStringLiteral("player-bad"));
    const QString text = root + QStringLiteral("/notes.mpg");
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("no video in here at all");
    file.close();
    for (const QString& path : { root + QStringLiteral("/missing.mp4"), text, QString() }) {
        VideoPlayer player;
        int opened = 0;
        QObject::connect(&player, &VideoPlayer::fileOpened, [&] { ++opened; });
        QString error;
        EXPECT_FALSE(player.open(path, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(opened, 0);
        EXPECT_FALSE(player.isOpen());
        EXPECT_TRUE(player.isPaused());
        EXPECT_EQ(player.durationUs(), 0);
        player.seekToStart(); // harmless with nothing open
        player.resume();
        EXPECT_EQ(player.state(), PlayerState::Stopped);
    }
}

} // namespace
} // namespace vx
