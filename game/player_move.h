#pragma once
// PlayerMove: the ship. Touch steering inside the view, the ship's side of every contact, the
// hit effect with its death check, the shield and the `playerEnd` object.

#include "platform/core/behaviour.h"
#include "platform/core/scene.h"
#include "platform/render/sprite.h"

namespace sv {

class PlayerMove final : public Behaviour {
  public:
    PlayerMove();
    static inline Ref<PlayerMove> _instance;

    Template playerEffect;
    Ref<GameObject> playerEnd;
    bool isBigShot = false;
    Ref<SpriteRenderer> sr;
    Vec2 mousePos;
    float x = 0, y = 0;  // pointer minus ship at the moment the finger went down
    Template dun;
    Ref<GameObject> pre;

    void IsOpenPre(bool isOpen);
    void HidePlayendEffect();

  private:
    void Awake() override;
    void Update() override;
    void OnTriggerEnter2D(Collider2D& other) override;
    void PlayerMoves();
    void HitEffectAndCheck();
};

}  // namespace sv
