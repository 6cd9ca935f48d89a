#pragma once
// TextGradient: a mesh effect that colours a whole text label with one vertical gradient from
// `bottomColor` to `topColor`, passing their half-way colour at the relative height `center`.

#include <string>

#include "platform/core/math.h"
#include "platform/ui/ui.h"

namespace sv {

class TextGradient final : public BaseMeshEffect {
  public:
    Color32 topColor{255, 255, 255, 255};
    Color32 bottomColor{255, 255, 255, 255};
    float center = 0.5f;

    void ModifyMesh(VertexHelper& vh) override;
    // The colour at relative height `time` (0 bottom, 1 top).
    Color32 CenterColor(Color32 bc, Color32 tc, float time) const;
    // Top colour from `color1`, bottom colour from `color2` (HTML-style colour texts).
    void SetClor(const std::string& color1, const std::string& color2, float center);
};

}  // namespace sv
