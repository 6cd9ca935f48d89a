// The app's lifecycle: the event filter records what the system sends, from whichever thread
// sends it, and the loop's Service acts on it: a termination quits, a low-memory warning
// releases every rebuildable cache, and what is drawn afterwards looks the same.

#include "platform/app/lifecycle.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "platform/core/application.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/render/camera.h"
#include "platform/render/renderer.h"
#include "platform/ui/canvas.h"
#include "platform/ui/font_atlas.h"
#include "platform/ui/ui_builder.h"

namespace sv {
namespace {

// Sends an event as Android does: from a thread of its own, not the loop's.
void SendFromAnotherThread(uint32_t type) {
    std::thread([type] {
        SDL_Event e{};
        e.type = type;
        SDL_PushEvent(&e);
    }).join();
}

class LifecycleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
        Application::ResetQuit();
        Log::Clear();
        Lifecycle::Install();
    }
    void TearDown() override {
        Lifecycle::Remove();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
        Application::ResetQuit();
    }
};

TEST_F(LifecycleTest, BackgroundHoldsFromWillEnterBackgroundUntilDidEnterForeground) {
    const struct {
        uint32_t type;
        bool background;
    } steps[] = {{SDL_APP_WILLENTERBACKGROUND, true},
                 {SDL_APP_DIDENTERBACKGROUND, true},
                 {SDL_APP_LOWMEMORY, true},
                 {SDL_APP_WILLENTERFOREGROUND, true},
                 {SDL_APP_DIDENTERFOREGROUND, false}};
    for (const auto& s : steps) {
        // Seen at once, before anything polls the queue.
        SendFromAnotherThread(s.type);
        EXPECT_EQ(Lifecycle::inBackground(), s.background) << "after event " << s.type;
    }
}

TEST_F(LifecycleTest, TerminationQuitsAtTheNextService) {
    SendFromAnotherThread(SDL_APP_TERMINATING);
    EXPECT_FALSE(Application::quitRequested());  // never set from the sender's thread
    EXPECT_FALSE(Lifecycle::Service());
    EXPECT_TRUE(Application::quitRequested());
}

// A filter installed before keeps seeing every event, and is back once the lifecycle's goes.
std::vector<uint32_t> seen;
int SDLCALL Counting(void*, SDL_Event* e) {
    seen.push_back(e->type);
    return 1;
}

TEST_F(LifecycleTest, AnEarlierFilterIsChainedAndRestored) {
    Lifecycle::Remove();
    seen.clear();
    SDL_SetEventFilter(Counting, nullptr);
    Lifecycle::Install();
    SendFromAnotherThread(SDL_APP_WILLENTERBACKGROUND);
    SendFromAnotherThread(SDL_USEREVENT);
    EXPECT_TRUE(Lifecycle::inBackground());
    EXPECT_EQ(seen, (std::vector<uint32_t>{SDL_APP_WILLENTERBACKGROUND, SDL_USEREVENT}));

    Lifecycle::Remove();
    SDL_EventFilter filter = nullptr;
    void* data = nullptr;
    ASSERT_TRUE(SDL_GetEventFilter(&filter, &data));
    EXPECT_EQ(filter, &Counting);
    SDL_SetEventFilter(nullptr, nullptr);
    Lifecycle::Install();
}

// --- low memory -------------------------------------------------------------------------------

// A frame with a sprite and a label, drawn by SDL's software renderer into a surface.
class LowMemoryTest : public LifecycleTest {
  protected:
    static constexpr int kW = 360, kH = 640;
    void SetUp() override {
        LifecycleTest::SetUp();
        Runtime::Reset();
        Screen::SetSize(kW, kH);
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_RGBA32);
        ASSERT_TRUE(surface_);
        target_ = SDL_CreateSoftwareRenderer(surface_);
        ASSERT_TRUE(target_) << SDL_GetError();
        Renderer::Attach(target_);

        GameObject& cam = GameObject::Create("Main Camera");
        cam.setTag("MainCamera");
        cam.AddComponent<Camera>().backgroundColor = {0, 0, 0.2f, 1};
        Bitmap rings(64, 64);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                rings.at(x, y) = Color32{uint8_t(x * 4), uint8_t(y * 4), 200, 255};
        Sprite sprite;
        sprite.image = std::make_shared<const Bitmap>(std::move(rings));
        GameObject& ship = GameObject::Create("Ship");
        ship.AddComponent<SpriteRenderer>(sprite);
        ship.transform().setEulerAngles({0, 0, 30});  // turned: a posed copy on this target

        GameObject& canvas = GameObject::Create("Canvas");
        canvas.AddComponent<Canvas>();
        canvas.AddComponent<CanvasScaler>();
        UIBuild::AddLabel(canvas, "Score", {Anchor::Center, {0, 300}, {600, 120}}, "Score 120", 64);
    }
    void TearDown() override {
        Renderer::Attach(nullptr);
        Runtime::Reset();
        if (target_) SDL_DestroyRenderer(target_);
        if (surface_) SDL_FreeSurface(surface_);
        Screen::SetSize(540, 960);
        LifecycleTest::TearDown();
    }
    std::vector<uint8_t> Draw() {
        Renderer::RenderFrame();
        SDL_RenderFlush(target_);
        const auto* px = static_cast<const uint8_t*>(surface_->pixels);
        return {px, px + static_cast<size_t>(surface_->pitch) * kH};
    }
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* target_ = nullptr;
};

TEST_F(LowMemoryTest, ReleasesTexturesAndAtlasesAndTheNextFrameLooksTheSame) {
    const std::vector<uint8_t> before = Draw();
    bool labelDrawn = false;  // white text over the dark blue clear colour
    for (size_t i = 0; i + 3 < before.size(); i += 4)
        labelDrawn |= before[i] > 240 && before[i + 1] > 240 && before[i + 2] > 240;
    ASSERT_TRUE(labelDrawn);
    const size_t textures = Renderer::textureCount();
    ASSERT_GE(textures, 2u);  // the sprite's posed copy and the label's atlas
    const auto atlas = FontAtlas::Get(false, 32, "Score 120");  // the label's
    ASSERT_TRUE(atlas);

    SendFromAnotherThread(SDL_APP_LOWMEMORY);
    EXPECT_EQ(Renderer::textureCount(), textures);  // nothing is freed on the sender's thread
    EXPECT_TRUE(Lifecycle::Service());
    EXPECT_EQ(Renderer::textureCount(), 0u);
    ASSERT_FALSE(Log::Entries().empty());
    const std::string& line = Log::Entries().back().text;
    EXPECT_EQ(line.rfind("app: low memory; released ", 0), 0u) << line;
    EXPECT_NE(line.find(" textures"), std::string::npos) << line;
    EXPECT_NE(line.find(" glyph atlases"), std::string::npos) << line;
    EXPECT_FALSE(Lifecycle::Service());  // one warning, one release

    const auto rebuilt = FontAtlas::Get(false, 32, "Score 120");
    ASSERT_TRUE(rebuilt);
    EXPECT_NE(rebuilt, atlas);
    EXPECT_EQ(rebuilt->image()->pixels, atlas->image()->pixels);
    EXPECT_EQ(Draw(), before);
    EXPECT_EQ(Renderer::textureCount(), textures);
}

// A new scene's first frame starts from nothing: the textures and posed copies of the last
// scene's images go, not kIdleFrames later, and the new scene's are made as it draws them.
using SceneSwitchTest = LowMemoryTest;
TEST_F(SceneSwitchTest, TheLastScenesTexturesGoAtTheNewScenesFirstFrame) {
    Draw();
    ASSERT_GE(Renderer::textureCount(), 2u);
    Runtime::Get().SwitchScene("Next", [](Scene& scene) {
        GameObject& cam = scene.Create("Main Camera");
        cam.setTag("MainCamera");
        cam.AddComponent<Camera>();
        GameObject& dot = scene.Create("Dot");
        dot.AddComponent<SpriteRenderer>(Sprite{std::make_shared<const Bitmap>(8, 8)});
        dot.transform().setEulerAngles({0, 0, 30});
    });
    Draw();
    EXPECT_EQ(Renderer::textureCount(), 1u);
    Draw();
    EXPECT_EQ(Renderer::textureCount(), 1u);  // the scene's own stay
}

// While an opaque picture covers the whole view (a full-screen advert), the game under it is
// not drawn and its textures go; they come back as the game is drawn again.
TEST_F(SceneSwitchTest, ACoveredFrameDrawsNoneOfTheGameAndLetsItsTexturesGo) {
    const std::vector<uint8_t> game = Draw();
    const size_t textures = Renderer::textureCount();
    ASSERT_GE(textures, 2u);
    bool cover = true;
    const int pass = Renderer::AddOverlayPass([&](DrawList& out) {
        if (!cover) return;
        const Color32 red{255, 0, 0, 255};
        const DrawVertex q[4] = {{{0, 0}, red, {0, 0}},
                                 {{float(kW), 0}, red, {1, 0}},
                                 {{float(kW), float(kH)}, red, {1, 1}},
                                 {{0, float(kH)}, red, {0, 1}}};
        out.AddQuad(nullptr, kAdsLayer, 0, q);
        out.coveredBelow = kAdsLayer;
    });
    const std::vector<uint8_t> covered = Draw();
    EXPECT_EQ(Renderer::textureCount(), 0u);
    for (size_t i = 0; i + 3 < covered.size(); i += 4)
        ASSERT_EQ(covered[i], 255) << "pixel " << i / 4;  // all red: nothing else was drawn
    cover = false;
    EXPECT_EQ(Draw(), game);
    EXPECT_EQ(Renderer::textureCount(), textures);
    Renderer::RemoveOverlayPass(pass);
}

}  // namespace
}  // namespace sv
