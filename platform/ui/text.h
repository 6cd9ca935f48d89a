#pragma once
// A text label drawn from a glyph atlas (DejaVu Sans, regular or bold): one quad per visible
// glyph, laid out in its rect by `alignment`. Lines break at '\n' only. Whenever its mesh is
// rebuilt, the active mesh effects on its object rewrite the vertices, in component order.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/render/sprite.h"
#include "platform/ui/mesh.h"
#include "platform/ui/rect_transform.h"

namespace sv {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

class Text final : public Component {
  public:
    Text() = default;
    explicit Text(std::string t) : text_(std::move(t)) {}

    const std::string& text() const { return text_; }
    void setText(std::string t);
    // In reference pixels (the line's em size).
    int fontSize = 32;
    Color color = Color::White();
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool bold = false;

    // The label's mesh in its local space (reference pixels, origin at the pivot, y up): four
    // vertices per visible glyph (top-left, top-right, bottom-right, bottom-left), left to
    // right, after the mesh effects on the object have run. Rebuilt when the text, font size,
    // style, colour, alignment, rect, canvas scale or the set of active effects changed.
    const std::vector<UIVertex>& mesh();
    // The same, for a caller that has the label's frame and its canvas's scale at hand (the
    // draw walk): what mesh() finds by walking up the hierarchy.
    const std::vector<UIVertex>& mesh(const UIFrame& frame, float canvasScale);
    // Forces a rebuild at the next mesh() (e.g. after an effect's colours were changed).
    void MarkDirty() { dirty_ = true; }
    // The atlas the mesh's uvs point into; nullptr while the mesh is empty.
    const std::shared_ptr<const Bitmap>& atlas() const { return atlas_; }
    // Width and height of the laid-out text block in reference pixels.
    Vec2 preferredSize();

  private:
    struct Inputs {
        int fontSize = 0;
        Color color;
        TextAnchor alignment = TextAnchor::MiddleCenter;
        bool bold = false;
        UIFrame frame;
        float scale = 0;
        uint64_t effects = 0;
        bool operator==(const Inputs&) const = default;
    };
    Inputs CurrentInputs() const;
    Inputs CurrentInputs(const UIFrame& frame, float canvasScale) const;
    uint64_t ActiveEffects() const;
    void Rebuild(const Inputs& in);

    std::string text_;
    std::vector<UIVertex> mesh_;
    std::shared_ptr<const Bitmap> atlas_;
    Inputs built_;
    Vec2 blockSize_{};
    bool dirty_ = true;
};

}  // namespace sv
