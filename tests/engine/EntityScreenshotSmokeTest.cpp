// The whole program under a virtual X server of the test's own, on the demo
// data tree that the tools in tools/ make, with the entity-scene hook: the
// game's own screenshot key (F5) pictures the view without entities, the hook
// then places a soldier and a tank in front of it and says where they stand
// on the screen, and a second picture shows drawn pixels there - the two
// pictures differ where the entities stand.
#include "tests/support/GameTree.h"
#include "tests/support/RunProgram.h"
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
    const int kMark = 3;          // the compared square reaches this many pixels around each mark
    const int kChanged = 30;      // a pixel changed when its channels moved by this much together



    // A whole 24-bit BMP, its pixels top row first; empty when it is not one.
    struct Picture
    {
        int width = 0;
        int height = 0;
        std::vector<uint32_t> pixels;   // 0x00RRGGBB
    };

    Picture ReadPicture(const std::string& bmp)
    {
        Picture picture;
        if (bmp.size() < 54 || bmp[0] != 'B' || bmp[1] != 'M')
            return picture;
        uint32_t size = 0, offset = 0;
        int32_t width = 0, height = 0;
        uint16_t bits = 0;
        memcpy(&size, bmp.data() + 2, 4);
        memcpy(&offset, bmp.data() + 10, 4);
        memcpy(&width, bmp.data() + 18, 4);
        memcpy(&height, bmp.data() + 22, 4);
        memcpy(&bits, bmp.data() + 28, 2);
        if (size != bmp.size() || bits != 24 || width <= 0 || height == 0)
            return picture;
        const size_t row = (static_cast<size_t>(width) * 3 + 3) & ~static_cast<size_t>(3);
        const int rows = height < 0 ? -height : height;
        if (offset + row * static_cast<size_t>(rows) > bmp.size())
            return picture;
        picture.width = width;
        picture.height = rows;
        picture.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(rows));
        for (int y = 0; y < rows; ++y)
        {
            const int stored = height < 0 ? y : rows - 1 - y;   // bottom-up unless the height is negative
            const uint8_t* p = reinterpret_cast<const uint8_t*>(bmp.data()) + offset + static_cast<size_t>(stored) * row;
            for (int x = 0; x < width; ++x)
                picture.pixels[static_cast<size_t>(y) * width + x] = p[x * 3] | (p[x * 3 + 1] << 8) | (p[x * 3 + 2] << 16);
        }
        return picture;
    }

    int Difference(uint32_t a, uint32_t b)
    {
        int sum = 0;
        for (int shift = 0; shift < 24; shift += 8)
            sum += std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
        return sum;
    }

    // Pixels of the square around (x, y) that changed from one picture to
    // the other; -1 when the square does not lie in both pictures.
    int ChangedAround(const Picture& before, const Picture& after, int x, int y)
    {
        if (before.width != after.width || before.height != after.height || x - kMark < 0 || y - kMark < 0 ||
            x + kMark >= before.width || y + kMark >= before.height)
            return -1;
        int changed = 0;
        for (int dy = -kMark; dy <= kMark; ++dy)
            for (int dx = -kMark; dx <= kMark; ++dx)
            {
                const size_t at = static_cast<size_t>(y + dy) * before.width + (x + dx);
                changed += Difference(before.pixels[at], after.pixels[at]) >= kChanged ? 1 : 0;
            }
        return changed;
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
            if (WaitFor(30, [&] { return ReadPicture(ReadWhole(Shot(game, number))).width > 0; }))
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
    const bool empty = WaitFor(300, [&] { return ReadLogs(root.Path()).find(kEmptyView) != std::string::npos; });
    const bool first = empty && TakePicture(display.Name(), root.Path(), 0);
    std::string logs;
    const bool placed = first && WaitFor(120, [&] {
        logs = ReadLogs(root.Path());
        return logs.find(kPlacedAt) != std::string::npos;
    });
    const bool second = placed && TakePicture(display.Name(), root.Path(), 1);
    if (!second)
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
    EXPECT_NE(logs.find("Entity scene: done; exiting"), std::string::npos) << result.output;
    EXPECT_EQ(logs.find("Invalid HDR texture render target"), std::string::npos);

    int soldierX = 0, soldierY = 0, vehicleX = 0, vehicleY = 0;
    const size_t at = logs.find(kPlacedAt);
    ASSERT_EQ(sscanf(logs.c_str() + at, "Entity scene: soldier at pixel (%d, %d), vehicle at pixel (%d, %d)",
                     &soldierX, &soldierY, &vehicleX, &vehicleY),
              4);
    const Picture before = ReadPicture(ReadWhole(Shot(root.Path(), 0)));
    const Picture after = ReadPicture(ReadWhole(Shot(root.Path(), 1)));
    const int square = (2 * kMark + 1) * (2 * kMark + 1);
    const int soldier = ChangedAround(before, after, soldierX, soldierY);
    const int vehicle = ChangedAround(before, after, vehicleX, vehicleY);
    std::printf("soldier at (%d, %d): %d of %d pixels changed; vehicle at (%d, %d): %d\n", soldierX, soldierY, soldier,
                square, vehicleX, vehicleY, vehicle);
    EXPECT_GT(soldier, square / 2) << "soldier at (" << soldierX << ", " << soldierY << ")";
    EXPECT_GT(vehicle, square / 2) << "vehicle at (" << vehicleX << ", " << vehicleY << ")";
}
