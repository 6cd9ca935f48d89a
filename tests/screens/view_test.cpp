// The view on the real scenes: whatever size the window takes mid-scene (a resize, fullscreen,
// a turned phone), every panel keeps the canvas's shape and lies inside the letterboxed view,
// and the pointer still reaches its buttons.

#include <functional>

#include "game/main_ui_controller.h"
#include "screens/start_back.h"
#include "screens/ui_manage.h"
#include "screens_fixture.h"

namespace sv::test {
namespace {

// Loads the real scenes at the fixture's 720 by 1280, changes the window to the size of a case,
// and measures what is shown. Resize comes after the load, because the layout has to follow a
// change made mid-scene. The tests then open panels by their buttons, run a frame and call
// ExpectEverythingInside after each; the last test sends a pointer press instead, to check the way
// from window position to button.
struct WindowCase {
    const char* name;
    int w, h;
    friend void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.name; }
};

class ViewTest : public ScreensFixture, public ::testing::WithParamInterface<WindowCase> {
  protected:
    // Puts the shared screen size back for later tests. The base version must be called here, as
    // this override replaces it.
    void TearDown() override {
        Screen::SetSize(720, 1280);
        ScreensFixture::TearDown();
    }

    // Every shown image and label of the scene's canvases, in screen pixels, inside the view.
    static void ExpectEverythingInside(const char* what) {
        SCOPED_TRACE(what);
        const float w = static_cast<float>(Screen::width()),
                    h = static_cast<float>(Screen::height());
        int checked = 0;
        for (Canvas* canvas : Canvas::enabledCanvases()) {
            // Turns canvas units into screen pixels, the unit of the limits below.
            const float s = canvas->scaleFactor();
            // A std::function, because the lambda has to call itself by name. An inactive object
            // ends the walk there, so its children are skipped too.
            std::function<void(GameObject&)> visit = [&](GameObject& go) {
                if (!go.activeInHierarchy()) return;
                if (go.GetComponent<Image>() || go.GetComponent<Text>()) {
                    const UIRect r = RectTransform::FrameOf(go).rect;
                    ++checked;
                    // Half a pixel of slack on all four sides allows for rounding in the scale.
                    EXPECT_GE(r.x * s, -0.5f) << go.name();
                    EXPECT_GE(r.y * s, -0.5f) << go.name();
                    EXPECT_LE((r.x + r.width) * s, w + 0.5f) << go.name();
                    EXPECT_LE((r.y + r.height) * s, h + 0.5f) << go.name();
                }
                for (size_t i = 0; i < go.transform().childCount(); ++i)
                    visit(go.transform().GetChild(i).gameObject());
            };
            visit(canvas->gameObject());
            // The ratio is 0.5625. A canvas stretched over a 1280 by 720 window would give about
            // 1.78.
            EXPECT_NEAR(canvas->rect().width / canvas->rect().height, 720.0f / 1280, 2e-3f);
        }
        // Without this, a scene that showed nothing would pass.
        EXPECT_GT(checked, 0);
    }

    static void Resize() {
        Screen::SetSize(GetParam().w, GetParam().h);
        Frame();  // the fit follows on the next frame
    }
};

TEST_P(ViewTest, StartPanelsStayInsideTheView) {
    SceneManager::LoadSceneNow("Start");
    Frame();
    Resize();
    ExpectEverythingInside("menu");
    // The order matters: the return buttons can be clicked just while the panel opened before them
    // is active.
    for (const char* open :
         {"StartBtn", "ChangeReturnBtn", "SettingBtn", "SettingReturnBtn", "EndBtn"}) {
        Click(open);
        Frame();
        ExpectEverythingInside(open);
    }
}

TEST_P(ViewTest, InGamePanelsStayInsideTheView) {
    SceneManager::LoadSceneNow("Main");
    Frame();
    Resize();
    ExpectEverythingInside("playing");
    Click("MainSettingBtn");
    Frame();
    ExpectEverythingInside("paused");
    Click("ResumeBtn");
    MainUIController& hud = *MainUIController::_instance;
    // Opens the game-over panel directly, without playing a game to its end.
    hud.ShowMainGameOverManager(true);
    Frame();
    ExpectEverythingInside("game over");
    Click("GameOverExitBtn");
    Frame();
    ExpectEverythingInside("exit confirmation");
}

TEST_P(ViewTest, ThePointerStillReachesTheButtonsInTheView) {
    SceneManager::LoadSceneNow("Start");
    Frame();
    Resize();
    // START sits 20 reference pixels below the canvas's centre.
    const float s = Screen::height() / 1280.0f;
    // Screen heights grow upwards here, so below the centre means subtracting. At 540 by 960 the
    // scale is 0.75 and the point is (270, 465); ToWindow then converts it from the view to the
    // window.
    const Vec2 at = Screen::ToWindow({Screen::width() * 0.5f, Screen::height() * 0.5f - 20 * s});
    // Press and release fall in separate frames, so the input is seen both down and up.
    Input::PointerDown(at.x, at.y);
    Frame();
    Input::PointerUp();
    Frame();
    EXPECT_EQ(StartBack::Current(), StartBack::Screen::ShipSelection);
}

// Two windows are wider than the canvas, one is taller, and 540 by 960 and 360 by 640 have its
// exact shape and change just the scale.
INSTANTIATE_TEST_SUITE_P(Windows, ViewTest,
                         ::testing::Values(WindowCase{"Landscape1280x720", 1280, 720},
                                           WindowCase{"Fullscreen1920x1080", 1920, 1080},
                                           WindowCase{"Portrait540x960", 540, 960},
                                           WindowCase{"TallPhone1080x2340", 1080, 2340},
                                           WindowCase{"Smallest360x640", 360, 640}),
                         ::testing::PrintToStringParamName());

}  // namespace
}  // namespace sv::test
