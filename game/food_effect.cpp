/*
 * Starts two tweens at once when the effect awakes and lets the end of the fade destroy the
 * object.
 */
#include "game/food_effect.h"

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/render/sprite.h"
#include "platform/tween/tween.h"

namespace sv {

void FoodEffect::Awake() {
    Transform& t = transform();
    // The rise of 0.5 ends at 0.8 s, before the 1 s fade that triggers the removal.
    Tweens::MoveY(t, t.position().y + 0.5f, 0.8f);
    auto* sprite = GetComponent<SpriteRenderer>();
    if (!sprite) {
        Log::Error("FoodEffect: " + gameObject().name() + " has no sprite renderer to fade");
        return;
    }
    Ref<GameObject> self = gameObject();
    Tweens::FadeAlpha(*sprite, 0, 1.0f).OnComplete([self] { Destroy(self); });
}

}  // namespace sv
