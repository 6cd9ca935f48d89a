#include "platform/app/options.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace sv {
namespace {

template <class T>
bool ParseInteger(const std::string& s, T& out) {
    if (s.empty()) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

}  // namespace

bool ParseNumber(const std::string& s, float& out) {
    if (s.empty()) return false;
    char* end = nullptr;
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

std::optional<std::string> ParseOptions(const std::vector<std::string>& args, AppOptions& o) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& out) -> std::optional<std::string> {
            if (i + 1 >= args.size()) return "option " + a + " needs a value";
            out = args[++i];
            return std::nullopt;
        };
        std::string v;
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--offline") {
            o.offline = true;
        } else if (a == "--autoplay") {
            o.autoplay = true;
        } else if (a == "--scene") {
            if (auto e = value(o.scene)) return e;
        } else if (a == "--script") {
            if (auto e = value(o.script)) return e;
        } else if (a == "--log") {
            if (auto e = value(o.log)) return e;
        } else if (a == "--state") {
            if (auto e = value(o.state)) return e;
        } else if (a == "--prefs") {
            if (auto e = value(o.prefs)) return e;
        } else if (a == "--assets") {
            if (auto e = value(o.assets)) return e;
        } else if (a == "--seed") {
            if (auto e = value(v)) return e;
            uint64_t seed = 0;
            if (!ParseNumber(v, seed))
                return "--seed needs a non-negative integer, got '" + v + "'";
            o.seed = seed;
        } else if (a == "--dt") {
            if (auto e = value(v)) return e;
            if (!ParseNumber(v, o.dt) || o.dt <= 0 || o.dt > 1)
                return "--dt needs seconds between 0 and 1, got '" + v + "'";
        } else if (a == "--frames") {
            if (auto e = value(v)) return e;
            if (!ParseNumber(v, o.frames) || o.frames < 0)
                return "--frames needs a non-negative integer, got '" + v + "'";
        } else if (a == "--ship") {
            if (auto e = value(v)) return e;
            if (!ParseNumber(v, o.ship) || o.ship < 1 || o.ship > 5)
                return "--ship needs a ship number from 1 to 5, got '" + v + "'";
            o.shipGiven = true;
        } else {
            return "unknown option '" + a + "'";
        }
    }
    return std::nullopt;
}

}  // namespace sv
