#include "platform/app/window_loop.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>

#include "platform/app/frame.h"
#include "platform/app/lifecycle.h"
#include "platform/audio/audio.h"
#include "platform/core/application.h"
#include "platform/core/first_frame.h"
#include "platform/core/log.h"
#include "platform/core/scene_manager.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/io/prefs.h"
#include "platform/render/camera.h"
#include "platform/render/renderer.h"
#include "platform/ui/font_engine.h"

namespace sv {

// --- pointer events ---

void PointerEvents::SetScale(float windowToDrawableX, float windowToDrawableY) {
    scaleX_ = windowToDrawableX;
    scaleY_ = windowToDrawableY;
}

void PointerEvents::SetDrawableSize(int width, int height) {
    drawableW_ = width;
    drawableH_ = height;
}

bool PointerEvents::Handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT)
                return true;
            const float x = e.button.x * scaleX_, y = e.button.y * scaleY_;
            if (e.type == SDL_MOUSEBUTTONDOWN && source_ == Source::None) {
                source_ = Source::Mouse;
                Input::PointerDown(x, y);
            } else if (e.type == SDL_MOUSEBUTTONUP && source_ == Source::Mouse) {
                Input::PointerMove(x, y);
                Input::PointerUp();
                source_ = Source::None;
            }
            return true;
        }
        case SDL_MOUSEMOTION:
            // A hovering mouse still moves the pointer; a finger in charge keeps it.
            if (e.motion.which != SDL_TOUCH_MOUSEID && source_ != Source::Finger)
                Input::PointerMove(e.motion.x * scaleX_, e.motion.y * scaleY_);
            return true;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            const float x = e.tfinger.x * drawableW_, y = e.tfinger.y * drawableH_;
            if (e.type == SDL_FINGERDOWN) {
                if (source_ != Source::None) return true;
                source_ = Source::Finger;
                finger_ = e.tfinger.fingerId;
                Input::PointerDown(x, y);
                return true;
            }
            if (source_ != Source::Finger || e.tfinger.fingerId != finger_) return true;
            Input::PointerMove(x, y);
            if (e.type == SDL_FINGERUP) {
                Input::PointerUp();
                Input::PointerLeft();  // a lifted finger hovers over nothing
                source_ = Source::None;
            }
            return true;
        }
        default:
            return false;
    }
}

void PointerEvents::Release() {
    if (source_ == Source::None) return;
    Input::PointerUp();
    if (source_ == Source::Finger) Input::PointerLeft();
    source_ = Source::None;
}

// --- game controllers ---

namespace {
constexpr float kAxisMax = 32767.0f;
}

PadEvents::~PadEvents() {
    CloseAll();
}

PadEvents::Pad* PadEvents::Find(int32_t id) {
    for (Pad& p : pads_)
        if (p.id == id) return &p;
    return nullptr;
}

void PadEvents::Release(Pad& pad) {
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b)
        if (pad.held & (1u << b))
            Input::PadButtonUp(
                SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(b)));
    pad.held = 0;
    if (stickFrom_ == pad.id) {
        Input::PadStick(0, 0);
        stickFrom_ = -1;
    }
}

void PadEvents::CloseAll() {
    for (Pad& p : pads_) {
        Release(p);
        if (p.handle) SDL_GameControllerClose(static_cast<SDL_GameController*>(p.handle));
    }
    pads_.clear();
}

bool PadEvents::Handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_CONTROLLERDEVICEADDED: {
            SDL_GameController* handle = SDL_GameControllerOpen(e.cdevice.which);
            if (!handle) {
                Log::Warning(std::string("input: cannot open a game controller: ") +
                             SDL_GetError());
                return true;
            }
            const int32_t id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(handle));
            if (Find(id)) {  // announced twice (at start-up and by the hot-plug scan)
                SDL_GameControllerClose(handle);
                return true;
            }
            pads_.push_back({id, handle, 0, 0, 0});
            const char* name = SDL_GameControllerName(handle);
            Log::Info(std::string("input: game controller connected: ") + (name ? name : "?"));
            return true;
        }
        case SDL_CONTROLLERDEVICEREMOVED: {
            if (Pad* p = Find(e.cdevice.which)) {
                Release(*p);
                if (p->handle) SDL_GameControllerClose(static_cast<SDL_GameController*>(p->handle));
                std::erase_if(pads_, [id = e.cdevice.which](const Pad& q) { return q.id == id; });
                Log::Info("input: game controller disconnected");
            }
            return true;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            Pad* p = Find(e.cbutton.which);
            const int b = e.cbutton.button;
            const char* name =
                SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(b));
            if (!p || !name || b >= SDL_CONTROLLER_BUTTON_MAX) return true;
            if (e.type == SDL_CONTROLLERBUTTONDOWN) {
                p->held |= 1u << b;
                Input::PadButtonDown(name);
            } else {
                p->held &= ~(1u << b);
                Input::PadButtonUp(name);
            }
            return true;
        }
        case SDL_CONTROLLERAXISMOTION: {
            Pad* p = Find(e.caxis.which);
            if (!p) return true;
            const float v = std::clamp(e.caxis.value / kAxisMax, -1.0f, 1.0f);
            if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX)
                p->x = v;
            else if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
                p->y = v;
            else
                return true;
            stickFrom_ = p->id;
            Input::PadStick(p->x, p->y);
            return true;
        }
        default:
            return false;
    }
}

// --- the window ---

namespace {
WindowOptions& Defaults() {
    static WindowOptions options;
    return options;
}
}  // namespace

void Window::SetDefaults(WindowOptions options) {
    Defaults() = std::move(options);
}

const WindowOptions& Window::defaults() {
    return Defaults();
}

// Under X, SDL opens an input method as its video starts, for which Xlib parses the locale's
// whole compose table (thousands of lines, a character at a time): over half of what SDL's
// start costs, longer than the menu's first frame takes to draw. Compose sequences make typed
// text, which the game never reads (keys arrive as keys either way), so the table is an empty
// one unless the player has named one of their own. Set while the process has one thread (the
// environment is no place to write once others may read it) and kept: the game starts no
// other program that would inherit it.
void Window::PrepareEnvironment() {
#if !defined(__EMSCRIPTEN__)
    setenv("XCOMPOSEFILE", "/dev/null", 0);
#endif
}

std::unique_ptr<Window> Window::Open(const WindowOptions& options) {
    // Desktop mice must not pose as fingers; fingers arrive as touch events of their own.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // Android's Back key is the game's to handle (one step back), not the end of the activity.
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    // The game is laid out for a tall screen: a phone keeps it upright, either way up.
    SDL_SetHint(SDL_HINT_ORIENTATIONS, "Portrait PortraitUpsideDown");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        Log::Error(std::string("window: cannot start video: ") + SDL_GetError());
        return nullptr;
    }
    // With no display SDL falls back to drivers that draw nowhere: a window there would run
    // unseen and look hung. They serve only when asked for by name (tests, tools).
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (driver && (!asked || !*asked) &&
        (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0)) {
        Log::Error(
            "window: no display found (DISPLAY and WAYLAND_DISPLAY are unset or "
            "unreachable); use --headless to run without a window");
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    Lifecycle::Install();
    // The renderer draws in 2D and never tests depth: a window without a depth buffer spares the
    // GPU clearing one each frame (in a browser that draws WebGL in software, some milliseconds
    // of every frame at a phone's 3x).
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    int w = std::max(options.width, 1), h = std::max(options.height, 1);
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
        // Keep the portrait shape on a display shorter than the window (leave room for borders).
        const float fit = std::min({1.0f, 0.92f * usable.w / w, 0.92f * usable.h / h});
        w = std::max(1, static_cast<int>(w * fit));
        h = std::max(1, static_cast<int>(h * fit));
    }

    std::unique_ptr<Window> win(new Window);
    win->window_ =
        SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w,
                         h, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!win->window_) {
        Log::Error(std::string("window: cannot open a window: ") + SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    // SDL shows a software renderer's frames through an OpenGL texture unless told not to,
    // which maps a whole GL driver (some 90 MB resident under Mesa) for a copy that X11 and the
    // phones' window surfaces do natively.
    auto softwareFramebuffer = [] { SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0"); };
    if (const char* asked = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
        asked && SDL_strcasecmp(asked, "software") == 0)
        softwareFramebuffer();
    win->renderer_ = SDL_CreateRenderer(win->window_, -1, SDL_RENDERER_ACCELERATED);
    if (!win->renderer_) {
        Log::Warning(std::string("window: no accelerated renderer (") + SDL_GetError() +
                     "); drawing in software");
        softwareFramebuffer();
        win->renderer_ = SDL_CreateRenderer(win->window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!win->renderer_) {
        Log::Error(std::string("window: cannot make a renderer: ") + SDL_GetError());
        return nullptr;  // the destructor closes the window
    }
    // The display may be smaller than the legible minimum; it then fits the display.
    if (options.minWidth > 0 || options.minHeight > 0)
        SDL_SetWindowMinimumSize(win->window_, std::clamp(options.minWidth, 1, w),
                                 std::clamp(options.minHeight, 1, h));
    win->icon_ = options.icon;
    win->windowId_ = SDL_GetWindowID(win->window_);
    win->focused_ = (SDL_GetWindowFlags(win->window_) & SDL_WINDOW_INPUT_FOCUS) != 0;
    win->hadFocus_ = win->focused_;
    win->UpdateSize();
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(win->renderer_, &info) == 0)
        Log::Info("window: " + std::to_string(Screen::windowWidth()) + "x" +
                  std::to_string(Screen::windowHeight()) + " pixels, " + info.name + " renderer");
    Renderer::Attach(win->renderer_);
    return win;
}

Window::~Window() {
    if (renderer_) {
        Renderer::Attach(nullptr);  // its textures go before the SDL renderer they belong to
        SDL_DestroyRenderer(renderer_);
    }
    if (window_) SDL_DestroyWindow(window_);
    pads_.CloseAll();
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER)) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    Lifecycle::Remove();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void Window::FinishOpening() {
    if (std::exchange(opened_, true)) return;
    // A missing controller subsystem costs the pads, never the window.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        Log::Warning(std::string("window: no game controllers: ") + SDL_GetError());
    if (icon_) SetIcon(*icon_);
    icon_.reset();
}

void Window::SetIcon(const Bitmap& icon) {
    if (icon.width <= 0 || icon.height <= 0 ||
        icon.pixels.size() != static_cast<size_t>(icon.width) * icon.height)
        return;
    // SDL copies the pixels: the surface only borrows the bitmap for this call.
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<Color32*>(icon.pixels.data()), icon.width,
                                           icon.height, 32, icon.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        Log::Warning(std::string("window: cannot make the icon: ") + SDL_GetError());
        return;
    }
    SDL_SetWindowIcon(window_, surface);
    SDL_FreeSurface(surface);
}

void Window::UpdateSize() {
    int dw = 0, dh = 0, ww = 0, wh = 0;
    if (SDL_GetRendererOutputSize(renderer_, &dw, &dh) != 0 || dw <= 0 || dh <= 0)
        SDL_GetWindowSize(window_, &dw, &dh);
    SDL_GetWindowSize(window_, &ww, &wh);
    if (dw <= 0 || dh <= 0) return;  // minimised on some platforms: keep the last size
    Screen::SetSize(dw, dh);
    pointer_.SetDrawableSize(dw, dh);
    pointer_.SetScale(ww > 0 ? static_cast<float>(dw) / ww : 1.0f,
                      wh > 0 ? static_cast<float>(dh) / wh : 1.0f);
}

void Window::PumpEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e))
        HandleEvent(e);
    if (Lifecycle::inBackground()) pointer_.Release();
    SettleFocus();
}

bool Window::suspended() const {
    return minimised_ || Lifecycle::inBackground();
}

// Window systems take focus away and give it back, or hide and show a window, as they map it
// (X does): what counts is where the pump leaves the window. The player has left it while it
// is suspended (minimised, hidden, the app in the background), or while it lacks the focus it
// once had.
void Window::SettleFocus() {
    const bool away = suspended() || (hadFocus_ && !focused_);
    if (away && !toldAway_) Input::FocusLost();
    if (!away && toldAway_) Input::FocusGained();
    toldAway_ = away;
}

void Window::HandleEvent(const SDL_Event& e) {
    if (pointer_.Handle(e) || pads_.Handle(e)) return;
    switch (e.type) {
        case SDL_QUIT:
            Application::Quit();
            break;
        case SDL_RENDER_DEVICE_RESET:
            // Every texture is lost (a GPU context lost in the background): upload afresh.
            Renderer::Attach(renderer_);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const SDL_Keycode key = e.key.keysym.sym;
            const char* name = SDL_GetKeyName(key);
            if (e.type == SDL_KEYUP) {
                if (*name) Input::KeyUp(name);
                break;
            }
            const bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
            // The fullscreen keys are the window's own: the game never sees them go down.
            if (key == SDLK_F11 || (alt && (key == SDLK_RETURN || key == SDLK_KP_ENTER))) {
                if (!e.key.repeat) ToggleFullscreen();
            } else if (!e.key.repeat && *name) {
                Input::KeyDown(name);
            }
            break;
        }
        case SDL_WINDOWEVENT:
            if (e.window.windowID != windowId_) break;
            switch (e.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    Application::Quit();
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESIZED:
                    UpdateSize();
                    Renderer::Redraw();
                    break;
                case SDL_WINDOWEVENT_EXPOSED:
                    Renderer::Redraw();  // what the window showed may be gone
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN:
                    minimised_ = true;  // not every window manager says the focus went too
                    pointer_.Release();
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                case SDL_WINDOWEVENT_SHOWN:
                    minimised_ = false;
                    UpdateSize();
                    Renderer::Redraw();
                    break;
                case SDL_WINDOWEVENT_LEAVE:
                    Input::PointerLeft();  // the mouse went elsewhere: nothing hovers
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    // A button released outside the window would otherwise stay held.
                    pointer_.Release();
                    focused_ = false;
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    focused_ = hadFocus_ = true;
                    break;
                default:
                    break;
            }
            break;
        default:
            break;
    }
}

void Window::WaitUntilResumed() {
    SDL_Event e;
    pointer_.Release();
    SettleFocus();  // the app may have gone to the background since the pump, on its own thread
    while (suspended() && !Application::quitRequested()) {
        Lifecycle::Service();
        // The timeout re-checks the window's own flags, in case a restore event never came.
        if (SDL_WaitEventTimeout(&e, 500)) {
            HandleEvent(e);
        } else if (minimised_ &&
                   !(SDL_GetWindowFlags(window_) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN))) {
            minimised_ = false;
        }
    }
    SettleFocus();
    nextFrame_ = 0;  // no catching up on the frames spent waiting
}

void Window::Present() {
    SDL_RenderPresent(renderer_);
}

void Window::Pace(uint64_t frameBegan) {
    const int fps = Time::targetFrameRate();
    const int wantVsync = fps > 0 ? 0 : 1;
    if (wantVsync != vsync_) {
        SDL_RenderSetVSync(renderer_, wantVsync);
        vsync_ = wantVsync;
        nextFrame_ = 0;
    }
    if (fps <= 0) return;
    const uint64_t freq = SDL_GetPerformanceFrequency();
    const uint64_t period = freq / static_cast<uint64_t>(fps);
    const uint64_t now = SDL_GetPerformanceCounter();
    // A deadline that is more than a frame behind (a stall) starts afresh instead of rushing:
    // a period after the frame began, so that a long frame (the first, which builds its scene)
    // is not followed by a whole period of sleep as well.
    if (nextFrame_ == 0 || now > nextFrame_ + period) nextFrame_ = std::min(frameBegan, now);
    nextFrame_ += period;
    if (nextFrame_ > now) {
        const uint64_t waitMs = (nextFrame_ - now) * 1000 / freq;
        if (waitMs > 0) SDL_Delay(static_cast<uint32_t>(waitMs));
    }
}

void Window::Resize(int width, int height) {
    if (fullscreen()) SDL_SetWindowFullscreen(window_, 0);
    int dw = 0, dh = 0, ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    if (SDL_GetRendererOutputSize(renderer_, &dw, &dh) != 0 || dw <= 0 || dh <= 0) {
        dw = ww;
        dh = wh;
    }
    // Drawable pixels to window units (half as many on a 2x high-DPI screen).
    const double sx = dw > 0 ? static_cast<double>(ww) / dw : 1.0;
    const double sy = dh > 0 ? static_cast<double>(wh) / dh : 1.0;
    SDL_SetWindowSize(window_, std::max(1, static_cast<int>(std::lround(width * sx))),
                      std::max(1, static_cast<int>(std::lround(height * sy))));
    UpdateSize();
}

void Window::ToggleFullscreen() {
    SDL_SetWindowFullscreen(window_, fullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    UpdateSize();
}

bool Window::fullscreen() const {
    return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

// --- the windowed loop ---

std::unique_ptr<WindowLoop> WindowLoop::Open(std::function<void()> firstArt) {
    // Loaded on threads of their own while the window opens.
    Audio::Prepare();
    PreloadFontEngine();
    // SDL's set-up of the display takes most of the start: the first frames' art is read
    // meanwhile, and posed once the target's format and view size are known.
    std::shared_ptr<AsyncJob> art;
    if (firstArt) {
        Renderer::ExpectTarget(true);
        art = AsyncJob::Run(std::move(firstArt));
    }
    auto window = Window::Open();
    if (!window) {
        Renderer::ExpectTarget(false);
        return nullptr;
    }
    std::unique_ptr<WindowLoop> loop(new WindowLoop(std::move(window)));
    if (art) Renderer::DrawAfter(art);
    loop->firstArt_ = std::move(art);
    return loop;
}

WindowLoop::WindowLoop(std::unique_ptr<Window> window) : window_(std::move(window)) {
    last_ = SDL_GetPerformanceCounter();
}

WindowLoop::~WindowLoop() {
    if (!waitersRun_) FirstFrame::Dropped();
    Audio::Close();
    window_.reset();
}

WindowLoop::Stepped WindowLoop::Step(std::optional<float> frameTime) {
    // The sound device opens once the first frame is on screen: a device can take longer to
    // open than that frame to draw, and a browser holds sound back until the first touch
    // anyway. The music asked for until then starts with it. What else waited for the first
    // frame (platform/core/first_frame.h) runs a frame later, so that neither frame is long.
    if (shownAny_ && !std::exchange(audioAsked_, true)) {
        Audio::Open();
    } else if (audioAsked_ && !std::exchange(waitersRun_, true)) {
        FirstFrame::Shown();
    }
    // The first frames' art, posed on a worker meanwhile, goes straight into the textures it
    // is drawn from, which only this thread makes. (Frames not drawn take none otherwise.)
    if (!shownAny_) Renderer::LendAhead();
    window_->PumpEvents();
    Lifecycle::Service();
    if (window_->suspended() && !Application::quitRequested()) {
        // As a phone suspends an app: no frames, no sound, until the window is back. A phone
        // may end an app in the background without a word: a pending save is tried first.
        if (!std::exchange(away_, true)) {
            Prefs::RetryNow();
            Audio::PauseAll(true);
        }
        window_->FinishOpening();
        return Stepped::Held;
    }
    if (std::exchange(away_, false)) {
        Audio::PauseAll(false);
        last_ = SDL_GetPerformanceCounter();  // the time away does not count
    }
    if (Application::quitRequested()) return Stepped::Closed;
    const float measured = FrameTime();
    lastFrameTime_ = frameTime.value_or(measured);
    const uint64_t switches = SceneManager::switches();
    RunFrame(lastFrameTime_);
    const bool switched = SceneManager::switches() != switches;
    // A frame that shows what the window already shows is neither drawn nor presented. Nor,
    // before any frame is on screen, is one that built a new scene (the renderer holds such a
    // frame itself once it has drawn one): its behaviours have not started, so what they hide
    // or fill in at Start would show as built; the next frame, which runs them, follows at once.
    const bool drawn = (shownAny_ || !switched) && Renderer::RenderFrameIfChanged();
    if (drawn) {
        window_->Present();
        if (!std::exchange(shownAny_, true)) {
            firstArt_.reset();  // the frame waited for it
            window_->FinishOpening();
        }
    }
    newSceneUndrawn_ = !drawn && switched;
    return Stepped::Ran;
}

float WindowLoop::FrameTime() {
    const uint64_t now = SDL_GetPerformanceCounter();
    const double seconds =
        static_cast<double>(now - last_) / static_cast<double>(SDL_GetPerformanceFrequency());
    last_ = now;
    return clock_.Next(seconds);
}

}  // namespace sv
