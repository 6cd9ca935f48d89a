#pragma once
// What the renderer draws in a frame: textured triangles in screen pixels (origin top-left,
// y down), grouped into layers drawn in order (world sprites, then UI canvases).

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/sprite.h"

namespace sv {

struct DrawVertex {
    Vec2 position;  // screen pixels, origin top-left
    Color32 color;
    Vec2 uv;  // 0–1 over the image
};

// Layers the engine draws: the world's sprites first, then overlays (UI canvases add their own
// sorting order to kUiLayer; the simulated ads SDK draws above every canvas).
inline constexpr int kWorldLayer = 0;
inline constexpr int kUiLayer = 1000;
inline constexpr int kAdsLayer = 1000000;

struct DrawBatch {
    std::shared_ptr<const Bitmap> image;  // nullptr: untextured (solid colour)
    int layer = 0;                        // lower layers first
    int order = 0;                        // within a layer, lower first
    uint32_t firstIndex = 0, indexCount = 0;
};

class DrawList {
  public:
    // Layers below this one lie under an opaque picture over the whole view (a full-screen
    // advert): they are not drawn. The lowest int: nothing is covered.
    static constexpr int kNothingCovered = std::numeric_limits<int>::min();

    void Clear() {
        vertices.clear();
        indices.clear();
        batches.clear();
        coveredBelow = kNothingCovered;
    }
    bool covered() const { return coveredBelow != kNothingCovered; }
    // Adds a textured quad (4 vertices: top-left, top-right, bottom-right, bottom-left).
    void AddQuad(const std::shared_ptr<const Bitmap>& image, int layer, int order,
                 const DrawVertex (&quad)[4]);
    // Adds triangles; `idx` indexes `v` (0-based), three per triangle. A call with an index
    // outside `v` is dropped whole (and logged once) rather than handed to the GPU.
    void AddTriangles(const std::shared_ptr<const Bitmap>& image, int layer, int order,
                      const DrawVertex* v, size_t vcount, const int* idx, size_t icount);

    std::vector<DrawVertex> vertices;
    std::vector<int> indices;
    std::vector<DrawBatch> batches;
    int coveredBelow = kNothingCovered;
};

}  // namespace sv
