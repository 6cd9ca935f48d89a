#pragma once
// The game's window: portrait, resizable, high-DPI aware, with its SDL renderer attached to
// sv::Renderer. It pumps SDL's events each frame (pointer, close, resize, fullscreen key,
// minimise and app background) and paces frames.
//
// Screen::SetSize always holds the drawable size in pixels; pointer positions are reported in
// those pixels too. While suspended() the loop must not advance frames: WaitUntilResumed()
// blocks until the window is back.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/input/pointer_events.h"

struct SDL_Window;
struct SDL_Renderer;
union SDL_Event;

namespace sv {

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
    // Minimised, hidden or in the app background: frames and audio must stand still.
    bool suspended() const { return minimised_ || background_; }
    // Blocks (SDL_WaitEvent) until the window is no longer suspended or a quit was asked for.
    void WaitUntilResumed();

    // Shows the frame drawn by the render phase.
    void Present();
    // Sleeps to Time::targetFrameRate() when it is above 0; with -1 presenting waits for vsync.
    void Pace();

    // SDL's id of this window (window events carry it).
    uint32_t id() const { return windowId_; }

    void ToggleFullscreen();
    bool fullscreen() const;

    // Handles one event as PumpEvents does (tests feed synthetic events here).
    void HandleEvent(const SDL_Event& event);

  private:
    Window() = default;
    void UpdateSize();

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    uint32_t windowId_ = 0;
    PointerEvents pointer_;
    bool minimised_ = false, background_ = false;
    int vsync_ = -1;          // unknown until the first Pace
    uint64_t nextFrame_ = 0;  // performance-counter deadline of the next frame
};

}  // namespace sv
