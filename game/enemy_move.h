#pragma once
// EnemyMove: a falling enemy. It explodes when shot or when it rams the shown ship; one that
// reaches the catch zone vanishes and costs hit points.

#include "platform/audio/audio.h"
#include "platform/core/behaviour.h"
#include "platform/core/scene.h"
#include "platform/physics/physics.h"
#include "platform/render/sprite.h"

namespace sv {

class EnemyMove final : public Behaviour {
  public:
    EnemyMove();

    Ref<Body2D> rb;
    float enemySpeed = 0;
    Template enemyEffect;
    AudioClipRef enemyDestorAudio;
    Ref<GameObject> player;
    Ref<SpriteRenderer> playerSr;  // enabled while the ship is alive

  private:
    void Start() override;
    void Update() override;
    void OnTriggerEnter2D(Collider2D& other) override;
    void EnemyMoves();
    void Explode();
};

}  // namespace sv
