#pragma once
// The command line (a fixed interface: tests and tools depend on it):
//
//   skyvolley [--headless] [--scene NAME] [--seed N] [--dt SECONDS] [--frames N]
//             [--script FILE] [--log FILE] [--state FILE] [--prefs FILE] [--assets DIR]
//             [--ship N] [--offline] [--autoplay] [--record FILE] [--window WxH] [--help]
//             [--version]

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sv {

struct AppOptions {
    bool headless = false;
    std::string scene;  // empty: the first scene
    std::optional<uint64_t> seed;
    float dt = 1.0f / 60.0f;
    long frames = -1;  // -1: until quit
    std::string script, log, state, prefs, assets, record;
    int ship = 1;  // 1–5
    bool shipGiven = false;
    bool offline = false;
    bool autoplay = false;
    // --window WxH: the window's size (window units); headless, the screen's size in pixels.
    int windowWidth = 0, windowHeight = 0;  // 0: the game's default
    bool help = false, version = false;
};

// The usage text that --help prints, and the version that --version prints.
const char* Usage();
const char* Version();

// Parses the command line. Returns an error text (one line) or nothing.
std::optional<std::string> ParseOptions(const std::vector<std::string>& args, AppOptions& out);

// Whole-text number parsing shared by the command line and scripts: no trailing characters,
// floats finite.
bool ParseNumber(const std::string& text, float& out);
bool ParseNumber(const std::string& text, long& out);
bool ParseNumber(const std::string& text, int& out);
bool ParseNumber(const std::string& text, uint64_t& out);

}  // namespace sv
