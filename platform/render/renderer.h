#pragma once
// The renderer: each frame it builds a DrawList (the world's sprites as the main camera sees
// them, then the overlay passes such as UI canvases) and draws it with SDL_RenderGeometry.
//
// Windowed, the window attaches its SDL renderer and the window loop calls RenderFrame after
// each frame; headless nothing is drawn until a screenshot asks for a frame, which is then
// rendered off-screen by SDL's software renderer at the window's size. Either way the frame
// fills the letterboxed view (Screen::view) and the bars around it are black.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "platform/render/draw_list.h"
#include "platform/render/sprite.h"

struct SDL_Renderer;

namespace sv {

class AsyncJob;

class Renderer {
  public:
    // Appends geometry after the world's sprites (use layers >= kUiLayer). Passes run in the
    // order they were added; the id removes one again. A pass may run more than once in a
    // frame (a screenshot builds the frame again), so it should only read state.
    using OverlayPass = std::function<void(DrawList&)>;
    static int AddOverlayPass(OverlayPass pass);
    static void RemoveOverlayPass(int id);

    // Draws into `target` from now on; nullptr detaches (and frees the textures made for the
    // old target).
    static void Attach(SDL_Renderer* target);
    static bool attached();

    // This frame's geometry: enabled sprite renderers on active objects, sorted by
    // sortingOrder then the order in which they were enabled, then the overlay passes.
    static void BuildDrawList(DrawList& out);
    // Builds the draw list and draws it to the attached target; nothing without one.
    static void RenderFrame();
    // The same, unless the frame would show what the last one drawn shows (the same list, view
    // and clear colour, no image changed in place since): then nothing is drawn and the target
    // keeps that frame. True when it drew (the frame is to be presented). A paused game or a
    // still menu costs building its list. A scene is first drawn in the frame after the one
    // that built it (once its behaviours have started): that one keeps the frame before.
    static bool RenderFrameIfChanged();
    // The next frame is drawn whatever it shows (the window's pixels were lost: exposed,
    // resized, restored).
    static void Redraw();
    // Renders the frame off-screen at the window's size (the view and its bars). False (logged)
    // when it cannot.
    static bool RenderToBitmap(Bitmap& out);
    // Writes the frame as a PNG; works windowed and headless.
    static bool Screenshot(const std::string& path);

    // For a scene still loading (its preparation steps, on any thread): makes what drawing
    // `sprite` upright at `scale` (positive) through an orthographic camera of
    // `orthographicSize` needs on the attached target at the view's present size, so that the
    // scene's first frame finds it made: on SDL's software renderer its posed copy (posed here;
    // a large one at the larger of the two sizes it rounds to as it moves, which serves both),
    // otherwise its texture (the pixels of an image read on demand read here). The target gets
    // it at the start of a frame drawn on the main thread, and keeps it until the next scene's
    // first frame has been drawn. Nothing without a target (headless), or for a sprite that
    // would not be drawn so.
    static void Prepare(const Sprite& sprite, Vec2 scale, float orthographicSize);
    // A large picture read on demand (`image.file` set) that a scene about to load draws: where
    // the target is a browser's GPU and no frame has been drawn yet, the browser starts decoding
    // it off the main thread, and Prepare fills its texture from that once it is in
    // (browser_images.h). Nothing elsewhere.
    static void DecodeAhead(const Bitmap& image);
    // What Prepare made and the target has not taken yet (tests).
    static size_t preparedWaiting();
    // A target is on its way (a window opening; main thread): until it is attached, or this is
    // called with false, Prepare on a worker waits for it instead of doing nothing.
    static void ExpectTarget(bool coming);
    // Main thread, at the start of a frame that may not be drawn: hands a worker's Prepare the
    // texture it asked to pose into, as a frame drawn does. A window's first art is posed so
    // (its first frame takes it made, rather than copying a background's 3 MB into a texture).
    static void LendAhead();
    // The next frame drawn waits for `job` (making the first frames' art ahead), once its list
    // is built and it is known to draw, and takes what the job made. A frame held or unchanged
    // does not wait; a job gone by then is not waited for.
    static void DrawAfter(std::weak_ptr<AsyncJob> job);

    // Textures are uploaded once per image; call this when an image was changed in place.
    static void InvalidateTexture(const Bitmap* image);
    // Textures held for the attached target (with a software target's posed copies).
    static size_t textureCount();
    // The draw list of the last frame drawn (tests, diagnostics).
    static const DrawList& lastDrawList();

  private:
    static bool Render(bool onlyIfChanged);
};

}  // namespace sv
