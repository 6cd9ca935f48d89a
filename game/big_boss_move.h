#pragma once
// BigBossMove: the boss. It glides to its resting point, launches escorts and fires bullet
// volleys in a cycle, and dies with a bonus once the shared boss hit points drop below 0.

#include <vector>

#include "game/rules.h"
#include "platform/audio/audio.h"
#include "platform/core/behaviour.h"
#include "platform/core/scene.h"
#include "platform/render/sprite.h"

namespace sv {

class BigBossMove final : public Behaviour {
  public:
    BigBossMove();

    Ref<Transform> endPosition;
    float moveSpeed = 0;
    Template bigBossEffect;
    Template enemy;
    Ref<Transform> leftPos;
    Ref<Transform> rightPos;
    Ref<GameObject> player;
    Ref<SpriteRenderer> playerSr;
    AudioClipRef enemydissAudio;
    AudioClipRef bigEnemyDestorAudio;
    TaskHandle IE;
    std::vector<Template> arrayZD;  // the first three are fired in every volley
    Template qian;

  private:
    void Start() override;
    void Update() override;
    void OnTriggerEnter2D(Collider2D& other) override;
    Task EscortsAndVolleys();
    void Hit(rules::BossHit hit);

    bool dead_ = false;
};

}  // namespace sv
