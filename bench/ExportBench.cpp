// The whole export of a show of 12-megapixel photos (every fifth a
// portrait) with captions, crossfades and 60 s of music played twice, to DVD
// (PAL) and to 1920 x 1080 H.264 + AAC: wall time of each stage and in
// total, beside the ffmpeg command line making the same slideshow (scale,
// pad, captions, a crossfade per pair, the music looped) in one filter graph,
// in the same run. VX_EXPORT_BENCH_FULL=1 for the 20-photo show.

#include "platform/JpegIO.h"
#include "video/EncodingBackends.h"
#include "video/VideoExport.h"

#include "BenchApplication.h"

#include <benchmark/benchmark.h>

#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QRandomGenerator>

#include <cmath>

#include <sys/resource.h>

using namespace vx;

namespace {

// 20 photos with VX_EXPORT_BENCH_FULL=1 (the size the export is measured
// at), 5 by default so that a run of every benchmark stays short.
int photoCount()
{
    return qEnvironmentVariableIntValue("VX_EXPORT_BENCH_FULL") ? 20 : 5;
}

// 12-megapixel photos with texture and noise, made once per machine; every
// fifth one is a portrait (3000 x 4000).
QString photoFolder()
{
    const QString folder = QDir::tempPath() + QStringLiteral("/vilmorix-export-bench-photos-2/");
    QDir().mkpath(folder);
    QRandomGenerator random(7);
    for (int i = 0; i < photoCount(); ++i) {
        const QString path = folder + QStringLiteral("p%1.jpg").arg(i, 2, 10, QLatin1Char('0'));
        if (QFileInfo::exists(path)) {
            continue;
        }
        const bool portrait = i % 5 == 4;
        QImage image(portrait ? 3000 : 4000, portrait ? 4000 : 3000, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const int noise = int(random.bounded(40));
                line[x] = qRgb(
                    (x / 16 + i * 20 + noise) & 255, (y / 12 + noise) & 255, ((x + y) / 20 + 3 * i) & 255);
            }
        }
        writeJpeg(image, path, 90);
    }
    return folder;
}

// A 60 s MP3 made by the ffmpeg program; empty when it cannot be made.
QString musicFile(const QString& root)
{
    const QString path = root + QStringLiteral("music.mp3");
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("/usr/bin/ffmpeg"),
        { QStringLiteral("-y"), QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-f"),
            QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("sine=frequency=330:beep_factor=3:duration=60"), QStringLiteral("-ac"),
            QStringLiteral("2"), QStringLiteral("-ar"), QStringLiteral("44100"), QStringLiteral("-c:a"),
            QStringLiteral("libmp3lame"), QStringLiteral("-b:a"), QStringLiteral("192k"), path });
    if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitCode() != 0) {
        return {};
    }
    return path;
}

// User CPU seconds so far of this process (`who` RUSAGE_SELF) or of its
// waited-for children (RUSAGE_CHILDREN).
double userSeconds(int who)
{
    rusage usage {};
    getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec) + double(usage.ru_utime.tv_usec) / 1e6;
}

} // namespace

enum class BenchTarget { DvdPal, Hd1080 };

void exportOnce(benchmark::State& state, BenchTarget target)
{
    const bool dvd = target == BenchTarget::DvdPal;
    const QString photos = photoFolder();
    const QString root = QDir::tempPath() + QStringLiteral("/vilmorix-export-bench/");
    QDir(root).removeRecursively();
    QDir().mkpath(root);
    const QString music = musicFile(root);
    if (music.isEmpty()) {
        state.SkipWithError("the ffmpeg program cannot make the music");
        return;
    }

    ShowModel::Snapshot show;
    for (int i = 0; i < photoCount(); ++i) {
        PictureRow row;
        row.path = photos + QStringLiteral("p%1.jpg").arg(i, 2, 10, QLatin1Char('0'));
        row.text = QStringLiteral("Road trip, day %1").arg(i + 1);
        row.time = QStringLiteral("4 sec");
        row.effect = QStringLiteral("Fade");
        show.pictures.push_back(row);
    }
    // The 60 s of music twice: the show is longer.
    for (int k = 0; k < 2; ++k) {
        AudioRow audio;
        audio.path = music;
        show.audio.push_back(audio);
    }
    show.transitionFrames = 12;
    show.folders.dvdFolder = root + QStringLiteral("dvd/");
    show.folders.encoderFolder = root + QStringLiteral("dvd/encoder/");
    show.folders.workFolder = root + QStringLiteral("work/");
    show.showTitle = QStringLiteral("Bench");
    show.settings.captionsVisible = true;
    show.settings.fontName = QStringLiteral("DejaVu Sans");
    show.settings.backgroundColor = 0; // black
    show.settings.branding = false;
    ExportFormat format;
    if (!dvd) {
        format.TargetName = QStringLiteral("MP4");
        format.resolutionIndex = 0; // 1920 x 1080
    }

    QElapsedTimer clock;
    clock.start();
    const double ownBefore = userSeconds(RUSAGE_SELF);
    VideoExport run(show, format);
    if (run.MakeVideo() != ExportEnd::Completed) {
        state.SkipWithError(run.failureText().toStdString().c_str());
        return;
    }
    const qint64 total = clock.elapsed();
    const double ownCpu = userSeconds(RUSAGE_SELF) - ownBefore;
    const VideoExport::StageTimes times = run.stageTimes();
    state.counters["keyframes_ms"] = double(times.keyFrames);
    state.counters["transitions_ms"] = double(times.transitions);
    state.counters["encode_ms"] = double(times.encode);
    state.counters["total_ms"] = double(total);
    state.counters["user_cpu_s"] = ownCpu;
    {
        // The most memory this process has held (the ffmpeg program runs
        // after it, as a child of its own).
        rusage usage {};
        getrusage(RUSAGE_SELF, &usage);
        state.counters["peak_rss_mb"] = double(usage.ru_maxrss) / 1024.0;
    }
    state.counters["frames_held"] = double(run.mostFramesHeld());
    state.SetIterationTime(double(total) / 1000.0);

    // The same show in one filter graph: each photo fitted into the frame
    // (scale and pad), its caption, 5.6 s of it with a 0.8 s crossfade into
    // the next (the length of the program's show), the music looped once.
    const int width = dvd ? 720 : 1920;
    const int height = dvd ? 576 : 1080;
    QStringList args { QStringLiteral("-y"), QStringLiteral("-loglevel"), QStringLiteral("error") };
    QString graph;
    for (int i = 0; i < photoCount(); ++i) {
        // Each photo is decoded once and its frame repeated (a looped input
        // would decode the 12-megapixel file again for every frame).
        args << QStringLiteral("-i") << show.pictures[size_t(i)].path;
        QString caption = show.pictures[size_t(i)].text;
        caption.remove(QLatin1Char(','));
        graph += QStringLiteral("[%1:v]scale=%3:%4:force_original_aspect_ratio=decrease,"
                                "pad=%3:%4:(ow-iw)/2:(oh-ih)/2,"
                                "drawtext=text='%2':fontcolor=white:fontsize=%5:x=(w-tw)/2:y=h-th-10:"
                                "box=1:boxcolor=black,setsar=1,format=yuv420p,"
                                "loop=loop=139:size=1:start=0,settb=1/25,setpts=N[v%1];")
                     .arg(i)
                     .arg(caption)
                     .arg(width)
                     .arg(height)
                     .arg(dvd ? 18 : 28);
    }
    args << QStringLiteral("-stream_loop") << QStringLiteral("1") << QStringLiteral("-i") << music;
    QString last = QStringLiteral("v0");
    for (int i = 1; i < photoCount(); ++i) {
        const QString out = QStringLiteral("x%1").arg(i);
        graph += QStringLiteral("[%1][v%2]xfade=transition=fade:duration=0.8:offset=%3[%4];")
                     .arg(last)
                     .arg(i)
                     .arg(4.8 * i)
                     .arg(out);
        last = out;
    }
    graph.chop(1);
    args << QStringLiteral("-filter_complex") << graph << QStringLiteral("-map")
         << QStringLiteral("[%1]").arg(last) << QStringLiteral("-map")
         << QStringLiteral("%1:a").arg(photoCount());
    if (dvd) {
        args << QStringLiteral("-c:v") << QStringLiteral("mpeg2video") << QStringLiteral("-b:v")
             << QStringLiteral("6000k") << QStringLiteral("-maxrate") << QStringLiteral("9000k")
             << QStringLiteral("-bufsize") << QStringLiteral("1835008") << QStringLiteral("-g")
             << QStringLiteral("15") << QStringLiteral("-aspect") << QStringLiteral("4:3")
             << QStringLiteral("-c:a") << QStringLiteral("ac3") << QStringLiteral("-b:a")
             << QStringLiteral("128k") << QStringLiteral("-ar") << QStringLiteral("48000")
             << QStringLiteral("-f") << QStringLiteral("dvd") << QStringLiteral("-shortest")
             << root + QStringLiteral("anchor.mpg");
    } else {
        args << QStringLiteral("-c:v") << QStringLiteral("libx264") << QStringLiteral("-preset")
             << QStringLiteral("medium") << QStringLiteral("-crf") << QStringLiteral("23")
             << QStringLiteral("-c:a") << QStringLiteral("aac") << QStringLiteral("-b:a")
             << QStringLiteral("128k") << QStringLiteral("-shortest") << root + QStringLiteral("anchor.mp4");
    }
    clock.restart();
    const double childrenBefore = userSeconds(RUSAGE_CHILDREN);
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("/usr/bin/ffmpeg"), args);
    if (!ffmpeg.waitForFinished(1800000) || ffmpeg.exitCode() != 0) {
        state.SkipWithError(ffmpeg.readAllStandardError().toStdString().c_str());
        return;
    }
    const qint64 anchor = clock.elapsed();
    state.counters["ffmpeg_ms"] = double(anchor);
    state.counters["ffmpeg_user_cpu_s"] = userSeconds(RUSAGE_CHILDREN) - childrenBefore;
    state.counters["ours_per_ffmpeg"] = double(total) / double(anchor);
}

void BM_ExportDvdPalBesideFfmpeg(benchmark::State& state)
{
    vx::bench::ensureGuiApplication();
    for (auto _ : state) {
        (void)_;
        exportOnce(state, BenchTarget::DvdPal);
    }
}
BENCHMARK(BM_ExportDvdPalBesideFfmpeg)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ExportHd1080BesideFfmpeg(benchmark::State& state)
{
    vx::bench::ensureGuiApplication();
    for (auto _ : state) {
        (void)_;
        exportOnce(state, BenchTarget::Hd1080);
    }
}
BENCHMARK(BM_ExportHd1080BesideFfmpeg)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
