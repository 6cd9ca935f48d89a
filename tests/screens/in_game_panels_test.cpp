// The in-game panels on the real "Main" scene: pause and resume, the rewarded adverts' outcome
// tables, leaving for the menu, and the game-over and exit panels.

#include "game/game_count.h"
#include "game/game_manager.h"
#include "game/main_ui_controller.h"
#include "game/player_move.h"
#include "platform/core/scene.h"
#include "screens/main_game_over_manager.h"
#include "screens/main_out_manager.h"
#include "screens/mainmanager.h"
#include "screens/mian_progress_bar.h"
#include "screens_fixture.h"

namespace sv::test {
namespace {

// Drives the panels of a freshly loaded "Main" by clicking buttons or by calling the reward
// callback that the fixture's ads captured. Results are read from which objects are active, the
// time scale, sound play counts and the game's log lines. Game must run first, since the other
// helpers work on the controller it returns.
class InGamePanelsTest : public ScreensFixture {
  protected:
    // The controller is fetched after the load and one frame, so it belongs to the scene just
    // loaded.
    MainUIController& Game() {
        SceneManager::LoadSceneNow("Main");
        Frame();
        return *MainUIController::_instance;
    }
    static Mainmanager& Bar(MainUIController& hud) {
        return *hud.mianManager->GetComponent<Mainmanager>();
    }
    static MianProgressBar& Loading(MainUIController& hud) {
        return *hud.mainProgressBar->GetComponent<MianProgressBar>();
    }
    // The game as the settings panel or a game over leaves it: the panels of the game over.
    void ToGameOver(MainUIController& hud) {
        // Shows the panel directly and leaves the ship alive, so the time scale has to be stopped
        // by hand.
        hud.ShowMainGameOverManager(true);
        Time::setTimeScale(0);
        Frame();  // the panel wires its buttons on its first active frame
    }
};

TEST_F(InGamePanelsTest, SettingsPauseAndResume) {
    MainUIController& hud = Game();
    // Sounds are counted from here, so plays made while the scene was loading do not matter.
    const int clicks = hud.dissAudio->playCount();
    Click("MainSettingBtn");
    EXPECT_TRUE(hud.mainSettingManager->activeSelf());
    EXPECT_FALSE(GameManager::_instance->isInItEnemy);
    EXPECT_EQ(Time::timeScale(), 0);
    Frames(30);
    EXPECT_EQ(Time::timeScale(), 0) << "the game stands still while the panel is open";
    Click("ResumeBtn");
    EXPECT_TRUE(hud.mianManager->activeSelf());
    EXPECT_FALSE(hud.mainSettingManager->activeSelf());
    EXPECT_TRUE(GameManager::_instance->isInItEnemy);
    EXPECT_EQ(Time::timeScale(), 1);
    // Shown, then bar and panel together, then the panel hidden: three switches after one.
    EXPECT_EQ(hud.dissAudio->playCount(), clicks + 3);
}

TEST_F(InGamePanelsTest, SettingsMusicToggleAndVolume) {
    MainUIController& hud = Game();
    Click("MainSettingBtn");
    Frame();
    std::string error;
    // The toggle mutes: on stops the music, off starts it again.
    ASSERT_TRUE(UI::SetToggleByName("MainMusicToggle", true, error)) << error;
    EXPECT_FALSE(hud.bgMisic->isPlaying());
    const int plays = hud.bgMisic->playCount();
    ASSERT_TRUE(UI::SetToggleByName("MainMusicToggle", false, error)) << error;
    EXPECT_TRUE(hud.bgMisic->isPlaying());
    // Unmuting must start playback exactly once, hence the count taken just before.
    EXPECT_EQ(hud.bgMisic->playCount(), plays + 1);
    ASSERT_TRUE(UI::SetSliderByName("MainMusicSlider", 0.3f, error)) << error;
    EXPECT_FLOAT_EQ(hud.bgMisic->volume(), 0.3f);
}

TEST_F(InGamePanelsTest, BackToTheMenuFromThePausedGame) {
    MainUIController& hud = Game();
    Click("MainSettingBtn");
    Frame();
    Click("BackToStartBtn");
    EXPECT_FALSE(hud.mianManager->activeSelf());
    EXPECT_FALSE(hud.mainSettingManager->activeSelf());
    EXPECT_TRUE(hud.mainProgressBar->activeSelf());
    // The time scale is restored by the click itself, long before the load ends.
    EXPECT_EQ(Time::timeScale(), 1);
    ASSERT_NE(Loading(hud).async, nullptr);
    // The load takes 100 frames, after which the menu is the active scene.
    Frames(100);
    EXPECT_EQ(SceneManager::activeSceneName(), "Start");
}

// A rewarded advert's course, as the ad service reports it, and where the game ends up.
struct AdCase {
    const char* name;
    // Passed to the reward callback one by one, in this order; the remaining fields describe the
    // game after the last.
    std::vector<AdState> states;
    float timeScale;
    // Whether panelLoding still covers the game.
    bool cover;
    bool rewarded;  // double score on (r1) or the shield up (r2)
    // Applies to the double-score advert alone; the shield test expects an empty log for the same
    // states.
    std::vector<std::string> doubleScoreLog;
    friend void PrintTo(const AdCase& c, std::ostream* os) { *os << c.name; }
};

// Compared with the log character by character. The last one says that it runs on success and
// failure alike.
const std::string kEnter = "刚进入", kSucceed = "激励succeed", kFailed = "激励失败",
                  kClosed = "激励关闭，成功或失败都会执行";

// AdSucceed, AdExit, AdDefeated and NoNetwork each end the wait, giving time scale 1 and no cover,
// but AdSucceed alone rewards. In "Earned" the closing line follows success without an AdExit, so
// AdSucceed writes both lines. A Null after AdEnter leaves the game waiting.
const AdCase kAdCases[] = {
    {"Entered", {AdState::AdEnter}, 0, true, false, {kEnter}},
    {"Playing", {AdState::AdEnter, AdState::AdPlaying}, 0, true, false, {kEnter}},
    {"Earned",
     {AdState::AdEnter, AdState::AdPlaying, AdState::AdSucceed},
     1,
     false,
     true,
     {kEnter, kSucceed, kClosed}},
    {"ClosedEarly",
     {AdState::AdEnter, AdState::AdPlaying, AdState::AdExit},
     1,
     false,
     false,
     {kEnter, kClosed}},
    {"NoAdvertLoaded", {AdState::AdEnter, AdState::AdDefeated}, 1, false, false, {kEnter, kFailed}},
    // Offline: nothing follows NoNetwork, so it must end the wait itself.
    {"Offline", {AdState::AdEnter, AdState::NoNetwork}, 1, false, false, {kEnter}},
    {"UnknownValue", {AdState::AdEnter, AdState::Null}, 0, true, false, {kEnter}},
};

// Both tests below run over the whole table, so the two adverts must agree on time scale, cover
// and reward.
class RewardedAdTest : public InGamePanelsTest, public ::testing::WithParamInterface<AdCase> {};

TEST_P(RewardedAdTest, DoubleScore) {
    const AdCase& c = GetParam();
    MainUIController& hud = Game();
    Mainmanager& bar = Bar(hud);
    Click("DoubleScoreBtn");
    ASSERT_EQ(ads->calls.back(), "ShowReward r1");
    ASSERT_TRUE(ads->lastReward);
    // Cleared after the click, so the lines compared below come from the callback.
    Log::Clear();
    for (AdState s : c.states)
        ads->lastReward(s);
    EXPECT_EQ(Time::timeScale(), c.timeScale);
    EXPECT_EQ(hud.panelLoding->activeSelf(), c.cover);
    EXPECT_EQ(bar.doublePre->activeSelf(), c.rewarded);
    EXPECT_EQ(hud.isDoubleScore, c.rewarded);
    EXPECT_EQ(GameLines(), c.doubleScoreLog);
}

TEST_P(RewardedAdTest, Shield) {
    const AdCase& c = GetParam();
    MainUIController& hud = Game();
    GameObject* ship = GameObject::FindWithTag(GameCount::player);
    ASSERT_NE(ship, nullptr);
    Ref<GameObject> shield = ship->GetComponent<PlayerMove>()->pre;
    ASSERT_TRUE(shield);
    // Switched off beforehand, so a shield that is up at the end can only come from the reward.
    shield->SetActive(false);
    Click("ShieldBtn");
    ASSERT_EQ(ads->calls.back(), "ShowReward r2");
    Log::Clear();
    for (AdState s : c.states)
        ads->lastReward(s);
    EXPECT_EQ(Time::timeScale(), c.timeScale);
    EXPECT_EQ(hud.panelLoding->activeSelf(), c.cover);
    EXPECT_EQ(shield->activeSelf(), c.rewarded);
    // A shield reward must not switch on the double score as well.
    EXPECT_FALSE(hud.isDoubleScore);
    EXPECT_TRUE(GameLines().empty()) << "the shield's outcomes log nothing";
}

INSTANTIATE_TEST_SUITE_P(Outcomes, RewardedAdTest, ::testing::ValuesIn(kAdCases),
                         ::testing::PrintToStringParamName());

// The ship is destroyed between entering the advert and earning the reward. There is nothing left
// to shield, yet time must run again and the cover must go.
TEST_F(InGamePanelsTest, AShieldRewardWithTheShipGoneStillEndsTheWait) {
    Game();
    Click("ShieldBtn");
    ads->lastReward(AdState::AdEnter);
    Destroy(*GameObject::FindWithTag(GameCount::player));
    Frame();
    ads->lastReward(AdState::AdSucceed);
    EXPECT_EQ(Time::timeScale(), 1);
    EXPECT_FALSE(MainUIController::_instance->panelLoding->activeSelf());
}

TEST_F(InGamePanelsTest, AnOutcomeAfterTheGameWasLeftChangesNothing) {
    Game();
    Click("DoubleScoreBtn");
    // Copied before the next click, because ShieldBtn replaces lastReward with its own callback.
    AdStateCallback doubleScore = ads->lastReward;
    Click("ShieldBtn");
    AdStateCallback shield = ads->lastReward;
    SceneManager::LoadSceneNow("Start");
    // A known starting value: AdEnter stops time while the game is open, so a late callback that
    // still acted would turn this 1 into 0.
    Time::setTimeScale(1);
    doubleScore(AdState::AdEnter);
    shield(AdState::AdEnter);
    EXPECT_EQ(Time::timeScale(), 1);
}

TEST_F(InGamePanelsTest, GameOverAndExitPanelsAlternate) {
    MainUIController& hud = Game();
    ToGameOver(hud);
    auto& over = *hud.mainGameoverManager->GetComponent<MainGameOverManager>();
    Log::Clear();
    // The second round reopens panels that were already shown and hidden. A button wired again on
    // reopening would fire twice and push the log and sound counts below past two.
    for (int round = 0; round < 2; ++round) {
        Click("GameOverExitBtn");
        Frame();
        EXPECT_TRUE(hud.mainOutManager->activeSelf());
        EXPECT_FALSE(hud.mainGameoverManager->activeSelf());
        Click("OutReturnBtn");
        Frame();
        EXPECT_FALSE(hud.mainOutManager->activeSelf());
        EXPECT_TRUE(hud.mainGameoverManager->activeSelf());
    }
    EXPECT_EQ(GameLines(), (std::vector<std::string>{"点击了退出游戏", "点击了退出游戏"}));
    // Each panel has its own sound, played once per round. Both are counted before the third exit
    // click adds another.
    EXPECT_EQ(over.dissAudio->playCount(), 2);
    auto& out = *hud.mainOutManager->GetComponent<MainOutManager>();
    EXPECT_EQ(out.dissAudio->playCount(), 2);
    Click("GameOverExitBtn");
    Frame();
    Click("OutExitBtn");
    // OutExitBtn is the one that really asks to quit, and it sets time running again too.
    EXPECT_TRUE(Application::quitRequested());
    EXPECT_EQ(Time::timeScale(), 1);
}

TEST_F(InGamePanelsTest, GameOverReturnLoadsTheMenu) {
    MainUIController& hud = Game();
    ToGameOver(hud);
    // Emptied along with the log, so both hold just what the return click causes.
    ads->calls.clear();
    Log::Clear();
    Click("GameOverReturnBtn");
    EXPECT_EQ(ads->calls, (std::vector<std::string>{"HideBanner"}));
    EXPECT_EQ(GameLines(), (std::vector<std::string>{"点击了再来一局", "归伶"}));
    EXPECT_EQ(Time::timeScale(), 1);
    EXPECT_TRUE(hud.mainProgressBar->activeSelf());
    EXPECT_TRUE(hud.mainGameoverManager->activeSelf()) << "stays under the loading bar";
    // Pins the moment of the switch: after 99 frames "Main" is still active, and the 100th brings
    // the menu.
    Frames(99);
    EXPECT_EQ(SceneManager::activeSceneName(), "Main");
    Frame();
    EXPECT_EQ(SceneManager::activeSceneName(), "Start");
}

}  // namespace
}  // namespace sv::test
