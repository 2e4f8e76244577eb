// The whole program under a virtual X server of the test's own, on the demo
// data tree that the tools in tools/ make, with the entity-scene hook: the
// game's own screenshot key (F5) pictures the view without entities, the hook
// then places a soldier and a tank of the player's team in front of it and
// a second soldier further off, and says where they and the second
// soldier's unit marker stand on the screen; a second picture shows drawn
// pixels where the entities stand and the marker over the sky. The hook then
// removes them and the city's traffic and looks down from above the street
// through a narrow view (a third picture), places a tank 6000 units ahead,
// drawn only by its imposter, whose record is pictured and on screen (a
// fourth picture), and removes it again (a fifth picture).
#include "tests/support/GameTree.h"
#include "tests/support/RunProgram.h"
#include "tests/support/ScreenPicture.h"
#include "tests/support/TempRoot.h"
#include "tests/support/VirtualDisplay.h"
#include "world/TestRoundHook.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace
{
    const char* const kEmptyView = "Entity scene: empty view";
    const char* const kPlacedAt = "Entity scene: soldier at pixel (";
    const char* const kMarkedAt = "Entity scene: marked soldier at pixel (";
    const char* const kCleared = "Entity scene: the near units are gone";
    const char* const kFarAt = "Entity scene: far unit at pixel (";
    const char* const kFarGone = "Entity scene: the far unit is gone";
    const char* const kFarImposterShown = "imposter in use 1, pictured 1, on screen 1]";
    const int kMark = 3;          // the compared square reaches this many pixels around each mark
    const int kChanged = 30;      // a pixel changed when its channels moved by this much together
    const int kFarMark = 2;       // the far unit's body, in the narrow view, is some 15 pixels across
    const int kFarStill = 5;      // pixels of the far square that may change in a view without the far unit
    const int kSkyBeside = 30;    // pixels from the marker's ring to the sky beside the marker

    // The point a log line gives after its text; false without the line.
    bool LoggedPixel(const std::string& logs, const char* line, int* x, int* y)
    {
        const size_t at = logs.find(line);
        return at != std::string::npos && sscanf(logs.c_str() + at + strlen(line), "%d, %d", x, y) == 2;
    }

    // Pixels of the square around (x, y) that changed from one picture to
    // the other; -1 when the square does not lie in both pictures.
    int ChangedAround(const ScreenPicture& before, const ScreenPicture& after, int x, int y)
    {
        if (before.width != after.width || before.height != after.height || !SquareInside(before, x, y, kMark))
            return -1;
        return ChangedBetween(before, x, y, after, x, y, kMark, kChanged);
    }

    fs::path Shot(const std::string& game, int number)
    {
        return fs::path(game) / "data" / "screenshots" / ("Skarnhold_Screenshot" + std::to_string(number) + ".bmp");
    }

    // Presses the screenshot key until the numbered picture is written.
    bool TakePicture(const std::string& display, const std::string& game, int number)
    {
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            if (!PressKey(display, 0xFFC2 /* F5 */, [&] { return fs::exists(Shot(game, number)); }))
                return false;
            if (WaitFor(30, [&] { return !ReadScreenPicture(ReadWhole(Shot(game, number))).Empty(); }))
                return true;
        }
        return false;
    }
}

TEST(EntityScreenshotSmoke, TheScreenshotShowsTheEntitiesWhereTheyStand)
{
    VirtualDisplay display;
    if (display.Name().empty())
        GTEST_SKIP() << "no Xvfb on this machine";
    TempRoot root;
    std::string error;
    ASSERT_TRUE(LayOutGameTree(root.Path(), &error)) << error;
    const std::vector<std::string> environment = {
        "DISPLAY=" + display.Name(),
        "SDL_VIDEODRIVER=x11",
        "SKARNHOLD_LOCK=" + root.Native("skarnhold.lock"),
        std::string(kTestEntitySceneVariable) + "=400",
    };
    ProgramRun run = StartProgram({}, root.Path(), environment);
    // The first start of the demo world (its navigation mesh built under the
    // sanitizers on a loaded machine) can take minutes before the scene.
    const bool empty = WaitFor(600, [&] { return ReadLogs(root.Path()).find(kEmptyView) != std::string::npos; });
    const bool first = empty && TakePicture(display.Name(), root.Path(), 0);
    std::string logs;
    const bool placed = first && WaitFor(120, [&] {
        logs = ReadLogs(root.Path());
        return logs.find(kPlacedAt) != std::string::npos;
    });
    const bool second = placed && TakePicture(display.Name(), root.Path(), 1);
    const bool cleared = second && WaitFor(120, [&] { return ReadLogs(root.Path()).find(kCleared) != std::string::npos; });
    const bool third = cleared && TakePicture(display.Name(), root.Path(), 2);
    const bool distant = third && WaitFor(120, [&] { return ReadLogs(root.Path()).find(kFarAt) != std::string::npos; });
    const bool fourth = distant && TakePicture(display.Name(), root.Path(), 3);
    const bool gone = fourth && WaitFor(120, [&] { return ReadLogs(root.Path()).find(kFarGone) != std::string::npos; });
    const bool fifth = gone && TakePicture(display.Name(), root.Path(), 4);
    if (!fifth)
        kill(run.pid, SIGTERM);
    const ProgramResult result = FinishProgram(run, 120);
    if (result.output.find("Unable to create the game window") != std::string::npos)
        GTEST_SKIP() << "the virtual display refused the window:\n" << result.output;
    if (result.output.find("XIO:  fatal IO error") != std::string::npos)
        GTEST_SKIP() << "the virtual display went away under the game:\n" << result.output;
    logs = ReadLogs(root.Path());
    ASSERT_TRUE(empty) << "the view never settled\n" << result.output;
    ASSERT_TRUE(first) << "no first screenshot was written\n" << result.output;
    ASSERT_TRUE(placed) << "the entities were not placed\n" << result.output;
    ASSERT_TRUE(second) << "no second screenshot was written\n" << result.output;
    ASSERT_TRUE(cleared) << "the near units were not removed\n" << result.output;
    ASSERT_TRUE(third) << "no third screenshot was written\n" << result.output;
    ASSERT_TRUE(distant) << "the far unit was not placed\n" << result.output;
    ASSERT_TRUE(fourth) << "no fourth screenshot was written\n" << result.output;
    ASSERT_TRUE(gone) << "the far unit was not removed\n" << result.output;
    ASSERT_TRUE(fifth) << "no fifth screenshot was written\n" << result.output;
    EXPECT_NE(logs.find("Entity scene: done; exiting"), std::string::npos) << result.output;
    EXPECT_EQ(logs.find("Invalid HDR texture render target"), std::string::npos);

    std::istringstream lines(logs);
    for (std::string line; std::getline(lines, line);)
        if (line.find("Entity scene:") != std::string::npos)
            std::printf("%s\n", line.c_str());
    int soldierX = 0, soldierY = 0, vehicleX = 0, vehicleY = 0;
    const size_t at = logs.find(kPlacedAt);
    ASSERT_EQ(sscanf(logs.c_str() + at, "Entity scene: soldier at pixel (%d, %d), vehicle at pixel (%d, %d)",
                     &soldierX, &soldierY, &vehicleX, &vehicleY),
              4);
    const ScreenPicture before = ReadScreenPicture(ReadWhole(Shot(root.Path(), 0)));
    const ScreenPicture after = ReadScreenPicture(ReadWhole(Shot(root.Path(), 1)));
    const ScreenPicture withoutFar = ReadScreenPicture(ReadWhole(Shot(root.Path(), 2)));
    const ScreenPicture withFar = ReadScreenPicture(ReadWhole(Shot(root.Path(), 3)));
    const ScreenPicture afterFar = ReadScreenPicture(ReadWhole(Shot(root.Path(), 4)));
    const int square = (2 * kMark + 1) * (2 * kMark + 1);
    const int soldier = ChangedAround(before, after, soldierX, soldierY);
    const int vehicle = ChangedAround(before, after, vehicleX, vehicleY);
    std::printf("soldier at (%d, %d): %d of %d pixels changed; vehicle at (%d, %d): %d\n", soldierX, soldierY, soldier,
                square, vehicleX, vehicleY, vehicle);
    EXPECT_GT(soldier, square / 2) << "soldier at (" << soldierX << ", " << soldierY << ")";
    EXPECT_GT(vehicle, square / 2) << "vehicle at (" << vehicleX << ", " << vehicleY << ")";

    // The marker's ring stands clear of the soldier's head, over the sky,
    // unlike the sky beside the marker. (The picture without the units is
    // no measure: the eye adapts to the near soldier, and the sky changes.)
    int markedX = 0, markedY = 0, markerX = 0, markerY = 0;
    const size_t markedAt = logs.find(kMarkedAt);
    ASSERT_NE(markedAt, std::string::npos) << "the marked soldier got no marker";
    ASSERT_EQ(sscanf(logs.c_str() + markedAt, "Entity scene: marked soldier at pixel (%d, %d), his marker at pixel (%d, %d)",
                     &markedX, &markedY, &markerX, &markerY),
              4);
    const int skyX = markerX - kSkyBeside;
    ASSERT_TRUE(SquareInside(after, markerX, markerY, kMark) && SquareInside(after, skyX, markerY, kMark))
        << markerX << ", " << markerY;
    const int marker = ChangedBetween(after, markerX, markerY, after, skyX, markerY, kMark, kChanged);
    std::printf("the marked soldier at (%d, %d), his marker at (%d, %d): %d of %d pixels unlike the sky beside\n",
                markedX, markedY, markerX, markerY, marker, square);
    EXPECT_LT(markerY, markedY) << "the marker stands over the soldier";
    EXPECT_GT(marker, square / 2) << "no unit marker drawn at (" << markerX << ", " << markerY << ")";

    // The far unit's imposter record is in use, pictured and on screen, and
    // its picture changes the pixels at its place from the views before and
    // after it, which agree: no traffic crosses that part of the view.
    int farX = 0, farY = 0;
    ASSERT_TRUE(LoggedPixel(logs, kFarAt, &farX, &farY));
    EXPECT_NE(logs.find(kFarImposterShown), std::string::npos) << "the far unit's imposter is not pictured on screen";
    ASSERT_TRUE(SquareInside(withoutFar, farX, farY, kFarMark)) << "the far unit is off the screen at (" << farX << ", "
                                                            << farY << ")";
    const auto farChanged = [&](const ScreenPicture& from, const ScreenPicture& to) {
        return ChangedBetween(from, farX, farY, to, farX, farY, kFarMark, kChanged);
    };
    const int farSquare = (2 * kFarMark + 1) * (2 * kFarMark + 1);
    const int still = farChanged(withoutFar, afterFar);
    const int shown = farChanged(withoutFar, withFar);
    const int hidden = farChanged(withFar, afterFar);
    std::printf("far unit at (%d, %d), of %d pixels: %d changed when it came, %d when it went, %d between the views "
                "without it\n",
                farX, farY, farSquare, shown, hidden, still);
    ASSERT_LE(still, kFarStill) << "the view behind the far unit at (" << farX << ", " << farY
                                << ") changed without it; the comparison means nothing";
    EXPECT_GT(shown, farSquare / 2) << "the far unit's imposter left its place unchanged at (" << farX << ", " << farY
                                    << ")";
    EXPECT_GT(hidden, farSquare / 2) << "the far unit's place did not change back when it went at (" << farX << ", "
                                     << farY << ")";
}
