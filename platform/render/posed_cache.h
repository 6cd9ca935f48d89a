#pragma once
// Copies of image regions already posed for the screen, turned and scaled as a quad shows
// them, so that SDL's software renderer draws them with its plain one-to-one blit rather than
// its triangle rasteriser (about 4.5 times slower a pixel) or its scaling blit (which stretches
// into a temporary surface first, then blends that). The tint is left to the blit: baked into
// the copy, SDL would blend it with its per-pixel-alpha blitter, which rounds the destination's
// alpha down (an opaque frame would come out slightly transparent).
//
// A pose is kept at a quantised angle (kAngleStep) and edge lengths (1/16 pixel) with its
// first corner on a whole pixel, so a sprite that holds still, or moves without turning, is
// drawn from the same copy every frame; a large upright one whose rounded size flips by a
// pixel as it moves is drawn from the larger copy, less its last row or column. The copies are
// bounded in bytes; the least recently drawn go first.
//
// Copies are held in the target's own pixel format (the window's), so the blit moves pixels
// without converting them, and a copy that came out opaque throughout says so: drawn untinted
// in alpha, it needs no blending (an opaque background over the whole view, every frame), and
// where the target has no alpha it is held without, so that SDL copies its rows as they are.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/core/pool_allocator.h"
#include "platform/render/draw_list.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace sv {

class PosedImageCache {
  public:
    static constexpr float kAngleStep = 0.5f;  // degrees
    // Bytes of pixels kept beyond what the current frame draws: a frame's copies always stay,
    // so this only bounds the poses kept for later (a still sprite's copy lives on with it).
    static constexpr size_t kDefaultBudget = size_t{8} << 20;
    // A copy larger than this is drawn as triangles instead (a whole background at a
    // full-HD window is 12 MB).
    static constexpr size_t kLargestCopy = size_t{16} << 20;
    // A copy this large is drawn, less a row or column, for an upright quad a pixel smaller.
    static constexpr size_t kCropFrom = size_t{1} << 20;
    // The pixels of an image read on demand (Bitmap::source) go once its copy is made, unless
    // it was posed before within this many frames: then they stay until it has gone as long
    // without a new copy. A sprite that turns or spins is posed afresh every frame or two, and
    // decoding its file each time would cost more than the frame; one posed once (a panel, a
    // burst's frame) keeps nothing. An image this large or larger (a background, posed once per
    // window size from its rows) keeps none.
    static constexpr uint64_t kKeepDecodedFrames = 10;
    static constexpr size_t kLargestDecodedKept = size_t{1} << 20;
    // Once copies of this many bytes have been freed, the allocator's free pages go back to the
    // system at the end of a frame that posed less than this itself (see EndFrame).
    static constexpr size_t kReturnPagesFrom = size_t{256} << 10;

    struct Placed {
        SDL_Texture* texture = nullptr;
        Color32 color;  // the quad's tint, to apply as the copy is drawn
        // Where the copy goes, window pixels: its top-left w x h pixels (all of it, or all but
        // a last row or column of a copy made one pixel larger).
        int x = 0, y = 0, w = 0, h = 0;
        bool opaque = false;  // every pixel of the copy has full alpha
    };

    // `format`: the SDL pixel format of what the renderer draws into (a 32-bit one; the
    // copies are made in it). `plainFormat`: the target's own format when it is `format`
    // without alpha (a window's XRGB8888), else 0; opaque copies drawn untinted are held in it.
    explicit PosedImageCache(SDL_Renderer* renderer, size_t budget = kDefaultBudget,
                             uint32_t format = kRgba32, uint32_t plainFormat = 0);
    // SDL_PIXELFORMAT_RGBA32 on this machine's byte order: Color32's own layout.
    static const uint32_t kRgba32;
    ~PosedImageCache();
    PosedImageCache(const PosedImageCache&) = delete;
    PosedImageCache& operator=(const PosedImageCache&) = delete;

    // The copy of `image` that the quad `q` (4 corners in AddQuad's order) shows, made on first
    // use.
    // False when the quad is not a parallelogram of one colour, is degenerate or too large, or
    // the copy cannot be made: draw it as triangles then.
    bool Get(const std::shared_ptr<const Bitmap>& image, const DrawVertex* q, Placed& out);
    // Frees copies of images that are gone, then the least recently drawn over the budget
    // (never those kept for the next scene); then, once enough copies have gone, hands the
    // allocator's free pages back to the system.
    void EndFrame();

    // A copy posed away from the target, for a scene still loading: its pixels already in the
    // target's format, for Adopt to hand to the target.
    struct Prepared {
        std::weak_ptr<const Bitmap> image;
        DrawVertex quad[4];  // as Get will be asked for it
        uint32_t format = 0;
        int width = 0, height = 0;
        // The rows in bands of kBandRows, each band its own pages, given back as soon as Adopt
        // has copied it: a background's copy is never held twice over.
        static constexpr int kBandRows = 32;
        std::vector<std::shared_ptr<uint32_t>> bands;
        bool opaque = false;
        // Not posed: the target held this copy already (Held), and Adopt keeps it as if made.
        bool held = false;
        // Posed straight into this texture of the cache's (LendCanvas), locked, instead of
        // bands: Adopt takes it over as it is.
        SDL_Texture* texture = nullptr;
    };
    // The size of the copy PoseAhead would make for `quad` of `image`; false when it would
    // make none.
    static bool SizeAhead(const std::shared_ptr<const Bitmap>& image, const DrawVertex* quad,
                          int& width, int& height);
    // A large copy the cache holds (a background's), for a preparation on another thread to
    // know what it need not make again.
    struct Held {
        const Bitmap* image = nullptr;
        int width = 0, height = 0;
    };
    // Its copies of kCropFrom bytes or more; `largeChanges` counts changes to them.
    void LargeCopies(std::vector<Held>& out) const;
    uint64_t largeChanges() const { return largeChanges_; }
    // How many threads at most pose a copy made ahead from pixels already read.
    static constexpr int kPoseParts = 4;
    // Poses the copy that Get would make for `quad` of `image` in `format`, without a target
    // (any thread), from `pixels` when given (an image read on demand, already read whole):
    // into bands of its own, or into `canvas` (LendCanvas's pixels, of SizeAhead's size), which
    // `out` then names. False when Get would make none.
    struct Canvas {
        SDL_Texture* texture = nullptr;
        void* pixels = nullptr;
        int pitch = 0;  // bytes
    };
    static bool PoseAhead(const std::shared_ptr<const Bitmap>& image, const DrawVertex* quad,
                          uint32_t format, Prepared& out, const Bitmap* pixels = nullptr,
                          const Canvas* canvas = nullptr);
    // A texture of this cache's for a copy of `width` x `height` to be posed into on another
    // thread, locked (room made for it first): SDL clears a new texture's pixels, so a copy
    // posed apart and then copied in would be held twice for a moment. Its pixels are the
    // poser's until Adopt (or Unlend) has it back. Null when it cannot be made.
    Canvas LendCanvas(int width, int height);
    // Frees a lent texture that is not to be adopted.
    static void Unlend(SDL_Texture* texture);
    // Makes `p` this cache's copy of its quad, kept whatever the budget until ReleaseUndrawn
    // (one `held` keeps the copy the cache has). False when it cannot be: its image is gone, it
    // is in another format, the target refused it, the held copy has gone.
    bool Adopt(Prepared&& p);
    // Whether the copy Get makes for `quad` of `image` is held (made, or adopted).
    bool Holds(const std::shared_ptr<const Bitmap>& image, const DrawVertex* quad) const;
    // Frees every copy but those kept by Adopt.
    void ClearUnpinned();
    // Frees every copy that the current frame did not draw (those kept by Adopt too; the ones
    // it drew become ordinary copies), at the end of a scene's first frame: what it draws
    // again of the scene before stays, the rest goes.
    void ReleaseUndrawn();
    // Frees the copies of `image` (changed in place).
    void Invalidate(const Bitmap* image);
    void Clear();
    size_t size() const { return entries_.size(); }
    size_t bytes() const { return bytes_; }
    // Bytes of decoded pixels kept for images read on demand.
    size_t decodedBytes() const;

    // Pixels to render a copy into: `pitch` is the distance between rows, in pixels.
    struct Target {
        Color32* pixels;
        int width, height, pitch;
        Color32* const* rows = nullptr;  // when set, where each row is instead (pixels unused)
        Color32* row(int j) const {
            return rows ? rows[j] : pixels + static_cast<size_t>(j) * pitch;
        }
    };
    // Renders the copy into `out`, which starts clear: `ex`, `ey` are the quad's edges from its
    // first corner along u and v, in pixels; the first corner lies at (ox, oy) within `out`.
    static void Render(const Bitmap& image, const DrawVertex (&q)[4], Vec2 ex, Vec2 ey, float ox,
                       float oy, const Target& out);
    // The same from the rows of an image read on demand (Bitmap::rows), as they are read, with
    // no copy of it whole: the same pixels as Render. False, with `out` partly drawn, when the
    // quad is not upright (or shows the image upside down) or the rows did not all come.
    static bool RenderRows(const Bitmap& image, const DrawVertex (&q)[4], Vec2 ex, Vec2 ey,
                           float ox, float oy, const Target& out);

  private:
    // The format the copies are made in, and where Color32's channels go in one of its pixels
    // (bit shifts), when it is not RGBA32.
    struct Layout {
        uint32_t format = kRgba32;
        bool convert = false;
        int r = 0, g = 8, b = 16, a = 24;
    };
    static Layout LayoutOf(uint32_t format);
    struct Key {
        const Bitmap* image;
        float u0, v0, u1, v1, u3, v3;
        int32_t angle, length, along, across;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const;
    };
    struct Entry {
        std::weak_ptr<const Bitmap> image;
        SDL_Texture* texture = nullptr;
        int x = 0, y = 0, w = 0, h = 0;  // the copy's offset from the first corner, and size
        uint64_t lastUsed = 0;           // the frame it was last drawn in
        bool opaque = false;
        bool pinned = false;  // made ahead for the next scene
        bool plain = false;   // held in plainFormat_
    };
    void Replain(Entry& e, bool plain);
    // A copy's place and size from its first corner, and its edges.
    struct Shape {
        int x0 = 0, y0 = 0, w = 0, h = 0;
        Vec2 qx, qy;
        size_t bytes = 0;
    };
    // The copy's key for `quad`, its corners in `q` (texture coordinates clamped); false when
    // no copy is made for it.
    static bool KeyFor(const std::shared_ptr<const Bitmap>& image, const DrawVertex* quad,
                       DrawVertex (&q)[4], Key& key);
    static Shape ShapeOf(const Key& key);
    // Poses `image` into `target` in `layout`, from `pixels` when they are given (its own, or
    // those read for it); false when its pixels could not be had.
    static bool Paint(const Bitmap& image, const Bitmap* pixels, const DrawVertex (&q)[4],
                      const Shape& shape, const Layout& layout, const Target& target, bool& opaque);
    // The pixels to pose `image` from: its own, those kept from an earlier read, or read now and
    // kept; nullptr to leave it to Paint (a large image, posed from its rows) or when they could
    // not be read (`unread` then).
    const Bitmap* DecodedFor(const std::shared_ptr<const Bitmap>& image, bool& unread);
    // A copy of `image` was made from DecodedFor's pixels: they go unless it is posed often.
    void Posed(const Bitmap* image);
    static constexpr uint64_t kNotDrawn = ~uint64_t{0};
    void Free(Entry& e);
    // Frees the least recently drawn copies over the budget until `bytes` more fit, before a new
    // copy takes its own (a copy the size of the view made beside the copies it will push out
    // would otherwise stand on top of them), and for a large one hands their pages back first.
    void MakeRoom(size_t bytes);
    void ReturnFreePages();
    template <class Pred>
    void Evict(Pred pred);

    SDL_Renderer* renderer_;
    size_t budget_;
    Layout layout_;
    uint32_t plainFormat_ = 0;  // 0: none
    size_t bytes_ = 0;
    size_t freed_ = 0;       // bytes of copies freed since free pages last went back
    size_t posedBytes_ = 0;  // bytes of copies posed this frame
    uint64_t largeChanges_ = 0;
    uint64_t frame_ = 0;
    // An image read on demand posed lately: when, and its pixels while it is posed often.
    struct Decoded {
        std::weak_ptr<const Bitmap> image;
        Bitmap pixels;
        uint64_t lastUsed = 0;
        bool keep = false;
    };
    std::unordered_map<const Bitmap*, Decoded> decoded_;
    // Entries made as others are dropped reuse their memory: turning sprites allocate nothing
    // once the cache is warm.
    std::unordered_map<Key, Entry, KeyHash, std::equal_to<Key>,
                       PoolAllocator<std::pair<const Key, Entry>>>
        entries_;
};

}  // namespace sv
