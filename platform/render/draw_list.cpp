/*
 * Appends geometry to shared vertex and index arrays, then extends or opens the batch covering the
 * new indices. Both adders read the array sizes before appending, to rebase local indices and to
 * tell the batch where its run starts. Batches stay in call order; nothing here sorts them by
 * layer.
 */
#include "platform/render/draw_list.h"

#include "platform/core/log.h"

namespace sv {
namespace {

// Consecutive additions with the same image, layer and order share one batch, so a widget or
// a run of sprites costs one draw call.
DrawBatch& BatchFor(std::vector<DrawBatch>& batches, const std::shared_ptr<const Bitmap>& image,
                    int layer, int order, uint32_t firstIndex) {
    if (!batches.empty()) {
        DrawBatch& last = batches.back();
        // A batch is one contiguous index range: one starting at 6 with 6 indices accepts only
        // geometry starting at 12.
        if (last.image == image && last.layer == layer && last.order == order &&
            last.firstIndex + last.indexCount == firstIndex)
            return last;
    }
    // Starts empty; the caller adds its count through the returned reference, which the next
    // push_back may invalidate.
    batches.push_back({image, layer, order, firstIndex, 0});
    return batches.back();
}

}  // namespace

void DrawList::AddQuad(const std::shared_ptr<const Bitmap>& image, int layer, int order,
                       const DrawVertex (&quad)[4]) {
    const int base = static_cast<int>(vertices.size());
    const uint32_t first = static_cast<uint32_t>(indices.size());
    vertices.insert(vertices.end(), quad, quad + 4);
    // Two triangles share the diagonal between corners 0 and 2; base 8 gives 8, 9, 10, 8, 10, 11.
    for (int i : {0, 1, 2, 0, 2, 3})
        indices.push_back(base + i);
    BatchFor(batches, image, layer, order, first).indexCount += 6;
}

void DrawList::AddTriangles(const std::shared_ptr<const Bitmap>& image, int layer, int order,
                            const DrawVertex* v, size_t vcount, const int* idx, size_t icount) {
    // Leftover indices that fill no triangle are ignored: 8 becomes 6.
    icount -= icount % 3;
    if (vcount == 0 || icount == 0) return;
    // Checked before anything is appended, so a rejected call leaves the list unchanged.
    for (size_t i = 0; i < icount; ++i) {
        if (idx[i] < 0 || static_cast<size_t>(idx[i]) >= vcount) {
            static bool logged = false;
            if (!logged) Log::Error("render: triangle index out of range; geometry dropped");
            logged = true;
            return;
        }
    }
    const int base = static_cast<int>(vertices.size());
    const uint32_t first = static_cast<uint32_t>(indices.size());
    vertices.insert(vertices.end(), v, v + vcount);
    for (size_t i = 0; i < icount; ++i)
        indices.push_back(base + idx[i]);
    BatchFor(batches, image, layer, order, first).indexCount += static_cast<uint32_t>(icount);
}

}  // namespace sv
