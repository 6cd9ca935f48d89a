// The run's link to the web page: commands the page sends one at a time, the snapshot it reads
// (also once the run has ended) and the focus it reports.

#include "platform/app/page.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/core/game_object.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_manager.h"
#include "platform/input/input.h"
#include "platform/io/prefs.h"
#include "platform/render/camera.h"
#include "platform/ui/ui.h"
#include "support/json_oracle.h"

namespace sv {
namespace {

// Each case sets either a name or an error, never both, and the other field stays null to say
// which outcome is expected.
TEST(PageCommandTest, OneCommandWithOrWithoutItsFrame) {
    struct Case {
        const char* line;
        const char* name;   // the command parsed, or nullptr
        const char* error;  // the refusal, or nullptr
    };
    // A leading number is read as a frame and thrown away, so "120 ads network off" gives the name
    // "ads" with frame 0. The number alone, as in "12", leaves nothing to run and counts as a
    // missing command.
    const Case cases[] = {
        {"click StartBtn", "click", nullptr},
        {"  down 10 20", "down", nullptr},
        {"120 ads network off", "ads", nullptr},  // a script file's line: the frame is dropped
        {"send UtilCallback OnSave {\"a\": \"b c\"}", "send", nullptr},
        {"", nullptr, "missing command"},
        {"# only a comment", nullptr, "missing command"},
        {"12", nullptr, "missing command"},
        {"jump", nullptr, "unknown command 'jump'"},
        {"down 10", nullptr, "wrong number of arguments"},
        {"resize 0 10", nullptr, "needs whole pixels"},
        {"up\n2 up", nullptr, "one command, on one line"},
    };
    for (const Case& c : cases) {
        ScriptCommand out;
        const auto error = ParseCommand(c.line, out);
        // The refusal is matched as a substring, so the message may carry more detail than the
        // table states.
        if (c.error) {
            ASSERT_TRUE(error) << c.line;
            EXPECT_NE(error->find(c.error), std::string::npos) << c.line << ": " << *error;
        } else {
            ASSERT_FALSE(error) << c.line << ": " << *error;
            EXPECT_EQ(out.name, c.name);
            EXPECT_EQ(out.frame, 0);
        }
    }
}

// Gives each test a reset runtime and input, and a prefs file in a directory named after the
// process, so test processes running side by side do not share it.
class PageLinkTest : public testing::Test {
  protected:
    void SetUp() override {
        Runtime::Reset();
        Input::Reset();
        dir_ = std::filesystem::path(testing::TempDir()) / ("sv_page_" + std::to_string(getpid()));
        std::filesystem::create_directories(dir_);
        Prefs::SetPath((dir_ / "prefs.json").string());
    }
    void TearDown() override {
        // Some tests leave their run open, so it is ended here; after a test that ended its own
        // run, this is a further call.
        page::End(0);
        Runtime::Reset();
        Prefs::Unload();
        std::filesystem::remove_all(dir_);
    }
    std::filesystem::path dir_;
};

TEST_F(PageLinkTest, CommandsWaitForTheNextFrameAndEachIsToldHowItWent) {
    ScriptPlayer script;
    // The returned string tells whether a command was accepted: empty for yes, otherwise the
    // reason. How an accepted command went comes later, through the callback.
    EXPECT_EQ(page::Queue("up", nullptr), "the game is not running");
    page::Begin(script, nullptr, true);

    std::vector<std::string> told;
    // An empty string means success here too; it becomes "ok" so that the list shows which calls
    // arrived.
    auto tell = [&told](const std::string& e) { told.push_back(e.empty() ? "ok" : e); };
    Screen::SetSize(540, 960);
    EXPECT_EQ(page::Queue("resize 800 600", tell), "");
    EXPECT_EQ(page::Queue("click NoSuchButton", tell), "");
    EXPECT_EQ(page::Queue("dt 0.05", tell), "");
    EXPECT_NE(page::Queue("dt soon", tell), "");  // refused at once, never queued
    // The old width and the empty list show that queueing neither runs a command nor reports on
    // it.
    EXPECT_EQ(Screen::windowWidth(), 540);
    EXPECT_TRUE(told.empty());

    page::BeforeFrame();
    EXPECT_EQ(Screen::windowWidth(), 800);
    // Three reports for four calls: "dt soon" was refused through the return value, so its
    // callback gets nothing.
    ASSERT_EQ(told.size(), 3u);
    EXPECT_EQ(told[0], "ok");
    EXPECT_NE(told[1].find("NoSuchButton"), std::string::npos) << told[1];
    EXPECT_EQ(told[2], "ok");  // a failed command does not stop the ones after it
    EXPECT_EQ(script.frameTime(), 0.05f);

    page::BeforeFrame();  // each ran once
    EXPECT_EQ(told.size(), 3u);
}

TEST_F(PageLinkTest, TheLastSnapshotOutlivesTheRunAndWaitingCommandsAreToldItEnded) {
    ScriptPlayer script;
    // The run's own writer puts 42 at the top level, while the pref of the same name holds 7 under
    // "prefs". The different values show that neither overwrites the other.
    page::Begin(
        script, [](StateWriter& w) { w.Set("myScore", 42); }, true);
    Prefs::SetInt("myScore", 7);
    std::string error, told;
    const std::string live = page::StateText(error);
    EXPECT_EQ(error, "");
    EXPECT_EQ(test::CanonicalJsonAt(live, "/myScore"), "42");

    // No BeforeFrame follows, so this command is still waiting when End runs and has to be
    // answered there.
    ASSERT_EQ(page::Queue("up", [&told](const std::string& e) { told = e; }), "");
    page::End(0);
    EXPECT_EQ(told, "the run has ended");
    // Clearing the runtime and the prefs removes what the snapshot was built from, so the equal
    // text below can only come from a copy kept since the run.
    Runtime::Reset();
    Prefs::Unload();
    const std::string last = page::StateText(error);
    EXPECT_EQ(last, live);
    EXPECT_EQ(test::CanonicalJsonAt(last, "/prefs/myScore"), "7");
    EXPECT_EQ(page::Queue("up", nullptr), "the game is not running");
}

TEST_F(PageLinkTest, AHiddenPagePausesAWindowedRunOnly) {
    ScriptPlayer script;
    for (const bool headless : {true, false}) {
        page::Begin(script, nullptr, headless);
        page::SetFocus(false);
        // The focus change is checked after the input's frame has begun, the point at which a game
        // frame would see it.
        Input::BeginFrame();
        EXPECT_EQ(Input::GetFocusLost(), !headless) << (headless ? "headless" : "windowed");
        // Hands the focus back so the next pass does not start from a page already hidden.
        page::SetFocus(true);
        page::End(0);
    }
}

TEST_F(PageLinkTest, AButtonIsFoundWhereTheLetterboxedViewShowsIt) {
    GameObject& canvas = GameObject::Create("Canvas");
    canvas.AddComponent<Canvas>();
    canvas.AddComponent<CanvasScaler>();  // 720 x 1280, matched by width
    GameObject& button = canvas.AddChild("StartBtn");
    RectTransform::Of(button).Place(Anchor::TopLeft, {100, -200}, {300, 100});
    Screen::SetDesignSize(720, 1280);
    struct Case {
        int windowW, windowH;
        page::WindowBox box;
    };
    // The view keeps its shape and is centred, and boxes are measured from the window's top left,
    // y downwards. At 1170 x 2532 the scale is 1170 / 720 = 1.625, the view is 2080 high and each
    // bar is (2532 - 2080) / 2 = 226, so y = 226 + 200 * 1.625 = 551. At 1280 x 720 the scale is
    // 0.5625, the view is 405 wide and each side bar is 437.5.
    const Case cases[] = {
        {720, 1280, {100, 200, 300, 100}},
        {1170, 2532, {162.5f, 226 + 325, 487.5f, 162.5f}},  // a tall phone: bars above and below
        {1280, 720, {437.5f + 56.25f, 112.5f, 168.75f, 56.25f}},  // on its side: bars at the sides
    };
    for (const Case& c : cases) {
        Screen::SetSize(c.windowW, c.windowH);
        const auto box = page::Where("StartBtn");
        ASSERT_TRUE(box);
        EXPECT_NEAR(box->x, c.box.x, 1) << c.windowW;
        EXPECT_NEAR(box->y, c.box.y, 1) << c.windowW;
        EXPECT_NEAR(box->width, c.box.width, 1) << c.windowW;
        EXPECT_NEAR(box->height, c.box.height, 1) << c.windowW;
    }
    EXPECT_FALSE(page::Where("NoSuchButton"));
    EXPECT_FALSE(page::Where("ads:close"));  // no advert on screen
    button.SetActive(false);
    EXPECT_FALSE(page::Where("StartBtn"));
    // The design size and the window size are static and would carry over into later tests.
    Screen::SetDesignSize(0, 0);
    Screen::SetSize(540, 960);
}

// The frame that switches to the menu is not drawn (the window keeps the frame before), so
// the page is ready only after the first frame that began in the menu.
TEST_F(PageLinkTest, ReadyComesAfterTheFirstFrameThatBeganInTheMenu) {
    SceneManager::Register("Boot", {nullptr, [](Scene&) {}});
    SceneManager::Register("Start", {nullptr, [](Scene&) {}});
    SceneManager::LoadSceneNow("Boot");
    ScriptPlayer script;
    page::Begin(script, nullptr, true);

    page::BeforeFrame();
    SceneManager::LoadScene("Start");
    // No frame loop runs in this test, so the requested switch is applied by hand, between
    // BeforeFrame and AfterFrame, to make this frame begin in Boot and end in Start.
    ASSERT_TRUE(SceneManager::ApplyPendingSwitch());
    page::AfterFrame();
    EXPECT_FALSE(page::Ready()) << "the switch frame shows the scene before";

    page::BeforeFrame();
    page::AfterFrame();
    EXPECT_TRUE(page::Ready());

    page::End(0);
    page::Begin(script, nullptr, true);
    // Start is still the current scene, so readiness has to belong to the run and not to the scene
    // alone.
    EXPECT_FALSE(page::Ready()) << "a new run waits for its own menu";
}

}  // namespace
}  // namespace sv
