#pragma once
// AdData: one key/value pair of the ad-unit file as a record, for the loader's typed readers
// (GetObjectByKey<AdData>). The game's own readers take rows of strings instead.

#include <string>

#include "platform/io/json.h"

namespace sv {

struct AdData {
    std::string key;
    std::string value;
};
SV_JSON_RECORD(AdData, key, value)

}  // namespace sv
