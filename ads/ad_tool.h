#pragma once
// AdTool: whether the device has a network connection, and the delay sequence of the ad units'
// reload retries.

#include <functional>

#include "ads/singleton_class.h"
#include "platform/core/task.h"

namespace sv {

class AdTool : public SingletonClass<AdTool> {
  public:
    // Reachable through a carrier data network or a local area network.
    bool IsNetwork() const;
    // A sequence, not yet started, that waits `time` seconds of scaled time (it stands still
    // at time scale 0) and then calls `onFinish`.
    Task WaitTime(int time, std::function<void()> onFinish);
};

}  // namespace sv
