// The HTML colour parser: a text is a colour with channels in [0, 1], or refused with the
// colour left as it was; a hex colour written back as #RRGGBBAA reads as the same colour.

#include <cstdio>
#include <string>

#include "fuzz_support.h"
#include "platform/ui/color_utility.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(sv::fuzz::Text(data, size));
    const sv::Color untouched{0.25f, 0.5f, 0.75f, 0.125f};
    sv::Color c = untouched;
    if (!sv::ColorUtility::TryParseHtmlString(text, c)) {
        sv::fuzz::Check(c == untouched, "a refused text leaves the colour as it was");
        return 0;
    }
    for (float v : {c.r, c.g, c.b, c.a})
        sv::fuzz::Check(v >= 0 && v <= 1, "channels are in [0, 1]: " + text);
    const sv::Color32 c32 = c.ToColor32();
    char hex[16];
    std::snprintf(hex, sizeof hex, "#%02x%02x%02x%02x", c32.r, c32.g, c32.b, c32.a);
    sv::Color again{};
    sv::fuzz::Check(sv::ColorUtility::TryParseHtmlString(hex, again) && again == c,
                    std::string("a colour written back reads as itself: ") + text + " -> " + hex);
    return 0;
}
