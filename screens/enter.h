#pragma once
// Enter: the boot scene's one behaviour. When it is created it starts the ad service; once the
// service has started it sets 60 frames per second and replaces the boot scene by "Start".
// A service that cannot start (its ad-unit file unreadable, its platform failing) has said why
// in the log: the game then opens "Start" all the same, without adverts.

#include "platform/core/behaviour.h"

namespace sv {

class Enter final : public Behaviour {
  private:
    void Awake() override;
};

}  // namespace sv
