/*
 * Turns a colour string into a Color. A leading '#' sends the rest to the hex parser; any other
 * text is looked up in a fixed table of lower-case names. Both parsers fill a Color32 only on
 * success, and the public method converts it and writes the caller's colour as its last step, so a
 * failure leaves that colour as it was.
 */
#include "platform/ui/color_utility.h"

#include <array>
#include <cctype>
#include <string_view>

namespace sv {
namespace {

struct NamedColor {
    std::string_view name;
    // The name lookup lowers only the caller's text, so an entry with a capital letter in its name
    // would never match.
    Color32 value;
};

// Common colour names with their HTML sRGB values.
constexpr std::array<NamedColor, 23> kNames{{
    {"red", {255, 0, 0, 255}},           {"cyan", {0, 255, 255, 255}},
    {"blue", {0, 0, 255, 255}},          {"darkblue", {0, 0, 139, 255}},
    {"lightblue", {173, 216, 230, 255}}, {"purple", {128, 0, 128, 255}},
    {"yellow", {255, 255, 0, 255}},      {"lime", {0, 255, 0, 255}},
    {"fuchsia", {255, 0, 255, 255}},     {"white", {255, 255, 255, 255}},
    {"silver", {192, 192, 192, 255}},    {"grey", {128, 128, 128, 255}},
    {"gray", {128, 128, 128, 255}},      {"black", {0, 0, 0, 255}},
    {"orange", {255, 165, 0, 255}},      {"brown", {165, 42, 42, 255}},
    {"maroon", {128, 0, 0, 255}},        {"green", {0, 128, 0, 255}},
    {"olive", {128, 128, 0, 255}},       {"navy", {0, 0, 128, 255}},
    {"teal", {0, 128, 128, 255}},        {"aqua", {0, 255, 255, 255}},
    {"magenta", {255, 0, 255, 255}},
}};

// Returns 0–15, or -1 for a character that is no hex digit; callers must test the sign before they
// use the value.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool ParseHex(std::string_view digits, Color32& out) {
    const size_t n = digits.size();
    if (n != 3 && n != 4 && n != 6 && n != 8) return false;
    const bool shortForm = n == 3 || n == 4;
    const size_t channels = shortForm ? n : n / 2;
    // Alpha starts opaque and is overwritten only by the four- and eight-digit forms.
    uint8_t values[4] = {0, 0, 0, 255};
    for (size_t i = 0; i < channels; ++i) {
        if (shortForm) {
            const int d = HexDigit(digits[i]);
            if (d < 0) return false;
            values[i] = static_cast<uint8_t>(d * 17);  // "#f80" is "#ff8800"
        } else {
            const int hi = HexDigit(digits[2 * i]), lo = HexDigit(digits[2 * i + 1]);
            if (hi < 0 || lo < 0) return false;
            // "8C" gives 8 * 16 + 12 = 140.
            values[i] = static_cast<uint8_t>(hi * 16 + lo);
        }
    }
    out = {values[0], values[1], values[2], values[3]};
    return true;
}

bool ParseName(std::string_view text, Color32& out) {
    for (const NamedColor& named : kNames) {
        // Equal lengths keep the index below inside both strings, and stop "blue" from matching
        // the start of "bluegreen".
        if (named.name.size() != text.size()) continue;
        bool same = true;
        for (size_t i = 0; i < text.size() && same; ++i)
            same = std::tolower(static_cast<unsigned char>(text[i])) == named.name[i];
        if (same) {
            out = named.value;
            return true;
        }
    }
    return false;
}

}  // namespace

bool ColorUtility::TryParseHtmlString(const std::string& text, Color& out) {
    Color32 parsed;
    // Empty text falls through to the name lookup and fails there; a lone "#" leaves no digits, a
    // length the hex parser refuses.
    const bool ok = !text.empty() && text[0] == '#'
                        ? ParseHex(std::string_view(text).substr(1), parsed)
                        : ParseName(text, parsed);
    if (!ok) return false;
    out = Color::From32(parsed);
    return true;
}

}  // namespace sv
