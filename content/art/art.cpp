#include "content/art/art.h"

namespace sv::art {

void PrepareAll() {
    for (int i = 0; i < 5; ++i)
        Ship(i);
    for (int i = 0; i < 3; ++i) {
        Enemy(i);
        EnemyBullet(i);
    }
    for (int i = 0; i < 2; ++i) {
        Boss(i);
        ExplosionFrames(i);
        Background(i);
    }
    for (Sprite (*build)() :
         {ShipHitEffect, ShieldBubble,  EngineFlame,   Escort,       Shot,         BigShot,
          HealthPickup,  BigShotPickup, HealthSparkle, PowerSparkle, HitSpark,     Panel,
          Button,        HpBarFrame,    HpBarFill,     Logo,         IconSettings, IconDoubleScore,
          IconShield,    IconShare,     IconChallenge, IconRank,     IconClose,    IconPlay})
        build();
}

}  // namespace sv::art
