#include "world/LineLists.h"

#include <gtest/gtest.h>

#include <vector>

TEST(LineLists, AppendsAreDroppedWhenTheyWouldNotLeaveRoom)
{
    const int32_t capacity = 20;
    std::vector<LineVertex> vertices(capacity);
    const D3DXVECTOR3 a(0, 0, 0), b(1, 1, 1);

    int32_t count = capacity - 4;
    AddLineToList(&count, vertices.data(), a, b, 0xFFFFFFFF, capacity);
    EXPECT_EQ(count, capacity - 4);
    count = capacity - 6;
    AddLineToList(&count, vertices.data(), a, b, 0xFFFFFFFF, capacity);
    EXPECT_EQ(count, capacity - 4);

    count = capacity - 6;
    AddCrossToLineList(&count, vertices.data(), a, 1.0f, 0xFFFFFFFF, capacity);
    EXPECT_EQ(count, capacity - 6);
    count = capacity - 8;
    AddCrossToLineList(&count, vertices.data(), a, 1.0f, 0xFFFFFFFF, capacity);
    EXPECT_EQ(count, capacity - 2);
}

TEST(LineLists, CrossIsTheXThenZThenYLineInTheGivenColour)
{
    std::vector<LineVertex> vertices(16);
    int32_t count = 0;
    AddCrossToLineList(&count, vertices.data(), D3DXVECTOR3(1, 2, 3), 2.0f, 0x80FFFFFF, 16);
    ASSERT_EQ(count, 6);
    const float kEnds[6][3] = { { -1, 2, 3 }, { 3, 2, 3 }, { 1, 2, 1 }, { 1, 2, 5 }, { 1, 0, 3 }, { 1, 4, 3 } };
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ(vertices[i].m_vPosition.x, kEnds[i][0]) << i;
        EXPECT_EQ(vertices[i].m_vPosition.y, kEnds[i][1]) << i;
        EXPECT_EQ(vertices[i].m_vPosition.z, kEnds[i][2]) << i;
        EXPECT_EQ(vertices[i].m_vNormal.y, 1.0f) << i;
        EXPECT_EQ(vertices[i].m_Colour, 0x80FFFFFFu) << i;
    }
}
