#pragma once
// Shared helpers of the sprite builders: the build-once cache, a seeded random source that
// gives the same art on every run, and the game's palette.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "content/art/baked.h"
#include "content/art/paint.h"
#include "platform/core/caches.h"

namespace sv::art::detail {

// What the low-memory log line calls the entries of a store.
template <class T>
const char* MemoName(const T*) {
    return "art pieces";
}
inline const char* MemoName(const Sprite*) {
    return "sprites";
}
inline const char* MemoName(const std::vector<Sprite>*) {
    return "sprite sequences";
}

// One store per value type, so a key means the same art wherever it is asked for. Low memory
// empties it (Caches): art in use stays alive with its sprites, and the next ask builds again.
template <class T>
struct MemoStore {
    struct Slot {
        std::once_flag once;
        std::unique_ptr<const T> value;
    };
    static inline std::mutex mutex;
    static inline std::map<std::string, std::shared_ptr<Slot>> slots;

    static size_t Release() {
        std::lock_guard lock(mutex);
        const size_t n = slots.size();
        slots.clear();
        return n;
    }
    static void RegisterOnce() {
        static const bool registered =
            (Caches::Register(MemoName(static_cast<const T*>(nullptr)), Release), true);
        (void)registered;
    }
};

// Builds the value for `key` once; concurrent callers wait for that one build. The store's
// lock is not held while building, so a builder may ask for other cached art. A build under
// way when the store is emptied finishes for its callers; its slot is dropped.
template <class T, class Build>
T Memo(const std::string& key, Build build) {
    using Store = MemoStore<T>;
    Store::RegisterOnce();
    std::shared_ptr<typename Store::Slot> slot;
    {
        std::lock_guard lock(Store::mutex);
        auto& s = Store::slots[key];
        if (!s) s = std::make_shared<typename Store::Slot>();
        slot = s;
    }
    std::call_once(slot->once, [&] { slot->value = std::make_unique<const T>(build()); });
    return *slot->value;
}

// A sprite of the game, built once: read from its baked file when the game uses baked sprites
// (baked.h), otherwise, or when that file cannot be read, painted by `build`. `pivot` is the
// one that `build` gives it, since a file carries only pixels; `pixels` says when a baked
// sprite's pixels are decoded and whether they are kept (a painted one always keeps them).
template <class Build>
Sprite CachedSprite(const std::string& key, Build build, Vec2 pivot = {0.5f, 0.5f},
                    Pixels pixels = Pixels::OnDemand) {
    return Memo<Sprite>(key, [&] {
        Sprite baked;
        std::function<Sprite()> paint;
        if (pixels != Pixels::Held) paint = build;  // should its file fail when decoded
        return LoadBaked(key, pivot, baked, pixels, std::move(paint)) ? baked : build();
    });
}

// The same for the `count` frames of an animation.
template <class Build>
std::vector<Sprite> CachedFrames(const std::string& key, int count, Build build) {
    return Memo<std::vector<Sprite>>(key, [&] {
        std::vector<Sprite> baked;
        return LoadBakedFrames(key, count, baked, build) ? baked : build();
    });
}

inline void CheckIndex(const char* what, int index, int count) {
    if (index < 0 || index >= count)
        throw std::out_of_range("art: " + std::string(what) + "(" + std::to_string(index) +
                                ") is out of range 0-" + std::to_string(count - 1));
}

inline Sprite ToSprite(const Canvas& canvas, Vec2 pivot = {0.5f, 0.5f}) {
    Sprite s;
    s.image = std::make_shared<const Bitmap>(canvas.ToBitmap());
    s.pivot = pivot;
    return s;
}

// SplitMix64: tiny, fast and the same on every platform.
class Rng {
  public:
    explicit Rng(uint64_t seed) : state_(seed) {}
    uint64_t Next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    float Uniform(float lo, float hi) {
        return lo + (hi - lo) * static_cast<float>(Next() >> 40) / static_cast<float>(1 << 24);
    }

  private:
    uint64_t state_;
};

// Mirrors each point about x = axis (the other side of a symmetric part).
inline std::vector<Vec2> Reflect(std::vector<Vec2> pts, float axis) {
    for (Vec2& p : pts)
        p.x = 2 * axis - p.x;
    return pts;
}

inline Vec2 Polar(Vec2 c, float radius, float degrees) {
    float a = degrees * kDegToRad;
    return {c.x + radius * std::cos(a), c.y + radius * std::sin(a)};
}

// A regular or star polygon: `points` tips on `outer`, alternating with `inner` when > 0.
inline std::vector<Vec2> Star(Vec2 c, int points, float outer, float inner, float startDeg) {
    std::vector<Vec2> pts;
    int n = inner > 0 ? points * 2 : points;
    for (int i = 0; i < n; ++i) {
        float r = (inner > 0 && i % 2) ? inner : outer;
        pts.push_back(Polar(c, r, startDeg + 360.0f * i / n));
    }
    return pts;
}

// Neon on deep blue: cool hues for the player, hot ones for the opposition.
namespace pal {
inline constexpr Color kCyan = Hex(0x3FF0FF);
inline constexpr Color kSky = Hex(0x4FA8FF);
inline constexpr Color kBlue = Hex(0x2A5BFF);
inline constexpr Color kLime = Hex(0x7DFF5A);
inline constexpr Color kGold = Hex(0xFFC23F);
inline constexpr Color kOrange = Hex(0xFF7A2A);
inline constexpr Color kViolet = Hex(0xA66BFF);
inline constexpr Color kMagenta = Hex(0xFF3FD2);
inline constexpr Color kRed = Hex(0xFF3452);
inline constexpr Color kWhite = Hex(0xF2FAFF);
inline constexpr Color kSteel = Hex(0x8A9BC4);
inline constexpr Color kGunmetal = Hex(0x2B3356);
inline constexpr Color kInk = Hex(0x0B1030);
}  // namespace pal

}  // namespace sv::art::detail
