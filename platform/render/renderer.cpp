#include "platform/render/renderer.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/core/async.h"
#include "platform/core/caches.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_manager.h"
#include "platform/render/browser_images.h"
#include "platform/render/camera.h"
#include "platform/render/png.h"
#include "platform/render/posed_cache.h"
#include "platform/render/run_batcher.h"
#include "platform/render/software_path.h"
#include "platform/render/surface_blit.h"
#include "platform/render/texture_cache.h"

namespace sv {
namespace {

// Larger than any phone screen; guards the off-screen surface against a nonsense size.
constexpr int kMaxFrameSide = 16384;

// Art made ahead for the next scene by its preparation (any thread), waiting for the main
// thread to hand it to the target.
struct AheadBox {
    std::mutex mutex;
    std::condition_variable taken;  // the main thread took what was waiting, or a target came
    std::thread::id mainThread;     // the one that attaches and draws
    bool expecting = false;         // a target is on its way (ExpectTarget)
    // What the preparation needs to know of the target, as the main thread last saw it.
    struct Target {
        uint64_t attachment = 0;  // 0: none attached
        bool software = false;
        uint32_t format = 0;  // the posed copies' format
        int viewWidth = 0, viewHeight = 0;
        // The large copies it holds (a background the scene before showed too): a preparation
        // keeps those rather than posing them again beside them.
        std::vector<PosedImageCache::Held> held;
    } target;
    struct Item {
        uint64_t attachment = 0;
        std::shared_ptr<const Bitmap> image;  // a texture to upload (with `pixels` if read here)
        Bitmap pixels;
        bool decoded = false;  // the browser decoded `image`: its texture is filled from that
        PosedImageCache::Prepared posed;  // or a posed copy
    };
    std::deque<Item> items;
    // A texture lent to a worker to pose a copy straight into (PosedImageCache::LendCanvas):
    // asked for at its size, made and locked by the main thread at a frame's start, posed into
    // on the worker and handed back among `items`. Only the main thread calls SDL; a target is
    // not let go while a worker writes into one of its textures.
    enum class Lend { kNone, kAsked, kLent, kPosing, kRefused } lend = Lend::kNone;
    int lendWidth = 0, lendHeight = 0;
    PosedImageCache::Canvas lent;
};

struct State {
    SDL_Renderer* target = nullptr;
    uint64_t attachments = 0;
    bool software = false;
    std::unique_ptr<TextureCache> cache;
    std::unique_ptr<PosedImageCache> posed;  // software targets only
    uint32_t posedFormat = 0;
    uint64_t publishedLarge = ~uint64_t{0};  // posed->largeChanges() as Publish last listed them
    std::vector<std::pair<int, Renderer::OverlayPass>> passes;
    int nextPassId = 1;
    DrawList frame;
    // The list built before `frame` (its storage reused; it holds the images it drew, so none
    // of them can be freed and its address taken by another while they are compared).
    DrawList previous;
    // What else the last frame drawn was drawn with; `shown` false when it must be drawn again
    // whatever the list (nothing drawn yet, an image changed in place, the window exposed).
    struct Shown {
        bool valid = false;
        Color32 clear;
        ScreenRect view;
        int width = 0, height = 0;
    } shown;
    // Reused every frame so drawing allocates nothing once warmed up.
    std::vector<uint32_t> order;
    RunBatcher runs;
    // What Prepare made for the target, as a frame's start hands it over.
    AheadBox ahead;
    // The image Prepare reads a band a slice on the main loop, and what is in so far.
    struct Banded {
        std::shared_ptr<const Bitmap> image;
        uint64_t attachment = 0;
        std::unique_ptr<Bitmap::BandRead> read;
        Bitmap pixels;
    } banded;
    std::weak_ptr<AsyncJob> drawAfter;  // the next frame drawn waits for it
    // The scene the last frame was built for (its address and SceneManager's count of
    // switches, which a new scene at a gone one's address still changes).
    const Scene* scene = nullptr;
    uint64_t sceneSwitches = 0;
    bool held = false;      // the last frame was a new scene's first, not drawn
    bool newScene = false;  // no frame drawn since the scene changed
    bool covered = false;   // the last frame's list covered its lower layers
    // The window's surface as last checked to be what its software renderer draws into (a
    // pixel written there read back through the renderer), and whether it was.
    SDL_Surface* checkedSurface = nullptr;
    bool surfaceShared = false;
};

State& S();

// Drops what waits to be taken (mutex held, main thread): a texture lent and posed into goes
// with it.
void DropItems(AheadBox& box) {
    for (AheadBox::Item& item : box.items)
        PosedImageCache::Unlend(std::exchange(item.posed.texture, nullptr));
    box.items.clear();
}

// Low memory: every texture and posed copy goes (and what waits to become one); the next frame
// uploads what it draws again.
size_t ReleaseTextures() {
    State& st = S();
    size_t n = 0;
    if (st.cache) n += st.cache->size(), st.cache->Clear();
    if (st.posed) n += st.posed->size(), st.posed->Clear();
    {
        std::lock_guard lock(st.ahead.mutex);
        n += st.ahead.items.size();
        DropItems(st.ahead);
    }
    st.ahead.taken.notify_all();
    return n;
}

// Makes the texture a worker asked to pose into (main thread, at a frame's start).
void Lend(State& st) {
    {
        std::lock_guard lock(st.ahead.mutex);
        AheadBox& box = st.ahead;
        if (box.lend != AheadBox::Lend::kAsked) return;
        box.lent = st.posed ? st.posed->LendCanvas(box.lendWidth, box.lendHeight)
                            : PosedImageCache::Canvas{};
        box.lend = box.lent.texture ? AheadBox::Lend::kLent : AheadBox::Lend::kRefused;
    }
    st.ahead.taken.notify_all();
}

// What the target takes of the prepared art at the start of a frame: everything waiting, but
// once this much time is spent the rest waits for the next frame (a browser uploads a large
// texture in milliseconds).
constexpr double kAdoptSeconds = 0.004;
#if SV_THREADS
// How long a worker's Prepare waits for the main thread to take what it made before (a window
// hidden draws no frames; the load goes on then).
constexpr std::chrono::milliseconds kPrepareWait{250};
// How long it waits for a target on its way (a display that takes longer to set up leaves the
// first frame to make the art itself).
constexpr std::chrono::seconds kTargetWait{10};
#endif

void TakePrepared(State& st, bool all = false) {
    Lend(st);
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    while (true) {
        AheadBox::Item item;
        {
            std::lock_guard lock(st.ahead.mutex);
            if (st.ahead.items.empty()) return;
            item = std::move(st.ahead.items.front());
            st.ahead.items.pop_front();
        }
        st.ahead.taken.notify_all();
        // Made for a target since detached (which dropped any texture of its own first).
        if (item.attachment != st.attachments) continue;
        if (item.image) {
            SDL_Texture* made = item.decoded
                                    ? browser_images::Upload(st.target, item.image->file,
                                                             item.image->width, item.image->height)
                                    : nullptr;
            if (made)
                st.cache->Adopt(item.image, made);
            else
                st.cache->Adopt(item.image, item.pixels.complete() ? item.pixels : *item.image);
        } else if (st.posed)
            st.posed->Adopt(std::move(item.posed));
        else
            PosedImageCache::Unlend(item.posed.texture);
        if (!all && std::chrono::duration<double>(Clock::now() - start).count() >= kAdoptSeconds)
            return;
    }
}

#if SV_THREADS
// Asks the main thread for a texture of `width` x `height` to pose a copy into (a worker's
// Prepare, its target attached), waiting for it a while at most; none when it cannot be had.
PosedImageCache::Canvas Borrow(AheadBox& box, uint64_t attachment, int width, int height) {
    std::unique_lock lock(box.mutex);
    if (box.lend != AheadBox::Lend::kNone || box.target.attachment != attachment) return {};
    box.lend = AheadBox::Lend::kAsked;
    box.lendWidth = width, box.lendHeight = height;
    box.taken.notify_all();  // a main thread waiting for this worker's job (DrawAfter) lends it
    box.taken.wait_for(lock, kPrepareWait, [&] { return box.lend != AheadBox::Lend::kAsked; });
    if (box.lend == AheadBox::Lend::kLent) {
        box.lend = AheadBox::Lend::kPosing;
        return box.lent;
    }
    box.lend = AheadBox::Lend::kNone;  // refused, or not made in time
    return {};
}

// The copies of the overlay's images (the UI's sprites) that a frame poses: posed on threads
// of their own from the frame's list, while the first frame waits for the art made ahead of
// it, rather than one by one on the main thread as it draws. Each image is read once, for all
// of its quads (a panel's slices); the copies are the same pixels (PoseAhead poses as Get).
class OverlayPoses {
  public:
    OverlayPoses(const DrawList& list, const PosedImageCache& cache, uint32_t format)
        : format_(format) {
        for (const DrawBatch& b : list.batches) {
            if (!b.image || b.layer < kUiLayer || b.layer < list.coveredBelow ||
                b.indexCount == 0 || b.indexCount % 6 != 0)
                continue;
            const int* idx = list.indices.data() + b.firstIndex;
            for (uint32_t i = 0; i < b.indexCount; i += 6) {
                Quad q;
                if (SoftwarePath::PosedQuad(list, b, idx + i, q.corners) &&
                    !cache.Holds(b.image, q.corners))
                    Add(b.image, q);
            }
        }
        if (groups_.empty()) return;
        // The largest first, so that no thread is left with one at the end.
        std::sort(groups_.begin(), groups_.end(),
                  [](const Group& a, const Group& b) { return a.area > b.area; });
        const size_t threads = std::min<size_t>(groups_.size(), PosedImageCache::kPoseParts);
        for (size_t k = 0; k < threads; ++k) {
            try {
                threads_.emplace_back([this] { Run(); });
            } catch (const std::system_error&) {
                break;  // the rest are posed as the frame draws
            }
        }
    }
    OverlayPoses(const OverlayPoses&) = delete;
    OverlayPoses& operator=(const OverlayPoses&) = delete;
    ~OverlayPoses() { Join(); }

    // Waits for the copies and hands them to `cache`.
    void AdoptInto(PosedImageCache& cache) {
        Join();
        for (Group& g : groups_)
            for (PosedImageCache::Prepared& p : g.posed)
                cache.Adopt(std::move(p));
    }

  private:
    struct Quad {
        DrawVertex corners[4];
    };
    struct Group {
        std::shared_ptr<const Bitmap> image;
        std::vector<Quad> quads;
        std::vector<PosedImageCache::Prepared> posed;
        float area = 0;
    };
    static bool SameShape(const Quad& a, const Quad& b) {
        for (int k = 0; k < 4; ++k) {
            const Vec2 da = a.corners[k].position - a.corners[0].position;
            const Vec2 db = b.corners[k].position - b.corners[0].position;
            if (std::fabs(da.x - db.x) > 1e-3f || std::fabs(da.y - db.y) > 1e-3f ||
                a.corners[k].uv.x != b.corners[k].uv.x || a.corners[k].uv.y != b.corners[k].uv.y ||
                !(a.corners[k].color == b.corners[k].color))
                return false;
        }
        return true;
    }
    void Add(const std::shared_ptr<const Bitmap>& image, const Quad& q) {
        auto g = std::find_if(groups_.begin(), groups_.end(),
                              [&](const Group& x) { return x.image == image; });
        if (g == groups_.end()) g = groups_.insert(groups_.end(), Group{image, {}, {}, 0});
        if (std::any_of(g->quads.begin(), g->quads.end(),
                        [&](const Quad& x) { return SameShape(x, q); }))
            return;  // the same copy, elsewhere
        const Vec2 ex = q.corners[1].position - q.corners[0].position;
        const Vec2 ey = q.corners[3].position - q.corners[0].position;
        g->area += std::fabs(ex.x * ey.y - ex.y * ey.x);
        g->quads.push_back(q);
    }
    void Run() {
        for (size_t k; (k = next_.fetch_add(1)) < groups_.size();) {
            Group& g = groups_[k];
            Bitmap scratch;
            const Bitmap* pixels = g.image->Read(scratch);
            if (!pixels) continue;  // the draw tries, and logs, as before
            for (const Quad& q : g.quads) {
                PosedImageCache::Prepared p;
                if (PosedImageCache::PoseAhead(g.image, q.corners, format_, p, pixels))
                    g.posed.push_back(std::move(p));
            }
        }
    }
    void Join() {
        for (std::thread& t : threads_)
            t.join();
        threads_.clear();
    }

    uint32_t format_;
    std::vector<Group> groups_;
    std::atomic<size_t> next_{0};
    std::vector<std::thread> threads_;
};
#endif

// What the preparation reads of the target; main thread, whenever it may have changed.
void Publish(State& st) {
    std::lock_guard lock(st.ahead.mutex);
    AheadBox::Target& t = st.ahead.target;
    t.attachment = st.target ? st.attachments : 0;
    t.software = st.posed != nullptr;
    t.format = st.posedFormat;
    t.viewWidth = Screen::width(), t.viewHeight = Screen::height();
    const uint64_t large = st.posed ? st.posed->largeChanges() : ~uint64_t{0};
    if (large != st.publishedLarge) {
        st.publishedLarge = large;
        if (st.posed)
            st.posed->LargeCopies(t.held);
        else
            t.held.clear();
    }
}

// Never destroyed: textures must not outlive their SDL renderer at process exit.
State& S() {
    static State* s = [] {
        Caches::Register("textures", ReleaseTextures);
        return new State;
    }();
    return *s;
}

void AddSprites(DrawList& out) {
    const Camera* cam = Camera::main();
    if (!cam) return;
    const float screenW = static_cast<float>(Screen::width());
    const float screenH = static_cast<float>(Screen::height());
    for (const SpriteRenderer* sr : SpriteRenderer::enabledRenderers()) {
        const Sprite& sp = sr->sprite;
        const int rw = sp.regionWidth(), rh = sp.regionHeight();
        if (!sp.image || rw <= 0 || rh <= 0 || sp.pixelsPerUnit <= 0) continue;
        const Color32 color = sr->color.ToColor32();
        if (color.a == 0) continue;

        const Vec2 size = sp.worldSize();
        const float left = -sp.pivot.x * size.x, right = (1 - sp.pivot.x) * size.x;
        const float bottom = -sp.pivot.y * size.y, top = (1 - sp.pivot.y) * size.y;
        const Vec3 corners[4] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};

        const float iw = static_cast<float>(sp.image->width);
        const float ih = static_cast<float>(sp.image->height);
        float u0 = sp.x / iw, u1 = (sp.x + rw) / iw;
        float v0 = sp.y / ih, v1 = (sp.y + rh) / ih;  // v0: the region's top row
        if (sr->flipX) std::swap(u0, u1);
        if (sr->flipY) std::swap(v0, v1);
        const Vec2 uvs[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};

        const Transform::Pose pose = sr->transform().pose();
        DrawVertex quad[4];
        float minX = 1e30f, maxX = -1e30f, minY = 1e30f, maxY = -1e30f;
        for (int i = 0; i < 4; ++i) {
            // The full 3D pose, projected orthographically (z dropped): a turn about y narrows.
            const Vec3 s = cam->WorldToScreenPoint(pose.TransformPoint(corners[i]));
            quad[i] = {{s.x, screenH - s.y}, color, uvs[i]};
            minX = std::min(minX, s.x), maxX = std::max(maxX, s.x);
            minY = std::min(minY, s.y), maxY = std::max(maxY, s.y);
        }
        if (maxX < 0 || minX > screenW || maxY < 0 || minY > screenH) continue;
        out.AddQuad(sp.image, kWorldLayer, sr->sortingOrder, quad);
    }
}

// The 32-bit format with alpha whose colour channels lie where `format`'s do (a window's
// XRGB8888 is ARGB8888 with its alpha unused): blitted from that into the window, a pixel keeps
// its place and only blends. Unknown for any other kind of format.
Uint32 WithAlpha(Uint32 format) {
    switch (format) {
        case SDL_PIXELFORMAT_RGB888:
        case SDL_PIXELFORMAT_ARGB8888:
            return SDL_PIXELFORMAT_ARGB8888;
        case SDL_PIXELFORMAT_BGR888:
        case SDL_PIXELFORMAT_ABGR8888:
            return SDL_PIXELFORMAT_ABGR8888;
        case SDL_PIXELFORMAT_RGBX8888:
        case SDL_PIXELFORMAT_RGBA8888:
            return SDL_PIXELFORMAT_RGBA8888;
        case SDL_PIXELFORMAT_BGRX8888:
        case SDL_PIXELFORMAT_BGRA8888:
            return SDL_PIXELFORMAT_BGRA8888;
        default:
            return SDL_PIXELFORMAT_UNKNOWN;
    }
}

Color ClearColor() {
    const Camera* cam = Camera::main();
    return cam ? cam->backgroundColor : Color::Black();
}

// Clears the target (the whole window) and points drawing at the view inside it: the bars
// outside the view black, the view in `clear` unless what is drawn first covers it
// (`covered`). Draw-list coordinates are the view's.
void ClearTarget(SDL_Renderer* r, Color clear, bool covered) {
    const ScreenRect v = Screen::view();
    const SDL_Rect view{v.x, Screen::windowHeight() - v.y - v.height, v.width, v.height};
    const bool bars = v.width != Screen::windowWidth() || v.height != Screen::windowHeight();
    const Color32 c = clear.ToColor32();
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
    SDL_RenderSetViewport(r, nullptr);
    if (covered) {
        // Only the bars need black: a clear of the whole window costs as much as the view's
        // copy over it.
        if (bars) {
            const int ww = Screen::windowWidth(), wh = Screen::windowHeight();
            const int right = view.x + view.w, bottom = view.y + view.h;
            const SDL_Rect around[4] = {{0, 0, ww, view.y},
                                        {0, bottom, ww, wh - bottom},
                                        {0, view.y, view.x, view.h},
                                        {right, view.y, ww - right, view.h}};
            // Only those with an area: SDL's software renderer fills an empty one a pixel wide.
            SDL_Rect bar[4];
            int n = 0;
            for (const SDL_Rect& a : around)
                if (a.w > 0 && a.h > 0) bar[n++] = a;
            SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
            SDL_RenderFillRects(r, bar, n);
        }
        SDL_RenderSetViewport(r, &view);
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
        return;
    }
    if (bars)
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    else
        SDL_SetRenderDrawColor(r, c.r, c.g, c.b, c.a);
    SDL_RenderClear(r);               // the whole target, whatever the viewport
    SDL_RenderSetViewport(r, &view);  // also clips: nothing drawn spills into the bars
    if (bars && !covered) {
        const SDL_Rect inside{0, 0, v.width, v.height};
        SDL_SetRenderDrawColor(r, c.r, c.g, c.b, c.a);
        SDL_RenderFillRect(r, &inside);
    }
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
}

// `surface`'s pixels for the software path to draw its posed copies into, the view its clip, as
// ClearTarget points SDL's drawing at it; false when they cannot be drawn into directly.
bool DirectTarget(SDL_Surface* surface, uint32_t posedFormat, SoftwarePath::Direct& out) {
    if (!surface || surface->format->BytesPerPixel != 4 || SDL_MUSTLOCK(surface) ||
        surface->pitch % 4 != 0)
        return false;
    const ScreenRect v = Screen::view();
    out.pixels = {static_cast<uint32_t*>(surface->pixels),
                  surface->w,
                  surface->h,
                  surface->pitch / 4,
                  {v.x, Screen::windowHeight() - v.y - v.height, v.width, v.height},
                  surface->format->format};
    out.blendFormat =
        surface_blit::BlendsAsSdl(posedFormat, surface->format->format) ? posedFormat : 0;
    // The textures are made in the posed copies' format too.
    out.triangles = surface_blit::TrianglesAsSdl(posedFormat, surface->format->format);
    out.tinted = surface_blit::TintedAsSdl(posedFormat, surface->format->format);
    return true;
}

// The window's pixels, where its software renderer draws them: SDL's draws into the window's
// surface, which a pixel written there and read back through the renderer confirms (once per
// surface: a resize makes a new one). The viewport is the whole window between frames.
SDL_Surface* WindowPixels(State& st) {
    SDL_Window* window = SDL_RenderGetWindow(st.target);
    SDL_Surface* s = window ? SDL_GetWindowSurface(window) : nullptr;
    if (!s || s->w <= 0 || s->h <= 0 || s->format->BytesPerPixel != 4 || SDL_MUSTLOCK(s))
        return nullptr;
    if (s != st.checkedSurface) {
        st.checkedSurface = s;
        SDL_RenderFlush(st.target);
        auto* first = static_cast<uint32_t*>(s->pixels);
        const uint32_t kept = *first;
        const uint32_t shown = s->format->Rmask | s->format->Gmask | s->format->Bmask;
        const uint32_t mark = kept ^ shown;
        *first = mark;
        uint32_t read = 0;
        const SDL_Rect one{0, 0, 1, 1};
        st.surfaceShared =
            SDL_RenderReadPixels(st.target, &one, s->format->format, &read, 4) == 0 &&
            ((read ^ mark) & shown) == 0;
        *first = kept;
    }
    return st.surfaceShared ? s : nullptr;
}

// The batch indices of `list` in (layer, order, insertion) order. The batch index breaks ties,
// so an unstable (allocation-free) sort keeps insertion order.
void SortBatches(const DrawList& list, std::vector<uint32_t>& order) {
    order.resize(list.batches.size());
    for (uint32_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        const DrawBatch &x = list.batches[a], &y = list.batches[b];
        if (x.layer != y.layer) return x.layer < y.layer;
        if (x.order != y.order) return x.order < y.order;
        return a < b;
    });
}

// Draws `list` in (layer, order, insertion) order, one SDL call per run of one image.
// `posed`: set for SDL's software renderer, whose batches of quads take the software path
// (software_path.h); other geometry goes to the run batcher as it is.
// `direct`: the target's pixels, where the software path may draw into them itself.
void Draw(SDL_Renderer* r, TextureCache& cache, const DrawList& list, Color clear,
          PosedImageCache* posed, const SoftwarePath::Direct* direct = nullptr) {
    State& st = S();
    SortBatches(list, st.order);
    const ScreenRect view = Screen::view();
    ClearTarget(r, clear,
                posed && SoftwarePath(r, *posed, st.runs, direct)
                             .CoversView(list, st.order, view.width, view.height));
    st.runs.Begin(r, cache);
    for (uint32_t bi : st.order) {
        const DrawBatch& b = list.batches[bi];
        if (b.indexCount == 0 || b.layer < list.coveredBelow) continue;
        if (posed && b.indexCount % 6 == 0) {
            SoftwarePath(r, *posed, st.runs, direct).DrawQuads(list, b);
        } else {
            st.runs.Use(b.image, 0);
            st.runs.Append(list.vertices.data(), list.indices.data() + b.firstIndex, b.indexCount);
        }
    }
    st.runs.Flush();
    // SDL maps each finger's position into the renderer's viewport as the event is queued
    // (its renderer event watch), which is between frames: a browser queues touches as they
    // come, a desktop at the next pump. Left on the view, the viewport would shift and stretch
    // every touch on a letterboxed screen by its bars; between frames it is the whole window,
    // as PointerEvents reads fingers.
    SDL_RenderSetViewport(r, nullptr);
}

}  // namespace

int Renderer::AddOverlayPass(OverlayPass pass) {
    State& st = S();
    const int id = st.nextPassId++;
    st.passes.emplace_back(id, std::move(pass));
    return id;
}

void Renderer::RemoveOverlayPass(int id) {
    std::erase_if(S().passes, [id](const auto& p) { return p.first == id; });
}

void Renderer::Attach(SDL_Renderer* target) {
    State& st = S();
    st.posed.reset();
    st.cache.reset();
    st.publishedLarge = ~uint64_t{1};  // listed again for the new cache
    st.frame.Clear();
    st.previous.Clear();
    st.shown.valid = false;
    st.scene = nullptr;  // a new target shows nothing yet: its first frame is drawn
    st.held = st.newScene = false;
    st.target = target;
    st.checkedSurface = nullptr;
    ++st.attachments;
    {
        std::unique_lock lock(st.ahead.mutex);
        AheadBox& box = st.ahead;
        // A worker posing into a texture of the target's finishes first (it hands the texture
        // back among the items); one lent but not yet taken up, or asked for, is refused.
        box.taken.wait(lock, [&] { return box.lend != AheadBox::Lend::kPosing; });
        if (box.lend == AheadBox::Lend::kLent) PosedImageCache::Unlend(box.lent.texture);
        if (box.lend != AheadBox::Lend::kNone) box.lend = AheadBox::Lend::kRefused;
        box.lent = {};
        DropItems(box);
        st.ahead.mainThread = std::this_thread::get_id();
        st.ahead.expecting = false;
    }
    if (target) {
        SDL_RendererInfo info;
        st.software =
            SDL_GetRendererInfo(target, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
        // SDL's software renderer draws fastest from the window's own format: its textures and
        // posed copies are made in it (a GPU takes RGBA32 as it is).
        SDL_Window* window = SDL_RenderGetWindow(target);
        const Uint32 own = window && st.software ? SDL_GetWindowPixelFormat(window)
                                                 : Uint32{SDL_PIXELFORMAT_UNKNOWN};
        const Uint32 format = WithAlpha(own);
        st.cache = std::make_unique<TextureCache>(target, format);
        st.posedFormat = format == SDL_PIXELFORMAT_UNKNOWN ? PosedImageCache::kRgba32 : format;
        if (st.software)
            st.posed = std::make_unique<PosedImageCache>(target, PosedImageCache::kDefaultBudget,
                                                         st.posedFormat, own);
    }
    Publish(st);
    st.ahead.taken.notify_all();
}

bool Renderer::attached() {
    return S().target != nullptr;
}

void Renderer::BuildDrawList(DrawList& out) {
    out.Clear();
    AddSprites(out);
    for (auto& [id, pass] : S().passes) {
        try {
            pass(out);
        } catch (const std::exception& e) {
            Log::Error(std::string("render: overlay pass failed: ") + e.what());
        }
    }
}

namespace {

bool SameVertices(const std::vector<DrawVertex>& a, const std::vector<DrawVertex>& b) {
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(DrawVertex)) == 0);
}

bool SameList(const DrawList& a, const DrawList& b) {
    if (a.coveredBelow != b.coveredBelow || a.batches.size() != b.batches.size() ||
        a.indices != b.indices || !SameVertices(a.vertices, b.vertices))
        return false;
    for (size_t i = 0; i < a.batches.size(); ++i) {
        const DrawBatch &x = a.batches[i], &y = b.batches[i];
        if (x.image != y.image || x.layer != y.layer || x.order != y.order ||
            x.firstIndex != y.firstIndex || x.indexCount != y.indexCount)
            return false;
    }
    return true;
}

}  // namespace

void Renderer::RenderFrame() {
    Render(false);
}

bool Renderer::RenderFrameIfChanged() {
    return Render(true);
}

void Renderer::Redraw() {
    S().shown.valid = false;
}

bool Renderer::Render(bool onlyIfChanged) {
    State& st = S();
    if (!st.target) return false;
    Publish(st);
    TakePrepared(st);
    const Scene* scene = &Runtime::Get().activeScene();
    const uint64_t switches = SceneManager::switches();
    const bool changed = st.scene && (scene != st.scene || switches != st.sceneSwitches);
    // The frame that builds a scene has not yet started its behaviours, so what they set at
    // Start (the panels they hide, the texts they fill in) still shows as built: the target
    // keeps the frame before, and the scene is first drawn once it has run a frame of its own.
    // (It also spares posing and uploading what nobody would see.) One frame at most.
    if (onlyIfChanged && changed && !st.held) {
        st.held = true;
        return false;
    }
    st.held = false;
    if (changed) st.newScene = true;
    st.scene = scene;
    st.sceneSwitches = switches;
    std::swap(st.frame, st.previous);
    BuildDrawList(st.frame);
    const State::Shown shown{true, ClearColor().ToColor32(), Screen::view(), Screen::windowWidth(),
                             Screen::windowHeight()};
    const bool same = st.shown.valid && shown.clear == st.shown.clear &&
                      shown.view.x == st.shown.view.x && shown.view.y == st.shown.view.y &&
                      shown.view.width == st.shown.view.width &&
                      shown.view.height == st.shown.view.height && shown.width == st.shown.width &&
                      shown.height == st.shown.height && SameList(st.frame, st.previous);
    // The target still holds that frame: nothing to draw, and no frame passes for the caches'
    // idle counts (a still picture keeps what it draws).
    if (onlyIfChanged && same) return false;
    if (const std::shared_ptr<AsyncJob> job = std::exchange(st.drawAfter, {}).lock()) {
#if SV_THREADS
        std::optional<OverlayPoses> overlay;
        if (st.posed) overlay.emplace(st.frame, *st.posed, st.posedFormat);
        // The job's Prepare on a worker may ask for a texture to pose into meanwhile.
        while (AsyncWork::backend() == AsyncBackend::Threads && !job->isDone()) {
            Lend(st);
            std::unique_lock lock(st.ahead.mutex);
            st.ahead.taken.wait_for(lock, std::chrono::milliseconds(1),
                                    [&] { return st.ahead.lend == AheadBox::Lend::kAsked; });
        }
#endif
        job->Wait();
        TakePrepared(st, true);
#if SV_THREADS
        if (overlay) overlay->AdoptInto(*st.posed);
#endif
    }
    st.shown = shown;
    // A full-screen advert coming (it hides the game) or going draws other images from this
    // frame on: what the last frame drew goes first, rather than kIdleFrames later beside the
    // new images, which this frame uploads and poses. A new scene's first frame keeps what it
    // draws again of the scene before, and what was made ahead for it; the rest goes once it
    // is drawn. (A new scene is made while the old one lives, so the two never share an
    // address.)
    const bool newScene = std::exchange(st.newScene, false);
    if (st.frame.covered() != st.covered && !newScene) {
        st.cache->ClearUnpinned();
        if (st.posed) st.posed->ClearUnpinned();
    }
    st.covered = st.frame.covered();
    SoftwarePath::Direct direct;
    const bool drawsDirect = st.posed && DirectTarget(WindowPixels(st), st.posedFormat, direct);
    Draw(st.target, *st.cache, st.frame, ClearColor(), st.posed.get(),
         drawsDirect ? &direct : nullptr);
    if (newScene) {
        st.cache->ReleaseUndrawn();
        if (st.posed) st.posed->ReleaseUndrawn();
    }
    st.cache->EndFrame();
    if (st.posed) st.posed->EndFrame();
    return true;
}

bool Renderer::RenderToBitmap(Bitmap& out) {
    // The whole window, bars and all, as the player sees it.
    const int w = Screen::windowWidth(), h = Screen::windowHeight();
    if (w <= 0 || h <= 0 || w > kMaxFrameSide || h > kMaxFrameSide) {
        Log::Error("render: cannot render a frame of " + std::to_string(w) + "x" +
                   std::to_string(h) + " pixels");
        return false;
    }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* soft = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    if (!soft) {
        Log::Error(std::string("render: cannot make an off-screen frame: ") + SDL_GetError());
        if (surface) SDL_FreeSurface(surface);
        return false;
    }
    {
        TextureCache cache(soft);
        PosedImageCache posed(soft);
        DrawList list;
        BuildDrawList(list);
        SoftwarePath::Direct direct;
        const bool drawsDirect = DirectTarget(surface, PosedImageCache::kRgba32, direct);
        Draw(soft, cache, list, ClearColor(), &posed, drawsDirect ? &direct : nullptr);
        SDL_RenderFlush(soft);
    }
    SDL_DestroyRenderer(soft);

    out = Bitmap(w, h);
    SDL_LockSurface(surface);
    const auto* src = static_cast<const uint8_t*>(surface->pixels);
    for (int y = 0; y < h; ++y)
        std::memcpy(&out.at(0, y), src + static_cast<size_t>(y) * surface->pitch,
                    static_cast<size_t>(w) * 4);
    SDL_UnlockSurface(surface);
    SDL_FreeSurface(surface);
    return true;
}

bool Renderer::Screenshot(const std::string& path) {
    Bitmap frame;
    return RenderToBitmap(frame) && WritePng(path, frame);
}

namespace {

// A main loop's share of an image read a band at a time: about 2.5 ms of a browser's main
// thread. Images of fewer than two bands are read whole.
constexpr long kBandPixels = 1L << 18;

// On the main loop, once a frame is on screen, a large image read on demand comes in a band
// a slice (Prepare's step runs again until it is in; the loading bar runs meanwhile), rather
// than in one step (a 720 x 1895 background: some 15 ms of a browser's main thread, one
// frame's). True with `out` whole once it is in, false while bands remain or where it is not
// read so (or the read failed: the caller then reads it whole).
bool ReadInBands(State& st, const std::shared_ptr<const Bitmap>& image, uint64_t attachment,
                 Bitmap& out, bool& more) {
    more = false;
    if (!AsyncJob::onMainLoop()) return false;  // a worker: the main thread's state is not its
    State::Banded& b = st.banded;
    const long pixels = static_cast<long>(image->width) * image->height;
    if (!st.scene || !image->bands || pixels < 2 * kBandPixels) {
        b = {};
        return false;
    }
    if (b.image != image || b.attachment != attachment || !b.read) {
        b = {image, attachment, image->bands(), Bitmap()};
        if (!b.read) {
            b = {};
            return false;
        }
    }
    if (!b.read->Read(b.pixels, static_cast<int>(std::max(1L, kBandPixels / image->width)))) {
        b = {};
        return false;
    }
    if (!b.read->done()) {
        more = true;
        AsyncJob::RunAgain();
        return false;
    }
    out = std::move(b.pixels);
    b = {};
    return true;
}

}  // namespace

void Renderer::Prepare(const Sprite& sprite, Vec2 scale, float orthographicSize) {
    State& st = S();
    const std::shared_ptr<const Bitmap>& image = sprite.image;
    AheadBox::Target t;
    // The pixels of an image read on demand, read whole while a target is still on its way (a
    // window's set-up of the display takes longer): once it comes, only the posing is left.
    Bitmap early;
#if SV_THREADS
    bool coming = false, worker = false;
    {
        std::lock_guard lock(st.ahead.mutex);
        worker = std::this_thread::get_id() != st.ahead.mainThread;
        coming = worker && st.ahead.expecting && st.ahead.target.attachment == 0;
    }
    if (coming && image && !image->complete() && image->width > 0 && image->height > 0 &&
        image->Read(early) != &early)
        early = Bitmap();
#endif
    {
        // A worker makes one piece at a time: the next waits (a while at most) until the main
        // thread has taken the last, so that two backgrounds' pixels are never held at once
        // beside their copies. The main thread itself (a load in slices) never waits.
        std::unique_lock lock(st.ahead.mutex);
#if SV_THREADS
        if (std::this_thread::get_id() != st.ahead.mainThread) {
            st.ahead.taken.wait_for(lock, kTargetWait, [&] {
                return !st.ahead.expecting || st.ahead.target.attachment != 0;
            });
            st.ahead.taken.wait_for(lock, kPrepareWait, [&] { return st.ahead.items.empty(); });
        }
#endif
        t = st.ahead.target;
    }
    const int rw = sprite.regionWidth(), rh = sprite.regionHeight();
    if (!t.attachment || !image || image->width <= 0 || image->height <= 0 || rw <= 0 || rh <= 0 ||
        !(sprite.pixelsPerUnit > 0) || !(scale.x > 0) || !(scale.y > 0) ||
        !(orthographicSize > 0) || t.viewHeight <= 0)
        return;
    const float pixelsPerUnit = static_cast<float>(t.viewHeight) / (2.0f * orthographicSize);
    const Vec2 size = sprite.worldSize();
    // Upright, its corners on whole pixels: as it moves, each side rounds to the size below or
    // above this one, and the larger copy serves both.
    const float w = std::ceil(size.x * scale.x * pixelsPerUnit - 1e-3f);
    const float h = std::ceil(size.y * scale.y * pixelsPerUnit - 1e-3f);
    AheadBox::Item item;
    item.attachment = t.attachment;
    const bool scaled = w != static_cast<float>(rw) || h != static_cast<float>(rh);
    if (t.software && scaled) {
        const float iw = static_cast<float>(image->width), ih = static_cast<float>(image->height);
        const float u0 = sprite.x / iw, u1 = (sprite.x + rw) / iw;
        const float v0 = sprite.y / ih, v1 = (sprite.y + rh) / ih;
        const Color32 white{255, 255, 255, 255};
        const DrawVertex quad[4] = {{{0, 0}, white, {u0, v0}},
                                    {{w, 0}, white, {u1, v0}},
                                    {{w, h}, white, {u1, v1}},
                                    {{0, h}, white, {u0, v1}}};
        int cw = 0, ch = 0;
        if (!PosedImageCache::SizeAhead(image, quad, cw, ch)) return;
        const bool held = std::any_of(t.held.begin(), t.held.end(), [&](const auto& c) {
            return c.image == image.get() && c.width == cw && c.height == ch;
        });
        if (held) {
            // The scene before shows it already: kept for this one, not posed again.
            item.posed.image = image;
            std::copy_n(quad, 4, item.posed.quad);
            item.posed.format = t.format;
            item.posed.width = cw, item.posed.height = ch;
            item.posed.held = true;
        } else {
            PosedImageCache::Canvas canvas;
#if SV_THREADS
            // Posed straight into the texture it is drawn from, which the main thread makes
            // meanwhile (for a window's first art as its first frames start: LendAhead), not
            // in a run that waits for its work every frame.
            if (worker && !AsyncWork::deterministic())
                canvas = Borrow(st.ahead, t.attachment, cw, ch);
#endif
            // A lent texture goes back whatever comes of the posing, even if it throws (a copy
            // not adopted is freed with it), and the lend ends: a target waits for that to go.
            struct GiveBack {
                AheadBox& box;
                AheadBox::Item& item;
                SDL_Texture* texture;
                bool posed = false;
                ~GiveBack() {
                    if (!texture) return;
                    item.posed.texture = texture;
                    if (!posed) item.posed.width = 0;
                    {
                        std::lock_guard lock(box.mutex);
                        box.lend = AheadBox::Lend::kNone;
                        box.lent = {};
                        try {
                            box.items.push_back(std::move(item));
                        } catch (...) {
                            // no room even for that: the texture goes with its renderer
                        }
                    }
                    box.taken.notify_all();
                }
            } giveBack{st.ahead, item, canvas.texture};
            giveBack.posed = PosedImageCache::PoseAhead(image, quad, t.format, item.posed,
                                                        early.complete() ? &early : nullptr,
                                                        canvas.texture ? &canvas : nullptr);
            if (canvas.texture || !giveBack.posed) return;
        }
    } else {
        item.image = image;
        bool more = false;
        if (early.complete())
            item.pixels = std::move(early);
        else if (!t.software && !image->complete() && !image->file.empty() &&
                 browser_images::Ready(image->file, image->width, image->height))
            item.decoded = true;
        else if (!image->complete() && !ReadInBands(st, image, t.attachment, item.pixels, more) &&
                 (more || !image->Read(item.pixels)))
            return;
    }
    std::lock_guard lock(st.ahead.mutex);
    if (st.ahead.target.attachment == t.attachment) st.ahead.items.push_back(std::move(item));
}

void Renderer::DecodeAhead(const Bitmap& image) {
    if (image.file.empty() || image.complete()) return;
    State& st = S();
    {
        std::lock_guard lock(st.ahead.mutex);
        // Only for the first frame: later scenes read theirs a band a slice while their loading
        // bar runs, where a picture's upload whole would lengthen one frame.
        if (std::this_thread::get_id() == st.ahead.mainThread && st.scene) return;
        // Before any target is attached (a window about to open; its set-up takes most of
        // the start) the decode starts anyway: a software target leaves it untaken.
        if (st.ahead.target.attachment && st.ahead.target.software) return;
    }
    browser_images::DecodeAhead(image.file);
}

void Renderer::ExpectTarget(bool coming) {
    State& st = S();
    {
        std::lock_guard lock(st.ahead.mutex);
        st.ahead.mainThread = std::this_thread::get_id();
        st.ahead.expecting = coming && !st.target;
    }
    st.ahead.taken.notify_all();
}

void Renderer::LendAhead() {
    if (S().target) Lend(S());
}

void Renderer::DrawAfter(std::weak_ptr<AsyncJob> job) {
    S().drawAfter = std::move(job);
}

size_t Renderer::preparedWaiting() {
    State& st = S();
    std::lock_guard lock(st.ahead.mutex);
    return st.ahead.items.size();
}

void Renderer::InvalidateTexture(const Bitmap* image) {
    S().shown.valid = false;
    if (S().cache) S().cache->Invalidate(image);
    if (S().posed) S().posed->Invalidate(image);
}

size_t Renderer::textureCount() {
    const State& st = S();
    return (st.cache ? st.cache->size() : 0) + (st.posed ? st.posed->size() : 0);
}

const DrawList& Renderer::lastDrawList() {
    return S().frame;
}

}  // namespace sv
