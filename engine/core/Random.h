#pragma once
// The engine's one random generator. Its own arithmetic (no std distributions), so a seed gives the
// same numbers on every standard library.
#include <cstdint>

#include "engine/core/Math.h"

namespace engine {

class Random {
public:
    static void Seed(uint64_t seed);
    static uint64_t CurrentSeed();
    static uint64_t NextBits();                // 64 raw bits
    static float Range(float min, float max);  // both ends included
    static int Range(int n);                   // [0, n); 0 when n <= 0
    static int Range(int min, int maxExclusive);
    static float Value();  // [0, 1], both ends included
    static Vec2 InsideUnitCircle();
};

}  // namespace engine
