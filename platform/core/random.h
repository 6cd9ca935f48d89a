#pragma once
// One seeded random engine for the whole game, so that a run is repeatable from its seed.
// Float ranges include both ends; integer ranges exclude the upper end.

#include <cstdint>

namespace sv {

class Random {
  public:
    static void Seed(uint64_t seed);
    // A float in [min, max], both ends included.
    static float Range(float min, float max);
    // An integer in [min, max): the upper end is excluded. Returns min when max <= min.
    static int Range(int min, int max);
    // A float in [0, 1].
    static float Value();
    static uint32_t NextU32();
};

}  // namespace sv
