#pragma once
// The fixed numbers of the game's rules: hit-point changes, points, the boss's damage and kill
// bonus, where the ship starts and how long the rules leave their effects. They are the game's
// own and no scene changes them; what a scene may tune lives in content/tuning.h.

namespace sv::rules {

// --- hit points ---

inline constexpr float kMaxHP = 100;  // HPChange keeps the hit points within 0 and this

// One call of GameManager::HPChange: the fraction of the bar and the hit points to take off
// (positive values are losses, negative ones gains). The fraction is always the points / 100.
struct HPLoss {
    float bar;
    int hitPoints;
};
inline constexpr HPLoss kEnemyRam{0.05f, 5};  // an enemy rams the ship
inline constexpr HPLoss kBigRam{0.1f, 10};    // the boss or an escort rams the ship
inline constexpr HPLoss kFoodGain{-0.1f, -10};
inline constexpr HPLoss kCaught{0.05f, 5};  // an enemy or an escort reaches the catch zone
inline constexpr HPLoss kBulletHit{0.1f, 10};

// --- points (AddMyScore doubles them while double score is on) ---

// What a player's shot adds for the enemy, escort or enemy bullet it destroys.
struct ShotPoints {
    int enemy, bigEnemy, zd;
};
inline constexpr ShotPoints kShotPoints{.enemy = 2, .bigEnemy = 3, .zd = 1};
inline constexpr ShotPoints kBigShotPoints{.enemy = 4, .bigEnemy = 5, .zd = 3};

// A hit on the boss: the boss hit points it takes, and the bonus its kill adds while the ship
// is shown. Every kill adds kBossKillPoints besides, shown ship or not.
struct BossHit {
    int damage, deathBonus;
};
inline constexpr BossHit kShotOnBoss{.damage = 1, .deathBonus = 20};
inline constexpr BossHit kBigShotOnBoss{.damage = 5, .deathBonus = 40};
inline constexpr int kBossKillPoints = 5;
inline constexpr int kBossHP = 500;  // what a boss spawn resets the shared boss hit points to

// --- places and lifetimes (seconds of game time) ---

inline constexpr float kShipStartY = -3.5f;  // the ship is spawned at (0, kShipStartY, 0)

inline constexpr float kShotLife = 5;  // an unspent shot vanishes
inline constexpr float kShipHitEffectLife = 2;
inline constexpr float kEnemyEffectLife = 2;      // an enemy's explosion
inline constexpr float kBulletHitEffectLife = 2;  // an enemy bullet reaching the ship
inline constexpr float kShotOnBossEffectLife = 3;
inline constexpr float kEscortEffectLife = 3;
inline constexpr float kBossEffectLife = 3;  // the large death effect
inline constexpr float kBossFlashLife = 1;   // `qian`, shown at every boss death
inline constexpr float kPickupEffectLife = 1;

}  // namespace sv::rules
