#include "platform/app/recorder.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace sv {

Recorder::~Recorder() {
    if (open()) Finish();
}

// Nine significant digits read back as the same float, even through the double that the
// script's number parsing goes by on its way (they stay far from any rounding midpoint).
std::string Recorder::Number(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
    return buf;
}

std::optional<std::string> Recorder::Open(const std::string& path,
                                          const std::vector<std::string>& comments,
                                          const std::vector<std::string>& commands) {
    out_.open(path, std::ios::binary | std::ios::trunc);
    if (!out_) return "cannot write the recording " + path;
    path_ = path;
    for (const std::string& c : comments)
        out_ << "# " << c << "\n";
    frame_ = 1;
    for (const std::string& c : commands)
        Line(c);
    Input::SetObserver([this](const InputReport& r) { OnInput(r); });
    return std::nullopt;
}

void Recorder::BeginFrame(long frame) {
    frame_ = frame;
}

void Recorder::Line(const std::string& command) {
    out_ << frame_ << " " << command << "\n";
    wrote_ = true;
}

void Recorder::OnInput(const InputReport& r) {
    using K = InputReport::Kind;
    const std::string name(r.name);
    switch (r.kind) {
        case K::PointerDown:
            return Line("down " + Number(r.value.x) + " " + Number(r.value.y));
        case K::PointerMove:
            return Line("move " + Number(r.value.x) + " " + Number(r.value.y));
        case K::PointerUp:
            return Line("up");
        case K::KeyDown:
        case K::KeyUp:
            // A name the script format cannot carry (it would read as a comment) is a key the
            // game reads no meaning into.
            if (name.empty() || name[0] == '#') return;
            return Line("key " + name + (r.kind == K::KeyDown ? " down" : " up"));
        case K::PadButtonDown:
            return Line("pad " + name + " down");
        case K::PadButtonUp:
            return Line("pad " + name + " up");
        case K::PadStick:
            return Line("pad axis " + Number(r.value.x) + " " + Number(r.value.y));
        case K::FocusLost:
            return Line("focus lost");
        case K::FocusGained:
            return Line("focus gained");
    }
}

void Recorder::Command(const ScriptCommand& c) {
    static const char* const kActs[] = {"click", "toggle", "slider", "send", "ads"};
    if (std::find(std::begin(kActs), std::end(kActs), c.name) == std::end(kActs)) return;
    std::string line = c.name;
    for (const std::string& a : c.args)
        line += " " + a;
    Line(line);
}

void Recorder::EndFrame(float dt, int width, int height) {
    if (width != width_ || height != height_) {
        Line("resize " + std::to_string(width) + " " + std::to_string(height));
        width_ = width;
        height_ = height;
    }
    if (dt != dt_) {
        Line("dt " + Number(dt));
        dt_ = dt;
    }
    // A second's worth at most is lost if the run is killed.
    if (wrote_ && frame_ % 60 == 0) {
        out_.flush();
        wrote_ = false;
    }
}

std::optional<std::string> Recorder::Finish() {
    if (!open()) return std::nullopt;
    Input::SetObserver(nullptr);
    Line("quit");
    out_.close();
    if (!out_) return "cannot write the recording " + path_;
    return std::nullopt;
}

}  // namespace sv
