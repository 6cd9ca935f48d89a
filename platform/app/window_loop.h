#pragma once
// The SDL backend: everything that talks to SDL's window and event queue lives here, in one
// room. The window (portrait, resizable, high-DPI aware, its SDL renderer attached to
// sv::Renderer), its event pump, the translation of mouse, touch, key and game-controller
// events into sv::Input's reports, frame pacing, and the windowed loop that runs the frame and
// then draws it.
//
// Screen::SetSize always holds the drawable size in pixels (the view inside it is letterboxed
// by the design size, Screen::SetDesignSize); pointer positions are reported in those pixels
// too. While the window is suspended (minimised, hidden or in the app background) the loop
// advances no frames and the audio is paused. The app's lifecycle events (background,
// termination, low memory) are taken by the filter in lifecycle.h, which the window installs.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/app/frame.h"
#include "platform/core/async.h"
#include "platform/render/sprite.h"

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

// Turns SDL's game-controller events into sv::Input's pad reports: buttons by SDL's names, the
// left stick in -1..1. Pads are opened as SDL announces them (also those already plugged in at
// start-up) and closed when they go; a pad that goes releases what it held.
class PadEvents {
  public:
    PadEvents() = default;
    ~PadEvents();
    PadEvents(const PadEvents&) = delete;
    PadEvents& operator=(const PadEvents&) = delete;

    // Reports a game-controller event to Input; false for other events.
    bool Handle(const SDL_Event& event);
    size_t connected() const { return pads_.size(); }
    // Releases and closes every pad (before SDL's controller subsystem is shut down).
    void CloseAll();

  private:
    struct Pad {
        int32_t id = -1;         // SDL's joystick instance id
        void* handle = nullptr;  // SDL_GameController, opened here
        uint32_t held = 0;       // buttons down, one bit per SDL button
        float x = 0, y = 0;
    };
    Pad* Find(int32_t id);
    void Release(Pad& pad);
    std::vector<Pad> pads_;
    int32_t stickFrom_ = -1;  // the pad whose stick Input shows
};

struct WindowOptions {
    std::string title = "Sky Volley";
    int width = 540, height = 960;  // window units; shrunk to fit a smaller display
    // The smallest size the player may drag it to (window units; 0: no limit), so that what
    // it shows stays legible; never more than the display fits.
    int minWidth = 0, minHeight = 0;
    // The title bar's and task bar's picture (RGBA); none when empty.
    std::shared_ptr<const Bitmap> icon;
    // A browser's page has no such bars (its icons are the site's): no icon need be made.
#if defined(__EMSCRIPTEN__)
    static constexpr bool kShowsIcon = false;
#else
    static constexpr bool kShowsIcon = true;
#endif
};

class Window {
  public:
    // What Open() uses: the game sets it before its run opens the window (content/ does).
    static void SetDefaults(WindowOptions options);
    static const WindowOptions& defaults();
    // Sets what SDL's video reads from the environment as it starts; called while the process
    // has one thread, before the first window opens.
    static void PrepareEnvironment();
    // Opens the window and its renderer; nullptr (logged) when no window can be opened.
    static std::unique_ptr<Window> Open() { return Open(defaults()); }
    static std::unique_ptr<Window> Open(const WindowOptions& options);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Handles every waiting event. A close request turns into Application::Quit(). The
    // player's focus is lost (Input::FocusLost) when the pump leaves the window suspended or
    // without the focus it had: a window hidden and shown again, or a focus taken and given
    // back, within one pump was never left.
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
    // `frameBegan` is the performance counter at the start of the frame that ran.
    void Pace(uint64_t frameBegan);

    // SDL's id of this window (window events carry it).
    uint32_t id() const { return windowId_; }
    // Asks for a drawable size in pixels (leaving fullscreen first). The screen takes the size
    // the window really gets, which a window manager or the minimum size may change.
    void Resize(int width, int height);
    void ToggleFullscreen();
    bool fullscreen() const;

    // Shows `icon` in the title bar and task bar; an empty one changes nothing.
    void SetIcon(const Bitmap& icon);

    // What the first frame on screen does not need, which Open() leaves to this call (the
    // window loop makes it once that frame is shown): the game controllers (pads plugged in
    // are announced by the next pump) and the options' icon. Later calls do nothing.
    void FinishOpening();

  private:
    Window() = default;
    void UpdateSize();
    void SettleFocus();

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    uint32_t windowId_ = 0;
    std::shared_ptr<const Bitmap> icon_;  // until FinishOpening shows it
    bool opened_ = false;                 // FinishOpening has run
    PointerEvents pointer_;
    PadEvents pads_;
    bool minimised_ = false;
    bool focused_ = false, hadFocus_ = false;  // focus can only be lost once it was had
    bool toldAway_ = false;   // Input was told the player left, and not yet that they are back
    int vsync_ = -1;          // unknown until the first Pace
    uint64_t nextFrame_ = 0;  // performance-counter deadline of the next frame
};

// The windowed run: a window and the audio device, one frame per Step. Pacing is the loop's
// (app_run.h): a desktop sleeps in Pace and WaitUntilResumed, a browser's animation frames
// pace themselves.
class WindowLoop {
  public:
    // Opens the window, renderer and audio device; nullptr when no window can be opened.
    // `firstArt` (what the first frames draw: their sprites read, and Renderer::Prepare calls)
    // starts in the background at once, while the window opens (its Prepare calls wait until
    // the target is known) and the rest of the start-up runs; the first frame drawn waits for
    // what it has not finished, once its list is built, rather than making it again.
    static std::unique_ptr<WindowLoop> Open(std::function<void()> firstArt = {});
    ~WindowLoop();

    enum class Stepped { Ran, Held, Closed };
    // Pumps events, then runs one frame, draws it and presents it: Ran. The frame lasts the
    // time since the last one (in FrameClock's steps), or `frameTime` when given (a script's
    // `dt`). While the window
    // is suspended no frame runs and the sound is paused (Held), and the time away does not
    // count; Closed once the window has been closed or a quit was asked for.
    Stepped Step(std::optional<float> frameTime = std::nullopt);
    // Sleeps to the target frame rate (after a frame that ran). A frame that built a new scene
    // and drew nothing (the renderer keeps the frame before for it) is followed at once by the
    // next, which shows that scene.
    void Pace() {
        if (!TakeFrameOwed()) window_->Pace(last_);
    }
    // True once after such a frame: the next is owed at once (a desktop does not sleep before
    // it; a browser runs it in the same animation frame while nothing is on screen yet).
    bool TakeFrameOwed() { return std::exchange(newSceneUndrawn_, false); }
    // Sleeps until the window is back or a quit was asked for (after a held frame).
    void WaitUntilResumed() { window_->WaitUntilResumed(); }
    // The frame time the last Step ran its frame with.
    float lastFrameTime() const { return lastFrameTime_; }
    // A frame has been presented: the window shows the game.
    bool shownAny() const { return shownAny_; }
    Window& window() { return *window_; }

  private:
    explicit WindowLoop(std::unique_ptr<Window> window);
    float FrameTime();

    std::shared_ptr<AsyncJob> firstArt_;  // until the first frame is drawn
    std::unique_ptr<Window> window_;
    FrameClock clock_;
    uint64_t last_ = 0;
    float lastFrameTime_ = 0;
    bool away_ = false;  // suspended, with the sound paused
    bool newSceneUndrawn_ = false;
    bool shownAny_ = false;    // a frame has been presented
    bool audioAsked_ = false;  // the sound device has been opened (or found missing)
    bool waitersRun_ = false;  // what waited for the first frame has run
};

}  // namespace sv
