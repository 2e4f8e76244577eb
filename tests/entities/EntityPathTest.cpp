#include "entities/EntityPath.h"

#include "engine/GeometryHelpers.h"
#include "physics/GridPathFinder.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    // A grid search that answers from a script and counts its calls.
    struct ScriptedSearch
    {
        int                       result = kGridPathFound;
        std::vector<GridPathNode> nodes;
        int                       calls = 0;
        int                       lastKind = -1;
    };
    ScriptedSearch* s_pScript = nullptr;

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
    EXPECT_EQ(BuildRoadPathChecked(0, m_Start, m_Target, 1024, 1024, 2048, 10), nullptr);
    DeletePath(nullptr);
}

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
