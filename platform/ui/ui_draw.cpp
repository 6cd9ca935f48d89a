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

}  // namespace

void UI::BuildDrawList(DrawList& out) {
    DrawScratch& scratch = Scratch();
    Canvas::SortedRoots(scratch.canvases);
    int order = 0;
    for (Canvas* canvas : scratch.canvases) {
        auto visit = [&](GameObject& go, const UIFrame& frame) {
            for (const auto& c : go.components()) {
                if (!c->enabled()) continue;
                if (auto* s = dynamic_cast<Selectable*>(c.get())) {
                    s->ShowState(s->state_);
                } else if (auto* img = dynamic_cast<const Image*>(c.get())) {
                    DrawImage(*img, frame, *canvas, order, out);
                } else if (auto* text = dynamic_cast<Text*>(c.get())) {
                    DrawText(*text, frame, *canvas, order, out);
                }
            }
        };
        ui_detail::WalkCanvas(*canvas, visit);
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
