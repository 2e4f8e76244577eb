// entities/EntityPath.h
//
// The route an entity follows on the ground: a polyline of world points with
// the length of each leg, built from the grid path finder's result between a
// start and a target position. Grid cells are those of the 2049 by 2049
// terrain grid; a cell (column, row) stands at ((column - 1024) x 25.012207,
// 1523.5, (row - 1024) x 25.012207), on the flat ground.
//
// Fewer than two searched cells (or a target in the start cell) give the
// direct path start, target, target. BuildRoadPath allocates the path (and
// NewPath one of given points, for the navigation mesh's FindNavMeshPath);
// the entity that follows it owns it, replaces it when a new path is set and
// releases it with DeletePath, which accepts null. BuildRoadPath reads the
// cell list that the last grid search left behind, so nothing may search in
// between.
//
// An entity gets its path from CBaseEntity::SetPath: method 0 asks the
// navigation mesh (free movement), method 1 the grid along the roads, with
// the grid's blocking map chosen by the entity's class (watercraft 1,
// helicopters and zeppelins 2) or, for the rest, by the road flag (3 on
// roads, else 0). The result is 1 when a path was installed and -1 when none
// was found or the method is unknown; a failed request keeps the old path.
// The class updates walk the installed path point by point from index 0.
//
// Threads: main thread only.
#pragma once

#include "platform/d3d9/D3D9Types.h"

#include <cstdint>

// Selects the grid path finder's blocking map: 0 the default, 1 watercraft,
// 2 helicopters and zeppelins, 3 on request.
typedef int32_t PathKind;

struct EntityPath
{
    PathKind     kind = -1;           // -1 until the path is built
    int32_t      count = 0;           // legs; points and lengths hold count + 1 entries
    D3DXVECTOR3* points = nullptr;
    float*       lengths = nullptr;   // lengths[i]: from points[i] to points[i + 1]
};

// The grid search BuildRoadPath calls: FindGridPath, replaceable in tests.
// Arguments: start column and row, target column and row, path kind.
typedef int (*GridSearchFunction)(int startX, int startY, int targetX, int targetY, int kind);
extern GridSearchFunction g_pGridSearch;

// A new path, or null when the start or target cell lies outside the grid or
// the target cannot be reached. Cells are given as floats and truncated.
EntityPath* BuildRoadPath(PathKind kind, const D3DXVECTOR3& start, const D3DXVECTOR3& target,
                          float startColumn, float startRow, float targetColumn, float targetRow);
// The same with the target cell kept below 2048.
EntityPath* BuildRoadPathChecked(PathKind kind, const D3DXVECTOR3& start, const D3DXVECTOR3& target,
                                 float startColumn, float startRow, float targetColumn, float targetRow);
// A new path of the kind with count legs, holding copies of the count + 1
// points and lengths given.
EntityPath* NewPath(PathKind kind, int32_t count, const D3DXVECTOR3* points, const float* lengths);
void        DeletePath(EntityPath* path);

// The road node under a point, where a road path snaps its points after the
// first when the road flag is set (the city's FindRoadNodeBelow); replaceable
// in tests.
typedef D3DXVECTOR3 (*RoadNodeFunction)(const D3DXVECTOR3& point);
extern RoadNodeFunction g_pFindRoadNodeBelow;

// The grid cell of a world coordinate for a road path: (v + 25600) /
// 25.012207, truncated, below 1 taken as 0 and from 2048 up as 2048.
int32_t GetRoadPathCell(float v);
