// The whole program under a virtual X server: an offline round started by
// the test hook, a few seconds of play through synthetic key and mouse
// events (walk, crouch on the move, jump, aim and fire, reload), and a normal
// exit.
#include "tests/support/RunProgram.h"
#include "tests/support/TempRoot.h"
#include "tests/support/VirtualDisplay.h"
#include "tools/fixtures/FixtureEntitySet.h"
#include "world/TestRoundHook.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
    std::vector<FixtureEntityType> RoundTypes()
    {
        std::vector<FixtureEntityType> types = {
            { 139, "RoundBiker", "human", 4.0f, 11.0f, 3.0f },
            { 159, "RoundVigilante", "human", 4.0f, 11.0f, 3.0f },
        };
        return types;
    }

    // The (x, z) of the controlled soldier on the hook's line for `when`.
    bool PlayerPosition(const std::string& output, const char* when, float* x, float* z)
    {
        const std::string key = std::string("Test round: ") + when + ", controlled soldier ";
        const size_t at = output.find(key);
        int slot = 0;
        float y = 0.0f;
        return at != std::string::npos &&
               sscanf(output.c_str() + at + key.size(), "%d at (%f, %f, %f)", &slot, x, &y, z) == 4;
    }

    // The soldier's state on the hook's second line for `when`.
    struct SoldierState
    {
        int    crouching = -1;
        int    animA = -1;
        int    animB = -1;
        int    clip = -1;
        double lastShot = -1.0;
        int    reserve = -1;
        int    reloading = -1;
    };

    bool PlayerState(const std::string& output, const char* when, SoldierState* state)
    {
        const std::string key = std::string("Test round: ") + when + ", crouching ";
        const size_t at = output.find(key);
        return at != std::string::npos &&
               sscanf(output.c_str() + at + key.size(),
                      "%d, animations %d %d, clip %d, last shot %lf, reserve %d, reloading %d", &state->crouching,
                      &state->animA, &state->animB, &state->clip, &state->lastShot, &state->reserve,
                      &state->reloading) == 7;
    }
}

TEST(OfflineRoundSmoke, StartsARoundControlsTheVigilanteAndExitsNormally)
{
    VirtualDisplay display;
    if (display.Name().empty())
        GTEST_SKIP() << "no Xvfb on this machine";
    TempRoot root;
    for (const FixtureFile& file : MakeFixtureEntityFiles(RoundTypes()))
        root.WriteFile(file.m_Path, file.m_Bytes);
    root.WriteFile("Config.cfg", "gv_windowed 1\ngv_use_logfile 1\ngv_freelook 0\n");
    const std::vector<std::string> environment = {
        "SDL_VIDEODRIVER=x11",
        "SKARNHOLD_LOCK=" + root.Native("skarnhold.lock"),
        std::string(kTestRoundVariable) + "=0 6",
    };
    const ProgramResult result = RunProgramOnDisplay(display, {}, root.Path(), environment, 240);
    // The virtual display itself refusing a window (seen under load, with
    // other displays starting beside it) says nothing about the round.
    if (DisplayRefusedTheWindow(result))
        GTEST_SKIP() << "the virtual display refused the window:\n" << result.output;
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_NE(result.output.find("Test round: offline round of mode 0 started"), std::string::npos) << result.output;
    float startX = 0.0f, startZ = 0.0f, endX = 0.0f, endZ = 0.0f;
    ASSERT_TRUE(PlayerPosition(result.output, "start", &startX, &startZ)) << result.output;
    ASSERT_TRUE(PlayerPosition(result.output, "end", &endX, &endZ)) << result.output;
    EXPECT_TRUE(startX != endX || startZ != endZ) << "the controlled soldier stood still\n" << result.output;

    SoldierState start, crouch, jump, fire, end;
    ASSERT_TRUE(PlayerState(result.output, "start", &start)) << result.output;
    ASSERT_TRUE(PlayerState(result.output, "crouch", &crouch)) << result.output;
    ASSERT_TRUE(PlayerState(result.output, "jump", &jump)) << result.output;
    ASSERT_TRUE(PlayerState(result.output, "fire", &fire)) << result.output;
    ASSERT_TRUE(PlayerState(result.output, "end", &end)) << result.output;
    EXPECT_EQ(crouch.crouching, 1) << result.output;
    EXPECT_EQ(jump.animA, 74) << result.output;   // the jump animation on both channels
    EXPECT_EQ(jump.animB, 74) << result.output;
    // This root holds no weapon models: a trigger pull without the muzzle
    // joints a shot leaves from takes no round and says why, so the reload
    // key that follows finds a full clip and takes nothing from the reserve.
    EXPECT_EQ(fire.clip, start.clip) << result.output;
    EXPECT_EQ(end.clip, start.clip) << result.output;
    EXPECT_EQ(end.reserve, start.reserve) << result.output;
    EXPECT_EQ(end.reloading, 0) << result.output;
    EXPECT_NE(result.output.find("lacks its muzzle joints; no shot!"), std::string::npos) << result.output;
}
