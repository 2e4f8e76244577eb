#include "city/CityFloatRules.h"
#include "city/CityLots.h"
#include "city/PolygonPartitioner.h"
#include "city/ProceduralBuildings.h"
#include "city/RoadSystem.h"
#include "city/StreetNodes.h"
#include "city/TrafficLights.h"
#include "engine/Console.h"
#include "engine/ConsoleVariables.h"
#include "engine/EngineTimer.h"
#include "engine/FloatToInt.h"
#include "platform/system/Random.h"

#include <polyclipping/clipper.hpp>

#include <cmath>
#include <cstring>
#include <exception>

int32_t LargestLotIndex = -1;
uint8_t CityBlockTeamIds[kCityBlockTeamIds];

const D3DXCOLOR kLotColorTable[kLotColorCount] = {
    D3DXCOLOR(1.0f, 0.0f, 0.0f, 1.0f), D3DXCOLOR(1.0f, 0.0f, 1.0f, 1.0f), D3DXCOLOR(0.0f, 1.0f, 0.0f, 1.0f),
    D3DXCOLOR(0.0f, 0.0f, 1.0f, 1.0f), D3DXCOLOR(1.0f, 1.0f, 0.0f, 1.0f), D3DXCOLOR(0.0f, 1.0f, 1.0f, 1.0f),
    D3DXCOLOR(1.0f, 1.0f, 1.0f, 1.0f),
};

namespace
{
    void RunBuildingMarkersAndNodes(bool)
    {
        GenerateBuildingMarkersAndNodes();
    }

    // The road surface inside the city square: one intersection of the
    // square with every road-surface triangle. False (logged) when the
    // clipper refused its input.
    bool ClipRoadSurface(ClipperLib::Paths* solution)
    {
        g_Console.Printf("Initializing & Generating Procedural City ...");
        g_Console.Printf("Running Clipper v(%s) ...", CLIPPER_VERSION);
        const ClipperLib::cInt h = static_cast<ClipperLib::cInt>(kCityClipHalfSide);
        const ClipperLib::Path square = { { -h, -h }, { h, -h }, { h, h }, { -h, h } };
        const size_t corners = RoadSurfacePoints.size() - RoadSurfacePoints.size() % 3;
        try
        {
            ClipperLib::Clipper clipper;
            clipper.AddPath(square, ClipperLib::ptSubject, true);
            for (size_t i = 0; i < corners; i += 3)
            {
                ClipperLib::Path triangle(3);
                for (size_t k = 0; k < 3; ++k)
                    triangle[k] = ClipperLib::IntPoint(static_cast<ClipperLib::cInt>(RoadSurfacePoints[i + k].x),
                                                       static_cast<ClipperLib::cInt>(RoadSurfacePoints[i + k].z));
                clipper.AddPath(triangle, ClipperLib::ptClip, true);
            }
            const double start = GetTimerTime();
            clipper.Execute(ClipperLib::ctIntersection, *solution, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
            size_t points = 0;
            for (const ClipperLib::Path& path : *solution)
                points += path.size();
            g_Console.Printf("COMPLETED Clipping!");
            g_Console.Printf("Clipper Input = %d points", static_cast<int>(corners));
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
        ClipperLib::CleanPolygon(path, cleaned, static_cast<double>(kCityCleanDistance));
        lot.points.reserve(cleaned.size());
        for (const ClipperLib::IntPoint& p : cleaned)
            lot.points.push_back({ static_cast<float>(p.X), static_cast<float>(p.Y) });
        lot.color = kLotColorTable[g_CityLots.size() % kLotColorCount];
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
        for (const ClipperLib::Path& path : solution)
        {
            CityLot lot = MakeLot(path);
            if (lot.area <= kMinLotArea)
            {
                ++ignored;
                continue;
            }
            const int index = static_cast<int>(g_CityLots.size());
            if (lot.area > largest)
            {
                largest = lot.area;
                LargestLotIndex = index;
            }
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

BuildingMarkersStep g_pGenerateBuildingMarkers = RunBuildingMarkersAndNodes;

void GenerateProceduralCity(bool useCachedEnvironment)
{
    ClearProceduralCity();
    sys::srand(static_cast<unsigned int>(CheckedFloatToInt(gv_procedural_map_seed)));
    ClipperLib::Paths solution;
    ClipRoadSurface(&solution);
    LargestLotIndex = -1;
    MakeLots(solution);
    g_Console.Printf("Generating Building Markers ... ");
    if (g_pGenerateBuildingMarkers)
        g_pGenerateBuildingMarkers(useCachedEnvironment);
    g_Console.Printf("Clearing City Block Team IDs...");
    memset(CityBlockTeamIds, kNoCityBlockTeam, sizeof(CityBlockTeamIds));
}

void ClearProceduralCity()
{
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
    if (orientation != PolygonPartitioner::kDegenerate && orientation != PolygonPartitioner::kCounterClockwise)
        PolygonPartitioner::Invert(&polygon);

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

bool IsCityBlockTeamIndex(int lotIndex)
{
    return lotIndex >= 0 && lotIndex < kCityBlockTeamIds;
}

uint8_t GetCityBlockTeam(int lotIndex)
{
    if (!IsCityBlockTeamIndex(lotIndex))
    {
        g_Console.Printf("ERROR! City lot %d has no team entry (0 to %d)", lotIndex, kCityBlockTeamIds - 1);
        return kNoCityBlockTeam;
    }
    return CityBlockTeamIds[lotIndex];
}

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
