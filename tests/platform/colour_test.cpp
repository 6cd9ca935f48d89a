// The HTML-style colour parser and the float-to-8-bit conversion it must round-trip through.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/core/math.h"
#include "platform/ui/color_utility.h"

namespace sv {
namespace {

Color32 Parse(const std::string& text) {
    Color c{0.1f, 0.2f, 0.3f, 0.4f};
    EXPECT_TRUE(ColorUtility::TryParseHtmlString(text, c)) << text;
    return c.ToColor32();
}

std::string Hex2(int v, bool upper) {
    char buf[3];
    std::snprintf(buf, sizeof buf, upper ? "%02X" : "%02x", v);
    return buf;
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

TEST(ColourParserTest, ShortFormsRepeatEachDigit) {
    const char* digits = "0123456789abcdefABCDEF";
    for (const char* d = digits; *d; ++d) {
        const std::string x(1, *d);
        const auto v = static_cast<uint8_t>(std::stoi(x, nullptr, 16) * 17);
        EXPECT_EQ(Parse("#" + x + "00"), (Color32{v, 0, 0, 255})) << x;
        EXPECT_EQ(Parse("#0" + x + "0"), (Color32{0, v, 0, 255})) << x;
        EXPECT_EQ(Parse("#00" + x), (Color32{0, 0, v, 255})) << x;
        EXPECT_EQ(Parse("#fff" + x), (Color32{255, 255, 255, v})) << x;
    }
    EXPECT_EQ(Parse("#F80"), (Color32{255, 136, 0, 255}));
    EXPECT_EQ(Parse("#12345678"), (Color32{0x12, 0x34, 0x56, 0x78}));
    EXPECT_EQ(Parse("#aBcDeF"), (Color32{0xAB, 0xCD, 0xEF, 255}));
}

TEST(ColourParserTest, NamedColours) {
    struct Case {
        const char* name;
        Color32 value;
    } cases[] = {
        {"red", {255, 0, 0, 255}},           {"cyan", {0, 255, 255, 255}},
        {"blue", {0, 0, 255, 255}},          {"darkblue", {0, 0, 160, 255}},
        {"lightblue", {173, 216, 230, 255}}, {"purple", {128, 0, 128, 255}},
        {"yellow", {255, 255, 0, 255}},      {"lime", {0, 255, 0, 255}},
        {"fuchsia", {255, 0, 255, 255}},     {"white", {255, 255, 255, 255}},
        {"silver", {192, 192, 192, 255}},    {"grey", {128, 128, 128, 255}},
        {"gray", {128, 128, 128, 255}},      {"black", {0, 0, 0, 255}},
        {"orange", {255, 165, 0, 255}},      {"brown", {165, 42, 42, 255}},
        {"maroon", {128, 0, 0, 255}},        {"green", {0, 128, 0, 255}},
        {"olive", {128, 128, 0, 255}},       {"navy", {0, 0, 128, 255}},
        {"teal", {0, 128, 128, 255}},        {"aqua", {0, 255, 255, 255}},
        {"magenta", {255, 0, 255, 255}},     {"RED", {255, 0, 0, 255}},
        {"LightBlue", {173, 216, 230, 255}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Parse(c.name), c.value) << c.name;
}

TEST(ColourParserTest, RejectsMalformedTextAndLeavesTheColourAlone) {
    const char* bad[] = {"",          "#",          "#1",         "#12",       "#12345",
                         "#1234567",  "#123456789", "#ggg",       "#12345z",   "#-12",
                         "#+1234567", "# 12345",    "123456",     "red ",      " red",
                         "redd",      "re",         "rgb(1,2,3)", "#ff00ff\n", "#０００"};
    for (const char* text : bad) {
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
