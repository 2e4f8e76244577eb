// The whole program under a virtual X server with the main menu opened by
// the test hook: the robot effect and the city model load, the frame draws
// the main-menu scene, and the program exits normally.
#include "models/MS3DWriter.h"
#include "tests/support/RunProgram.h"
#include "tests/support/ShippedFiles.h"
#include "tests/support/TempRoot.h"
#include "tests/support/VirtualDisplay.h"
#include "tests/world/RobotTestFixture.h"
#include "world/MainMenuTestHook.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
    // Reads the integer after the hook's "city was drawn in" line and returns -1 when the line is
    // missing or no integer follows, so the greater-than-zero check fails either way.
    int DrawnPasses(const std::string& output)
    {
        const std::string key = "Main-menu test: the city was drawn in ";
        const size_t at = output.find(key);
        int drawn = -1;
        if (at == std::string::npos || sscanf(output.c_str() + at + key.size(), "%d", &drawn) != 1)
            return -1;
        return drawn;
    }
}

TEST(MainMenuSmoke, TheHookOpensTheMainMenuAndTheCityIsDrawn)
{
    VirtualDisplay display;
    if (display.Name().empty())
        GTEST_SKIP() << "no Xvfb on this machine";
    TempRoot root;
    // The seven shaders the main-menu scene needs are copied into the temporary root under
    // data/shaders.
    for (const char* shader : { "Common.fxh", "FogOfWar.fxh", "EntityPasses.fxh", "HDR.shader", "skybox.shader",
                                "entityrender.shader", "robots.shader" })
        root.WriteFile(std::string("data/shaders/") + shader, ShippedShader(shader));
    std::vector<uint8_t> model;
    // The fixture city model is serialized to memory in MS3D form and stored at the path the
    // program loads; the program's log names that path with backslashes.
    CMS3DWriter::WriteMemory(FixtureCityModel(), &model);
    root.WriteFile("data/models/MainMenuCity_LOD0.ms3d", std::string(model.begin(), model.end()));
    root.WriteFile("Config.cfg", "gv_windowed 1\ngv_use_logfile 1\ngv_freelook 0\n");
    const std::vector<std::string> environment = {
        "SDL_VIDEODRIVER=x11",
        "SKARNHOLD_LOCK=" + root.Native("skarnhold.lock"),
        std::string(kTestMainMenuVariable) + "=20",
    };
    const ProgramResult result = RunProgramOnDisplay(display, {}, root.Path(), environment, 240);
    // A refused window ends the test as a skip, not a failure, since it says nothing about the
    // menu.
    if (DisplayRefusedTheWindow(result))
        GTEST_SKIP() << "the virtual display refused the window:\n" << result.output;
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_NE(result.output.find("Main-menu test: main menu open for 20"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("Loaded robot part 'data\\models\\MainMenuCity_LOD0.ms3d'"), std::string::npos)
        << result.output;
    EXPECT_GT(DrawnPasses(result.output), 0) << result.output;
}
