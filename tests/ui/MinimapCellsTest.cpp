// The minimap's cell helpers over a 4 x 4 tile map made by the test: the
// category colours, a tile that belongs to a larger one coloured by that
// one, the mask's flipped rows, and both ends of the 0..1 range landing on
// the grid's last column and row, never past it.
#include "ui/MinimapCells.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    const int kSize = 4;
    MinimapCell g_Cells[kSize][kSize];   // [row][column]
    int g_Reads[2] = { -1, -1 };         // the last cell asked for

    class MinimapCells : public testing::Test
    {
    protected:
        void SetUp() override
        {
            for (auto& row : g_Cells)
                for (MinimapCell& cell : row)
                    cell = MinimapCell{ 0, { kNoParentTile, kNoParentTile }, 0 };
            g_MinimapCellServices.m_pfnGridSize = [] { return kSize; };
            g_MinimapCellServices.m_pfnGetCell = [](int column, int row, MinimapCell* out) {
                g_Reads[0] = column;
                g_Reads[1] = row;
                if (column < 0 || row < 0 || column >= kSize || row >= kSize)
                    return false;
                *out = g_Cells[row][column];
                return true;
            };
            // Tile type n has category n.
            g_MinimapCellServices.m_pfnTileCategory = [](int tileType) { return tileType; };
        }
        void TearDown() override { g_MinimapCellServices = kGameMinimapCellServices; }
    };

    bool Same(const D3DXCOLOR& a, const D3DXCOLOR& b)
    {
        return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
    }
}

TEST(MinimapCellIndex, StaysOnTheGrid)
{
    struct Case { float coordinate; int size, cell; };
    const Case kCases[] = {
        { 0.0f, 4, 0 }, { 0.24f, 4, 0 }, { 0.25f, 4, 1 }, { 0.99f, 4, 3 },
        { 1.0f, 4, 3 },                       // the far edge is the last cell, not cell n
        { 1.5f, 4, 3 }, { -0.5f, 4, 0 }, { std::nanf(""), 4, 0 }, { 0.5f, 0, 0 }, { 0.7f, 1, 0 },
    };
    for (const Case& c : kCases)
        EXPECT_EQ(MinimapCellIndex(c.coordinate, c.size), c.cell) << c.coordinate << " of " << c.size;
}

TEST_F(MinimapCells, ColoursByTheCategoryOfTheTileOrOfTheTileItBelongsTo)
{
    g_Cells[0][0].tileType = 1;   // street
    g_Cells[0][1].tileType = 4;   // pavement
    g_Cells[1][0].tileType = 5;   // water
    g_Cells[1][1].tileType = 2;
    g_Cells[2][2].tileType = 2;
    g_Cells[2][2].parent[0] = 1;  // part of the water tile at column 0, row 1
    g_Cells[2][2].parent[1] = 0;
    g_Cells[3][3].tileType = 1;
    const D3DXCOLOR grey(0.53f, 0.53f, 0.53f, 1.0f), blue(0.16f, 0.25f, 0.4f, 1.0f), dark(0.25f, 0.23f, 0.27f, 1.0f);
    struct Case { float u, v; D3DXCOLOR colour; };
    const Case kCases[] = {
        { 0.1f, 0.1f, grey }, { 0.3f, 0.1f, grey }, { 0.1f, 0.3f, blue }, { 0.3f, 0.3f, dark },
        { 0.6f, 0.6f, grey },          // refers to column 1, row 0: the pavement
        { 1.0f, 1.0f, grey },          // the last tile, not one past the map
    };
    for (const Case& c : kCases)
    {
        D3DXCOLOR colour;
        GetMinimapCellColour(c.u, c.v, &colour);
        EXPECT_TRUE(Same(colour, c.colour)) << c.u << ", " << c.v;
    }
}

TEST_F(MinimapCells, AReferenceOutsideTheMapKeepsTheTilesOwnType)
{
    g_Cells[0][0].tileType = 5;
    g_Cells[0][0].parent[0] = 9;
    g_Cells[0][0].parent[1] = 9;
    D3DXCOLOR colour;
    GetMinimapCellColour(0.0f, 0.0f, &colour);
    EXPECT_TRUE(Same(colour, D3DXCOLOR(0.16f, 0.25f, 0.4f, 1.0f)));
}

TEST_F(MinimapCells, TheMaskCountsRowsFromTheFarEdge)
{
    g_Cells[3][0].flag = 1;   // the far row
    g_Cells[0][3].flag = 2;   // not 1: clear
    struct Case { float u, v; bool white; int row; };
    const Case kCases[] = {
        { 0.0f, 0.0f, true, 3 },   // v = 0 is row n - 0: the last row
        { 0.1f, 0.2f, true, 3 }, { 0.1f, 0.3f, false, 2 }, { 0.9f, 0.9f, false, 0 }, { 1.0f, 1.0f, false, 0 },
    };
    for (const Case& c : kCases)
    {
        D3DXCOLOR mask;
        GetMinimapCellMask(c.u, c.v, &mask);
        EXPECT_TRUE(Same(mask, c.white ? D3DXCOLOR(1, 1, 1, 1) : D3DXCOLOR(0, 0, 0, 0))) << c.u << ", " << c.v;
        EXPECT_EQ(g_Reads[1], c.row) << c.u << ", " << c.v;
    }
}
