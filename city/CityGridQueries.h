// city/CityGridQueries.h
//
// Queries over the city's tile grid (city/CityTileMap.h). The cell of a
// world position is 1024 + x / 25.012207 + 0.5 (truncated) along x and z,
// clamped to the 2049 cells. A built cell whose tile type is of category 2 or
// 3 (the tall ones) stands as a box of one cell from height 0 to the type's
// top height. Their cell markers are the building markers, each in the cell
// under its position; the entry points of a tile are the vehicle nodes of its
// cell, by the side of the tile they enter (0 +x, 1 +z, 2 -x, 3 -z).
//
// Threads: main thread only, as the tables they read.
#pragma once

#include "platform/d3d9/D3D9Types.h"

// Whether no tall city tile within radius cells of the start's cell stands in
// the way of the segment start-end.
bool IsSegmentClearOfCityTiles(const D3DXVECTOR3& start, const D3DXVECTOR3& end, int radiusCells);
// The building marker of cell (column, row) nearest to (x, z) in the ground
// plane, or the cell's centre at height 0 when it has none; jittered by up to
// half a unit in x and one in z so that callers do not stack on one spot.
D3DXVECTOR3 FindNearestCellMarker(float x, float z, int column, int row);
// Where to enter the tile under (x1, z1) heading for (x2, z2): the node of
// its cell on the side that faces the second point, or the cell's centre at
// height 0 when there is none (or the two points coincide).
D3DXVECTOR3 GetTileEntryPoint(float x1, float z1, float x2, float z2);
