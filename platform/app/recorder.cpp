#include "platform/app/recorder.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "platform/core/log.h"
#include "platform/render/camera.h"

namespace sv {
namespace {

// Room kept for the quit that ends a recording which reached the limit.
constexpr size_t kQuitRoom = 32;
// Lines held past this are written at once, at the end of the line that passed it.
constexpr size_t kFlushAt = 64 * 1024;

}  // namespace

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
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd_ < 0) return "cannot write the recording " + path + ": " + std::strerror(errno);
    path_ = path;
    pending_ = std::string(kRecordingMark) + "\n";
    for (const std::string& c : comments)
        pending_ += "# " + EscapeScriptText(c) + "\n";
    frame_ = 1;
    for (const std::string& c : commands)
        Line(c);
    Input::SetObserver([this](const InputReport& r) { OnInput(r); });
    // The heading is there even if the run is killed before its first second.
    if (!Flush()) {
        Finish();
        return error_;
    }
    return std::nullopt;
}

void Recorder::BeginFrame(long frame) {
    frame_ = frame;
}

void Recorder::Line(const std::string& command) {
    if (fd_ < 0 || full_) return;
    std::string line = std::to_string(frame_) + " " + command + "\n";
    if (written_ + pending_.size() + line.size() + kQuitRoom > kMaxScriptBytes) {
        // A replay reads no more: the recording ends before this frame, the run goes on.
        full_ = true;
        line = std::to_string(frame_) + " quit\n";
        Input::SetObserver(nullptr);
        Log::Warning("record: " + path_ + " reached the " + std::to_string(kMaxScriptBytes >> 20) +
                     " MiB a replay reads; the recording ends at frame " + std::to_string(frame_));
    }
    pending_ += line;
    if (pending_.size() >= kFlushAt || full_) Flush();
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
        case K::KeyUp: {
            // A name no replay could press is a key the game reads no meaning into.
            const auto written = ScriptKeyName(name);
            if (!written) return;
            return Line("key " + *written + (r.kind == K::KeyDown ? " down" : " up"));
        }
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
    // The screen takes no side beyond its largest (Screen::SetSize), nor does a replay; a
    // screen without a size has none to replay.
    width = std::min(width, Screen::kMaxSide);
    height = std::min(height, Screen::kMaxSide);
    if ((width != width_ || height != height_) && width > 0 && height > 0) {
        Line("resize " + std::to_string(width) + " " + std::to_string(height));
        width_ = width;
        height_ = height;
    }
    if (dt != dt_) {
        Line("dt " + Number(dt));
        dt_ = dt;
    }
    // A second's worth at most is lost if the run is killed.
    if (frame_ - lastFlush_ >= 60 && !pending_.empty()) {
        Flush();
        lastFlush_ = frame_;
    }
}

void Recorder::Fail(int err) {
    failed_ = true;
    error_ = "cannot write the recording " + path_ + ": " + std::strerror(err) + " (frame " +
             std::to_string(frame_) + ")";
    Stop();
}

void Recorder::Stop() {
    Input::SetObserver(nullptr);
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    pending_.clear();
}

bool Recorder::Flush() {
    if (fd_ < 0) return !failed_;
    // One write for the whole lines held: a kill leaves the file at a line's end.
    size_t done = 0;
    while (done < pending_.size()) {
        const ssize_t n = ::write(fd_, pending_.data() + done, pending_.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int err = n < 0 ? errno : ENOSPC;
            // A disk that filled part of the way through: what it took of a line goes again.
            const size_t whole = pending_.rfind('\n', done == 0 ? 0 : done - 1);
            const size_t keep = done == 0 || whole == std::string::npos ? 0 : whole + 1;
            if (::ftruncate(fd_, static_cast<off_t>(written_ + keep)) != 0) {
                // Nothing more to do: the replay leaves out a last line without its break.
            }
            Fail(err);
            return false;
        }
        done += static_cast<size_t>(n);
    }
    written_ += done;
    pending_.clear();
    return true;
}

std::optional<std::string> Recorder::Finish() {
    if (!open()) return std::nullopt;
    if (fd_ >= 0) {
        Input::SetObserver(nullptr);
        Line("quit");
        if (Flush()) {
            const int fd = fd_;
            fd_ = -1;
            if (::close(fd) != 0) Fail(errno);
        }
    }
    failed_ = false;  // reported once
    return error_.empty() ? std::nullopt : std::optional<std::string>(error_);
}

}  // namespace sv
