/*
 * Checks how paths are built from grid cells, how an entity asks for a path and either replaces or
 * keeps the one it has, and how a navigation mesh path routes around a wall. The grid search is
 * reached through the g_pGridSearch function pointer, so each fixture installs a scripted or
 * recording search and restores it after each test. The scripted fixture also restores g_pGridPath
 * and g_GridPathLength, where a search leaves its cells. The scripted search reaches its fixture's
 * script through s_pScript, which is set only between SetUp and TearDown. The navigation mesh
 * suite builds its world once before its tests and destroys it after the last one.
 */
#include "engine/Console.h"
#include "entities/EntityPath.h"

#include "engine/GameEngine.h"
#include "engine/GeometryHelpers.h"
#include "entities/BaseEntity.h"
#include "entities/EntityDescription.h"
#include "physics/GridPathFinder.h"
#include "physics/NavInputGeometry.h"
#include "physics/NavMesh.h"
#include "physics/TileNavMesh.h"
#include "tests/support/NavMeshTestWorld.h"
#include "tests/support/WorldHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace
{
    // A grid search that answers from a script and counts its calls.
    struct ScriptedSearch
    {
        // result is returned on every call, but nodes is published as the search's path only when
        // result is kGridPathFound. calls and lastKind show whether, and with which kind, the
        // search ran.
        int                       result = kGridPathFound;
        std::vector<GridPathNode> nodes;
        int                       calls = 0;
        int                       lastKind = -1;
    };
    ScriptedSearch* s_pScript = nullptr;

    // The cells are ignored. On a found result the global path points into the script's vector, so
    // it stays valid only while that vector is neither changed nor destroyed. Any other result
    // leaves the globals as the last search set them.
    int ScriptedFindGridPath(int /*startX*/, int /*startY*/, int /*targetX*/, int /*targetY*/, int kind)
    {
        ++s_pScript->calls;
        s_pScript->lastKind = kind;
        if (s_pScript->result == kGridPathFound)
        {
            g_GridPathLength = static_cast<int>(s_pScript->nodes.size());
            g_pGridPath = s_pScript->nodes.data();
        }
        return s_pScript->result;
    }

    class EntityPathTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // The globals are saved before the scripted search is installed, so that tests which
            // write them directly leave nothing behind after TearDown.
            m_SavedSearch = g_pGridSearch;
            m_SavedPath = g_pGridPath;
            m_SavedLength = g_GridPathLength;
            s_pScript = &m_Script;
            g_pGridSearch = ScriptedFindGridPath;
        }
        void TearDown() override
        {
            g_pGridSearch = m_SavedSearch;
            g_pGridPath = m_SavedPath;
            g_GridPathLength = m_SavedLength;
            s_pScript = nullptr;
        }
        // Builds a kind-2 path, by default from cell (1024, 1024) to cell (1030, 1030). m_Start
        // and m_Target are 30 apart in x and 40 in z, a direct distance of 50.
        EntityPath* Build(float targetColumn = 1030, float targetRow = 1030, float startColumn = 1024,
                          float startRow = 1024)
        {
            return BuildRoadPath(2, m_Start, m_Target, startColumn, startRow, targetColumn, targetRow);
        }

        ScriptedSearch     m_Script;
        const D3DXVECTOR3  m_Start{0, 1523.5f, 0};
        const D3DXVECTOR3  m_Target{30, 1523.5f, 40};

    private:
        GridSearchFunction m_SavedSearch = nullptr;
        GridPathNode*      m_SavedPath = nullptr;
        int                m_SavedLength = 0;
    };
}

// A single searched cell yields no inner points, so the path runs straight from start to target
// with count 2 and points[2] also at the target. The kind passed to the search is also stored on
// the path.
TEST_F(EntityPathTest, FewerThanTwoCellsGiveTheDirectPath)
{
    m_Script.nodes = {{1030, 1030}};
    EntityPath* path = Build();
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->kind, 2);
    EXPECT_EQ(m_Script.lastKind, 2);
    ASSERT_EQ(path->count, 2);
    EXPECT_EQ(path->points[0], m_Start);
    EXPECT_EQ(path->points[1], m_Target);
    EXPECT_EQ(path->points[2], m_Target);
    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(path->lengths[i], 50.0f);
    DeletePath(path);
}

// Each used cell becomes a point offset from the start cell by 25.012207 units per column in x and
// per row in z, at the start's height. Cell (1026, 1025) is 2 columns and 1 row past (1024, 1024),
// which gives (50.024414, 1523.5, 25.012207). The target fills both points[3] and points[4], so
// the final segment's length is 0.
TEST_F(EntityPathTest, SearchedCellsBecomeGroundPointsEndingTwiceAtTheTarget)
{
    m_Script.nodes = {{1025, 1024}, {1026, 1025}, {1027, 1026}, {1028, 1027}};
    EntityPath* path = Build();
    ASSERT_NE(path, nullptr);
    ASSERT_EQ(path->count, 4);
    EXPECT_EQ(path->points[0], m_Start);
    EXPECT_EQ(path->points[1], D3DXVECTOR3(1 * 25.012207f, 1523.5f, 0));
    EXPECT_EQ(path->points[2], D3DXVECTOR3(2 * 25.012207f, 1523.5f, 1 * 25.012207f));
    EXPECT_EQ(path->points[3], m_Target);   // the last two cells are not used
    EXPECT_EQ(path->points[4], m_Target);
    EXPECT_FLOAT_EQ(path->lengths[0], 25.012207f);
    EXPECT_FLOAT_EQ(path->lengths[3], 0.0f);
    DeletePath(path);
}

// A cell past 2048 or below 0, at either end, returns null before any search. An unreachable
// target is searched once and then also returns null.
TEST_F(EntityPathTest, CellsOutsideTheGridOrNoPathGiveNull)
{
    struct Case { float targetColumn, targetRow, startColumn, startRow; int result; bool searched; const char* why; };
    const Case cases[] = {
        {2049, 1000, 1024, 1024, kGridPathFound, false, "target column past the grid"},
        {1000, -1, 1024, 1024, kGridPathFound, false, "negative target row"},
        {1000, 1000, 2049, 1024, kGridPathFound, false, "start outside the grid"},
        {1000, 1000, 1024, 1024, kGridPathNone, true, "unreachable"},
    };
    for (const Case& c : cases)
    {
        m_Script = ScriptedSearch();
        m_Script.result = c.result;
        EXPECT_EQ(Build(c.targetColumn, c.targetRow, c.startColumn, c.startRow), nullptr) << c.why;
        EXPECT_EQ(m_Script.calls, c.searched ? 1 : 0) << c.why;
    }
    // For kind 0 and target cell (2048, 10), the checked builder returns null. DeletePath accepts
    // null.
    EXPECT_EQ(BuildRoadPathChecked(0, m_Start, m_Target, 1024, 1024, 2048, 10), nullptr);
    DeletePath(nullptr);
}

// kGridPathSameCell gives the direct two-point path, so the five stale cells in the globals do not
// enter it.
TEST_F(EntityPathTest, ATargetInTheStartCellIgnoresTheLastSearchsCells)
{
    // The search leaves a previous path behind when it has nothing to search.
    static GridPathNode stale[] = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}};
    g_pGridPath = stale;
    g_GridPathLength = 5;
    m_Script.result = kGridPathSameCell;
    EntityPath* path = Build(1024, 1024);
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->count, 2);
    EXPECT_EQ(path->points[1], m_Target);
    DeletePath(path);
}

// ---------------------------------------------------------------------------
// An entity's paths: SetPath by method, grid kind and cells, its results,
// and the paths built by hand.

namespace
{
    // These numbers index the description list, where SetUp gives each of the first ten types the
    // physics type of the same number.
    const int kSoldierType = 2;
    const int kBoatType = 7;
    const int kHelicopterType = 5;
    const int kAirshipType = 9;

    // The grid search, recorded: each call's cells and kind, then the real
    // search of the whole grid (all of it open in the test).
    struct RecordedSearch
    {
        int calls = 0;
        int startX = -1, startY = -1, targetX = -1, targetY = -1, kind = -1;
        int result = 0;
    };
    RecordedSearch s_Recorded;

    // Each call replaces the record while carrying the call count forward. It then runs the real
    // search with the same arguments and keeps the result, so a test sees both the cells that were
    // asked for and the outcome.
    int RecordedFindGridPath(int startX, int startY, int targetX, int targetY, int kind)
    {
        s_Recorded = RecordedSearch{ s_Recorded.calls + 1, startX, startY, targetX, targetY, kind, 0 };
        s_Recorded.result = FindGridPath(startX, startY, targetX, targetY, kind);
        return s_Recorded.result;
    }

    int NoGridPath(int, int, int, int, int)
    {
        return kGridPathNone;
    }

    int s_RoadNodeCalls = 0;

    // Road nodes lie on the 100-unit grid.
    D3DXVECTOR3 RoundToRoadNode(const D3DXVECTOR3& point)
    {
        // The height is fixed at the test ground's 1523.5, and every call is counted so that tests
        // can see when road snapping ran. For example, (420, 260) becomes (400, 300).
        ++s_RoadNodeCalls;
        return D3DXVECTOR3(roundf(point.x / 100.0f) * 100.0f, 1523.5f, roundf(point.z / 100.0f) * 100.0f);
    }

    class SetPathTest : public EntityHarnessTest
    {
    protected:
        // SetPath stamps both path timers with the clock, so starting at 5000 ms gives them a
        // known value.
        SetPathTest() { m_Settings.m_StartMs = 5000.0; }

        void SetUp() override
        {
            EntityHarnessTest::SetUp();
            m_pHarness->MakeDescriptionList(20);
            for (int i = 0; i < 10; ++i)
                m_pHarness->SetPhysicsType(i, i);   // type i of the first ten is of physics type i
            // std::exchange installs the recorder and the rounding road finder and returns the
            // originals, which TearDown puts back.
            m_SavedSearch = std::exchange(g_pGridSearch, RecordedFindGridPath);
            m_SavedRoadNode = std::exchange(g_pFindRoadNodeBelow, RoundToRoadNode);
            s_Recorded = RecordedSearch();
            s_RoadNodeCalls = 0;
            m_Entity.m_Type = kSoldierType;
            m_Entity.m_ID = 12;
            m_Entity.m_vPosition = D3DXVECTOR3(0.0f, 1523.5f, 0.0f);
        }

        void TearDown() override
        {
            // Frees any path a test left before the globals and harness are restored.
            m_Entity.FreePath();
            g_pGridSearch = m_SavedSearch;
            g_pFindRoadNodeBelow = m_SavedRoadNode;
            EntityHarnessTest::TearDown();
        }

        // A path of its own that a failed request must leave in place.
        EntityPath* GiveOldPath()
        {
            // Four points, kind 77 and index 3 are values that no request in these tests produces,
            // so a test can tell that the old path survived.
            m_Entity.AllocateEmptyPath(4, 77);
            m_Entity.m_PathIndex = 3;
            return m_Entity.m_pPath;
        }

        CTestEntity m_Entity{ kPhysicsHuman };

    private:
        GridSearchFunction m_SavedSearch = nullptr;
        RoadNodeFunction   m_SavedRoadNode = nullptr;
    };
}

// The grid kind comes from the entity's class first. A soldier uses 0, or 3 with the road flag. A
// boat uses 1 either way. A helicopter or an airship uses 2 even with the road flag. The path
// stores the same kind that the search received.
TEST_F(SetPathTest, RoadPathsUseTheGridOfTheClassBeforeTheRoadFlag)
{
    struct Case { int type; uint8_t roadFlag; int kind; };
    const Case kCases[] = {
        { kSoldierType, 0, 0 }, { kSoldierType, 1, 3 },
        { kBoatType, 0, 1 }, { kBoatType, 1, 1 },
        { kHelicopterType, 1, 2 }, { kAirshipType, 1, 2 },
    };
    for (const Case& c : kCases)
    {
        m_Entity.m_Type = static_cast<int16_t>(c.type);
        EXPECT_EQ(m_Entity.SetPath(D3DXVECTOR3(500.0f, 1523.5f, 250.0f), c.roadFlag, 1), 1) << c.type;
        EXPECT_EQ(s_Recorded.kind, c.kind) << c.type << " road " << static_cast<int>(c.roadFlag);
        ASSERT_NE(m_Entity.m_pPath, nullptr);
        EXPECT_EQ(m_Entity.m_pPath->kind, c.kind);
    }
}

// The entity at the origin is in cell (1023, 1023). Goal columns are clamped, so x 30000 gives
// 2048 and -30000 gives 0, and a fractional cell such as 0.4 also becomes 0. The path still ends
// at the exact goal, not at the cell.
TEST_F(SetPathTest, RoadPathCellsAreClampedToTheGrid)
{
    struct Case { float goalX; float goalZ; int column; int row; };
    const Case kCases[] = {
        { 30000.0f, 0.0f, 2048, 1023 },   // beyond the world: the last column
        { -30000.0f, 12.5f, 0, 1024 },
        { -25590.0f, 500.0f, 0, 1043 },   // cell 0.4: below 1 counts as 0
    };
    for (const Case& c : kCases)
    {
        EXPECT_EQ(m_Entity.SetPath(D3DXVECTOR3(c.goalX, 1523.5f, c.goalZ), 0, 1), 1) << c.goalX;
        EXPECT_EQ(s_Recorded.startX, 1023) << c.goalX;
        EXPECT_EQ(s_Recorded.startY, 1023) << c.goalX;
        EXPECT_EQ(s_Recorded.targetX, c.column) << c.goalX;
        EXPECT_EQ(s_Recorded.targetY, c.row) << c.goalX;
        EXPECT_EQ(s_Recorded.result, kGridPathFound) << c.goalX;
        ASSERT_NE(m_Entity.m_pPath, nullptr);
        EXPECT_EQ(m_Entity.m_pPath->points[m_Entity.m_pPath->count], D3DXVECTOR3(c.goalX, 1523.5f, c.goalZ));
    }
}

// A found path replaces the old one and starts at the entity's own position. The start, the goal,
// index 0 and both timers at 5000 are recorded. Without the road flag, no point is snapped.
TEST_F(SetPathTest, FoundPathIsInstalledFromWhereTheEntityStands)
{
    const D3DXVECTOR3 goal(400.0f, 1523.5f, -300.0f);
    GiveOldPath();
    EXPECT_EQ(m_Entity.SetPath(goal, 0, 1), 1);
    ASSERT_NE(m_Entity.m_pPath, nullptr);
    EXPECT_EQ(m_Entity.m_pPath->kind, 0);
    EXPECT_EQ(m_Entity.m_pPath->points[0], m_Entity.m_vPosition);
    EXPECT_EQ(m_Entity.m_vPathStart, m_Entity.m_vPosition);
    EXPECT_EQ(m_Entity.m_vPathGoal, goal);
    EXPECT_EQ(m_Entity.m_PathIndex, 0);
    EXPECT_EQ(m_Entity.m_PathTimers[0], 5000.0);
    EXPECT_EQ(m_Entity.m_PathTimers[1], 5000.0);
    EXPECT_EQ(s_RoadNodeCalls, 0);
}

// With the road flag, the road finder runs once for each point after the first, so the call count
// equals count. The goal (420, 260) rounds to the node (400, 300), which becomes the last point.
TEST_F(SetPathTest, RoadFlagSnapsEveryPointButTheFirstToTheRoad)
{
    EXPECT_EQ(m_Entity.SetPath(D3DXVECTOR3(420.0f, 1523.5f, 260.0f), 1, 1), 1);
    ASSERT_NE(m_Entity.m_pPath, nullptr);
    const EntityPath& path = *m_Entity.m_pPath;
    EXPECT_EQ(s_RoadNodeCalls, path.count);
    EXPECT_EQ(path.points[0], m_Entity.m_vPosition);
    for (int i = 1; i <= path.count; ++i)
    {
        EXPECT_EQ(fmodf(path.points[i].x, 100.0f), 0.0f) << i;
        EXPECT_EQ(fmodf(path.points[i].z, 100.0f), 0.0f) << i;
    }
    EXPECT_EQ(path.points[path.count], D3DXVECTOR3(400.0f, 1523.5f, 300.0f));
}

// A request that finds nothing, or names no method, says so and keeps the
// path the entity had.
TEST_F(SetPathTest, NoPathOrUnknownMethodReportsMinusOneAndKeepsTheOldPath)
{
    // Method 1 fails when the search finds nothing, and method 0 fails because this fixture builds
    // no mesh. Methods 2 and -1 are unknown, and only they log an error. Every case returns -1 and
    // leaves the path pointer and index 3 as they were.
    struct Case { const char* what; int method; bool noGrid; bool logged; };
    const Case kCases[] = {
        { "no road path", 1, true, false },
        { "no navigation mesh", 0, false, false },
        { "method 2", 2, false, true },
        { "method -1", -1, false, true },
    };
    for (const Case& c : kCases)
    {
        EntityPath* old = GiveOldPath();
        if (c.noGrid)
            g_pGridSearch = NoGridPath;
        g_Console.m_Lines[0][0] = 0;
        EXPECT_EQ(m_Entity.SetPath(D3DXVECTOR3(300.0f, 1523.5f, 0.0f), 0, c.method), -1) << c.what;
        EXPECT_EQ(m_Entity.m_pPath, old) << c.what;
        EXPECT_EQ(m_Entity.m_PathIndex, 3) << c.what;
        EXPECT_EQ(strstr(g_Console.m_Lines[0], "ERROR! Unknown pathfinding method") != nullptr, c.logged) << c.what;
        // Restores the recorder so that the next case searches for real.
        g_pGridSearch = RecordedFindGridPath;
    }
}

TEST_F(SetPathTest, PathsBuiltByHand)
{
    // AllocateEmptyPath(3, 9) holds count + 1 zeroed points and lengths, and SetPathPoint writes
    // only indices 0 through count. FinishPath records the entity's position as the start and the
    // last point as the goal, and resets the index. It sets each length to the distance to the
    // next point: (0,0,0) to (3,0,4) is 5, then 10 along z, then 2 up in y. Point 0 keeps what was
    // written rather than the entity's position.
    m_Entity.AllocateEmptyPath(3, 9);
    ASSERT_NE(m_Entity.m_pPath, nullptr);
    EXPECT_EQ(m_Entity.m_pPath->kind, 9);
    EXPECT_EQ(m_Entity.m_pPath->count, 3);
    for (int i = 0; i <= 3; ++i)
    {
        EXPECT_EQ(m_Entity.m_pPath->points[i], D3DXVECTOR3(0, 0, 0));
        EXPECT_EQ(m_Entity.m_pPath->lengths[i], 0.0f);
    }
    m_Entity.SetPathPoint(0, 0.0f, 0.0f, 0.0f);
    m_Entity.SetPathPoint(1, 3.0f, 0.0f, 4.0f);
    m_Entity.SetPathPoint(2, 3.0f, 0.0f, 14.0f);
    m_Entity.SetPathPoint(3, 3.0f, 2.0f, 14.0f);
    m_Entity.SetPathPoint(4, 99.0f, 99.0f, 99.0f);    // past the last point: ignored
    m_Entity.SetPathPoint(-1, 99.0f, 99.0f, 99.0f);   // ignored
    m_Entity.m_vPosition = D3DXVECTOR3(1.0f, 2.0f, 3.0f);
    m_Entity.m_PathIndex = 2;
    m_Entity.FinishPath();
    EXPECT_EQ(m_Entity.m_vPathStart, D3DXVECTOR3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(m_Entity.m_vPathGoal, D3DXVECTOR3(3.0f, 2.0f, 14.0f));
    EXPECT_EQ(m_Entity.m_PathIndex, 0);
    EXPECT_FLOAT_EQ(m_Entity.m_pPath->lengths[0], 5.0f);
    EXPECT_FLOAT_EQ(m_Entity.m_pPath->lengths[1], 10.0f);
    EXPECT_FLOAT_EQ(m_Entity.m_pPath->lengths[2], 2.0f);
    EXPECT_EQ(m_Entity.m_pPath->points[0], D3DXVECTOR3(0, 0, 0));

    // A count of 0 gives no path and a console error, after which writing points and finishing
    // both do nothing.
    m_Entity.AllocateEmptyPath(0, 1);
    EXPECT_EQ(m_Entity.m_pPath, nullptr);
    EXPECT_STREQ(g_Console.m_Lines[0], "AllocateEmptyPath() Error! Attempted to allocate path of 0 length!");
    m_Entity.SetPathPoint(0, 1.0f, 1.0f, 1.0f);   // no path: nothing to write
    m_Entity.FinishPath();
    EXPECT_EQ(m_Entity.m_PathIndex, 0);
}

// ---------------------------------------------------------------------------
// Paths through a small navigation mesh: flat ground with a wall that has a
// gap, built through the game's own build path.

namespace
{
    // The small navigation world's ground and fence, without its buildings.
    bool BuildWalledGround()
    {
        // The floor is 120 by 120 at y 0. Two walls, half a unit thick and 3 high, stand at x 30
        // to 30.5 and run from the edges to z -5 and z 5, leaving a 10-unit gap around z 0.
        std::vector<float> tris;
        const float a[3] = { -60, 0, -60 }, b[3] = { -60, 0, 60 }, c[3] = { 60, 0, 60 }, d[3] = { 60, 0, -60 };
        navtest::AddQuad(&tris, a, b, c, d);
        const float southLo[3] = { 30, 0, -60 }, southHi[3] = { 30.5f, 3, -5 };
        const float northLo[3] = { 30, 0, 5 }, northHi[3] = { 30.5f, 3, 60 };
        navtest::AddBox(&tris, southLo, southHi);
        navtest::AddBox(&tris, northLo, northHi);
        return navtest::BuildWorld(tris);
    }

    class NavMeshPathTest : public SetPathTest
    {
    protected:
        // The world is built once for all tests of this suite and destroyed after the last one.
        static void SetUpTestSuite() { ASSERT_TRUE(BuildWalledGround()); }
        static void TearDownTestSuite() { navtest::DestroyWorld(); }

        void SetUp() override
        {
            SetPathTest::SetUp();
            // Puts the entity west of the wall at z 40, away from the gap.
            m_Entity.m_vPosition = D3DXVECTOR3(20.0f, 0.0f, 40.0f);
        }
    };
}

// The goal lies straight east, beyond the wall, so a path that reaches it must pass an inner point
// within 9 of z 0, which is in the gap. Method 0 uses only the mesh: kind 0, no grid search, and
// no road snapping despite flag 1.
TEST_F(NavMeshPathTest, NavigationMeshPathGoesAroundTheWallAndEndsAtTheGoal)
{
    const D3DXVECTOR3 goal(45.0f, 0.0f, 40.0f);
    GiveOldPath();
    EXPECT_EQ(m_Entity.SetPath(goal, 1, 0), 1);   // the road flag means nothing to the mesh
    ASSERT_NE(m_Entity.m_pPath, nullptr);
    const EntityPath& path = *m_Entity.m_pPath;
    EXPECT_EQ(path.kind, 0);
    EXPECT_GE(path.count, 3);
    bool throughGap = false;
    for (int i = 1; i < path.count; ++i)
        throughGap = throughGap || fabsf(path.points[i].z) < 9.0f;
    EXPECT_TRUE(throughGap);
    EXPECT_EQ(path.points[path.count], goal);
    EXPECT_EQ(m_Entity.m_vPathGoal, goal);
    EXPECT_EQ(m_Entity.m_PathIndex, 0);
    EXPECT_EQ(s_RoadNodeCalls, 0);
    EXPECT_EQ(s_Recorded.calls, 0);
}

TEST_F(NavMeshPathTest, GoalOffTheMeshGivesMinusOneAndKeepsThePath)
{
    EntityPath* old = GiveOldPath();
    // A goal 40 above the ground is not taken as a point on the mesh, so the request fails and the
    // old path stays.
    EXPECT_EQ(m_Entity.SetPath(D3DXVECTOR3(-50.0f, 40.0f, 50.0f), 0, 0), -1);   // far above the ground
    EXPECT_EQ(m_Entity.m_pPath, old);
}

// With no path, RePath does nothing. Once the entity has moved to the origin, RePath builds a new
// path from there to the stored goal and replaces the first one.
TEST_F(NavMeshPathTest, RePathAsksTheMeshAgainForTheStoredGoal)
{
    m_Entity.RePath();   // no path: nothing to redo
    EXPECT_EQ(m_Entity.m_pPath, nullptr);

    const D3DXVECTOR3 goal(-40.0f, 0.0f, -40.0f);
    ASSERT_EQ(m_Entity.SetPath(goal, 0, 0), 1);
    EntityPath* first = m_Entity.m_pPath;
    m_Entity.m_vPosition = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    m_Entity.RePath();
    ASSERT_NE(m_Entity.m_pPath, nullptr);
    EXPECT_NE(m_Entity.m_pPath, first);
    EXPECT_EQ(m_Entity.m_vPathStart, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(m_Entity.m_pPath->points[m_Entity.m_pPath->count], goal);
}
