#pragma once
// AddPlayerPHPrefabs: the hit-point pickup. It falls; touched by the ship it vanishes and its
// effect shows on the ship (the ship's own rule grants the hit points).

#include "platform/audio/audio.h"
#include "platform/core/behaviour.h"
#include "platform/core/scene.h"
#include "platform/physics/physics.h"
#include "platform/render/sprite.h"

namespace sv {

class AddPlayerPHPrefabs final : public Behaviour {
  public:
    AddPlayerPHPrefabs();

    Ref<Body2D> rb;
    float foodSpeed = 0;
    Template foodEffect;
    AudioClipRef foodDestorAudio;
    Ref<GameObject> player;
    Ref<SpriteRenderer> playerSr;

  private:
    void Start() override;
    void Update() override;
    void OnTriggerEnter2D(Collider2D& other) override;
    void foodMoves();
};

}  // namespace sv
