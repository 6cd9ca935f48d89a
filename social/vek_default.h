#pragma once
// VekDefault: the placeholder for other targets; behaves exactly like VekAndroid.

#include "social/vek_placeholder.h"

namespace sv {

class VekDefault final : public VekPlaceholder {
  public:
    VekDefault() : VekPlaceholder("VekDefault") {}
};

}  // namespace sv
