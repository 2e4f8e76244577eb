// tests/physics/NavBuildSettingsTest.cpp
//
// The default build settings must give the grid and the Recast cell counts
// that the build is tuned for over the +-3500 m input.
#include "physics/NavInputGathering.h"
#include "physics/NavMesh.h"
#include "physics/NavMeshBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

static int NextPowerOfTwo(int v)
{
    int p = 1;
    while (p < v)
        p *= 2;
    return p;
}

TEST(NavBuildSettings, DefaultsGiveTheTunedTileGrid)
{
    const NavBuildSettings settings;
    const float extent = 2.0f * kNavHalfExtent;
    int cells = static_cast<int>(extent / settings.m_CellSize + 0.5f);
    int tileSize = static_cast<int>(settings.m_TileSize);
    int tiles = (cells + tileSize - 1) / tileSize;
    int tileBits = std::min(static_cast<int>(std::log2(NextPowerOfTwo(tiles * tiles * 4))), 14);

    EXPECT_EQ(cells, 8537);
    EXPECT_EQ(tiles, 119);
    EXPECT_EQ(1 << tileBits, 16384);
    EXPECT_EQ(1 << (22 - tileBits), 256);
    EXPECT_NEAR(settings.m_TileSize * settings.m_CellSize, 59.04f, 1e-4f);
}

TEST(NavBuildSettings, DefaultsGiveTheTunedVoxelCounts)
{
    const NavBuildSettings settings;
    const float cs = settings.m_CellSize;
    const float ch = settings.m_CellHeight;
    int walkableRadius = static_cast<int>(std::ceil(kNavAgentRadius / cs));

    EXPECT_EQ(static_cast<int>(std::ceil(settings.m_AgentHeight / ch)), 29);
    EXPECT_EQ(static_cast<int>(std::floor(kNavAgentMaxClimb / ch)), 7);
    EXPECT_EQ(walkableRadius, 5);
    EXPECT_EQ(static_cast<int>(kNavEdgeMaxLength / cs), 146);
    EXPECT_EQ(static_cast<int>(kNavRegionMinSize * kNavRegionMinSize), 2500);
    EXPECT_EQ(static_cast<int>(kNavRegionMergeSize * kNavRegionMergeSize), 400);
    EXPECT_EQ(static_cast<int>(settings.m_TileSize) + 2 * (walkableRadius + 3), 88);
    EXPECT_NEAR(cs * kNavDetailSampleDist, 8.2f, 1e-4f);
    EXPECT_NEAR(ch * kNavDetailSampleMaxError, 0.35f, 1e-6f);
}
