#include "content/art/art.h"

namespace sv::art {

void PrepareAll() {
    // The largest first: while a sprite is read, its file's decoded copy is held beside it, and
    // that costs least while little else is held yet.
    for (int i = 0; i < 2; ++i)
        Background(i);
    for (int i = 0; i < 2; ++i)
        ExplosionFrames(i);
    for (int i = 0; i < 5; ++i)
        Ship(i);
    for (int i = 0; i < 3; ++i) {
        Enemy(i);
        EnemyBullet(i);
    }
    for (int i = 0; i < 2; ++i)
        Boss(i);
    for (Sprite (*build)() :
         {ShipHitEffect, ShieldBubble,  EngineFlame,   Escort,          Shot,
          BigShot,       HealthPickup,  BigShotPickup, HealthSparkle,   PowerSparkle,
          HitSpark,      Panel,         Button,        HpBarFrame,      HpBarFill,
          HpReadout,     Logo,          IconSettings,  IconDoubleScore, IconShield,
          IconShare,     IconChallenge, IconRank,      IconClose,       IconPlay})
        build();
}

}  // namespace sv::art
