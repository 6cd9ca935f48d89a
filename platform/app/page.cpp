#include "platform/app/page.h"

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/ads_sdk/overlay.h"
#include "platform/core/game_object.h"
#include "platform/core/scene_manager.h"
#include "platform/input/input.h"
#include "platform/io/prefs.h"
#include "platform/render/camera.h"
#include "platform/ui/canvas.h"

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

namespace sv::page {
namespace {

struct Queued {
    ScriptCommand command;
    CommandDone done;
};

struct Link {
    ScriptPlayer* script = nullptr;
    SnapshotFields fields;
    bool headless = true;
    bool ready = false;
    // The frame that builds the menu is not drawn (the window keeps the frame before): the
    // first one drawn of the menu is the first that begins in it.
    bool frameBeganInMenu = false;
    std::vector<Queued> queue, running;
    std::string lastState, lastStateError = "the run has not started";
};

Link& State() {
    static Link link;
    return link;
}

}  // namespace

void Begin(ScriptPlayer& script, const SnapshotFields& fields, bool headless) {
    Link& l = State();
    l.script = &script;
    l.fields = fields;
    l.headless = headless;
    l.ready = false;
    l.frameBeganInMenu = false;
#if defined(__EMSCRIPTEN__)
    // The page writes the preferences file back to the browser's storage after each save. A
    // player's save counts as kept once that write-back has ended (the page confirms it, and a
    // failed one is saved anew); a headless run's at once, so that it stays frame for frame
    // the same as the native run.
    if (headless)
        Prefs::SetOnSaved([] { EM_ASM({ Module.svPage.saved(-1); }); });
    else
        Prefs::SetDurableHook([](std::uint64_t save) {
            EM_ASM({ Module.svPage.saved($0); }, static_cast<double>(save));
            return false;
        });
#endif
}

void BeforeFrame() {
    Link& l = State();
    l.frameBeganInMenu = SceneManager::activeSceneName() == "Start";
    if (l.queue.empty() || !l.script) return;
    // A command may queue another (a handler that calls back into the page): that one waits
    // for the next frame.
    l.running.swap(l.queue);
    for (Queued& q : l.running) {
        std::string error;
        if (!l.script->RunNow(q.command, l.fields, error) && error.empty()) error = "failed";
        if (q.done) q.done(error);
    }
    l.running.clear();
}

void AfterFrame() {
    Link& l = State();
    if (l.ready || !l.frameBeganInMenu) return;
    l.ready = true;
#if defined(__EMSCRIPTEN__)
    EM_ASM({ Module.svPage.ready(); });
#endif
}

bool Ready() {
    return State().ready;
}

void End(int status) {
    Link& l = State();
    l.lastState = StateText(l.lastStateError);
    l.script = nullptr;
    // Commands that will never run are told so rather than left waiting.
    std::vector<Queued> left;
    left.swap(l.queue);
    for (Queued& q : left)
        if (q.done) q.done("the run has ended");
#if defined(__EMSCRIPTEN__)
    Prefs::SetDurableHook(nullptr);
    EM_ASM({ Module.svPage.ended($0); }, status);
#else
    (void)status;
#endif
}

std::string Queue(const std::string& line, CommandDone done) {
    Link& l = State();
    if (!l.script) return "the game is not running";
    ScriptCommand command;
    if (auto e = ParseCommand(line, command)) return *e;
    l.queue.push_back({std::move(command), std::move(done)});
    return {};
}

std::string StateText(std::string& error) {
    Link& l = State();
    if (!l.script) {
        error = l.lastStateError;
        return l.lastState;
    }
    error.clear();
    std::optional<std::string> text = sv::StateText(l.fields, error);
    return text ? std::move(*text) : std::string();
}

namespace {

// A box of screen pixels (origin bottom-left) in window pixels (origin top-left).
WindowBox OnWindow(Vec2 min, Vec2 max) {
    const Vec2 topLeft = Screen::ToWindow({min.x, max.y});
    return {topLeft.x, topLeft.y, max.x - min.x, max.y - min.y};
}

}  // namespace

std::optional<WindowBox> Where(const std::string& name) {
    std::optional<ScreenRect> ad;
    if (name == "ads:banner") ad = adsdk::Overlay::bannerRect();
    if (name == "ads:close") ad = adsdk::Overlay::closeButtonRect();
    if (ad) {
        const Vec2 min{static_cast<float>(ad->x), static_cast<float>(ad->y)};
        return OnWindow(min, {min.x + ad->width, min.y + ad->height});
    }
    if (name.rfind("ads:", 0) == 0) return std::nullopt;
    GameObject* go = GameObject::Find(name);
    Canvas* canvas = go ? Canvas::RootOf(*go) : nullptr;
    if (!canvas) return std::nullopt;
    const UIRect r = RectTransform::FrameOf(*go).rect;
    const float s = canvas->scaleFactor();
    return OnWindow(r.min() * s, r.max() * s);
}

void SetFocus(bool focused) {
    Link& l = State();
    if (!l.script || l.headless) return;
    focused ? Input::FocusGained() : Input::FocusLost();
}

}  // namespace sv::page

#if defined(__EMSCRIPTEN__)
// What the page's JS calls (platform/web/pre.js). Texts returned stay valid until the next call.
extern "C" {

EMSCRIPTEN_KEEPALIVE const char* sv_page_state() {
    static std::string text, error;
    text = sv::page::StateText(error);
    if (text.empty()) text = "!" + error;  // a snapshot is never empty: "!" marks the error
    return text.c_str();
}

// Queues `line`; the page is told of the outcome as Module.svPage.done(ticket, error).
EMSCRIPTEN_KEEPALIVE const char* sv_page_run(const char* line, int ticket) {
    static std::string error;
    error = sv::page::Queue(line, [ticket](const std::string& e) {
        EM_ASM({ Module.svPage.done($0, UTF8ToString($1)); }, ticket, e.c_str());
    });
    return error.c_str();
}

// Writes the box into `out` (x, y, width, height); 0 when `name` is not on screen.
EMSCRIPTEN_KEEPALIVE int sv_page_where(const char* name, float* out) {
    const auto box = sv::page::Where(name);
    if (!box) return 0;
    out[0] = box->x;
    out[1] = box->y;
    out[2] = box->width;
    out[3] = box->height;
    return 1;
}

// The page's write-back that began after save number `save` has ended.
EMSCRIPTEN_KEEPALIVE void sv_page_stored(double save, int durable, const char* problem) {
    sv::Prefs::ConfirmDurable(static_cast<std::uint64_t>(save), durable != 0, problem);
}

EMSCRIPTEN_KEEPALIVE void sv_page_focus(int focused) {
    sv::page::SetFocus(focused != 0);
}
}
#endif
