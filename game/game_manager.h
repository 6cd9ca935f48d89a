#pragma once
// GameManager: one game in "Main" — hit points, boss hit points, the spawn sequences and pace,
// the boss timer, and the death check with its game-over sequence.

#include <vector>

#include "game/rules.h"
#include "platform/audio/audio.h"
#include "platform/core/behaviour.h"
#include "platform/core/scene.h"
#include "platform/render/sprite.h"

namespace sv {

class GameManager final : public Behaviour {
  public:
    static inline Ref<GameManager> _instance;

    float playerHP = 100;
    int bigBossHP = 0;
    std::vector<Template> arrPlayer;
    std::vector<Template> arrenemy;
    bool isInItEnemy = true;
    float StartTime = 0;
    float timed = 0;
    float timer = 0;
    float bigTimed = 0;
    float bigTimer = 0;
    std::vector<Template> bigBossEnemy;
    Ref<GameObject> bigBossPos;
    float bigBossTime = 0;
    float bigBossTimer = 0;
    Ref<GameObject> player;
    AudioClipRef playerDesyorAudio;
    Ref<SpriteRenderer> sr;
    Template addHpPlayerPref;
    Template bigShotPref;
    Template StartGame;
    bool isDie = false;

    // Positive values are losses, negative ones gains; hit points stay within 0–100.
    void HPChange(float lessonHPImageIndex, int lessonHPIndex);
    void HPChange(rules::HPLoss loss) { HPChange(loss.bar, loss.hitPoints); }
    // Runs the game-over sequence once the hit points are used up.
    void PlayerDestory();
    void BigBossHpLessen(int index);

  private:
    void Awake() override;
    void Start() override;
    void Update() override;
    void InitPlayer();
    Task SpawnEnemies();
    Task SpawnPickups(Template GameManager::*pickup, float wait);
    void SpawnBigBoss();
};

}  // namespace sv
