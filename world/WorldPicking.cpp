#include "world/WorldPicking.h"

#include "engine/ConsoleVariables.h"
#include "engine/Direct3D.h"
#include "engine/GUIServices.h"
#include "engine/GameEngine.h"
#include "entities/BaseEntity.h"
#include "entities/BuildingEntity.h"
#include "entities/EntityTable.h"
#include "entities/GeometryTests.h"
#include "city/CityLots.h"
#include "entities/EntityGrid.h"
#include "physics/Havok.h"
#include "platform/d3d9/D3DXMath.h"
#include "terrain/GPUBuildings.h"
#include "ui/GUI.h"
#include "world/ControlModes.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

// The pick starts with no point and with -1 for entity, unit and target.
CursorPick g_CursorPick = { D3DXVECTOR3(kPickNoPoint, kPickNoPoint, kPickNoPoint), -1, -1, -1, {} };

namespace
{
    const float kNoHit = 99999.0f;
    const float kDegreesToRadians = 3.14159265358979f / 180.0f;
    const float kEditorPlaneHeight = 1000.0f;
    const int16_t kRocketType = 106;
    const int16_t kFlagType = 3;
    const int16_t kRayIgnoredTypes[] = { 18, 3, 106 };
    const int16_t kSpecialTypes[] = { 185, 186, 199, 138 };

    const D3DXVECTOR3 kNoPoint(kPickNoPoint, kPickNoPoint, kPickNoPoint);

    // A point counts as missing only when all three coordinates equal kPickNoPoint.
    bool HasPoint(const D3DXVECTOR3& p) { return p.x != kPickNoPoint || p.y != kPickNoPoint || p.z != kPickNoPoint; }

    float Distance(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
    {
        const D3DXVECTOR3 d = a - b;
        return D3DXVec3Length(&d);
    }

    bool IsOneOf(int16_t value, const int16_t* list, size_t count)
    {
        for (size_t i = 0; i < count; ++i)
            if (list[i] == value)
                return true;
        return false;
    }

    // A placed building stands in as a building entity of its model.
    void StandAsBuilding(CBuildingEntity& stand, const BuildingMarker& b)
    {
        stand.m_vPosition = D3DXVECTOR3(b.x, b.y, b.z);
        // A building type outside the table becomes entity type 0 instead of indexing past
        // kBuildingTypeModels.
        stand.m_Type = static_cast<int16_t>(b.type >= 0 && b.type < kBuildingTypes ? kBuildingTypeModels[b.type] : 0);
        // The stored yaw in degrees is negated and converted: 90 becomes a rotation of -pi/2 about
        // Y.
        D3DXMatrixRotationY(&stand.m_matOrientation, -(b.angleDegrees * kDegreesToRadians));
        // The box is rebuilt last, from the new position, type and orientation, because BoxAndMesh
        // tests that box before the mesh.
        stand.UpdateBoundingBox();
    }

    // Box, then mesh; the distance from `from` when the mesh is met.
    // Stand-ins are placed by their orientation; real entities by their bones.
    bool BoxAndMesh(CBaseEntity& e, const D3DXVECTOR3& from, const D3DXVECTOR3& to, uint8_t group,
                    D3DXVECTOR3* point, D3DXVECTOR3* normal, float* distance, int32_t* material)
    {
        if (!SegmentIntersectsOrientedBox(from, to, e.m_Box))
            return false;
        int32_t bone = -1;
        const uint8_t rigid = e.m_ID < 0 ? 1 : 0;
        return e.MeshRayTest(from, to, -1, point, normal, &bone, distance, material, rigid, 0, group);
    }

    void PickBuildings(const D3DXVECTOR3& from, const D3DXVECTOR3& to, float* best, D3DXVECTOR3* point)
    {
        CBuildingEntity stand;
        const int count = GetBuildingCount();
        for (int i = 0; i < count; ++i)
        {
            StandAsBuilding(stand, *GetBuilding(i));
            D3DXVECTOR3 hit, normal;
            float distance = kNoHit;
            int32_t material = 0;
            // A building hit replaces the point only when nearer than *best, so buildings behind
            // the physics hit are ignored.
            if (BoxAndMesh(stand, from, to, 0, &hit, &normal, &distance, &material) && distance < *best)
            {
                *best = distance;
                *point = hit;
            }
        }
    }

    bool InView(CBaseEntity* e) { return e->GetRootFlag(); }

    // The nearest entity of the slots that the filter takes, whose box the
    // pick segment meets within reach of the point; -1 when none.
    template <typename Filter>
    int32_t NearestPicked(int32_t slots, float dmax, Filter filter)
    {
        // The segment is the one PickWorldAlongRay stored, so this must run after it.
        const D3DXVECTOR3& start = g_CursorPick.m_vSegment[0];
        const D3DXVECTOR3& end = g_CursorPick.m_vSegment[1];
        int32_t nearest = -1;
        float best = FLT_MAX;
        for (int32_t slot = 0; slot < slots; ++slot)
        {
            CBaseEntity* e = g_pEntities[slot];
            // The controlled entity, entities whose root flag is clear and entities the filter
            // rejects are never picked.
            if (e == nullptr || e == g_pControlledEntity || !InView(e) || !filter(e))
                continue;
            const float distance = Distance(e->m_vPosition, start);
            // Entities are culled by distance before the box test: one is skipped when its centre
            // is at least m_Size * kPickModelReach + dmax from the start, or no nearer than the
            // best so far. With a tie, the lower slot is kept.
            if (distance >= e->m_Size * kPickModelReach + dmax || distance >= best)
                continue;
            if (!SegmentIntersectsOrientedBox(start, end, e->m_Box))
                continue;
            // Nearness is measured from the segment start to the entity's position, not to where
            // the box is met.
            best = distance;
            nearest = slot;
        }
        return nearest;
    }

    void PickEntities(float dmax)
    {
        // Every type except kRocketType is a candidate, across all kMaxEntities slots.
        g_CursorPick.m_Entity = NearestPicked(kMaxEntities, dmax, [](CBaseEntity* e) { return e->m_Type != kRocketType; });
        if (g_pControlledEntity != nullptr)
        {
            // While an entity is controlled, unit and target are cleared, and only m_Entity is
            // picked.
            g_CursorPick.m_Unit = -1;
            g_CursorPick.m_Target = -1;
            return;
        }
        // Unit and target search only the first kNetworkedEntities slots. A unit excludes props,
        // buildings, kFlagType and dead entities; a target excludes only buildings.
        g_CursorPick.m_Unit = NearestPicked(kNetworkedEntities, dmax, [](CBaseEntity* e) {
            const int32_t physics = e->GetPhysicsType();
            return physics != kPhysicsProp && physics != kPhysicsBuilding && e->m_Type != kFlagType &&
                   e->m_State != kStateDead;
        });
        g_CursorPick.m_Target = NearestPicked(kNetworkedEntities, dmax,
                                              [](CBaseEntity* e) { return e->GetPhysicsType() != kPhysicsBuilding; });
    }

    // The editor picks its own ground plane and the building entities.
    void PickForEditor(const D3DXVECTOR3& start, const D3DXVECTOR3& direction, float* best, D3DXVECTOR3* point)
    {
        float along = 0.0f;
        // The direction is normalised, so along is a distance comparable with best; the plane
        // replaces the point only when nearer.
        if (CrossLevelPlane(start, direction, kEditorPlaneHeight, &along) && along < *best)
        {
            *best = along;
            *point = start + direction * along;
        }
        // Building entities are tested along the stored fixed-length segment, not along the
        // unbounded ray.
        const D3DXVECTOR3 end = g_CursorPick.m_vSegment[1];
        for (int32_t slot = 0; slot < kMaxEntities; ++slot)
        {
            CBaseEntity* e = g_pEntities[slot];
            if (e == nullptr || e->GetPhysicsType() != kPhysicsBuilding)
                continue;
            D3DXVECTOR3 hit, normal;
            float distance = kNoHit;
            int32_t material = 0;
            if (BoxAndMesh(*e, start, end, 0, &hit, &normal, &distance, &material) && distance < *best)
            {
                *best = distance;
                *point = hit;
            }
        }
    }

    bool IsInPark(float x, float z)
    {
        for (const CityLot& lot : g_CityLots)
            if (lot.kind == kCityLotKindPark && !lot.points.empty() && IsInsideOutline(lot.points, x, z))
                return true;
        return false;
    }

    bool WithinCells(const D3DXVECTOR3& origin, float x, float z, int reach)
    {
        int ox = 0, oz = 0, cx = 0, cz = 0;
        GetBroadphaseCell(&ox, &oz, origin.x, origin.z);
        GetBroadphaseCell(&cx, &cz, x, z);
        // The comparison is strict: with reach 2, cells one apart in x and z pass, and cells two
        // apart fail.
        return std::abs(cx - ox) < reach && std::abs(cz - oz) < reach;
    }

    struct RayBest
    {
        float       m_Distance = kNoHit;
        D3DXVECTOR3 m_vPoint = kNoPoint;
        // A query that meets nothing returns this upward normal, value 0 and kNoPoint, unless the
        // ground probe has set them.
        D3DXVECTOR3 m_vNormal{ 0.0f, 1.0f, 0.0f };
        int32_t     m_Value = 0;
    };

    void RayTestEntity(CBaseEntity& e, const D3DXVECTOR3& o, const D3DXVECTOR3& t, uint8_t group, RayBest& best)
    {
        D3DXVECTOR3 hit, normal;
        float distance = kNoHit;
        int32_t material = 0;
        if (BoxAndMesh(e, o, t, group, &hit, &normal, &distance, &material) && distance < best.m_Distance)
            best = RayBest{ distance, hit, normal, material };
    }

    bool IsRayEntity(const CBaseEntity* e)
    {
        const int32_t physics = const_cast<CBaseEntity*>(e)->GetPhysicsType();
        return !IsOneOf(e->m_Type, kRayIgnoredTypes, std::size(kRayIgnoredTypes)) && physics != kPhysicsHuman &&
               physics != kPhysicsMonster && physics != kPhysicsTreaded;
    }
}

bool CrossLevelPlane(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction, float height, float* along)
{
    // A horizontal direction never meets a level plane.
    if (direction.y == 0.0f)
        return false;
    const float t = (height - origin.y) / direction.y;
    // Only crossings ahead of the origin count. A t of zero, a negative t or a non-finite t
    // returns false and leaves *along unchanged. Origin y 1010, direction y -0.5 and height 1000
    // give t 20.
    if (!(t > 0.0f) || !std::isfinite(t))
        return false;
    *along = t;
    return true;
}

bool BuildPickRay(float x, float y, float width, float height, const D3DXMATRIX& view, const D3DXMATRIX& projection,
                  D3DXVECTOR3* origin, D3DXVECTOR3* direction)
{
    // Zero scale terms would divide by zero in the view-space point below.
    if (!(width > 0.0f) || !(height > 0.0f) || projection.m[0][0] == 0.0f || projection.m[1][1] == 0.0f)
        return false;
    D3DXMATRIX inverse;
    if (D3DXMatrixInverse(&inverse, nullptr, &view) == nullptr)
        return false;
    // The cursor is mapped to normalised coordinates: x 0 on width 800 gives -1, and x 400 gives
    // 0. y is flipped because screen rows grow downwards. Dividing by the projection scales gives
    // a view-space point kPickCastLength deep.
    const D3DXVECTOR3 inView((2.0f * x / width - 1.0f) / projection.m[0][0] * kPickCastLength,
                             -(2.0f * y / height - 1.0f) / projection.m[1][1] * kPickCastLength, kPickCastLength);
    D3DXVECTOR3 far;
    D3DXVec3TransformCoord(&far, &inView, &inverse);
    // The translation row of the inverted view is the camera position, which becomes the ray
    // origin.
    const D3DXVECTOR3 start(inverse.m[3][0], inverse.m[3][1], inverse.m[3][2]);
    D3DXVECTOR3 way = far - start;
    // A zero-length way fails instead of being normalised.
    if (D3DXVec3Length(&way) <= 0.0f)
        return false;
    D3DXVec3Normalize(direction, &way);
    *origin = start;
    return true;
}

void PickWorldAlongRay(const D3DXVECTOR3& start, const D3DXVECTOR3& direction)
{
    g_CursorPick.m_vSegment[0] = start;
    // Two lengths are used: the stored segment of kPickSegmentLength feeds the box tests, while
    // the physics cast reaches kPickCastLength.
    g_CursorPick.m_vSegment[1] = start + direction * kPickSegmentLength;
    const D3DXVECTOR3 far = start + direction * kPickCastLength;
    D3DXVECTOR3 point = CHavok::CastRay(start.x, start.y, start.z, far.x, far.y, far.z, nullptr);
    const bool cast = point.y != CHavok::kRayMiss;
    if (!cast)
        point = kNoPoint;
    // dmax bounds the entity pick: the physics hit distance, or the whole cast length on a miss.
    // best starts from the same hit, so buildings must be nearer to win.
    const float dmax = cast ? Distance(point, start) : kPickCastLength;
    float best = cast ? dmax : FLT_MAX;
    PickBuildings(start, g_CursorPick.m_vSegment[1], &best, &point);
    float along = 0.0f;
    // The water plane is tried only when something was already hit. It then wins if the ray
    // crosses the water height sooner.
    if (HasPoint(point) &&
        CrossLevelPlane(start, direction, static_cast<float>(g_EntityWorldServices.m_pfnGetWaterHeight()), &along) &&
        along < best)
    {
        best = along;
        point = start + direction * along;
    }
    if (g_EntityWorldServices.m_pfnIsEditorActive())
        PickForEditor(start, direction, &best, &point);
    g_CursorPick.m_vPoint = point;
    // Entities are picked with dmax from the physics cast, even when a building or the water gave
    // a nearer point.
    PickEntities(dmax);
    // With a controlled entity and no hit at all, the point falls back to the far end of the cast.
    if (g_pControlledEntity != nullptr && !HasPoint(g_CursorPick.m_vPoint))
        g_CursorPick.m_vPoint = far;
}

void PickWorldUnderCursor(int32_t x, int32_t y)
{
    if (g_pD3DDevice == nullptr)
        return;
    // Over a menu screen, a GUI window or the open console, the pick is cleared and nothing is
    // cast. m_Target and the segment keep their earlier values.
    if (g_GUIServices.m_pfnIsMenuScreen() || g_Engine.m_GUI.windowUnderCursor != -1 || g_Engine.m_Console.m_Visible)
    {
        g_CursorPick.m_Unit = -1;
        g_CursorPick.m_Entity = -1;
        g_CursorPick.m_vPoint = kNoPoint;
        return;
    }
    const DisplayMode& mode = GetCurrentDisplayMode();
    float width = static_cast<float>(mode.width);
    const float height = static_cast<float>(mode.height);
    // In this mode the pick ray is built over half the display width.
    if (gv_use_oculus_vr >= 1.0f)
        width *= 0.5f;
    // The cursor is clamped to the screen, so a position outside it picks along an edge.
    float mx = std::clamp(static_cast<float>(x), 0.0f, width);
    float my = std::clamp(static_cast<float>(y), 0.0f, height);
    if (g_EntityWorldServices.m_pfnIsEditorActive())
    {
        // In the editor, the pick goes through the screen centre whatever the cursor position.
        mx = width * 0.5f;
        my = height * 0.5f;
    }
    D3DXVECTOR3 start, direction;
    if (g_pControlledEntity != nullptr)
    {
        D3DXVECTOR3 aimOrigin, aimDirection;
        // With a controlled entity, its weapon ray replaces the camera ray, and the cursor
        // position is not used.
        g_pControlledEntity->GetWeaponRay(&start, &direction, &aimOrigin, &aimDirection);
        if (D3DXVec3Length(&direction) <= 0.0f)
            return;
        D3DXVec3Normalize(&direction, &direction);
    }
    else if (!BuildPickRay(mx, my, width, height, g_matView, g_matProjection, &start, &direction))
        return;
    PickWorldAlongRay(start, direction);
}

D3DXVECTOR3 RayCastWorld(const D3DXVECTOR3& o, const D3DXVECTOR3& t, int32_t ignore, const RayCastFlags& flags,
                         int32_t* hitValue, D3DXVECTOR3* normal)
{
    RayBest best;
    if (flags.m_bGround)
    {
        // A vertical probe: the ground straight below or above the origin.
        best.m_vPoint = D3DXVECTOR3(o.x, kRayGroundHeight, o.z);
        // The probe distance is the vertical gap: an origin 10 above kRayGroundHeight gives 10.
        // Any nearer building or entity hit replaces it.
        best.m_Distance = std::fabs(o.y - kRayGroundHeight);
        // Parks are looked up only when m_bParks is set; otherwise the ground always reports
        // kRayHitGround.
        best.m_Value = flags.m_bParks && IsInPark(o.x, o.z) ? kRayHitPark : kRayHitGround;
    }
    if (flags.m_bBuildings)
    {
        CBuildingEntity stand;
        const int count = GetBuildingCount();
        for (int i = 0; i < count; ++i)
        {
            const BuildingMarker& b = *GetBuilding(i);
            // Only markers within kRayBuildingCells broadphase cells of the origin, in both x and
            // z, are tested.
            if (!WithinCells(o, b.x, b.z, kRayBuildingCells))
                continue;
            StandAsBuilding(stand, b);
            RayTestEntity(stand, o, t, 0, best);
        }
    }
    // The loop runs only when entities or special types were asked for.
    for (int32_t slot = 0; slot < kNetworkedEntities && (flags.m_bEntities || flags.m_bSpecial); ++slot)
    {
        CBaseEntity* e = g_pEntities[slot];
        if (e == nullptr || slot == ignore)
            continue;
        const bool special = IsOneOf(e->m_Type, kSpecialTypes, std::size(kSpecialTypes));
        if (flags.m_bEntities && IsRayEntity(e) && WithinCells(o, e->m_vPosition.x, e->m_vPosition.z, kRayEntityCells))
            RayTestEntity(*e, o, t, 0, best);
        // An entity can be tested twice, in group 0 as a ray entity and in group 1 as a special
        // type; the nearer hit wins.
        if (flags.m_bSpecial && special && WithinCells(o, e->m_vPosition.x, e->m_vPosition.z, kRaySpecialCells))
            RayTestEntity(*e, o, t, 1, best);
    }
    // Both outputs are optional; null pointers are skipped.
    if (normal)
        *normal = best.m_vNormal;
    if (hitValue)
        *hitValue = best.m_Value;
    return best.m_vPoint;
}
