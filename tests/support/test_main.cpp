#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/core/log.h"

int main(int argc, char** argv) {
    // Suites run on machines without a display or a sound card: SDL's dummy drivers, unless
    // whoever runs them chose others.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    testing::InitGoogleTest(&argc, argv);
    sv::Log::SetStderr(false);
    return RUN_ALL_TESTS();
}
