// The UI's overlay geometry: every enabled root canvas in sortingOrder, its objects in
// hierarchy order, images as quads and labels from their meshes.

#include <cmath>
#include <vector>

#include "platform/render/draw_list.h"
#include "platform/render/renderer.h"
#include "platform/ui/image.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/ui_walk.h"

namespace sv {
namespace {

struct DrawScratch {
    std::vector<Canvas*> canvases;
    std::vector<UIQuad> quads;
};
DrawScratch& Scratch() {
    static DrawScratch s;
    return s;
}

// The image's shape in white (its alpha kept), made once per bitmap for the hover wash: laid
// over the image, it lightens just where the image is, round corners and glow included.
std::shared_ptr<const Bitmap> Silhouette(const std::shared_ptr<const Bitmap>& image) {
    struct Entry {
        std::weak_ptr<const Bitmap> source;
        std::shared_ptr<const Bitmap> white;
    };
    static std::vector<Entry> entries;
    for (const Entry& e : entries)
        if (e.source.lock() == image) return e.white;
    std::erase_if(entries, [](const Entry& e) { return e.source.expired(); });
    Bitmap scratch;
    const Bitmap* pixels = image->Read(scratch);
    if (!pixels) return nullptr;
    auto white = std::make_shared<Bitmap>(pixels->width, pixels->height);
    for (size_t i = 0; i < pixels->pixels.size(); ++i)
        white->pixels[i] = {255, 255, 255, pixels->pixels[i].a};
    entries.push_back({image, white});
    return white;
}

// `shift`: screen pixels the image is drawn lower by (a pressed widget's).
void DrawImage(const Image& img, const UIFrame& frame, const Canvas::DrawMapping& toDraw, int order,
               float shift, DrawList& out) {
    const Color32 colour = img.drawColor();
    if (colour.a == 0) return;  // an invisible blocker still takes the pointer, draws nothing
    std::vector<UIQuad>& quads = Scratch().quads;
    img.BuildQuads(frame.rect, quads);
    auto point = [&](Vec2 p) { return toDraw(p) + Vec2{0, shift}; };
    auto add = [&](const std::shared_ptr<const Bitmap>& image, Color32 c) {
        for (const UIQuad& q : quads) {
            const DrawVertex v[4] = {
                {point({q.min.x, q.max.y}), c, {q.uLeft, q.vTop}},
                {point({q.max.x, q.max.y}), c, {q.uRight, q.vTop}},
                {point({q.max.x, q.min.y}), c, {q.uRight, q.vBottom}},
                {point({q.min.x, q.min.y}), c, {q.uLeft, q.vBottom}},
            };
            out.AddQuad(image, kUiLayer, order, v);
        }
    };
    add(img.sprite.image, colour);
    if (img.wash() > 0) {
        std::shared_ptr<const Bitmap> white =
            img.sprite.image ? Silhouette(img.sprite.image) : nullptr;
        if (white || !img.sprite.image)
            add(white, Color{1, 1, 1, img.wash() * colour.a / 255.0f}.ToColor32());
    }
}

void DrawText(Text& text, const UIFrame& frame, const Canvas::DrawMapping& toDraw, int order,
              float shift, DrawList& out) {
    const std::vector<UIVertex>& mesh = text.mesh(frame, toDraw.scale);
    if (mesh.empty() || !text.atlas()) return;
    const Vec2 origin = frame.origin();
    for (size_t i = 0; i + 3 < mesh.size(); i += 4) {
        DrawVertex v[4];
        for (int k = 0; k < 4; ++k) {
            const UIVertex& m = mesh[i + k];
            v[k] = {toDraw(origin + m.position.xy()) + Vec2{0, shift}, m.color, m.uv0};
        }
        // Glyph ink lands on whole screen pixels: the atlas is rasterised at screen size, so
        // this keeps each texel on one pixel instead of smearing it over two.
        const Vec2 snap{std::round(v[0].position.x) - v[0].position.x,
                        std::round(v[0].position.y) - v[0].position.y};
        for (DrawVertex& d : v)
            d.position = d.position + snap;
        out.AddQuad(text.atlas(), kUiLayer, order, v);
    }
}

bool Within(const GameObject& go, const Transform* root) {
    for (const Transform* t = &go.transform(); t; t = t->parent())
        if (t == root) return true;
    return false;
}

// The focus ring: a bright band around the widget's rect, set off from it by a gap and edged in
// ink so that it reads over light and dark art alike, and unlike any state tint.
void DrawFocusRing(const UIRect& r, const Canvas::DrawMapping& toDraw, int order, DrawList& out) {
    constexpr float kGap = 7, kBand = 6, kEdge = 2;
    const Color32 kRing{255, 214, 64, 255}, kInk{6, 10, 30, 230};
    auto frame = [&](float inset, float width, Color32 colour) {
        const float x0 = r.x - inset, y0 = r.y - inset;
        const float x1 = r.x + r.width + inset, y1 = r.y + r.height + inset;
        const UIRect bars[4] = {{x0, y1 - width, x1 - x0, width},
                                {x0, y0, x1 - x0, width},
                                {x0, y0 + width, width, y1 - y0 - 2 * width},
                                {x1 - width, y0 + width, width, y1 - y0 - 2 * width}};
        for (const UIRect& b : bars) {
            const DrawVertex v[4] = {
                {toDraw({b.x, b.y + b.height}), colour, {0, 0}},
                {toDraw({b.x + b.width, b.y + b.height}), colour, {1, 0}},
                {toDraw({b.x + b.width, b.y}), colour, {1, 1}},
                {toDraw({b.x, b.y}), colour, {0, 1}},
            };
            out.AddQuad(nullptr, kUiLayer, order, v);
        }
    };
    frame(kGap + kBand + kEdge, kBand + 2 * kEdge, kInk);
    frame(kGap + kBand, kBand, kRing);
}

}  // namespace

void UI::BuildDrawList(DrawList& out) {
    DrawScratch& scratch = Scratch();
    Canvas::SortedRoots(scratch.canvases);
    const Selectable* ringed = focusShown() ? focused() : nullptr;
    int order = 0;
    for (Canvas* canvas : scratch.canvases) {
        bool ring = false;
        UIFrame ringFrame;
        // The pressed widget's object: it and everything on it are drawn lower.
        const Transform* pressed = nullptr;
        float pressedShift = 0;
        const Canvas::DrawMapping mapping = canvas->drawMapping();
        auto visit = [&](GameObject& go, const UIFrame& frame) {
            // State tints first: a widget's image may sit on its own object, before it.
            for (const auto& c : go.components()) {
                Behaviour* b = c->asBehaviour();
                auto* s = b ? dynamic_cast<Selectable*>(b) : nullptr;
                if (!s || !c->enabled()) continue;
                s->ShowState(s->state_);
                if (s->state_ == Selectable::State::Pressed && s->interactable) {
                    pressed = &go.transform();
                    pressedShift = s->pressedShift * mapping.scale;
                }
                if (s == ringed) {
                    ring = true;
                    ringFrame = frame;
                }
            }
            const float shift = pressed && Within(go, pressed) ? pressedShift : 0;
            for (const auto& c : go.components()) {
                if (!c->enabled()) continue;
                if (auto* img = ComponentAs<const Image>(c.get())) {
                    DrawImage(*img, frame, mapping, order, shift, out);
                } else if (auto* text = ComponentAs<Text>(c.get())) {
                    DrawText(*text, frame, mapping, order, shift, out);
                }
            }
        };
        ui_detail::WalkCanvas(*canvas, visit);
        // Over the widget's own labels; nothing covers a focused widget (it is in reach).
        if (ring) DrawFocusRing(ringFrame.rect, mapping, order, out);
        ++order;
    }
}

void UI::InstallOverlay() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    Renderer::AddOverlayPass([](DrawList& out) { UI::BuildDrawList(out); });
}

}  // namespace sv
