/*
 * Small helpers for the ad units: a connectivity check and a delay run as a coroutine.
 */
#include "ads/ad_tool.h"

#include "platform/io/reachability.h"

namespace sv {

bool AdTool::IsNetwork() const {
    return Reachability::Get() != NetworkReachability::NotReachable;
}

Task AdTool::WaitTime(int time, std::function<void()> onFinish) {
    co_await WaitForSeconds{static_cast<float>(time)};
    // An empty `onFinish` makes this a plain delay.
    if (onFinish) onFinish();
}

}  // namespace sv
