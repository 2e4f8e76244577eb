// The road and ground-surface meshes on the recording device, with the
// code-made piece models of tools/fixtures/RoadPieceModels.h.
#include "tests/city/CityBuildFixture.h"

#include "platform/d3d9/GraphicsJournal.h"
#include "tests/support/EngineDevice.h"
#include "tools/fixtures/RoadPieceModels.h"

#include <cmath>

namespace
{
    // Plan coordinates: the plan's centre (16.872, 16.1322) is the world's
    // origin, one plan unit is 800 world units.
    const float kCx = 16.872f, kCy = 16.1322f;

    struct PlanCase
    {
        const char*                     name;
        std::vector<std::vector<float>> roads;   // empty: the demo plan
    };

    const PlanCase kPlans[] = {
        { "City", {} },
        // Two roads crossing: one junction of four exits.
        { "Cross", { { kCx - 2, kCy, kCx + 2, kCy }, { kCx, kCy - 2, kCx, kCy + 2 } } },
        // A road bent at the junction and a third ending there: three exits,
        // none opposite another, so a sidewalk strip closes every side.
        { "Bent", { { kCx - 2, kCy, kCx, kCy }, { kCx, kCy, kCx + 1.4f, kCy - 1.4f }, { kCx, kCy, kCx, kCy + 2 } } },
        // A square of four roads: a ring of four junctions and one block.
        { "Ring", { { kCx - 2, kCy - 1, kCx + 2, kCy - 1 }, { kCx - 2, kCy + 1, kCx + 2, kCy + 1 },
                    { kCx - 1, kCy - 2, kCx - 1, kCy + 2 }, { kCx + 1, kCy - 2, kCx + 1, kCy + 2 } } },
    };

    const int kPanelVertices = 12;   // a fixture fence panel
    const int kPostVertices = 24;    // a fixture fence post
    const int kQuadVertices = 6;     // a fixture sidewalk strip, crossing or corner
}

class RoadMeshesTest : public CityBuildFixture
{
protected:
    std::vector<std::string> BuildPlan(const PlanCase& plan)
    {
        if (plan.roads.empty())
            CopyDemoPlan();
        else
            WritePlan(plan.name, StraightRoadsPlan(plan.roads));
        return BuildWorld(plan.name, 1000);
    }

    std::vector<RoadVertex> ReadBuffer(int buffer)
    {
        const RoadMeshBuffer& b = g_RoadMeshBuffers[buffer];
        std::vector<RoadVertex> vertices;
        void* data = nullptr;
        if (b.buffer == nullptr || FAILED(b.buffer->Lock(0, 0, &data, D3DLOCK_READONLY)))
            return vertices;
        const RoadVertex* v = static_cast<const RoadVertex*>(data);
        vertices.assign(v, v + b.count);
        b.buffer->Unlock();
        return vertices;
    }
};

TEST_F(RoadMeshesTest, WritingNeverGoesPastWhatTheCountingPassReserved)
{
    for (const PlanCase& plan : kPlans)
    {
        SCOPED_TRACE(plan.name);
        m_pDevice->Journal()->Clear();
        BuildPlan(plan);
        for (int b = 0; b < ROAD_MESH_BUFFERS; ++b)
        {
            const RoadMeshBuffer& buffer = g_RoadMeshBuffers[b];
            EXPECT_LE(buffer.written, buffer.reserved) << "buffer " << b;
            EXPECT_EQ(buffer.refused, 0) << "buffer " << b;
            // Its room: the reservation and 16 more, as many buffers of that size as reserved it.
            int sameSize = 0;
            for (const RoadMeshBuffer& other : g_RoadMeshBuffers)
                sameSize += other.reserved == buffer.reserved ? 1 : 0;
            if (buffer.reserved > 0)
                EXPECT_EQ(m_pDevice->Journal()->Count("CreateVertexBuffer",
                                                      { (buffer.reserved + kRoadMeshSpareVertices) * 48,
                                                        D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT }),
                          sameSize)
                    << "buffer " << b;
        }
    }
}

TEST_F(RoadMeshesTest, ThreeRoadsJoiningGetASidewalkStripOnEveryOpenSide)
{
    BuildPlan(kPlans[2]);
    ASSERT_EQ(g_RoadIntersections.size(), 1u);
    const RoadIntersection& junction = g_RoadIntersections[0];
    ASSERT_EQ(junction.exitCount, 3);
    const int strips = (g_RoadMeshBuffers[ROAD_MESH_CORNERS].written - junction.cornerCount * kQuadVertices) /
                       kQuadVertices;
    EXPECT_EQ(strips, 3);
    EXPECT_EQ(g_RoadMeshBuffers[ROAD_MESH_CORNERS].refused, 0);
}

TEST_F(RoadMeshesTest, StreetExtrasGroupsLargerThanExpectedAreCutAtTheReservation)
{
    m_pPieces.reset();
    m_pPieces = std::make_unique<CFixtureRoadPieces>(9);
    const std::vector<std::string> lines = BuildPlan(kPlans[1]);
    const RoadMeshBuffer& extras = g_RoadMeshBuffers[ROAD_MESH_EXTRAS];
    EXPECT_EQ(extras.written, extras.reserved);
    EXPECT_GT(extras.refused, 0);
    EXPECT_TRUE(HasLineStartingWith(lines, "WARNING: 3D Road Extras: "));
}

TEST_F(RoadMeshesTest, AFailedBufferIsLoggedAndTheWorldIsStillBuilt)
{
    const RoadMeshBufferMaker saved = g_pMakeRoadMeshBuffer;
    g_pMakeRoadMeshBuffer = [](IDirect3DDevice9*, uint32_t, IDirect3DVertexBuffer9** buffer) -> HRESULT {
        *buffer = nullptr;
        return E_FAIL;
    };
    const std::vector<std::string> lines = BuildPlan(kPlans[3]);
    g_pMakeRoadMeshBuffer = saved;

    for (const char* failure : { "ERROR! Failed to create 3D road vertex buffer.",
                                 "ERROR! Failed to create road alley vertex buffer.",
                                 "ERROR! Failed to create fence vertex buffer." })
        EXPECT_TRUE(HasLineStartingWith(lines, failure)) << failure;
    for (int b = 0; b < ROAD_MESH_BUFFERS; ++b)
    {
        EXPECT_EQ(g_RoadMeshBuffers[b].buffer, nullptr);
        EXPECT_EQ(g_RoadMeshBuffers[b].count, 0);
    }
    // Without buffers the road surface is still laid, so the city is cut.
    EXPECT_FALSE(RoadSurfacePoints.empty());
    EXPECT_GE(g_CityLots.size(), 2u);
}

TEST_F(RoadMeshesTest, EachRoadStepIsLaidAndTheFirstOnlyFixesTheOrientation)
{
    struct Case
    {
        float planLength;
        int   steps;   // whole 35-unit steps along the road
    };
    const Case kCases[] = { { 0.04f, 0 }, { 0.1f, 2 }, { 1.0f, 22 } };
    const int pieceVertices = 12;
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.planLength);
        WritePlan("One", StraightRoadsPlan({ { kCx, kCy, kCx + c.planLength, kCy } }));
        const std::vector<std::string> lines = BuildWorld("One", 1000);
        ASSERT_EQ(g_RoadDrawCalls.size(), 1u);
        const int laid = c.steps > 0 ? (c.steps - 1) * pieceVertices : 0;
        EXPECT_EQ(g_RoadMeshBuffers[ROAD_MESH_3D_ROAD].reserved, c.steps * pieceVertices);
        EXPECT_EQ(g_RoadMeshBuffers[ROAD_MESH_3D_ROAD].written, laid);
        EXPECT_EQ(g_RoadDrawCalls[0].triangleCount, laid / 3);
        EXPECT_EQ(RoadSurfacePoints.size(), static_cast<size_t>(laid));
        EXPECT_EQ(HasLineStartingWith(lines, "WARNING: No 3D Road Vertices Found!"), c.steps == 0);
    }
}

TEST_F(RoadMeshesTest, BuildingTheRoadsAgainAppendsTheRoadSurfaceAgain)
{
    BuildPlan(kPlans[1]);
    const size_t once = RoadSurfacePoints.size();
    ASSERT_GT(once, 0u);
    ASSERT_EQ(once % 3, 0u);
    Create3DRoadVertexBuffers();
    EXPECT_EQ(RoadSurfacePoints.size(), 2 * once);
    ClearRoadSystem();
    EXPECT_TRUE(RoadSurfacePoints.empty());
}

TEST_F(RoadMeshesTest, TheOutsideIsWalledAndParksAreFencedWithAGate)
{
    // Lot 0 with a building, lot 1 a park, lot 2 the land outside.
    auto square = [](float x0, float z0, float side) {
        CityLot lot = {};
        lot.points = { { x0, z0 }, { x0 + side, z0 }, { x0 + side, z0 + side }, { x0, z0 + side } };
        lot.triangles = { { { { x0, z0 }, { x0 + side, z0 }, { x0 + side, z0 + side } } },
                          { { { x0, z0 }, { x0 + side, z0 + side }, { x0, z0 + side } } } };
        lot.centerX = x0 + side / 2;
        lot.centerZ = z0 + side / 2;
        return lot;
    };
    g_CityLots = { square(0, 0, 400), square(600, 0, 400), square(-2000, -2000, 5000) };
    g_CityLots[0].buildingCount = 1;
    g_CityLots[1].kind = kCityLotKindPark;
    LargestLotIndex = 2;
    CreateGroundSurfaceVertexBuffers();

    EXPECT_EQ(g_RoadMeshBuffers[ROAD_MESH_ALLEY].count, 6);
    EXPECT_EQ(g_RoadMeshBuffers[ROAD_MESH_GRASS].count, 6);
    EXPECT_EQ(g_RoadMeshBuffers[ROAD_MESH_FENCE_0].count, 4 * kPanelVertices);
    // Three sides with a panel and a post, the gate side with two panels and three posts.
    EXPECT_EQ(g_RoadMeshBuffers[ROAD_MESH_FENCE_1].count, 5 * kPanelVertices + 6 * kPostVertices);
    EXPECT_EQ(g_RoadMeshBuffers[ROAD_MESH_FENCE_2].count, 0);
    EXPECT_EQ(g_RoadMeshBuffers[ROAD_MESH_FENCE_3].count, 0);

    // Grass is pushed 3 outwards from the lot's centre.
    for (const RoadVertex& v : ReadBuffer(ROAD_MESH_GRASS))
        EXPECT_NEAR(std::hypot(v.position[0] - 800.0f, v.position[2] - 200.0f), std::hypot(200.0f, 200.0f) + 3.0f,
                    1e-3f);
    // The gate: 30 wide in the middle of the closing side, from (600, 400) to (600, 0).
    for (const RoadVertex& v : ReadBuffer(ROAD_MESH_FENCE_1))
        EXPECT_GE(std::hypot(v.position[0] - 600.0f, v.position[2] - 200.0f), 14.0f)
            << v.position[0] << ", " << v.position[2];
}
