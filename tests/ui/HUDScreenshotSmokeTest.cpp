// The whole program under a virtual X server of the test's own, on the demo
// data tree without its saved world (so no world start replaces the round's
// units), with the offline round's test hook: the round's controlled soldier
// gets its HUD from the GUI's passes, and being handed his pistol queues the
// weapon card. Once the card has loaded (the log names its picture), the
// game's screenshot key (F5) pictures the screen, which shows the soldier's
// status text ("Health: 100" and the rest, white over its dark copy) at the
// lower left, the time-of-day clock at the top centre while the sun moves
// between its time targets (the root's "Config.cfg" lets it move at once),
// and the card with its title bar at the top right.
#include "tests/support/GameTree.h"
#include "tests/support/RunProgram.h"
#include "tests/support/ScreenPicture.h"
#include "tests/support/TempRoot.h"
#include "tests/support/VirtualDisplay.h"
#include "world/TestRoundHook.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
    const char* const kWalked = "Test round: walk, controlled soldier";
    const char* const kWeaponCard = "Loaded help card 'data\\textures\\gui\\HelpPopUp6_WeaponControls.tga'";

    fs::path Shot(const std::string& game)
    {
        return fs::path(game) / "data" / "screenshots" / "Skarnhold_Screenshot0.bmp";
    }

    bool TakePicture(const std::string& display, const std::string& game)
    {
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            if (!PressKey(display, 0xFFC2 /* F5 */, [&] { return fs::exists(Shot(game)); }))
                return false;
            if (WaitFor(30, [&] { return !ReadScreenPicture(ReadWhole(Shot(game))).Empty(); }))
                return true;
        }
        return false;
    }

    int Channel(uint32_t pixel, int shift) { return static_cast<int>((pixel >> shift) & 0xFF); }
    bool NearWhite(uint32_t p) { return Channel(p, 0) >= 200 && Channel(p, 8) >= 200 && Channel(p, 16) >= 200; }
    bool NearBlack(uint32_t p) { return Channel(p, 0) <= 40 && Channel(p, 8) <= 40 && Channel(p, 16) <= 40; }
    bool Near(uint32_t p, int r, int g, int b)
    {
        return std::abs(Channel(p, 16) - r) <= 16 && std::abs(Channel(p, 8) - g) <= 16 && std::abs(Channel(p, 0) - b) <= 16;
    }
}

// Disabled: in this root the world start fails in every frame and logs each
// time, and the game's output pipe, which the run reads only at its end,
// fills; the game then blocks writing to it before the walk ends. It needs
// the run's output drained while it plays (or a root whose world start
// keeps the round's units) before it can be enabled.
TEST(HUDScreenshotSmoke, DISABLED_TheSoldiersHealthTheClockAndTheHelpCardShow)
{
    VirtualDisplay display;
    if (display.Name().empty())
        GTEST_SKIP() << "no Xvfb on this machine";
    TempRoot root;
    std::string error;
    ASSERT_TRUE(LayOutGameTree(root.Path(), &error)) << error;
    for (const char* file : { "City.xml", "City.bin", "CityCampaign.xml" })
        fs::remove(fs::path(root.Path()) / "data" / "maps" / file);
    {
        std::ofstream config(fs::path(root.Path()) / "Config.cfg", std::ios::app);
        config << "\ngv_worldtime_between_transition_sec 0\n";
    }
    const std::vector<std::string> environment = {
        "DISPLAY=" + display.Name(),
        "SDL_VIDEODRIVER=x11",
        "SKARNHOLD_LOCK=" + root.Native("skarnhold.lock"),
        std::string(kTestRoundVariable) + "=0 600",
    };
    ProgramRun run = StartProgram({}, root.Path(), environment);
    const bool card = WaitFor(400, [&] { return ReadLogs(root.Path()).find(kWeaponCard) != std::string::npos; });
    // The picture fades in from black over the first frames, which a
    // sanitizer build draws slowly: the picture is taken once the walk has
    // ended (a quarter of the round), with the soldier standing in the view.
    const bool walked = card && WaitFor(400, [&] { return ReadLogs(root.Path()).find(kWalked) != std::string::npos; });
    const bool shot = walked && TakePicture(display.Name(), root.Path());
    kill(run.pid, SIGTERM);
    const ProgramResult result = FinishProgram(run, 120);
    if (result.output.find("Unable to create the game window") != std::string::npos)
        GTEST_SKIP() << "the virtual display refused the window:\n" << result.output;
    if (result.output.find("XIO:  fatal IO error") != std::string::npos)
        GTEST_SKIP() << "the virtual display went away under the game:\n" << result.output;
    ASSERT_TRUE(card) << "the weapon card never loaded\n" << result.output;
    ASSERT_TRUE(walked) << "the walk never ended\n" << result.output;
    ASSERT_TRUE(shot) << "no screenshot was written\n" << result.output;

    const ScreenPicture picture = ReadScreenPicture(ReadWhole(Shot(root.Path())));
    const int W = picture.width, H = picture.height;
    const float s = static_cast<float>(W) / 1920.0f;
    // The soldier's status text: white lines over their black copies.
    const int statusWhite = CountPixels(picture, 8, H - 140, 260, H, NearWhite);
    const int statusBlack = CountPixels(picture, 8, H - 140, 260, H, NearBlack);
    // The clock: "Time is ..." in white over its black copy, top centre.
    const int clockWhite = CountPixels(picture, W / 2 - 120, 8, W / 2 + 120, 45, NearWhite);
    const int clockBlack = CountPixels(picture, W / 2 - 120, 8, W / 2 + 120, 45, NearBlack);
    // The card's steel-blue title bar and amber rule, top right.
    const int left = W - static_cast<int>(300.0f * s) - 16;
    const int cardBlue = CountPixels(picture, left, 16, W - 16, 16 + static_cast<int>(300.0f * s),
                                     [](uint32_t p) { return Near(p, 52, 84, 130); });
    const int cardAmber = CountPixels(picture, left, 16, W - 16, 16 + static_cast<int>(300.0f * s),
                                      [](uint32_t p) { return Near(p, 240, 176, 48); });
    std::printf("%d x %d: status %d white, %d black; clock %d white, %d black; card %d blue, %d amber\n", W, H,
                statusWhite, statusBlack, clockWhite, clockBlack, cardBlue, cardAmber);
    EXPECT_GE(statusWhite, 40);
    EXPECT_GE(statusBlack, 40);
    EXPECT_GE(clockWhite, 30);
    EXPECT_GE(clockBlack, 30);
    EXPECT_GE(cardBlue, 200);
    EXPECT_GE(cardAmber, 50);
}
