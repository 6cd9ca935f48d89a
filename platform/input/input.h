#pragma once
// The primary pointer: the mouse's left button or the first finger on a touch screen.
// Positions are screen pixels with the origin at the bottom-left (y up), the convention of
// Camera::ScreenToWorldPoint; scripts and SDL deliver window pixels (origin top-left, in the
// drawable's pixels on a high-DPI screen), which BeginFrame maps into the screen (the
// letterboxed view, Screen::FromWindow).
// PointerEvents (pointer_events.h) turns SDL's mouse and touch events into these reports.
//
// An overlay drawn above the game (the simulated ads SDK's adverts) may capture presses, as a
// native view above the game's view takes the touches that start on it: see PointerCapture.
//
// Keys and game controllers are named as SDL names them, so that the SDL backend, scripts and
// recordings share one vocabulary with no SDL type in sight: keys by SDL's key names ("Left",
// "A", "Left Shift", "Escape", "AC Back"), a controller's buttons by SDL's controller names
// ("a", "b", "back", "dpleft"), its left stick in -1..1 with y down, as SDL reports it.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"

namespace sv {

enum class PointerPhase { Down, Held, Up };

// One report as a source made it (a recorder writes these down).
struct InputReport {
    enum class Kind {
        PointerDown,
        PointerMove,
        PointerUp,
        KeyDown,
        KeyUp,
        PadButtonDown,
        PadButtonUp,
        PadStick,
        FocusLost,
        FocusGained
    };
    Kind kind;
    Vec2 value;             // the pointer's window pixels, or the stick's x and y
    std::string_view name;  // a key's or a pad button's
};

// An overlay that takes presses from the game. A press that starts where it claims is
// withheld from the game for its whole course, down to up, and given to the overlay; a press
// that starts elsewhere is the game's to the end, wherever it moves. While the overlay covers
// the screen, a press the game holds is released for it.
class PointerCapture {
  public:
    virtual ~PointerCapture() = default;
    // Whether a press that starts at `screen` is the overlay's.
    virtual bool Claims(Vec2 screen) = 0;
    // Whether the overlay covers the whole screen now.
    virtual bool Covers() = 0;
    // The overlay's press in this frame: where it went down, where it is while held, where it
    // was released (a press and release within one frame gives Down then Up).
    virtual void OnPointer(PointerPhase phase, Vec2 screen) = 0;
};

class Input {
  public:
    // What the game sees: presses an overlay captured never show here. While the pointer is
    // not the game's (an overlay holds the press, or covers the screen) its position reads as
    // kAway, so nothing under it hovers, and a press taken away from the game is released
    // there, so no widget counts that release as a click.
    // Went down during this frame.
    static bool GetPointerDown() { return down_; }
    // Held (also in the frame in which it went down).
    static bool GetPointer() { return held_; }
    // Released during this frame.
    static bool GetPointerUp() { return up_; }
    static Vec2 pointerPosition() { return position_; }
    static constexpr Vec2 kAway{-1, -1};

    // Sources of input (SDL events, the script runner, the autoplay bot) report here, in window
    // pixels with the origin at the top-left.
    static void PointerDown(float windowX, float windowY);
    static void PointerMove(float windowX, float windowY);
    static void PointerUp();
    // The pointer left the screen (a finger lifted, the mouse left the window): from the frame
    // after its release on, it hovers over nothing, until it moves or presses again.
    static void PointerLeft();

    // Keys and the game controllers (all pads share one state), reported as they change.
    static void KeyDown(std::string_view name);
    static void KeyUp(std::string_view name);
    static void PadButtonDown(std::string_view name);
    static void PadButtonUp(std::string_view name);
    static void PadStick(float x, float y);

    // What the game sees of them in this frame. While an overlay covers the screen, nothing:
    // the overlay has the keys as it has the presses.
    static bool GetKey(std::string_view name);      // held (also in the frame it went down)
    static bool GetKeyDown(std::string_view name);  // went down during this frame
    static bool GetPadButton(std::string_view name);
    static bool GetPadButtonDown(std::string_view name);
    static Vec2 padStick() { return stick_; }

    // Where the keys and pads steer, x right and y up, at most 1 long: the arrows, WASD and the
    // d-pad at full tilt (diagonals as long as straights), the stick in proportion past
    // `deadZone` (0..1 of its travel); halved while a Shift key is held.
    static Vec2 SteeringAxis(float deadZone);
    // One step back went down this frame: Escape, the Android Back key, a pad's b or back.
    static bool GetBackDown();
    // Submit went down this frame: a pad's a, Return (also the keypad's) or Space.
    static bool GetSubmitDown();
    // A step of the UI's focus went down this frame: an arrow key or the d-pad (the first of
    // them in that order when several did), Tab (Next) or Shift+Tab (Previous).
    enum class NavStep { None, Up, Down, Left, Right, Next, Previous };
    static NavStep GetNavigateDown();

    // The window (or app) lost or regained the player's focus: another window took it, the app
    // went to the background, the window was minimised. Losing it releases everything held.
    static void FocusLost();
    static void FocusGained();
    // Focus was lost since the last frame (also when it came back since): true for one frame,
    // the first one run after it, however long the window was away.
    static bool GetFocusLost() { return focusLost_; }
    static bool hasFocus() { return hasFocus_; }

    // Frame phase: turns the reports since the last frame into this frame's state, and hands
    // the captured press to its overlay.
    static void BeginFrame();

    // The overlay that may capture presses; nullptr for none. Not owned. Setting another one
    // withholds the rest of a press the old one held.
    static void SetCapture(PointerCapture* capture);
    static PointerCapture* capture() { return capture_; }

    // Sees every report as it arrives, before it takes effect (a run's recorder); empty for
    // none. PointerLeft is not passed on: it changes what hovers, nothing else.
    using Observer = std::function<void(const InputReport&)>;
    static void SetObserver(Observer observer) { observer_ = std::move(observer); }

    // Forgets every report and the press in progress; the capture and observer stay.
    static void Reset();

  private:
    // Named buttons (keys, or a pad's buttons): held now, and pressed since the last frame.
    struct Buttons {
        std::vector<std::string> pendingHeld, pendingDown, held, down;
        void Press(std::string_view name);
        void Release(std::string_view name);
        void BeginFrame(bool withheld);
        void ReleaseAll() { pendingHeld.clear(); }
        void Clear();
    };

    // Who the press in progress belongs to (Nobody: taken from the game, withheld to its end).
    enum class Owner { None, Game, Capture, Nobody };
    static void Deliver(PointerPhase phase, Vec2 at);

    static inline bool down_ = false, held_ = false, up_ = false;
    static inline Vec2 position_{};
    static inline Owner owner_ = Owner::None;
    static inline PointerCapture* capture_ = nullptr;
    // Reports since the last frame, in window pixels: a press began (at pendingDownAt_), and was
    // released in the same frame (a tap); the press held at the last frame was released.
    static inline bool pendingDown_ = false, pendingTap_ = false, pendingRelease_ = false;
    static inline bool pendingHeld_ = false;
    static inline Vec2 pendingPosition_{}, pendingDownAt_{};
    static inline bool pendingLeft_ = false;

    static inline Buttons keys_, pad_;
    static inline Vec2 pendingStick_{}, stick_{};
    static inline bool pendingFocusLost_ = false, focusLost_ = false, hasFocus_ = true;
    static inline Observer observer_;
    static void Notify(InputReport::Kind kind, Vec2 value = {}, std::string_view name = {}) {
        if (observer_) observer_({kind, value, name});
    }
    static void Release();
};

}  // namespace sv
