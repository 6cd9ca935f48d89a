#pragma once
// Tweens: fade a sprite renderer's alpha, move an object's world Y, over a duration of scaled
// time, with an optional completion callback. A tween ends on the frame whose scaled time uses
// up its duration, setting exactly its end value, then calls back once. A tween whose target
// has been destroyed ends quietly, without its callback.

#include <functional>

#include "platform/core/object.h"

namespace sv {

class SpriteRenderer;
class Transform;

enum class Ease { Linear, OutQuad };

class Tween {
  public:
    Tween() = default;
    // Runs `callback` when the tween completes. Returns *this for chaining.
    Tween& OnComplete(std::function<void()> callback);
    bool isActive() const;
    void Kill();

  private:
    friend class Tweens;
    explicit Tween(uint64_t id) : id_(id) {}
    uint64_t id_ = 0;
};

class Tweens {
  public:
    static Tween FadeAlpha(SpriteRenderer& target, float toAlpha, float duration,
                           Ease ease = Ease::Linear);
    static Tween MoveY(Transform& target, float toY, float duration, Ease ease = Ease::OutQuad);
    // A float driven from `from` to `to`; `target` decides its life.
    static Tween To(Ref<Object> target, float from, float to, float duration,
                    std::function<void(float)> apply, Ease ease = Ease::Linear);

    // Frame phase.
    static void Advance(float scaledDt);
    static size_t ActiveCount();
    static void Reset();
};

}  // namespace sv
