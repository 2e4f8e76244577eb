// The scene smoke: the whole program on the demo data tree that the tools in
// tools/ make, in an 800 x 600 window of a virtual X server of the test's
// own. The round hook starts an offline round and the scene hook pictures
// each part of the scene from its own camera, once with the part's pass of
// the frame emptied and once with it; each part's step here says what the
// pictures must show.
#include "tests/support/GameTree.h"
#include "tests/support/RunProgram.h"
#include "tests/support/ScreenPicture.h"
#include "tests/support/TempRoot.h"
#include "tests/support/VirtualDisplay.h"
#include "world/SceneSmokeHook.h"
#include "world/TestRoundHook.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
    const int kWidth = 800;
    const int kHeight = 600;
    const int kMark = 3;          // the compared square reaches this many pixels around each mark
    const int kChanged = 30;      // a pixel changed when its channels moved by this much together

    struct Marks
    {
        int changedX = 0, changedY = 0, skyX = 0, skyY = 0;
    };

    bool ReadMarks(const std::string& logs, const char* step, Marks* marks)
    {
        const std::string key = std::string("Scene smoke: ") + step + ": changed at pixel (";
        const size_t at = logs.find(key);
        return at != std::string::npos &&
               sscanf(logs.c_str() + at + key.size(), "%d, %d), sky at pixel (%d, %d)", &marks->changedX,
                      &marks->changedY, &marks->skyX, &marks->skyY) == 4;
    }

    fs::path Shot(const std::string& game, const char* step, const char* variant)
    {
        return fs::path(game) / "data" / "screenshots" / (std::string("SceneSmoke_") + step + "_" + variant + ".bmp");
    }

    void Rewrite(const fs::path& path, const char* pattern, const char* replacement)
    {
        const std::string text = std::regex_replace(ReadWhole(path), std::regex(pattern), replacement);
        std::ofstream(path, std::ios::binary) << text;
    }

    double Luma(uint32_t pixel)
    {
        return 0.299 * ((pixel >> 16) & 0xFF) + 0.587 * ((pixel >> 8) & 0xFF) + 0.114 * (pixel & 0xFF);
    }

    // The mean brightness of the square of `reach` pixels around (x, y).
    double SquareLuma(const ScreenPicture& picture, int x, int y, int reach)
    {
        double sum = 0.0;
        for (int dy = -reach; dy <= reach; ++dy)
            for (int dx = -reach; dx <= reach; ++dx)
                sum += Luma(picture.At(x + dx, y + dy));
        return sum / ((2 * reach + 1) * (2 * reach + 1));
    }

    // A pixel's channels lie close together: grey, whatever its brightness.
    bool Greyish(uint32_t pixel)
    {
        const int r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
        return std::max({ r, g, b }) - std::min({ r, g, b }) < 40;
    }

    // A glowing ember: bright, and red well above blue and above green.
    bool FireLit(uint32_t pixel)
    {
        const int r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
        return r >= 150 && r >= b + 30 && r >= g + 10;
    }

    // The step's two pictures and marks, checked for size and place.
    struct StepPictures
    {
        Marks         marks;
        ScreenPicture without, with;
    };

    void ReadStep(const std::string& game, const std::string& output, const char* step, StepPictures* out)
    {
        ASSERT_TRUE(ReadMarks(output, step, &out->marks)) << step << "\n" << output;
        out->without = ReadScreenPicture(ReadWhole(Shot(game, step, "without")));
        out->with = ReadScreenPicture(ReadWhole(Shot(game, step, "with")));
        ASSERT_EQ(out->without.width, kWidth) << step;
        ASSERT_EQ(out->with.width, kWidth) << step;
        ASSERT_EQ(out->without.height, kHeight) << step;
        ASSERT_EQ(out->with.height, kHeight) << step;
        ASSERT_TRUE(SquareInside(out->with, out->marks.changedX, out->marks.changedY, kMark))
            << step << ": " << out->marks.changedX << ", " << out->marks.changedY;
    }

    // A pixel's hue as its red against its blue: the same under any
    // exposure of the picture.
    double RedToBlue(uint32_t pixel)
    {
        return double((pixel >> 16) & 0xFF) / double(std::max(1u, pixel & 0xFF));
    }

    // The mean red against the mean blue over a band of the picture.
    double BandRedToBlue(const ScreenPicture& picture, int left, int top, int right, int bottom)
    {
        double red = 0.0, blue = 0.0;
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x)
            {
                red += (picture.At(x, y) >> 16) & 0xFF;
                blue += picture.At(x, y) & 0xFF;
            }
        return red / std::max(1.0, blue);
    }

    // The water step's row 4 degrees below the horizon (about 3.6 km out to
    // sea from 250 m up), from its two marks: the sea mark 25 degrees down
    // and the sky mark 8 degrees up, with the view pitched 10 degrees down.
    int SeaRowNearTheHorizon(const Marks& sea)
    {
        const double kDegree = 0.017453292519943295;
        const double below = std::tan(15.0 * kDegree), above = std::tan(18.0 * kDegree);
        const double focal = (sea.changedY - sea.skyY) / (below + above);
        const double centre = sea.skyY + focal * above;
        return int(std::lround(centre + focal * std::tan(6.0 * kDegree)));
    }

    // The demo tree's script and settings with the window at 800 x 600.
    void SetWindowSize(const std::string& game)
    {
        const fs::path config = fs::path(game) / "Config.cfg", settings = fs::path(game) / "Settings.xml";
        Rewrite(config, "gv_screenwidth [0-9]+", "gv_screenwidth 800");
        Rewrite(config, "gv_screenheight [0-9]+", "gv_screenheight 600");
        Rewrite(settings, "ResolutionWidth=\"[0-9]+\"", "ResolutionWidth=\"800\"");
        Rewrite(settings, "ResolutionHeight=\"[0-9]+\"", "ResolutionHeight=\"600\"");
    }
}

TEST(SceneSmoke, EachPartOfTheSceneShowsWhereItsPassDraws)
{
    VirtualDisplay display;
    if (display.Name().empty())
        GTEST_SKIP() << "no Xvfb on this machine";
    TempRoot root;
    std::string error;
    ASSERT_TRUE(LayOutGameTree(root.Path(), &error)) << error;
    SetWindowSize(root.Path());
    const std::vector<std::string> environment = {
        "SDL_VIDEODRIVER=x11",
        "SKARNHOLD_LOCK=" + root.Native("skarnhold.lock"),
        std::string(kTestRoundVariable) + "=0 600",
        std::string(kTestSceneVariable) + "=900",
    };
    const ProgramResult result = RunProgramOnDisplay(display, {}, root.Path(), environment, 1400);
    if (DisplayRefusedTheWindow(result))
        GTEST_SKIP() << "the virtual display refused the window:\n" << result.output;
    if (result.output.find("XIO:  fatal IO error") != std::string::npos)
        GTEST_SKIP() << "the virtual display went away under the game:\n" << result.output;
    EXPECT_EQ(result.exitCode, 0) << result.output;
    ASSERT_NE(result.output.find("Scene smoke: done; exiting"), std::string::npos) << result.output;

    // The terrain: the ground below the horizon, where the sky dome showed
    // through without it, now shows hills and not the sky.
    StepPictures terrain;
    ASSERT_NO_FATAL_FAILURE(ReadStep(root.Path(), result.output, "terrain", &terrain));
    const Marks& marks = terrain.marks;
    const ScreenPicture& without = terrain.without;
    const ScreenPicture& with = terrain.with;
    ASSERT_TRUE(SquareInside(with, marks.skyX, marks.skyY, kMark)) << marks.skyX << ", " << marks.skyY;
    EXPECT_GT(marks.changedY, marks.skyY);   // the ground is drawn below the sky
    const int square = (2 * kMark + 1) * (2 * kMark + 1);
    const int changed =
        ChangedBetween(with, marks.changedX, marks.changedY, without, marks.changedX, marks.changedY, kMark, kChanged);
    const int unlikeSky =
        ChangedBetween(with, marks.changedX, marks.changedY, with, marks.skyX, marks.skyY, kMark, kChanged);
    std::printf("terrain at (%d, %d): %d of %d pixels changed by the terrain pass, %d unlike the sky\n",
                marks.changedX, marks.changedY, changed, square, unlikeSky);
    for (const char* variant : { "Scene smoke: terrain without: ", "Scene smoke: terrain with: " })
    {
        const size_t timing = result.output.find(variant);
        if (timing != std::string::npos)
            std::printf("%s\n", result.output.substr(timing, result.output.find('\n', timing) - timing).c_str());
    }
    EXPECT_GT(changed, square / 2);
    EXPECT_GT(unlikeSky, square / 2);

    // The water: from over the sea, the surface shows where the sea floor
    // showed without the water's draw. (It mirrors the sky, so it may well
    // look like the sky.)
    StepPictures water;
    ASSERT_NO_FATAL_FAILURE(ReadStep(root.Path(), result.output, "water", &water));
    const Marks& sea = water.marks;
    const ScreenPicture& dry = water.without;
    const ScreenPicture& wet = water.with;
    const int surface =
        ChangedBetween(wet, sea.changedX, sea.changedY, dry, sea.changedX, sea.changedY, kMark, kChanged);
    // The sea is lit by the sky it mirrors, on the scale of the scene: the
    // sky above it keeps its colour (a sea far darker than its sky pulls the
    // eye's adaptation up until the sky burns out to white), and the sea is
    // blue as its sky is.
    ASSERT_TRUE(SquareInside(wet, sea.skyX, sea.skyY, kMark)) << sea.skyX << ", " << sea.skyY;
    const int skyMoved = ChangedBetween(wet, sea.skyX, sea.skyY, dry, sea.skyX, sea.skyY, kMark, kChanged);
    const uint32_t seaColour = wet.At(sea.changedX, sea.changedY);
    std::printf("sea at (%d, %d): %d of %d pixels changed by the water, colour %06x; %d sky pixels moved\n",
                sea.changedX, sea.changedY, surface, square, seaColour & 0xFFFFFFu, skyMoved);
    EXPECT_GT(surface, square / 2);
    EXPECT_LT(skyMoved, square / 2);
    EXPECT_GT(seaColour & 0xFF, (seaColour >> 16) & 0xFF) << "the sea bluer than red";
    // The sea mirrors the sky: toward the horizon, where the surface mirrors
    // most, it takes the sky's hue; steeply below the eye it shows its own
    // deeper blue.
    const int horizonY = SeaRowNearTheHorizon(sea);
    ASSERT_TRUE(SquareInside(wet, sea.changedX, horizonY, kMark)) << sea.changedX << ", " << horizonY;
    const uint32_t farSea = wet.At(sea.changedX, horizonY), sky = wet.At(sea.skyX, sea.skyY);
    std::printf("sea near the horizon at (%d, %d): colour %06x; sky %06x\n", sea.changedX, horizonY,
                farSea & 0xFFFFFFu, sky & 0xFFFFFFu);
    EXPECT_GT(ChangedBetween(wet, sea.changedX, horizonY, dry, sea.changedX, horizonY, kMark, kChanged), square / 2)
        << "the water is drawn out to the horizon";
    EXPECT_LT(std::abs(RedToBlue(farSea) - RedToBlue(sky)), std::abs(RedToBlue(seaColour) - RedToBlue(sky)))
        << "the far sea " << std::hex << farSea << " no nearer the sky's hue " << sky << " than the near sea "
        << seaColour;

    // The buildings: from the street, the block across it stands where the
    // ground and the sky showed without the buildings' pass, and it is not
    // the sky.
    StepPictures buildings;
    ASSERT_NO_FATAL_FAILURE(ReadStep(root.Path(), result.output, "buildings", &buildings));
    const Marks& block = buildings.marks;
    const ScreenPicture& open = buildings.without;
    const ScreenPicture& built = buildings.with;
    ASSERT_TRUE(SquareInside(built, block.skyX, block.skyY, kMark)) << block.skyX << ", " << block.skyY;
    const int standing =
        ChangedBetween(built, block.changedX, block.changedY, open, block.changedX, block.changedY, kMark, kChanged);
    const int unlikeItsSky =
        ChangedBetween(built, block.changedX, block.changedY, built, block.skyX, block.skyY, kMark, kChanged);
    std::printf("building at (%d, %d): %d of %d pixels changed by the buildings' pass, %d unlike the sky\n",
                block.changedX, block.changedY, standing, square, unlikeItsSky);
    EXPECT_GT(standing, square / 2);
    EXPECT_GT(unlikeItsSky, square / 2);

    // The reflection: on wet ground the fountain's water shows the world the
    // reflection pass mirrors: its near half, which mirrors the hazy blue
    // of the towers and sky far behind the wall, turns bluer than the sky's
    // fallback colour it showed without the pass. The water's ripples move
    // between the two pictures, so the band's mean hue is compared, not
    // single pixels.
    StepPictures reflection;
    ASSERT_NO_FATAL_FAILURE(ReadStep(root.Path(), result.output, "reflection", &reflection));
    const Marks& fountain = reflection.marks;
    const ScreenPicture& plainWater = reflection.without;
    const ScreenPicture& mirroring = reflection.with;
    const int left = fountain.changedX - 70, right = fountain.changedX + 70;
    const int top = fountain.changedY + 8, bottom = fountain.changedY + 18;
    ASSERT_TRUE(SquareInside(mirroring, left, top, 0) && SquareInside(mirroring, right, bottom, 0))
        << fountain.changedX << ", " << fountain.changedY;
    const double before = BandRedToBlue(plainWater, left, top, right, bottom);
    const double after = BandRedToBlue(mirroring, left, top, right, bottom);
    std::printf("fountain water's near band: red to blue %.3f without the reflection pass, %.3f with it\n", before,
                after);
    EXPECT_LT(after, before - 0.08) << "the fountain's water shows nothing of the reflection";

    // The bank at night: from inside its door, the hall's floor around the
    // spot under a ceiling light, which the interior-lighting pass draws
    // lit, stands where the night outside showed through the undrawn hall
    // without the pass, and it is brighter than that night (the eye adapts
    // to each picture, which keeps the two near in brightness).
    EXPECT_NE(result.output.find("Scene smoke: bank with at 02:00"), std::string::npos) << "the bank at night";
    StepPictures bank;
    ASSERT_NO_FATAL_FAILURE(ReadStep(root.Path(), result.output, "bank", &bank));
    const int kFloor = 40, floorSquare = (2 * kFloor + 1) * (2 * kFloor + 1);
    const int fx = bank.marks.changedX, fy = bank.marks.changedY;
    ASSERT_TRUE(SquareInside(bank.with, fx, fy, kFloor)) << fx << ", " << fy;
    const int hall = ChangedBetween(bank.with, fx, fy, bank.without, fx, fy, kFloor, kChanged);
    const double unlit = SquareLuma(bank.without, fx, fy, kFloor), lit = SquareLuma(bank.with, fx, fy, kFloor);
    std::printf("bank floor under a light at (%d, %d): %d of %d pixels changed by the interior lighting; brightness "
                "%.1f without it, %.1f with it\n", fx, fy, hall, floorSquare, unlit, lit);
    EXPECT_GT(hall, floorSquare / 2) << "step bank: the interior lighting draws no hall";
    EXPECT_GT(lit, unlit + 6.0) << "step bank: the hall's lights do not show";

    // The explosion: where the blasts go off, smoke stands in the picture
    // with the particle pass (darker than the street behind, and grey) and
    // not without it.
    StepPictures blast;
    ASSERT_NO_FATAL_FAILURE(ReadStep(root.Path(), result.output, "explosion", &blast));
    const int bx = blast.marks.changedX, by = blast.marks.changedY;
    const int smokeChanged = ChangedBetween(blast.with, bx, by, blast.without, bx, by, kMark, kChanged);
    const int grey = CountPixels(blast.with, bx - kMark, by - kMark, bx + kMark + 1, by + kMark + 1, Greyish);
    const double behind = SquareLuma(blast.without, bx, by, kMark), smoke = SquareLuma(blast.with, bx, by, kMark);
    std::printf("explosion at (%d, %d): %d of %d pixels changed by the particle pass, %d grey; brightness %.1f "
                "without, %.1f with\n", bx, by, smokeChanged, square, grey, behind, smoke);
    EXPECT_GT(smokeChanged, square / 2) << "step explosion: no smoke where the blasts go off";
    EXPECT_GT(grey, square / 2) << "step explosion: the smoke is not grey";
    EXPECT_LT(smoke, behind - 20.0) << "step explosion: the smoke does not darken the street behind it";
    // Its fire: the embers flung out of each blast glow in the smoke.
    const int kFireReach = 60;
    const auto embers = [&](const ScreenPicture& p) {
        return CountPixels(p, bx - kFireReach, by - kFireReach, bx + kFireReach + 1, by + kFireReach + 1, FireLit);
    };
    const int fire = embers(blast.with), fireWithout = embers(blast.without);
    std::printf("explosion fire: %d glowing pixels with the particle pass, %d without\n", fire, fireWithout);
    EXPECT_GE(fire, 40) << "step explosion: no fire glows in the smoke";
    EXPECT_LT(fireWithout, 10) << "step explosion: the street glows without the particle pass";

    // The lamps: from the crossing, the corner light's lit lamp glows where
    // its head hangs, bright in its state's colour, and nothing glowed there
    // without the lamps' pass. The lit lamp sits lower by its state, so the
    // band around the mark is searched.
    StepPictures lamps;
    ASSERT_NO_FATAL_FAILURE(ReadStep(root.Path(), result.output, "lamps", &lamps));
    const Marks& lamp = lamps.marks;
    const ScreenPicture& lampsOff = lamps.without;
    const ScreenPicture& lampsOn = lamps.with;
    const int kLampReach = 12;   // pixels around the mark: the three drops of a lamp 160 units away
    ASSERT_TRUE(SquareInside(lampsOn, lamp.changedX, lamp.changedY, kLampReach)) << lamp.changedX << ", " << lamp.changedY;
    int glowing = 0;
    for (int y = lamp.changedY - kLampReach; y <= lamp.changedY + kLampReach; ++y)
        for (int x = lamp.changedX - kLampReach; x <= lamp.changedX + kLampReach; ++x)
        {
            const uint32_t pixel = lampsOn.At(x, y);
            const uint32_t brightest = std::max({ (pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF });
            if (brightest >= 200 && ChangedBetween(lampsOn, x, y, lampsOff, x, y, 0, kChanged) == 1)
                ++glowing;
        }
    std::printf("traffic light's lamps at (%d, %d): %d bright pixels changed by the lamps' pass\n", lamp.changedX,
                lamp.changedY, glowing);
    EXPECT_GE(glowing, 10) << "no lampsOn lamp at the traffic light";
}
