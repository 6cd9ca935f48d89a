#include "platform/render/run_batcher.h"

#include <SDL.h>

#include <algorithm>
#include <string>

#include "platform/core/log.h"
#include "platform/render/texture_cache.h"

namespace sv {

void RunBatcher::Begin(SDL_Renderer* target, TextureCache& cache) {
    target_ = target;
    cache_ = &cache;
    open_ = false;
    vertices_.clear();
    indices_.clear();
}

void RunBatcher::Start(const std::shared_ptr<const Bitmap>& image, int flips) {
    Flush();
    open_ = true;
    image_ = image.get();
    flips_ = flips;
    texture_ = cache_->Get(image, flips);
    // An image whose upload failed is skipped rather than drawn as a solid block.
    drawable_ = !image || texture_;
}

void RunBatcher::Append(const DrawVertex* v, const int* idx, size_t n) {
    const auto [lo, hi] = std::minmax_element(idx, idx + n);
    const int shift = static_cast<int>(vertices_.size()) - *lo;
    const size_t at = vertices_.size();
    vertices_.insert(vertices_.end(), v + *lo, v + *hi + 1);
    // SDL refuses a whole call over one coordinate outside the image (a region cut past its
    // edge, a rounding error): clip them so the rest of the run still draws.
    for (size_t i = at; i < vertices_.size(); ++i) {
        Vec2& uv = vertices_[i].uv;
        uv = {std::clamp(uv.x, 0.0f, 1.0f), std::clamp(uv.y, 0.0f, 1.0f)};
    }
    for (size_t i = 0; i < n; ++i)
        indices_.push_back(idx[i] + shift);
}

void RunBatcher::DrawRun() {
    const int stride = static_cast<int>(sizeof(DrawVertex));
    const DrawVertex* v = vertices_.data();
    if (drawable_ &&
        SDL_RenderGeometryRaw(target_, texture_, &v->position.x, stride,
                              reinterpret_cast<const SDL_Color*>(&v->color), stride, &v->uv.x,
                              stride, static_cast<int>(vertices_.size()), indices_.data(),
                              static_cast<int>(indices_.size()), sizeof(int)) != 0) {
        static bool logged = false;
        if (!logged) Log::Error(std::string("render: geometry not drawn: ") + SDL_GetError());
        logged = true;
    }
    vertices_.clear();
    indices_.clear();
}

}  // namespace sv
