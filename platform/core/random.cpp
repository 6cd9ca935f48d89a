#include "platform/core/random.h"

namespace sv {
namespace {

// xoshiro128** seeded through splitmix64: small, fast, and the same on every platform
// (unlike the standard distributions, whose output differs between libraries).
struct Engine {
    uint32_t s[4] = {1, 2, 3, 4};
};
Engine g_engine;

uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

uint32_t Rotl(uint32_t x, int k) {
    return (x << k) | (x >> (32 - k));
}

}  // namespace

void Random::Seed(uint64_t seed) {
    uint64_t a = SplitMix(seed), b = SplitMix(seed);
    g_engine.s[0] = static_cast<uint32_t>(a);
    g_engine.s[1] = static_cast<uint32_t>(a >> 32);
    g_engine.s[2] = static_cast<uint32_t>(b);
    g_engine.s[3] = static_cast<uint32_t>(b >> 32) | 1u;
}

uint32_t Random::NextU32() {
    uint32_t* s = g_engine.s;
    uint32_t result = Rotl(s[1] * 5, 7) * 9;
    uint32_t t = s[1] << 9;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = Rotl(s[3], 11);
    return result;
}

float Random::Value() {
    // 24 random bits over 2^24 - 1 reach both 0 and 1 exactly.
    return static_cast<float>(NextU32() >> 8) / static_cast<float>((1u << 24) - 1);
}

float Random::Range(float min, float max) {
    float v = min + (max - min) * Value();
    return v > max ? max : v;
}

int Random::Range(int min, int max) {
    if (max <= min) return min;
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
    // Lemire's multiply-shift: unbiased enough for game use and exact for small spans.
    uint64_t r = (static_cast<uint64_t>(NextU32()) * span) >> 32;
    return static_cast<int>(min + static_cast<int64_t>(r));
}

}  // namespace sv
