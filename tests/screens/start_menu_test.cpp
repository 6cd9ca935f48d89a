// The start menu on the real "Start" scene: the panel switch with its click sound, the banner
// requests, ship selection, music settings, the social buttons and the exit confirmation.

#include "platform/core/game_object.h"
#include "platform/io/clipboard.h"
#include "screens/change_manager.h"
#include "screens/progress_bar.h"
#include "screens/toast.h"
#include "screens/ui_manage.h"
#include "screens_fixture.h"

namespace sv::test {
namespace {

// Plays through the start menu of the real "Start" scene and compares panel states, ad requests
// and sound counts. Menu loads the scene and runs its first frame; the tests then press buttons by
// name, usually run a frame, and read the result through Read, the recorded ad calls and the audio
// play counts. The static instance pointers belong to the loaded scene, so a test must load it
// before using them and fetch them again after another load.
class StartMenuTest : public ScreensFixture {
  protected:
    // The frame after the load lets the first-frame work run, such as the banner request, before a
    // test looks. The reference holds until the scene is replaced.
    UIManage& Menu() {
        SceneManager::LoadSceneNow("Start");
        Frame();
        return *UIManage::_instance;
    }
    // One comparison covers all five panels. The brace lists in the tests depend on this order:
    // start, out, change, setting, progress.
    struct Panels {
        bool start, out, change, setting, progress;
        bool operator==(const Panels&) const = default;
    };
    // Reads the panel's own flag, which does not depend on whether its parents are active. The
    // rank board is not part of this set and is checked separately.
    static Panels Read(UIManage& m) {
        return {m.startManager->activeSelf(), m.outManager->activeSelf(),
                m.changeManager->activeSelf(), m.settingManager->activeSelf(),
                m.ProgressBar->activeSelf()};
    }
};

TEST_F(StartMenuTest, FirstArrivalShowsTheMenuAloneWithTheTopBanner) {
    UIManage& m = Menu();
    EXPECT_EQ(Read(m), (Panels{true, false, false, false, false}));
    // The whole list is compared, so a second request in the first frame would fail as well.
    EXPECT_EQ(ads->calls, (std::vector<std::string>{"ShowBanner b1 Top"}));
    EXPECT_EQ(m.dissAudio->playCount(), 0) << "the first frame's switch makes no sound";
    EXPECT_TRUE(m.bgMisic->isPlaying());
}

struct SwitchCase {
    const char* name;
    // A member pointer lets one test body call all five switches.
    void (UIManage::*show)();
    bool menuBefore;  // the menu panel's state before the switch
    bool start, out, change, setting, progress;
    friend void PrintTo(const SwitchCase& c, std::ostream* os) { *os << c.name; }
};

class PanelSwitchTest : public StartMenuTest, public ::testing::WithParamInterface<SwitchCase> {};

// Every overlay starts in the opposite of what the switch sets, so each write shows. Only the
// menu's own switch may touch the menu panel: the others must leave it shown.
TEST_P(PanelSwitchTest, SetsEveryPanelAndClicksOnce) {
    const SwitchCase& c = GetParam();
    UIManage& m = Menu();
    // False just for the menu's own switch, so that turning the panel on can be seen. For the
    // others it is true, so that hiding it by mistake can be seen.
    m.startManager->SetActive(c.menuBefore);
    m.outManager->SetActive(!c.out);
    m.changeManager->SetActive(!c.change);
    m.settingManager->SetActive(!c.setting);
    m.ProgressBar->SetActive(!c.progress);
    // Taken after the panels are prepared, so the difference is the switch's own click alone.
    const int clicks = m.dissAudio->playCount();
    (m.*c.show)();
    EXPECT_EQ(Read(m), (Panels{c.start, c.out, c.change, c.setting, c.progress}));
    EXPECT_EQ(m.dissAudio->playCount(), clicks + 1);
}

// After the method comes the menu's state before the switch, then the five expected states.
// ChangeManager, for example, starts with the menu on and must end with start and change on and
// the rest off.
const SwitchCase kSwitches[] = {
    {"Startmanager", &UIManage::ShowStartmanager, false, true, false, false, false, false},
    {"ChangeManager", &UIManage::ShowChangeManager, true, true, false, true, false, false},
    {"OutManager", &UIManage::ShowOutManager, true, true, true, false, false, false},
    {"SettingManager", &UIManage::ShowSettingManager, true, true, false, false, true, false},
    {"ProgressBar", &UIManage::ShowProgressBar, true, true, false, false, false, true},
};
INSTANTIATE_TEST_SUITE_P(Switches, PanelSwitchTest, ::testing::ValuesIn(kSwitches),
                         ::testing::PrintToStringParamName());

TEST_F(StartMenuTest, StartThenReturnLeavesTheBannerAtTheBottom) {
    UIManage& m = Menu();
    Click("StartBtn");
    Frame();
    EXPECT_EQ(Read(m), (Panels{true, false, true, false, false}));
    Click("ChangeReturnBtn");
    Frame();
    EXPECT_EQ(Read(m), (Panels{true, false, false, false, false}));
    // Top comes from the first frame, the hide from opening ship selection, and Bottom from the
    // return. The full list also proves that nothing else was asked for.
    EXPECT_EQ(ads->calls, (std::vector<std::string>{"ShowBanner b1 Top", "HideBanner",
                                                    "ShowBanner b1 Bottom"}));
    EXPECT_EQ(ChangeManager::_instance->dissAudio->playCount(), 1);
}

class ShipButtonTest : public StartMenuTest, public ::testing::WithParamInterface<int> {};

TEST_P(ShipButtonTest, StoresTheIndexHidesTheBannerAndStartsTheLoad) {
    const int n = GetParam();
    UIManage& m = Menu();
    Click("StartBtn");
    Frame();
    ChangeManager& change = *ChangeManager::_instance;
    // Drops the requests made by the menu and by StartBtn, which hides the banner too. The single
    // hide checked below then belongs to the ship button.
    ads->calls.clear();
    Click("Player" + std::to_string(n) + "Btn");
    // Buttons count from 1 and stored indexes from 0: Player3Btn stores 2. No frame runs after the
    // click, so these checks see what the click itself did.
    EXPECT_EQ(change.playerIndex, n - 1);
    EXPECT_EQ(SelectedShip::playerIndex, n - 1);
    EXPECT_EQ(Read(m), (Panels{true, false, false, false, true}));
    EXPECT_EQ(ads->calls, (std::vector<std::string>{"HideBanner"}));
    EXPECT_EQ(change.dissAudio->playCount(), 1);
    ASSERT_TRUE(change.pb);
    ASSERT_NE(change.pb->async, nullptr) << "Main begins to load";
    EXPECT_FALSE(change.pb->async->allowSceneActivation);
}
// The upper end of Range is left out, so this gives ships 1 to 5.
INSTANTIATE_TEST_SUITE_P(Ships, ShipButtonTest, ::testing::Range(1, 6),
                         [](const auto& info) { return "Ship" + std::to_string(info.param); });

TEST_F(StartMenuTest, ANewMenuStartsItsShipSelectionAtTheFirstShip) {
    Menu();
    Click("StartBtn");
    Frame();  // ship selection wires its buttons on its first active frame
    Click("Player3Btn");
    // A Ref tests false once its object is gone, which lets the test see that the old selection
    // did not outlive its scene.
    Ref<ChangeManager> first = ChangeManager::_instance;
    EXPECT_EQ(SelectedShip::playerIndex, 2);
    // No frame follows this load, so the new instance and the index of 0 must already be in place
    // when the load returns.
    SceneManager::LoadSceneNow("Start");
    EXPECT_FALSE(first) << "gone with its scene";
    ASSERT_TRUE(ChangeManager::_instance) << "published before its panel is ever shown";
    EXPECT_EQ(ChangeManager::_instance->playerIndex, 0);
    EXPECT_EQ(SelectedShip::playerIndex, 0);
}

TEST_F(StartMenuTest, MusicToggleAndVolume) {
    UIManage& m = Menu();
    Click("SettingBtn");
    Frame();
    std::string error;
    const int plays = m.bgMisic->playCount();
    // The toggle works as a mute: setting it stops the tune, and clearing it plays the tune again.
    ASSERT_TRUE(UI::SetToggleByName("MusicToggle", true, error)) << error;
    EXPECT_FALSE(m.bgMisic->isPlaying());
    ASSERT_TRUE(UI::SetToggleByName("MusicToggle", false, error)) << error;
    EXPECT_TRUE(m.bgMisic->isPlaying());
    EXPECT_EQ(m.bgMisic->playCount(), plays + 1) << "started again from its beginning";
    ASSERT_TRUE(UI::SetSliderByName("MusicSlider", 0.25f, error)) << error;
    EXPECT_FLOAT_EQ(m.bgMisic->volume(), 0.25f);
    // Called while the tune plays. The count must stay at plays + 1, the one restart made by the
    // toggle.
    m.PlayerMusic();
    EXPECT_EQ(m.bgMisic->playCount(), plays + 1) << "a playing menu tune is not restarted";
    Click("SettingReturnBtn");
    EXPECT_EQ(Read(m), (Panels{true, false, false, false, false}));
}

#if defined(__ANDROID__)
// The publisher's SDK is a placeholder: each button's call is refused with one line.
TEST_F(StartMenuTest, SocialButtonsLeaveTheMenuAsItWas) {
    UIManage& m = Menu();
    for (const char* name : {"ShareBtn", "ChallengeBtn", "RankBtn"}) {
        // Cleared for each button, so the single entry expected below covers this click and its
        // frame, engine lines included.
        Log::Clear();
        Click(name);
        Frame();
        EXPECT_EQ(Read(m), (Panels{true, false, false, false, false})) << name;
        ASSERT_EQ(Log::Entries().size(), 1u) << name << ": one line for the refused call";
        // A search from the back limited to position 0 matches just at the start, so this tests
        // the line's prefix.
        EXPECT_EQ(Log::Entries()[0].text.rfind("social: ", 0), 0u) << Log::Entries()[0].text;
    }
    EXPECT_EQ(m.dissAudio->playCount(), 0);
}
#else
// The device's own service: share and challenge copy a text and say so over the menu; the
// rank board opens over it and its BACK returns.
TEST_F(StartMenuTest, SocialButtonsCopyTheirTextsAndOpenTheRankBoard) {
    UIManage& m = Menu();
    for (const char* name : {"ShareBtn", "ChallengeBtn"}) {
        Click(name);
        Frame();
        EXPECT_EQ(Read(m), (Panels{true, false, false, false, false})) << name;
        ASSERT_TRUE(Toast::_instance) << name;
        EXPECT_TRUE(Toast::_instance->shown()) << name;
        EXPECT_EQ(Toast::_instance->label->text(), "COPIED TO THE CLIPBOARD") << name;
    }
    // The challenge button is pressed second in the loop, so its text is the one left on the
    // clipboard.
    EXPECT_EQ(Clipboard::Last(), "I challenge you to a game of Sky Volley!");
    Click("RankBtn");
    Frame();
    EXPECT_TRUE(m.rankManager->activeSelf());
    EXPECT_TRUE(GameObject::Find("RankEmpty")) << "no games yet";
    Click("RankReturnBtn");
    Frame();
    EXPECT_FALSE(m.rankManager->activeSelf());
    EXPECT_EQ(Read(m), (Panels{true, false, false, false, false}));
}
#endif

TEST_F(StartMenuTest, ExitConfirmationReturnsOrQuits) {
    UIManage& m = Menu();
    Click("EndBtn");
    Frame();
    EXPECT_EQ(Read(m), (Panels{true, true, false, false, false}));
    Click("ReturnBtn");
    Frame();
    EXPECT_EQ(Read(m), (Panels{true, false, false, false, false}));
    EXPECT_FALSE(Application::quitRequested());
    Click("EndBtn");
    Frame();
    Click("ExitBtn");
    EXPECT_TRUE(Application::quitRequested());
    // Four clicks but three sounds: the two presses of EndBtn and the one of ReturnBtn switch
    // panels, which leaves none for ExitBtn.
    EXPECT_EQ(m.dissAudio->playCount(), 3);
}

}  // namespace
}  // namespace sv::test
