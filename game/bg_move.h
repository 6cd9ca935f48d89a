#pragma once
// BgMove: two background pieces that scroll down in turn, faster at every speed step.

#include "platform/core/behaviour.h"

namespace sv {

class BgMove final : public Behaviour {
  public:
    static inline Ref<BgMove> _instance;

    float moveSpeed = 0;
    Ref<GameObject> bg1Pref;
    Ref<GameObject> bg2Pref;
    bool isRun = true;  // cleared by the game-over sequence
    float bgTimed = 0;
    float bgTimer = 0;

  private:
    void Awake() override;
    void Update() override;
};

}  // namespace sv
