/*
 * Dresses the generated city with foliage markers and writes and reads each marker's cache record.
 * PlaceCityMarkers empties the marker array, seeds the program's one generator, then places street
 * lights and furniture along the roads, traffic lights at junctions, and park and open-ground
 * markers in the lots, in that order. Every draw comes from that one generator, so changing the
 * order of steps or the number of draws in any step changes every marker after it. AddCityMarker
 * is the only way into g_FoliageMarkers. The record functions use fixed byte offsets that match
 * FoliageMarker's 40-byte layout.
 */
#include "city/CityFloatRules.h"

#include "city/CityMarkers.h"

#include "city/CityLots.h"
#include "city/BuildingMarkers.h"
#include "city/CityMath.h"
#include "city/EnvironmentCache.h"
#include "city/RoadSystem.h"
#include "Common/ByteOrder.h"
#include "engine/Console.h"
#include "engine/ConsoleVariables.h"
#include "engine/FloatToInt.h"
#include "platform/system/Random.h"
#include "terrain/GPUFoliage.h"
#include "terrain/Terrain.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
    const float kRadiansToDegrees = 57.2957795f;
    const float kRandomScale = 32767.0f;
    const int   kFacingDegrees = 360;
    const int   kParkPropKinds = 2;
    const int   kOpenGroundTypeCount = 7;
    const uint16_t kOpenGroundTypes[kOpenGroundTypeCount] = {
        CITY_MARKER_TREE, CITY_MARKER_BUSH, CITY_MARKER_BUSH, CITY_MARKER_BUSH,
        CITY_MARKER_BUSH, CITY_MARKER_BUSH, CITY_MARKER_BUSH,
    };

    bool g_bReportedFull = false;   // the full array has been reported since the last clear

    // A draw in 0..1 (just below 1), as every placement below draws it.
    float DrawUnit()
    {
        // rand() % 32767 gives 0..32766, so the result runs from 0 up to 32766/32767 and never
        // reaches 1.
        return static_cast<float>(sys::rand() % 32767) / kRandomScale;
    }

    float DrawFacing()
    {
        // Whole degrees, 0 to 359.
        return static_cast<float>(sys::rand() % kFacingDegrees);
    }

    // Heading of the ground vector in degrees, from atan2, in -180..180. A zero vector skips the
    // division and gives atan2(0, 0), which is 0. For example (0, 1) gives 90.
    float FlatDegrees(float dx, float dz)
    {
        const float length = std::sqrt(dx * dx + dz * dz);
        if (length > 0.0f)
        {
            dx /= length;
            dz /= length;
        }
        return std::atan2(dz, dx) * kRadiansToDegrees;
    }

    // A random point of the lot's box shrunk by the margin on every side.
    void DrawPointInBox(const CityLot& lot, float margin, float* x, float* z)
    {
        *x = lot.minX + margin + DrawUnit() * (lot.maxX - lot.minX - 2.0f * margin);
        *z = lot.minZ + margin + DrawUnit() * (lot.maxZ - lot.minZ - 2.0f * margin);
    }

    // The running road distance and the distance at the last placement run on
    // from road to road; they start at 0 for the whole placement.
    struct StreetWalk
    {
        // Distance walked over clear road steps only, carried across every segment and road.
        float running;
        // The running distance at the last placed pair; the next pair needs kStreetMarkerSpacing
        // more.
        float lastPlaced;
        // Pairs placed so far; its parity picks which side of the road the light goes on.
        int   placements;
        // Markers AddCityMarker accepted.
        int   placed;
    };

    // With no intersection at all every stretch is clear of them.
    bool IsClearOfIntersections(const D3DXVECTOR3& p)
    {
        int nearest = -1;
        const float distance = FindNearestIntersection(p, &nearest);
        // Clear when the nearest junction is at least one road width away, or when there is none
        // at all.
        return distance == kNoIntersectionDistance || distance >= g_fRoadWidth;
    }

    void PlaceStreetPair(StreetWalk* walk, const D3DXVECTOR3& p0, const D3DXVECTOR3& p1, const D3DXVECTOR3& side)
    {
        // Direction of the step from p1 back to p0, in degrees; both markers face a quarter turn
        // off it.
        const float theta = FlatDegrees(p0.x - p1.x, p0.z - p1.z);
        // The furniture kind is drawn before either marker is added, so a refused marker still
        // spends its draw.
        const int furniture = CITY_MARKER_STREET_FURNITURE + sys::rand() % kStreetFurnitureKinds;
        // The sign alternates per placement, so the light and the furniture swap sides of the road
        // from one pair to the next.
        const float sign = walk->placements % 2 == 0 ? 1.0f : -1.0f;
        const float ox = side.x * kStreetMarkerOffset * sign;
        const float oz = side.z * kStreetMarkerOffset * sign;
        walk->placed += AddCityMarker(CITY_MARKER_STREET_LIGHT, p0.x + ox, p0.z + oz, theta + 90.0f * sign) ? 1 : 0;
        walk->placed += AddCityMarker(furniture, p0.x - ox, p0.z - oz, theta - 90.0f * sign) ? 1 : 0;
        ++walk->placements;
        walk->lastPlaced = walk->running;
    }

    void WalkSegment(StreetWalk* walk, const RoadSegment& segment)
    {
        // The segment's length is truncated to a step count. A segment shorter than 1 gives no
        // steps and adds nothing to the walk.
        const int n = static_cast<int>(segment.length);
        for (int k = 0; k < n; ++k)
        {
            const D3DXVECTOR3 p0 = SvgToWorld(static_cast<float>(k) / static_cast<float>(n), segment);
            const D3DXVECTOR3 p1 = SvgToWorld(static_cast<float>(k + 1) / static_cast<float>(n), segment);
            const D3DXVECTOR3 side = GetRoadPerpendicular(p0, p1);
            // A step near a junction is skipped before its length is added, so spacing counts only
            // clear road.
            if (!IsClearOfIntersections(p0))
                continue;
            const float dx = p1.x - p0.x, dz = p1.z - p0.z;
            walk->running += std::sqrt(dx * dx + dz * dz);
            // Starting from 0 and 0, the first pair goes down once 100 units of clear road have
            // been walked, and each later pair 100 units after the one before.
            if (walk->running >= walk->lastPlaced + kStreetMarkerSpacing)
                PlaceStreetPair(walk, p0, p1, side);
        }
    }

    int PlaceStreetMarkers()
    {
        StreetWalk walk = { 0.0f, 0.0f, 0, 0 };
        for (const RoadPath& road : g_RoadPaths)
            for (const RoadSegment& segment : road.segments)
                WalkSegment(&walk, segment);
        return walk.placed;
    }

    int PlaceTrafficLights()
    {
        int placed = 0;
        for (const RoadIntersection& junction : g_RoadIntersections)
        {
            // A junction with fewer than 3 exits gets no lights.
            if (junction.exitCount < kMinTrafficLightExits)
                continue;
            // At most kMaxIntersectionExits lights per junction, however many exits it reports.
            const int exits = junction.exitCount < kMaxIntersectionExits ? junction.exitCount : kMaxIntersectionExits;
            const D3DXVECTOR3& c = junction.position;
            // Example: a radius of 100 gives a reach of 82.5.
            const float reach = kTrafficLightReach * junction.radius;
            for (int e = 0; e < exits; ++e)
            {
                float dx = junction.exits[e].x - c.x, dz = junction.exits[e].z - c.z;
                const float length = std::sqrt(dx * dx + dz * dz);
                if (length > 0.0f)
                {
                    dx /= length;
                    dz /= length;
                }
                // The side is the exit's direction turned a quarter: (x, z) to (z, -x).
                const float x = c.x - reach * dx - reach * dz;
                // With an exit direction of (1, 0) and a reach of 82.5, the light stands at (c.x -
                // 82.5, c.z + 82.5). FlatDegrees gives 135, and minus 45 it faces 90. A
                // zero-length exit leaves dx and dz at 0 and puts the light at the centre.
                const float z = c.z - reach * dz + reach * dx;
                const float facing = FlatDegrees(x - c.x, z - c.z) - kTrafficLightFacingOffset;
                placed += AddCityMarker(CITY_MARKER_TRAFFIC_LIGHT, x, z, facing) ? 1 : 0;
            }
        }
        return placed;
    }

    bool IsClearInsideLot(const CityLot& lot, float x, float z, float reach)
    {
        // Only the centre and four points at reach along the axes are tested; this does not prove
        // that the whole disc lies inside the outline.
        return IsInsideOutline(lot.points, x, z) && IsInsideOutline(lot.points, x + reach, z) &&
               IsInsideOutline(lot.points, x - reach, z) && IsInsideOutline(lot.points, x, z + reach) &&
               IsInsideOutline(lot.points, x, z - reach);
    }

    int PlaceParkMarkers(const CityLot& park)
    {
        int placed = 0;
        float x = 0.0f, z = 0.0f;
        // Each try spends two draws on its point even when it is refused. The prop kind (7 or 8)
        // is drawn only for an accepted point.
        for (int i = 0; i < kParkPropTries; ++i)
        {
            DrawPointInBox(park, kParkPropMargin, &x, &z);
            if (!IsClearInsideLot(park, x, z, kParkPropMargin))
                continue;
            const int type = CITY_MARKER_PARK_PROP + sys::rand() % kParkPropKinds;
            placed += AddCityMarker(type, x, z, DrawFacing()) ? 1 : 0;
        }
        // Two tries per 324 square metres, truncated. For example, an area of 3240 gives 20 tries,
        // and a park under 162 gets none. Ground cover draws no type.
        const int coverTries = static_cast<int>(park.area / kParkGroundCoverArea * 2.0f);
        for (int i = 0; i < coverTries; ++i)
        {
            DrawPointInBox(park, kParkGroundCoverMargin, &x, &z);
            if (IsClearInsideLot(park, x, z, kParkGroundCoverMargin))
                placed += AddCityMarker(CITY_MARKER_PARK_GROUND_COVER, x, z, DrawFacing()) ? 1 : 0;
        }
        return placed;
    }

    bool HasFlaggedSubLot(const CityLot& lot)
    {
        for (const CitySubLot& sub : lot.subLots)
            if (sub.hasBank == 1)
                return true;
        return false;
    }

    // Open ground is inside the lot's outline and outside every sub-lot's outline. A flagged lot
    // has none.
    bool IsOpenGround(const CityLot& lot, bool flagged, float x, float z)
    {
        if (flagged || !IsInsideOutline(lot.points, x, z))
            return false;
        for (const CitySubLot& sub : lot.subLots)
            if (IsInsideOutline(sub.points, x, z))
                return false;
        return true;
    }

    int PlaceTreeWithUndergrowth(int type, float x, float z)
    {
        // The facing is drawn even when the marker is refused.
        int placed = AddCityMarker(type, x, z, DrawFacing()) ? 1 : 0;
        if (type != CITY_MARKER_TREE)
            return placed;
        // The undergrowth is tried even when the tree itself was refused, within ±10 of the tree
        // on each axis.
        for (int i = 0; i < kUndergrowthPerTree; ++i)
        {
            const float ux = x + kUndergrowthSpread * DrawUnit() - kUndergrowthSpread / 2.0f;
            const float uz = z + kUndergrowthSpread * DrawUnit() - kUndergrowthSpread / 2.0f;
            placed += AddCityMarker(CITY_MARKER_UNDERGROWTH, ux, uz, DrawFacing()) ? 1 : 0;
        }
        return placed;
    }

    // Every attempt draws its type, then up to 1000 points; a lot with a
    // flagged sub-lot accepts none but still spends every draw, so the lots
    // after it get the same markers either way.
    int PlaceOpenGroundMarkers(const CityLot& lot)
    {
        int placed = 0;
        const bool flagged = HasFlaggedSubLot(lot);
        for (int attempt = 0; attempt < kOpenGroundAttempts; ++attempt)
        {
            // The table holds one tree and six bushes, so a tree comes from rand() % 7 == 0.
            const int type = kOpenGroundTypes[sys::rand() % kOpenGroundTypeCount];
            for (int i = 0; i < kOpenGroundTries; ++i)
            {
                float x = 0.0f, z = 0.0f;
                DrawPointInBox(lot, kOpenGroundMargin, &x, &z);
                if (!IsOpenGround(lot, flagged, x, z))
                    continue;
                placed += PlaceTreeWithUndergrowth(type, x, z);
                // At most one marker (with its undergrowth) per attempt: the first accepted point
                // ends the tries.
                break;
            }
        }
        return placed;
    }

    int PlaceLotMarkers()
    {
        int placed = 0;
        // All parks first, then ordinary lots under the area limit. Lots of any other kind get no
        // markers.
        for (const CityLot& lot : g_CityLots)
            if (lot.kind == kCityLotKindPark)
                placed += PlaceParkMarkers(lot);
        for (const CityLot& lot : g_CityLots)
            if (lot.kind == kCityLotKindOrdinary && lot.area < kOpenGroundMaxLotArea)
                placed += PlaceOpenGroundMarkers(lot);
        return placed;
    }

    void BuildTrafficLightControllers()
    {
        // Without the service the controllers are skipped with a log line rather than called
        // through a null pointer.
        if (g_CityMarkerServices.m_pfnGenerateTrafficLightControllers == nullptr)
        {
            g_Console.Printf("CityMarkers::[No traffic-light controllers: nothing builds them]");
            return;
        }
        g_CityMarkerServices.m_pfnGenerateTrafficLightControllers();
    }

    bool IsWorldEditor()
    {
        // A missing editor callback counts as not the editor.
        return g_CityMarkerServices.m_pfnIsWorldEditor != nullptr && g_CityMarkerServices.m_pfnIsWorldEditor();
    }
}

void GenerateCityMarkers(CGameEngine* /*engine*/)
{
    // Outside the editor the markers come only from the cache; nothing is placed even if loading
    // fails.
    if (!IsWorldEditor())
    {
        LoadCachedEnvironment(kCachedEnvironmentPath);
        BuildTrafficLightControllers();
        return;
    }
    const int placed = PlaceCityMarkers();
    // The second count is the whole array's count, which after PlaceCityMarkers's clear equals
    // placed.
    g_Console.Printf("Generated %d City Markers... (%d foliage/traffic-lights/street-lights/street-furniture/street-props)",
                     placed, g_FoliageMarkerCount);
    BuildTrafficLightControllers();
}

int PlaceCityMarkers()
{
    ClearFoliageMarkers();
    // The seed is truncated to an integer and set on every call, so repeating a call with the same
    // roads and lots repeats the markers.
    sys::srand(static_cast<unsigned int>(CheckedFloatToInt(gv_procedural_map_seed)));
    int placed = PlaceStreetMarkers();
    placed += PlaceTrafficLights();
    placed += PlaceLotMarkers();
    return placed;
}

void ClearFoliageMarkers()
{
    // Resetting the flag lets the next overflow be reported again.
    g_bReportedFull = false;
    RemoveFoliagePhysicsBodies();
    g_FoliageMarkerCount = 0;
    memset(g_FoliageMarkers, 0, sizeof(g_FoliageMarkers));
}

bool AddCityMarker(int type, float x, float z, float angleDegrees)
{
    // Negative types are refused here too; the record's type field is unsigned.
    if (type < 0 || type >= kFoliageTypes)
    {
        g_Console.Printf("CityMarkers::[Marker type %d is not a foliage type; not added]", type);
        return false;
    }
    // A negative count is refused as well, so the array is never indexed outside its range.
    if (g_FoliageMarkerCount < 0 || g_FoliageMarkerCount >= kMaxFoliageMarkers)
    {
        // Said once until the markers are cleared, not once per marker refused.
        if (!g_bReportedFull)
            g_Console.Printf("CityMarkers::[The foliage array is full (%d markers); further markers are not added]",
                             kMaxFoliageMarkers);
        g_bReportedFull = true;
        return false;
    }
    FoliageMarker& marker = g_FoliageMarkers[g_FoliageMarkerCount++];
    // Every field this function does not set (distance, flags, body handle) takes FoliageMarker's
    // default values.
    marker = FoliageMarker();
    marker.x = x;
    // Every city marker sits at the same fixed height; only x and z vary.
    marker.y = kCityMarkerGroundHeight;
    marker.z = z;
    marker.typeValue = static_cast<float>(type);
    marker.type = static_cast<uint16_t>(type);
    // Stored in radians, while callers pass degrees.
    marker.angle = angleDegrees * kCityDegreesToRadians;
    return true;
}

// The marker's record in the cached environment file.
namespace
{
    // The terrain's extent, and no height further from the ground than the sky.
    const float kMarkerWorldHalfExtent = -kTerrainWorldOffset;
    const float kMarkerHeightLimit     = 100000.0f;

    // False for a position not a number or beyond the world.
    bool InsideWorld(float x, float y, float z)
    {
        return std::fabs(x) <= kMarkerWorldHalfExtent && std::fabs(z) <= kMarkerWorldHalfExtent &&
               std::fabs(y) <= kMarkerHeightLimit;
    }

    // The record is the same size as the struct, so the layout below must change with it.
    static_assert(sizeof(FoliageMarker) == kCityMarkerRecordBytes, "the foliage marker's fixed layout");
}

// The body handle is never stored, since a body belongs to one run's physics
// world.
void AppendCityMarkerRecord(const FoliageMarker& m, std::vector<uint8_t>* out)
{
    // Offsets: x 0, y 4, z 8, the type as a float 12, the type 16, padding 18, distance 20, three
    // flags 24 to 26, padding 27 to 35 with the body handle at 32, angle 36.
    AppendFloat(out, m.x);
    AppendFloat(out, m.y);
    AppendFloat(out, m.z);
    AppendFloat(out, m.typeValue);
    AppendU16(out, m.type);
    AppendU16(out, 0);
    AppendFloat(out, m.distance);
    out->push_back(m.in3DPage);
    out->push_back(m.nearCamera);
    out->push_back(m.removed);
    out->push_back(0);
    AppendU16(out, 0);    // reserved
    AppendU16(out, 0);    // the two bytes before the body handle
    AppendU32(out, 0);    // the body handle
    AppendFloat(out, m.angle);
}

bool ReadCityMarkerRecord(const uint8_t* in, int index, const char* name, FoliageMarker* out)
{
    // Starts from a default marker, so the padding, the body handle and any field not read keep
    // their defaults. The caller must supply 40 readable bytes.
    FoliageMarker m = FoliageMarker();
    m.x = GetFloat(in + 0);
    m.y = GetFloat(in + 4);
    m.z = GetFloat(in + 8);
    m.typeValue = GetFloat(in + 12);
    m.type = GetU16(in + 16);
    m.distance = GetFloat(in + 20);
    m.in3DPage = in[24];
    m.nearCamera = in[25];
    m.removed = in[26];
    m.angle = GetFloat(in + 36);
    // Type is unsigned, so only the upper bound needs a check.
    if (m.type >= kFoliageTypes)
    {
        g_Console.Printf("CityMarkers::[Cache '%s' refused: marker %d has type %d, not a foliage type]", name, index,
                         static_cast<int>(m.type));
        return false;
    }
    // NaN fails InsideWorld's comparisons, so a NaN position is refused as well as a NaN or
    // infinite angle. On refusal *out is left untouched.
    if (!InsideWorld(m.x, m.y, m.z) || !std::isfinite(m.angle))
    {
        g_Console.Printf("CityMarkers::[Cache '%s' refused: marker %d at (%g, %g, %g) angle %g lies outside the "
                         "world (%g each way)]", name, index, static_cast<double>(m.x), static_cast<double>(m.y),
                         static_cast<double>(m.z), static_cast<double>(m.angle),
                         static_cast<double>(kMarkerWorldHalfExtent));
        return false;
    }
    *out = m;
    return true;
}
