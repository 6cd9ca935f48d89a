#pragma once
// Rotate: spins its object about the y axis at 100 degrees per second of scaled time.

#include "platform/core/behaviour.h"
#include "platform/core/math.h"

namespace sv {

class Rotate final : public Behaviour {
  public:
    Vec3 angle;  // Euler angles in degrees; y grows without wrapping

  private:
    void Start() override;
    void Update() override;
};

}  // namespace sv
