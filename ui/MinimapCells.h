// ui/MinimapCells.h
//
// The two helpers that colour the minimap from the city's tile map: a map
// position (u, v), each 0..1 across the map, picks one tile of the grid of
// n tiles a side, column u x n and row v x n (for the mask the row counts
// from the far edge, n - v x n). Both ends of the range land on the grid:
// u = 1 and, for the mask, v = 0 give the last column and row, never one
// past it.
//
// GetMinimapCellColour colours a tile by the category of its tile type (the
// type of the tile it refers to, when it is part of a larger one): roads and
// pavements grey, water blue, everything else dark. GetMinimapCellMask is
// white where the tile's flag is set and clear elsewhere.
//
// The city sits below the GUI, so the tiles are read through
// g_MinimapCellServices, which the program fills (program/GameHooksGUI.cpp)
// and a test replaces.
//
// Threads: main thread only.
#pragma once

#include "platform/d3d9/D3D9Types.h"

#include <cstdint>

const uint8_t kNoParentTile = 0xFF;

// One tile of the city's tile map as the minimap reads it.
struct MinimapCell
{
    uint8_t tileType;
    uint8_t parent[2];   // column and row of the tile this one belongs to; 0xFF, 0xFF when none
    uint8_t flag;        // 1 where the tile shows on the mask
};

struct MinimapCellServices
{
    int (*m_pfnGridSize)();                                       // n tiles a side
    bool (*m_pfnGetCell)(int column, int row, MinimapCell* out);  // false outside the map
    int (*m_pfnTileCategory)(int tileType);                       // the tile set's category byte
};

extern MinimapCellServices g_MinimapCellServices;
extern const MinimapCellServices kGameMinimapCellServices;

void GetMinimapCellColour(float u, float v, D3DXCOLOR* out);
void GetMinimapCellMask(float u, float v, D3DXCOLOR* out);

// The grid index of a map coordinate 0..1 (after the mask's flip), 0..n-1.
int MinimapCellIndex(float coordinate, int gridSize);
