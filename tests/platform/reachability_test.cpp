/*
 * Checks that a forced reachability replaces the one read from the interfaces until it is cleared.
 */
#include "platform/io/reachability.h"

#include <gtest/gtest.h>

namespace {

using sv::NetworkReachability;
using sv::Reachability;

TEST(Reachability, OverrideWinsUntilCleared) {
    // Taken before anything is forced, as the value that clearing must bring back.
    const NetworkReachability fromInterfaces = Reachability::Get();
    for (NetworkReachability forced :
         {NetworkReachability::NotReachable, NetworkReachability::ReachableViaCarrierDataNetwork,
          NetworkReachability::ReachableViaLocalAreaNetwork}) {
        Reachability::SetOverride(forced);
        EXPECT_EQ(Reachability::Get(), forced);
    }
    // Reached even after a mismatch above, since EXPECT_EQ does not end the test.
    Reachability::ClearOverride();
    EXPECT_EQ(Reachability::Get(), fromInterfaces);
    EXPECT_NE(fromInterfaces, NetworkReachability::ReachableViaCarrierDataNetwork)
        << "a desktop reads its interfaces as local-area or nothing";
}

}  // namespace
