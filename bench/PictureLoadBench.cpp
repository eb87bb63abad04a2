#include "imaging/PictureFile.h"
#include "platform/JpegIO.h"

#include <QFile>
#include <QImageReader>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "BenchApplication.h"

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

// A 12-megapixel camera photo on disk: smooth shading plus grain, 4:2:0 as
// cameras write it.
const QString& cameraPhoto()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QImage image = vx::bench::grainyPhoto(23);
        const QString file = dir.path() + QStringLiteral("/camera.jpg");
        vx::writeJpeg(image, file, 92, vx::JpegSubsampling::S420);
        return file;
    }();
    return path;
}

// The view boxes: a small editor window, a laptop screen, a full-HD screen.
void viewBoxes(benchmark::internal::Benchmark* bench)
{
    bench->Args({ 800, 600 })->Args({ 1366, 768 })->Args({ 1920, 1080 })->Unit(benchmark::kMillisecond);
}

// Our loader: reduced while decoding by libjpeg-turbo, then scaled smoothly to the view.
void BM_FitPhotoToViewOwnLoader(benchmark::State& state)
{
    const QString& path = cameraPhoto();
    const QSize box(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(vx::loadPictureFitted(path, box));
    }
    state.counters["width"] = vx::loadPictureFitted(path, box).width();
}
BENCHMARK(BM_FitPhotoToViewOwnLoader)->Apply(viewBoxes);

// Qt's reader asked for the same size, on the same file.
void BM_FitPhotoToViewQImageReader(benchmark::State& state)
{
    const QString& path = cameraPhoto();
    const QSize box(int(state.range(0)), int(state.range(1)));
    const QSize target = vx::fittedSize(QSize(4000, 3000), box);
    for (auto _ : state) {
        QImageReader reader(path);
        reader.setAutoTransform(true);
        reader.setScaledSize(target);
        benchmark::DoNotOptimize(reader.read());
    }
    state.counters["width"] = target.width();
}
BENCHMARK(BM_FitPhotoToViewQImageReader)->Apply(viewBoxes);

} // namespace
