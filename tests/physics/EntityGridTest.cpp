// tests/physics/EntityGridTest.cpp
//
// The entity grid's cells and the guards of its line-of-fire query.
#include "physics/EntityGrid.h"

#include "entities/EntityTable.h"

#include <gtest/gtest.h>

TEST(EntityGrid, CellsOfWorldPositions)
{
    const struct
    {
        float x;
        int   cell;
    } cases[] = { { -25600.0f, 0 }, { -30000.0f, 0 }, { 0.0f, 1024 }, { 25600.0f, 2048 }, { 24.9877986907959f - 25600.0f, 1 } };
    for (const auto& c : cases)
    {
        int x = -1, z = -1;
        // The same value goes in for x and z, so one table checks both axes.
        GetBroadphaseCell(&x, &z, c.x, c.x);
        EXPECT_EQ(x, c.cell) << c.x;
        EXPECT_EQ(z, c.cell) << c.x;
    }
}

TEST(EntityGrid, LineOfFireGuardsItsSlots)
{
    ASSERT_EQ(g_pEntities[5], nullptr);
    // A source and target of -1 each pass.
    EXPECT_TRUE(FindNearestEntityOnSegment(0, 0, 0, 10, 0, 0, -1, -1));
    EXPECT_FALSE(FindNearestEntityOnSegment(0, 0, 0, 10, 0, 0, 5, 3));   // empty source: the target must be -1
    EXPECT_FALSE(FindNearestEntityOnSegment(0, 0, 0, 10, 0, 0, 5000, 3));
    EXPECT_FALSE(FindNearestEntityOnSegment(0, 0, 0, 10, 0, 0, -7, 3));
}
