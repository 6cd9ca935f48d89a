// Placeholder until the Box2D binding lands.
#include "platform/physics/physics.h"

namespace sv {
void Physics::Simulate(float) {}
void Physics::Reset() {}
}  // namespace sv
