#pragma once
// PlayerMove: the ship. Touch steering inside the view (keys and game controllers steer it too,
// unless the pointer is held), the ship's side of every contact, the hit effect with its death
// check, the shield and the `playerEnd` object.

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
    // Keys and pads: units per second at full tilt, in scaled time (a paused game holds the
    // ship still), and the stick's dead zone (0..1 of its travel). Scene data.
    float steerSpeed = 0;
    float padDeadZone = 0;

    void IsOpenPre(bool isOpen);
    void HidePlayendEffect();

  private:
    void Awake() override;
    void Update() override;
    void OnTriggerEnter2D(Collider2D& other) override;
    void PlayerMoves();
    void MoveInside(float nx, float ny, Vec2 corner);
    void HitEffectAndCheck();
};

}  // namespace sv
