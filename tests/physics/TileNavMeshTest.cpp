// tests/physics/TileNavMeshTest.cpp
//
// The tiled build over a small generated world: every tile in the mesh, the
// tile size that keeps every tile addressable by 32-bit references, the
// obstacles of the tile cache and the per-frame status.
#include "tests/support/NavMeshTestWorld.h"

#include "physics/NavInputGeometry.h"
#include "physics/NavMesh.h"
#include "physics/NavPathTool.h"
#include "physics/NavTileCache.h"
#include "physics/TileNavMesh.h"

#include <DetourNavMesh.h>
#include <DetourTileCache.h>
#include <gtest/gtest.h>
#include <lz4.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
    class TileNavMeshTest : public testing::Test
    {
    protected:
        // Destroys the global nav world after every test, so built meshes, obstacles and status
        // never carry over.
        void TearDown() override { navtest::DestroyWorld(); }

        // Path length (straight-path points) from the west to the east side
        // through the fence's gap.
        int PathPoints(float fromZ, float toZ)
        {
            // A click with true sets the start and one with false sets the end; HandleStep
            // computes the path, and 0 stands for an unreached end.
            CNavPathTool* tool = g_pTileNavMesh->m_pPathTool;
            const float start[3] = { -50.0f, navtest::kGroundY, fromZ };
            const float end[3] = { 50.0f, navtest::kGroundY, toZ };
            tool->HandleClick(nullptr, start, true);
            tool->HandleClick(nullptr, end, false);
            tool->HandleStep();
            return tool->ReachedEnd() ? tool->m_StraightPathCount : 0;
        }

        // Each call advances the nav mesh update by 50; obstacle changes show only after such
        // updates.
        void RunUpdates(int count)
        {
            for (int i = 0; i < count; ++i)
                UpdateNavMeshBy(50.0);
        }
    };
}

TEST_F(TileNavMeshTest, FixtureWorldBuildsWithEveryTile)
{
    ASSERT_TRUE(navtest::BuildDefaultWorld());
    const TileNavMesh* builder = g_pTileNavMesh;
    // Every tile of the build fits the mesh, and no "FAILED" line reached the console.
    EXPECT_EQ(builder->m_DroppedTiles, 0);
    EXPECT_FALSE(navtest::ConsoleHas("FAILED"));
    EXPECT_EQ(builder->m_TileSize, 72.0f);   // a small world keeps the editable size

    // 146 cells a side at 72 cells a tile: 3 x 3 tiles, of which the last row
    // and column hold a sliver of ground that the agent radius erodes away.
    int groundTiles = 0;
    const dtNavMesh* mesh = builder->m_pNavMesh;
    // Counts occupied tiles on layer 0; slots without a header are free.
    for (int i = 0; i < mesh->getMaxTiles(); ++i)
    {
        const dtMeshTile* tile = mesh->getTile(i);
        if (tile->header != nullptr && tile->header->layer == 0)
            ++groundTiles;
    }
    EXPECT_EQ(groundTiles, 4);
    EXPECT_EQ(builder->m_CacheLayerCount, 8);   // 4 ground, 3 roofs, 1 sliver
    EXPECT_GT(g_NavStatistics.m_PolyCount, 0);

    // One update after the build sets the status text.
    UpdateNavMeshBy(16.0);
    EXPECT_STREQ(NavStatusText.m_Text, "NavMesh & TileCache Built!");
}

TEST_F(TileNavMeshTest, SettingsRaiseTheTileSizeOnlyWhereTilesWouldNotFit)
{
    struct Case
    {
        float halfExtent;
        float tileSize;
        float expectedTileSize;
        int   maxTiles;
        int   maxPolys;
    };
    // In each row the tile count and polys per tile are powers of two whose exponents add up to
    // 22: 6+16, 14+8, 13+9.
    const Case cases[] = {
        { 60.0f, 72.0f, 72.0f, 64, 65536 },          // 3 x 3 tiles x 4 layers
        { 3500.0f, 72.0f, 134.0f, 16384, 256 },      // 119 x 119 would need 16 tile bits
        { 3500.0f, 200.0f, 200.0f, 8192, 512 },      // already fits
    };
    for (const Case& c : cases)
    {
        CreateNavMesh();
        CNavInputGeometry* geometry = g_pNavInputGeometry;
        // An empty triangle mesh with hand-set bounds: only the bounds feed the settings being
        // checked, no build is run.
        geometry->m_mesh = new CNavTriangleMesh();
        const float lo[3] = { -c.halfExtent, 0.0f, -c.halfExtent };
        const float hi[3] = { c.halfExtent, 10.0f, c.halfExtent };
        std::copy(lo, lo + 3, geometry->m_MeshBoundsMin);
        std::copy(hi, hi + 3, geometry->m_MeshBoundsMax);
        g_NavBuildSettings.m_TileSize = c.tileSize;
        // Settings are reset, the geometry is handed over, and only then are the settings applied,
        // which sets tile size and limits.
        g_pTileNavMesh->ResetCommonSettings();
        g_pTileNavMesh->HandleMeshChanged(geometry);
        g_pTileNavMesh->HandleSettings();
        EXPECT_EQ(g_pTileNavMesh->m_TileSize, c.expectedTileSize) << c.halfExtent << " " << c.tileSize;
        EXPECT_EQ(g_pTileNavMesh->m_MaxTiles, c.maxTiles) << c.halfExtent << " " << c.tileSize;
        EXPECT_EQ(g_pTileNavMesh->m_MaxPolysPerTile, c.maxPolys) << c.halfExtent << " " << c.tileSize;
        // CreateNavMesh runs again for each case, so each case tears the world down first.
        navtest::DestroyWorld();
    }
}

TEST_F(TileNavMeshTest, BuildWithoutInputFails)
{
    // No input geometry is ever given: the build must fail, log the reason and leave no nav mesh.
    CreateNavMesh();
    g_pTileNavMesh->ResetCommonSettings();
    EXPECT_FALSE(BuildNavMeshFromInput());
    EXPECT_TRUE(navtest::ConsoleHas("No vertices or triangles."));
    EXPECT_EQ(g_pTileNavMesh->m_pNavMesh, nullptr);
}

TEST_F(TileNavMeshTest, ObstacleInTheGapChangesThePathAfterUpdates)
{
    ASSERT_TRUE(navtest::BuildDefaultWorld());
    // The open path through the gap at z 0; the later checks compare against this count.
    const int open = PathPoints(0.0f, 0.0f);
    ASSERT_GE(open, 2);

    // Set on the fence line in its gap, 2.5 above the ground.
    const float gap[3] = { navtest::kFenceX, navtest::kGroundY + 2.5f, 0.0f };
    g_pTileNavMesh->AddObstacle(gap, 5.0f, 6.0f, 2.5f);
    EXPECT_TRUE(navtest::ConsoleHas("Added dynamic obstacle #", 1));
    // The obstacle only blocks the gap after the updates have rebuilt its tiles.
    RunUpdates(20);
    EXPECT_EQ(g_NavStatistics.m_ActiveObstacles, 1);
    EXPECT_EQ(PathPoints(0.0f, 0.0f), 0) << "the gap is closed, so the east side cannot be reached";

    g_pTileNavMesh->ClearAllObstacles();
    RunUpdates(20);
    EXPECT_EQ(g_NavStatistics.m_ActiveObstacles, 0);
    // Once cleared and updated, the path returns to the same number of points as before.
    EXPECT_EQ(PathPoints(0.0f, 0.0f), open);
}

TEST_F(TileNavMeshTest, ClearingMoreObstaclesThanTheQueueRemovesThemAll)
{
    ASSERT_TRUE(navtest::BuildDefaultWorld());
    const int kObstacles = 100;
    for (int i = 0; i < kObstacles; ++i)
    {
        // A 10 x 10 grid from (-50, 40), 4 apart along x and 1.5 along z.
        const float at[3] = { -50.0f + (i % 10) * 4.0f, 2.5f, 40.0f + (i / 10) * 1.5f };
        g_pTileNavMesh->AddObstacle(at, 5.0f, 0.5f, 2.5f);
        // Runs at i 49 and 99, so at most 50 requests wait between updates.
        if (i % 50 == 49)
            RunUpdates(1);   // the request queue holds 64
    }
    RunUpdates(30);
    ASSERT_EQ(g_pTileNavMesh->CountObstacles(), kObstacles);

    // A clear of 100 obstacles, more than the queue holds, must finish over several updates and
    // leave nothing pending.
    g_pTileNavMesh->ClearAllObstacles();
    RunUpdates(60);
    EXPECT_EQ(g_pTileNavMesh->CountObstacles(), 0);
    EXPECT_FALSE(g_pTileNavMesh->m_ClearPending);
}

TEST_F(TileNavMeshTest, ObstacleRefusedWhenTheQueueIsFullIsLoggedAsAFailure)
{
    ASSERT_TRUE(navtest::BuildDefaultWorld());
    const float at[3] = { 0.0f, 2.5f, 0.0f };
    // Fills the queue with no update between, so the next request is refused and logged exactly
    // once.
    for (int i = 0; i < TileNavMesh::kMaxObstacleQueue; ++i)
        g_pTileNavMesh->AddObstacle(at, 5.0f, 0.5f, 2.5f);
    g_pTileNavMesh->AddObstacle(at, 5.0f, 0.5f, 2.5f);
    EXPECT_TRUE(navtest::ConsoleHas("ERROR! Unable to add dynamic obstacle", 1));
}

TEST_F(TileNavMeshTest, RayRemovesTheFirstObstacleItEnters)
{
    ASSERT_TRUE(navtest::BuildDefaultWorld());
    const float near[3] = { -20.0f, 2.5f, 0.0f };
    const float far[3] = { 0.0f, 2.5f, 0.0f };
    g_pTileNavMesh->AddObstacle(near, 5.0f, 1.0f, 2.5f);
    g_pTileNavMesh->AddObstacle(far, 5.0f, 1.0f, 2.5f);
    RunUpdates(10);
    // The segment runs from x -50 to -40, short of the near obstacle at -20; the near one is still
    // expected removed and the far one at x 0 kept.
    const float rayStart[3] = { -50.0f, 1.0f, 0.0f };
    const float rayEnd[3] = { -40.0f, 1.0f, 0.0f };
    g_pTileNavMesh->RemoveObstacleOnRay(rayStart, rayEnd);
    RunUpdates(10);
    ASSERT_EQ(g_pTileNavMesh->CountObstacles(), 1);
    const dtTileCache* cache = g_pTileNavMesh->m_pTileCache;
    // Walks every obstacle slot, skipping empty ones, and checks the survivor is the far obstacle.
    for (int i = 0; i < cache->getObstacleCount(); ++i)
        if (cache->getObstacle(i)->state != DT_OBSTACLE_EMPTY)
            EXPECT_FLOAT_EQ(cache->getObstacle(i)->cylinder.pos[0], far[0]);
}

TEST(NavTileCompressor, UsesTheRealBoundAndReportsFailure)
{
    CNavTileCompressor compressor;
    // For each size, 0 included, the compressor's bound may not be below LZ4's own.
    for (int size : { 0, 16, 100, 340, 5184 })
        EXPECT_GE(compressor.maxCompressedSize(size), LZ4_compressBound(size)) << size;

    std::vector<unsigned char> noise(512);
    // Deterministic noise from a fixed seed, hardly compressible, so the packed form needs the
    // full bound.
    unsigned int x = 12345;
    for (unsigned char& b : noise)
        b = static_cast<unsigned char>((x = x * 1103515245u + 12345u) >> 16);
    std::vector<unsigned char> packed(static_cast<size_t>(compressor.maxCompressedSize(512)));
    int packedSize = 0;
    ASSERT_TRUE(dtStatusSucceed(compressor.compress(noise.data(), 512, packed.data(),
                                                    static_cast<int>(packed.size()), &packedSize)));
    std::vector<unsigned char> unpacked(512);
    int unpackedSize = 0;
    ASSERT_TRUE(dtStatusSucceed(compressor.decompress(packed.data(), packedSize, unpacked.data(), 512, &unpackedSize)));
    EXPECT_EQ(unpacked, noise);

    // 16 bytes of output cannot hold 512 noisy bytes, and 8 bytes of the packed stream cannot be
    // unpacked; both must report failure.
    EXPECT_TRUE(dtStatusFailed(compressor.compress(noise.data(), 512, packed.data(), 16, &packedSize)));
    EXPECT_TRUE(dtStatusFailed(compressor.decompress(packed.data(), 8, unpacked.data(), 512, &unpackedSize)));
}

TEST(NavTileAllocator, HandsOutItsBufferAndKeepsTheHighWaterMark)
{
    CNavTileAllocator allocator(1024);
    EXPECT_NE(allocator.alloc(600), nullptr);
    // 600 and 600 make 1200, over the 1024 buffer, so the second call gives null yet still raises
    // the mark; after reset 1000 fits again.
    EXPECT_EQ(allocator.alloc(600), nullptr);   // does not fit; still counted in the mark
    allocator.reset();
    EXPECT_GE(allocator.m_High, 1200u);
    EXPECT_NE(allocator.alloc(1000), nullptr);
}
