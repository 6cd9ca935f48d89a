#pragma once
// PlayerAttack: the ship fires on its own — a three-way volley, or one big shot while big-shot
// mode is on — and the big-shot clock ends that mode.

#include "platform/core/behaviour.h"
#include "platform/core/scene.h"

namespace sv {

class PlayerAttack final : public Behaviour {
  public:
    Ref<GameObject> posLeft, posCenter, posRight;
    Template shotLR;
    Template bigShot;
    float shotSpeed = 0;
    float attackTime = 0.1f;
    float attackTimer = 0;
    float bigShotTimed = 0;
    float bigShotTimer = 0;

  private:
    void Update() override;
    void PlayerShotAttack();
    void FireBigShot();
    void FireVolley();
};

}  // namespace sv
