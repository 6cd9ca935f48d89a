#pragma once
// VekAndroid: the Android social service. Until the native bridge exists every operation raises
// NotImplementedError, except VekBeforeLogin, which does nothing.

#include "social/vek_placeholder.h"

namespace sv {

class VekAndroid final : public VekPlaceholder {
  public:
    VekAndroid() : VekPlaceholder("VekAndroid") {}
};

}  // namespace sv
