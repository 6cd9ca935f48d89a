/*
 * Runs a game from spawning the ship to freezing time at its end. Two kinds of looping task create
 * enemies and pickups, while Update counts the time to faster spawning and to the next boss. Other
 * objects report damage through _instance, calling HPChange and then PlayerDestory. Clearing
 * isInItEnemy halts the timers and keeps the loops from starting another spawn round.
 */
#include "game/game_manager.h"

#include <exception>
#include <string>

#include "ads/ad_manager.h"
#include "game/bg_move.h"
#include "game/game_count.h"
#include "game/main_ui_controller.h"
#include "game/player_move.h"
#include "game/selected_ship.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "social/vek_facade.h"

namespace sv {

namespace {
constexpr float kSpawnLineY = 5.4f;
constexpr float kSpawnLineZ = -1.0f;
}  // namespace

void GameManager::Awake() {
    _instance = this;
    isDie = false;
}

void GameManager::Start() {
    Spawn(StartGame, transform().position(), transform().rotation());
    InitPlayer();
    StartTask(SpawnEnemies());
    StartTask(SpawnPickups(&GameManager::addHpPlayerPref, 10.0f));
    StartTask(SpawnPickups(&GameManager::bigShotPref, 12.0f));
    // The ship is found by tag, so InitPlayer has to have spawned it already.
    player = GameObject::FindWithTag(GameCount::player);
    sr = player->GetComponent<SpriteRenderer>();
}

void GameManager::InitPlayer() {
    int i = SelectedShip::playerIndex;
    if (i < 0 || i >= static_cast<int>(arrPlayer.size())) {
        // A bad index (a stale selection, a wrong --ship) must not leave the game without a ship.
        Log::Error("GameManager: selected ship " + std::to_string(i) + " is not one of the " +
                   std::to_string(arrPlayer.size()) + " ships; ship 0 used");
        i = 0;
    }
    Spawn(arrPlayer.at(i), {0, rules::kShipStartY, 0}, Quat::Identity());
}

void GameManager::Update() {
    if (!isInItEnemy) return;
    float dt = Time::deltaTime();
    timer += dt;
    bigBossTimer += dt;
    bigTimer += dt;
    if (timer >= timed) {
        timer = 0;
        StartTime -= 0.2f;
    }
    if (bigBossTimer >= bigBossTime) {
        SpawnBigBoss();
        bigBossTimer = 0;
    }
}

void GameManager::SpawnBigBoss() {
    // Boss hit points are shared and refilled only when bigTimed has passed since the last refill;
    // a boss that comes sooner starts with what is left.
    if (bigTimer >= bigTimed) {
        bigBossHP = rules::kBossHP;
        bigTimer = 0;
    }
    int i = Random::Range(0, static_cast<int>(bigBossEnemy.size()));
    Spawn(bigBossEnemy.at(i), bigBossPos->transform().position(), Quat::Identity());
}

Task GameManager::SpawnEnemies() {
    while (true) {
        if (isInItEnemy) {
            co_await WaitForSeconds{StartTime};
            float x = Random::Range(-1.5f, 1.5f);
            int i = Random::Range(0, static_cast<int>(arrenemy.size()));
            const Template& t = arrenemy.at(i);
            Spawn(t, {x, kSpawnLineY, kSpawnLineZ}, t.pose().rotation);
        }
        // This wait stands outside the condition so that the loop still yields when spawning is
        // off. With StartTime 2, enemies come 2 + 1 = 3 s apart.
        co_await WaitForSeconds{StartTime * 0.5f};
    }
}

// The pickup is passed as a pointer to member, so one loop serves both kinds. With a wait of 10
// the first comes after 10 s and later ones 20 s apart.
Task GameManager::SpawnPickups(Template GameManager::*pickup, float wait) {
    while (true) {
        if (isInItEnemy) {
            co_await WaitForSeconds{wait};
            float x = Random::Range(-3.0f, 3.0f);
            const Template& t = this->*pickup;
            Spawn(t, {x, kSpawnLineY, kSpawnLineZ}, t.pose().rotation);
        }
        co_await WaitForSeconds{wait};
    }
}

void GameManager::HPChange(float lessonHPImageIndex, int lessonHPIndex) {
    // At 0 nothing changes, so a late gain cannot revive the ship. From 90, a change of -20 gives
    // 110 and is cut to 100; from 5, a loss of 10 ends at 0.
    if (playerHP > 0) {
        playerHP -= lessonHPIndex;
        MainUIController::_instance->lessenPlayerHP(lessonHPImageIndex);
    }
    if (playerHP > rules::kMaxHP) {
        playerHP = rules::kMaxHP;
        MainUIController::_instance->lessenPlayerHP(lessonHPImageIndex);
    }
    if (playerHP < 0) {
        playerHP = 0;
        MainUIController::_instance->lessenPlayerHP(lessonHPImageIndex);
    }
}

void GameManager::PlayerDestory() {
    // Callers may report every hit: this returns while hit points remain, and isDie keeps the
    // sequence from running twice.
    if (playerHP > 0 || isDie) return;
    // Enemies and the boss read this flag to tell whether the ship is alive.
    sr->setEnabled(false);
    PlayerMove::_instance->HidePlayendEffect();
    isInItEnemy = false;
    AudioSource::PlayClipAtPoint(playerDesyorAudio, transform().position());
    MainUIController& ui = *MainUIController::_instance;
    ui.ShowMainGameOverManager(true);
    ui.ShowScore();
    ui.ShowMaxScore();
    // Every finished game may enter the device's rank board, not only a beaten best.
    try {
        // Ships are recorded counting from 1, so index 0 goes in as 1. A failure is only logged,
        // so the steps that stop the game still run.
        VekFacade::RecordGame(ui.myScore, SelectedShip::playerIndex + 1);
    } catch (const std::exception& e) {
        Log::Warning(std::string("social: the rank board missed this game: ") + e.what());
    }
    BgMove::_instance->isRun = false;
    Time::setTimeScale(0);
    isDie = true;
    AdManager::Instance().ShowAdInterstitial("i1", nullptr);
}

void GameManager::BigBossHpLessen(int index) {
    // The value may fall below 0 and must not be clamped: the boss dies only under 0 and survives
    // at exactly 0.
    bigBossHP -= index;
}

}  // namespace sv
