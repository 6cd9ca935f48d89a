#pragma once
// Calls an action once, a number of seconds of game time after its object first runs: how a
// scene binds a public operation (the start hint's fade) to a moment.

#include <functional>

#include "platform/core/behaviour.h"

namespace sv::content {

class CallAfter final : public Behaviour {
  public:
    CallAfter(float seconds, std::function<void()> action);

  private:
    void Start() override;
    Task Run();
    float seconds_;
    std::function<void()> action_;
};

}  // namespace sv::content
