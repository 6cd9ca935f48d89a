// Rendering cost: 2,000 sprites (shared procedural images, some turned) drawn by SDL's software
// renderer off-screen at 540 x 960, the path a headless screenshot takes, and the draw-list
// build on its own.

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/render/camera.h"
#include "platform/render/renderer.h"

// Counts the program's own heap allocations (SDL's C allocations are not seen), so the
// benchmark can report allocations per frame once warmed up.
std::atomic<long> g_allocations{0};

void* operator new(std::size_t n) {
    ++g_allocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
// GCC pairs the replaced new's malloc with this free and takes them for mismatched.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
#pragma GCC diagnostic pop

namespace {

using namespace sv;

std::shared_ptr<const Bitmap> Disc(int size, Color32 c) {
    auto b = std::make_shared<Bitmap>(size, size);
    const float r = size * 0.5f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float d = std::hypot(x + 0.5f - r, y + 0.5f - r);
            float a = std::clamp(r - d, 0.0f, 1.0f);
            b->at(x, y) = {c.r, c.g, c.b, static_cast<uint8_t>(a * c.a)};
        }
    return b;
}

// `background`: an opaque image filling the view behind the sprites, as the game's is.
void BuildScene(int count, bool turned = true, bool background = false) {
    Runtime::Reset();
    Screen::SetSize(540, 960);
    GameObject& cam = GameObject::Create("Main Camera");
    cam.setTag("MainCamera");
    cam.AddComponent<Camera>();
    std::vector<std::shared_ptr<const Bitmap>> images;
    for (int i = 0; i < 8; ++i)
        images.push_back(Disc(16 + 8 * i, {uint8_t(60 + 24 * i), 200, uint8_t(255 - 24 * i), 255}));
    if (background) {
        auto sky = std::make_shared<Bitmap>(360, 640);
        for (int y = 0; y < sky->height; ++y)
            for (int x = 0; x < sky->width; ++x)
                sky->at(x, y) = {uint8_t(x * 255 / 360), uint8_t(y * 255 / 640), 160, 255};
        Sprite s;
        s.image = sky;
        s.pixelsPerUnit = 50;  // 7.2 x 12.8 units: the whole view
        GameObject::Create("background").AddComponent<SpriteRenderer>(s).sortingOrder = -1;
    }
    for (int i = 0; i < count; ++i) {
        GameObject& go = GameObject::Create("s");
        // A fixed scatter over the view (±3.6 x ±6.4 units).
        go.transform().setPosition(
            {std::fmod(i * 0.737f, 7.2f) - 3.6f, std::fmod(i * 1.913f, 12.8f) - 6.4f, 0});
        if (turned && i % 3 == 0) go.transform().setEulerAngles({0, 0, float(i % 360)});
        if (turned && i % 7 == 0) go.transform().setEulerAngles({0, float(i % 180), 0});
        Sprite s;
        s.image = images[i % images.size()];
        auto& sr = go.AddComponent<SpriteRenderer>(s);
        sr.sortingOrder = i % 4;
    }
}

struct OffScreen {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 540, 960, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    OffScreen() { Renderer::Attach(renderer); }
    ~OffScreen() {
        Renderer::Attach(nullptr);
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
};

// Second argument 1: about 40% of the sprites turned (about z or y), 0: all upright; 2: turned
// as with 1, over an opaque background.
void BM_SoftwareFrame(benchmark::State& state) {
    BuildScene(static_cast<int>(state.range(0)), state.range(1) != 0, state.range(1) == 2);
    OffScreen target;
    Renderer::RenderFrame();  // warm up: textures and buffers
    const long before = g_allocations;
    for (auto _ : state) {
        Renderer::RenderFrame();
        SDL_RenderFlush(target.renderer);  // the software renderer rasterises here
    }
    state.counters["allocs/frame"] =
        static_cast<double>(g_allocations - before) / static_cast<double>(state.iterations());
    Runtime::Reset();
}
BENCHMARK(BM_SoftwareFrame)
    ->Args({2000, 1})
    ->Args({2000, 0})
    ->Args({2000, 2})
    ->Unit(benchmark::kMillisecond);

// The turned sprites keep turning, a little every frame, so their poses are new each frame.
void BM_SoftwareFrameSpinning(benchmark::State& state) {
    BuildScene(static_cast<int>(state.range(0)));
    OffScreen target;
    std::vector<Transform*> turned;
    for (const SpriteRenderer* sr : SpriteRenderer::enabledRenderers())
        if (sr->transform().eulerAngles().z != 0) turned.push_back(&sr->gameObject().transform());
    Renderer::RenderFrame();
    const long before = g_allocations;
    for (auto _ : state) {
        for (Transform* t : turned)
            t->setEulerAngles({0, 0, t->eulerAngles().z + 0.7f});
        Renderer::RenderFrame();
        SDL_RenderFlush(target.renderer);
    }
    state.counters["allocs/frame"] =
        static_cast<double>(g_allocations - before) / static_cast<double>(state.iterations());
    Runtime::Reset();
}
BENCHMARK(BM_SoftwareFrameSpinning)->Arg(2000)->Unit(benchmark::kMillisecond);

// The bare reference: the same quads handed to SDL_RenderGeometry, one call per batch of one
// image, from textures made once, with no engine in between (the plain path SDL offers).
void BM_BareGeometry(benchmark::State& state) {
    BuildScene(static_cast<int>(state.range(0)), state.range(1) != 0, state.range(1) == 2);
    DrawList list;
    Renderer::BuildDrawList(list);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 540, 960, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    std::vector<SDL_Vertex> vertices;
    for (const DrawVertex& v : list.vertices)
        vertices.push_back({{v.position.x, v.position.y},
                            {v.color.r, v.color.g, v.color.b, v.color.a},
                            {v.uv.x, v.uv.y}});
    std::vector<SDL_Texture*> textures;
    for (const DrawBatch& b : list.batches) {
        SDL_Texture* t = nullptr;
        if (b.image) {
            t = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                  b.image->width, b.image->height);
            SDL_UpdateTexture(t, nullptr, b.image->pixels.data(), b.image->width * 4);
            SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        }
        textures.push_back(t);
    }
    for (auto _ : state) {
        SDL_RenderClear(renderer);
        for (size_t i = 0; i < list.batches.size(); ++i) {
            const DrawBatch& b = list.batches[i];
            SDL_RenderGeometry(renderer, textures[i], vertices.data(),
                               static_cast<int>(vertices.size()),
                               list.indices.data() + b.firstIndex, static_cast<int>(b.indexCount));
        }
        SDL_RenderFlush(renderer);
    }
    for (SDL_Texture* t : textures)
        if (t) SDL_DestroyTexture(t);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
    Runtime::Reset();
}
BENCHMARK(BM_BareGeometry)
    ->Args({2000, 1})
    ->Args({2000, 0})
    ->Args({2000, 2})
    ->Unit(benchmark::kMillisecond);

void BM_BuildDrawList(benchmark::State& state) {
    BuildScene(static_cast<int>(state.range(0)));
    DrawList list;
    for (auto _ : state) {
        Renderer::BuildDrawList(list);
        benchmark::DoNotOptimize(list.vertices.data());
    }
    Runtime::Reset();
}
BENCHMARK(BM_BuildDrawList)->Arg(2000)->Unit(benchmark::kMicrosecond);

// A screenshot: a fresh off-screen surface, renderer and texture uploads each time.
void BM_OffScreenScreenshotFrame(benchmark::State& state) {
    BuildScene(static_cast<int>(state.range(0)));
    Bitmap frame;
    for (auto _ : state)
        benchmark::DoNotOptimize(Renderer::RenderToBitmap(frame));
    Runtime::Reset();
}
BENCHMARK(BM_OffScreenScreenshotFrame)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    Log::SetStderr(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
