#pragma once
// HitFlash: a boss, which takes many shots, flashes red at every one that strikes it, so the
// player sees each hit land. Its own rules (damage, score) are the boss's; this only tints its
// sprite for a moment of game time.

#include "platform/core/behaviour.h"
#include "platform/render/sprite.h"

namespace sv {

class HitFlash final : public Behaviour {
  public:
    HitFlash();
    Ref<SpriteRenderer> sprite;
    float flashTime = 0.08f;

  private:
    void Update() override;
    void OnTriggerEnter2D(Collider2D& other) override;
    float left_ = 0;
};

}  // namespace sv
