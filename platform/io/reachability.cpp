#include "platform/io/reachability.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include <atomic>

namespace sv {
namespace {

constexpr int kNoOverride = -1;
std::atomic<int> g_override{kNoOverride};

NetworkReachability FromInterfaces() {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return NetworkReachability::NotReachable;
    bool reachable = false;
    for (ifaddrs* it = list; it && !reachable; it = it->ifa_next) {
        if (!it->ifa_addr || !(it->ifa_flags & IFF_UP) || (it->ifa_flags & IFF_LOOPBACK)) continue;
        int family = it->ifa_addr->sa_family;
        reachable = family == AF_INET || family == AF_INET6;
    }
    ::freeifaddrs(list);
    // A desktop cannot tell a carrier link from a local one; any real link counts as local.
    return reachable ? NetworkReachability::ReachableViaLocalAreaNetwork
                     : NetworkReachability::NotReachable;
}

}  // namespace

NetworkReachability Reachability::Get() {
    int forced = g_override.load(std::memory_order_acquire);
    if (forced != kNoOverride) return static_cast<NetworkReachability>(forced);
    return FromInterfaces();
}

void Reachability::SetOverride(NetworkReachability r) {
    g_override.store(static_cast<int>(r), std::memory_order_release);
}

void Reachability::ClearOverride() {
    g_override.store(kNoOverride, std::memory_order_release);
}

}  // namespace sv
