#pragma once
// The HTML-style colour parser.

#include <string>

#include "platform/core/math.h"

namespace sv {

class ColorUtility {
  public:
    // "#RGB", "#RRGGBB", "#RGBA", "#RRGGBBAA" (hex digits in either case) or a common colour
    // name ("red", "white", "grey", …, case-insensitive). Each 8-bit channel c becomes c / 255,
    // which ToColor32 turns back into c. On failure returns false and leaves `out` unchanged.
    static bool TryParseHtmlString(const std::string& text, Color& out);
};

}  // namespace sv
