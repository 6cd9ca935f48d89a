#pragma once
// Network reachability, read from the machine's network interfaces (in the browser, from its
// online state); tests and --offline override it.

namespace sv {

enum class NetworkReachability {
    NotReachable,
    ReachableViaCarrierDataNetwork,
    ReachableViaLocalAreaNetwork
};

class Reachability {
  public:
    static NetworkReachability Get();
    // Forces a value (--offline, the script's "ads network off"); Clear returns to reading the
    // interfaces.
    static void SetOverride(NetworkReachability r);
    static void ClearOverride();
};

}  // namespace sv
