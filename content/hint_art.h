#pragma once
// The start hint's three pictures: arrows to either side of a fingertip, telling the player to
// drag the ship.

#include "platform/render/sprite.h"

namespace sv::content {

Sprite HintArrow(bool pointsRight);  // ~0.7 units
Sprite HintFinger();                 // ~0.9 units

}  // namespace sv::content
