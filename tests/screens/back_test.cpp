// Back, submit and focus on the real scenes: on every screen of "Start" and "Main", what one
// Back (Escape, the Android Back key, a pad's b or back), one submit (a pad's a) and a loss of
// focus lead to, and that none of them ever quits.

#include "game/game_manager.h"
#include "game/main_ui_controller.h"
#include "screens/main_back.h"
#include "screens/start_back.h"
#include "screens/ui_manage.h"
#include "screens_fixture.h"

namespace sv::test {
namespace {

using StartScreen = StartBack::Screen;
using MainScreen = MainBack::Screen;

// Fixture for both scenes. ToStart and ToMain load a scene afresh and click through its buttons to
// the wanted screen, a test then sends one press or focus change, and StartBack::Current or
// MainBack::Current tells where the game ended up. The two row tables feed the parameterised
// suites, while the plain tests cover longer sequences.
class BackTest : public ScreensFixture {
  protected:
    // A key or pad button pressed for one frame, then released.
    static void Press(bool key, const char* name) {
        // Press and release are a frame apart, so the scene sees the input held for one whole
        // frame. The second frame handles the release, which lets the same key count as a new
        // press next time.
        key ? Input::KeyDown(name) : Input::PadButtonDown(name);
        Frame();
        key ? Input::KeyUp(name) : Input::PadButtonUp(name);
        Frame();
    }
    static void Back() { Press(true, "Escape"); }
    static void Submit() { Press(false, "a"); }

    // Reloading the scene drops whatever panel was open, so this can be called repeatedly within
    // one test. It returns void because ASSERT_EQ requires that; a failed check leaves this
    // helper, not the calling test.
    static void ToStart(StartScreen screen) {
        SceneManager::LoadSceneNow("Start");
        Frame();
        switch (screen) {
            case StartScreen::Menu:
                break;
            case StartScreen::ShipSelection:
                Click("StartBtn");
                break;
            case StartScreen::Settings:
                Click("SettingBtn");
                break;
            case StartScreen::RankBoard:
                Click("RankBtn");
                break;
            case StartScreen::ExitConfirmation:
                Click("EndBtn");
                break;
            case StartScreen::Loading:
                // Loading is reached through the ship selection, whose panel needs a frame before
                // Player2Btn responds.
                Click("StartBtn");
                Frame();
                Click("Player2Btn");
                break;
        }
        Frame();  // a newly shown panel wires its buttons on its first frame
        ASSERT_EQ(StartBack::Current(), screen);
    }

    // Not static, unlike ToStart, because the advert case answers through the fixture's ads.
    void ToMain(MainScreen screen) {
        SceneManager::LoadSceneNow("Main");
        Frame();
        switch (screen) {
            case MainScreen::Playing:
                break;
            case MainScreen::Paused:
                Click("MainSettingBtn");
                break;
            case MainScreen::GameOver:
            case MainScreen::ConfirmingExit:
                // Ends the game without playing it: health is emptied first, then PlayerDestory is
                // called directly.
                GameManager::_instance->playerHP = 0;
                GameManager::_instance->PlayerDestory();
                if (screen == MainScreen::ConfirmingExit) {
                    // The exit confirmation opens from the game-over panel, which must have had
                    // its first frame before its button works.
                    Frame();
                    Click("GameOverExitBtn");
                }
                break;
            case MainScreen::Leaving:
                // The button that leaves for the menu sits on the pause panel, so the game is
                // paused first.
                Click("MainSettingBtn");
                Frame();
                Click("BackToStartBtn");
                break;
            case MainScreen::WaitingForAdvert:
                Click("DoubleScoreBtn");
                // The test plays the ad service. It reports that the advert was entered and no
                // outcome, so the wait stays open.
                ads->lastReward(AdState::AdEnter);
                break;
        }
        Frame();
        ASSERT_EQ(MainBack::Current(), screen);
    }
};

// --- "Start" ---

struct StartRow {
    // Also the test's name suffix, through PrintTo and PrintToStringParamName, so it must be
    // unique in the table and hold letters, digits or underscores.
    const char* name;
    StartScreen from, afterBack, afterSubmit;
    friend void PrintTo(const StartRow& r, std::ostream* os) { *os << r.name; }
};

class StartBackTest : public BackTest, public ::testing::WithParamInterface<StartRow> {};

TEST_P(StartBackTest, BackGoesOneStepBack) {
    const StartRow& r = GetParam();
    ToStart(r.from);
    Back();
    EXPECT_EQ(StartBack::Current(), r.afterBack);
    // Matters most for the ExitConfirmation row: Back there returns to the menu and does not
    // confirm.
    EXPECT_FALSE(Application::quitRequested());
}

// On ExitConfirmation the expected result is Menu, so the submit button must land on the choice
// that stays in the game.
TEST_P(StartBackTest, SubmitPressesThePanelsPrimaryButton) {
    const StartRow& r = GetParam();
    ToStart(r.from);
    Submit();
    EXPECT_EQ(StartBack::Current(), r.afterSubmit);
    EXPECT_FALSE(Application::quitRequested());
}

// The columns are name, start, after Back, after submit. From Menu, for example, Back opens
// ExitConfirmation and submit opens ShipSelection. Loading maps to itself twice: once a load runs,
// neither input may disturb it.
INSTANTIATE_TEST_SUITE_P(
    Table, StartBackTest,
    ::testing::Values(
        StartRow{"Menu", StartScreen::Menu, StartScreen::ExitConfirmation,
                 StartScreen::ShipSelection},
        StartRow{"ShipSelection", StartScreen::ShipSelection, StartScreen::Menu,
                 StartScreen::Loading},
        StartRow{"Settings", StartScreen::Settings, StartScreen::Menu, StartScreen::Menu},
        StartRow{"RankBoard", StartScreen::RankBoard, StartScreen::Menu, StartScreen::Menu},
        StartRow{"ExitConfirmation", StartScreen::ExitConfirmation, StartScreen::Menu,
                 StartScreen::Menu},
        StartRow{"Loading", StartScreen::Loading, StartScreen::Loading, StartScreen::Loading}),
    ::testing::PrintToStringParamName());

TEST_F(BackTest, EveryBackKeyAndButtonSteps) {
    struct Source {
        bool key;
        const char* name;
    };
    for (const Source s : {Source{true, "Escape"}, Source{true, "AC Back"}, Source{false, "b"},
                           Source{false, "back"}}) {
        SCOPED_TRACE(s.name);
        // Each source starts from a freshly loaded menu, since the press before it left the exit
        // confirmation open.
        ToStart(StartScreen::Menu);
        Press(s.key, s.name);
        EXPECT_EQ(StartBack::Current(), StartScreen::ExitConfirmation);
    }
}

TEST_F(BackTest, BackOverAndOverNeverQuits) {
    ToStart(StartScreen::Menu);
    // Presses 0, 2 and 4 open the confirmation and presses 1, 3 and 5 close it, so the loop ends
    // on the menu.
    for (int i = 0; i < 6; ++i) {
        Back();
        EXPECT_EQ(StartBack::Current(),
                  i % 2 == 0 ? StartScreen::ExitConfirmation : StartScreen::Menu);
    }
    EXPECT_FALSE(Application::quitRequested());
}

TEST_F(BackTest, ShipSelectionSubmitReplaysTheShipChosenLast) {
    ToStart(StartScreen::Loading);  // ship 2 chosen
    // Enough frames for the loading bar to finish and "Main" to become the active scene.
    Frames(110);
    ASSERT_EQ(SceneManager::activeSceneName(), "Main");
    ToStart(StartScreen::ShipSelection);
    Submit();
    // The index counts from zero, so ship 2 is 1. It has to outlive two scene changes, and a
    // submit that fell back to the first ship would give 0.
    EXPECT_EQ(SelectedShip::playerIndex, 1);
}

// --- "Main" ---

struct MainRow {
    const char* name;
    MainScreen from, afterBack, afterSubmit;
    // Checked after Back only: 0 means the game stands still, 1 that it runs.
    float timeScaleAfterBack;
    friend void PrintTo(const MainRow& r, std::ostream* os) { *os << r.name; }
};

class MainBackTest : public BackTest, public ::testing::WithParamInterface<MainRow> {};

TEST_P(MainBackTest, BackGoesOneStepBack) {
    const MainRow& r = GetParam();
    ToMain(r.from);
    Back();
    EXPECT_EQ(MainBack::Current(), r.afterBack);
    EXPECT_EQ(Time::timeScale(), r.timeScaleAfterBack);
    EXPECT_FALSE(Application::quitRequested());
}

TEST_P(MainBackTest, SubmitPressesThePanelsPrimaryButton) {
    const MainRow& r = GetParam();
    ToMain(r.from);
    Submit();
    EXPECT_EQ(MainBack::Current(), r.afterSubmit);
    EXPECT_FALSE(Application::quitRequested());
}

// Leaving expects a time scale of 1 although it is reached from the pause, because BackToStartBtn
// restores it at once. WaitingForAdvert keeps 0: neither Back nor submit may cut the advert short.
INSTANTIATE_TEST_SUITE_P(
    Table, MainBackTest,
    ::testing::Values(
        // A running game pauses as its settings button does; a second Back resumes.
        MainRow{"Playing", MainScreen::Playing, MainScreen::Paused, MainScreen::Playing, 0},
        MainRow{"Paused", MainScreen::Paused, MainScreen::Playing, MainScreen::Playing, 1},
        MainRow{"GameOver", MainScreen::GameOver, MainScreen::ConfirmingExit, MainScreen::Leaving,
                0},
        MainRow{"ConfirmingExit", MainScreen::ConfirmingExit, MainScreen::GameOver,
                MainScreen::GameOver, 0},
        MainRow{"Leaving", MainScreen::Leaving, MainScreen::Leaving, MainScreen::Leaving, 1},
        MainRow{"WaitingForAdvert", MainScreen::WaitingForAdvert, MainScreen::WaitingForAdvert,
                MainScreen::WaitingForAdvert, 0}),
    ::testing::PrintToStringParamName());

TEST_P(MainBackTest, LosingFocusPausesOnlyARunningGame) {
    const MainRow& r = GetParam();
    ToMain(r.from);
    // Taken before focus goes, so screens other than Playing are compared with their own value:
    // Paused must keep 0, Leaving must keep 1.
    const float timeScale = Time::timeScale();
    Input::FocusLost();
    Frame();
    const bool playing = r.from == MainScreen::Playing;
    EXPECT_EQ(MainBack::Current(), playing ? MainScreen::Paused : r.from);
    EXPECT_EQ(Time::timeScale(), playing ? 0 : timeScale);
}

TEST_F(BackTest, AGameThatLostFocusStandsStillUntilResumed) {
    ToMain(MainScreen::Playing);
    Input::FocusLost();
    Frame();
    EXPECT_FALSE(GameManager::_instance->isInItEnemy);
    // Read after the pausing frame, so from here on the clock must not move at all and an exact
    // comparison is right.
    const double gameTime = Time::time();
    Input::FocusGained();
    Frames(60);
    EXPECT_EQ(Time::time(), gameTime) << "coming back finds the game paused";
    // Regaining focus does not resume the game. It takes a Back on the pause panel, after which a
    // few frames are enough to move the clock.
    Back();
    Frames(3);
    EXPECT_GT(Time::time(), gameTime);
}

TEST_F(BackTest, TheMenusJustStopWhenFocusGoes) {
    ToStart(StartScreen::Settings);
    Input::FocusLost();
    Frame();
    EXPECT_EQ(StartBack::Current(), StartScreen::Settings);
}

// A pause has two parts, the time scale and the isInItEnemy flag. This follows the flag, which
// must drop on the first Back and return on the second.
TEST_F(BackTest, PauseByBackHaltsTheGameControllerAsTheButtonDoes) {
    ToMain(MainScreen::Playing);
    Back();
    EXPECT_FALSE(GameManager::_instance->isInItEnemy);
    Back();
    EXPECT_TRUE(GameManager::_instance->isInItEnemy);
}

}  // namespace
}  // namespace sv::test
