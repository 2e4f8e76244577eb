/*
 * Answers three read-only queries over the city tile grid: whether a segment near its start cell
 * passes clear of tall tiles, which building marker in a cell lies nearest a point, and which
 * vehicle node enters a tile toward another point. Every query maps world x and z to cells with
 * CellOf and back with CellCentre, so both must stay inverse to each other. The queries only read
 * g_CityTileGrid, g_CityTileSet, g_BuildingMarkers and g_VehicleNodes. The marker query also draws
 * two values from sys::rand, so it advances the shared random sequence.
 */
#include "city/CityFloatRules.h"

#include "city/CityGridQueries.h"

#include "city/CityTileMap.h"
#include "city/CityTileSet.h"
#include "city/StreetNodes.h"
#include "engine/ConvexHull.h"
#include "engine/GeometryHelpers.h"
#include "platform/system/Random.h"
#include "terrain/GPUBuildings.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace
{
    const int   kGridCentre        = kCityTileGridSize / 2;
    const float kGridCellSize      = 25.012207f;
    const float kGridHalfCell      = 12.5061035f;
    const float kNoMarkerDistance  = 9999.0f;
    const uint8_t kTallTileKinds[] = {2, 3};
    const int   kNoSide            = -1;

    int ClampCell(int cell) { return std::clamp(cell, 0, kCityTileGridSize - 1); }

    // Compared in floats before the cast so that far or non-finite positions
    // land on the grid's edge rather than overflow.
    int CellOf(float v)
    {
        // Adding 0.5 and then truncating rounds to the nearest cell: x = 0 gives centre + 0.5, so
        // cell kGridCentre; x = -12.6 gives about centre - 0.0037, which truncates to kGridCentre
        // - 1.
        const float cell = static_cast<float>(kGridCentre) + v / kGridCellSize + 0.5f;
        // Written as a negated comparison so that NaN also fails it and lands on cell 0.
        if (!(cell >= 0.0f))
            return 0;
        if (cell >= static_cast<float>(kCityTileGridSize - 1))
            return kCityTileGridSize - 1;
        return static_cast<int>(cell);
    }

    // The inverse of CellOf at cell centres: kGridCentre maps to 0, and each cell further adds one
    // kGridCellSize.
    float CellCentre(int cell) { return static_cast<float>(cell - kGridCentre) * kGridCellSize; }

    // Guarantees that any uint8_t tile value indexes inside g_CityTileSet.
    static_assert(kCityTileSetSize > UINT8_MAX, "a tile byte always names a row of the tile set");

    // The height of the tall tile built on a cell, or false when none stands.
    bool TallTileHeight(int column, int row, float* height)
    {
        const CityTileCell& cell = g_CityTileGrid[column][row];
        // Empty cells and cells not yet built never block.
        if (cell.tile == kNoCityTile || cell.flag != kCityTileBuilt)
            return false;
        const CityTileType& type = g_CityTileSet[cell.tile];
        // Only tile categories listed in kTallTileKinds count as tall; other built tiles are
        // ignored.
        if (std::find(std::begin(kTallTileKinds), std::end(kTallTileKinds), type.category) == std::end(kTallTileKinds))
            return false;
        *height = type.topHeight;
        return true;
    }

    // The side of the tile that faces (x2, z2) from (x1, z1).
    int FacingSide(float x1, float z1, float x2, float z2)
    {
        // The tests run in a fixed priority, so a target lying both +x and +z of the start gets
        // side 1, not 0. Only equal points reach kNoSide.
        if (z2 > z1)
            return 1;
        if (x2 > x1)
            return 0;
        if (z1 > z2)
            return 3;
        if (x2 < x1)
            return 2;
        return kNoSide;
    }
}

bool IsSegmentClearOfCityTiles(const D3DXVECTOR3& start, const D3DXVECTOR3& end, int radiusCells)
{
    // A negative radius becomes 0, which checks only the start's own cell; the square is then cut
    // at the grid's edges.
    const int radius = std::clamp(radiusCells, 0, kCityTileGridSize);
    const int column = CellOf(start.x), row = CellOf(start.z);
    for (int c = ClampCell(column - radius); c <= ClampCell(column + radius); ++c)
        for (int r = ClampCell(row - radius); r <= ClampCell(row + radius); ++r)
        {
            float height = 0.0f;
            if (!TallTileHeight(c, r, &height))
                continue;
            // Each tall cell is an axis-aligned box one cell wide, from the ground up to the tile
            // type's top height.
            const D3DXVECTOR3 boxMin(CellCentre(c) - kGridHalfCell, 0.0f, CellCentre(r) - kGridHalfCell);
            const D3DXVECTOR3 boxMax(CellCentre(c) + kGridHalfCell, height, CellCentre(r) + kGridHalfCell);
            // The first box hit ends the search; a segment near no tall tiles is clear.
            if (SegmentHitsBox(start, end, boxMin, boxMax))
                return false;
        }
    return true;
}

D3DXVECTOR3 FindNearestCellMarker(float x, float z, int column, int row)
{
    // Clamping keeps the fallback centre on a real cell even when the caller passes an
    // out-of-range cell.
    column = ClampCell(column);
    row = ClampCell(row);
    D3DXVECTOR3 best(CellCentre(column), 0.0f, CellCentre(row));
    float bestDistance = kNoMarkerDistance;
    const int count = std::clamp(g_BuildingMarkerCount, 0, kMaxBuildingMarkers);
    for (int i = 0; i < count; ++i)
    {
        const BuildingMarker& marker = g_BuildingMarkers[i];
        // A marker belongs to the cell that CellOf gives for its own position, whatever cell the
        // caller thinks it is in.
        if (CellOf(marker.x) != column || CellOf(marker.z) != row)
            continue;
        const float dx = marker.x - x, dz = marker.z - z;
        const float distance = FastSqrt(dx * dx + dz * dz);
        // The comparison is strict, so the earlier marker wins ties; a marker 9999 or more away is
        // never chosen.
        if (distance < bestDistance)
        {
            bestDistance = distance;
            best = D3DXVECTOR3(marker.x, marker.y, marker.z);
        }
    }
    // rand() % 100 - 50 lies in -50..49, so x moves by -0.50..0.49 and z by -1.00..0.98.
    best.x += static_cast<float>(sys::rand() % 100 - 50) * 0.01f;
    best.z += static_cast<float>(sys::rand() % 100 - 50) * 0.02f;
    return best;
}

D3DXVECTOR3 GetTileEntryPoint(float x1, float z1, float x2, float z2)
{
    const int column = CellOf(x1), row = CellOf(z1);
    const int side = FacingSide(x1, z1, x2, z2);
    // The first node in g_VehicleNodes order that matches the cell and side is used.
    if (side != kNoSide)
        for (const VehicleNode& node : g_VehicleNodes)
            if (node.cellX == column && node.cellZ == row && node.side == side)
                return D3DXVECTOR3(node.x, node.y, node.z);
    return D3DXVECTOR3(CellCentre(column), 0.0f, CellCentre(row));
}
