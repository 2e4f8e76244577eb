// The whole program under a virtual X server, in a data root with a saved
// world "City", the demo road plan and a few entity types: the first frames
// start the world through its 22 steps, and an offline round is played in it
// until the test hook exits the program normally.
#include "tests/support/RunProgram.h"
#include "tests/support/TempRoot.h"
#include "tests/support/VirtualDisplay.h"
#include "tools/fixtures/FixtureEntitySet.h"
#include "world/TestRoundHook.h"
#include "platform/d3d9/D3D9Types.h"

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
    // A file of the source tree's data (the demo plan, the shipped effects).
    std::string SourceDataFile(const std::string& path)
    {
        std::ifstream in(std::string(SKARNHOLD_SOURCE_ROOT) + path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    struct RoundLog
    {
        bool        found = false;
        D3DXVECTOR3 at{ 0.0f, 0.0f, 0.0f };
        int         crouching = 0;
        int         clip = 0;
        double      lastShot = 0.0;
        double      lastJump = 0.0;
    };

    // What the round hook logged of the controlled soldier at one point of
    // the play ("start", "walk", "crouch", "jump", "fire", "end").
    RoundLog ReadRoundLog(const std::string& output, const std::string& when)
    {
        RoundLog log;
        const std::string place = "Test round: " + when + ", controlled soldier ";
        const std::string state = "Test round: " + when + ", crouching ";
        const size_t p = output.find(place);
        const size_t q = output.find(state);
        if (p == std::string::npos || q == std::string::npos)
            return log;
        int slot = 0, a = 0, b = 0;
        log.found = sscanf(output.c_str() + p + place.size(), "%d at (%f, %f, %f)", &slot, &log.at.x, &log.at.y,
                           &log.at.z) == 4 &&
                    sscanf(output.c_str() + q + state.size(), "%d, animations %d %d, clip %d, last shot %lf, last jump %lf",
                           &log.crouching, &a, &b, &log.clip, &log.lastShot, &log.lastJump) == 6;
        return log;
    }

    // The terrain's effects: without them the world start cannot make the
    // ground and ends the program.
    const char* const kTerrainEffects[] = { "data/shaders/GPUTerrain.shader",
                                            "data/shaders/GPUProceduralVirtualTextures.shader",
                                            "data/shaders/Common.fxh" };
}

TEST(WorldStartSmoke, TheFirstFramesStartTheWorldAndARoundIsPlayedInIt)
{
    VirtualDisplay display;
    if (display.Name().empty())
        GTEST_SKIP() << "no Xvfb on this machine";
    TempRoot root;
    const std::vector<FixtureEntityType> types = {
        { 139, "RoundBiker", "human", 4.0f, 11.0f, 3.0f },
        { 159, "RoundVigilante", "human", 4.0f, 11.0f, 3.0f },
    };
    for (const FixtureFile& file : MakeFixtureEntityFiles(types))
        root.WriteFile(file.m_Path, file.m_Bytes);
    root.WriteFile("Config.cfg", "gv_windowed 1\ngv_use_logfile 1\ngv_freelook 0\n");
    root.WriteFile("data/maps/City.xml",
                   "<?xml version=\"1.0\"?>\n<SavedWorldState><Header StateName=\"City\"/><Entities/></SavedWorldState>\n");
    const std::string plan = SourceDataFile("data/terrain/City_Vectors.svg");
    ASSERT_FALSE(plan.empty());
    root.WriteFile("data/terrain/City_Vectors.svg", plan);
    for (const char* effect : kTerrainEffects)
    {
        const std::string text = SourceDataFile(effect);
        ASSERT_FALSE(text.empty()) << effect;
        root.WriteFile(effect, text);
    }
    const std::vector<std::string> environment = {
        "SDL_VIDEODRIVER=x11",
        "SKARNHOLD_LOCK=" + root.Native("skarnhold.lock"),
        std::string(kTestRoundVariable) + "=0 3",
    };
    const ProgramResult result = RunProgramOnDisplay(display, {}, root.Path(), environment, 300);
    if (DisplayRefusedTheWindow(result))
        GTEST_SKIP() << "the virtual display refused the window:\n" << result.output;

    EXPECT_EQ(result.exitCode, 0) << result.output;
    size_t at = 0;
    for (int step = 1; step <= 22; ++step)
    {
        const std::string line = "CGameEngine::[World start " + std::to_string(step) + "/22: ";
        const size_t found = result.output.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << "\n" << result.output;
        at = found;
    }
    EXPECT_NE(result.output.find("CGameEngine::[City generated: "), std::string::npos);
    EXPECT_NE(result.output.find("Starting OFFLINE [ City ]"), std::string::npos);
    EXPECT_EQ(result.output.find("ERORR! Unable to load XML world state"), std::string::npos);
    EXPECT_NE(result.output.find("Test round: offline round of mode 0 started"), std::string::npos);
    EXPECT_NE(result.output.find("Test round: done; exiting"), std::string::npos);

    // The controlled soldier walked, crouched on the move and jumped.
    const RoundLog start = ReadRoundLog(result.output, "start");
    const RoundLog walk = ReadRoundLog(result.output, "walk");
    const RoundLog crouch = ReadRoundLog(result.output, "crouch");
    const RoundLog jump = ReadRoundLog(result.output, "jump");
    ASSERT_TRUE(start.found && walk.found && crouch.found && jump.found) << result.output;
    const D3DXVECTOR3 walked = walk.at - start.at;
    EXPECT_GT(std::sqrt(walked.x * walked.x + walked.z * walked.z), 1.0f) << result.output;
    EXPECT_EQ(crouch.crouching, 1) << result.output;
    EXPECT_GT(jump.lastJump, 0.0) << result.output;
}
