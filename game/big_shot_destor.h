#pragma once
// BigShotDestor: a big shot's side of a contact; an unspent shot vanishes after 5 seconds.

#include "platform/core/behaviour.h"
#include "platform/core/scene.h"

namespace sv {

class BigShotDestor final : public Behaviour {
  public:
    BigShotDestor();

    Template shotEffect;  // burst where the shot hits the boss
    Template zdEffect;    // burst where the shot destroys an enemy bullet

  private:
    void Start() override;
    void OnTriggerEnter2D(Collider2D& other) override;
};

}  // namespace sv
