#pragma once

#include <QtGlobal>

namespace vx {

// The generator's formula, as a value: a 32-bit seed; every draw sets
// seed := seed * 134775813 + 1 (mod 2^32) and returns the high 32 bits of the
// 64-bit product seed * range. The program-wide generator below is one of
// these behind a lock; a local one serves code that must draw a repeatable
// sequence from a seed of its own without disturbing the program's sequence.
class RandomGen {
public:
    explicit RandomGen(quint32 seed = 0)
        : m_seed(seed)
    {
    }

    quint32 seed() const { return m_seed; }
    void setSeed(quint32 seed) { m_seed = seed; }

    // A value from 0 to range - 1; 0 for a range of 0 or less. Every call
    // advances the seed, also one that returns 0.
    int draw(int range)
    {
        m_seed = m_seed * 134775813u + 1u;
        if (range <= 0) {
            return 0;
        }
        return int((quint64(m_seed) * quint64(range)) >> 32);
    }

private:
    quint32 m_seed;
};

// The program-wide generator: seed 0 when the program starts; locked, because
// the transition timer thread draws from it too.
int Random(int range);
quint32 RandSeed();
void SetRandSeed(quint32 seed);
// Reseeds from a high-resolution clock. Only where the program asks for it.
void Randomize();

} // namespace vx
