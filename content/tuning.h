#pragma once
// Every tunable value of the game, in one place. Times are seconds of game time, distances
// world units (the camera shows 12.8 units tall, 7.2 wide on a 9:16 screen), speeds units per
// second. The rules' own fixed numbers (hit points, points, the ship's start) are not tunable:
// they live in game/rules.h.
//
// The pace: an enemy comes every 1.5 × StartTime seconds, and StartTime falls by 0.2 every
// `timed` seconds without a floor, so the waves thicken until the screen floods; with the
// values below that takes three and a half minutes and the first boss comes at 35 s. A ship
// left alone lasts about a minute (the catch zone takes the enemies its volley misses), a
// skilled player three to five (`bench_game_length`: the autoplay bot over five seeds).

namespace sv::tuning {

// Game controller.
inline constexpr float kStartTime = 1.0f;
inline constexpr float kTimed = 42.0f;
inline constexpr float kBigBossTime = 35.0f;
inline constexpr float kBigTimed = 30.0f;

// Background.
inline constexpr float kBgMoveSpeed = 1.2f;
inline constexpr float kBgTimed = 10.0f;
inline constexpr float kBgPieceHeight = 18.95f;
// Each piece's sprite hangs this far below its object: the pieces jump from −14.5 to 23.4, which
// would leave a strip at the bottom of a 12.8-unit view uncovered for a moment.
inline constexpr float kBgSpriteDrop = 3.2f;
// A hair of overlap hides the sub-frame gap that the absolute jump leaves between the pieces.
inline constexpr float kBgSpriteStretch = 1.006f;

// Player. Keys and pads steer the ship at kSteerSpeed (half that with Shift), about two
// seconds from edge to edge; the stick ignores the first kPadDeadZone of its travel, where
// worn sticks rest.
inline constexpr float kSteerSpeed = 3.6f;
inline constexpr float kPadDeadZone = 0.2f;
inline constexpr float kShotSpeed = 75.0f;  // a shot flies at 10 × this / 60 units per second
inline constexpr float kAttackTime = 0.1f;
inline constexpr float kBigShotTimed = 8.0f;

// The five ships, in the order of the selection screen: collider radius, how far ahead of the
// ship's centre the centre muzzle sits, and how far to each side the left and right muzzles sit.
struct ShipShape {
    float radius, muzzleAhead, muzzleSide;
};
inline constexpr ShipShape kShipShapes[5] = {
    {0.36f, 0.50f, 0.30f}, {0.34f, 0.55f, 0.26f}, {0.42f, 0.45f, 0.40f},
    {0.33f, 0.60f, 0.22f}, {0.45f, 0.50f, 0.45f},
};
// The side muzzles sit this fraction of the centre muzzle's distance ahead, so the outer shots
// start a little behind the middle one.
inline constexpr float kSideMuzzleAhead = 0.8f;

// Enemies: one speed per look.
inline constexpr float kEnemySpeed[3] = {2.2f, 2.7f, 3.2f};
inline constexpr float kEnemyRadius[3] = {0.38f, 0.42f, 0.46f};

// Boss and escorts.
inline constexpr float kBossGlideSpeed = 1.4f;
inline constexpr float kBossRestY = 3.3f;
inline constexpr float kBossSpawnY = 8.5f;
inline constexpr float kEscortPull = 160.0f;
inline constexpr float kEscortSide = 1.2f;
inline constexpr float kBulletSpeed = 3.6f;
inline constexpr float kBulletSpread = 1.3f;  // sideways speed of the outer bullets

// Pickups.
inline constexpr float kHealthPickupSpeed = 1.4f;
inline constexpr float kBigShotPickupSpeed = 1.6f;

// The catch zone below the view, and how far outside the view short-lived objects may go.
inline constexpr float kCatchZoneY = -7.6f;
inline constexpr float kCullMargin = 1.5f;
inline constexpr float kViewHalfWidth = 3.6f;
inline constexpr float kViewHalfHeight = 6.4f;

// The smallest window (window units) in which every panel stays legible: the view is then at
// least half the canvas's size, so the smallest captions (24 reference pixels) read at 12.
inline constexpr int kMinimumWindowWidth = 360;
inline constexpr int kMinimumWindowHeight = 640;

// The start hint starts fading this long after the game begins.
inline constexpr float kStartHintDelay = 1.5f;

}  // namespace sv::tuning
