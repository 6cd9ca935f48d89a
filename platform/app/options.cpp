/*
 * Turns the argument list into an AppOptions, working left to right and stopping at the first
 * mistake, which comes back as one line of text. Number parsing is strict: the whole text has to
 * be a number that fits the target type, and each option then checks its own range. Options set
 * before a mistake stay set, so the result is only meaningful when no error is returned. When an
 * option is repeated, the later value replaces the earlier one.
 */
#include "platform/app/options.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace sv {
namespace {

template <class T>
bool ParseInteger(const std::string& s, T& out) {
    // from_chars skips no spaces and takes no plus sign, and a minus fails for unsigned types, so
    // "-1" is no seed. A number too large for T sets ec.
    if (s.empty()) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    // Without the check on p, "12x" would pass as 12. In that case `out` has already been written,
    // so callers must go by the result and not by the value.
    return ec == std::errc() && p == s.data() + s.size();
}

// The sizes --window takes: a window smaller than a thumbnail or larger than any display is
// a typing mistake, and beyond 16384 renderers refuse the textures a window needs.
constexpr int kSmallestWindow = 64, kLargestWindow = 16384;

bool ParseSize(const std::string& s, int& width, int& height) {
    const size_t x = s.find_first_of("xX");
    if (x == std::string::npos) return false;
    int w = 0, h = 0;
    // Only the first x splits the text: "1280x720" gives 1280 and 720, while "1x2x3" leaves "2x3"
    // for the height and fails, as does a side left empty.
    if (!ParseInteger(s.substr(0, x), w) || !ParseInteger(s.substr(x + 1), h)) return false;
    auto fits = [](int n) { return n >= kSmallestWindow && n <= kLargestWindow; };
    if (!fits(w) || !fits(h)) return false;
    // Written only once both sides have passed, so a refused size leaves the caller's values as
    // they were.
    width = w;
    height = h;
    return true;
}

}  // namespace

bool ParseNumber(const std::string& s, float& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    // Overflow becomes infinity and is refused below, along with a typed "inf" or "nan". A number
    // too small for a float, such as 1e-60, passes as 0, so a caller that needs a positive value
    // has to check for it, as --dt does.
    const double v = std::strtod(s.c_str(), &end);
    // Finite as a float too: 1e39 is a double but no float.
    if (end != s.c_str() + s.size() || !std::isfinite(static_cast<float>(v))) return false;
    out = static_cast<float>(v);
    return true;
}

bool ParseNumber(const std::string& s, long& out) {
    return ParseInteger(s, out);
}
bool ParseNumber(const std::string& s, int& out) {
    return ParseInteger(s, out);
}
bool ParseNumber(const std::string& s, uint64_t& out) {
    return ParseInteger(s, out);
}

const char* Usage() {
    // Nothing ties this text to the parser: a new option needs a line here and a branch in
    // ParseOptions, and a changed range has to be changed in both.
    return R"(usage: skyvolley [OPTIONS]

  (no options)       a window, the boot scene first
  --headless         no window and no audio device; fixed frame time --dt
  --scene NAME       open that scene directly ("Start" or "Main"), without the ad service
  --seed N           the random seed (runs with one seed, script and options are identical)
  --dt SECONDS       the frame time of a headless run (default 1/60)
  --frames N         stop after N frames
  --script FILE      run the scenario script FILE (one "FRAME COMMAND ARGS" a line)
  --log FILE         write every log line to FILE
  --state FILE       write a JSON snapshot to FILE at exit
  --prefs FILE       keep the preferences in FILE instead of the per-user one
  --assets DIR       read the packaged assets from DIR
  --ship N           the ship (1-5) when a run starts in "Main"
  --offline          the network reads as not reachable
  --autoplay         a simple bot drags the ship
  --record FILE      write the run's inputs as a script that --headless --script replays
  --window WxH       the window's size, e.g. 1280x720 (headless: the screen's size)
  --help             print this and exit
  --version          print the version and exit

A bad option, script line or missing file prints one line naming it and exits with status 2.
)";
}

const char* Version() {
    return SV_VERSION;
}

std::optional<std::string> ParseOptions(const std::vector<std::string>& args, AppOptions& o) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument as the option's value and moves `i` onto it, so the loop doesn't
        // read it as an option. `a` stays bound to the option itself, so messages still name it.
        // The value may begin with a dash: "--frames -5" gets as far as the range check and is
        // refused there.
        auto value = [&](std::string& out) -> std::optional<std::string> {
            if (i + 1 >= args.size()) return "option " + a + " needs a value";
            if (args[i + 1].empty()) return "option " + a + " needs a value, got an empty one";
            out = args[++i];
            return std::nullopt;
        };
        // A file the run reads or writes: a folder there is a mistake, named here.
        auto file = [&](std::string& out) -> std::optional<std::string> {
            if (auto e = value(out)) return e;
            std::error_code ec;
            // The error_code form doesn't throw, and a path that doesn't exist is simply no
            // folder, so a file yet to be created passes.
            if (std::filesystem::is_directory(out, ec))
                return "option " + a + " needs a file, but " + out + " is a folder";
            return std::nullopt;
        };
        std::string v;
        if (a == "--help") {
            // Parsing goes on after --help and --version, so a mistake later in the line is still
            // returned as an error.
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--offline") {
            o.offline = true;
        } else if (a == "--autoplay") {
            o.autoplay = true;
        } else if (a == "--scene") {
            if (auto e = value(o.scene)) return e;
        } else if (a == "--script") {
            if (auto e = file(o.script)) return e;
        } else if (a == "--log") {
            if (auto e = file(o.log)) return e;
        } else if (a == "--state") {
            if (auto e = file(o.state)) return e;
        } else if (a == "--prefs") {
            if (auto e = file(o.prefs)) return e;
        } else if (a == "--record") {
            if (auto e = file(o.record)) return e;
        } else if (a == "--assets") {
            if (auto e = value(o.assets)) return e;
        } else if (a == "--seed") {
            if (auto e = value(v)) return e;
            uint64_t seed = 0;
            if (!ParseNumber(v, seed))
                return "--seed needs a non-negative integer, got '" + v + "'";
            // Set only after a good parse. The optional keeps "--seed 0" apart from no seed at
            // all.
            o.seed = seed;
        } else if (a == "--dt") {
            if (auto e = value(v)) return e;
            if (!ParseNumber(v, o.dt) || o.dt <= 0 || o.dt > 1)
                return "--dt needs seconds between 0 and 1, got '" + v + "'";
        } else if (a == "--frames") {
            if (auto e = value(v)) return e;
            // 0 is accepted, but -1 can't be typed: it is the default that stands for no limit.
            if (!ParseNumber(v, o.frames) || o.frames < 0)
                return "--frames needs a non-negative integer, got '" + v + "'";
        } else if (a == "--ship") {
            if (auto e = value(v)) return e;
            if (!ParseNumber(v, o.ship) || o.ship < 1 || o.ship > 5)
                return "--ship needs a ship number from 1 to 5, got '" + v + "'";
            // Tells a typed "--ship 1" from the default, which is also 1.
            o.shipGiven = true;
        } else if (a == "--window") {
            if (auto e = value(v)) return e;
            if (!ParseSize(v, o.windowWidth, o.windowHeight))
                return "--window needs a size WIDTHxHEIGHT from " +
                       std::to_string(kSmallestWindow) + " to " + std::to_string(kLargestWindow) +
                       ", e.g. 540x960, got '" + v + "'";
        } else {
            return "unknown option '" + a + "'";
        }
    }
    return std::nullopt;
}

}  // namespace sv
