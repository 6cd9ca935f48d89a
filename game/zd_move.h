#pragma once
// ZDMove: an enemy bullet; reaching the ship costs 10 hit points. It has no motion of its own.

#include "platform/audio/audio.h"
#include "platform/core/behaviour.h"
#include "platform/core/scene.h"

namespace sv {

class ZDMove final : public Behaviour {
  public:
    ZDMove();

    Template zdEffect;
    AudioClipRef zdAudio;  // set by the scene; no rule plays it

  private:
    void OnTriggerEnter2D(Collider2D& other) override;
};

}  // namespace sv
