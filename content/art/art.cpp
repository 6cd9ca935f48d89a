#include "content/art/art.h"

namespace sv::art {

std::vector<std::function<void()>> PreparationSteps() {
    std::vector<std::function<void()>> steps;
    auto add = [&](auto build) { steps.push_back([build] { build(); }); };
    // The largest first: while a sprite is read, its file's decoded copy is held beside it, and
    // that costs least while little else is held yet.
    for (int i = 0; i < 2; ++i)
        add([i] { Background(i); });
    for (int i = 0; i < 2; ++i)
        add([i] { ExplosionFrames(i); });
    for (int i = 0; i < 5; ++i)
        add([i] { Ship(i); });
    for (int i = 0; i < 3; ++i) {
        add([i] { Enemy(i); });
        add([i] { EnemyBullet(i); });
    }
    for (int i = 0; i < 2; ++i)
        add([i] { Boss(i); });
    for (Sprite (*build)() :
         {ShipHitEffect, ShieldBubble,    EngineFlame,   Escort,       Shot,          BigShot,
          HealthPickup,  BigShotPickup,   HealthSparkle, PowerSparkle, HitSpark,      Panel,
          Button,        HpBarFrame,      HpBarFill,     HpReadout,    DamageEdge,    Logo,
          IconSettings,  IconDoubleScore, IconShield,    IconShare,    IconChallenge, IconRank,
          IconClose,     IconPlay})
        add(build);
    return steps;
}

void PrepareAll() {
    for (const auto& step : PreparationSteps())
        step();
}

}  // namespace sv::art
