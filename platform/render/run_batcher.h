#pragma once
// Gathers consecutive geometry that shares one image (and one of its turned variants) into a run
// and hands each run to SDL in one SDL_RenderGeometryRaw call. Each run gets its own compact
// vertex array: SDL checks every vertex it is handed on every call, so handing it the whole
// frame's vertices would cost O(vertices x runs). The arrays are reused frame to frame, so a
// warmed-up batcher allocates nothing.

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/render/draw_list.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace sv {

class TextureCache;

class RunBatcher {
  public:
    // Draws into `target` with textures from `cache` from now on; drops any run not flushed.
    void Begin(SDL_Renderer* target, TextureCache& cache);
    // Makes `image` (nullptr: untextured) as the variant `flips` turns it the current run's
    // texture; any other image or variant draws the run so far first.
    void Use(const std::shared_ptr<const Bitmap>& image, int flips) {
        if (!open_ || image.get() != image_ || flips != flips_) Start(image, flips);
    }
    // Appends `n` indices into `v`, and the vertices they use, to the current run.
    void Append(const DrawVertex* v, const int* idx, size_t n);
    // Draws the current run and ends it; the next Use starts a new one.
    void Flush() {
        open_ = false;
        if (!indices_.empty()) DrawRun();
    }

  private:
    void Start(const std::shared_ptr<const Bitmap>& image, int flips);
    void DrawRun();

    SDL_Renderer* target_ = nullptr;
    TextureCache* cache_ = nullptr;
    bool open_ = false;
    const Bitmap* image_ = nullptr;
    int flips_ = 0;
    SDL_Texture* texture_ = nullptr;
    bool drawable_ = false;
    std::vector<DrawVertex> vertices_;
    std::vector<int> indices_;
};

}  // namespace sv
