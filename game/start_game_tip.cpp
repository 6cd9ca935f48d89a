#include "game/start_game_tip.h"

#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/tween/tween.h"

namespace sv {

void StartGameTip::HideGo() {
    // The fades end together; the first completion removes the hint, the rest find it gone.
    Ref<GameObject> self = gameObject();
    for (const Ref<SpriteRenderer>& g : {g1, g2, g3}) {
        if (SpriteRenderer* sprite = g.get())
            Tweens::FadeAlpha(*sprite, 0, 2.5f).OnComplete([self] { Destroy(self); });
    }
}

}  // namespace sv
