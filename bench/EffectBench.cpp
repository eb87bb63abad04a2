// Cost of the transition effects on a 1920 x 1080 frame, one benchmark per
// effect number: the median over sampled progress values of the effect
// procedure alone (effect_ms) and of the whole frame step including the
// copy of the old picture into the frame (frame_ms). By default progress
// 1, 8, 15, ..., 99 is sampled twice; VILMORIX_BENCH_ALL_PROGRESS=1 samples
// every value 1..99. Filter with --benchmark_filter=Effect/119 etc.
//
// Also the raster primitives the effects are built from (Raster/...).

#include "effects/TransEffect.h"

#include "common/RandomGen.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int kW = 1920;
constexpr int kH = 1080;

// A photo-like picture: smooth shading with a little grain.
vx::Frame32 photo(int w, int h, int variant)
{
    // The generator's seed depends on the variant alone, 1 for variant 0 and 7920 for variant 1,
    // so the pictures are the same in each run.
    vx::Frame32 f(w, h);
    vx::RandomGen grain(quint32(variant) * 7919u + 1u);
    for (int y = 0; y < h; ++y) {
        quint32* row = f.row(y);
        for (int x = 0; x < w; ++x) {
            const int g = grain.draw(16);
            // Variant 0 brightens from left to right in red and from top to bottom in green;
            // variant 1 darkens downwards in red and has a repeating pattern in green. The old and
            // new pictures thus differ over most of the frame. For example, x = 960 gives 960 *
            // 255 / 1920 = 127.
            const int r = variant == 0 ? x * 255 / w : 255 - y * 255 / h;
            const int gr = variant == 0 ? y * 255 / h : (x * y) % 256;
            const int b = variant == 0 ? 128 : x * 255 / w;
            // The cap at 255 keeps a sum such as 260 from carrying into the neighbouring channel
            // once it is shifted into place.
            row[x] = 0xFF000000u | quint32(std::min(r + g, 255)) << 16 | quint32(std::min(gr + g, 255)) << 8
                | quint32(std::min(b + g, 255));
        }
    }
    // The two pictures get different tokens, 0x1234 and 0x1235.
    f.setToken(quint32(0x1234 + variant));
    return f;
}

// Built once and shared by the benchmarks, so it must stay unchanged; those that draw do so on a
// frame of their own.
const vx::Frame32& oldPicture()
{
    static const vx::Frame32 f = photo(kW, kH, 0);
    return f;
}

const vx::Frame32& newPicture()
{
    static const vx::Frame32 f = photo(kW, kH, 1);
    return f;
}

std::vector<int> sampledProgress()
{
    std::vector<int> p;
    const char* all = std::getenv("VILMORIX_BENCH_ALL_PROGRESS");
    // An unset variable, an empty one and exactly "0" select the short sampling; other values
    // select the full one.
    if (all != nullptr && std::strcmp(all, "0") != 0 && *all != '\0') {
        for (int i = 1; i <= 99; ++i) {
            p.push_back(i);
        }
        return p;
    }
    // One pass gives 15 values, so the default is 30 samples. The passes follow one another
    // instead of repeating each value at once, which spreads the two samples of a value over the
    // run.
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 1; i <= 99; i += 7) {
            p.push_back(i);
        }
    }
    return p;
}

// Takes its own copy because it sorts. An even count averages the middle two, so {1, 2, 4, 10}
// gives 3, and an empty list gives 0.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n == 0 ? 0.0 : (n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0);
}

void effectBench(benchmark::State& state, int number)
{
    const vx::Frame32& old = oldPicture();
    const vx::Frame32& image = newPicture();
    const std::vector<int> progress = sampledProgress();
    vx::Frame32 display(kW, kH);
    const vx::TEffectProc proc = vx::TransEffects(number).Proc;
    // The random seed is state shared by the whole program. Fixing it at 1 gives random effects
    // the same starting point in each benchmark, whatever ran before, and the old value is put
    // back after the loop.
    const quint32 savedSeed = vx::RandSeed();
    vx::SetRandSeed(1);
    std::vector<double> effectMs;
    std::vector<double> frameMs;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        for (int p : progress) {
            const auto t0 = Clock::now();
            // The effect draws on the display, so the old picture is restored before each sample;
            // otherwise an effect would start from the result of the previous progress value. This
            // copy lies between t0 and t1 and so counts in frame_ms but not in effect_ms.
            for (int y = 0; y < kH; ++y) {
                std::memcpy(display.row(y), old.row(y), std::size_t(kW) * sizeof(quint32));
            }
            const auto t1 = Clock::now();
            // Computed after t1, so its cost is part of both figures.
            const QPoint ext = vx::EffectExtents(kW, kH, p);
            proc(display, image, kW, kH, ext.x(), ext.y(), p);
            // Makes the compiler treat the frame's pixels as used, so the drawing is complete
            // before t2 is taken.
            benchmark::ClobberMemory();
            const auto t2 = Clock::now();
            effectMs.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
            frameMs.push_back(std::chrono::duration<double, std::milli>(t2 - t0).count());
        }
    }
    vx::SetRandSeed(savedSeed);
    state.counters["effect_ms"] = median(effectMs);
    state.counters["frame_ms"] = median(frameMs);
    state.counters["max_ms"] = effectMs.empty() ? 0.0 : *std::max_element(effectMs.begin(), effectMs.end());
    state.SetLabel(vx::TransEffects(number).Name.toStdString());
}

// Runs during static initialisation, so the names are known when the benchmark filter is applied.
// Effect 7 becomes "Effect/007". One iteration is enough because effectBench itself loops over the
// progress values and collects its own samples.
const bool registered = [] {
    for (int number = 1; number <= vx::kEffectCount; ++number) {
        char name[32];
        std::snprintf(name, sizeof name, "Effect/%03d", number);
        benchmark::RegisterBenchmark(name, effectBench, number)->Iterations(1)->Unit(benchmark::kMillisecond);
    }
    return true;
}();

// ---------------------------------------------------------------------------
// Primitives

void rasterMaskedCopy(benchmark::State& state)
{
    vx::Frame32 display = oldPicture();
    // A speckle-like mask: many small squares.
    vx::TComplexRegion list;
    for (int y = 0; y < kH; y += 20) {
        // Odd rows of squares start 20 pixels further right, which makes a checkerboard: 54 rows
        // of 48 squares, 2592 in all, covering half the frame. The region is built before the
        // loop, so only the copy is timed.
        for (int x = (y / 20) % 2 * 20; x < kW; x += 40) {
            list.AddRect(x, y, x + 20, y + 20);
        }
    }
    const vx::Region clip = list.CreateRegion(kW, kH);
    for (auto _ : state) {
        vx::maskedCopy(display, newPicture(), clip);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(rasterMaskedCopy)->Name("Raster/maskedCopy")->Unit(benchmark::kMillisecond);

void rasterStretch(benchmark::State& state)
{
    vx::Frame32 display = oldPicture();
    const int shrink = int(state.range(0));
    for (auto _ : state) {
        // The negative width, starting at the right edge, makes the picture run from right to
        // left. With argument 1 the source is the full frame; with 3 it is 640 x 360, enlarged to
        // 1920 x 1080.
        vx::stretchBlit(display, kW - 1, 0, -kW, kH, newPicture(), 0, 0, kW / shrink, kH / shrink);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(rasterStretch)->Name("Raster/stretchBlitMirrored")->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

void rasterStretchOntoItself(benchmark::State& state)
{
    vx::Frame32 display = oldPicture();
    for (auto _ : state) {
        // Source and target are the same frame and overlap. The frame is not restored, so later
        // iterations squeeze an already squeezed picture, with the same number of pixels.
        vx::stretchBlit(display, 0, 0, kW / 2, kH, display, 0, 0, kW, kH);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(rasterStretchOntoItself)->Name("Raster/stretchBlitSqueezeSelf")->Unit(benchmark::kMillisecond);

void rasterBlitSelf(benchmark::State& state)
{
    vx::Frame32 display = oldPicture();
    for (auto _ : state) {
        // Moves the picture 5 pixels left and 7 down within one frame. The size is reduced by the
        // same amounts so that both rectangles stay inside: 5 + 1915 = 1920 and 7 + 1073 = 1080.
        vx::blit(display, 0, 7, kW - 5, kH - 7, display, 5, 0);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(rasterBlitSelf)->Name("Raster/blitOverlapping")->Unit(benchmark::kMillisecond);

void rasterRegions(benchmark::State& state)
{
    const int which = int(state.range(0));
    const quint32 savedSeed = vx::RandSeed();
    for (auto _ : state) {
        vx::Region r;
        // The argument picks the shape here and its label in names below, so the cases, the label
        // order and the DenseRange bounds must change together. The default branch stands for 5.
        switch (which) {
        case 0:
            r = vx::SpeckleRegion(kW / 2, kH / 2, kW, kH, 1, 1);
            break;
        case 1:
            r = vx::ShredRegion(kW / 2, kH / 2, kW, kH, 3, 3);
            break;
        case 2:
            r = vx::BarsRegion(kW, kH, kW, kH, 1, 1);
            break;
        case 3:
            r = vx::ArcSweepRegion(kW, kH, kW / 2, kH / 2, 1102, -1.57, 3.0, 50);
            break;
        case 4:
            r = vx::Region::ellipse(kW, kH, -100, -50, kW + 100, kH + 50);
            break;
        default:
            r = vx::Region::roundRect(kW, kH, 100, 50, kW - 100, kH - 50, 800, 600);
            break;
        }
        benchmark::DoNotOptimize(r.maskRow(0));
    }
    vx::SetRandSeed(savedSeed);
    static const char* const names[] = { "speckle", "shred", "bars", "arc sweep", "ellipse", "round rect" };
    state.SetLabel(names[which]);
}
BENCHMARK(rasterRegions)->Name("Raster/region")->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

void rasterBlend(benchmark::State& state)
{
    vx::Frame32 display = oldPicture();
    for (auto _ : state) {
        vx::BlendRect(display, newPicture(), 37, 0, 0, kW, kH);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(rasterBlend)->Name("Raster/BlendRect")->Unit(benchmark::kMillisecond);

void rasterRotate(benchmark::State& state)
{
    vx::Frame32 display = oldPicture();
    for (auto _ : state) {
        vx::RotateBitmap(display, newPicture(), -1, -1, 0.6);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(rasterRotate)->Name("Raster/RotateBitmap")->Unit(benchmark::kMillisecond);

void rasterShade(benchmark::State& state)
{
    vx::Frame32 display = oldPicture();
    for (auto _ : state) {
        // The bands are applied again to the same display in each iteration, on top of the earlier
        // shading.
        vx::ShadeVerticalBand(display, 64, 700, 192);
        vx::ShadeHorizontalBand(display, 64, 400, 108);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(rasterShade)->Name("Raster/ShadeBands")->Unit(benchmark::kMillisecond);

} // namespace
