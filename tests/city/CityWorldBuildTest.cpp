// The world start's city steps on the demo plan, headless: the plan, the 3D
// roads, the lots with their buildings, the ground surfaces.
#include "tests/city/CityBuildFixture.h"

#include <cstdio>
#include <regex>

namespace
{
    std::string Joined(const std::vector<std::string>& lines)
    {
        std::string all;
        for (const std::string& line : lines)
            all += line + "\n";
        return all;
    }

    // The number in a summary line ("%d city lots created ..."), -1 when the
    // line is not there.
    int SummaryNumber(const std::vector<std::string>& lines, const std::regex& pattern)
    {
        std::smatch match;
        for (const std::string& line : lines)
            if (std::regex_search(line, match, pattern))
                return std::stoi(match[1].str());
        return -1;
    }
}

using CityWorldBuildTest = CityBuildFixture;

TEST_F(CityWorldBuildTest, DemoPlanPrintsTheCitySummaryAndTheBufferLines)
{
    CopyDemoPlan();
    const std::vector<std::string> lines = BuildWorld("City", 1000);

    const int lots = SummaryNumber(lines, std::regex("^(\\d+) city lots created \\(\\d+ potential lots ignored"));
    const int subLots = SummaryNumber(lines, std::regex("^Generated (\\d+) procedural sub-lots from original \\d+ lots\\.$"));
    const int buildings = SummaryNumber(lines, std::regex("^Generated (\\d+) procedural buildings!$"));
    // The demo plan's city, the same on every machine and in every build.
    ASSERT_EQ(lots, 37) << Joined(lines);
    EXPECT_EQ(lots, static_cast<int>(g_CityLots.size()));
    EXPECT_EQ(subLots, 2261);
    EXPECT_EQ(buildings, 4555);
    EXPECT_EQ(buildings, static_cast<int>(g_ProceduralBuildings.size()));
    EXPECT_TRUE(HasLineStartingWith(lines, "Placed Dezu Vudo Bank @ procedural building index "));
    EXPECT_TRUE(HasLineStartingWith(lines, "Placed Gang 0 HQ @ procedural building index "));
    EXPECT_TRUE(HasLineStartingWith(lines, "Finished generating procedural city, "));

    for (const char* buffer : { "Creating 3D Road Vertex Buffer - ", "Creating Corner/Sidewalk Vertex Buffer - ",
                                "Creating 3D Road Intersection Vertex Buffer - ", "Creating 3D Road Extras Vertex Buffer - ",
                                "Creating Road Alley Vertex Buffer - ", "Creating Grass Vertex Buffer - ",
                                "Creating Plaza Vertex Buffer - ", "Creating Fence [ Type 0 ] Vertex Buffer - " })
        EXPECT_TRUE(HasLineStartingWith(lines, buffer)) << buffer;
    EXPECT_TRUE(HasLineStartingWith(lines, "WARNING: No Fence Type 2 Vertices Found!"));
    EXPECT_TRUE(HasLineStartingWith(lines, "WARNING: No Fence Type 3 Vertices Found!"));

    // Each lot's colour follows its own index.
    for (size_t i = 0; i < g_CityLots.size(); ++i)
        EXPECT_EQ(g_CityLots[i].color.r, kLotColorTable[i % kLotColorCount].r) << i;
    for (int i = 0; i < kCityBlockTeamIds; ++i)
        ASSERT_EQ(CityBlockTeamIds[i], kNoCityBlockTeam) << i;
}

TEST_F(CityWorldBuildTest, TwoRunsOnTheSamePlanAndSeedPrintTheSameBytes)
{
    CopyDemoPlan();
    const std::string first = Joined(BuildWorld("City", 1000));
    const std::string second = Joined(BuildWorld("City", 1000));
    EXPECT_EQ(first, second);
    EXPECT_NE(first.find("procedural buildings!"), std::string::npos);

    // Another seed gives another city from the same lots.
    const std::string other = Joined(BuildWorld("City", 4321));
    EXPECT_NE(first, other);
}
