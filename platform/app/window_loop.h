#pragma once
// The SDL backend: everything that talks to SDL's window and event queue lives here, in one
// room. The window (portrait, resizable, high-DPI aware, its SDL renderer attached to
// sv::Renderer), its event pump, the translation of mouse and touch events into the primary
// pointer, frame pacing, and the windowed loop that runs the frame and then draws it.
//
// Screen::SetSize always holds the drawable size in pixels; pointer positions are reported in
// those pixels too. While the window is suspended (minimised, hidden or in the app background)
// the loop advances no frames and the audio is paused. The app's lifecycle events (background,
// termination, low memory) are taken by the filter in lifecycle.h, which the window installs.

#include <cstdint>
#include <memory>
#include <string>

struct SDL_Window;
struct SDL_Renderer;
union SDL_Event;

namespace sv {

// Turns SDL's mouse and touch events into reports of the primary pointer (sv::Input). The
// primary pointer is whichever of the mouse's left button or the first finger went down first;
// the other is ignored until it lifts. Mouse events that SDL synthesises from touches are
// ignored, so a finger never counts twice.
class PointerEvents {
  public:
    // Window pixels to drawable pixels (above 1 on a high-DPI screen), and the drawable size
    // that normalised finger positions span.
    void SetScale(float windowToDrawableX, float windowToDrawableY);
    void SetDrawableSize(int width, int height);
    // Reports a pointer event to Input; false for events that are not pointer events.
    bool Handle(const SDL_Event& event);
    // Lifts a held pointer (the window lost focus or went to the background).
    void Release();
    bool held() const { return source_ != Source::None; }

  private:
    enum class Source { None, Mouse, Finger };
    float scaleX_ = 1, scaleY_ = 1;
    int drawableW_ = 540, drawableH_ = 960;
    Source source_ = Source::None;
    int64_t finger_ = 0;
};

struct WindowOptions {
    std::string title = "Sky Volley";
    int width = 540, height = 960;  // window units; shrunk to fit a smaller display
};

class Window {
  public:
    // Opens the window and its renderer; nullptr (logged) when no window can be opened.
    static std::unique_ptr<Window> Open(const WindowOptions& options = {});
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Handles every waiting event. A close request turns into Application::Quit().
    void PumpEvents();
    // Handles one event as PumpEvents does (tests feed synthetic events here).
    void HandleEvent(const SDL_Event& event);
    // Minimised, hidden or in the app background: frames and audio must stand still.
    bool suspended() const;
    // Blocks (SDL_WaitEvent) until the window is no longer suspended or a quit was asked for.
    void WaitUntilResumed();

    // Shows the frame the renderer drew.
    void Present();
    // Sleeps to Time::targetFrameRate() when it is above 0; with -1 presenting waits for vsync.
    void Pace();

    // SDL's id of this window (window events carry it).
    uint32_t id() const { return windowId_; }
    void ToggleFullscreen();
    bool fullscreen() const;

  private:
    Window() = default;
    void UpdateSize();

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    uint32_t windowId_ = 0;
    PointerEvents pointer_;
    bool minimised_ = false;
    int vsync_ = -1;          // unknown until the first Pace
    uint64_t nextFrame_ = 0;  // performance-counter deadline of the next frame
};

// The windowed run: a window and the audio device, one frame per Step.
class WindowLoop {
  public:
    // Opens the window, renderer and audio device; nullptr when no window can be opened.
    static std::unique_ptr<WindowLoop> Open();
    ~WindowLoop();

    // Pumps events (waiting while suspended: the time away does not count), runs one frame,
    // draws it, presents it and paces to the target frame rate. False once the window has been
    // closed.
    bool Step();

  private:
    explicit WindowLoop(std::unique_ptr<Window> window);
    float FrameTime();

    std::unique_ptr<Window> window_;
    uint64_t last_ = 0;
};

}  // namespace sv
