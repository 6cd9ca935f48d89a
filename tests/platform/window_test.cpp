// The SDL backend: the window's events, and the windowed loop that runs a frame and then draws
// it. (How its mouse and touch events become pointer reports is in input_test.cpp.)

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "platform/app/window_loop.h"
#include "platform/core/application.h"
#include "platform/core/behaviour.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "platform/core/scene_manager.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/render/renderer.h"
#include "platform/render/sprite.h"

namespace sv {
namespace {

// --- the window -------------------------------------------------------------------------------

// Xlib's compose table is an empty one for the game, which reads no typed text; a table the
// player named is theirs.
TEST(WindowEnvironmentTest, TheComposeTableIsEmptyUnlessThePlayerNamedOne) {
    unsetenv("XCOMPOSEFILE");
    Window::PrepareEnvironment();
    EXPECT_STREQ(std::getenv("XCOMPOSEFILE"), "/dev/null");
    setenv("XCOMPOSEFILE", "/home/player/.XCompose", 1);
    Window::PrepareEnvironment();
    EXPECT_STREQ(std::getenv("XCOMPOSEFILE"), "/home/player/.XCompose");
    unsetenv("XCOMPOSEFILE");
}

class WindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        Application::ResetQuit();
        window = Window::Open();
        if (!window) GTEST_SKIP() << "no video driver";
    }
    void TearDown() override {
        window.reset();
        Application::ResetQuit();
        Screen::SetSize(540, 960);
        Input::Reset();
    }
    std::unique_ptr<Window> window;
};

TEST_F(WindowTest, OpensPortraitAndReportsItsDrawableSize) {
    // On a phone SDL reads the hint as it makes the window: upright, either way up.
    EXPECT_STREQ(SDL_GetHint(SDL_HINT_ORIENTATIONS), "Portrait PortraitUpsideDown");
    EXPECT_GT(Screen::height(), Screen::width());
    EXPECT_NEAR(static_cast<float>(Screen::width()) / Screen::height(), 540.0f / 960, 0.01f);
    EXPECT_TRUE(Renderer::attached());
    window.reset();
    EXPECT_FALSE(Renderer::attached());
}

TEST_F(WindowTest, ScreenFollowsResizes) {
    SDL_SetWindowSize(SDL_GetWindowFromID(window->id()), 300, 600);
    window->PumpEvents();
    EXPECT_EQ(Screen::width(), 300);
    EXPECT_EQ(Screen::height(), 600);
}

TEST_F(WindowTest, NeverShrinksBelowItsLegibleMinimum) {
    window.reset();
    WindowOptions options;
    options.minWidth = 360;
    options.minHeight = 640;
    window = Window::Open(options);
    ASSERT_TRUE(window);
    SDL_Window* w = SDL_GetWindowFromID(window->id());
    int minW = 0, minH = 0;
    SDL_GetWindowMinimumSize(w, &minW, &minH);
    int fitW = 0, fitH = 0;
    SDL_GetWindowSize(w, &fitW, &fitH);
    // The minimum, unless the display cannot even fit that: then the opening size.
    EXPECT_EQ(minW, std::min(360, fitW));
    EXPECT_EQ(minH, std::min(640, fitH));
    SDL_SetWindowSize(w, 1, 1);
    window->PumpEvents();
    EXPECT_GE(Screen::windowWidth(), minW);
    EXPECT_GE(Screen::windowHeight(), minH);
}

// What the first frame does not need waits for FinishOpening: the game controllers and the
// icon.
TEST_F(WindowTest, FinishesOpeningWithItsPadsAndIconAndIgnoresABitmapWithoutPixels) {
    window.reset();
    WindowOptions options;
    options.icon = std::make_shared<const Bitmap>(16, 16, Color32{255, 0, 0, 255});
    window = Window::Open(options);
    ASSERT_TRUE(window);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_GAMECONTROLLER), 0u);
    Log::Clear();
    window->FinishOpening();
    window->FinishOpening();
    EXPECT_NE(SDL_WasInit(SDL_INIT_GAMECONTROLLER), 0u);
    EXPECT_TRUE(Log::Entries().empty());
    window.reset();
    EXPECT_EQ(SDL_WasInit(SDL_INIT_GAMECONTROLLER), 0u);
    window = Window::Open(options);
    ASSERT_TRUE(window);
    Log::Clear();
    Bitmap hollow;
    hollow.width = hollow.height = 8;  // and no pixels
    window->SetIcon(hollow);
    window->SetIcon(Bitmap{});
    EXPECT_TRUE(Log::Entries().empty());
}

TEST_F(WindowTest, FullscreenKeysToggle) {
    struct Key {
        SDL_Keycode sym;
        uint16_t mod;
        bool toggles;
    };
    const Key keys[] = {{SDLK_F11, 0, true},
                        {SDLK_RETURN, KMOD_LALT, true},
                        {SDLK_RETURN, KMOD_RALT, true},
                        {SDLK_RETURN, 0, false},
                        {SDLK_F10, 0, false},
                        {SDLK_F11, KMOD_LSHIFT, true},
                        {SDLK_KP_ENTER, KMOD_LALT, true}};
    for (const Key& k : keys) {
        SCOPED_TRACE(SDL_GetKeyName(k.sym));
        const bool before = window->fullscreen();
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = k.sym;
        e.key.keysym.mod = k.mod;
        window->HandleEvent(e);
        EXPECT_EQ(window->fullscreen(), k.toggles ? !before : before);
    }
}

TEST_F(WindowTest, MinimisingAndBackgroundSuspendUntilRestored) {
    struct Step {
        uint32_t type;  // SDL_WINDOWEVENT: `windowEvent` applies
        uint8_t windowEvent;
        bool suspended;
    };
    const Step steps[] = {
        {SDL_WINDOWEVENT, SDL_WINDOWEVENT_MINIMIZED, true},
        {SDL_WINDOWEVENT, SDL_WINDOWEVENT_RESTORED, false},
        {SDL_APP_WILLENTERBACKGROUND, 0, true},
        {SDL_WINDOWEVENT, SDL_WINDOWEVENT_RESTORED, true},  // still in the background
        {SDL_APP_DIDENTERFOREGROUND, 0, false},
    };
    for (const Step& s : steps) {
        SDL_Event e{};
        e.type = s.type;
        e.window.event = s.windowEvent;
        e.window.windowID = window->id();
        // The app's events take SDL's way in, where the lifecycle's filter sees them.
        if (s.type == SDL_WINDOWEVENT)
            window->HandleEvent(e);
        else
            SDL_PushEvent(&e);
        EXPECT_EQ(window->suspended(), s.suspended)
            << "after event " << s.type << "/" << int(s.windowEvent);
    }
}

TEST_F(WindowTest, FocusGoesWithEveryWayOfLeavingTheWindow) {
    struct Case {
        const char* name;
        std::vector<std::pair<uint32_t, uint8_t>> events;  // type, window event
        bool losesFocus;
    };
    const Case cases[] = {
        {"another window took it", {{SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_LOST}}, true},
        {"taken and given back at once",
         {{SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_LOST},
          {SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_GAINED}},
         false},
        {"minimised", {{SDL_WINDOWEVENT, SDL_WINDOWEVENT_MINIMIZED}}, true},
        {"hidden", {{SDL_WINDOWEVENT, SDL_WINDOWEVENT_HIDDEN}}, true},
        {"the app went to the background", {{SDL_APP_WILLENTERBACKGROUND, 0}}, true},
        {"resized", {{SDL_WINDOWEVENT, SDL_WINDOWEVENT_RESIZED}}, false},
        {"the mouse left", {{SDL_WINDOWEVENT, SDL_WINDOWEVENT_LEAVE}}, false},
    };
    // One pump of `events`, as the window gets them between two frames.
    auto pump = [&](const std::vector<std::pair<uint32_t, uint8_t>>& events) {
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        for (auto [type, windowEvent] : events) {
            SDL_Event e{};
            e.type = type;
            e.window.event = windowEvent;
            e.window.windowID = window->id();
            SDL_PushEvent(&e);
        }
        window->PumpEvents();
        Input::BeginFrame();
    };
    if (!(SDL_GetWindowFlags(SDL_GetWindowFromID(window->id())) & SDL_WINDOW_INPUT_FOCUS)) {
        // A window being mapped may lose a focus it never had: that is no leaving.
        pump({{SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_LOST}});
        EXPECT_FALSE(Input::GetFocusLost());
    }
    pump({{SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_GAINED}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Input::Reset();
        pump(c.events);
        EXPECT_EQ(Input::GetFocusLost(), c.losesFocus);
        EXPECT_EQ(Input::hasFocus(), !c.losesFocus);
        pump({{SDL_WINDOWEVENT, SDL_WINDOWEVENT_RESTORED},
              {SDL_APP_DIDENTERFOREGROUND, 0},
              {SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_GAINED}});
    }
}

TEST_F(WindowTest, KeysReachInputButTheFullscreenKeysStayTheWindows) {
    auto key = [&](uint32_t type, SDL_Keycode sym, uint16_t mod = 0) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = sym;
        e.key.keysym.mod = mod;
        window->HandleEvent(e);
    };
    key(SDL_KEYDOWN, SDLK_LEFT);
    key(SDL_KEYDOWN, SDLK_ESCAPE);
    key(SDL_KEYDOWN, SDLK_AC_BACK);
    key(SDL_KEYDOWN, SDLK_F11);
    Input::BeginFrame();
    EXPECT_TRUE(Input::GetKey("Left"));
    EXPECT_TRUE(Input::GetKeyDown("Escape"));
    EXPECT_TRUE(Input::GetKeyDown("AC Back"));
    EXPECT_FALSE(Input::GetKey("F11"));
    key(SDL_KEYUP, SDLK_LEFT);
    key(SDL_KEYDOWN, SDLK_RETURN, KMOD_LALT);
    Input::BeginFrame();
    EXPECT_FALSE(Input::GetKey("Left"));
    EXPECT_FALSE(Input::GetSubmitDown()) << "Alt+Enter is the fullscreen key, not submit";
    key(SDL_KEYDOWN, SDLK_RETURN);
    Input::BeginFrame();
    EXPECT_TRUE(Input::GetSubmitDown());
}

TEST_F(WindowTest, WaitReturnsOnceTheAppIsBackInTheForeground) {
    SDL_Event e{};
    e.type = SDL_APP_WILLENTERBACKGROUND;
    SDL_PushEvent(&e);
    ASSERT_TRUE(window->suspended());
    // Android sends it from its own thread while the loop waits.
    std::thread system([] {
        SDL_Event fg{};
        fg.type = SDL_APP_DIDENTERFOREGROUND;
        SDL_PushEvent(&fg);
    });
    window->WaitUntilResumed();
    system.join();
    EXPECT_FALSE(window->suspended());
}

TEST_F(WindowTest, TerminationWhileInTheBackgroundEndsTheWait) {
    SDL_Event e{};
    e.type = SDL_APP_WILLENTERBACKGROUND;
    SDL_PushEvent(&e);
    std::thread system([] {
        SDL_Event end{};
        end.type = SDL_APP_TERMINATING;
        SDL_PushEvent(&end);
    });
    window->WaitUntilResumed();
    system.join();
    EXPECT_TRUE(Application::quitRequested());
    e.type = SDL_APP_DIDENTERFOREGROUND;
    SDL_PushEvent(&e);
}

TEST_F(WindowTest, MinimisingLiftsAHeldPointerAndCloseQuits) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 10;
    e.button.y = 10;
    window->HandleEvent(e);
    Input::BeginFrame();
    ASSERT_TRUE(Input::GetPointer());
    e = {};
    e.type = SDL_APP_WILLENTERBACKGROUND;
    SDL_PushEvent(&e);
    window->PumpEvents();
    Input::BeginFrame();
    EXPECT_TRUE(Input::GetPointerUp());
    EXPECT_FALSE(Input::GetPointer());
    e.type = SDL_APP_DIDENTERFOREGROUND;
    SDL_PushEvent(&e);

    e = {};
    e.type = SDL_QUIT;
    window->HandleEvent(e);
    EXPECT_TRUE(Application::quitRequested());
}

class WindowLoopTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        Runtime::Reset();
        Application::ResetQuit();
        loop = WindowLoop::Open();
        if (!loop) GTEST_SKIP() << "no video driver";
    }
    void TearDown() override {
        loop.reset();
        Runtime::Reset();
        Application::ResetQuit();
        Screen::SetSize(540, 960);
    }
    std::unique_ptr<WindowLoop> loop;
};

TEST_F(WindowLoopTest, StepRunsTheFrameThenDrawsItAndStopsOnQuit) {
    GameObject& cam = GameObject::Create("Main Camera");
    cam.setTag("MainCamera");
    cam.AddComponent<Camera>();
    Sprite sprite;
    sprite.image = std::make_shared<const Bitmap>(8, 8, Color32{255, 255, 255, 255});
    GameObject::Create("s").AddComponent<SpriteRenderer>(sprite);
    const long before = Time::frameCount();
    ASSERT_EQ(loop->Step(), WindowLoop::Stepped::Ran);
    EXPECT_EQ(Time::frameCount(), before + 1);
    EXPECT_EQ(Renderer::lastDrawList().vertices.size(), 4u);

    Application::Quit();
    EXPECT_EQ(loop->Step(), WindowLoop::Stepped::Closed);
    EXPECT_EQ(Time::frameCount(), before + 1);  // no frame after the quit
}

// What the first frame draws is made in the background while the start-up goes on: the first
// frame waits for it, however late it is, and takes it (nothing is left for a later frame).
TEST(WindowLoopFirstArtTest, TheFirstFrameWaitsForTheArtMadeAheadAndTakesIt) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    Runtime::Reset();
    Application::ResetQuit();
    Sprite sprite;
    sprite.image = std::make_shared<const Bitmap>(8, 8, Color32{255, 255, 255, 255});
    constexpr float kOrtho = 5;
    std::atomic<bool> made{false};
    std::unique_ptr<WindowLoop> loop = WindowLoop::Open([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        Renderer::Prepare(sprite, {3, 3}, kOrtho);
        made = true;
    });
    if (!loop) GTEST_SKIP() << "no video driver";
    GameObject& cam = GameObject::Create("Main Camera");
    cam.setTag("MainCamera");
    cam.AddComponent<Camera>().orthographicSize = kOrtho;
    GameObject& s = GameObject::Create("s");
    s.transform().setLocalScale({3, 3, 1});
    s.AddComponent<SpriteRenderer>(sprite);
    ASSERT_EQ(loop->Step(), WindowLoop::Stepped::Ran);
    EXPECT_TRUE(made);
    EXPECT_EQ(Renderer::preparedWaiting(), 0u);
    EXPECT_EQ(Renderer::lastDrawList().vertices.size(), 4u);
    loop.reset();
    Runtime::Reset();
    Screen::SetSize(540, 960);
}

// Hides its object's sibling named "Panel" as its scene starts, as the game's screens do.
struct HidesPanel : Behaviour {
    void Start() override {
        if (GameObject* p = GameObject::Find("Panel")) p->SetActive(false);
    }
};

// Switches to "Menu" as soon as it starts, as the game's boot scene does.
struct OpensMenu : Behaviour {
    void Start() override { SceneManager::LoadScene("Menu"); }
};

// Before anything is on screen, the frame that builds a new scene is not drawn (its behaviours
// have not started: its panel would show); the next one, which starts them, is drawn and
// follows without a pause. The controllers come once a frame is on screen.
TEST_F(WindowLoopTest, TheFirstFrameOnScreenIsOneThatBeganInItsScene) {
    auto sprite = [] {
        Sprite s;
        s.image = std::make_shared<const Bitmap>(8, 8, Color32{255, 255, 255, 255});
        return s;
    };
    SceneManager::Register(
        "Boot", {nullptr, [](Scene& scene) { scene.Create("Open").AddComponent<OpensMenu>(); }});
    SceneManager::Register("Menu",
                           {nullptr, [&](Scene& scene) {
                                GameObject& cam = scene.Create("Main Camera");
                                cam.setTag("MainCamera");
                                cam.AddComponent<Camera>();
                                scene.Create("Panel").AddComponent<SpriteRenderer>(sprite());
                                scene.Create("Hide").AddComponent<HidesPanel>();
                            }});
    SceneManager::LoadSceneNow("Boot");
    EXPECT_EQ(SDL_WasInit(SDL_INIT_GAMECONTROLLER), 0u);
    ASSERT_EQ(loop->Step(), WindowLoop::Stepped::Ran);
    ASSERT_EQ(SceneManager::activeSceneName(), "Menu");
    EXPECT_FALSE(loop->shownAny());
    const auto before = std::chrono::steady_clock::now();
    loop->Pace();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(10));
    ASSERT_EQ(loop->Step(), WindowLoop::Stepped::Ran);
    EXPECT_TRUE(loop->shownAny());
    EXPECT_TRUE(Renderer::lastDrawList().vertices.empty()) << "the panel was hidden at Start";
    EXPECT_NE(SDL_WasInit(SDL_INIT_GAMECONTROLLER), 0u);
}

// SDL maps a finger into the renderer's viewport as it queues the event; after a drawn frame
// that is the whole window again, so a finger lands where it touched the letterboxed window.
TEST_F(WindowLoopTest, AFingerLandsWhereItTouchedAWindowWithBars) {
    Screen::SetDesignSize(720, 1280);
    SDL_SetWindowSize(SDL_GetWindowFromID(loop->window().id()), 600, 600);  // bars at the sides
    ASSERT_EQ(loop->Step(), WindowLoop::Stepped::Ran);
    const ScreenRect view = Screen::view();
    ASSERT_LT(view.width, Screen::windowWidth());
    auto finger = [this](Uint32 type) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = 7;
        e.tfinger.x = 0.3f;
        e.tfinger.y = 0.25f;
        e.tfinger.windowID = loop->window().id();
        SDL_PushEvent(&e);  // through SDL's event watches, as a real touch is queued
    };
    finger(SDL_FINGERDOWN);
    ASSERT_EQ(loop->Step(), WindowLoop::Stepped::Ran);
    // 0.3 of the window across, a quarter down: in the view's own pixels, y up.
    const Vec2 at = Input::pointerPosition();
    EXPECT_NEAR(at.x, 0.3f * Screen::windowWidth() - view.x, 2);
    EXPECT_NEAR(at.y, view.height * 0.75f, 2);
    finger(SDL_FINGERUP);
    loop->Step();
    Screen::SetDesignSize(0, 0);
}

// The software path draws its copies into the window's own pixels: a translucent sprite
// reaching into the letterbox bars shows as the off-screen frame of the same scene shows it,
// clipped at the view, with the bars left black.
TEST_F(WindowLoopTest, AWindowShowsTheFrameItsOffScreenPictureShows) {
    Screen::SetDesignSize(720, 1280);
    SDL_Window* window = SDL_GetWindowFromID(loop->window().id());
    SDL_SetWindowSize(window, 600, 600);  // bars at the sides
    GameObject& cam = GameObject::Create("Main Camera");
    cam.setTag("MainCamera");
    cam.AddComponent<Camera>().backgroundColor = {0.1f, 0.3f, 0.2f, 1};
    auto image = std::make_shared<Bitmap>(40, 30);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            image->at(x, y) = {uint8_t(x * 6), 200, uint8_t(y * 8), uint8_t(x < 10 ? 255 : y * 8)};
    Sprite sprite;
    sprite.image = image;
    sprite.pixelsPerUnit = 13;  // scaled: drawn from a posed copy
    GameObject& go = GameObject::Create("s");
    go.AddComponent<SpriteRenderer>(sprite);
    go.transform().setPosition({-2.9f, 1, 0});  // over the view's left edge
    ASSERT_EQ(loop->Step(), WindowLoop::Stepped::Ran);
    ASSERT_EQ(loop->Step(), WindowLoop::Stepped::Ran);
    ASSERT_LT(Screen::view().width, Screen::windowWidth());

    Bitmap want;
    ASSERT_TRUE(Renderer::RenderToBitmap(want));
    SDL_Surface* shown = SDL_GetWindowSurface(window);
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(shown->w, want.width);
    ASSERT_EQ(shown->h, want.height);
    int wrong = 0, drawn = 0;
    for (int y = 0; y < want.height; ++y)
        for (int x = 0; x < want.width; ++x) {
            const Uint32 px = reinterpret_cast<const Uint32*>(
                static_cast<const uint8_t*>(shown->pixels) + y * shown->pitch)[x];
            Uint8 r, g, b;
            SDL_GetRGB(px, shown->format, &r, &g, &b);
            const Color32 w = want.at(x, y);
            wrong += r != w.r || g != w.g || b != w.b;
            drawn += w.g > 100;  // the sprite's green, not the clear colour's
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(drawn, 100) << "the sprite is on screen";
    Screen::SetDesignSize(0, 0);
}

// A suspended window holds its frames without waiting (the browser's loop cannot block; the
// desktop's sleeps in WaitUntilResumed), and the time away does not count once it is back.
TEST_F(WindowLoopTest, ASuspendedWindowHoldsItsFramesUntilItIsBack) {
    auto send = [this](Uint8 event) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = loop->window().id();
        e.window.event = event;
        SDL_PushEvent(&e);
    };
    ASSERT_EQ(loop->Step(), WindowLoop::Stepped::Ran);
    const long before = Time::frameCount();
    send(SDL_WINDOWEVENT_MINIMIZED);
    EXPECT_EQ(loop->Step(), WindowLoop::Stepped::Held);
    SDL_Delay(60);
    EXPECT_EQ(loop->Step(), WindowLoop::Stepped::Held);
    EXPECT_EQ(Time::frameCount(), before);
    send(SDL_WINDOWEVENT_RESTORED);
    EXPECT_EQ(loop->Step(), WindowLoop::Stepped::Ran);
    EXPECT_EQ(Time::frameCount(), before + 1);
    EXPECT_LT(loop->lastFrameTime(), 0.05f) << "the time away counted";

    send(SDL_WINDOWEVENT_MINIMIZED);
    EXPECT_EQ(loop->Step(), WindowLoop::Stepped::Held);
    Application::Quit();
    EXPECT_EQ(loop->Step(), WindowLoop::Stepped::Closed) << "a quit ends a held run";
}

}  // namespace
}  // namespace sv
