/*
 * Drives the score, the hit-point display, the panels and the music through scene references.
 * Start hides four panels and looks up the display objects by name, so the hit-point and score
 * methods can be used only after it has finished. Points gather in myScore through AddMyScore, and
 * ShowScore and ShowMaxScore later copy that total to their own labels. Other classes reach this
 * object through _instance, which Awake sets. The panel switches also play the click sound, except
 * for the loading panel, which changes silently.
 */
#include "game/main_ui_controller.h"

#include <exception>
#include <string>

#include "game/game_manager.h"
#include "platform/compat/charconv.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/io/prefs.h"
#include "social/vek_facade.h"

namespace sv {

namespace {
constexpr const char* kBestScoreKey = "myScore";

// Shortest form that reads back as the same float: 95 -> "95", 2.5 -> "2.5".
std::string PlainNumber(float v) {
    // The text is taken from the range up to end, so the buffer needs no terminator. If the
    // conversion fails, std::to_string gives fixed decimals instead, such as "2.500000".
    char buf[32];
    auto [end, ec] = ToChars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, end) : std::to_string(v);
}
}  // namespace

namespace {
// A scene object the HUD cannot do without: a missing one ends the first-frame step with an
// error naming it (the runtime logs it) rather than a crash.
GameObject& Required(GameObject* found, const char* name) {
    if (!found) throw NullRefError(std::string("MainUIController: no scene object named ") + name);
    return *found;
}
}  // namespace

void MainUIController::Awake() {
    // ShotHit adds its points through this reference, so it must be set before the first shot
    // lands. A later instance would replace it.
    _instance = this;
}

void MainUIController::Start() {
    // Hiding comes before the lookups, which may throw, so the panels are already off if a named
    // object is missing.
    mainProgressBar->SetActive(false);
    mainGameoverManager->SetActive(false);
    mainOutManager->SetActive(false);
    mainSettingManager->SetActive(false);
    playerImageHP = Required(GameObject::Find("PlayerHP"), "PlayerHP").GetComponent<Image>();
    hpText = Required(GameObject::Find("HPText"), "HPText").GetComponent<Text>();
    myScoreText = Required(GameObject::Find("MyScoreText"), "MyScoreText").GetComponent<Text>();
    // ScoreText is sought under the game-over panel rather than across the scene. A null child is
    // passed on to Required, so it ends in the same named error as the others.
    Transform* score = mainGameoverManager->transform().Find("ScoreText");
    scoreText = Required(score ? &score->gameObject() : nullptr, "ScoreText").GetComponent<Text>();
}

void MainUIController::lessenPlayerHP(float lessonHPImageIndex) {
    // The bar moves by a fraction while the text shows GameManager's current value, so playerHP
    // must already be updated when this runs. A loss of 0.05 takes a full bar to 0.95 beside
    // "95/100", and a negative argument fills the bar.
    playerImageHP->setFillAmount(playerImageHP->fillAmount() - lessonHPImageIndex);
    hpText->setText(PlainNumber(GameManager::_instance->playerHP) + "/100");
}

void MainUIController::AddMyScore(int index) {
    // The flag is read at the moment of each award: 3 points count as 6 while it is on, and points
    // already added stay as they are.
    myScore += isDoubleScore ? 2 * index : index;
    myScoreText->setText(std::to_string(myScore));
}

void MainUIController::ShowScore() {
    scoreText->setText(std::to_string(myScore));
}

void MainUIController::ShowMaxScore() {
    bestScore = Prefs::GetInt(kBestScoreKey, 0);
    // Only a strictly higher score is stored and sent. With 40 stored and 55 scored, 55 is saved,
    // and a second call finds them equal and sends nothing again.
    if (myScore > bestScore) {
        bestScore = myScore;
        Prefs::SetInt(kBestScoreKey, myScore);
        // The social service may fail; the best score is still stored and shown.
        try {
            VekFacade::Instance().SaveRank("rank_qmar", myScore, onSaveRank{});
        } catch (const std::exception& e) {
            Log::Warning(std::string("social: SaveRank failed: ") + e.what());
        }
    }
    MaxScoreText->setText(std::to_string(bestScore));
}

void MainUIController::Click() {
    dissAudio->Play();
}

void MainUIController::ShowMainGameOverManager(bool isOn) {
    mainGameoverManager->SetActive(isOn);
    Click();
}

void MainUIController::ShowMainOutManager(bool isOn) {
    mainOutManager->SetActive(isOn);
    Click();
}

void MainUIController::ShowMainSettingManager(bool isOn) {
    mainSettingManager->SetActive(isOn);
    Click();
}

void MainUIController::ShowMainManager(bool isOn) {
    // The main panel and the settings panel switch together here, whereas ShowMainSettingManager
    // touches the settings alone.
    mianManager->SetActive(isOn);
    mainSettingManager->SetActive(isOn);
    Click();
}

void MainUIController::ShowMainProgressBar() {
    // Both panels go off as the progress bar comes on, and nothing in this class turns the bar off
    // again after that.
    mianManager->SetActive(false);
    mainSettingManager->SetActive(false);
    mainProgressBar->SetActive(true);
    Click();
}

void MainUIController::ShowPanelLoading() {
    panelLoding->SetActive(true);
}
void MainUIController::HidePanelLoading() {
    panelLoding->SetActive(false);
}
void MainUIController::StopMusic() {
    bgMisic->Stop();
}
void MainUIController::PlayerMusic() {
    bgMisic->Play();
}
void MainUIController::MinMaxMusic(float num) {
    bgMisic->setVolume(num);
}

}  // namespace sv
