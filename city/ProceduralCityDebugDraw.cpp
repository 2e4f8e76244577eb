/*
 * Draws the procedural city's debug overlay as line segments. DrawProceduralCityDebug resets the
 * vertex count, then runs each enabled group in a fixed order: population rings, light
 * controllers, street nodes, lots and buildings. Every segment goes through AddLine or AddCross,
 * which fetch the shared array and its capacity on each call and hand over g_CityDebugLineCount
 * for the line service to advance. Long loops call FlushWhenFull after each item, and every group
 * ends with Flush. Indices from one table into another are checked with IsIndexIn before they are
 * followed.
 */
#include "city/CityFloatRules.h"

#include "city/ProceduralCityDebugDraw.h"

#include "city/CityDebugLines.h"
#include "city/CityLots.h"
#include "city/ProceduralBuildings.h"
#include "city/StreetNodes.h"
#include "city/TrafficLights.h"
#include "city/RoadSystem.h"
#include "engine/Console.h"
#include "engine/ConsoleVariables.h"
#include "platform/d3d9/D3DXMath.h"

#include <algorithm>
#include <cmath>

namespace
{
    const D3DCOLOR kWhite           = D3DCOLOR_ARGB(255, 255, 255, 255);
    const D3DCOLOR kVehicleColour   = D3DCOLOR_ARGB(255, 128, 200, 255);
    const D3DCOLOR kCivilianColour  = D3DCOLOR_ARGB(255, 255, 200, 128);
    const D3DCOLOR kHumanLinkColour = D3DCOLOR_ARGB(128, 255, 200, 128);
    const D3DCOLOR kCursorLotColour = D3DCOLOR_ARGB(128, 255, 255, 255);
    const D3DCOLOR kSideColours[]   = {
        D3DCOLOR_ARGB(128, 255, 255, 255), D3DCOLOR_ARGB(128, 0, 255, 0),
        D3DCOLOR_ARGB(128, 255, 0, 0), D3DCOLOR_ARGB(128, 0, 0, 255),
    };
    const int   kSideColourCount      = 4;
    const float kCircleStepDegrees    = 4.0f;
    const float kDegreesToRadians     = 3.141592653589f / 180.0f;
    const float kJunctionCrossSize    = 5.0f;
    const float kYellowLampDrop       = 2.5f;
    const float kGreenLampDrop        = 5.0f;
    const float kHumanNodeCrossSize   = 2.5f;
    const float kVehicleNodeCrossSize = 5.0f;
    const float kOutlinePointCrossSize = 10.0f;
    const float kBuildingCrossSize    = 2.0f;

    void AddLine(const D3DXVECTOR3& from, const D3DXVECTOR3& to, D3DCOLOR colour)
    {
        // The capacity is fetched fresh on every call and passed along with the array, so the add
        // routine always gets the array's current bound next to the count it advances.
        int32_t capacity = 0;
        LineVertex* lines = g_CityDebugLineServices.m_pfnGetSharedLines(&capacity);
        g_CityDebugLineServices.m_pfnAddLine(&g_CityDebugLineCount, lines, from, to, colour, capacity);
    }

    void AddCross(const D3DXVECTOR3& centre, float halfSize, D3DCOLOR colour)
    {
        int32_t capacity = 0;
        LineVertex* lines = g_CityDebugLineServices.m_pfnGetSharedLines(&capacity);
        g_CityDebugLineServices.m_pfnAddCross(&g_CityDebugLineCount, lines, centre, halfSize, colour, capacity);
    }

    void Flush()
    {
        int32_t capacity = 0;
        g_CityDebugLineServices.m_pfnFlushLines(&g_CityDebugLineCount,
                                                g_CityDebugLineServices.m_pfnGetSharedLines(&capacity));
    }

    // This is checked only between items, so one item's lines are never split across a flush. The
    // count can therefore pass kCityDebugFlushVertices by up to one item's lines before it is
    // drawn.
    void FlushWhenFull()
    {
        if (g_CityDebugLineCount >= kCityDebugFlushVertices)
            Flush();
    }

    // Lot and sub-lot points carry only x and z. The default puts them at the debug ground height
    // of 1523.5.
    D3DXVECTOR3 Ground(const CityPoint& p, float y = kCityDebugGroundHeight) { return D3DXVECTOR3(p.x, y, p.z); }

    // An index from one table into another is drawn only when it is there.
    bool IsIndexIn(int32_t index, size_t size) { return index >= 0 && static_cast<size_t>(index) < size; }

    // 90 chords, each from angle a + 4 to a.
    void AddCircle(const D3DXVECTOR3& centre, float radius, D3DCOLOR colour)
    {
        // For example, i = 0 runs from (r cos 4°, r sin 4°) to (r, 0) about the centre. The last
        // chord, i = 89, ends at 356° and starts at 360°, so the ring closes at the point where
        // the first chord ended.
        for (int i = 0; i < kCityDebugCircleChords; ++i)
        {
            const float a = static_cast<float>(i) * kCircleStepDegrees * kDegreesToRadians;
            const float b = (static_cast<float>(i) * kCircleStepDegrees + kCircleStepDegrees) * kDegreesToRadians;
            AddLine(D3DXVECTOR3(centre.x + radius * std::cos(b), centre.y, centre.z + radius * std::sin(b)),
                    D3DXVECTOR3(centre.x + radius * std::cos(a), centre.y, centre.z + radius * std::sin(a)), colour);
        }
    }

    void DrawPopulationRings()
    {
        D3DXVECTOR3 viewer;
        g_ProceduralCityDebugServices.m_pfnGetViewerPosition(&viewer);
        // The rings take the viewer's x and z but lie at the ground height whatever the viewer's
        // altitude. For example, a vehicle distance of 200 gives vehicle rings at 200 and 185.
        const D3DXVECTOR3 centre(viewer.x, kCityDebugGroundHeight, viewer.z);
        const float vehicles = gv_traffic_vehicle_population_distance;
        const float civilians = gv_traffic_civilian_population_distance;
        AddCircle(centre, vehicles, kVehicleColour);
        AddCircle(centre, kCityDebugVehicleRimShare * vehicles, kVehicleColour);
        AddCircle(centre, civilians, kCivilianColour);
        AddCircle(centre, kCityDebugCivilianRimShare * civilians, kCivilianColour);
        Flush();
    }

    D3DCOLOR LightColour(int32_t state)
    {
        switch (state)
        {
        case kTrafficLightGreen:  return CityDebugColour(0.0f, 1.0f, 0.0f, 1.0f);
        case kTrafficLightYellow: return CityDebugColour(1.0f, 1.0f, 0.0f, 1.0f);
        case kTrafficLightRed:    return CityDebugColour(1.0f, 0.0f, 0.0f, 1.0f);
        // Any state other than the three known ones draws white, so such a light still shows.
        default:                  return kWhite;
        }
    }

    // The zone's corners are its half extents, signs counted by the bits of
    // the corner's number, carried by its transform; an edge joins two
    // corners one bit apart.
    void DrawStopZone(const TrafficLight& light, D3DCOLOR colour)
    {
        const D3DXVECTOR3& h = light.stopZoneHalfExtents;
        D3DXVECTOR3 corners[8];
        for (int c = 0; c < 8; ++c)
        {
            // Bit 0 picks the sign of x, bit 1 of y and bit 2 of z. For example, corner 5 (binary
            // 101) is (+h.x, -h.y, +h.z) before the transform.
            const D3DXVECTOR3 local((c & 1) ? h.x : -h.x, (c & 2) ? h.y : -h.y, (c & 4) ? h.z : -h.z);
            D3DXVec3TransformCoord(&corners[c], &local, &light.stopZoneTransform);
        }
        // Each corner links only to the corners that set one of its clear bits, so each of the 12
        // box edges is drawn once. Corner 0 links to 1, 2 and 4; corner 3 links only to 7; corner
        // 7 adds nothing.
        for (int c = 0; c < 8; ++c)
            for (int bit = 1; bit < 8; bit <<= 1)
                if ((c & bit) == 0)
                    AddLine(corners[c], corners[c | bit], colour);
    }

    void DrawTrafficLight(const TrafficLight& light)
    {
        const D3DCOLOR colour = LightColour(light.state);
        // The end of each lamp line is lowered by 2.5 for yellow and by 5 for green. Red and any
        // other state end at the lamp position itself.
        const float drop = light.state == kTrafficLightYellow  ? kYellowLampDrop
                           : light.state == kTrafficLightGreen ? kGreenLampDrop
                                                               : 0.0f;
        const D3DXMATRIX& zone = light.stopZoneTransform;
        // Row 3 of the transform holds its translation, the stop zone's centre, where every lamp
        // line starts.
        const D3DXVECTOR3 centre(zone.m[3][0], zone.m[3][1], zone.m[3][2]);
        // The stored count is clamped into 0..kMaxTrafficLamps, so a negative or oversized count
        // never reads past the lamp array.
        const int lamps = std::clamp(light.lampCount, 0, kMaxTrafficLamps);
        for (int i = 0; i < lamps; ++i)
            AddLine(centre, D3DXVECTOR3(light.lamps[i].x, light.lamps[i].y - drop, light.lamps[i].z), colour);
        DrawStopZone(light, colour);
    }

    void DrawTrafficLightControllers()
    {
        for (const TrafficLightController& controller : g_TrafficLightControllers)
        {
            // A -1 index skips the whole controller, lights included. Any other index outside the
            // intersection table drops only the junction cross; the lights are still drawn.
            if (controller.intersectionIndex == -1)
                continue;
            if (IsIndexIn(controller.intersectionIndex, g_RoadIntersections.size()))
                AddCross(g_RoadIntersections[controller.intersectionIndex].position, kJunctionCrossSize, kWhite);
            // The light count is clamped into 0..kMaxTrafficLights, for the same reason as the
            // lamp count.
            const int lights = std::clamp(controller.lightCount, 0, kMaxTrafficLights);
            for (int i = 0; i < lights; ++i)
                DrawTrafficLight(controller.lights[i]);
            FlushWhenFull();
        }
        Flush();
    }

    template <typename Node>
    void DrawNodeLinks(const std::vector<Node>& nodes, const Node& node, D3DCOLOR colour)
    {
        const D3DXVECTOR3 from(node.x, node.y, node.z);
        // Both neighbours are drawn from this node, so two nodes linked to each other get their
        // segment twice. A -1 link is skipped.
        for (int32_t link : { node.backwardNode, node.forwardNode })
            if (link != -1 && IsIndexIn(link, nodes.size()))
                AddLine(from, D3DXVECTOR3(nodes[link].x, nodes[link].y, nodes[link].z), colour);
    }

    void DrawStreetNodes(float level)
    {
        // Levels 1 and 3 draw crosses, and levels of 2 or more draw links. So 2 gives links only,
        // 3 gives both, and 4 or more gives links only again. A fractional level such as 1.5 draws
        // neither.
        const bool crosses = level == 1.0f || level == 3.0f;
        const bool links = level >= 2.0f;
        for (const HumanNode& node : g_HumanNodes)
        {
            if (crosses)
                AddCross(D3DXVECTOR3(node.x, node.y, node.z), kHumanNodeCrossSize, kCivilianColour);
            if (links)
                DrawNodeLinks(g_HumanNodes, node, kHumanLinkColour);
            FlushWhenFull();
        }
        Flush();
        for (const VehicleNode& node : g_VehicleNodes)
        {
            if (crosses)
                AddCross(D3DXVECTOR3(node.x, node.y, node.z), kVehicleNodeCrossSize, kVehicleColour);
            if (links)
                DrawNodeLinks(g_VehicleNodes, node, node.side >= 0 && node.side < kSideColourCount
                                                        ? kSideColours[node.side]
                                                        : kWhite);
            FlushWhenFull();
        }
        Flush();
    }

    D3DCOLOR ColourOf(const D3DXCOLOR& c) { return CityDebugColour(c.r, c.g, c.b, c.a); }

    // One line per pair of points and the closing line, when there are two.
    void DrawOutline(const std::vector<CityPoint>& points, D3DCOLOR colour)
    {
        // With exactly two points, the loop line and the closing line are the same segment, drawn
        // there and back.
        if (points.size() < 2)
            return;
        for (size_t i = 0; i + 1 < points.size(); ++i)
        {
            AddLine(Ground(points[i]), Ground(points[i + 1]), colour);
            FlushWhenFull();
        }
        AddLine(Ground(points.back()), Ground(points.front()), colour);
    }

    // The lot is drawn one unit below the ground lines, as its axis-aligned bounds rectangle
    // rather than its outline, together with both edges of each cross-street strip.
    void DrawCursorLot(const CityLot& lot)
    {
        const float y = kCityDebugCursorHeight;
        const D3DXVECTOR3 a(lot.minX, y, lot.minZ), b(lot.maxX, y, lot.minZ), c(lot.maxX, y, lot.maxZ),
            d(lot.minX, y, lot.maxZ);
        AddLine(a, b, kCursorLotColour);
        AddLine(b, c, kCursorLotColour);
        AddLine(c, d, kCursorLotColour);
        AddLine(d, a, kCursorLotColour);
        for (const CrossStreet& street : lot.crossStreets)
        {
            const float dx = street.x2 - street.x1, dz = street.z2 - street.z1;
            const float length = std::sqrt(dx * dx + dz * dz);
            // A zero-length street has no direction to offset from. The negated test also skips a
            // NaN length.
            if (!(length > 0.0f))
                continue;
            // (dz, -dx) is the street direction turned a quarter turn in x-z and scaled to the
            // half width. For example, a street of length 100 along +x gives (0, -30), so its
            // edges lie 30 either side in z.
            const float nx = dz / length * kCityDebugStreetHalfWidth, nz = -dx / length * kCityDebugStreetHalfWidth;
            for (float sign : { 1.0f, -1.0f })
                AddLine(D3DXVECTOR3(street.x1 + sign * nx, y, street.z1 + sign * nz),
                        D3DXVECTOR3(street.x2 + sign * nx, y, street.z2 + sign * nz), kWhite);
        }
    }

    struct LotModes
    {
        float level;
        bool  cityWindowLots;   // the editor's city window with "Visualize City Lots" set
        bool  haveCursor;
        float cursorX;
        float cursorZ;
    };

    // Each part has its own condition. Level 2 adds point crosses and the cursor lot. Any level up
    // to 2 draws the outline, including level 0 when the lot check box alone brought the group
    // here. Level 3 or the check box draws the sub-lots, and level 4 draws the triangles.
    void DrawLot(const CityLot& lot, const LotModes& modes)
    {
        const D3DCOLOR colour = ColourOf(lot.color);
        if (modes.level == 2.0f)
            for (const CityPoint& p : lot.points)
            {
                AddCross(Ground(p), kOutlinePointCrossSize, kWhite);
                FlushWhenFull();
            }
        if (modes.level <= 2.0f)
            DrawOutline(lot.points, colour);
        if (modes.level == 2.0f && modes.haveCursor && IsInsideOutline(lot.points, modes.cursorX, modes.cursorZ))
            DrawCursorLot(lot);
        if (modes.level == 3.0f || modes.cityWindowLots)
            for (const CitySubLot& sub : lot.subLots)
                DrawOutline(sub.points, ColourOf(sub.color));
        if (modes.level == 4.0f)
            for (const LotTriangle& t : lot.triangles)
            {
                for (int k = 0; k < 3; ++k)
                    AddLine(Ground(t.points[k]), Ground(t.points[(k + 1) % 3]), colour);
                FlushWhenFull();
            }
        Flush();
    }

    void DrawLots(float level, bool cityWindowLots)
    {
        LotModes modes = { level, cityWindowLots, false, 0.0f, 0.0f };
        // The cursor is queried only at level 2, the only level that uses it; at every other level
        // haveCursor stays false.
        if (level == 2.0f)
            modes.haveCursor = g_ProceduralCityDebugServices.m_pfnGetCursorGroundPoint(&modes.cursorX, &modes.cursorZ);
        // The lot at LargestLotIndex is skipped. All others are drawn in table order, each flushed
        // at its end.
        for (size_t i = 0; i < g_CityLots.size(); ++i)
            if (static_cast<int32_t>(i) != LargestLotIndex)
                DrawLot(g_CityLots[i], modes);
    }

    void DrawBuilding(const ProceduralBuilding& building)
    {
        const D3DXVECTOR3 position(building.x, building.y, building.z);
        AddCross(position, kBuildingCrossSize, kWhite);
        // scale.z holds the type's footprint, like the other two components. For example, a
        // footprint of 40 puts each corner 20 from the centre along both rotated axes.
        const float half = building.scale.z / 2.0f;
        const float a = building.angle * kDegreesToRadians;
        const float c = std::cos(a), s = std::sin(a);
        const float xs[4] = { -half, half, half, -half };
        const float zs[4] = { -half, -half, half, half };
        D3DXVECTOR3 corners[4];
        for (int k = 0; k < 4; ++k)
            corners[k] = D3DXVECTOR3(position.x + xs[k] * c + zs[k] * s, position.y, position.z - xs[k] * s + zs[k] * c);
        for (int k = 0; k < 4; ++k)
            AddLine(corners[k], corners[(k + 1) % 4], kWhite);
    }

    void DrawBuildings()
    {
        for (const ProceduralBuilding& building : g_ProceduralBuildings)
        {
            DrawBuilding(building);
            FlushWhenFull();
        }
        Flush();
    }
}

int32_t g_CityDebugLineCount = 0;

D3DCOLOR CityDebugColour(float red, float green, float blue, float alpha)
{
    // For example, 0.5 gives 128: 127.5 + 0.5 truncates to 128. Values at or beyond the ends are
    // clamped before any multiplication.
    const auto byte = [](float c) {
        if (c >= 1.0f)
            return 255;
        if (c <= 0.0f)
            return 0;
        return static_cast<int>(c * 255.0f + 0.5f);
    };
    return D3DCOLOR_ARGB(byte(alpha), byte(red), byte(green), byte(blue));
}

void DrawProceduralCityDebug()
{
    const ProceduralCityDebugServices& s = g_ProceduralCityDebugServices;
    // Each call starts from an empty count, and every group ends with a flush that empties the
    // list again. This is what leaves the count at 0 between calls.
    g_CityDebugLineCount = 0;
    if (gv_debug_dynamic_traffic >= 1.0f)
        DrawPopulationRings();
    if (gv_debug_traffic_light_controllers >= 1.0f)
        DrawTrafficLightControllers();
    if (gv_debug_human_and_vehicle_nodes >= 1.0f)
        DrawStreetNodes(gv_debug_human_and_vehicle_nodes);

    const float level = gv_debug_procedural_city;
    // The window state is read once per call. While the window is open, the footprints check box
    // alone decides whether buildings are drawn; otherwise only level 5 draws them. With the
    // window open, the lot check box can run the lots group even at console level 0.
    const bool cityWindow = s.m_pfnIsEditorCityWindowOpen();
    const bool windowLots = cityWindow && s.m_pfnIsVisualizeCityLotsSet();
    if (level >= 1.0f || windowLots)
        DrawLots(level, windowLots);
    const bool buildings = cityWindow ? s.m_pfnIsVisualizeBuildingFootprintsSet() : level == 5.0f;
    if (buildings)
        DrawBuildings();
}
