/*
 * Builds the procedural city: it seeds the random sequence from the map seed, cuts the lots into
 * sub-lots, fills each large sub-lot with one building chosen by its distance from the origin or
 * else with up to four small ones, then places special buildings and runs an optional street-node
 * step. Each placement goes through TryPlaceBuilding, which draws a quarter-turn, applies spacing
 * rules against earlier buildings of the same type and accepts a building only when all four
 * footprint corners lie inside the sub-lot outline. Accepted records are appended to the global
 * building list, which the spacing, overlap and box queries below read back.
 */
#include "city/CityFloatRules.h"
#include "city/ProceduralBuildings.h"
#include "city/CityLots.h"
#include "city/RoadSystem.h"
#include "city/StreetNodes.h"
#include "engine/Console.h"
#include "engine/ConsoleVariables.h"
#include "engine/EngineCore.h"
#include "engine/GeometryHelpers.h"
#include "engine/FloatToInt.h"
#include "platform/d3d9/D3DXMath.h"
#include "platform/system/Random.h"

#include <cmath>

// Indexed by type index 0 to 12: an entity type and the footprint side, used both as the record's
// scale and for the corner test.
const BuildingType kBuildingTypeTable[kBuildingTypeCount] = {
    { 188, 67.95f },  { 189, 67.95f },  { 193, 67.95f },  { 188, 67.95f },  { 190, 203.85f },
    { 191, 203.85f }, { 197, 203.85f }, { 192, 203.85f }, { 236, 203.85f }, { 237, 203.85f },
    { 194, 203.85f }, { 196, 203.85f }, { 195, 203.85f },
};

// Optional step, run at the end of generation only when set.
StreetNodesStep g_pGenerateStreetNodes = nullptr;

namespace
{
    // The choice lists of PickBuildingType, one array: small (0..2), core
    // (3..8), outer (9..16).
    const int kTypeChoices[17] = { 0, 1, 2, 4, 5, 7, 12, 7, 7, 4, 5, 6, 10, 4, 5, 12, 6 };
    // The same values as kTypeChoices[3..8] and kTypeChoices[0..2], drawn by index directly.
    const int kCoreTypes[6] = { 4, 5, 7, 12, 7, 7 };
    const int kSmallTypes[3] = { 0, 1, 2 };
    const int kOfficeTowerEntity = 197;
    const int kTownhouseEntity = 193;
    const int kOuterRingType = 11;
    const float kDegreesToRadians = 3.141592653589f / 180.0f;

    float DistanceFromCentre(float x, float z)
    {
        return std::sqrt(x * x + z * z);
    }

    bool IsInsidePolygonOutline(const std::vector<CityPoint>& outline, float x, float z)
    {
        // The shared static buffer is refilled on every call, so calls must not overlap.
        static std::vector<D3DXVECTOR2> scratch;
        scratch.resize(outline.size());
        for (size_t i = 0; i < outline.size(); ++i)
            scratch[i] = D3DXVECTOR2(outline[i].x, outline[i].z);
        return IsPointInPolygon(static_cast<int>(scratch.size()), scratch.data(), x, z);
    }

    bool FootprintInside(const CitySubLot& subLot, int typeIndex, float x, float z, float angle)
    {
        // Corners sit at ±h around the origin, are turned about the vertical axis, then offset to
        // (x, z).
        const float h = kBuildingTypeTable[typeIndex].footprint / 2.0f;
        D3DXMATRIX turn;
        D3DXMatrixRotationY(&turn, angle * kDegreesToRadians);
        const D3DXVECTOR3 corners[4] = { { h, 0, h }, { -h, 0, h }, { -h, 0, -h }, { h, 0, -h } };
        bool inside = true;
        for (const D3DXVECTOR3& corner : corners)
        {
            D3DXVECTOR3 turned;
            D3DXVec3TransformCoord(&turned, &corner, &turn);
            // The inside test runs before the &&, so every corner is tested even after one fails.
            inside = IsInsidePolygonOutline(subLot.points, x + turned.x, z + turned.z) && inside;
        }
        return inside;
    }

    ProceduralBuilding MakeRecord(int typeIndex, float x, float z, float angle, CitySubLot* subLot)
    {
        // The reserved fields get -1 markers; the sub-lot reference is kept only in memory.
        ProceduralBuilding b = {};
        const float side = kBuildingTypeTable[typeIndex].footprint;
        b.x = x;
        b.y = kCityGroundHeight;
        b.z = z;
        b.direction = D3DXVECTOR3(1.0f, 0.0f, 0.0f);
        b.scale = D3DXVECTOR3(side, side, side);
        b.angle = angle;
        b.reservedA = -1;
        b.reservedB = -1;
        b.reservedC = -1.0f;
        b.typeIndex = typeIndex;
        b.reservedFlag = 0;
        b.reservedD = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        b.subLot = subLot;
        return b;
    }

    // Steps 1 to 4 of a large sub-lot: one building chosen by the distance
    // from the centre, else four small ones.
    void FillSubLot(CitySubLot* sub)
    {
        const float cx = sub->centerX, cz = sub->centerZ;
        const float dist = DistanceFromCentre(cx, cz);
        bool placed = false;
        // Core first, then a one-in-five draw for the outer-ring type, then a fourteen-in-fifteen
        // draw inside the large-building radius. The second draw happens whether or not the
        // distance test passes, while the third happens only inside the radius; both shape the
        // later sequence.
        if (dist <= kCityCoreRadius)
            placed = TryPlaceBuilding(kCoreTypes[sys::rand() % 6], cx, kCityGroundHeight, cz, sub);
        if (!placed && sys::rand() % 5 == 2 && dist >= kOuterRingRadius)
            placed = TryPlaceBuilding(kOuterRingType, cx, kCityGroundHeight, cz, sub);
        if (!placed && dist < kLargeBuildingRadius && sys::rand() % 15 != 2)
            placed = TryPlaceBuilding(PickBuildingType(1), cx, kCityGroundHeight, cz, sub);
        if (placed)
            return;
        // The four small buildings sit at ±o around the centre and are tried independently, so any
        // number from 0 to 4 may stand.
        const float o = kSmallBuildingOffset;
        const float offsets[4][2] = { { -o, -o }, { o, -o }, { o, o }, { -o, o } };
        for (const auto& offset : offsets)
            TryPlaceBuilding(kSmallTypes[sys::rand() % 3], cx + offset[0], kCityGroundHeight, cz + offset[1], sub);
    }

    int BuildLotBuildings(int lotIndex, int parkLot)
    {
        CityLot& lot = g_CityLots[static_cast<size_t>(lotIndex)];
        lot.buildingCount = 0;
        lot.kind = kCityLotKindOrdinary;
        // The park lot, or none when parkLot is -1, gets no buildings and so becomes a park below.
        if (lotIndex != parkLot)
            for (CitySubLot& sub : lot.subLots)
            {
                if (sub.area <= kMinBuildingSubLotArea)
                    continue;
                FillSubLot(&sub);
                lot.buildingCount += sub.buildingCount;
            }
        if (lot.buildingCount == 0)
        {
            g_Console.Printf("Turning lot %d into a park!", lotIndex);
            lot.kind = kCityLotKindPark;
            // A park keeps no cross streets.
            lot.crossStreets.clear();
        }
        return lot.buildingCount;
    }

    void CutAllSubLots()
    {
        int total = 0;
        // Cross streets are added to every lot before any cutting; the largest lot is left out of
        // both loops.
        for (size_t i = 0; i < g_CityLots.size(); ++i)
            if (static_cast<int>(i) != LargestLotIndex)
                AddCrossStreets(&g_CityLots[i]);
        for (size_t i = 0; i < g_CityLots.size(); ++i)
            if (static_cast<int>(i) != LargestLotIndex)
                total += CutSubLots(&g_CityLots[i], static_cast<int>(i));
        g_Console.Printf("Generated %d procedural sub-lots from original %d lots.", total,
                         static_cast<int>(g_CityLots.size()));
    }
}

void GenerateBuildingMarkersAndNodes()
{
    g_Console.Printf("Generating procedural city markers from road network and city lots ( %d roads / %d lots) ... ",
                     static_cast<int>(g_RoadPaths.size()), static_cast<int>(g_CityLots.size()));
    // The seed is set before cutting, so cutting and placement draw from one sequence in a fixed
    // order.
    sys::srand(static_cast<unsigned int>(CheckedFloatToInt(gv_procedural_map_seed)));
    CutAllSubLots();
    g_Console.Printf("Constructing procedural buildings...");
    // A park is chosen only when there are enough lots.
    const int parkLot = static_cast<int>(g_CityLots.size()) >= kParkLotMinLots ? kParkLotIndex : -1;
    int total = 0;
    for (size_t i = 0; i < g_CityLots.size(); ++i)
    {
        g_pEngineCore->DrawLoadingBar("Constructing procedural buildings [%d%%]...",
                                      static_cast<int>(i * 100 / g_CityLots.size()));
        if (static_cast<int>(i) != LargestLotIndex)
            total += BuildLotBuildings(static_cast<int>(i), parkLot);
    }
    g_Console.Printf("Generated %d procedural buildings!", total);
    PlaceSpecialBuildings();
    if (g_pGenerateStreetNodes)
        g_pGenerateStreetNodes();
    g_Console.Printf("Finished generating procedural city, %d building markers generated, %d human nodes, %d vehicle "
                     "nodes!",
                     static_cast<int>(g_ProceduralBuildings.size()), static_cast<int>(g_HumanNodes.size()),
                     static_cast<int>(g_VehicleNodes.size()));
}

bool TryPlaceBuilding(int typeIndex, float x, float y, float z, CitySubLot* subLot)
{
    (void)y;
    if (typeIndex < 0 || typeIndex >= kBuildingTypeCount)
    {
        g_Console.Printf("ERROR! TryPlaceBuilding() given building type %d (0 to %d)", typeIndex,
                         kBuildingTypeCount - 1);
        return false;
    }
    if (subLot == nullptr || subLot->points.size() < 3)
        return false;
    // 0, 90, 180 or 270 degrees, drawn before the spacing tests and so spent even on a rejected
    // building.
    const float angle = static_cast<float>(sys::rand() % 4) * 90.0f;
    ProceduralBuilding record = MakeRecord(typeIndex, x, z, angle, subLot);
    const int entityType = kBuildingTypeTable[typeIndex].entityType;
    int nearest = -1;
    // A tower within the spacing of an existing tower is refused outright.
    if (entityType == kOfficeTowerEntity &&
        FindNearestBuildingOfType(x, y, z, typeIndex, &nearest) <= kTowerSpacing)
        return false;
    // A townhouse too close to another becomes type 0 or 1, and the footprint test uses that new
    // type.
    if (entityType == kTownhouseEntity &&
        FindNearestBuildingOfType(x, y, z, typeIndex, &nearest) <= kTownhouseSpacing)
        record.typeIndex = sys::rand() % 2;
    if (!FootprintInside(*subLot, record.typeIndex, x, z, angle))
        return false;
    // The building is appended only after the footprint test; no overlap test is made here.
    g_ProceduralBuildings.push_back(record);
    ++subLot->buildingCount;
    return true;
}

int PickBuildingType(int category)
{
    switch (category)
    {
    case 1:
        // Category 1 draws from the outer list (eight entries), 2 from the core list (six), 3 is
        // fixed, and any other value draws a small type.
        return kTypeChoices[9 + sys::rand() % 8];
    case 2:
        return kTypeChoices[3 + sys::rand() % 6];
    case 3:
        return kOuterRingType;
    default:
        return kTypeChoices[sys::rand() % 3];
    }
}

float FindNearestBuildingOfType(float x, float y, float z, int typeIndex, int* outIndex)
{
    (void)y;
    // When no building has the type, the distance stays kNoBuildingDistance and the index output
    // is untouched; a strict comparison keeps the first on a tie.
    float best = kNoBuildingDistance;
    for (size_t i = 0; i < g_ProceduralBuildings.size(); ++i)
    {
        const ProceduralBuilding& b = g_ProceduralBuildings[i];
        if (b.typeIndex != typeIndex)
            continue;
        const float dx = b.x - x, dz = b.z - z;
        const float d = std::sqrt(dx * dx + dz * dz);
        if (d < best)
        {
            best = d;
            *outIndex = static_cast<int>(i);
        }
    }
    return best;
}

void SetBoxFromBuilding(const ProceduralBuilding& building, OrientedBox* box)
{
    D3DXMATRIX transform;
    D3DXMatrixRotationY(&transform, building.angle * kDegreesToRadians);
    // The translation goes in row 3 after the rotation about the vertical axis, and the
    // half-extents are half the scale.
    transform.m[3][0] = building.x;
    transform.m[3][1] = building.y;
    transform.m[3][2] = building.z;
    *box = OrientedBox(transform, building.scale * 0.5f);
}

namespace
{
    // Two boxes that turn about the vertical axis only (as buildings do)
    // overlap when their heights overlap and no axis of either separates
    // their ground rectangles.
    float ProjectedRadius(const OrientedBox& box, float ax, float az)
    {
        const D3DXMATRIX& t = box.transform;
        // Half-width of the box's ground rectangle along the axis (ax, az), from its x and z rows.
        return box.halfExtents.x * std::fabs(t.m[0][0] * ax + t.m[0][2] * az) +
               box.halfExtents.z * std::fabs(t.m[2][0] * ax + t.m[2][2] * az);
    }

    bool GroundBoxesOverlap(const OrientedBox& a, const OrientedBox& b)
    {
        if (std::fabs(a.transform.m[3][1] - b.transform.m[3][1]) > a.halfExtents.y + b.halfExtents.y)
            return false;
        const float dx = b.transform.m[3][0] - a.transform.m[3][0], dz = b.transform.m[3][2] - a.transform.m[3][2];
        // The x and z rows of each box are the only separating axes two ground rectangles need.
        // Unturned boxes of side 2 at x = 0 and x = 3 give dx = 3 against radii 1 + 1 on (1, 0),
        // so they are apart.
        const float axes[4][2] = { { a.transform.m[0][0], a.transform.m[0][2] }, { a.transform.m[2][0], a.transform.m[2][2] },
                                   { b.transform.m[0][0], b.transform.m[0][2] }, { b.transform.m[2][0], b.transform.m[2][2] } };
        for (const auto& axis : axes)
            if (std::fabs(dx * axis[0] + dz * axis[1]) >
                ProjectedRadius(a, axis[0], axis[1]) + ProjectedRadius(b, axis[0], axis[1]))
                return false;
        return true;
    }
}

bool BuildingOverlapsAny(const ProceduralBuilding& candidate)
{
    OrientedBox box, other;
    SetBoxFromBuilding(candidate, &box);
    // Every stored building is tested, so a candidate already in the list overlaps itself.
    for (const ProceduralBuilding& b : g_ProceduralBuildings)
    {
        SetBoxFromBuilding(b, &other);
        if (GroundBoxesOverlap(box, other))
            return true;
    }
    return false;
}

bool FindSubLotAtPoint(float x, float z)
{
    // True when any sub-lot outside the largest lot contains the point.
    for (size_t i = 0; i < g_CityLots.size(); ++i)
    {
        if (static_cast<int>(i) == LargestLotIndex)
            continue;
        for (const CitySubLot& sub : g_CityLots[i].subLots)
            if (IsInsidePolygonOutline(sub.points, x, z))
                return true;
    }
    return false;
}
