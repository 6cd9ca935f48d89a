#pragma once
// The game's sound set: effects made by the synthesiser and two music loops made by the
// sequencer. Each effect is built on first use and then shared; a loop read from its baked
// file is shared while something holds it and read again after. Building is thread-safe, so
// scene preparation on a worker thread may call these.

#include <functional>
#include <string>
#include <vector>

#include "platform/audio/audio.h"

namespace sv::sounds {

AudioClipRef Click();           // a UI button
AudioClipRef EnemyExplosion();  // an enemy or escort shot down
AudioClipRef BulletHit();       // a shot striking
AudioClipRef PlayerDeath();     // the ship destroyed
AudioClipRef HurtWarning();     // the ship lost hit points
AudioClipRef BossHit();         // every hit on the boss
AudioClipRef BossDeath();       // the boss destroyed
AudioClipRef PickupHealth();    // hit points collected
AudioClipRef PickupBigShot();   // the heavy shot collected
AudioClipRef GameMusic();       // the "Main" scene's loop
AudioClipRef MenuMusic();       // the "Start" scene's loop

// Builds every effect above (what a loading screen calls ahead of the scenes); each scene asks
// for its own loop.
void PrepareAll();
// The same, one effect a step, for a load spread over frames.
std::vector<std::function<void()>> PreparationSteps();

// The build bakes every clip into a WAV file named by the clip (`BakedSoundFile`), and into
// Ogg Vorbis where it has an encoder (`BakedVorbisFile`, read in place of the WAV when it is
// there: the songs streamed, the effects decoded whole); from this call on, clips are read
// from those files in `folder` (the assets folder's `sounds/`), and one that cannot be read is
// made as before. Empty, the default and what tests use: every clip is made by the
// synthesiser. Call before any clip is built.
void UseBakedSounds(const std::string& folder);
std::string BakedSoundFile(const std::string& folder, const std::string& name);
std::string BakedVorbisFile(const std::string& folder, const std::string& name);

}  // namespace sv::sounds
