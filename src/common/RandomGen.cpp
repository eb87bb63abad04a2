#include "common/RandomGen.h"

#include <chrono>
#include <mutex>

namespace vx {

namespace {

struct Shared {
    std::mutex mutex;
    RandomGen generator;
};

Shared& shared()
{
    static Shared s;
    return s;
}

} // namespace

int Random(int range)
{
    Shared& s = shared();
    std::lock_guard lock(s.mutex);
    return s.generator.draw(range);
}

quint32 RandSeed()
{
    Shared& s = shared();
    std::lock_guard lock(s.mutex);
    return s.generator.seed();
}

void SetRandSeed(quint32 seed)
{
    Shared& s = shared();
    std::lock_guard lock(s.mutex);
    s.generator.setSeed(seed);
}

void Randomize()
{
    // The low bits of a nanosecond counter change fastest, like the low word
    // of the performance counter the seed is meant to come from.
    const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    SetRandSeed(quint32(quint64(ticks)));
}

} // namespace vx
