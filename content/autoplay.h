#pragma once
// The --autoplay bot: steers the ship through the primary pointer (press, drag, release), the
// same path a finger takes. It dodges bullets and rams, lines up under enemies and the boss, and
// catches pickups. Good enough to survive a while; not meant to be unbeatable.

namespace sv::content {

// Called at the start of every frame of an autoplay run.
void AutoplayStep();
void ResetAutoplay();

}  // namespace sv::content
