// tests/world/NavInputGatheringTest.cpp
//
// The navigation input: the terrain's share and its largest-lot limit, and
// the foliage markers, building entities, GPU buildings and park fences as the
// gathering places them.
#include "world/NavInputGathering.h"

#include "city/CityLots.h"
#include "entities/BaseEntity.h"
#include "entities/EntityTable.h"
#include "physics/Havok.h"
#include "world/StaticGeometryGathering.h"
#include "physics/NavInputGeometry.h"
#include "physics/NavMesh.h"
#include "physics/TileNavMesh.h"
#include "platform/d3d9/D3DXMath.h"
#include "terrain/Fences.h"
#include "terrain/GPUBuildings.h"
#include "terrain/GPUFoliage.h"
#include "tests/support/PhysicsTestWorld.h"
#include "tests/support/NavMeshTestWorld.h"

#include <DetourNavMesh.h>
#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

TEST(NavInputGathering, TerrainCellsAroundTheCentre)
{
    // The build settings are global, so they are reset before and after; at the defaults 277 by
    // 277 cells of two triangles each are gathered.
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
    // LargestLotIndex and g_CityLots are shared with other tests, so the index is restored and the
    // lot removed before the count is checked.
    const int saved = LargestLotIndex;
    LargestLotIndex = static_cast<int>(g_CityLots.size()) - 1;
    const int triangles = CountNavTerrainTriangles();
    LargestLotIndex = saved;
    g_CityLots.pop_back();
    // Cell centres within +-100: cells 1020 to 1026 on each axis.
    EXPECT_EQ(triangles, 7 * 7 * 2);
}

// ---------------------------------------------------------------------------
// The other sources: foliage markers, building entities, GPU buildings and
// the park fences, each gathered into the input of a build.

namespace
{
    // The world's static collision, gathered as the game gathers it.
    void AddWorldStaticGeometry()
    {
        // Gathers the static input as the game does and adds it to the physics world, so the
        // turned-building test can compare the navigation input against real collision bodies.
        StaticGeometryInput input;
        GatherStaticGeometry(&input);
        CHavok::AddStaticGeometry(input);
    }
    // Model numbers the test models register under; foliage type 0, the test entities and the
    // fence point at them.
    const int kFoliageModel = 40;
    const int kEntityModel  = 50;
    const int kBuildingModel = 188;   // the model of building type 0
    const int kFenceModel   = 254;

    // A building entity of the test.
    class CTestBuilding : public CBaseEntity
    {
    public:
        // Reporting kPhysicsBuilding is what makes the gathering take this entity as a building.
        int32_t GetPhysicsType() override { return kPhysicsBuilding; }
    };

    // A box reaching along +x from the model's origin (model units), so that a
    // turn shows in which way it reaches.
    MS3DFileData MakeLongBox()
    {
        MS3DFileData file;
        // The box spans x 0 to 80, y 0 to 40 and z -8 to 8 in model units; the entity test expects
        // these scaled by 0.225 in the world.
        AddTestBox(&file, "*collision", 0.0f, 0.0f, -8.0f, 80.0f, 40.0f, 8.0f);
        return file;
    }

    class NavInputSourcesTest : public PhysicsWorldTest
    {
    protected:
        void SetUp() override
        {
            PhysicsWorldTest::SetUp();
            // A mesh left by an earlier test is deleted first, so each test gathers into a fresh
            // one.
            if (g_pTileNavMesh != nullptr || g_pNavInputGeometry != nullptr)
                DeleteNavMesh();
            CreateNavMesh();
            g_NavBuildSettings = NavBuildSettings();
            g_NavBuildSettings.m_TerrainSampleStep = 300.0f;   // no terrain cell: only the other sources
            m_SavedFoliageCount = g_FoliageMarkerCount;
            m_SavedFoliageModel = g_FoliageTypes[0].entityModel;
            m_SavedBuildingCount = g_BuildingMarkerCount;
            m_SavedLargest = LargestLotIndex;
            // Zeroing both marker counts and setting LargestLotIndex to -1 leaves only the
            // markers, entities and lots each test adds; TearDown restores the saved values.
            g_FoliageMarkerCount = 0;
            g_BuildingMarkerCount = 0;
            LargestLotIndex = -1;
        }

        void TearDown() override
        {
            g_FoliageMarkerCount = m_SavedFoliageCount;
            g_FoliageTypes[0].entityModel = m_SavedFoliageModel;
            g_BuildingMarkerCount = m_SavedBuildingCount;
            LargestLotIndex = m_SavedLargest;
            // TearDown empties g_CityLots and clears the fence model, both foliage options and
            // each slot PlaceEntity filled, since those entities are locals of the test.
            g_FenceModel = nullptr;
            g_CityLots.clear();
            g_NavFoliageWorldOptions[0] = g_NavFoliageWorldOptions[1] = false;
            for (int slot : m_Slots)
                g_pEntities[slot] = nullptr;
            DeleteNavMesh();
            g_NavBuildSettings = NavBuildSettings();
            PhysicsWorldTest::TearDown();
        }

        void AddFoliage(float x, float z)
        {
            // Appends at the next marker index, at y 1523.5 and type 0, whose entity model the
            // foliage test sets to kFoliageModel.
            FoliageMarker& marker = g_FoliageMarkers[g_FoliageMarkerCount++];
            marker = FoliageMarker();
            marker.x = x;
            marker.y = 1523.5f;
            marker.z = z;
            marker.type = 0;
        }

        void AddBuildingMarker(int type, float x, float z, float degrees)
        {
            BuildingMarker& marker = g_BuildingMarkers[g_BuildingMarkerCount++];
            marker = BuildingMarker();
            marker.x = x;
            marker.y = 1523.5f;
            marker.z = z;
            marker.type = type;
            marker.angleDegrees = degrees;
            // The angle is stored both in degrees and in radians, each from the same value.
            marker.angle = degrees * 3.14159265f / 180.0f;
        }

        void PlaceEntity(int slot, CBaseEntity* entity)
        {
            g_pEntities[slot] = entity;
            // The slot is recorded so TearDown can null it before the local entity goes away.
            m_Slots.push_back(slot);
        }

        // The gathered triangles whose centre lies in the box (x and z), with
        // their bounds.
        int InputTrianglesIn(float x0, float z0, float x1, float z1, D3DXVECTOR3* low = nullptr,
                             D3DXVECTOR3* high = nullptr) const
        {
            // Returns 0 when nothing was gathered.
            const CNavTriangleMesh* mesh = g_pNavInputGeometry->m_mesh;
            if (mesh == nullptr)
                return 0;
            int found = 0;
            D3DXVECTOR3 lo(1e9f, 1e9f, 1e9f), hi(-1e9f, -1e9f, -1e9f);
            for (int t = 0; t < mesh->m_TriCount; ++t)
            {
                D3DXVECTOR3 corners[3], centre(0, 0, 0);
                for (int k = 0; k < 3; ++k)
                {
                    // Each triangle holds three vertex indices and each vertex three floats in
                    // m_pVerts, so vertex i starts at float i * 3.
                    const float* v = &mesh->m_pVerts[mesh->m_pTris[t * 3 + k] * 3];
                    corners[k] = D3DXVECTOR3(v[0], v[1], v[2]);
                    centre += corners[k] / 3.0f;
                }
                // A triangle counts when its centroid lies in the box, borders included; only x
                // and z are tested.
                if (centre.x < x0 || centre.x > x1 || centre.z < z0 || centre.z > z1)
                    continue;
                ++found;
                for (const D3DXVECTOR3& c : corners)
                {
                    D3DXVec3Minimize(&lo, &lo, &c);
                    D3DXVec3Maximize(&hi, &hi, &c);
                }
            }
            // With no triangle found the bounds stay at plus and minus 1e9.
            if (low != nullptr)
                *low = lo;
            if (high != nullptr)
                *high = hi;
            return found;
        }

        int32_t          m_SavedFoliageCount = 0;
        int32_t          m_SavedFoliageModel = 0;
        int32_t          m_SavedBuildingCount = 0;
        int              m_SavedLargest = -1;
        std::vector<int> m_Slots;
    };

    // The bounds of every static collision body of the world.
    void StaticCollisionBounds(D3DXVECTOR3* low, D3DXVECTOR3* high)
    {
        btVector3 lo(1e9f, 1e9f, 1e9f), hi(-1e9f, -1e9f, -1e9f);
        const btCollisionObjectArray& objects = CHavok::m_pWorld->getCollisionObjectArray();
        for (int i = 0; i < objects.size(); ++i)
        {
            // Only bodies named kBodyNameStaticGeometry count; their AABBs are merged into one
            // box.
            if (strcmp(CHavok::GetBodyName(objects[i]), kBodyNameStaticGeometry) != 0)
                continue;
            btVector3 a, b;
            objects[i]->getCollisionShape()->getAabb(objects[i]->getWorldTransform(), a, b);
            lo.setMin(a);
            hi.setMax(b);
        }
        *low = D3DXVECTOR3(lo.x(), lo.y(), lo.z());
        *high = D3DXVECTOR3(hi.x(), hi.y(), hi.z());
    }
}

TEST_F(NavInputSourcesTest, FoliageOnTheEdgeIsTakenAndPastItCulled)
{
    MS3DFileData file;
    // An 8-unit cube: six faces of two triangles give the 12 counted per marker.
    AddTestBox(&file, "*collision", -4, 0, -4, 4, 8, 4);
    CTestEntityModel model(kFoliageModel, file);
    g_FoliageTypes[0].entityModel = kFoliageModel;
    AddFoliage(-3500.0f, 0.0f);
    // The marker at -3500 lies exactly on the edge and is taken, while 3500.01 is just past it and
    // culled, which the log reports as 2 added and 1 culled.
    AddFoliage(3500.01f, 100.0f);
    AddFoliage(200.0f, 200.0f);
    BuildNavInputGeometry(false);
    EXPECT_EQ(InputTrianglesIn(-3502, -2, -3498, 2), 12);
    EXPECT_EQ(InputTrianglesIn(3490, 90, 3510, 110), 0);
    EXPECT_EQ(InputTrianglesIn(198, 198, 202, 202), 12);
    EXPECT_TRUE(ConsoleHas("Sucessfully added 2 foliage markers to input navigation geometry [ 1 culled"));

    // Either world option keeps the foliage out.
    g_NavFoliageWorldOptions[1] = true;
    // The rebuild replaces the earlier input, so the marker at (200, 200) that gave 12 triangles
    // now gives none.
    BuildNavInputGeometry(false);
    EXPECT_EQ(InputTrianglesIn(198, 198, 202, 202), 0);
}

TEST_F(NavInputSourcesTest, BuildingEntitiesAddTheirModelTurnedAndPlaced)
{
    CTestEntityModel model(kEntityModel, MakeLongBox());
    CTestBuilding inside, outside;
    inside.m_Type = outside.m_Type = kEntityModel;
    inside.m_vPosition = D3DXVECTOR3(100.0f, 1523.5f, -200.0f);
    inside.SetHeading(90.0f);   // its length now reaches along +z
    outside.m_vPosition = D3DXVECTOR3(5000.0f, 1523.5f, 0.0f);
    PlaceEntity(700, &inside);
    PlaceEntity(701, &outside);
    BuildNavInputGeometry(false);
    D3DXVECTOR3 low, high;
    // At heading 90 the 80-unit length runs from z -200 to -182 (80 * 0.225 = 18), the 16-unit
    // depth spans 3.6 in x, and the top reaches 1523.5 + 9; the entity at x 5000 is culled.
    EXPECT_EQ(InputTrianglesIn(90, -210, 110, -170, &low, &high), 12);
    EXPECT_NEAR(low.z, -200.0f, 1e-3f);
    EXPECT_NEAR(high.z, -200.0f + 80.0f * 0.225f, 1e-3f);
    EXPECT_NEAR(high.x - low.x, 16.0f * 0.225f, 1e-3f);
    EXPECT_NEAR(high.y, 1523.5f + 40.0f * 0.225f, 1e-3f);
    EXPECT_TRUE(ConsoleHas("Sucessfully added 1 entities to input navigation geometry [ 1 culled"));
}

// A turned GPU building stands in the navigation input where its static
// collision stands: both turn it by minus the marker's angle.
TEST_F(NavInputSourcesTest, ATurnedBuildingAgreesWithItsStaticCollision)
{
    CTestEntityModel model(kBuildingModel, MakeLongBox());
    const float kAngles[] = { 90.0f, 30.0f, -135.0f };
    for (float degrees : kAngles)
    {
        // The world is reset and the markers recounted for each angle, so bodies from an earlier
        // angle don't widen the collision bounds.
        CHavok::ResetWorld();
        g_BuildingMarkerCount = 0;
        AddBuildingMarker(0, 300.0f, 300.0f, degrees);
        AddBuildingMarker(8, 600.0f, 600.0f, 0.0f);   // a kind the navigation leaves out
        AddWorldStaticGeometry();
        BuildNavInputGeometry(false);
        D3DXVECTOR3 navLow, navHigh, bodyLow, bodyHigh;
        // The box's 12 triangles lie in the 60-unit square around (300, 300), and their bounds
        // must match the static body's within 0.15 on each axis, whatever the angle.
        EXPECT_EQ(InputTrianglesIn(270, 270, 330, 330, &navLow, &navHigh), 12) << degrees;
        StaticCollisionBounds(&bodyLow, &bodyHigh);
        for (int axis = 0; axis < 3; ++axis)
        {
            // The collision triangles' boxes are wider by their rounding.
            EXPECT_NEAR(navLow[axis], bodyLow[axis], 0.15f) << degrees << " axis " << axis;
            EXPECT_NEAR(navHigh[axis], bodyHigh[axis], 0.15f) << degrees << " axis " << axis;
        }
        // The type 8 marker at (600, 600) adds nothing to the navigation input.
        EXPECT_EQ(InputTrianglesIn(550, 550, 650, 650), 0) << degrees;
    }
}

TEST_F(NavInputSourcesTest, ParkFencesLeaveAGateInTheClosingSide)
{
    MS3DFileData file;
    // One panel is 1 wide, 1 high and 1 deep in model units; the fence top at 1523.5 + 15 shows
    // the height the gathering gives it.
    AddTestBox(&file, "*panel", -0.5f, 0.0f, 0.0f, 0.5f, 1.0f, 1.0f);
    CTestEntityModel fence(kFenceModel, file);
    // g_FenceModel points into the local model, so TearDown nulls it.
    g_FenceModel = &fence.m_Model;
    CityLot park = {};
    park.kind = kCityLotKindPark;
    park.points = { { 0.0f, 0.0f }, { 0.0f, 100.0f }, { 100.0f, 100.0f }, { 100.0f, 0.0f } };
    CityLot ordinary = park;
    ordinary.kind = 0;
    // The ordinary lot is the same square moved 1000 along x and, not being a park, gets no fence.
    for (CityPoint& p : ordinary.points)
        p.x += 1000.0f;
    g_CityLots = { park, ordinary };
    BuildNavInputGeometry(false);
    // Three whole sides, and the closing side from (0, 0) to (100, 0) in two
    // pieces with 30 between them.
    EXPECT_GT(InputTrianglesIn(-2, 10, 2, 90), 0);
    EXPECT_GT(InputTrianglesIn(10, 98, 90, 102), 0);
    EXPECT_GT(InputTrianglesIn(98, 10, 102, 90), 0);
    D3DXVECTOR3 low, high;
    EXPECT_GT(InputTrianglesIn(0, -2, 49, 2, &low, &high), 0);
    // The gate runs from about 35 to 65 on the closing side, 30 wide and centred; the log's 5
    // segments are the three whole sides and the two pieces.
    EXPECT_NEAR(high.x, 35.0f, 0.6f);
    EXPECT_GT(InputTrianglesIn(51, -2, 100, 2, &low, &high), 0);
    EXPECT_NEAR(low.x, 65.0f, 0.6f);
    EXPECT_EQ(InputTrianglesIn(36, -2, 64, 2), 0);
    EXPECT_NEAR(high.y, 1523.5f + 15.0f, 1e-3f);
    EXPECT_EQ(InputTrianglesIn(990, -10, 1110, 110), 0);   // only park lots are fenced
    EXPECT_TRUE(ConsoleHas("Sucessfully added 5 fence segments"));
}

// The whole world at the default settings: minutes of work, so it runs only
// on request (--gtest_also_run_disabled_tests), outside CI. The terrain
// gathering gives the +-3500 m ground, with a box building every 500 m.
TEST(TileNavMeshFullWorld, DISABLED_WholeWorldKeepsEveryTile)
{
    CreateNavMesh();
    BuildNavInputGeometry(false);
    ASSERT_NE(g_pNavInputGeometry->m_mesh, nullptr);
    std::vector<float> tris;
    const CNavTriangleMesh* ground = g_pNavInputGeometry->m_mesh;
    // The indexed ground mesh is flattened to a plain list of coordinates, three floats per vertex
    // and nine per triangle, before the boxes are added to it.
    for (int i = 0; i < ground->m_TriCount * 3; ++i)
        tris.insert(tris.end(), &ground->m_pVerts[ground->m_pTris[i] * 3], &ground->m_pVerts[ground->m_pTris[i] * 3] + 3);
    // The first vertex's height is taken as the ground's, and a 20 by 12 by 20 box is placed every
    // 500 units from -3250 to 3250, 14 per axis.
    const float groundY = ground->m_pVerts[1];
    for (float x = -3250.0f; x < 3500.0f; x += 500.0f)
        for (float z = -3250.0f; z < 3500.0f; z += 500.0f)
        {
            const float lo[3] = { x, groundY, z };
            const float hi[3] = { x + 20.0f, groundY + 12.0f, z + 20.0f };
            navtest::AddBox(&tris, lo, hi);
        }
    const float boundsMin[3] = { -kNavHalfExtent, 523.5f, -kNavHalfExtent };
    const float boundsMax[3] = { kNavHalfExtent, 2523.5f, kNavHalfExtent };
    EXPECT_TRUE(navtest::BuildWorld(tris, boundsMin, boundsMax));
    EXPECT_EQ(g_pTileNavMesh->m_DroppedTiles, 0);
    EXPECT_EQ(g_pTileNavMesh->m_TileSize, 134.0f);
    const dtNavMesh* mesh = g_pTileNavMesh->m_pNavMesh;
    int groundTiles = 0;
    for (int i = 0; i < mesh->getMaxTiles(); ++i)
        if (mesh->getTile(i)->header != nullptr && mesh->getTile(i)->header->layer == 0)
            ++groundTiles;
    // Layer-0 tiles are the ground tiles; 64 per axis at tile size 134 with no dropped tiles means
    // every ground tile was kept.
    EXPECT_EQ(groundTiles, 64 * 64);
    std::printf("whole world: %d tiles, %d polygons, tile size %.0f\n", g_NavStatistics.m_TileCount,
                g_NavStatistics.m_PolyCount, g_pTileNavMesh->m_TileSize);
    // Frees the world built by navtest::BuildWorld.
    navtest::DestroyWorld();
}
