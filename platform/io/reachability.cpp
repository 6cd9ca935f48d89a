#include "platform/io/reachability.h"

#include <atomic>

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#else
#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>
#endif

namespace sv {
namespace {

constexpr int kNoOverride = -1;
std::atomic<int> g_override{kNoOverride};

#if defined(__EMSCRIPTEN__)
// The browser knows: navigator.onLine is false when it has no network at all (true may still
// mean a network without the internet, as an interface that is up does on a desktop).
NetworkReachability FromSystem() {
    const int online = EM_ASM_INT({ return navigator.onLine ? 1 : 0; });
    return online ? NetworkReachability::ReachableViaLocalAreaNetwork
                  : NetworkReachability::NotReachable;
}
#else
NetworkReachability FromSystem() {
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
#endif

}  // namespace

NetworkReachability Reachability::Get() {
    int forced = g_override.load(std::memory_order_acquire);
    if (forced != kNoOverride) return static_cast<NetworkReachability>(forced);
    return FromSystem();
}

void Reachability::SetOverride(NetworkReachability r) {
    g_override.store(static_cast<int>(r), std::memory_order_release);
}

void Reachability::ClearOverride() {
    g_override.store(kNoOverride, std::memory_order_release);
}

}  // namespace sv
