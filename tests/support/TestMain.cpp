// Every test program runs headless, also when started by hand.
#include "platform/system/SanitizerDefaults.h"
#include "tests/support/ProgramStart.h"

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    TakeProgramStartSnapshot();
    setenv("SKARNHOLD_HEADLESS", "1", 0);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
