// tests/physics/NavBuildSettingsTest.cpp
//
// The build settings as the builder itself derives them from its input's
// bounds: the voxel grid, the tile size it settles on so that every tile gets
// a polygon reference, the mesh's tile and polygon limits, and the Recast
// configuration of a tile.
#include "physics/NavInputGeometry.h"
#include "physics/NavMesh.h"
#include "physics/NavMeshBuilder.h"
#include "physics/TileNavMesh.h"

#include <DetourTileCache.h>
#include <Recast.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
    class NavBuildSettingsTest : public testing::Test
    {
    protected:
        void TearDown() override
        {
            DeleteNavMesh();
            g_NavBuildSettings = NavBuildSettings();
        }

        // A builder over one triangle, with the input's bounds given.
        TileNavMesh* SettleOn(float halfExtent)
        {
            DeleteNavMesh();
            CreateNavMesh();
            g_pTileNavMesh->ResetCommonSettings();
            NavInputBuffers& buffers = g_NavInputBuffers;
            buffers.m_pVerts = static_cast<float*>(std::calloc(9, sizeof(float)));
            buffers.m_pTris = static_cast<int*>(std::malloc(3 * sizeof(int)));
            buffers.m_pNormals = static_cast<float*>(std::calloc(3, sizeof(float)));
            buffers.m_pVerts[3] = buffers.m_pVerts[8] = 1.0f;
            for (int i = 0; i < 3; ++i)
                buffers.m_pTris[i] = i;
            buffers.m_VertCount = 3;
            buffers.m_TriCount = 1;
            const float low[3] = { -halfExtent, -1000.0f, -halfExtent };
            const float high[3] = { halfExtent, 1000.0f, halfExtent };
            EXPECT_TRUE(g_pNavInputGeometry->LoadFromMemory(low, high));
            g_pTileNavMesh->HandleMeshChanged(g_pNavInputGeometry);
            g_pTileNavMesh->HandleSettings();
            return g_pTileNavMesh;
        }
    };
}

// Over the +-3500 of the game's input, the requested 72-cell tiles would make
// 119 x 119 tiles, whose four expected layers need 16 tile bits; the builder
// settles on the smallest tile that fits 14 bits, 134 cells, so that 256
// polygons a tile remain and no tile is left out.
TEST_F(NavBuildSettingsTest, TheWholeWorldSettlesOnTilesThatAllFit)
{
    const NavBuildSettings requested;
    EXPECT_EQ(requested.m_TileSize, 72.0f);
    TileNavMesh* builder = SettleOn(kNavHalfExtent);
    int gridWidth = 0, gridHeight = 0, tilesX = 0, tilesY = 0;
    builder->ComputeTileGrid(static_cast<int>(requested.m_TileSize), &gridWidth, &gridHeight, &tilesX, &tilesY);
    EXPECT_EQ(gridWidth, 8537);
    EXPECT_EQ(gridHeight, 8537);
    EXPECT_EQ(tilesX, 119);
    EXPECT_EQ(tilesY, 119);

    EXPECT_EQ(builder->FittingTileSize(72), 134);
    EXPECT_EQ(builder->m_TileSize, 134.0f);
    builder->ComputeTileGrid(134, &gridWidth, &gridHeight, &tilesX, &tilesY);
    EXPECT_EQ(tilesX, 64);
    EXPECT_EQ(tilesY, 64);
    EXPECT_EQ(builder->m_MaxTiles, 16384);
    EXPECT_EQ(builder->m_MaxPolysPerTile, 256);
    EXPECT_GE(builder->m_MaxTiles, tilesX * tilesY * TileNavMesh::kExpectedLayersPerTile);

    dtTileCacheParams cache;
    builder->FillCacheParams(&cache);
    EXPECT_EQ(cache.width, 134);
    EXPECT_EQ(cache.maxTiles, 16384);
    EXPECT_NEAR(cache.width * cache.cs, 109.88f, 1e-3f);
}

// A small input keeps the requested tile size and takes the spare bits as
// polygons.
TEST_F(NavBuildSettingsTest, ASmallInputKeepsTheRequestedTiles)
{
    TileNavMesh* builder = SettleOn(60.0f);
    EXPECT_EQ(builder->m_TileSize, 72.0f);
    EXPECT_EQ(builder->m_MaxTiles, 64);             // 3 x 3 tiles, 4 layers each
    EXPECT_EQ(builder->m_MaxPolysPerTile, 65536);
}

TEST_F(NavBuildSettingsTest, TheTileConfigurationInVoxels)
{
    TileNavMesh* builder = SettleOn(kNavHalfExtent);
    rcConfig config;
    builder->FillConfig(&config);
    EXPECT_FLOAT_EQ(config.cs, 0.82f);
    EXPECT_FLOAT_EQ(config.ch, 0.35f);
    EXPECT_EQ(config.walkableHeight, 29);
    EXPECT_EQ(config.walkableClimb, 7);
    EXPECT_EQ(config.walkableRadius, 5);
    EXPECT_EQ(config.maxEdgeLen, 146);
    EXPECT_EQ(config.minRegionArea, 2500);
    EXPECT_EQ(config.mergeRegionArea, 400);
    EXPECT_EQ(config.maxVertsPerPoly, 3);
    EXPECT_EQ(config.tileSize, 134);
    EXPECT_EQ(config.borderSize, 8);
    EXPECT_EQ(config.width, 150);
    EXPECT_EQ(config.height, 150);
    EXPECT_NEAR(config.detailSampleDist, 8.2f, 1e-4f);
    EXPECT_NEAR(config.detailSampleMaxError, 0.35f, 1e-6f);
    EXPECT_FLOAT_EQ(config.bmin[0], -kNavHalfExtent);
    EXPECT_FLOAT_EQ(config.bmax[2], kNavHalfExtent);
}
