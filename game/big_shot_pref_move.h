#pragma once
// BigShotPrefMove: the big-shot pickup. It falls; touched by the ship it vanishes with its
// effect where it was (the ship's own rule switches on big-shot mode).

#include "platform/audio/audio.h"
#include "platform/core/behaviour.h"
#include "platform/core/scene.h"
#include "platform/physics/physics.h"
#include "platform/render/sprite.h"

namespace sv {

class BigShotPrefMove final : public Behaviour {
  public:
    BigShotPrefMove();

    Ref<Body2D> rb;
    float foodSpeed = 0;
    Template bigShotEffect;
    AudioClipRef bigShotDestorAudio;
    Ref<GameObject> player;
    Ref<SpriteRenderer> playerSr;

  private:
    void Start() override;
    void Update() override;
    void OnTriggerEnter2D(Collider2D& other) override;
    void bigShotMoves();
};

}  // namespace sv
