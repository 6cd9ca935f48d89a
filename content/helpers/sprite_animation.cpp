/*
 * Awake finds the renderer and shows the first frame; Update then picks the frame from the total
 * elapsed time, so a slow frame skips pictures instead of stretching the animation.
 */
#include "content/helpers/sprite_animation.h"

#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"

namespace sv::content {

// A null list becomes an empty one, so the other methods can dereference frames_ unchecked.
SpriteAnimation::SpriteAnimation(Frames frames, float frameTime)
    : frames_(frames ? std::move(frames) : std::make_shared<const std::vector<Sprite>>()),
      frameTime_(frameTime) {}

void SpriteAnimation::Awake() {
    sr_ = GetComponent<SpriteRenderer>();
    if (sr_ && !frames_->empty()) sr_->sprite = frames_->front();
}

void SpriteAnimation::Update() {
    const std::vector<Sprite>& frames = *frames_;
    if (!sr_ || frames.empty()) return;
    elapsed_ += Time::deltaTime();
    // With 1/16 s frames, 0.15 s elapsed gives 2.4, so index 2.
    size_t frame = static_cast<size_t>(elapsed_ / frameTime_);
    if (frame < frames.size()) {
        sr_->sprite = frames[frame];
        if (fadeOut) sr_->color.a = 1.0f - elapsed_ / (frameTime_ * frames.size());
        return;
    }
    if (sr_->enabled()) sr_->setEnabled(false);
    if (destroyAtEnd) Destroy(gameObject());
}

}  // namespace sv::content
