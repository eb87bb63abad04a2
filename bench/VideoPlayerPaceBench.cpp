// How closely the video player follows the sound on this machine: a 4 s FLV
// video (320 x 240, 25 fps, a tone) made by the ffmpeg program, played to its
// end through SDL's dummy sound driver. Reported per run: the wall time over
// the video's length (1.0 is real time), the share of its frames shown, and
// the median and the 95th percentile of how far a shown picture lay from the
// sound heard, in frames. On a quiet machine the pace is about 1, nearly
// every frame is shown and the pictures lie within one and two frames.

#include "video/VideoPlayer.h"

#include "BenchApplication.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

constexpr double kSeconds = 4.0;

// Made once per machine; empty when the ffmpeg program cannot make it.
QString paceVideo()
{
    const QString path = QDir::tempPath() + QStringLiteral("/vilmorix-pace-bench.flv");
    if (QFileInfo(path).size() > 0) {
        return path;
    }
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("/usr/bin/ffmpeg"),
        { "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=320x240:rate=25", "-f", "lavfi", "-i",
            "sine=frequency=440:sample_rate=44100", "-t", QString::number(kSeconds), "-c:v", "flv1", "-c:a",
            "libmp3lame", "-ac", "2", path });
    if (!ffmpeg.waitForFinished(-1) || ffmpeg.exitCode() != 0) {
        QFile::remove(path);
        return {};
    }
    return path;
}

void BM_VideoPlayerPace(benchmark::State& state)
{
    qputenv("SDL_AUDIODRIVER", "dummy");
    vx::bench::ensureGuiApplication();
    const QString file = paceVideo();
    if (file.isEmpty()) {
        state.SkipWithError("the ffmpeg program cannot make the video");
        return;
    }
    double pace = 0;
    double shownShare = 0;
    double medianFrames = 0;
    double mostlyFrames = 0;
    for (auto _ : state) {
        vx::VideoPlayer player;
        player.setDisplaySize(QSize(400, 300));
        int pictures = 0;
        std::vector<qint64> skews;
        QObject::connect(&player, &vx::VideoPlayer::pictureChanged, [&] {
            ++pictures;
            const qint64 heard = player.audioClockUs();
            if (heard >= 0 && player.state() == vx::PlayerState::Playing) {
                skews.push_back(std::abs(player.picturePtsUs() - heard));
            }
        });
        QElapsedTimer wall;
        wall.start();
        if (!player.open(file)) {
            state.SkipWithError("the player cannot open the video");
            return;
        }
        while (player.state() != vx::PlayerState::Ended) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        const double frame = double(player.frameDurationUs());
        pace = double(wall.elapsed()) / (kSeconds * 1000);
        shownShare = pictures * frame / (kSeconds * 1e6);
        std::sort(skews.begin(), skews.end());
        medianFrames = skews.empty() ? -1 : double(skews[skews.size() / 2]) / frame;
        mostlyFrames = skews.empty() ? -1 : double(skews[skews.size() * 19 / 20]) / frame;
    }
    state.counters["pace"] = pace;
    state.counters["shown"] = shownShare;
    state.counters["skew_median_frames"] = medianFrames;
    state.counters["skew_95_frames"] = mostlyFrames;
}
BENCHMARK(BM_VideoPlayerPace)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace
