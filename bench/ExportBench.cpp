// The whole export of a show of 12-megapixel photos to DVD (PAL): wall time
// of each stage (key frames, transitions, music, encode) and in total,
// beside the ffmpeg command line making the same slideshow (scale, pad,
// captions, a crossfade per pair, the music) in one filter graph, in the
// same run. VX_EXPORT_BENCH_FULL=1 for the 20-photo show.

#include "platform/JpegIO.h"
#include "video/EncodingBackends.h"
#include "video/VideoExport.h"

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

using namespace vx;

namespace {

// 20 photos with VX_EXPORT_BENCH_FULL=1 (the size the export is measured
// at), 5 by default so that a run of every benchmark stays short.
int photoCount()
{
    return qEnvironmentVariableIntValue("VX_EXPORT_BENCH_FULL") ? 20 : 5;
}

// Captions need a GUI application for their fonts; the benchmark main makes none.
void ensureGuiApplication()
{
    if (QGuiApplication::instance() == nullptr) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "vilmorix_bench";
        static char* argv[] = { name, nullptr };
        new QGuiApplication(argc, argv);
    }
}

// 12-megapixel photos with texture and noise, made once per machine.
QString photoFolder()
{
    const QString folder = QDir::tempPath() + QStringLiteral("/vilmorix-export-bench-photos/");
    QDir().mkpath(folder);
    QRandomGenerator random(7);
    for (int i = 0; i < photoCount(); ++i) {
        const QString path = folder + QStringLiteral("p%1.jpg").arg(i, 2, 10, QLatin1Char('0'));
        if (QFileInfo::exists(path)) {
            continue;
        }
        QImage image(4000, 3000, QImage::Format_RGB32);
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

void writeWav(const QString& path, double seconds)
{
    const int rate = 44100;
    const int frames = int(seconds * rate);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return;
    }
    QDataStream out(&file);
    out.setByteOrder(QDataStream::LittleEndian);
    const quint32 bytes = quint32(frames) * 4;
    out.writeRawData("RIFF", 4);
    out << quint32(36 + bytes);
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(2) << quint32(rate) << quint32(rate * 4) << quint16(4)
        << quint16(16);
    out.writeRawData("data", 4);
    out << bytes;
    for (int i = 0; i < frames; ++i) {
        const auto v = qint16(6000 * std::sin(2 * M_PI * (220.0 + i % 44100 / 200.0) * i / rate));
        out << v << v;
    }
}

} // namespace

void exportOnce(benchmark::State& state)
{
    const QString photos = photoFolder();
    const QString root = QDir::tempPath() + QStringLiteral("/vilmorix-export-bench/");
    QDir(root).removeRecursively();
    QDir().mkpath(root);
    const QString music = root + QStringLiteral("music.wav");
    writeWav(music, 90);

    ShowModel::Snapshot show;
    const char* effects[] = { "Fade", "Random", "Uneven shred from top" };
    for (int i = 0; i < photoCount(); ++i) {
        PictureRow row;
        row.path = photos + QStringLiteral("p%1.jpg").arg(i, 2, 10, QLatin1Char('0'));
        row.text = QStringLiteral("Road trip, day %1").arg(i + 1);
        row.time = QStringLiteral("4 sec");
        row.effect = QString::fromLatin1(effects[i % 3]);
        show.pictures.push_back(row);
    }
    AudioRow audio;
    audio.path = music;
    show.audio.push_back(audio);
    show.folders.dvdFolder = root + QStringLiteral("dvd/");
    show.folders.encoderFolder = root + QStringLiteral("dvd/encoder/");
    show.folders.workFolder = root + QStringLiteral("work/");
    show.showTitle = QStringLiteral("Bench");
    show.settings.captionsVisible = true;
    show.settings.fontName = QStringLiteral("DejaVu Sans");
    show.settings.backgroundColor = 0xFF0000; // blue
    show.settings.branding = true;
    ExportFormat format;

    QElapsedTimer clock;
    clock.start();
    QString error;
    if (!JoinMusicToMp3({ music }, root + QStringLiteral("alone.mp3"), 128, &error)) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }
    const qint64 audioAlone = clock.elapsed();

    clock.restart();
    VideoExport run(show, format);
    if (run.MakeVideo() != ExportEnd::Completed) {
        state.SkipWithError(run.failureText().toStdString().c_str());
        return;
    }
    const qint64 total = clock.elapsed();
    const VideoExport::StageTimes times = run.stageTimes();
    state.counters["keyframes_ms"] = double(times.keyFrames);
    state.counters["transitions_ms"] = double(times.transitions);
    state.counters["audio_alone_ms"] = double(audioAlone);
    state.counters["music_encode_ms"] = double(times.encode);
    state.counters["total_ms"] = double(total);
    state.SetIterationTime(double(total) / 1000.0);

    if (!QFileInfo::exists(QStringLiteral("/usr/bin/ffmpeg"))) {
        return;
    }
    // The same show in one filter graph: each photo 4 s plus its 0.8 s
    // crossfade (120 frames), filling the 4:3 screen (768 x 576 on square
    // pixels, then squeezed to 720 x 576), captions, music, DVD settings.
    QStringList args { QStringLiteral("-y"), QStringLiteral("-loglevel"), QStringLiteral("error") };
    QString graph;
    for (int i = 0; i < photoCount(); ++i) {
        // Each photo is decoded once and its frame repeated (a looped input
        // would decode the 12-megapixel file again for every frame).
        args << QStringLiteral("-i") << show.pictures[size_t(i)].path;
        QString caption = show.pictures[size_t(i)].text;
        caption.remove(QLatin1Char(','));
        graph += QStringLiteral("[%1:v]scale=768:576,"
                                "drawtext=text='%2':fontcolor=white:fontsize=24:x=(w-tw)/2:y=h-th-10:"
                                "box=1:boxcolor=0x0000ff,scale=720:576,setsar=16/15,format=yuv420p,"
                                "loop=loop=119:size=1:start=0,settb=1/25,setpts=N[v%1];")
                     .arg(i)
                     .arg(caption);
    }
    args << QStringLiteral("-i") << music;
    QString last = QStringLiteral("v0");
    for (int i = 1; i < photoCount(); ++i) {
        const QString out = QStringLiteral("x%1").arg(i);
        graph += QStringLiteral("[%1][v%2]xfade=transition=fade:duration=0.8:offset=%3[%4];")
                     .arg(last)
                     .arg(i)
                     .arg(4.0 * i)
                     .arg(out);
        last = out;
    }
    graph.chop(1);
    args << QStringLiteral("-filter_complex") << graph << QStringLiteral("-map")
         << QStringLiteral("[%1]").arg(last) << QStringLiteral("-map")
         << QStringLiteral("%1:a").arg(photoCount()) << QStringLiteral("-c:v") << QStringLiteral("mpeg2video")
         << QStringLiteral("-b:v") << QStringLiteral("6000k") << QStringLiteral("-maxrate")
         << QStringLiteral("9000k") << QStringLiteral("-bufsize") << QStringLiteral("1835008")
         << QStringLiteral("-g") << QStringLiteral("15") << QStringLiteral("-c:a") << QStringLiteral("ac3")
         << QStringLiteral("-b:a") << QStringLiteral("128k") << QStringLiteral("-ar")
         << QStringLiteral("48000") << QStringLiteral("-f") << QStringLiteral("dvd")
         << QStringLiteral("-shortest") << root + QStringLiteral("anchor.mpg");
    clock.restart();
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("/usr/bin/ffmpeg"), args);
    if (!ffmpeg.waitForFinished(600000) || ffmpeg.exitCode() != 0) {
        state.SkipWithError(ffmpeg.readAllStandardError().toStdString().c_str());
        return;
    }
    const qint64 anchor = clock.elapsed();
    state.counters["ffmpeg_ms"] = double(anchor);
    state.counters["ours_per_ffmpeg"] = double(total) / double(anchor);
}

void BM_ExportDvdPalBesideFfmpeg(benchmark::State& state)
{
    ensureGuiApplication();
    for (auto _ : state) {
        (void)_;
        exportOnce(state);
    }
}
BENCHMARK(BM_ExportDvdPalBesideFfmpeg)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
