/*
 * Produces random numbers from one global 128-bit state. Seed expands a single number into both
 * state words, NextBits advances them, and the other draws are built on it, so results depend on
 * the seed and the order of calls.
 */
#include "engine/core/Random.h"

namespace engine {

namespace {
uint64_t g_seed = 0x5EED5EEDull;
uint64_t g_state[2];

uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
uint64_t Rotl(uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}
// Seeds during static initialisation, because an all-zero state would yield zero forever.
struct Init {
    Init() { Random::Seed(g_seed); }
} g_init;
}  // namespace

void Random::Seed(uint64_t seed) {
    g_seed = seed;
    uint64_t x = seed;
    g_state[0] = SplitMix(x);
    g_state[1] = SplitMix(x);
}

uint64_t Random::CurrentSeed() {
    return g_seed;
}

uint64_t Random::NextBits() {  // xoroshiro128+
    uint64_t s0 = g_state[0], s1 = g_state[1];
    uint64_t result = s0 + s1;
    s1 ^= s0;
    g_state[0] = Rotl(s0, 24) ^ s1 ^ (s1 << 16);
    g_state[1] = Rotl(s1, 37);
    return result;
}

float Random::Value() {
    // 24 bits over 2^24 - 1 so that both 0 and 1 can come out.
    return static_cast<float>(NextBits() >> 40) / 16777215.0f;
}

float Random::Range(float min, float max) {
    return min + (max - min) * Value();
}

int Random::Range(int n) {
    if (n <= 0) return 0;
    // Drops the low 11 bits, the weakest ones of this generator, before the remainder is taken.
    return static_cast<int>((NextBits() >> 11) % static_cast<uint64_t>(n));
}

int Random::Range(int min, int maxExclusive) {
    if (maxExclusive <= min) return min;
    return min + Range(maxExclusive - min);
}

Vec2 Random::InsideUnitCircle() {
    // Points in the square's corners are drawn again, so the number of values consumed varies.
    for (;;) {
        Vec2 p{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
        if (p.SqrLength() <= 1.0f) return p;
    }
}

}  // namespace engine
