#pragma once
// StartGameTip: the start hint. HideGo fades its three sprites out and then removes it; the
// scene decides what calls HideGo.

#include "platform/core/behaviour.h"
#include "platform/render/sprite.h"

namespace sv {

class StartGameTip final : public Behaviour {
  public:
    Ref<SpriteRenderer> g1, g2, g3;

    void HideGo();
};

}  // namespace sv
