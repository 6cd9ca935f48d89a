#pragma once
// The window's icon: the game's fighter on a rounded night-sky badge, 128 x 128 pixels (the
// desktop scales it down for its title bars and task bars). The same pixels on every run.

#include <memory>

#include "platform/render/sprite.h"

namespace sv::art {

std::shared_ptr<const Bitmap> WindowIcon();

}  // namespace sv::art
