/*
 * Pins the random sequence to exact numbers: a draw first steps the 32-bit seed to seed *
 * 134775813 + 1, then scales the new seed by range >> 32. The free functions share one
 * program-wide seed, so tests using it set it first; a RandomGen keeps its own.
 */
#include "common/RandomGen.h"

#include <gtest/gtest.h>

#include <climits>
#include <thread>

namespace {

TEST(RandomGen, FollowsTheFormulaFromSeedZero)
{
    // By hand: seed 0 -> 1, 175 * 1 >> 32 = 0; seed 1 -> 134775814,
    // 175 * 134775814 = 23585767450, >> 32 = 5.
    vx::SetRandSeed(0);
    EXPECT_EQ(vx::Random(175), 0);
    EXPECT_EQ(vx::Random(175), 5);
    EXPECT_EQ(vx::RandSeed(), 134775814u);
}

TEST(RandomGen, EveryDrawAdvancesTheSeed)
{
    // A range of zero or less yields 0 but still steps the seed. INT_MAX needs a 64-bit product:
    // 2147483647 * 134775814 >> 32 = 67387906.
    struct Case {
        quint32 seed;
        int range;
        int expected;
        quint32 nextSeed;
    } cases[] = {
        // The seed wraps modulo 2^32: 0xFFFFFFFF * 134775813 + 1 = -134775812 (mod 2^32).
        { 0xFFFFFFFFu, 1000, 968, 4160191484u },
        { 0x80000000u, 2, 1, 0x80000001u }, // 134775813 is odd: 2^31 * odd = 2^31
        { 12345u, 0, 0, 12345u * 134775813u + 1u },
        { 12345u, -5, 0, 12345u * 134775813u + 1u },
        { 0u, INT_MAX, 0, 1u },
        { 1u, INT_MAX, 67387906, 134775814u },
    };
    for (const Case& c : cases) {
        vx::RandomGen local(c.seed);
        EXPECT_EQ(local.draw(c.range), c.expected) << c.seed << " " << c.range;
        EXPECT_EQ(local.seed(), c.nextSeed) << c.seed;
    }
}

TEST(RandomGen, ALocalSequenceLeavesTheProgramSequenceAlone)
{
    vx::SetRandSeed(42);
    vx::RandomGen local(7);
    local.draw(100);
    EXPECT_EQ(vx::RandSeed(), 42u);
    vx::Randomize();
    EXPECT_NE(vx::RandSeed(), 42u); // could only fail if the clock gave exactly 42
}

TEST(RandomGen, DrawsFromTwoThreadsAreNeverLost)
{
    constexpr int kDraws = 20000;
    vx::SetRandSeed(0);
    auto drawMany = [] {
        for (int i = 0; i < kDraws; ++i) {
            vx::Random(10);
        }
    };
    std::thread other(drawMany);
    drawMany();
    other.join();
    // The range never enters the seed, so the interleaving doesn't matter: 40000 draws in one
    // thread end on the same seed, and a lost update would leave the shared one behind.
    vx::RandomGen expected(0);
    for (int i = 0; i < 2 * kDraws; ++i) {
        expected.draw(10);
    }
    EXPECT_EQ(vx::RandSeed(), expected.seed());
}

} // namespace
