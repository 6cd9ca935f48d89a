#pragma once
// Every sprite of the game, drawn procedurally at 100 pixels per world unit.
//
// Each function builds its art on first use and hands out the same shared bitmap afterwards;
// calls are thread-safe (the first build may run on the scene-preparation worker) and the pixels
// are the same on every run. Sprites pivot at their centre unless noted. An index outside the
// listed range throws std::out_of_range naming the function and the index.

#include <functional>
#include <vector>

#include "platform/render/sprite.h"

namespace sv::art {

// Player ships 0–4, nose up, 0.9–1.3 units wide.
Sprite Ship(int index);
Sprite ShipHitEffect();  // a bright flash ring, ~1.4 units
Sprite ShieldBubble();   // translucent glowing ring, 1.8 units
Sprite EngineFlame();    // exhaust glow; pivot at its top centre, to hang below a ship

// Opponents, nose down.
Sprite Enemy(int look);        // 0–2, ~0.8–1.0 units
Sprite Boss(int which);        // 0–1, ~3 units wide
Sprite Escort();               // small homing drone, ~0.55 units
Sprite EnemyBullet(int kind);  // 0–2, ~0.25 units

// The player's shots.
Sprite Shot();     // thin bright bolt, 0.12 × 0.45 units plus its glow
Sprite BigShot();  // heavy glowing orb, ~0.6 units

// Pickups and their collection effects.
Sprite HealthPickup();   // a glowing +, ~0.6 units
Sprite BigShotPickup();  // a power orb with a bolt, ~0.6 units
Sprite HealthSparkle();  // ~0.8 units
Sprite PowerSparkle();   // ~0.8 units

// Effects. ExplosionFrames: 8 frames, growing and fading; size 0 small (an enemy, 1.2 units),
// 1 large (a boss, 3.2 units).
std::vector<Sprite> ExplosionFrames(int size);
Sprite HitSpark();  // ~0.4 units

// Background pieces 0–1, 720 × 1895 px (7.2 × 18.95 units). Stacked in either order the two
// tile seamlessly: each one's top row continues the other's bottom row.
Sprite Background(int piece);

// UI skins (pixel sizes for a 720 × 1280 canvas). Panel and Button have uniform borders for
// 9-slice stretching: keep PanelBorder / ButtonBorder pixels at each edge unscaled.
inline constexpr int kPanelBorder = 28;
inline constexpr int kButtonBorder = 30;
Sprite Panel();       // 128 × 128, dark translucent, bright rim
Sprite Button();      // 240 × 88, glossy
Sprite HpBarFrame();  // 420 × 44
Sprite HpBarFill();   // 408 × 32, left-to-right gradient; crop it for a partial fill
Sprite HpReadout();   // 156 × 30, a dark plate under the bar's number, over any fill
// 128 × 128, clear in the middle and red toward the edges: stretched over the view on a hit.
Sprite DamageEdge();
Sprite Logo();  // 320 × 320 emblem

// Icons, 96 × 96, light glyphs that read on a button.
Sprite IconSettings();
Sprite IconDoubleScore();
Sprite IconShield();
Sprite IconShare();
Sprite IconChallenge();
Sprite IconRank();
Sprite IconClose();
Sprite IconPlay();

// Builds every sprite above (scene preparation); later calls return at once.
void PrepareAll();
// The same, one sprite (or one animation) a step, for a load spread over frames.
std::vector<std::function<void()>> PreparationSteps();

}  // namespace sv::art
