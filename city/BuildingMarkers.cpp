/*
 * Builds the city's building markers: it resets the marker count, regenerates markers and nodes,
 * optionally lets the loader replace the city data, then adds one marker per procedural building
 * not near a special building, plus the fixed row. The order matters, because the loader's data
 * must be in place before the buildings are read. UpdateBuildingMarkerDistances runs last, over
 * the full marker range.
 */
#include "city/BuildingMarkers.h"

#include "city/EnvironmentCache.h"
#include "city/ProceduralBuildings.h"
#include "city/RoadSystem.h"
#include "engine/Console.h"
#include "terrain/GPUBuildings.h"

// Points at LoadCachedEnvironment by default; when null, an overwrite request only prints its log
// line.
void (*g_pLoadCachedEnvironment)(const char* path) = &LoadCachedEnvironment;

namespace
{
    const int kGarageType = 8;
    const int kMallType = 9;

    void AddClearOfIntersections(int type, float z)
    {
        int nearest = -1;
        // The row's x and the ground height are fixed, so a spot gets a marker only when its
        // nearest intersection lies farther than kFixedRowClearance.
        if (FindNearestIntersection(D3DXVECTOR3(kFixedRowX, kCityGroundHeight, z), &nearest) > kFixedRowClearance)
            AddBuildingMarker(0.0f, type, kFixedRowX, z);
    }

    void AddFixedRow()
    {
        // With z = 280 * j, garages span z -3080 to 3360 over 24 spots; malls start at j = -9 and
        // take two spots per j (z and z - 140), up to 44.
        for (int j = -11; j <= 12; ++j)
        {
            const float z = kFixedRowSpacing * static_cast<float>(j);
            AddClearOfIntersections(kGarageType, z);
            if (j < -9)
                continue;
            AddClearOfIntersections(kMallType, z);
            AddClearOfIntersections(kMallType, z - kFixedRowSpacing / 2.0f);
        }
    }
}

void GenerateBuildingMarkers(bool overwrite)
{
    g_BuildingMarkerCount = 0;
    GenerateBuildingMarkersAndNodes();
    if (overwrite)
    {
        g_Console.Printf("****OVERWRITING GENERATED ENVIRONMENT DATA...Loaded from World Editor Export!****");
        if (g_pLoadCachedEnvironment)
            g_pLoadCachedEnvironment(kCachedEnvironmentPath);
    }
    for (size_t i = 0; i < g_ProceduralBuildings.size(); ++i)
    {
        const ProceduralBuilding& b = g_ProceduralBuildings[i];
        if (!IsNearSpecialBuilding(static_cast<int>(i)))
            AddBuildingMarker(b.angle, b.typeIndex, b.x, b.z);
    }
    AddFixedRow();
    g_Console.Printf("Generated %d building markers...", g_BuildingMarkerCount);
    UpdateBuildingMarkerDistances(0, kMaxBuildingMarkers);
}
