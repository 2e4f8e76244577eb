// tests/world/StaticGeometryGatheringTest.cpp
//
// The fences the world gathers from the city's lots for the physics: a park's
// fence with its gate in the closing edge, the largest lot closed, short
// closing edges left open, and nothing for ordinary lots.
#include "world/StaticGeometryGathering.h"

#include "city/CityLots.h"
#include "models/MS3DFile.h"
#include "physics/Havok.h"
#include "physics/StaticGeometryInput.h"
#include "tests/support/PhysicsTestWorld.h"

#include <btBulletDynamicsCommon.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{
    // The entity type under which SetUp registers the test fence model.
    const int kFenceType = 254;

    // The world's static collision, gathered as the game gathers it.
    void AddWorldStaticGeometry()
    {
        StaticGeometryInput input;
        GatherStaticGeometry(&input);
        // Only after this call do the TrianglesAt probes see the gathered fences. The table test
        // resets the world before each call, so one case's triangles never count for the next.
        CHavok::AddStaticGeometry(input);
    }
}

// Swaps out the city's lots and the largest-lot index so each test starts with no lots. It
// restores both afterwards and supplies the one-quad fence model the gathering places along each
// segment.
class StaticGeometryGatheringTest : public PhysicsWorldTest
{
protected:
    void SetUp() override
    {
        PhysicsWorldTest::SetUp();
        // m_SavedLots starts empty, so this swap leaves g_CityLots empty and keeps the previous
        // lots until TearDown swaps them back.
        m_SavedLots.swap(g_CityLots);
        m_SavedLargest = LargestLotIndex;
        // The fence model: one unit quad across the segment's length (z 0..1), one unit high.
        MS3DFileData file;
        const float corners[4][3] = { { 0, 0, 0 }, { 0, 1, 0 }, { 0, 1, 1 }, { 0, 0, 1 } };
        for (const auto& c : corners)
            file.vertices.push_back({ 0, { c[0], c[1], c[2] }, -1, 1 });
        MS3DGroupRecord group;
        strcpy(group.name, "fence");
        // The quad splits along its 0-2 diagonal into two triangles. That is why every fence
        // segment counts two triangles, as in 5 segments giving 10.
        const uint16_t faces[2][3] = { { 0, 1, 2 }, { 0, 2, 3 } };
        for (const auto& f : faces)
        {
            MS3DTriangle triangle = {};
            memcpy(triangle.vertexIndices, f, sizeof(f));
            // The index is taken before the push, so it names the triangle about to be added: 0,
            // then 1.
            group.triangleIndices.push_back(static_cast<uint16_t>(file.triangles.size()));
            file.triangles.push_back(triangle);
        }
        file.groups.push_back(group);
        m_pFence = new CTestEntityModel(kFenceType, file);
    }
    void TearDown() override
    {
        // Teardown runs in the reverse order of SetUp, so the base fixture is torn down last.
        delete m_pFence;
        m_SavedLots.swap(g_CityLots);
        LargestLotIndex = m_SavedLargest;
        PhysicsWorldTest::TearDown();
    }
    static CityLot MakeLot(int kind, const std::vector<CityPoint>& points)
    {
        // The lot is zero-initialised, so fields other than kind and points are left at zero.
        CityLot lot = {};
        lot.kind = kind;
        lot.points = points;
        return lot;
    }

    std::vector<CityLot> m_SavedLots;
    int32_t              m_SavedLargest = -1;
    CTestEntityModel*    m_pFence = nullptr;
};

TEST_F(StaticGeometryGatheringTest, AParkFenceLeavesAGateInItsClosingEdge)
{
    g_CityLots.push_back(MakeLot(kCityLotKindPark, { { 0, 0 }, { 100, 0 }, { 100, 100 }, { 0, 100 } }));
    // With no largest lot the park is fenced only as a park, with its gate.
    LargestLotIndex = -1;
    AddWorldStaticGeometry();
    // Three whole edges and two half edges, two triangles each.
    EXPECT_TRUE(ConsoleHas("Found 10 procedural fence physics triangles!"));
    const float y = 1523.5f + 7.0f;
    // (50, 0) is the middle of the first edge, which is kept whole.
    EXPECT_GT(TrianglesAt(btVector3(50, y, 0)), 0);
    EXPECT_GT(TrianglesAt(btVector3(0, y, 20)), 0);
    EXPECT_GT(TrianglesAt(btVector3(0, y, 80)), 0);
    // The closing edge runs from (0,100) back to (0,0). Its 30-unit gate covers z 40 and 50, while
    // z 20 and z 80 fall on the two remaining pieces.
    EXPECT_EQ(TrianglesAt(btVector3(0, y, 50)), 0);   // the 30-unit gate
    EXPECT_EQ(TrianglesAt(btVector3(0, y, 40)), 0);
}

TEST_F(StaticGeometryGatheringTest, TheLargestLotIsClosedAndShortGatesOverlap)
{
    struct Case
    {
        const char*            name;
        int                    kind;
        // Written to LargestLotIndex, where -1 means no lot is the largest.
        int                    largest;
        std::vector<CityPoint> points;
        int                    triangles;
        bool                   closedAtMiddle;
    };
    // Worked counts: a closed lot has 4 edges × 2 = 8 triangles. A park has 3 edges plus two gate
    // pieces = 10, even when its closing edge is only 20 long or it is also the largest lot. An
    // ordinary lot gets 0. The zero-length edge from the repeated point adds nothing, so that case
    // stays at 8.
    const Case kCases[] = {
        { "largest lot: one closing segment", kCityLotKindOrdinary, 0,
          { { 0, 0 }, { 100, 0 }, { 100, 100 }, { 0, 100 } }, 8, true },
        { "a closing edge shorter than the gate stays open", kCityLotKindPark, -1,
          { { 0, 0 }, { 100, 0 }, { 100, 20 }, { 0, 20 } }, 10, false },
        { "a park that is also the largest lot is fenced once", kCityLotKindPark, 0,
          { { 0, 0 }, { 100, 0 }, { 100, 100 }, { 0, 100 } }, 10, false },
        { "an ordinary lot gets no fence", kCityLotKindOrdinary, -1,
          { { 0, 0 }, { 100, 0 }, { 100, 100 }, { 0, 100 } }, 0, false },
        { "a repeated point adds no segment", kCityLotKindOrdinary, 0,
          { { 0, 0 }, { 100, 0 }, { 100, 0 }, { 100, 100 }, { 0, 100 } }, 8, true },
    };
    for (const Case& c : kCases)
    {
        g_CityLots.clear();
        g_CityLots.push_back(MakeLot(c.kind, c.points));
        LargestLotIndex = c.largest;
        CHavok::ResetWorld();
        // Resetting the world and the console lets the count line and the probe see only this
        // case's lot.
        ClearConsole();
        AddWorldStaticGeometry();
        EXPECT_TRUE(ConsoleHas("Found " + std::to_string(c.triangles) + " procedural fence physics triangles!"))
            << c.name;
        // The first and last points both lie on x = 0, and the closing edge joins them. Its middle
        // is z 50 for the square and z 10 for the short lot.
        float middle = (c.points.front().z + c.points.back().z) * 0.5f;
        EXPECT_EQ(TrianglesAt(btVector3(0, 1530.0f, middle)) > 0, c.closedAtMiddle) << c.name;
        // A repeated point or a short closing edge must still leave every collision object at a
        // finite position.
        for (int i = 0; i < CHavok::m_pWorld->getNumCollisionObjects(); ++i)
            EXPECT_TRUE(std::isfinite(CHavok::m_pWorld->getCollisionObjectArray()[i]->getWorldTransform()
                                          .getOrigin().x())) << c.name;
    }
    // A segment whose two ends are the same point adds no triangles.
    EXPECT_EQ(AddFenceCollisionSegmentToPhysicsWorld(5, 1523.5f, 5, 5, 1523.5f, 5, 1, 15), 0);
}
