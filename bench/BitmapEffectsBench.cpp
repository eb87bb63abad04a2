/*
 * Times the effect routines inside this process and ImageMagick's operations as child processes,
 * starting both from one generated picture. run() gives a macro-generated benchmark a fresh copy
 * for each iteration and keeps the copying out of the measured time. magick() saves the picture
 * once as a PPM file and reports its own elapsed time, so process start and file reading are part
 * of those figures.
 */
#include "imaging/BitmapEffects.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "BenchApplication.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>

// The image editor's effect routines on a 12-megapixel picture, one core
// each (the routines run on the calling thread). Blur, emboss, solarize and
// posterize are measured beside ImageMagick's nearest equivalents, run with
// one thread on the same picture; its "read" benchmark is the cost of
// reading the file and writing nothing, to subtract from the others.

namespace {

// Built on the first call and then shared. That call comes while timing is paused in run() or
// before the loop in magick(), so generating the picture is not measured.
const QImage& photo()
{
    static const QImage image = [] {
        const QImage p = vx::bench::grainyPhoto(5);
        return p;
    }();
    return image;
}

// The routine changes the picture it is given, so an iteration that reused it would measure an
// already altered picture. copy() makes a deep copy; a plain assignment would share the pixels,
// and the first write would then copy them inside the timed part.
void run(benchmark::State& state, const std::function<void(QImage&)>& routine)
{
    for (auto _ : state) {
        state.PauseTiming();
        QImage image = photo().copy();
        state.ResumeTiming();
        routine(image);
        // constBits() does not detach the image, so it adds no pixel copy, and passing the pointer
        // on keeps the result in use.
        benchmark::DoNotOptimize(image.constBits());
    }
}

// The body is pasted into a lambda that captures nothing, where i is the working copy. Commas in a
// body must stand inside parentheses: braces do not shield them from the preprocessor, so a
// declaration like "int a, b" would be split into two macro arguments. The short minimum time lets
// a slow routine finish after few iterations.
#define VX_EFFECT_BENCH(name, body)                                                                          \
    void BM_Fx##name(benchmark::State& state)                                                                \
    {                                                                                                        \
        run(state, [](QImage& i) { body; });                                                                 \
    }                                                                                                        \
    BENCHMARK(BM_Fx##name)->Unit(benchmark::kMillisecond)->MinTime(0.01)

VX_EFFECT_BENCH(Contrast, vx::fx::Contrast(i, 100));
VX_EFFECT_BENCH(Lightness, vx::fx::Lightness(i, 100));
VX_EFFECT_BENCH(Saturation, vx::fx::Saturation(i, 350));
VX_EFFECT_BENCH(ColorNoise, vx::fx::ColorNoise(i, 100));
VX_EFFECT_BENCH(MonoNoise, vx::fx::MonoNoise(i, 100));
VX_EFFECT_BENCH(FourPointBlur, vx::fx::FourPointBlur(i, 3));
VX_EFFECT_BENCH(MultiPassBlur0, vx::fx::MultiPassBlur(i, 0));
VX_EFFECT_BENCH(MultiPassBlur4, vx::fx::MultiPassBlur(i, 4));
VX_EFFECT_BENCH(Mosaic, vx::fx::Mosaic(i, 16));
VX_EFFECT_BENCH(SeamlessEdges, vx::fx::SeamlessEdges(i, 5));
VX_EFFECT_BENCH(Emboss, vx::fx::Emboss(i));
VX_EFFECT_BENCH(FilterRed, vx::fx::FilterRed(i, 1, 128));
VX_EFFECT_BENCH(FilterXBlue, vx::fx::FilterXBlue(i, 1, 128));
VX_EFFECT_BENCH(Solarize, vx::fx::Solarize(i, i, 128));
VX_EFFECT_BENCH(Posterize, vx::fx::Posterize(i, i, 32));
VX_EFFECT_BENCH(FishEye, vx::fx::FishEye(i, i, 0.5L));
VX_EFFECT_BENCH(Twist, vx::fx::Twist(i, i, 200));
// a shares its pixels with i until one of them is written. A writing access to i therefore first
// copies 4000 x 3000 x 4 = 48,000,000 bytes, and that copy counts in the measured time. The Blend
// body below is built the same way.
VX_EFFECT_BENCH(Plasma, {
    const QImage a = i;
    vx::fx::Plasma(a, a, i, 50, 10);
});
VX_EFFECT_BENCH(TileSplit, vx::fx::TileSplit(i, 300));
VX_EFFECT_BENCH(TileOverlapping, vx::fx::TileOverlapping(i, 300));
VX_EFFECT_BENCH(Blend, {
    const QImage a = i;
    vx::fx::Blend(a, a, i, 0.3L);
});
VX_EFFECT_BENCH(ShiftDown, vx::fx::ShiftDown(i, 40));
VX_EFFECT_BENCH(ShiftDownRandom, vx::fx::ShiftDownRandom(i, 40));
VX_EFFECT_BENCH(LiftByBrightness, vx::fx::LiftByBrightness(i, 40));
VX_EFFECT_BENCH(MaskColor, vx::fx::MaskColor(i, qRgb(0, 0, 0)));
VX_EFFECT_BENCH(MaskOtherColors, vx::fx::MaskOtherColors(i, qRgb(0, 0, 0)));
VX_EFFECT_BENCH(Wave, vx::fx::Wave(i, 20, 3, 2));
VX_EFFECT_BENCH(Ripple1, vx::fx::Ripple1(i, i, 8, 40));
VX_EFFECT_BENCH(Ripple2, vx::fx::Ripple2(i, i, 8, 40));
VX_EFFECT_BENCH(Ripple3, vx::fx::Ripple3(i, i, 8, 40));
VX_EFFECT_BENCH(Ripple4, vx::fx::Ripple4(i, i, 8, 40));
VX_EFFECT_BENCH(Ripple5, vx::fx::Ripple5(i, i, 8, 40));
VX_EFFECT_BENCH(Ripple6, vx::fx::Ripple6(i, i, 8, 40));
VX_EFFECT_BENCH(Ripple7, vx::fx::Ripple7(i, i, 8, 40));
VX_EFFECT_BENCH(Ripple8, vx::fx::Ripple8(i, i, 8, 40));
// The middle of the 4000 x 3000 picture, 2000 and 1500.
VX_EFFECT_BENCH(SmoothRotate, vx::fx::SmoothRotate(i, i, i.width() / 2, i.height() / 2, 30));
VX_EFFECT_BENCH(SqueezeRows, vx::fx::SqueezeRows(i, i, 300, 12));
VX_EFFECT_BENCH(SplitRows, vx::fx::SplitRows(i, i, 300, 14));
VX_EFFECT_BENCH(Smear, vx::fx::Smear(i, 9));
VX_EFFECT_BENCH(DrawFractal, vx::fx::DrawFractal(i, 64, -2.5L, -1.2L, 1, 1.2L, true));

// ImageMagick on the same picture, one thread, writing nothing.
void magick(benchmark::State& state, const QStringList& operation)
{
    // Empty when convert is not on the search path; the benchmark is then skipped with a message.
    const QString convert = QStandardPaths::findExecutable(QStringLiteral("convert"));
    // Static, so the ImageMagick benchmarks share one input file, which is deleted with the folder
    // when the program ends.
    static QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("photo.ppm"));
    // The order of the tests matters: without convert nothing is written, and the picture is saved
    // just once, by the first benchmark to get here. A failed save ends in the same skip.
    if (convert.isEmpty() || (!QFile::exists(input) && !photo().save(input, "PPM"))) {
        state.SkipWithError("ImageMagick's convert is not available");
        return;
    }
    // The thread limit stands before the input so that it also applies to reading it, and the
    // operation stands after the input because it works on the loaded picture. For the blur this
    // gives: -limit thread 1 photo.ppm -blur 0x2 null:
    const QStringList arguments
        = QStringList { QStringLiteral("-limit"), QStringLiteral("thread"), QStringLiteral("1"), input }
        + operation + QStringList { QStringLiteral("null:") };
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        QProcess process;
        process.start(convert, arguments);
        // waitForFinished() also returns false when the program did not start or ran beyond 120000
        // ms, two minutes, so the exit code is read only after a finished run.
        if (!process.waitForFinished(120000) || process.exitCode() != 0) {
            state.SkipWithError("convert failed");
            return;
        }
        // The benchmarks are registered with UseManualTime, so each iteration must report its time
        // here, in seconds: 250,000,000 ns become 0.25.
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
}

// The variable arguments become the elements of the QStringList, one per command-line word. The
// iteration count is fixed at two because each iteration runs a whole process.
#define VX_MAGICK_BENCH(name, ...)                                                                           \
    void BM_Magick##name(benchmark::State& state)                                                            \
    {                                                                                                        \
        magick(state, { __VA_ARGS__ });                                                                      \
    }                                                                                                        \
    BENCHMARK(BM_Magick##name)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2)

void BM_MagickRead(benchmark::State& state)
{
    magick(state, {});
}
BENCHMARK(BM_MagickRead)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);
VX_MAGICK_BENCH(Blur, QStringLiteral("-blur"), QStringLiteral("0x2"));
VX_MAGICK_BENCH(Emboss, QStringLiteral("-emboss"), QStringLiteral("1"));
VX_MAGICK_BENCH(Solarize, QStringLiteral("-solarize"), QStringLiteral("50%"));
VX_MAGICK_BENCH(Posterize, QStringLiteral("-posterize"), QStringLiteral("8"));

} // namespace
