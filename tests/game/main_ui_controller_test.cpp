// The HUD: score (doubled while double score is on), the best score with its store and
// submission, the hit-point bar, and the panel switches.

#include "game/fixture.h"

namespace sv::test {
namespace {

using HudTest = GameFixture;

TEST_F(HudTest, FirstFrameHidesPanelsAndFindsLabels) {
    MainScene& s = Build();
    // The cover starts hidden, so it is switched on here; otherwise a first frame that hid it too
    // would go unnoticed.
    s.cover->SetActive(true);
    Frame();
    EXPECT_FALSE(s.progress->activeSelf());
    EXPECT_FALSE(s.gameOver->activeSelf());
    EXPECT_FALSE(s.outPanel->activeSelf());
    EXPECT_FALSE(s.settings->activeSelf());
    EXPECT_TRUE(s.bar->activeSelf()) << "the bar keeps the scene's state";
    EXPECT_TRUE(s.cover->activeSelf()) << "the cover keeps the scene's state";
    EXPECT_EQ(s.ui->playerImageHP.get(), s.hpBar);
    EXPECT_EQ(s.ui->hpText.get(), s.hpText);
    EXPECT_EQ(s.ui->myScoreText.get(), s.myScoreText);
    EXPECT_EQ(s.ui->scoreText.get(), s.scoreText) << "found under the inactive panel";
}

TEST_F(HudTest, ScoreAddsAndDoublesWhileDoubleScoreIsOn) {
    MainScene& s = Play();
    s.ui->AddMyScore(2);
    EXPECT_EQ(s.myScoreText->text(), "2");
    // The flag works on each addition as it comes and does not touch points already held: the
    // first 2 stays 2, while 2, 5 and 40 come in as 4, 10 and 80.
    s.ui->isDoubleScore = true;
    s.ui->AddMyScore(2);
    s.ui->AddMyScore(5);
    s.ui->AddMyScore(40);
    EXPECT_EQ(s.ui->myScore, 2 + 4 + 10 + 80);
    EXPECT_EQ(s.myScoreText->text(), "96");
    // The game-over panel has its own score label, which this call fills from the same total;
    // nothing is doubled again here.
    s.ui->ShowScore();
    EXPECT_EQ(s.scoreText->text(), "96");
}

struct BestCase {
    const char* name;
    int stored;  // -1: no stored value
    int score;
    int expectStored;  // -1: still no stored value
    int expectShown;
    bool submitted;
    friend void PrintTo(const BestCase& c, std::ostream* os) { *os << c.name; }
};

// A best must be beaten and not just reached: 41 against 40 is stored and submitted, 40 against 40
// is neither. No stored value counts as 0, so a first score of 0 ties with it and leaves the store
// without a key.
const BestCase kBestCases[] = {
    {"FreshInstallScoreZero", -1, 0, -1, 0, false}, {"FreshInstallNewBest", -1, 12, 12, 12, true},
    {"BeatsStoredBest", 40, 41, 41, 41, true},      {"TiesStoredBest", 40, 40, 40, 40, false},
    {"BelowStoredBest", 40, 3, 40, 40, false},
};

class BestScoreTest : public GameFixture, public ::testing::WithParamInterface<BestCase> {};

TEST_P(BestScoreTest, StoresAndShowsANewBestEvenWhenSubmissionFails) {
    const BestCase& c = GetParam();
    PlaceholderSocial refusing;
    MainScene& s = Play();
    if (c.stored >= 0) Prefs::SetInt("myScore", c.stored);
    s.ui->myScore = c.score;
    // The whole log is compared below, so lines from building the scene have to go first.
    Log::Clear();
    s.ui->ShowMaxScore();
    if (c.expectStored < 0)
        EXPECT_FALSE(Prefs::HasKey("myScore"));
    else
        EXPECT_EQ(Prefs::GetInt("myScore"), c.expectStored);
    EXPECT_EQ(s.ui->bestScore, c.expectShown);
    EXPECT_EQ(s.maxScoreText->text(), std::to_string(c.expectShown));
    // The placeholder social service fails every submission, in one log line.
    std::vector<std::string> lines;
    for (const LogEntry& e : Log::Entries())
        lines.push_back(e.text);
    std::vector<std::string> want;
    if (c.submitted)
        want.push_back("social: SaveRank failed: VekAndroid.SaveRank is not implemented");
    EXPECT_EQ(lines, want);
}

INSTANTIATE_TEST_SUITE_P(Table, BestScoreTest, ::testing::ValuesIn(kBestCases),
                         ::testing::PrintToStringParamName());

TEST_F(HudTest, BarStaysWithinZeroAndOne) {
    MainScene& s = Play();
    s.gm->playerHP = 100;
    s.ui->lessenPlayerHP(-0.1f);
    EXPECT_FLOAT_EQ(s.hpBar->fillAmount(), 1);
    // 0.05 - 0.1 stops at 0. The readout comes from playerHP and not from the bar, so it shows 2.5
    // over an empty bar, and lessenPlayerHP itself takes no hit points.
    s.hpBar->setFillAmount(0.05f);
    s.gm->playerHP = 2.5f;
    s.ui->lessenPlayerHP(0.1f);
    EXPECT_FLOAT_EQ(s.hpBar->fillAmount(), 0);
    EXPECT_EQ(s.hpText->text(), "2.5/100");
}

struct PanelCase {
    const char* name;
    // A case may chain several calls, which is how a panel is opened and left again in one row;
    // clicks counts the sounds of the whole chain.
    std::function<void(MainUIController&)> call;
    // Expected active state of: game over, exit, bar, settings, progress, cover.
    std::array<bool, 6> expect;
    int clicks;
    friend void PrintTo(const PanelCase& c, std::ostream* os) { *os << c.name; }
};

class PanelTest : public GameFixture, public ::testing::WithParamInterface<PanelCase> {};

TEST_P(PanelTest, SwitchesPanelsAndClicks) {
    const PanelCase& c = GetParam();
    MainScene& s = Play();
    c.call(*s.ui);
    // The order has to match PanelCase::expect, since the comparison goes by position alone.
    std::array<bool, 6> got = {s.gameOver->activeSelf(), s.outPanel->activeSelf(),
                               s.bar->activeSelf(),      s.settings->activeSelf(),
                               s.progress->activeSelf(), s.cover->activeSelf()};
    EXPECT_EQ(got, c.expect);
    EXPECT_EQ(s.click->playCount(), c.clicks);
}

// After the first frame just the bar is shown, and each row is the state reached from there. Among
// these rows ShowMainProgressBar is the one that also hides the bar, and the loading cover is the
// one switched without a click.
const PanelCase kPanelCases[] = {
    {"GameOverOn",
     [](MainUIController& u) { u.ShowMainGameOverManager(true); },
     {true, false, true, false, false, false},
     1},
    {"ExitOn",
     [](MainUIController& u) { u.ShowMainOutManager(true); },
     {false, true, true, false, false, false},
     1},
    {"SettingsOpenThenReturn",
     [](MainUIController& u) {
         u.ShowMainSettingManager(true);
         u.ShowMainManager(true);
         u.ShowMainSettingManager(false);
     },
     {false, false, true, false, false, false},
     3},
    {"ProgressBar",
     [](MainUIController& u) { u.ShowMainProgressBar(); },
     {false, false, false, false, true, false},
     1},
    {"LoadingCoverShowsSilently",
     [](MainUIController& u) { u.ShowPanelLoading(); },
     {false, false, true, false, false, true},
     0},
    {"LoadingCoverHides",
     [](MainUIController& u) {
         u.ShowPanelLoading();
         u.HidePanelLoading();
     },
     {false, false, true, false, false, false},
     0},
};

INSTANTIATE_TEST_SUITE_P(Table, PanelTest, ::testing::ValuesIn(kPanelCases),
                         ::testing::PrintToStringParamName());

TEST_F(HudTest, MusicStopsRestartsAndTakesTheSliderVolume) {
    MainScene& s = Play();
    s.ui->PlayerMusic();
    EXPECT_EQ(s.music->playCount(), 1);
    s.ui->StopMusic();
    EXPECT_FALSE(s.music->isPlaying());
    s.ui->MinMaxMusic(0.25f);
    EXPECT_FLOAT_EQ(s.music->volume(), 0.25f);
}

}  // namespace
}  // namespace sv::test

namespace sv::test {
namespace {

// A scene without one of the labels the HUD looks up on its first frame: one error naming the
// missing object, no crash, and the frames go on.
TEST(HudSceneErrorTest, MissingLabelIsNamedNotACrash) {
    // There is no fixture here, so the test empties the runtime and the log itself; leftovers
    // could supply the label that has to be missing.
    Runtime::Reset();
    Log::Clear();
    GameObject& root = GameObject::Create("hud");
    auto& hud = root.AddComponent<MainUIController>();
    // The four panels and the PlayerHP image are supplied so that the lookup gets as far as HPText
    // and the error can come from that one label.
    for (Ref<GameObject>* panel : {&hud.mainProgressBar, &hud.mainGameoverManager,
                                   &hud.mainOutManager, &hud.mainSettingManager})
        *panel = root.AddChild("panel");
    GameObject::Create("PlayerHP").AddComponent<Image>();
    RunFrame(1.0f / 60.0f);
    // A second frame shows that the error in the first did not stop the loop.
    RunFrame(1.0f / 60.0f);
    EXPECT_TRUE(std::any_of(Log::Entries().begin(), Log::Entries().end(), [](const LogEntry& e) {
        return e.level == LogLevel::Error &&
               e.text.find("no scene object named HPText") != std::string::npos;
    }));
    // Drops the half-built scene before the next test; root and hud must not be used after this.
    Runtime::Reset();
}

}  // namespace
}  // namespace sv::test
