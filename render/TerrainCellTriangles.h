// render/TerrainCellTriangles.h
//
// A debugging aid that lays terrain cells out as triangles: each call adds
// the two triangles of one cell of the 2048 x 2048 terrain grid, its corners
// taken from the terrain's height samples (rows of 2049 values), to the
// point list, while the list has room for six more points (24,000 at most).
// The caller hands the samples in (g_TerrainCellSource); a cell outside
// 0..2047 in either direction is refused, because its far corners would lie
// past the samples.
//
// Threads: main thread only.
#pragma once

#include "platform/d3d9/D3DXMath.h"

#include <cstdint>

const int32_t kTerrainCellPointLimit = 24000;
const int32_t kTerrainSampleRow = 2049;
const int32_t kTerrainCells = 2048;

struct TerrainCellSource
{
    const uint16_t* samples = nullptr;   // kTerrainSampleRow x kTerrainSampleRow
    float           heightScale = 1.0f;
};

extern TerrainCellSource g_TerrainCellSource;
extern D3DXVECTOR3       g_TerrainCellPoints[kTerrainCellPointLimit];
extern int32_t           g_TerrainCellPointCount;

// False (nothing added) for a cell outside the grid, without samples or when the list is full.
bool AddTerrainCellTriangles(int32_t a, int32_t b);
