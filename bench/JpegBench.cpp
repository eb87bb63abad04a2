#include "platform/JpegIO.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "BenchApplication.h"

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

// A camera-sized picture with photo-like content: smooth shading plus grain,
// so that the file has a realistic size (a few megabytes).
const QByteArray& cameraJpeg()
{
    static const QByteArray jpeg = [] {
        const QImage image = vx::bench::grainyPhoto(11);
        return vx::encodeJpeg(image, 92, vx::JpegSubsampling::S420);
    }();
    return jpeg;
}

void decodeAt(benchmark::State& state, vx::JpegScale scale)
{
    const QByteArray& jpeg = cameraJpeg();
    for (auto _ : state) {
        benchmark::DoNotOptimize(vx::decodeJpeg(jpeg, scale));
    }
    state.SetBytesProcessed(state.iterations() * jpeg.size());
    state.counters["file_kB"] = double(jpeg.size()) / 1024;
}

void BM_Decode4000x3000Full(benchmark::State& state)
{
    decodeAt(state, vx::JpegScale::Full);
}
BENCHMARK(BM_Decode4000x3000Full)->Unit(benchmark::kMillisecond);

void BM_Decode4000x3000Eighth(benchmark::State& state)
{
    decodeAt(state, vx::JpegScale::Eighth);
}
BENCHMARK(BM_Decode4000x3000Eighth)->Unit(benchmark::kMillisecond);

// The 70-pixel thumbnail as the show store writes it: 4:2:2, quality factor 4.
void BM_EncodeThumbnail93x70(benchmark::State& state)
{
    const QImage thumbnail = vx::decodeJpeg(cameraJpeg(), vx::JpegScale::Eighth)
                                 .scaled(93, 70, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const int quality = vx::jpegQuality(vx::JpegQualityFactor::Factor4);
    for (auto _ : state) {
        benchmark::DoNotOptimize(vx::encodeJpeg(thumbnail, quality, vx::JpegSubsampling::S422));
    }
}
BENCHMARK(BM_EncodeThumbnail93x70)->Unit(benchmark::kMicrosecond);

// The whole way from a camera file to a thumbnail file on disk.
void BM_ThumbnailFromCameraFile(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("photo.jpg"));
    const QString target = dir.filePath(QStringLiteral("_THUMB_photo.jpg"));
    {
        QFile file(source);
        file.open(QIODevice::WriteOnly);
        file.write(cameraJpeg());
    }
    const int quality = vx::jpegQuality(vx::JpegQualityFactor::Factor4);
    for (auto _ : state) {
        const QImage picture = vx::decodeJpegToCover(source, 93, 70);
        vx::writeJpeg(
            picture.scaled(93, 70, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), target, quality);
    }
}
BENCHMARK(BM_ThumbnailFromCameraFile)->Unit(benchmark::kMillisecond);

} // namespace
