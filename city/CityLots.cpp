/*
 * Generates the procedural city and keeps the tables that describe it. After clearing the old
 * city, the random sequence is seeded from the map seed. The road-surface triangles are then cut
 * into polygons tile by tile on worker threads and stitched together. Each polygon larger than
 * kMinLotArea becomes a lot in g_CityLots, with its cleaned outline, colour, bounds, area and
 * triangles; afterwards the building-marker step runs and every block team entry is reset. The
 * outline helpers and the team accessors are also used outside generation.
 */
#include "city/CityFloatRules.h"
#include "city/CityLots.h"
#include "city/PolygonPartitioner.h"
#include "city/ProceduralBuildings.h"
#include "city/RoadSystem.h"
#include "city/StreetNodes.h"
#include "city/TrafficLights.h"
#include "engine/Console.h"
#include "engine/ConsoleVariables.h"
#include "engine/EngineCore.h"
#include "engine/EngineTimer.h"
#include "engine/FloatToInt.h"
#include "platform/system/Random.h"
#include "platform/system/WorkerPool.h"

#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>

// Index in g_CityLots of the lot with the largest area, or -1 when none was kept; reset before
// each MakeLots.
int32_t LargestLotIndex = -1;
// One team byte per lot index below kCityBlockTeamIds, set to kNoCityBlockTeam at the end of each
// generation.
uint8_t CityBlockTeamIds[kCityBlockTeamIds];
// At 0 or below, the road surface uses sys::CountWorkerThreads(); a positive value fixes the
// thread count.
int     g_RoadSurfaceThreads = 0;

// Lots take these colours in turn, by their index in g_CityLots at creation, so dropped polygons
// use no colour.
const D3DXCOLOR kLotColorTable[kLotColorCount] = {
    D3DXCOLOR(1.0f, 0.0f, 0.0f, 1.0f), D3DXCOLOR(1.0f, 0.0f, 1.0f, 1.0f), D3DXCOLOR(0.0f, 1.0f, 0.0f, 1.0f),
    D3DXCOLOR(0.0f, 0.0f, 1.0f, 1.0f), D3DXCOLOR(1.0f, 1.0f, 0.0f, 1.0f), D3DXCOLOR(0.0f, 1.0f, 1.0f, 1.0f),
    D3DXCOLOR(1.0f, 1.0f, 1.0f, 1.0f),
};

namespace
{
    // Ignores the overwrite flag and only regenerates markers and nodes.
    void RunBuildingMarkersAndNodes(bool)
    {
        GenerateBuildingMarkersAndNodes();
    }

    // The road surface is cut tile by tile: each tile is the intersection
    // of its square with the road-surface triangles that reach into it, so
    // overlaps are resolved among a few thousand edges at a time instead of
    // across the whole city at once, and the tiles run on every core. Their
    // pieces abut along the tile edges, and one union stitches them into the
    // same surface that a single intersection of the city square with every
    // triangle gives. Each tile's piece depends on its triangles alone and the
    // pieces are stitched in tile order, so the thread count never changes
    // the result.
    const ClipperLib::cInt kRoadTileSide = 1024;

    // The lower-left corner of the tiles and their counts; zero counts mean there are no tiles.
    struct RoadTileGrid
    {
        ClipperLib::cInt minX = 0;
        ClipperLib::cInt minY = 0;
        int              columns = 0;
        int              rows = 0;
    };

    std::vector<ClipperLib::Path> ReadRoadTriangles()
    {
        // Leftover points beyond a multiple of three are dropped, so 10 points make 3 triangles.
        // Coordinates are truncated to integers, and world z becomes the Clipper Y.
        const size_t corners = RoadSurfacePoints.size() - RoadSurfacePoints.size() % 3;
        std::vector<ClipperLib::Path> triangles(corners / 3, ClipperLib::Path(3));
        for (size_t i = 0; i < corners; ++i)
            triangles[i / 3][i % 3] = ClipperLib::IntPoint(static_cast<ClipperLib::cInt>(RoadSurfacePoints[i].x),
                                                           static_cast<ClipperLib::cInt>(RoadSurfacePoints[i].z));
        return triangles;
    }

    // The tiles over the triangles' bounds within the city square; none when
    // no triangle reaches into the square.
    RoadTileGrid MakeRoadTileGrid(const std::vector<ClipperLib::Path>& triangles, ClipperLib::cInt half)
    {
        // The bounds start inverted, and each point is clamped into the square before it widens
        // them. With no triangles, min stays above max and the grid stays empty.
        ClipperLib::cInt minX = half, minY = half, maxX = -half, maxY = -half;
        for (const ClipperLib::Path& triangle : triangles)
            for (const ClipperLib::IntPoint& p : triangle)
            {
                minX = std::min(minX, std::max(p.X, -half));
                minY = std::min(minY, std::max(p.Y, -half));
                maxX = std::max(maxX, std::min(p.X, half));
                maxY = std::max(maxY, std::min(p.Y, half));
            }
        RoadTileGrid grid;
        if (minX > maxX || minY > maxY)
            return grid;
        grid.minX = minX;
        grid.minY = minY;
        // A span of 5000 (from -3000 to 2000) gives 5000 / 1024 = 4, so 5 columns reaching to
        // 2120; the far tiles are cut at half later.
        grid.columns = static_cast<int>((maxX - minX) / kRoadTileSide) + 1;
        grid.rows = static_cast<int>((maxY - minY) / kRoadTileSide) + 1;
        return grid;
    }

    // The triangles of each tile, in their order on the surface; a triangle
    // goes to every tile its bounds reach.
    std::vector<std::vector<int>> SortTrianglesIntoTiles(const std::vector<ClipperLib::Path>& triangles,
                                                         const RoadTileGrid& grid)
    {
        std::vector<std::vector<int>> tiles(static_cast<size_t>(grid.columns) * static_cast<size_t>(grid.rows));
        // Maps a coordinate to -1 below the origin, and otherwise to its tile, capped at count.
        // For example, origin + 2500 gives tile 2. The loops then clamp to 0..count-1, so a
        // triangle that sticks out still reaches the edge tiles.
        auto cell = [](ClipperLib::cInt v, ClipperLib::cInt origin, int count) {
            const ClipperLib::cInt c = v < origin ? -1 : (v - origin) / kRoadTileSide;
            return static_cast<int>(std::min<ClipperLib::cInt>(c, count));
        };
        for (size_t t = 0; t < triangles.size(); ++t)
        {
            const ClipperLib::Path& tri = triangles[t];
            const int c0 = cell(std::min({ tri[0].X, tri[1].X, tri[2].X }), grid.minX, grid.columns);
            const int c1 = cell(std::max({ tri[0].X, tri[1].X, tri[2].X }), grid.minX, grid.columns);
            const int r0 = cell(std::min({ tri[0].Y, tri[1].Y, tri[2].Y }), grid.minY, grid.rows);
            const int r1 = cell(std::max({ tri[0].Y, tri[1].Y, tri[2].Y }), grid.minY, grid.rows);
            // Triangles are visited in ascending order, so each tile lists its triangles in their
            // order on the surface.
            for (int r = std::max(r0, 0); r <= std::min(r1, grid.rows - 1); ++r)
                for (int c = std::max(c0, 0); c <= std::min(c1, grid.columns - 1); ++c)
                    tiles[static_cast<size_t>(r) * static_cast<size_t>(grid.columns) + static_cast<size_t>(c)]
                        .push_back(static_cast<int>(t));
        }
        return tiles;
    }

    // One tile's square (within the city square) intersected with its
    // triangles, non-zero fill as for the whole surface.
    void ClipRoadTile(const std::vector<ClipperLib::Path>& triangles, const std::vector<int>& mine,
                      const RoadTileGrid& grid, int tile, ClipperLib::cInt half, ClipperLib::Paths* piece)
    {
        if (mine.empty())
            return;
        // Columns run fastest: with 5 columns, tile 7 is column 2 and row 1, starting at (minX +
        // 2048, minY + 1024).
        const ClipperLib::cInt x0 = grid.minX + (tile % grid.columns) * kRoadTileSide;
        const ClipperLib::cInt y0 = grid.minY + (tile / grid.columns) * kRoadTileSide;
        // Only the far edges need clamping, because minX and minY are already at least -half.
        const ClipperLib::cInt x1 = std::min(x0 + kRoadTileSide, half);
        const ClipperLib::cInt y1 = std::min(y0 + kRoadTileSide, half);
        const ClipperLib::Path square = { { x0, y0 }, { x1, y0 }, { x1, y1 }, { x0, y1 } };
        ClipperLib::Clipper clipper;
        // Intersecting the square (subject) with all triangles (clip, non-zero) yields the part of
        // their union inside the tile, with overlaps merged.
        clipper.AddPath(square, ClipperLib::ptSubject, true);
        for (int t : mine)
            clipper.AddPath(triangles[static_cast<size_t>(t)], ClipperLib::ptClip, true);
        clipper.Execute(ClipperLib::ctIntersection, *piece, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    }

    void StitchRoadTiles(const std::vector<ClipperLib::Paths>& pieces, ClipperLib::Paths* solution)
    {
        ClipperLib::Clipper clipper;
        for (const ClipperLib::Paths& piece : pieces)
            clipper.AddPaths(piece, ClipperLib::ptSubject, true);
        clipper.Execute(ClipperLib::ctUnion, *solution, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    }

    // The road surface inside the city square. False (logged) when the
    // clipper refused its input.
    bool ClipRoadSurface(ClipperLib::Paths* solution)
    {
        g_Console.Printf("Initializing & Generating Procedural City ...");
        g_Console.Printf("Running Clipper v(%s) ...", CLIPPER_VERSION);
        const ClipperLib::cInt half = static_cast<ClipperLib::cInt>(kCityClipHalfSide);
        const std::vector<ClipperLib::Path> triangles = ReadRoadTriangles();
        const RoadTileGrid grid = MakeRoadTileGrid(triangles, half);
        const std::vector<std::vector<int>> tiles = SortTrianglesIntoTiles(triangles, grid);
        std::vector<ClipperLib::Paths> pieces(tiles.size());
        const int threads = g_RoadSurfaceThreads > 0 ? g_RoadSurfaceThreads : sys::CountWorkerThreads();
        // Clipper throws on input it cannot handle. The solution is then emptied, and since the
        // caller ignores the return value, generation continues with no lots.
        try
        {
            const double start = GetTimerTime();
            // Each job writes only its own slot of pieces and reads the shared triangles, tiles
            // and grid.
            sys::RunJobs(static_cast<int>(tiles.size()), threads, [&](int tile) {
                ClipRoadTile(triangles, tiles[static_cast<size_t>(tile)], grid, tile, half,
                             &pieces[static_cast<size_t>(tile)]);
            });
            StitchRoadTiles(pieces, solution);
            size_t points = 0;
            for (const ClipperLib::Path& path : *solution)
                points += path.size();
            g_Console.Printf("COMPLETED Clipping!");
            g_Console.Printf("Clipper Input = %d points", static_cast<int>(triangles.size() * 3));
            const int tileCount = static_cast<int>(tiles.size());
            g_Console.Printf("Clipper Tiles = %d of %d metres, on %d threads", tileCount,
                             static_cast<int>(kRoadTileSide), std::max(1, std::min(threads, tileCount)));
            g_Console.Printf("Clipper Solution = %d polys / %d points total ( time %d milliseconds )",
                             static_cast<int>(solution->size()), static_cast<int>(points),
                             static_cast<int>(GetTimerTime() - start));
        }
        catch (const std::exception& error)
        {
            g_Console.Printf("ERROR! Clipper refused the road surface: %s", error.what());
            solution->clear();
            return false;
        }
        return true;
    }

    CityLot MakeLot(const ClipperLib::Path& path)
    {
        CityLot lot = {};
        ClipperLib::Path cleaned;
        // CleanPolygon drops vertices that lie within kCityCleanDistance of a neighbour or are
        // almost collinear.
        ClipperLib::CleanPolygon(path, cleaned, static_cast<double>(kCityCleanDistance));
        lot.points.reserve(cleaned.size());
        for (const ClipperLib::IntPoint& p : cleaned)
            lot.points.push_back({ static_cast<float>(p.X), static_cast<float>(p.Y) });
        lot.color = kLotColorTable[g_CityLots.size() % kLotColorCount];
        // The margin widens the box on both sides, so the centre is the same as that of the bare
        // outline.
        ComputeOutlineBounds(lot.points, kLotBoundsMargin, &lot.minX, &lot.minZ, &lot.maxX, &lot.maxZ);
        lot.centerX = (lot.minX + lot.maxX) / 2.0f;
        lot.centerZ = (lot.minZ + lot.maxZ) / 2.0f;
        lot.area = ComputeOutlineArea(lot.points);
        lot.buildingCount = 0;
        lot.kind = kCityLotKindOrdinary;
        return lot;
    }

    void MakeLots(const ClipperLib::Paths& solution)
    {
        g_Console.Printf("Generating City Lots ... ");
        float largest = 0.0f;
        int ignored = 0;
        for (size_t i = 0; i < solution.size(); ++i)
        {
            // The loop body runs only when the solution is non-empty, so the division never sees
            // zero.
            g_pEngineCore->DrawLoadingBar("Generating City Lots [%d%%]...",
                                          static_cast<int>(i * 100 / solution.size()));
            CityLot lot = MakeLot(solution[i]);
            // Lots at or below kMinLotArea are only counted, never stored.
            if (lot.area <= kMinLotArea)
            {
                ++ignored;
                continue;
            }
            const int index = static_cast<int>(g_CityLots.size());
            // Strictly greater keeps the first of several equal areas.
            if (lot.area > largest)
            {
                largest = lot.area;
                LargestLotIndex = index;
            }
            // When triangulation fails, the lot is still kept, with no triangles.
            TriangulateLot(lot.points, &lot.triangles);
            g_Console.Printf("   Adding City Lot # %d = %d points, %d triangles, world-space area = %0.1fk^2", index,
                             static_cast<int>(lot.points.size()), static_cast<int>(lot.triangles.size()),
                             lot.area / 1000.0f);
            g_CityLots.push_back(std::move(lot));
        }
        g_Console.Printf("%d city lots created (%d potential lots ignored due to area size limits) ( largest lot = %d)",
                         static_cast<int>(g_CityLots.size()), ignored, LargestLotIndex);
    }
}

// GenerateProceduralCity skips the step when this is null.
BuildingMarkersStep g_pGenerateBuildingMarkers = RunBuildingMarkersAndNodes;

void GenerateProceduralCity(bool useCachedEnvironment)
{
    ClearProceduralCity();
    // The same seed gives the same random sequence, and so the same city.
    sys::srand(static_cast<unsigned int>(CheckedFloatToInt(gv_procedural_map_seed)));
    g_pEngineCore->DrawLoadingBar("Cutting the road surface...", 0);
    ClipperLib::Paths solution;
    ClipRoadSurface(&solution);
    // Reset so an index from the previous city cannot outlive its lot.
    LargestLotIndex = -1;
    MakeLots(solution);
    g_Console.Printf("Generating Building Markers ... ");
    if (g_pGenerateBuildingMarkers)
        g_pGenerateBuildingMarkers(useCachedEnvironment);
    g_Console.Printf("Clearing City Block Team IDs...");
    // memset writes kNoCityBlockTeam into every byte, one per lot entry.
    memset(CityBlockTeamIds, kNoCityBlockTeam, sizeof(CityBlockTeamIds));
}

void ClearProceduralCity()
{
    // Empties the tables that generation fills; building markers and team entries are left as they
    // are.
    for (CityLot& lot : g_CityLots)
    {
        for (CitySubLot& sub : lot.subLots)
        {
            sub.points.clear();
            sub.triangles.clear();
        }
        lot.subLots.clear();
    }
    for (CityLot& lot : g_CityLots)
    {
        lot.points.clear();
        lot.crossStreets.clear();
        lot.triangles.clear();
    }
    g_CityLots.clear();
    g_ProceduralBuildings.clear();
    g_HumanNodes.clear();
    g_VehicleNodes.clear();
    g_TrafficLightControllers.clear();
}

bool TriangulateLot(const std::vector<CityPoint>& outline, std::vector<LotTriangle>* triangles)
{
    PartitionPolygon polygon;
    polygon.points.reserve(outline.size());
    for (const CityPoint& p : outline)
        polygon.points.push_back({ static_cast<double>(p.x), static_cast<double>(p.z) });
    const int32_t orientation = PolygonPartitioner::GetOrientation(polygon);
    // Clockwise outlines are reversed so the partitioner gets counter-clockwise input; degenerate
    // ones are passed as they are.
    if (orientation != PolygonPartitioner::kDegenerate && orientation != PolygonPartitioner::kCounterClockwise)
        PolygonPartitioner::Invert(&polygon);

    // 1 selects monotone pieces, 2 selects minimum weight, and any other value selects ear
    // clipping.
    const int algorithm = CheckedFloatToInt(gv_triangulation_algorithm);
    PartitionPolygonList result;
    int ok = 0;
    if (algorithm == 1)
        ok = PolygonPartitioner::TriangulateByMonotonePieces(polygon, &result);
    else if (algorithm == 2)
        ok = PolygonPartitioner::TriangulateByMinimumWeight(polygon, &result);
    else
        ok = PolygonPartitioner::TriangulateByEarClipping(polygon, &result);
    if (!ok)
    {
        g_Console.Printf("    ERROR! City-Lot Triangulation algorithm %d failed!", algorithm);
        return false;
    }
    // Only three-point pieces are kept, and they are appended after any triangles already in the
    // output.
    for (const PartitionPolygon& piece : result)
    {
        if (piece.Count() != 3)
            continue;
        LotTriangle triangle;
        for (int32_t k = 0; k < 3; ++k)
            triangle.points[k] = { static_cast<float>(piece[k].x), static_cast<float>(piece[k].y) };
        triangles->push_back(triangle);
    }
    return true;
}

// Sentinel start values: an empty outline yields an inverted box of min 99999 - margin and max
// -99999 + margin.
void ComputeOutlineBounds(const std::vector<CityPoint>& outline, float margin, float* minX, float* minZ, float* maxX,
                          float* maxZ)
{
    *minX = 99999.0f;
    *minZ = 99999.0f;
    *maxX = -99999.0f;
    *maxZ = -99999.0f;
    for (const CityPoint& p : outline)
    {
        *minX = std::fmin(*minX, p.x);
        *minZ = std::fmin(*minZ, p.z);
        *maxX = std::fmax(*maxX, p.x);
        *maxZ = std::fmax(*maxZ, p.z);
    }
    *minX -= margin;
    *minZ -= margin;
    *maxX += margin;
    *maxZ += margin;
}

// Even-odd ray test toward +x, where each edge crossing the line z to the right of x flips the
// result. Horizontal edges fail the first test, so the division never sees zero. An empty outline
// runs no iterations.
bool IsInsideOutline(const std::vector<CityPoint>& outline, float x, float z)
{
    bool inside = false;
    const size_t n = outline.size();
    for (size_t i = 0, j = n - 1; i < n; j = i++)
    {
        const CityPoint& a = outline[i];
        const CityPoint& b = outline[j];
        if ((a.z > z) != (b.z > z) && x < (b.x - a.x) * (z - a.z) / (b.z - a.z) + a.x)
            inside = !inside;
    }
    return inside;
}

// Shoelace sum: the square (0,0), (10,0), (10,10), (0,10) sums to 200, giving area 100. The
// absolute value makes the winding order irrelevant.
float ComputeOutlineArea(const std::vector<CityPoint>& outline)
{
    const size_t n = outline.size();
    if (n < 3)
        return 0.0f;
    float twice = 0.0f;
    for (size_t i = 0; i < n; ++i)
    {
        const CityPoint& a = outline[i];
        const CityPoint& b = outline[(i + 1) % n];
        twice += a.x * b.z - b.x * a.z;
    }
    return std::fabs(twice) / 2.0f;
}

// Valid team indices run from 0 to kCityBlockTeamIds - 1.
bool IsCityBlockTeamIndex(int lotIndex)
{
    return lotIndex >= 0 && lotIndex < kCityBlockTeamIds;
}

// An out-of-range index is logged and reads as kNoCityBlockTeam.
uint8_t GetCityBlockTeam(int lotIndex)
{
    if (!IsCityBlockTeamIndex(lotIndex))
    {
        g_Console.Printf("ERROR! City lot %d has no team entry (0 to %d)", lotIndex, kCityBlockTeamIds - 1);
        return kNoCityBlockTeam;
    }
    return CityBlockTeamIds[lotIndex];
}

// An out-of-range index is logged, writes nothing and returns false.
bool SetCityBlockTeam(int lotIndex, uint8_t team)
{
    if (!IsCityBlockTeamIndex(lotIndex))
    {
        g_Console.Printf("ERROR! City lot %d has no team entry (0 to %d)", lotIndex, kCityBlockTeamIds - 1);
        return false;
    }
    CityBlockTeamIds[lotIndex] = team;
    return true;
}
