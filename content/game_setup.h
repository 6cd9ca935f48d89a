#pragma once
// Everything the executable needs from content/: the scenes registered, and the hooks that
// tie the command line and the snapshot to the game.

#include "platform/app/app.h"

namespace sv::content {

// Registers every scene and returns the application hooks. Safe to call more than once.
AppHooks Setup();

// Reads the sprites and sounds that the build baked into the assets folder (the app's
// configure hook calls this once the command line has named the folder).
void UseBakedAssets();

}  // namespace sv::content
