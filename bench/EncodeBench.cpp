// The encode stage of a DVD (PAL) show beside the ffmpeg program encoding
// the same frames and music with the same settings. By default a short show
// of 5 photos; VX_ENCODE_BENCH_FULL=1 makes it 20 photos of 4 s each.
// Needs the ffmpeg program for the music and the comparison.

#include "platform/JpegIO.h"
#include "video/EncodingBackends.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

// At 25 frames a second, 20 frames make a transition of 0.8 s.
constexpr int kTransitions = 20;

// The input both benchmarks share. root owns the temporary folder that holds the frames, the music
// and the output, so it must outlive the runs. ready stays false until everything has been made;
// problem then says why.
struct BenchShow {
    QTemporaryDir root;
    vx::EncodeJob job;
    QString music;
    bool ready = false;
    QString problem;
};

// Unset, empty or beginning with 0 means the short show.
int photoCount()
{
    const char* full = std::getenv("VX_ENCODE_BENCH_FULL");
    return full != nullptr && *full != '\0' && *full != '0' ? 20 : 5;
}

QString ffmpeg()
{
    return QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
}

// Runs ffmpeg to its end, with no time limit. On failure the last 400 characters of its error
// output go to problem, which must not be null.
bool runFfmpeg(const QStringList& args, QString* problem)
{
    QProcess process;
    process.start(ffmpeg(), args);
    // The order matters: a program that did not start fails the first test, and an exit code means
    // something only after a normal exit.
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        *problem = QString::fromLocal8Bit(process.readAllStandardError()).right(400);
        return false;
    }
    return true;
}

// Photos at 720 x 576 as key frames (start frame, photos), 20 transition
// frames between neighbours, and a music file as long as the show.
BenchShow& show()
{
    // The show is made once, on the first call, and kept. A failure is kept too, so both
    // benchmarks then skip with the same message.
    static BenchShow s = [] {
        BenchShow b;
        if (ffmpeg().isEmpty()) {
            b.problem = QStringLiteral("the ffmpeg program is not installed");
            return b;
        }
        const int photos = photoCount();
        b.job.targetName = QStringLiteral("DVD");
        b.job.frameWidth = 720;
        b.job.frameHeight = 576;
        b.job.outputFolder = b.root.path();
        b.job.workFolder = b.root.path() + QStringLiteral("/encoder");
        b.job.showTitle = QStringLiteral("Bench");
        QDir().mkpath(b.job.workFolder);
        // Counts the saved pictures, so each frame gets its own gradient and circle position. The
        // hue moves on by 37 degrees and wraps: picture 10 has hue 370 % 360 = 10.
        int colour = 0;
        const auto save = [&](const QString& name) {
            QImage image(720, 576, QImage::Format_RGB32);
            QPainter painter(&image);
            QLinearGradient gradient(0, 0, 720, 576);
            gradient.setColorAt(0, QColor::fromHsv((colour * 37) % 360, 180, 230));
            gradient.setColorAt(1, QColor::fromHsv((colour * 37 + 120) % 360, 200, 90));
            painter.fillRect(image.rect(), gradient);
            painter.setPen(Qt::white);
            painter.drawEllipse(100 + colour % 300, 80, 300, 300);
            // Painting has to be finished before the image is read for writing the file.
            painter.end();
            ++colour;
            vx::writeJpeg(image, QDir(b.job.workFolder).filePath(name), 100);
        };
        // Runs one past the photo count because key frame 0 is the start frame. Five photos give 6
        // key frames and 5 x 20 transition frames, 106 files.
        for (int k = 0; k <= photos; ++k) {
            // Padded to four digits. For k = 3 the key frame is inp0003000Key.jpg, and the
            // transition frames towards the next one are inp0003001.jpg to inp0003020.jpg.
            const QString index = QStringLiteral("%1").arg(k, 4, 10, QLatin1Char('0'));
            save(QStringLiteral("inp") + index + QStringLiteral("000Key.jpg"));
            if (k < photos) {
                for (int t = 1; t <= kTransitions; ++t) {
                    save(QStringLiteral("inp") + index
                        + QStringLiteral("%1.jpg").arg(t, 3, 10, QLatin1Char('0')));
                }
            }
            // The start frame has no time cell, so the list has exactly one entry per photo.
            if (k > 0) {
                b.job.pictureTimeCells << QStringLiteral("4 sec");
            }
        }
        // One second, 4 s per photo and 0.04 s per transition frame: 1 + 20 + 4 = 25 s for 5
        // photos, 1 + 80 + 16 = 97 s for 20.
        const double seconds = 1 + photos * 4 + photos * kTransitions * 0.04;
        b.music = b.root.path() + QStringLiteral("/music.mp3");
        b.job.audioFiles = { b.music };
        // The music comes last, so ready can become true only after the frames have been written.
        b.ready = runFfmpeg(
            { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                QStringLiteral("lavfi"), QStringLiteral("-i"),
                QStringLiteral("sine=frequency=440:duration=%1").arg(seconds), QStringLiteral("-ac"),
                QStringLiteral("2"), QStringLiteral("-c:a"), QStringLiteral("libmp3lame"),
                QStringLiteral("-b:a"), QStringLiteral("128k"), b.music },
            &b.problem);
        return b;
    }();
    return s;
}

void BM_EncodeDvdPal(benchmark::State& state)
{
    // Called before the loop, so making the show is not part of the measured time.
    BenchShow& s = show();
    if (!s.ready) {
        state.SkipWithError(s.problem.toStdString().c_str());
        return;
    }
    // Needed just for the counter; the timed call is given the job, not this list.
    const int frames = static_cast<int>(vx::BuildFrameList(s.job).size());
    for (auto _ : state) {
        const vx::EncodeResult result = vx::BuildFrameListAndEncodeSync(s.job, {});
        if (!result.ok) {
            state.SkipWithError(result.message.toStdString().c_str());
            return;
        }
        // Inside the loop, so the next iteration does not find the previous output.
        QFile::remove(result.outputPath);
    }
    state.counters["photos"] = photoCount();
    state.counters["frames"] = frames;
}

// The same frame list through ffmpeg's concat demuxer: each distinct frame
// file once, with the duration of its repeats.
void BM_FfmpegProgramDvdPal(benchmark::State& state)
{
    BenchShow& s = show();
    if (!s.ready) {
        state.SkipWithError(s.problem.toStdString().c_str());
        return;
    }
    const QStringList frames = vx::BuildFrameList(s.job);
    QString list = QStringLiteral("ffconcat version 1.0\n");
    // Joins neighbouring equal names into one entry. A still repeated 100 times becomes a single
    // file line with duration 100 * 0.04 = 4.00. run is at least 1, so the loop always moves on.
    for (int i = 0; i < frames.size();) {
        int run = 1;
        while (i + run < frames.size() && frames[i + run] == frames[i]) {
            ++run;
        }
        list += QStringLiteral("file '%1'\nduration %2\n").arg(frames[i]).arg(run * 0.04, 0, 'f', 2);
        i += run;
    }
    list += QStringLiteral("file '%1'\n").arg(frames.last()); // the last entry's duration needs a follower
    const QString listFile = s.root.path() + QStringLiteral("/frames.ffconcat");
    QFile file(listFile);
    if (!file.open(QIODevice::WriteOnly)) {
        state.SkipWithError("cannot write the frame list");
        return;
    }
    file.write(list.toUtf8());
    file.close();
    const QString output = s.root.path() + QStringLiteral("/ffmpeg-dvd.mpg");
    // Limits the output to the length of the frame list, since the last file is listed a second
    // time: 500 frames give 20.00 seconds.
    const QString seconds = QString::number(frames.size() * 0.04, 'f', 2);
    // The frame list is input 0 and the music input 1, which is what the maps 0:v and 1:a refer
    // to, so the inputs must keep this order. "-safe 0" makes the concat demuxer accept the
    // absolute paths in the list, and -t stands after the inputs so that it limits the output.
    const QStringList args { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
        QStringLiteral("-f"), QStringLiteral("concat"), QStringLiteral("-safe"), QStringLiteral("0"),
        QStringLiteral("-i"), listFile, QStringLiteral("-i"), s.music, QStringLiteral("-map"),
        QStringLiteral("0:v"), QStringLiteral("-map"), QStringLiteral("1:a"), QStringLiteral("-c:v"),
        QStringLiteral("mpeg2video"), QStringLiteral("-s"), QStringLiteral("720x576"), QStringLiteral("-r"),
        QStringLiteral("25"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), QStringLiteral("-b:v"),
        QStringLiteral("6000000"), QStringLiteral("-maxrate"), QStringLiteral("9000000"),
        QStringLiteral("-minrate"), QStringLiteral("0"), QStringLiteral("-bufsize"),
        QStringLiteral("1835008"), QStringLiteral("-g"), QStringLiteral("15"), QStringLiteral("-aspect"),
        QStringLiteral("4:3"), QStringLiteral("-c:a"), QStringLiteral("ac3"), QStringLiteral("-ar"),
        QStringLiteral("48000"), QStringLiteral("-ac"), QStringLiteral("2"), QStringLiteral("-b:a"),
        QStringLiteral("128k"), QStringLiteral("-t"), seconds, QStringLiteral("-f"), QStringLiteral("dvd"),
        QStringLiteral("-packetsize"), QStringLiteral("2048"), QStringLiteral("-muxrate"),
        QStringLiteral("10080000"), output };
    for (auto _ : state) {
        QString problem;
        if (!runFfmpeg(args, &problem)) {
            state.SkipWithError(problem.toStdString().c_str());
            return;
        }
        QFile::remove(output);
    }
    state.counters["photos"] = photoCount();
    state.counters["frames"] = static_cast<double>(frames.size());
}

// Both are measured in wall time because ffmpeg works in a process of its own, whose CPU time the
// benchmark's own thread does not show. One iteration encodes the whole show.
BENCHMARK(BM_EncodeDvdPal)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FfmpegProgramDvdPal)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
