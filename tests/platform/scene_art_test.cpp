// A scene's art made ahead while the scene before still draws (its loading bar): the new
// scene's first frame finds its posed copies and textures made, what it draws again of the
// scene before is kept, and the rest is released once it has been drawn.

#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/app/frame.h"
#include "platform/core/async.h"
#include "platform/core/behaviour.h"
#include "platform/core/game_object.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "platform/core/scene_manager.h"
#include "platform/render/camera.h"
#include "platform/render/posed_cache.h"
#include "platform/render/renderer.h"

namespace sv {
namespace {

// Half the view's height in world units: 100 view pixels a unit on a 540 x 960 screen.
constexpr float kOrtho = 4.8f;

// A 90 x 160 picture read on demand, counting its reads (a decode, in the game).
struct Picture {
    std::shared_ptr<std::atomic<int>> reads = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<Bitmap> image = std::make_shared<Bitmap>();

    Picture() {
        image->width = 90, image->height = 160;
        image->source = [reads = reads](Bitmap& into) {
            ++*reads;
            into = Bitmap(90, 160);
            for (int y = 0; y < 160; ++y)
                for (int x = 0; x < 90; ++x)
                    into.at(x, y) = {static_cast<uint8_t>(x * 2), static_cast<uint8_t>(y),
                                     static_cast<uint8_t>(x ^ y), 255};
            return true;
        };
    }
    Sprite sprite() const {
        Sprite s;
        s.image = image;
        return s;
    }
};

// Hides its object's sibling named "Panel" as the scene starts, as the game's screens do.
struct HidesPanel : Behaviour {
    void Start() override {
        if (GameObject* p = GameObject::Find("Panel")) p->SetActive(false);
    }
};

void AddCamera(Scene& scene) {
    GameObject& cam = scene.Create("Main Camera");
    cam.setTag("MainCamera");
    cam.transform().setPosition({0, 0, -10});
    cam.AddComponent<Camera>().orthographicSize = kOrtho;
}

SpriteRenderer& AddArt(Scene& scene, const std::string& name, const Sprite& sprite, Vec2 scale,
                       Vec3 at = {}) {
    GameObject& go = scene.Create(name);
    go.transform().setPosition(at);
    go.transform().setLocalScale({scale.x, scale.y, 1});
    return go.AddComponent<SpriteRenderer>(sprite);
}

class SceneArtTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Runtime::Reset();
        Screen::SetSize(540, 960);
        surface = SDL_CreateRGBSurfaceWithFormat(0, 540, 960, 32, SDL_PIXELFORMAT_RGBA32);
        target = SDL_CreateSoftwareRenderer(surface);
        ASSERT_NE(target, nullptr);
        Renderer::Attach(target);
    }
    void TearDown() override {
        Renderer::Attach(nullptr);
        Runtime::Reset();
        SDL_DestroyRenderer(target);
        SDL_FreeSurface(surface);
    }
    // A frame as the window loop runs it; true when it drew.
    static bool Frame() {
        RunFrame(1.0f / 60);
        return Renderer::RenderFrameIfChanged();
    }
    // What the window shows, as RGBA bytes.
    std::vector<uint8_t> Shown() const {
        SDL_RenderFlush(target);
        const auto* p = static_cast<const uint8_t*>(surface->pixels);
        return {p, p + static_cast<size_t>(surface->pitch) * surface->h};
    }
    // The frame rendered from nothing, off-screen, as RGBA bytes.
    static std::vector<uint8_t> RenderedFresh() {
        Bitmap frame;
        EXPECT_TRUE(Renderer::RenderToBitmap(frame));
        const auto* p = reinterpret_cast<const uint8_t*>(frame.pixels.data());
        return {p, p + frame.pixels.size() * 4};
    }
    static bool Draws(const Bitmap* image) {
        for (const DrawBatch& b : Renderer::lastDrawList().batches)
            if (b.image.get() == image) return true;
        return false;
    }

    SDL_Surface* surface = nullptr;
    SDL_Renderer* target = nullptr;
};

struct AheadCase {
    const char* name;
    Vec2 scale;  // {3, 3}: a posed copy; {1, 1}: drawn one to one, from its texture
};

void PrintTo(const AheadCase& c, std::ostream* os) {
    *os << c.name;
}

class SceneArtAheadTest : public SceneArtTest, public ::testing::WithParamInterface<AheadCase> {};

// The loading scene draws on while the next scene's art is made on a worker; the next scene's
// first frame (the one after the frame that builds it, once its behaviours have started) reads
// none of it again and shows what a frame made from nothing shows.
TEST_P(SceneArtAheadTest, TheNextScenesFirstFrameFindsItsArtMade) {
    const Vec2 scale = GetParam().scale;
    Picture picture;
    Picture panel;
    SceneManager::Register("Loading", {nullptr, [](Scene& s) { AddCamera(s); }});
    SceneManager::Register("Game", {nullptr, [&](Scene& s) {
                                        AddCamera(s);
                                        AddArt(s, "Background", picture.sprite(), scale);
                                        AddArt(s, "Panel", panel.sprite(), {2, 2});
                                        s.Create("Screen").AddComponent<HidesPanel>();
                                    }});
    SceneManager::LoadSceneNow("Loading");
    ASSERT_TRUE(Frame());

    std::thread worker([&] { Renderer::Prepare(picture.sprite(), scale, kOrtho); });
    worker.join();
    EXPECT_EQ(Renderer::preparedWaiting(), 1u);
    EXPECT_EQ(*picture.reads, 1);
    for (int i = 0; i < 3; ++i)
        Frame();  // the loading scene's frames hand it to the target
    EXPECT_EQ(Renderer::preparedWaiting(), 0u);

    SceneManager::LoadScene("Game");
    EXPECT_FALSE(Frame());  // builds "Game": the window keeps the loading frame
    EXPECT_TRUE(Frame());
    EXPECT_EQ(*picture.reads, 1) << "the first frame made the art again";
    EXPECT_TRUE(Draws(picture.image.get()));
    EXPECT_FALSE(Draws(panel.image.get())) << "drawn before the scene's Start hid it";
    EXPECT_EQ(*panel.reads, 0);
    EXPECT_EQ(Shown(), RenderedFresh());
}

INSTANTIATE_TEST_SUITE_P(Art, SceneArtAheadTest,
                         ::testing::Values(AheadCase{"posed", {3, 3}},
                                           AheadCase{"texture", {1, 1}}),
                         [](const auto& info) { return std::string(info.param.name); });

// A 720 x 1456 picture read on demand whole (`source`) or a band of rows at a time (`bands`),
// counting both.
struct BandedPicture {
    static constexpr int kW = 720, kH = 1456;
    static Color32 At(int x, int y) {
        return {static_cast<uint8_t>(x), static_cast<uint8_t>(y), static_cast<uint8_t>(x ^ y), 255};
    }
    struct Bands final : Bitmap::BandRead {
        std::shared_ptr<int> calls;
        int next = 0;
        bool Read(Bitmap& into, int rows) override {
            ++*calls;
            if (next == 0) into = Bitmap(kW, kH);
            for (; rows > 0 && next < kH; --rows, ++next)
                for (int x = 0; x < kW; ++x)
                    into.at(x, next) = At(x, next);
            return true;
        }
        bool done() const override { return next >= kH; }
    };
    std::shared_ptr<int> wholeReads = std::make_shared<int>(0);
    std::shared_ptr<int> bandReads = std::make_shared<int>(0);
    std::shared_ptr<Bitmap> image = std::make_shared<Bitmap>();

    BandedPicture() {
        image->width = kW, image->height = kH;
        image->source = [reads = wholeReads](Bitmap& into) {
            ++*reads;
            into = Bitmap(kW, kH);
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x)
                    into.at(x, y) = At(x, y);
            return true;
        };
        image->bands = [calls = bandReads] {
            auto b = std::make_unique<Bands>();
            b->calls = calls;
            return b;
        };
    }
    Sprite sprite() const {
        Sprite s;
        s.image = image;
        return s;
    }
};

// On the main loop, once a frame is on screen, a large picture's texture is read a band at a
// time, its step run again for each (four bands here, none read whole), and the next scene
// shows it as a frame made from nothing does. Before any frame is on screen, or on a worker, it
// is read whole.
TEST_F(SceneArtTest, OnTheMainLoopALargePictureIsReadABandAStep) {
    const AsyncBackend before = AsyncWork::backend();
    AsyncWork::SetBackend(AsyncBackend::MainLoop);
    BandedPicture early, picture;
    SceneManager::Register("Loading", {nullptr, [](Scene& s) { AddCamera(s); }});
    SceneManager::Register("Game", {nullptr, [&](Scene& s) {
                                        AddCamera(s);
                                        AddArt(s, "Background", picture.sprite(), {1, 1});
                                    }});
    AsyncJob::Run([&] { Renderer::Prepare(early.sprite(), {1, 1}, kOrtho); })->Wait();
    EXPECT_EQ(*early.wholeReads, 1);  // nothing on screen yet
    EXPECT_EQ(*early.bandReads, 0);
    SceneManager::LoadSceneNow("Loading");
    ASSERT_TRUE(Frame());

    int steps = 0;
    const auto job = AsyncJob::Run([&] {
        ++steps;
        Renderer::Prepare(picture.sprite(), {1, 1}, kOrtho);
    });
    Frame();  // the loading scene's frames run the job and hand what it made to the target
    Frame();
    EXPECT_TRUE(job->isDone());
    EXPECT_EQ(*picture.bandReads, 4);
    EXPECT_EQ(steps, 4);
    EXPECT_EQ(*picture.wholeReads, 0);
    EXPECT_EQ(Renderer::preparedWaiting(), 0u);

    SceneManager::LoadScene("Game");
    EXPECT_FALSE(Frame());
    EXPECT_TRUE(Frame());
    EXPECT_EQ(*picture.wholeReads, 0) << "the first frame read the picture again";
    EXPECT_EQ(Shown(), RenderedFresh());

    // Prepare called outside a job step reads it whole.
    BandedPicture outside;
    Renderer::Prepare(outside.sprite(), {1, 1}, kOrtho);
    EXPECT_EQ(*outside.wholeReads, 1);
    EXPECT_EQ(*outside.bandReads, 0);
    AsyncWork::SetBackend(before);
}

// A large copy the loading scene shows already at the size the next scene draws it (the menu's
// background, the game's first piece) is kept for the next scene rather than posed a second
// time beside it: its preparation reads nothing and makes nothing, and the next scene's first
// frame draws the same copy, whatever the budget would have let go meanwhile.
TEST_F(SceneArtTest, ALargeCopyTheTargetHoldsIsKeptNotPreparedAgain) {
    Picture picture;
    constexpr Vec2 kScale{5, 5};  // 450 x 800: over PosedImageCache::kCropFrom
    SceneManager::Register("Loading", {nullptr, [&](Scene& s) {
                                           AddCamera(s);
                                           AddArt(s, "Background", picture.sprite(), kScale);
                                       }});
    SceneManager::Register(
        "Game", {nullptr, [&](Scene& s) {
                     AddCamera(s);
                     AddArt(s, "Background", picture.sprite(), kScale, {0.5f, -0.25f, 0});
                 }});
    SceneManager::LoadSceneNow("Loading");
    ASSERT_TRUE(Frame());
    ASSERT_EQ(*picture.reads, 1);
    Renderer::Redraw();
    ASSERT_TRUE(Frame());  // the list of what the target holds is taken at a frame's start

    std::thread worker([&] { Renderer::Prepare(picture.sprite(), kScale, kOrtho); });
    worker.join();
    EXPECT_EQ(*picture.reads, 1) << "posed again beside the copy shown";
    EXPECT_EQ(Renderer::preparedWaiting(), 1u);
    const size_t copies = Renderer::textureCount();
    Renderer::Redraw();
    Frame();
    EXPECT_EQ(Renderer::preparedWaiting(), 0u);
    EXPECT_EQ(Renderer::textureCount(), copies);

    SceneManager::LoadScene("Game");
    EXPECT_FALSE(Frame());
    EXPECT_TRUE(Frame());
    EXPECT_EQ(*picture.reads, 1) << "the first frame made the copy again";
    EXPECT_EQ(Shown(), RenderedFresh());
}

// A worker's copy is posed into a texture the main thread lends for it at a frame's start, and
// the next scene shows what a frame made from nothing shows; a target let go while a worker
// asks for one (or poses into one) is let go once the worker is done with it, and what the
// worker made for it is dropped.
TEST_F(SceneArtTest, AWorkerPosesIntoATextureTheMainThreadLends) {
    Picture picture;
    SceneManager::Register("Loading", {nullptr, [](Scene& s) { AddCamera(s); }});
    SceneManager::Register("Game", {nullptr, [&](Scene& s) {
                                        AddCamera(s);
                                        AddArt(s, "Background", picture.sprite(), {3, 3});
                                    }});
    SceneManager::LoadSceneNow("Loading");
    ASSERT_TRUE(Frame());
    std::atomic<bool> done{false};
    std::thread worker([&] {
        Renderer::Prepare(picture.sprite(), {3, 3}, kOrtho);
        done = true;
    });
    while (!done) {  // the loading scene's frames lend the texture and take the copy back
        Renderer::Redraw();
        Frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    worker.join();
    Frame();
    EXPECT_EQ(Renderer::preparedWaiting(), 0u);
    SceneManager::LoadScene("Game");
    EXPECT_FALSE(Frame());
    EXPECT_TRUE(Frame());
    EXPECT_EQ(*picture.reads, 1) << "the first frame made the copy again";
    EXPECT_EQ(Shown(), RenderedFresh());

    Picture other;
    std::thread asking([&] { Renderer::Prepare(other.sprite(), {3, 3}, kOrtho); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    Renderer::Attach(nullptr);
    asking.join();
    EXPECT_EQ(Renderer::preparedWaiting(), 0u);
    Renderer::Attach(target);
}

// A scene is held back for the frame that builds it only: scenes that change every frame are
// still drawn every other frame.
TEST_F(SceneArtTest, OnlyTheFrameThatBuildsASceneKeepsTheFrameBefore) {
    // Each build its own image: every frame that draws shows another picture.
    auto build = [](Scene& s) {
        AddCamera(s);
        Picture p;
        AddArt(s, "Art", p.sprite(), {1, 1});
    };
    SceneManager::Register("X", {nullptr, build});
    SceneManager::Register("Y", {nullptr, build});
    SceneManager::LoadSceneNow("X");
    EXPECT_TRUE(Frame());  // the run's first scene is drawn at once
    std::vector<bool> drawn;
    for (int i = 0; i < 4; ++i) {
        SceneManager::LoadScene(i % 2 ? "X" : "Y");
        drawn.push_back(Frame());
    }
    EXPECT_EQ(drawn, (std::vector<bool>{false, true, false, true}));
}

// The new scene's first frame keeps the copies it draws again of the scene before (not made a
// second time) and releases the rest, and what was made ahead for a scene that never came.
TEST_F(SceneArtTest, WhatTheNextSceneDrawsAgainIsKeptAndTheRestReleased) {
    Picture shared, menuOnly, neverShown;
    SceneManager::Register("Menu", {nullptr, [&](Scene& s) {
                                        AddCamera(s);
                                        AddArt(s, "Shared", shared.sprite(), {2, 2}, {-1, 0, 0});
                                        AddArt(s, "MenuOnly", menuOnly.sprite(), {2, 2}, {1, 0, 0});
                                    }});
    SceneManager::Register("Game", {nullptr, [&](Scene& s) {
                                        AddCamera(s);
                                        AddArt(s, "Shared", shared.sprite(), {2, 2}, {-1, 0, 0});
                                    }});
    SceneManager::LoadSceneNow("Menu");
    ASSERT_TRUE(Frame());
    EXPECT_EQ(Renderer::textureCount(), 2u);
    // Made for a scene that a change of plan never loads: kept while "Menu" draws on.
    Renderer::Prepare(neverShown.sprite(), {3, 3}, kOrtho);
    Frame();
    EXPECT_EQ(Renderer::textureCount(), 3u);

    SceneManager::LoadScene("Game");
    EXPECT_FALSE(Frame());
    EXPECT_EQ(Renderer::textureCount(), 3u);
    EXPECT_TRUE(Frame());
    EXPECT_EQ(Renderer::textureCount(), 1u);
    EXPECT_EQ(*shared.reads, 1) << "the copy the scene before made was made again";
    EXPECT_EQ(*menuOnly.reads, 1);
}

// A load changed midway: what was made ahead for "Game" goes once the scene loaded instead has
// drawn its first frame, and "Game", when it comes after all, makes its art as it draws.
TEST_F(SceneArtTest, ALoadOvertakenMidwayReleasesItsArtAndTheSceneStillDraws) {
    Picture picture;
    SceneManager::Register("Menu", {nullptr, [](Scene& s) { AddCamera(s); }});
    Picture other;
    SceneManager::Register("Other", {nullptr, [&](Scene& s) {
                                         AddCamera(s);
                                         AddArt(s, "Other", other.sprite(), {1, 1});
                                     }});
    SceneManager::Register("Game", {JobSteps{[&] {
                                        Renderer::Prepare(picture.sprite(), {3, 3}, kOrtho);
                                    }},
                                    [&](Scene& s) {
                                        AddCamera(s);
                                        AddArt(s, "Background", picture.sprite(), {3, 3});
                                    }});
    SceneManager::LoadSceneNow("Menu");
    Frame();
    auto op = SceneManager::LoadSceneAsync("Game");
    ASSERT_NE(op, nullptr);
    op->allowSceneActivation = false;
    for (int i = 0; i < 3; ++i)
        Frame();
    Frame();
    ASSERT_EQ(Renderer::textureCount(), 1u);  // made ahead, held for "Game"

    SceneManager::LoadScene("Other");
    EXPECT_FALSE(Frame());
    EXPECT_TRUE(Frame());
    EXPECT_EQ(Renderer::textureCount(), 1u);  // "Other"'s own

    op->allowSceneActivation = true;
    EXPECT_FALSE(Frame());
    ASSERT_EQ(SceneManager::activeSceneName(), "Game");
    EXPECT_TRUE(Frame());
    EXPECT_EQ(*picture.reads, 2);
    EXPECT_EQ(Shown(), RenderedFresh());
}

// A worker makes one piece at a time: the next waits until the main thread has taken the last,
// so that no two pieces' pixels wait at once.
TEST_F(SceneArtTest, AWorkerMakesOnePieceAtATime) {
    SceneManager::Register("Menu", {nullptr, [](Scene& s) { AddCamera(s); }});
    SceneManager::LoadSceneNow("Menu");
    Frame();
    Picture first, second;
    std::thread worker([&] {
        Renderer::Prepare(first.sprite(), {3, 3}, kOrtho);
        Renderer::Prepare(second.sprite(), {3, 3}, kOrtho);
    });
    // A loaded machine may keep the worker from its first piece for a while: the wait is long,
    // and ends as soon as the piece is there.
    for (int i = 0; i < 2000 && Renderer::preparedWaiting() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // room for a second piece
    EXPECT_EQ(Renderer::preparedWaiting(), 1u);
    EXPECT_EQ(*second.reads, 0);
    Frame();  // takes the first: the worker goes on
    worker.join();
    EXPECT_EQ(*second.reads, 1);
    EXPECT_EQ(Renderer::preparedWaiting(), 1u);
}

// A window's first art is made from before its target exists: a worker's Prepare reads the
// picture meanwhile, waits for the target on its way and poses the copy for it from that read,
// or, told none is coming (the window did not open), returns having made nothing. The main
// thread never waits.
TEST_F(SceneArtTest, PrepareOnAWorkerWaitsForATargetOnItsWay) {
    struct Case {
        bool comes;
        Vec2 scale;  // {3, 3}: a posed copy; {1, 1}: its texture
    };
    for (const Case& c : {Case{true, {3, 3}}, Case{false, {3, 3}}, Case{true, {1, 1}}}) {
        const bool comes = c.comes;
        const Vec2 scale = c.scale;
        SCOPED_TRACE(comes ? "the target comes" : "no target comes");
        SCOPED_TRACE(scale.x == 1 ? "a texture" : "a posed copy");
        Renderer::Attach(nullptr);
        Renderer::ExpectTarget(true);
        Picture picture;
        Renderer::Prepare(picture.sprite(), scale, kOrtho);  // on the main thread
        EXPECT_EQ(*picture.reads, 0);
        std::atomic<bool> done{false};
        std::thread worker([&] {
            Renderer::Prepare(picture.sprite(), scale, kOrtho);
            done = true;
        });
        // The read may be slow to start on a loaded machine: the wait ends once it is done, and
        // the worker, with nothing to pose for yet, is still waiting a moment later.
        for (int i = 0; i < 2000 && *picture.reads == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_FALSE(done);
        EXPECT_EQ(*picture.reads, 1) << "read while the target is on its way";
        if (comes)
            Renderer::Attach(target);
        else
            Renderer::ExpectTarget(false);
        worker.join();
        EXPECT_EQ(*picture.reads, 1);
        EXPECT_EQ(Renderer::preparedWaiting(), comes ? 1u : 0u);
        if (!comes) continue;
        // Drawn from what was made of that read (a copy posed in two halves at once), as a
        // frame made from nothing draws it.
        Sprite sprite = picture.sprite();
        SceneManager::Register("Menu", {nullptr, [&](Scene& s) {
                                            AddCamera(s);
                                            AddArt(s, "Picture", sprite, scale);
                                        }});
        SceneManager::LoadSceneNow("Menu");
        EXPECT_TRUE(Frame());
        EXPECT_EQ(*picture.reads, 1);
        EXPECT_EQ(Shown(), RenderedFresh());
    }
    Renderer::Attach(target);
}

// A window's first art, prepared on a worker while the target is on its way, is posed into a
// texture that the main thread lends as its first frames start, before any is drawn; the first
// frame takes it made and draws it as a frame made from nothing does.
TEST_F(SceneArtTest, AWindowsFirstArtIsPosedIntoATextureLentBeforeAFrameIsDrawn) {
    if (AsyncWork::backend() != AsyncBackend::Threads) GTEST_SKIP() << "needs a worker thread";
    AsyncWork::SetDeterministic(false);  // as in a window
    Renderer::Attach(nullptr);
    Renderer::ExpectTarget(true);
    Picture picture;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        Renderer::Prepare(picture.sprite(), {3, 3}, kOrtho);
        done = true;
    });
    for (int i = 0; i < 2000 && *picture.reads == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    Renderer::Attach(target);
    while (!done) {
        Renderer::LendAhead();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    worker.join();
    EXPECT_EQ(Renderer::preparedWaiting(), 1u);
    Sprite sprite = picture.sprite();
    SceneManager::Register("Menu", {nullptr, [&](Scene& s) {
                                        AddCamera(s);
                                        AddArt(s, "Picture", sprite, {3, 3});
                                    }});
    SceneManager::LoadSceneNow("Menu");
    EXPECT_TRUE(Frame());
    EXPECT_EQ(Renderer::preparedWaiting(), 0u);
    EXPECT_EQ(*picture.reads, 1) << "drawn from the copy made ahead";
    EXPECT_EQ(Shown(), RenderedFresh());
    AsyncWork::SetDeterministic(true);
}

// The next frame drawn waits for the job it is told to (however late its art), once it is
// known to draw, and takes all it made; a frame that draws nothing new waits for nothing.
TEST_F(SceneArtTest, TheNextFrameDrawnWaitsForTheJobItIsToldOf) {
    if (AsyncWork::backend() != AsyncBackend::Threads) GTEST_SKIP() << "needs a worker thread";
    AsyncWork::SetDeterministic(false);  // as in a window: frames do not settle the job
    SceneManager::Register("Menu", {nullptr, [](Scene& s) { AddCamera(s); }});
    SceneManager::LoadSceneNow("Menu");
    EXPECT_TRUE(Frame());
    Picture picture;
    std::atomic<bool> go{false};
    std::shared_ptr<AsyncJob> job = AsyncJob::Run([&] {
        while (!go)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        Renderer::Prepare(picture.sprite(), {3, 3}, kOrtho);
    });
    Renderer::DrawAfter(job);
    EXPECT_FALSE(Frame());  // unchanged: the job is not waited for
    EXPECT_FALSE(job->isDone());
    go = true;
    AddArt(Runtime::Get().activeScene(), "Picture", picture.sprite(), {3, 3});
    EXPECT_TRUE(Frame());
    EXPECT_TRUE(job->isDone());
    EXPECT_EQ(Renderer::preparedWaiting(), 0u);
    EXPECT_EQ(*picture.reads, 1) << "drawn from the copy made ahead";
    EXPECT_EQ(Shown(), RenderedFresh());
    AsyncWork::SetDeterministic(true);
}

// While the first frame waits for its art, the overlay's scaled sprites (the UI's) are posed
// on threads of their own from its list, each image read once for all its quads: the frame
// takes them made, the same pixels as a frame drawn from nothing.
TEST_F(SceneArtTest, TheFirstFramesOverlaySpritesArePosedOffTheMainThread) {
    if (AsyncWork::backend() != AsyncBackend::Threads) GTEST_SKIP() << "needs a worker thread";
    AsyncWork::SetDeterministic(false);
    SceneManager::Register("Menu", {nullptr, [](Scene& s) { AddCamera(s); }});
    SceneManager::LoadSceneNow("Menu");
    Picture panel, icon;
    const std::thread::id main = std::this_thread::get_id();
    std::atomic<int> onMain{0};
    for (Picture* p : {&panel, &icon})
        p->image->source = [read = p->image->source, main, &onMain](Bitmap& into) {
            if (std::this_thread::get_id() == main) ++onMain;
            return read(into);
        };
    const int pass = Renderer::AddOverlayPass([&](DrawList& list) {
        auto quad = [&](const Picture& p, float x, float y, float w, float h, Color32 c) {
            const DrawVertex q[4] = {{{x, y}, c, {0, 0}},
                                     {{x + w, y}, c, {1, 0}},
                                     {{x + w, y + h}, c, {1, 1}},
                                     {{x, y + h}, c, {0, 1}}};
            list.AddQuad(p.image, kUiLayer, 0, q);
        };
        const Color32 white{255, 255, 255, 255}, faded{200, 220, 255, 160};
        quad(panel, 10.5f, 20.25f, 201.5f, 66.75f, white);
        quad(panel, 10.5f, 120.25f, 201.5f, 66.75f, white);  // the same copy again
        quad(panel, 300, 400.5f, 45, 80.5f, faded);
        quad(icon, 120.75f, 600, 37.5f, 37.5f, white);
    });
    std::shared_ptr<AsyncJob> job = AsyncJob::Run([] {});
    Renderer::DrawAfter(job);
    EXPECT_TRUE(Frame());
    EXPECT_EQ(*panel.reads, 1) << "one read for all of the panel's quads";
    EXPECT_EQ(*icon.reads, 1);
    EXPECT_EQ(onMain, 0) << "posed on the main thread";
    EXPECT_EQ(Shown(), RenderedFresh());
    EXPECT_FALSE(Frame());  // nothing changed
    Renderer::RemoveOverlayPass(pass);
    AsyncWork::SetDeterministic(true);
}

// Art made for a target that has gone since is never handed to the next one; with no target
// (headless) nothing is made at all; art whose pixels cannot be had is not queued.
TEST_F(SceneArtTest, ArtIsMadeOnlyForTheTargetAttached) {
    SceneManager::Register("Menu", {nullptr, [](Scene& s) { AddCamera(s); }});
    SceneManager::LoadSceneNow("Menu");
    Picture picture;
    Renderer::Prepare(picture.sprite(), {3, 3}, kOrtho);
    EXPECT_EQ(Renderer::preparedWaiting(), 1u);
    Renderer::Attach(nullptr);
    EXPECT_EQ(Renderer::preparedWaiting(), 0u);
    Renderer::Prepare(picture.sprite(), {3, 3}, kOrtho);
    EXPECT_EQ(Renderer::preparedWaiting(), 0u);
    EXPECT_EQ(*picture.reads, 1);

    Renderer::Attach(target);
    Picture broken;
    broken.image->source = [](Bitmap&) { return false; };
    Renderer::Prepare(broken.sprite(), {3, 3}, kOrtho);
    Renderer::Prepare(broken.sprite(), {1, 1}, kOrtho);
    Renderer::Prepare(picture.sprite(), {-1, 1}, kOrtho);  // mirrored: not drawn upright so
    EXPECT_EQ(Renderer::preparedWaiting(), 0u);

    // An image gone before the target takes its copy leaves nothing behind.
    {
        Picture shortLived;
        Renderer::Prepare(shortLived.sprite(), {3, 3}, kOrtho);
    }
    EXPECT_EQ(Renderer::preparedWaiting(), 1u);
    Frame();
    EXPECT_EQ(Renderer::preparedWaiting(), 0u);
    EXPECT_EQ(Renderer::textureCount(), 0u);
}

// A copy made ahead outlives the budget that the scene still loading spends on its own copies,
// until the next scene's first frame: then it goes unless that frame drew it.
TEST(PosedAheadTest, ACopyMadeAheadIsKeptBeyondTheBudgetUntilReleased) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(r, nullptr);
    {
        PosedImageCache cache(r, /*budget=*/1);
        auto image = std::make_shared<const Bitmap>(8, 8, Color32{10, 20, 30, 255});
        auto quad = [](float size) {
            const Color32 w{255, 255, 255, 255};
            return std::vector<DrawVertex>{{{0, 0}, w, {0, 0}},
                                           {{size, 0}, w, {1, 0}},
                                           {{size, size}, w, {1, 1}},
                                           {{0, size}, w, {0, 1}}};
        };
        PosedImageCache::Prepared ahead;
        ASSERT_TRUE(
            PosedImageCache::PoseAhead(image, quad(20).data(), PosedImageCache::kRgba32, ahead));
        ASSERT_TRUE(cache.Adopt(std::move(ahead)));
        EXPECT_EQ(cache.bytes(), 20u * 20 * 4);
        PosedImageCache::Placed placed;
        for (float size = 21; size < 26; ++size) {
            ASSERT_TRUE(cache.Get(image, quad(size).data(), placed));
            cache.EndFrame();  // each frame's copy goes over the budget
        }
        EXPECT_EQ(cache.size(), 2u);  // the copy made ahead, and the last frame's
        ASSERT_TRUE(cache.Get(image, quad(20).data(), placed));
        EXPECT_EQ(placed.w, 20);
        cache.ReleaseUndrawn();
        EXPECT_EQ(cache.size(), 1u);
        cache.EndFrame();
        cache.ReleaseUndrawn();  // nothing drawn: everything goes
        EXPECT_EQ(cache.size(), 0u);
        EXPECT_EQ(cache.bytes(), 0u);

        // Posed in another format than the cache's, a copy is refused.
        ASSERT_TRUE(
            PosedImageCache::PoseAhead(image, quad(20).data(), SDL_PIXELFORMAT_ARGB8888, ahead));
        EXPECT_FALSE(cache.Adopt(std::move(ahead)));
    }
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(surface);
}

}  // namespace
}  // namespace sv
