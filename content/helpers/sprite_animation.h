#pragma once
// Plays a list of sprites on the object's sprite renderer, once, then hides it: the explosions
// and bursts of the game are animations, not still pictures.

#include <memory>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/render/sprite.h"

namespace sv::content {

class SpriteAnimation final : public Behaviour {
  public:
    // The frames are shared: every burst of a template plays the one list.
    using Frames = std::shared_ptr<const std::vector<Sprite>>;
    explicit SpriteAnimation(Frames frames, float frameTime = 1.0f / 16.0f);
    // Destroy the object once the last frame has shown (for effects nothing else removes).
    bool destroyAtEnd = false;
    // Fade the renderer's alpha from 1 to 0 over the whole animation.
    bool fadeOut = false;

  private:
    void Awake() override;
    void Update() override;
    Frames frames_;
    float frameTime_;
    float elapsed_ = 0;
    Ref<SpriteRenderer> sr_;
};

}  // namespace sv::content
