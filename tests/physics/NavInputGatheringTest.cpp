// tests/physics/NavInputGatheringTest.cpp
//
// The terrain's share of the navigation input and its largest-lot limit.
#include "physics/NavInputGathering.h"

#include "city/CityLots.h"
#include "physics/NavMesh.h"

#include <gtest/gtest.h>

TEST(NavInputGathering, TerrainCellsAroundTheCentre)
{
    g_NavBuildSettings = NavBuildSettings();
    EXPECT_EQ(CountNavTerrainTriangles(), 277 * 277 * 2);

    g_NavBuildSettings.m_TerrainSampleStep = 4.0f;
    EXPECT_EQ(CountNavTerrainTriangles(), 69 * 69 * 2);   // 885 to 1157 in steps of 4
    g_NavBuildSettings = NavBuildSettings();
}

TEST(NavInputGathering, LargestLotLimitsTheTerrain)
{
    CityLot lot = {};
    lot.points = { { -100.0f, -100.0f }, { -100.0f, 100.0f }, { 100.0f, 100.0f }, { 100.0f, -100.0f } };
    g_CityLots.push_back(lot);
    const int saved = LargestLotIndex;
    LargestLotIndex = static_cast<int>(g_CityLots.size()) - 1;
    const int triangles = CountNavTerrainTriangles();
    LargestLotIndex = saved;
    g_CityLots.pop_back();
    // Cell centres within +-100: cells 1020 to 1026 on each axis.
    EXPECT_EQ(triangles, 7 * 7 * 2);
}
