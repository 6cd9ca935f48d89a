#pragma once
// FoodEffect: a collection effect that floats up a little, fades out and removes itself.

#include "platform/core/behaviour.h"
#include "platform/core/math.h"

namespace sv {

class FoodEffect final : public Behaviour {
  public:
    Vec3 targetPos;           // scene data; no rule reads it
    Ref<Transform> targetGO;  // scene data; no rule reads it

  private:
    void Awake() override;
};

}  // namespace sv
