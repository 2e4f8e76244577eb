// Colour and mask of the minimap's cells, read from the city's tile map.
#include "ui/MinimapCells.h"

#include <cmath>

namespace
{
    const D3DXCOLOR kStreetColour(0.53f, 0.53f, 0.53f, 1.0f);   // categories 1 and 4
    const D3DXCOLOR kWaterColour(0.16f, 0.25f, 0.4f, 1.0f);     // category 5
    const D3DXCOLOR kGroundColour(0.25f, 0.23f, 0.27f, 1.0f);   // every other category

    // The tile under (column, row), replaced by the tile it belongs to when
    // it names one inside the map.
    bool GetOwningCell(int column, int row, int gridSize, MinimapCell* out)
    {
        if (!g_MinimapCellServices.m_pfnGetCell || !g_MinimapCellServices.m_pfnGetCell(column, row, out))
            return false;
        if (out->parent[0] == kNoParentTile || out->parent[1] == kNoParentTile)
            return true;
        MinimapCell parent = {};
        if (out->parent[0] < gridSize && out->parent[1] < gridSize &&
            g_MinimapCellServices.m_pfnGetCell(out->parent[0], out->parent[1], &parent))
            out->tileType = parent.tileType;
        return true;
    }

    int GridSize()
    {
        return g_MinimapCellServices.m_pfnGridSize ? g_MinimapCellServices.m_pfnGridSize() : 0;
    }
}

int MinimapCellIndex(float coordinate, int gridSize)
{
    if (gridSize < 1 || !(coordinate > 0.0f))   // also a coordinate that is not a number
        return 0;
    const float cell = std::floor(coordinate * static_cast<float>(gridSize));
    return cell >= static_cast<float>(gridSize - 1) ? gridSize - 1 : static_cast<int>(cell);
}

void GetMinimapCellColour(float u, float v, D3DXCOLOR* out)
{
    *out = kGroundColour;
    const int gridSize = GridSize();
    MinimapCell cell = {};
    if (gridSize < 1 || !GetOwningCell(MinimapCellIndex(u, gridSize), MinimapCellIndex(v, gridSize), gridSize, &cell))
        return;
    const int category = g_MinimapCellServices.m_pfnTileCategory ? g_MinimapCellServices.m_pfnTileCategory(cell.tileType) : 0;
    if (category == 1 || category == 4)
        *out = kStreetColour;
    else if (category == 5)
        *out = kWaterColour;
}

void GetMinimapCellMask(float u, float v, D3DXCOLOR* out)
{
    *out = D3DXCOLOR(0.0f, 0.0f, 0.0f, 0.0f);
    const int gridSize = GridSize();
    MinimapCell cell = {};
    if (gridSize < 1 || !g_MinimapCellServices.m_pfnGetCell)
        return;
    // The mask's rows run from the far edge: row n - v x n.
    const int row = MinimapCellIndex(1.0f - v, gridSize);
    if (g_MinimapCellServices.m_pfnGetCell(MinimapCellIndex(u, gridSize), row, &cell) && cell.flag == 1)
        *out = D3DXCOLOR(1.0f, 1.0f, 1.0f, 1.0f);
}
