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

void DrawImage(const Image& img, const UIFrame& frame, const Canvas& canvas, int order,
               DrawList& out) {
    const Color32 colour = img.drawColor();
    if (colour.a == 0) return;  // an invisible blocker still takes the pointer, draws nothing
    std::vector<UIQuad>& quads = Scratch().quads;
    img.BuildQuads(frame.rect, quads);
    for (const UIQuad& q : quads) {
        const DrawVertex v[4] = {
            {canvas.CanvasToDrawPoint({q.min.x, q.max.y}), colour, {q.uLeft, q.vTop}},
            {canvas.CanvasToDrawPoint({q.max.x, q.max.y}), colour, {q.uRight, q.vTop}},
            {canvas.CanvasToDrawPoint({q.max.x, q.min.y}), colour, {q.uRight, q.vBottom}},
            {canvas.CanvasToDrawPoint({q.min.x, q.min.y}), colour, {q.uLeft, q.vBottom}},
        };
        out.AddQuad(img.sprite.image, kUiLayer, order, v);
    }
}

void DrawText(Text& text, const UIFrame& frame, const Canvas& canvas, int order, DrawList& out) {
    const std::vector<UIVertex>& mesh = text.mesh();
    if (mesh.empty() || !text.atlas()) return;
    const Vec2 origin = frame.origin();
    for (size_t i = 0; i + 3 < mesh.size(); i += 4) {
        DrawVertex v[4];
        for (int k = 0; k < 4; ++k) {
            const UIVertex& m = mesh[i + k];
            v[k] = {canvas.CanvasToDrawPoint(origin + m.position.xy()), m.color, m.uv0};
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

// The focus ring: a bright band around the widget's rect, set off from it by a gap and edged in
// ink so that it reads over light and dark art alike, and unlike any state tint.
void DrawFocusRing(const UIRect& r, const Canvas& canvas, int order, DrawList& out) {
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
                {canvas.CanvasToDrawPoint({b.x, b.y + b.height}), colour, {0, 0}},
                {canvas.CanvasToDrawPoint({b.x + b.width, b.y + b.height}), colour, {1, 0}},
                {canvas.CanvasToDrawPoint({b.x + b.width, b.y}), colour, {1, 1}},
                {canvas.CanvasToDrawPoint({b.x, b.y}), colour, {0, 1}},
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
        auto visit = [&](GameObject& go, const UIFrame& frame) {
            // State tints first: a widget's image may sit on its own object, before it.
            for (const auto& c : go.components()) {
                auto* s = dynamic_cast<Selectable*>(c.get());
                if (!s || !c->enabled()) continue;
                s->ShowState(s->state_);
                if (s == ringed) {
                    ring = true;
                    ringFrame = frame;
                }
            }
            for (const auto& c : go.components()) {
                if (!c->enabled()) continue;
                if (auto* img = dynamic_cast<const Image*>(c.get())) {
                    DrawImage(*img, frame, *canvas, order, out);
                } else if (auto* text = dynamic_cast<Text*>(c.get())) {
                    DrawText(*text, frame, *canvas, order, out);
                }
            }
        };
        ui_detail::WalkCanvas(*canvas, visit);
        // Over the widget's own labels; nothing covers a focused widget (it is in reach).
        if (ring) DrawFocusRing(ringFrame.rect, *canvas, order, out);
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
