#include "platform/render/renderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/render/camera.h"
#include "platform/render/png.h"
#include "platform/render/posed_cache.h"
#include "platform/render/texture_cache.h"

namespace sv {
namespace {

// Larger than any phone screen; guards the off-screen surface against a nonsense size.
constexpr int kMaxFrameSide = 16384;

struct State {
    SDL_Renderer* target = nullptr;
    bool software = false;
    std::unique_ptr<TextureCache> cache;
    std::unique_ptr<PosedImageCache> posed;  // software targets only
    std::vector<std::pair<int, Renderer::OverlayPass>> passes;
    int nextPassId = 1;
    DrawList frame;
    // Reused every frame so drawing allocates nothing once warmed up.
    std::vector<uint32_t> order;
    std::vector<DrawVertex> runVertices;
    std::vector<int> runIndices;
};

// Never destroyed: textures must not outlive their SDL renderer at process exit.
State& S() {
    static State* s = new State;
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

        const Transform& t = sr->transform();
        DrawVertex quad[4];
        float minX = 1e30f, maxX = -1e30f, minY = 1e30f, maxY = -1e30f;
        for (int i = 0; i < 4; ++i) {
            // The full 3D pose, projected orthographically (z dropped): a turn about y narrows.
            const Vec3 s = cam->WorldToScreenPoint(t.TransformPoint(corners[i]));
            quad[i] = {{s.x, screenH - s.y}, color, uvs[i]};
            minX = std::min(minX, s.x), maxX = std::max(maxX, s.x);
            minY = std::min(minY, s.y), maxY = std::max(maxY, s.y);
        }
        if (maxX < 0 || minX > screenW || maxY < 0 || minY > screenH) continue;
        out.AddQuad(sp.image, kWorldLayer, sr->sortingOrder, quad);
    }
}

Color ClearColor() {
    const Camera* cam = Camera::main();
    return cam ? cam->backgroundColor : Color::Black();
}

// SDL's software renderer draws a quad as a fast rectangle copy only when it is axis-aligned,
// one colour, its first vertex the top-left and its texture running left to right, top to
// bottom; otherwise it rasterises two triangles, about four times slower. A sprite turned
// about y, or by a multiple of 90 degrees, is such a rectangle with its image mirrored or
// turned, so it is rewritten in that order and drawn from a copy of its image turned to match
// (`variant`: kFlipX, kFlipY, kTranspose). False for quads that do not fit.
bool UprightQuad(const DrawVertex* v, const int* idx, DrawVertex (&out)[4], int& variant) {
    const int a = idx[0];
    // Only the quads that AddQuad makes: (a, a+1, a+2) and (a, a+2, a+3).
    if (idx[1] != a + 1 || idx[2] != a + 2 || idx[3] != a || idx[4] != a + 2 || idx[5] != a + 3)
        return false;
    const DrawVertex* q = v + a;
    if (!(q[0].color == q[1].color && q[0].color == q[2].color && q[0].color == q[3].color))
        return false;
    float minX = q[0].position.x, maxX = minX, minY = q[0].position.y, maxY = minY;
    for (int k = 1; k < 4; ++k) {
        minX = std::min(minX, q[k].position.x), maxX = std::max(maxX, q[k].position.x);
        minY = std::min(minY, q[k].position.y), maxY = std::max(maxY, q[k].position.y);
    }
    auto near = [](float x, float y, float eps) { return std::fabs(x - y) < eps; };
    // Each vertex must sit on its own corner of the bounding rectangle.
    Vec2 uv[2][2];  // [bottom][right]
    bool seen[2][2] = {};
    for (int k = 0; k < 4; ++k) {
        const Vec2 p = q[k].position;
        const int right = near(p.x, minX, 1e-3f) ? 0 : near(p.x, maxX, 1e-3f) ? 1 : -1;
        const int bottom = near(p.y, minY, 1e-3f) ? 0 : near(p.y, maxY, 1e-3f) ? 1 : -1;
        if (right < 0 || bottom < 0 || seen[bottom][right]) return false;
        seen[bottom][right] = true;
        uv[bottom][right] = q[k].uv;
    }
    Vec2 tl = uv[0][0], tr = uv[0][1], bl = uv[1][0], br = uv[1][1];
    auto same = [&](float x, float y) { return near(x, y, 1e-6f); };
    variant = 0;
    if (same(tl.x, bl.x) && same(tr.x, br.x) && same(tl.y, tr.y) && same(bl.y, br.y)) {
        // u runs along x and v along y, as the image lies
    } else if (same(tl.y, bl.y) && same(tr.y, br.y) && same(tl.x, tr.x) && same(bl.x, br.x)) {
        // a quarter turn: v runs along x, so draw from the transposed image
        variant |= kTranspose;
        for (Vec2* c : {&tl, &tr, &bl, &br})
            *c = {c->y, c->x};
    } else {
        return false;
    }
    float u0 = tl.x, u1 = tr.x, v0 = tl.y, v1 = bl.y;
    if (u0 > u1) {
        variant |= kFlipX;
        u0 = 1 - u0, u1 = 1 - u1;
    }
    if (v0 > v1) {
        variant |= kFlipY;
        v0 = 1 - v0, v1 = 1 - v1;
    }
    // SDL truncates a rectangle's position and size separately, which opens a one-pixel gap
    // where two quads meet at a fractional edge (nine-slice panels); whole pixels close it.
    const float left = std::round(minX), right = std::round(maxX);
    const float top = std::round(minY), bottom = std::round(maxY);
    const Color32 c = q[0].color;
    out[0] = {{left, top}, c, {u0, v0}};
    out[1] = {{right, top}, c, {u1, v0}};
    out[2] = {{right, bottom}, c, {u1, v1}};
    out[3] = {{left, bottom}, c, {u0, v1}};
    return true;
}

// Whether the upright rectangle `q` (UprightQuad's output for `variant`) shows its texels other
// than one to one.
bool Scaled(const Bitmap& image, int variant, const DrawVertex (&q)[4]) {
    const bool transpose = (variant & kTranspose) != 0;
    const float iw = static_cast<float>(transpose ? image.height : image.width);
    const float ih = static_cast<float>(transpose ? image.width : image.height);
    const float w = std::fabs(q[1].uv.x - q[0].uv.x) * iw;
    const float h = std::fabs(q[3].uv.y - q[0].uv.y) * ih;
    return std::fabs(w - (q[1].position.x - q[0].position.x)) > 1e-3f ||
           std::fabs(h - (q[3].position.y - q[0].position.y)) > 1e-3f;
}

// The quad's four corners in AddQuad's order, when its six indices are those AddQuad makes.
const DrawVertex* AsQuad(const DrawVertex* v, const int* idx) {
    const int a = idx[0];
    if (idx[1] != a + 1 || idx[2] != a + 2 || idx[3] != a || idx[4] != a + 2 || idx[5] != a + 3)
        return nullptr;
    return v + a;
}

// Draws `list` in (layer, order, insertion) order, one SDL call per run of one image.
// `posed`: for SDL's software renderer, which draws rectangles far faster than triangles:
// upright quads are drawn as rectangles (see UprightQuad), turned ones from posed copies.
void Draw(SDL_Renderer* r, TextureCache& cache, const DrawList& list, Color clear,
          PosedImageCache* posed) {
    const bool unmirror = posed != nullptr;
    State& st = S();
    const Color32 c = clear.ToColor32();
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(r, c.r, c.g, c.b, c.a);
    SDL_RenderClear(r);
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    if (list.batches.empty()) return;

    // The batch index breaks ties, so an unstable (allocation-free) sort keeps insertion order.
    st.order.resize(list.batches.size());
    for (uint32_t i = 0; i < st.order.size(); ++i)
        st.order[i] = i;
    std::sort(st.order.begin(), st.order.end(), [&](uint32_t a, uint32_t b) {
        const DrawBatch &x = list.batches[a], &y = list.batches[b];
        if (x.layer != y.layer) return x.layer < y.layer;
        if (x.order != y.order) return x.order < y.order;
        return a < b;
    });

    // Each run gets its own compact vertex array: SDL checks every vertex it is handed on
    // every call, so handing it the whole frame's vertices would cost O(vertices x runs).
    const int stride = static_cast<int>(sizeof(DrawVertex));
    st.runVertices.clear();
    st.runIndices.clear();
    SDL_Texture* runTexture = nullptr;
    bool runDrawable = false;
    auto flush = [&] {
        const DrawVertex* v = st.runVertices.data();
        if (runDrawable && !st.runIndices.empty() &&
            SDL_RenderGeometryRaw(r, runTexture, &v->position.x, stride,
                                  reinterpret_cast<const SDL_Color*>(&v->color), stride, &v->uv.x,
                                  stride, static_cast<int>(st.runVertices.size()),
                                  st.runIndices.data(), static_cast<int>(st.runIndices.size()),
                                  sizeof(int)) != 0) {
            static bool logged = false;
            if (!logged) Log::Error(std::string("render: geometry not drawn: ") + SDL_GetError());
            logged = true;
        }
        st.runVertices.clear();
        st.runIndices.clear();
    };
    const Bitmap* runImage = nullptr;
    int runFlips = 0;
    bool first = true;
    auto begin = [&](const DrawBatch& b, int flips) {
        if (!first && b.image.get() == runImage && flips == runFlips) return;
        flush();
        first = false;
        runImage = b.image.get();
        runFlips = flips;
        runTexture = cache.Get(b.image, flips);
        // An image whose upload failed is skipped rather than drawn as a solid block.
        runDrawable = !b.image || runTexture;
    };
    auto append = [&](const DrawVertex* v, const int* idx, size_t n) {
        const auto [lo, hi] = std::minmax_element(idx, idx + n);
        const int shift = static_cast<int>(st.runVertices.size()) - *lo;
        const size_t at = st.runVertices.size();
        st.runVertices.insert(st.runVertices.end(), v + *lo, v + *hi + 1);
        // SDL refuses a whole call over one coordinate outside the image (a region cut past
        // its edge, a rounding error): clip them so the rest of the run still draws.
        for (size_t i = at; i < st.runVertices.size(); ++i) {
            Vec2& uv = st.runVertices[i].uv;
            uv = {std::clamp(uv.x, 0.0f, 1.0f), std::clamp(uv.y, 0.0f, 1.0f)};
        }
        for (size_t i = 0; i < n; ++i)
            st.runIndices.push_back(idx[i] + shift);
    };
    static constexpr int kQuad[6] = {0, 1, 2, 0, 2, 3};
    auto drawPosed = [&](const DrawBatch& b, const DrawVertex* corners) {
        PosedImageCache::Placed placed;
        if (!posed->Get(b.image, corners, placed)) return false;
        flush();
        first = true;
        const SDL_Rect dest{placed.x, placed.y, placed.w, placed.h};
        const Color32 tint = placed.color;
        SDL_SetTextureColorMod(placed.texture, tint.r, tint.g, tint.b);
        SDL_SetTextureAlphaMod(placed.texture, tint.a);
        SDL_RenderCopy(r, placed.texture, nullptr, &dest);
        return true;
    };
    for (uint32_t bi : st.order) {
        const DrawBatch& b = list.batches[bi];
        const int* idx = list.indices.data() + b.firstIndex;
        if (b.indexCount == 0) continue;
        if (!unmirror || b.indexCount % 6 != 0) {
            begin(b, 0);
            append(list.vertices.data(), idx, b.indexCount);
            continue;
        }
        for (uint32_t q = 0; q < b.indexCount; q += 6) {
            DrawVertex upright[4];
            int flips = 0;
            if (UprightQuad(list.vertices.data(), idx + q, upright, flips)) {
                if (b.image && Scaled(*b.image, flips, upright)) {
                    // SDL stretches into a temporary surface and then blends that; a copy made
                    // at the rectangle's size is blended directly.
                    const DrawVertex* src = list.vertices.data() + idx[q];
                    DrawVertex whole[4];
                    for (int k = 0; k < 4; ++k)
                        whole[k] = {{std::round(src[k].position.x), std::round(src[k].position.y)},
                                    src[k].color,
                                    src[k].uv};
                    if (drawPosed(b, whole)) continue;
                }
                begin(b, b.image ? flips : 0);
                append(upright, kQuad, 6);
                continue;
            }
            const DrawVertex* corners = b.image ? AsQuad(list.vertices.data(), idx + q) : nullptr;
            if (corners && drawPosed(b, corners)) continue;
            begin(b, 0);
            append(list.vertices.data(), idx + q, 6);
        }
    }
    flush();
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
    st.frame.Clear();
    st.target = target;
    if (target) {
        st.cache = std::make_unique<TextureCache>(target);
        SDL_RendererInfo info;
        st.software =
            SDL_GetRendererInfo(target, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
        if (st.software) st.posed = std::make_unique<PosedImageCache>(target);
    }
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

void Renderer::RenderFrame() {
    State& st = S();
    if (!st.target) return;
    BuildDrawList(st.frame);
    Draw(st.target, *st.cache, st.frame, ClearColor(), st.posed.get());
    st.cache->EvictExpired();
    if (st.posed) st.posed->EndFrame();
}

bool Renderer::RenderToBitmap(Bitmap& out) {
    const int w = Screen::width(), h = Screen::height();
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
        Draw(soft, cache, list, ClearColor(), &posed);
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

void Renderer::InvalidateTexture(const Bitmap* image) {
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
