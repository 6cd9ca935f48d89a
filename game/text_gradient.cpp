/*
 * Recolours a text mesh by height. ModifyMesh measures the lowest and highest vertex, turns each
 * vertex's height into a 0 to 1 fraction and asks CenterColor for its colour. SetClor only stores
 * new settings, which the next ModifyMesh call uses.
 */
#include "game/text_gradient.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/log.h"

namespace sv {

namespace {
Color32 Lerp(Color32 a, Color32 b, float t) {
    // NaN would pass through std::clamp and make the cast to uint8_t undefined, so it counts as 0.
    // The cast truncates: half-way from 0 to 255 gives 127.
    t = std::isnan(t) ? 0.0f : std::clamp(t, 0.0f, 1.0f);
    auto channel = [t](uint8_t from, uint8_t to) {
        return static_cast<uint8_t>(from + (static_cast<float>(to) - from) * t);
    };
    return {channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b), channel(a.a, b.a)};
}

Color32 ParseOrWhite(const std::string& text) {
    Color parsed = Color::White();
    if (!ColorUtility::TryParseHtmlString(text, parsed)) {
        Log::Error("TextGradient: \"" + text + "\" is not a colour; white used");
        return {255, 255, 255, 255};
    }
    return parsed.ToColor32();
}
}  // namespace

void TextGradient::ModifyMesh(VertexHelper& vh) {
    if (!IsActive()) return;
    int n = vh.currentVertCount();
    if (n == 0) return;
    std::vector<UIVertex> vertices(n);
    for (int i = 0; i < n; ++i)
        vh.PopulateUIVertex(vertices[i], i);

    float top = vertices[0].position.y, bottom = top;
    for (int i = 1; i < n; ++i) {
        float y = vertices[i].position.y;
        // Both limits start at the first vertex, so one vertex can never need to move both.
        if (y > top)
            top = y;
        else if (y < bottom)
            bottom = y;
    }
    // A label whose vertices all lie at one height has no span: it takes the bottom end.
    float span = top - bottom;
    for (int i = 0; i < n; ++i) {
        // With heights from 10 to 30, a vertex at 25 gets 0.75. The old vertex colour, alpha
        // included, is replaced.
        float t = span > 0 ? (vertices[i].position.y - bottom) / span : 0.0f;
        vertices[i].color = CenterColor(bottomColor, topColor, t);
        vh.SetUIVertex(vertices[i], i);
    }
}

Color32 TextGradient::CenterColor(Color32 bc, Color32 tc, float time) const {
    if (center == 0) return bc;
    // Returning here also keeps 1 - center from being a zero divisor below.
    if (center == 1) return tc;
    Color32 mid = Lerp(bottomColor, topColor, 0.5f);
    // With center at 0.25, heights 0 to 0.25 cover the first half of the blend and the rest covers
    // the second.
    if (time < center) return Lerp(bottomColor, mid, time / center);
    return Lerp(mid, topColor, (time - center) / (1 - center));
}

void TextGradient::SetClor(const std::string& color1, const std::string& color2, float center) {
    topColor = ParseOrWhite(color1);
    bottomColor = ParseOrWhite(color2);
    this->center = center;
}

}  // namespace sv
