#pragma once
// The app's icon: the emblem (Logo) on a rounded night-sky tile. The build writes it as the
// launcher icon (tools/app_icon); the window can show the same one.

#include "platform/render/sprite.h"

namespace sv::art {

inline constexpr int kMinAppIconSize = 16, kMaxAppIconSize = 1024;
// The window's icon, at a size a window system scales down cleanly for its bars. The build bakes
// this size with the other sprites (baked.h), so a start reads it instead of painting it.
inline constexpr int kWindowIconSize = 128;

// A size × size icon, built once per size and shared (thread-safe, the same pixels on every
// run). A size outside kMinAppIconSize–kMaxAppIconSize throws std::out_of_range.
Sprite AppIcon(int size);

}  // namespace sv::art
