// The whole program under a virtual X server, in a data root with a saved
// world "City", the demo road plan and a few entity types: the first frames
// start the world through its 22 steps, and an offline round is played in it
// until the test hook exits the program normally.
#include "tests/support/RunProgram.h"
#include "tests/support/ShippedFiles.h"
#include "tests/support/TempRoot.h"
#include "tests/support/VirtualDisplay.h"
#include "tools/fixtures/FixtureEntitySet.h"
#include "world/TestRoundHook.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
    // The terrain's effects: without them the world start cannot make the
    // ground and ends the program.
    const char* const kTerrainEffects[] = { "data/shaders/GPUTerrain.shader",
                                            "data/shaders/GPUProceduralVirtualTextures.shader",
                                            "data/shaders/Common.fxh", "data/shaders/FogOfWar.fxh" };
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
    const std::string plan = ShippedFile("data/terrain/City_Vectors.svg");
    ASSERT_FALSE(plan.empty());
    root.WriteFile("data/terrain/City_Vectors.svg", plan);
    for (const char* effect : kTerrainEffects)
    {
        const std::string text = ShippedFile(effect);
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
    // The world start removes every entity: the round's units come after it,
    // so the round plays the soldier it spawned.
    const size_t roundStart = result.output.find("Test round: offline round of mode 0 started");
    EXPECT_NE(roundStart, std::string::npos);
    EXPECT_GT(roundStart, result.output.find("CGameEngine::[World start 22/22: "));
    EXPECT_NE(result.output.find("Test round: done; exiting"), std::string::npos);
}
