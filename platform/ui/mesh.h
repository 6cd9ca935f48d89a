#pragma once
// The vertex list of a UI label and the hook through which a behaviour rewrites it.

#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/math.h"

namespace sv {

// A mesh vertex of a UI label. Positions are in the label's local space: reference pixels,
// origin at the rect's pivot, x right, y up.
struct UIVertex {
    Vec3 position;
    Vec3 normal{0, 0, -1};
    Vec4 tangent{1, 0, 0, -1};
    Color32 color{255, 255, 255, 255};
    Vec2 uv0;
};

// The editable vertex list handed to mesh effects: count, read and write by index.
class VertexHelper {
  public:
    explicit VertexHelper(std::vector<UIVertex>& vertices) : v_(vertices) {}
    int currentVertCount() const { return static_cast<int>(v_.size()); }
    void PopulateUIVertex(UIVertex& out, int i) const { out = v_.at(i); }
    void SetUIVertex(const UIVertex& in, int i) { v_.at(i) = in; }

  private:
    std::vector<UIVertex>& v_;
};

// A behaviour that rewrites the vertices of the label on its object whenever the label's
// mesh is rebuilt. Effects run in component order.
class BaseMeshEffect : public Behaviour {
  public:
    virtual void ModifyMesh(VertexHelper& vh) = 0;
    // Enabled and on an active object.
    bool IsActive() const { return isActiveAndEnabled(); }
};

}  // namespace sv
