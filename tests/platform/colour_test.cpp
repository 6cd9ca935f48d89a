// The HTML-style colour parser, checked against the HTML colour rules' own values (written here
// as the rules give them, #RRGGBB, not copied from the parser's table), and the float-to-8-bit
// conversion it must round-trip through.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/core/math.h"
#include "platform/ui/color_utility.h"

namespace sv {
namespace {

Color32 Parse(const std::string& text) {
    Color c{0.1f, 0.2f, 0.3f, 0.4f};
    EXPECT_TRUE(ColorUtility::TryParseHtmlString(text, c)) << '"' << text << '"';
    return c.ToColor32();
}

// 0xRRGGBBAA as a colour.
constexpr Color32 Rgba(uint32_t v) {
    return {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16),
            static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
}

std::string Hex2(int v, bool upper) {
    char buf[3];
    std::snprintf(buf, sizeof buf, upper ? "%02X" : "%02x", v);
    return buf;
}

struct Expected {
    const char* text;
    uint32_t rgba;
};

// The colour keywords of HTML and CSS with their sRGB values; every name is opaque.
TEST(ColourParserTest, NamedColoursHaveTheirHtmlValues) {
    const Expected cases[] = {
        {"black", 0x000000FF},    {"white", 0xFFFFFFFF},     {"red", 0xFF0000FF},
        {"lime", 0x00FF00FF},     {"green", 0x008000FF},     {"blue", 0x0000FFFF},
        {"yellow", 0xFFFF00FF},   {"cyan", 0x00FFFFFF},      {"aqua", 0x00FFFFFF},
        {"magenta", 0xFF00FFFF},  {"fuchsia", 0xFF00FFFF},   {"silver", 0xC0C0C0FF},
        {"gray", 0x808080FF},     {"grey", 0x808080FF},      {"maroon", 0x800000FF},
        {"olive", 0x808000FF},    {"purple", 0x800080FF},    {"teal", 0x008080FF},
        {"navy", 0x000080FF},     {"orange", 0xFFA500FF},    {"brown", 0xA52A2AFF},
        {"darkblue", 0x00008BFF}, {"lightblue", 0xADD8E6FF},
    };
    for (const Expected& c : cases)
        EXPECT_EQ(Parse(c.text), Rgba(c.rgba)) << c.text;
}

TEST(ColourParserTest, HexFormsFollowTheHtmlRules) {
    const Expected cases[] = {
        // #RGB and #RGBA repeat each digit: #f80 is #ff8800.
        {"#f80", 0xFF8800FF},
        {"#0f0", 0x00FF00FF},
        {"#f808", 0xFF880088},
        {"#0000", 0x00000000},
        // #RRGGBB is opaque; #RRGGBBAA carries its alpha last.
        {"#663399", 0x663399FF},
        {"#008000", 0x008000FF},
        {"#66339980", 0x66339980},
        {"#12345678", 0x12345678},
        {"#ffffff00", 0xFFFFFF00},
    };
    for (const Expected& c : cases)
        EXPECT_EQ(Parse(c.text), Rgba(c.rgba)) << c.text;
}

TEST(ColourParserTest, LetterCaseDoesNotMatter) {
    const Expected cases[] = {
        {"#ABCDEF", 0xABCDEFFF},   {"#abcdef", 0xABCDEFFF}, {"#aBcDeF", 0xABCDEFFF},
        {"#FfF8", 0xFFFFFF88},     {"RED", 0xFF0000FF},     {"Red", 0xFF0000FF},
        {"LightBlue", 0xADD8E6FF}, {"GREY", 0x808080FF},
    };
    for (const Expected& c : cases)
        EXPECT_EQ(Parse(c.text), Rgba(c.rgba)) << c.text;
}

TEST(ColourParserTest, EveryChannelValueRoundTripsInEveryPosition) {
    for (int v = 0; v < 256; ++v) {
        for (bool upper : {false, true}) {
            const std::string h = Hex2(v, upper);
            EXPECT_EQ(Parse("#" + h + "0000"), (Color32{static_cast<uint8_t>(v), 0, 0, 255}));
            EXPECT_EQ(Parse("#00" + h + "00"), (Color32{0, static_cast<uint8_t>(v), 0, 255}));
            EXPECT_EQ(Parse("#0000" + h), (Color32{0, 0, static_cast<uint8_t>(v), 255}));
            EXPECT_EQ(Parse("#ffffff" + h), (Color32{255, 255, 255, static_cast<uint8_t>(v)}));
        }
        // The parser's channel, c / 255, is also what From32 makes.
        const auto c = static_cast<uint8_t>(v);
        EXPECT_EQ(Color::From32({c, c, c, c}).ToColor32(), (Color32{c, c, c, c}));
    }
}

TEST(ColourParserTest, ShortFormsRepeatEachDigitInEveryPosition) {
    const char* digits = "0123456789abcdefABCDEF";
    for (const char* d = digits; *d; ++d) {
        const std::string x(1, *d);
        const auto v = static_cast<uint8_t>(std::stoi(x, nullptr, 16) * 17);
        EXPECT_EQ(Parse("#" + x + "00"), (Color32{v, 0, 0, 255})) << x;
        EXPECT_EQ(Parse("#0" + x + "0"), (Color32{0, v, 0, 255})) << x;
        EXPECT_EQ(Parse("#00" + x), (Color32{0, 0, v, 255})) << x;
        EXPECT_EQ(Parse("#fff" + x), (Color32{255, 255, 255, v})) << x;
    }
}

TEST(ColourParserTest, RefusesOtherFormsAndLeavesTheColourAlone) {
    const char* refused[] = {
        // empty, or digits without the hash sign
        "",
        "123456",
        "ff0000",
        "f80",
        // lengths other than 3, 4, 6 or 8 digits
        "#",
        "#1",
        "#12",
        "#12345",
        "#1234567",
        "#123456789",
        // characters that are not hex digits
        "#ggg",
        "#12345z",
        "#-12",
        "#+1234567",
        "# 12345",
        "#ff00ff\n",
        "#０００",
        // names must match whole, without spaces
        "red ",
        " red",
        "redd",
        "re",
        "light blue",
        // other notations of CSS
        "rgb(1,2,3)",
        "0xff0000",
    };
    for (const char* text : refused) {
        Color c{0.1f, 0.2f, 0.3f, 0.4f};
        EXPECT_FALSE(ColorUtility::TryParseHtmlString(text, c)) << '"' << text << '"';
        EXPECT_EQ(c, (Color{0.1f, 0.2f, 0.3f, 0.4f})) << '"' << text << '"';
    }
}

TEST(ColourConversionTest, ClampsScalesAndTruncates) {
    struct Case {
        Color in;
        Color32 out;
    } cases[] = {
        {{-1, 2, 0.5f, 1}, {0, 255, 127, 255}},
        {{0.999f, 0.001f, 0.25f, 0}, {254, 0, 63, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.in.ToColor32(), c.out);
}

}  // namespace
}  // namespace sv
