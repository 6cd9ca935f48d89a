#pragma once
// The templates of the "Main" scene: ships, shots, enemies, bosses and their escorts and
// bullets, pickups and effects. Each is built from the art and sound sets and the tunables.

#include <vector>

#include "platform/core/scene.h"

namespace sv::content {

// The five ship templates, in the order of the ship-selection buttons.
std::vector<Template> ShipTemplates();
// The three enemy looks.
std::vector<Template> EnemyTemplates();
// The two boss templates; `rest` is the point where a boss ends its entry glide.
std::vector<Template> BossTemplates(Ref<Transform> rest);
Template HealthPickupTemplate();
Template BigShotPickupTemplate();
// The start hint (three sprites that fade), bound to fade a moment after the game begins.
Template StartHintTemplate();

}  // namespace sv::content
