#pragma once
// The run's link to the web page it runs in (the web build; platform/web/ holds the page). The
// page's window.skyvolley reaches the run through the functions the module exports:
//
//   state()    the snapshot as JSON text, the same as --state writes (the run's last one once
//              it has ended)
//   run(line)  one script command, as in a script file, run at the start of the next frame
//   ready      resolves at the first frame drawn of the "Start" menu
//
// and the page tells the run when it is hidden or loses the focus. The run loop calls Begin,
// BeforeFrame, AfterFrame and End in every build; outside the browser nothing feeds the queue
// and nobody is told, so they cost next to nothing.

#include <functional>
#include <optional>
#include <string>

#include "platform/app/script.h"

namespace sv::page {

// The run starts: the page's commands go through `script` (its resize and dt settings are the
// run's own) and snapshots take the game's `fields`.
void Begin(ScriptPlayer& script, const SnapshotFields& fields, bool headless);
// Start of a frame, after the script's commands due then: runs the page's queued commands in
// the order they came, each reported back (`done`) with its error, empty when it ran.
void BeforeFrame();
// After a frame was run and drawn: the first one of the "Start" menu makes the page ready.
void AfterFrame();
// Whether the page has been told the menu is on screen (its `ready`).
bool Ready();
// The run ended with `status`: the page keeps its last snapshot and is told.
void End(int status);

// Queues one command for the next frame; a line that does not parse is refused at once, with
// the reason. `done` is told, at the frame, whether it ran.
using CommandDone = std::function<void(const std::string& error)>;
std::string Queue(const std::string& line, CommandDone done);

// The snapshot now (the last one once the run has ended); empty, with `error` set, when none
// can be made.
std::string StateText(std::string& error);

// Where something the player taps is, in window pixels (origin top-left, y down), so that a
// test can tap it as a finger would: the active UI object named `name`, or the simulated ads
// SDK's "ads:banner" and "ads:close" (its full-screen advert's close button). Nothing when it
// is not on screen.
struct WindowBox {
    float x = 0, y = 0, width = 0, height = 0;
};
std::optional<WindowBox> Where(const std::string& name);

// The page was hidden or lost the focus (false), or is back (true): a running game pauses as
// on any focus loss. Headless runs ignore it, so that they stay frame for frame the same.
void SetFocus(bool focused);

}  // namespace sv::page
