#pragma once
// ShotDestory: a normal shot's side of a contact; an unspent shot vanishes after 5 seconds.

#include "platform/core/behaviour.h"
#include "platform/core/scene.h"

namespace sv {

class ShotDestory final : public Behaviour {
  public:
    ShotDestory();

    Template shotEffect;  // burst where the shot hits the boss
    Template zdEffect;    // burst where the shot destroys an enemy bullet

  private:
    void Start() override;
    void OnTriggerEnter2D(Collider2D& other) override;
};

}  // namespace sv
