#include "imaging/ColourSharpness.h"

#include "BenchApplication.h"

#include <benchmark/benchmark.h>

// The editor's sharpness slider on a 12-megapixel picture, on one core:
// sharpening and blurring at the middle of each side and the strongest blur.
// The editor runs these on a worker when the dialog's OK is pressed.

namespace {

const QImage& photo()
{
    static const QImage image = vx::bench::grainyPhoto(5);
    return image;
}

void BM_Sharpness(benchmark::State& state)
{
    const int value = int(state.range(0));
    for (auto _ : state) {
        const QImage out = vx::sharpnessApplied(photo(), value);
        benchmark::DoNotOptimize(out.constBits());
    }
    state.SetLabel(QStringLiteral("%1x%2").arg(photo().width()).arg(photo().height()).toStdString());
}
BENCHMARK(BM_Sharpness)
    ->Arg(500)
    ->Arg(-500)
    ->Arg(-1000)
    ->Arg(-15)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5);

void BM_ColourBalance(benchmark::State& state)
{
    for (auto _ : state) {
        const QImage out = vx::balancedColours(photo(), 100, 83, 34);
        benchmark::DoNotOptimize(out.constBits());
    }
}
BENCHMARK(BM_ColourBalance)->Unit(benchmark::kMillisecond)->MinTime(0.5);

} // namespace
