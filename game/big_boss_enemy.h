#pragma once
// BigBossEnemy: an escort launched by the boss. It is pulled toward the ship by force and dies
// when shot, when it rams the shown ship, or in the catch zone.

#include "platform/audio/audio.h"
#include "platform/core/behaviour.h"
#include "platform/core/scene.h"
#include "platform/physics/physics.h"
#include "platform/render/sprite.h"

namespace sv {

class BigBossEnemy final : public Behaviour {
  public:
    BigBossEnemy();

    Ref<Body2D> rb;
    float moveSpeed = 0;  // strength of the homing pull
    Ref<Transform> player;
    AudioClipRef enemyDestorAudio;
    Template enemyEffect;
    Ref<SpriteRenderer> playerSr;

  private:
    void Start() override;
    void Update() override;
    void OnTriggerEnter2D(Collider2D& other) override;
};

}  // namespace sv
