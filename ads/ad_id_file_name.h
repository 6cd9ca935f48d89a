#pragma once
// AdIDFileName: which ad-unit file start-up reads. A value's name is the file name without
// its extension; start-up always reads AndroidAdID.

#include <cstdint>

namespace sv {

enum class AdIDFileName : int32_t {
    Null = 0,
    AndroidAdID = 1,
    iOSAdID = 2,
    Count = 3,
};

constexpr const char* AdIDFileNameText(AdIDFileName name) {
    switch (name) {
        case AdIDFileName::AndroidAdID:
            return "AndroidAdID";
        case AdIDFileName::iOSAdID:
            return "iOSAdID";
        case AdIDFileName::Count:
            return "Count";
        case AdIDFileName::Null:
            break;
    }
    return "Null";
}

}  // namespace sv
