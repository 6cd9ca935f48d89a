/*
 * Lays out a string as glyph quads and keeps them until something they depend on changes. Each
 * mesh() call gathers the current inputs and compares them with those of the last build; a
 * difference or the dirty flag leads to Rebuild. That measures the lines, places the quads by
 * alignment and hands the vertices to the active mesh effects. The atlas and block size belong to
 * the last build, so atlas() is current only after mesh() has been called.
 */
#include "platform/ui/text.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/runtime.h"
#include "platform/ui/canvas.h"
#include "platform/ui/font_atlas.h"

namespace sv {
namespace {

// Column and Row rely on the order of TextAnchor: MiddleRight is 5, so column 5 % 3 = 2 and row 5
// / 3 = 1.
int Column(TextAnchor a) {
    return static_cast<int>(a) % 3;
}  // 0 left, 1 centre, 2 right
int Row(TextAnchor a) {
    return static_cast<int>(a) / 3;
}  // 0 upper, 1 middle, 2 lower

}  // namespace

void Text::setText(std::string t) {
    if (t == text_) return;
    text_ = std::move(t);
    dirty_ = true;
}

Text::Inputs Text::CurrentInputs() const {
    if (!hasOwner()) {
        // Without an object there is no rect, canvas or effect. The scale stays 0, which Rebuild
        // takes as 1, so the text can still be measured.
        Inputs in;
        in.fontSize = fontSize;
        in.color = color;
        in.alignment = alignment;
        in.bold = bold;
        return in;
    }
    const Canvas* canvas = Canvas::RootOf(gameObject());
    return CurrentInputs(RectTransform::FrameOf(gameObject()),
                         canvas ? canvas->scaleFactor() : 1.0f);
}

Text::Inputs Text::CurrentInputs(const UIFrame& frame, float canvasScale) const {
    Inputs in;
    in.fontSize = fontSize;
    in.color = color;
    in.alignment = alignment;
    in.bold = bold;
    in.frame = frame;
    in.scale = canvasScale;
    in.effects = ActiveEffects();
    return in;
}

// Which effects would run: turning one on or off must rebuild the mesh.
uint64_t Text::ActiveEffects() const {
    // Each active effect's slot is folded in by xor and multiply, so their order counts as well as
    // which ones are on.
    uint64_t h = 1469598103934665603ull;
    for (const auto& c : gameObject().components()) {
        const Behaviour* b = c->asBehaviour();
        if (auto* effect = b ? dynamic_cast<const BaseMeshEffect*>(b) : nullptr;
            effect && effect->IsActive())
            h = (h ^ effect->slot()) * 1099511628211ull;
    }
    return h;
}

const std::vector<UIVertex>& Text::mesh() {
    const Inputs in = CurrentInputs();
    if (dirty_ || !(in == built_)) Rebuild(in);
    return mesh_;
}

const std::vector<UIVertex>& Text::mesh(const UIFrame& frame, float canvasScale) {
    const Inputs in = hasOwner() ? CurrentInputs(frame, canvasScale) : CurrentInputs();
    if (dirty_ || !(in == built_)) Rebuild(in);
    return mesh_;
}

Vec2 Text::preferredSize() {
    mesh();
    return blockSize_;
}

void Text::Rebuild(const Inputs& in) {
    // Recorded before the work: a build that stops early, as for empty text, still counts as done,
    // and a MarkDirty() made by an effect during the build is kept for the next call.
    dirty_ = false;
    built_ = in;
    mesh_.clear();
    atlas_.reset();
    blockSize_ = {};
    if (in.fontSize <= 0 || text_.empty()) return;

    // The atlas is rasterised at the on-screen size, so text stays sharp on any screen; its
    // metrics are scaled back into reference pixels.
    const float scale = in.scale > 0 ? in.scale : 1.0f;
    const auto font =
        FontAtlas::Get(in.bold, static_cast<int>(std::lround(in.fontSize * scale)), text_);
    if (!font) return;
    // Atlas pixels to reference pixels: font size 32 at scale 1.5 asks for 48 pixels, and an atlas
    // of that size gives k = 32 / 48.
    const float k = static_cast<float>(in.fontSize) / static_cast<float>(font->pixelSize());
    const Bitmap& img = *font->image();
    const float invW = 1.0f / static_cast<float>(img.width),
                invH = 1.0f / static_cast<float>(img.height);

    // First pass: the width of each line, for the alignment.
    std::vector<float> widths(1, 0.0f);
    char32_t prev = 0;
    for (size_t i = 0; i < text_.size();) {
        const char32_t c = NextCodePoint(text_, i);
        if (c == U'\n') {
            widths.push_back(0);
            prev = 0;
            continue;
        }
        // Other control characters take no room and leave prev alone. The placing pass must skip
        // the same ones, or the lines would not match their measured widths.
        if (c < 32) continue;
        widths.back() += (font->kerning(prev, c) + font->glyph(c).advance) * k;
        prev = c;
    }
    const float lineSkip = font->lineSkip() * k;
    const float blockHeight =
        (font->ascent() - font->descent()) * k + lineSkip * (widths.size() - 1);
    blockSize_ = {*std::max_element(widths.begin(), widths.end()), blockHeight};

    const UIRect& r = in.frame.rect;
    const float left = -in.frame.pivot.x * r.width, right = left + r.width;
    const float bottom = -in.frame.pivot.y * r.height, top = bottom + r.height;
    float blockTop = top;
    // With top 50, bottom -50 and a block 40 high this gives 20, so the block runs from 20 down to
    // -20.
    if (Row(in.alignment) == 1) blockTop = (top + bottom + blockHeight) * 0.5f;
    if (Row(in.alignment) == 2) blockTop = bottom + blockHeight;

    const Color32 colour = in.color.ToColor32();
    size_t line = 0;
    // Both passes break at the same newlines, so n stays within widths.
    auto lineStart = [&](size_t n) {
        if (Column(in.alignment) == 0) return left;
        if (Column(in.alignment) == 1) return (left + right - widths[n]) * 0.5f;
        return right - widths[n];
    };
    float penX = lineStart(0);
    float baseline = blockTop - font->ascent() * k;
    prev = 0;
    for (size_t i = 0; i < text_.size();) {
        const char32_t c = NextCodePoint(text_, i);
        if (c == U'\n') {
            ++line;
            penX = lineStart(line);
            baseline -= lineSkip;
            prev = 0;
            continue;
        }
        if (c < 32) continue;
        penX += font->kerning(prev, c) * k;
        prev = c;
        const Glyph& g = font->glyph(c);
        // A glyph without pixels gets no quad but still moves the pen.
        if (g.w > 0 && g.h > 0) {
            const float x0 = penX + g.left * k, x1 = x0 + g.w * k;
            const float y1 = baseline + g.top * k, y0 = y1 - g.h * k;
            const float u0 = g.x * invW, u1 = (g.x + g.w) * invW;
            // The atlas's v grows downwards while y grows upwards, so v0 goes with the top edge
            // y1.
            const float v0 = g.y * invH, v1 = (g.y + g.h) * invH;
            const Vec3 corners[4] = {{x0, y1, 0}, {x1, y1, 0}, {x1, y0, 0}, {x0, y0, 0}};
            const Vec2 uvs[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
            for (int v = 0; v < 4; ++v) {
                UIVertex vert;
                vert.position = corners[v];
                vert.color = colour;
                vert.uv0 = uvs[v];
                mesh_.push_back(vert);
            }
        }
        penX += g.advance * k;
    }
    atlas_ = font->image();
    if (!hasOwner()) return;

    VertexHelper vh(mesh_);
    // Indexed, with the list fetched afresh each round, so no iterator is held across ModifyMesh,
    // which may run code that changes the components.
    for (size_t i = 0; i < gameObject().components().size(); ++i) {
        auto* effect = dynamic_cast<BaseMeshEffect*>(gameObject().components()[i].get());
        if (effect && effect->IsActive())
            Runtime::Guard("ModifyMesh", effect, [&] { effect->ModifyMesh(vh); });
    }
}

}  // namespace sv
