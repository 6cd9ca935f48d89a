#pragma once
// What the fuzz targets share: a scratch folder of their own, the engine made quiet and
// headless, and a check that stops the run on a broken rule (libFuzzer then keeps the input).

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace sv::fuzz {

// A folder under the system's temporary folder, made once per process and removed at exit.
const std::string& ScratchFolder();

// Headless engine, quiet log (entries still reach the in-memory sink), deterministic
// background work. Idempotent.
void QuietHeadlessEngine();

inline std::string_view Text(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// Prints what broke and aborts, so that libFuzzer or the replay reports the input.
[[noreturn]] inline void Broken(const std::string& rule) {
    std::fprintf(stderr, "fuzz: broken rule: %s\n", rule.c_str());
    std::abort();
}
inline void Check(bool holds, const std::string& rule) {
    if (!holds) Broken(rule);
}

}  // namespace sv::fuzz
