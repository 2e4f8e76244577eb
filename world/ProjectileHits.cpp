/*
 * Tests one travelled stretch of a projectile against entities, foliage markers, building markers
 * and water, keeps the nearest hit, then plays its effects and applies damage.
 * UpdateProjectileHits builds a Stretch, rebuilds stale marker grids, runs the four tests in a
 * fixed order into one Hit through Keep, and passes the winner to Impact. In grid search,
 * candidates come from broadphase grids. The entity grid is rebuilt on every call outside a
 * Begin/EndProjectileHitFrame bracket, and once per frame inside it. Marker grids are rebuilt when
 * invalidated or when marker or description counts change. Every marker is tested by posing one
 * shared building entity as its model.
 */
#include "world/ProjectileHits.h"

#include "city/ProceduralBuildings.h"
#include "engine/ConsoleVariables.h"
#include "engine/EngineTimer.h"
#include "engine/GeometryHelpers.h"
#include "entities/BaseEntity.h"
#include "entities/BuildingEntity.h"
#include "entities/EntityDamage.h"
#include "entities/EntityDescription.h"
#include "entities/EntityTable.h"
#include "entities/GeometryTests.h"
#include "models/D3DSkinnedMesh.h"
#include "entities/EntityGrid.h"
#include "physics/Havok.h"
#include "platform/d3d9/D3DXMath.h"
#include "platform/system/Random.h"
#include "terrain/GPUBuildings.h"
#include "terrain/GPUFoliage.h"
#include "terrain/Water.h"
#include "world/Explosions.h"
#include "world/GameRules.h"
#include "world/HitGrid.h"
#include "world/ProjectilePool.h"
#include "world/ProjectileServices.h"
#include "world/VehicleSeats.h"

#include <cmath>
#include <cstring>

namespace
{
    // The distance of "no hit yet"; also the far-away position given to empty entity slots in scan
    // search.
    const float kNoHit = 99999.0f;
    const float kDegreesToRadians = 3.14159265358979f / 180.0f;
    // Water hits farther than this along the ray are ignored.
    const float kWaterReach = 20000.0f;
    // Decals are placed 0.05 units out along the surface normal.
    const float kDecalLift = 0.05f;
    const int16_t kFlagType = 3;               // capture flags are never hit
    const int32_t kSkippedMarkerTypes[] = { 261, 2 };
    const int32_t kLooseMarkerTypes[] = { 238, 239, 243 };   // tested by their bones, not as one rigid piece
    const float kPropPush = 125.0f;
    const float kTankPush = 500.0f;
    const float kTankPushOffset = 100.0f;
    const float kDamageForce = 1000.0f;
    const float kShellDecalSize = 10.0f;

    // Starts as no hit at distance kNoHit with an upward normal, so any real hit is nearer.
    struct Hit
    {
        float       m_Distance = kNoHit;
        D3DXVECTOR3 m_vPoint{ 0.0f, 0.0f, 0.0f };
        D3DXVECTOR3 m_vNormal{ 0.0f, 1.0f, 0.0f };
        int32_t     m_Code = PROJECTILE_HIT_NONE;
        int32_t     m_Bone = -1;
        int32_t     m_Surface = HIT_SURFACE_PLAIN;
        int32_t     m_Number = -1;   // entity slot, marker or triangle index
    };

    // One stretch and its owner, as the tests below need them.
    struct Stretch
    {
        D3DXVECTOR3 m_vFrom, m_vTo, m_vUnit;
        int32_t     m_Owner, m_Kind, m_Damage;
        int         m_CellX, m_CellZ;
        float       m_Length;
        D3DXVECTOR3 m_vLo, m_vHi;   // the stretch's box
    };

    // HIT_SEARCH_GRID uses the broadphase grids and bounds; any other value scans the full tables.
    HitSearch g_Search = HIT_SEARCH_GRID;
    bool      g_bInFrame = false;
    bool      g_bEntityGridFresh = false;
    bool      g_bMarkerGridFresh = false;
    // Start at -1 so the first call never matches the live counts.
    int32_t   g_FoliageGridCount = -1;
    int32_t   g_BuildingGridCount = -1;

    // The world box around each marker's stand-in box, made with the grids,
    // with the model it was made from: the grid search skips a marker whose
    // box lies clear of the stretch's box, which the exact box test would
    // refuse as well. A marker whose model has changed since is tested in
    // full.
    struct MarkerBounds
    {
        D3DXVECTOR3            m_vLo, m_vHi;
        const CD3DSkinnedMesh* m_pModel;
    };
    const float kBoundsMargin = 0.05f;

    MarkerBounds g_FoliageBounds[kMaxFoliageMarkers];
    MarkerBounds g_BuildingBounds[kMaxBuildingMarkers];
    // The description count at the last marker build; a change in it forces a rebuild.
    size_t       g_GridDescriptionCount = 0;

    CHitGrid<kNetworkedEntities>   g_EntityGrid;
    CHitGrid<kMaxFoliageMarkers>   g_FoliageGrid;
    CHitGrid<kMaxBuildingMarkers>  g_BuildingGrid;
    // Shared by all tests: each gather overwrites it, so a test must finish reading it before the
    // next gather runs.
    int32_t                        g_Candidates[kMaxFoliageMarkers];

    // Returns a whole number from 0 to range-1 as a float, e.g. 0 to 359 for Random(360).
    float Random(int range) { return static_cast<float>(sys::rand() % range); }

    bool IsOneOf(int32_t value, const int32_t* list, size_t count)
    {
        for (size_t i = 0; i < count; ++i)
            if (list[i] == value)
                return true;
        return false;
    }

    bool WithinReach(const Stretch& s, float x, float z)
    {
        int cx = 0, cz = 0;
        GetBroadphaseCell(&cx, &cz, x, z);
        // Both cell differences must be strictly below kHitCellReach: with a reach of 2,
        // neighbouring cells pass and cells two apart fail.
        return std::abs(cx - s.m_CellX) < kHitCellReach && std::abs(cz - s.m_CellZ) < kHitCellReach;
    }

    bool SameKind(int32_t a, int32_t b)
    {
        // Equal codes, or two non-negative codes (both entity slots), count as one kind.
        return a == b || (a >= 0 && b >= 0);
    }

    // The nearer hit wins. Between two of one kind at the same distance the
    // lower number wins, as in a scan of the list in order; an earlier kind
    // keeps a tie with a later one.
    void Keep(Hit& best, float distance, const D3DXVECTOR3& point, const D3DXVECTOR3& normal, int32_t code,
              int32_t bone, int32_t surface, int32_t number)
    {
        const bool nearer = distance < best.m_Distance;
        // Example: entities in slots 7 and 3, both at distance 12, end with slot 3 kept; a water
        // hit tying an entity hit leaves the entity.
        const bool earlier = distance == best.m_Distance && SameKind(code, best.m_Code) && number < best.m_Number;
        if (!nearer && !earlier)
            return;
        best = Hit{ distance, point, normal, code, bone, surface, number };
    }

    // The one building entity that stands in for every marker: made once,
    // never in the entity table, rewritten for each marker tested.
    CBuildingEntity& MarkerStandIn()
    {
        // A function-local static, built on first use and reused for every marker.
        static CBuildingEntity stand;
        return stand;
    }

    // --- Candidates --------------------------------------------------------

    bool IsEntityCandidate(int32_t slot, int32_t owner)
    {
        const CBaseEntity* e = g_pEntities[slot];
        // Skips empty slots, dead entities, the shooter itself and flags.
        return e != nullptr && e->m_State != kStateDead && slot != owner && e->m_Type != kFlagType;
    }

    void BuildEntityGrid()
    {
        g_EntityGrid.Begin();
        // Only the networked slots are entered, each by the cell of its position.
        for (int32_t slot = 0; slot < kNetworkedEntities; ++slot)
        {
            const CBaseEntity* e = g_pEntities[slot];
            if (e == nullptr)
                continue;
            int cx = 0, cz = 0;
            GetBroadphaseCell(&cx, &cz, e->m_vPosition.x, e->m_vPosition.z);
            g_EntityGrid.Add(slot, cx, cz);
        }
        g_EntityGrid.Finish();
        g_bEntityGridFresh = true;
    }

    const CD3DSkinnedMesh* ModelOf(int32_t type)
    {
        // Level-0 model pointer, or nullptr for a type outside the model table.
        return type >= 0 && type < kMaxEntityModels ? pEntityModels[type][0] : nullptr;
    }

    int32_t FoliageEntityType(const FoliageMarker& m)
    {
        // The foliage type's entity model sits in the low 16 bits; the result is -1 for a type
        // outside the foliage table.
        return m.type < kFoliageTypes ? (g_FoliageTypes[m.type].entityModel & 0xFFFF) : -1;
    }

    int32_t BuildingEntityType(const BuildingMarker& m)
    {
        return m.type >= 0 && m.type < kBuildingTypes ? kBuildingTypeModels[m.type] : -1;
    }

    // A marker stands in as a building entity of its model, turned about y.
    void PoseStandIn(CBuildingEntity& stand, const D3DXVECTOR3& position, int32_t type, float angleRadians)
    {
        stand.m_vPosition = position;
        stand.m_Type = static_cast<int16_t>(type);
        D3DXMatrixRotationY(&stand.m_matOrientation, -angleRadians);
        // Must follow the position and type change so the box matches the new pose.
        stand.UpdateBoundingBox();
    }

    MarkerBounds BoundsOf(CBuildingEntity& stand, const D3DXVECTOR3& position, int32_t type, float angleRadians)
    {
        PoseStandIn(stand, position, type, angleRadians);
        const OrientedBox& box = stand.m_Box;
        // Component by component: indexing past a vector's first member is
        // undefined, and an optimising build drops the other two.
        const float half[3] = { box.halfExtents.x, box.halfExtents.y, box.halfExtents.z };
        float       reach3[3] = { kBoundsMargin, kBoundsMargin, kBoundsMargin };
        for (int axis = 0; axis < 3; ++axis)
            for (int j = 0; j < 3; ++j)
                reach3[j] += std::fabs(box.transform(axis, j)) * half[axis];
        const D3DXVECTOR3 reach(reach3[0], reach3[1], reach3[2]);
        // The centre is the translation row of the box transform.
        const D3DXVECTOR3 centre(box.transform(3, 0), box.transform(3, 1), box.transform(3, 2));
        return MarkerBounds{ centre - reach, centre + reach, ModelOf(type) };
    }

    // True when the marker's box surely misses the stretch.
    bool ClearOfStretch(const MarkerBounds& b, int32_t type, const D3DXVECTOR3& lo, const D3DXVECTOR3& hi)
    {
        // Scan search never skips, and neither does a marker whose model pointer has changed since
        // the bounds were made.
        if (g_Search != HIT_SEARCH_GRID || b.m_pModel != ModelOf(type))
            return false;
        // The two boxes are apart if they are apart on any one axis.
        return hi.x < b.m_vLo.x || lo.x > b.m_vHi.x || hi.y < b.m_vLo.y || lo.y > b.m_vHi.y || hi.z < b.m_vLo.z ||
               lo.z > b.m_vHi.z;
    }

    void BuildMarkerGrids()
    {
        CBuildingEntity& stand = MarkerStandIn();
        g_FoliageGrid.Begin();
        // Counts are clamped to the table sizes for the loops, while the raw counts are stored
        // below, so the staleness check compares like with like.
        const int32_t foliage = std::clamp(g_FoliageMarkerCount, 0, kMaxFoliageMarkers);
        for (int32_t i = 0; i < foliage; ++i)
        {
            int cx = 0, cz = 0;
            const FoliageMarker& m = g_FoliageMarkers[i];
            GetBroadphaseCell(&cx, &cz, m.x, m.z);
            g_FoliageGrid.Add(i, cx, cz);
            g_FoliageBounds[i] = BoundsOf(stand, D3DXVECTOR3(m.x, m.y, m.z), FoliageEntityType(m), m.angle);
        }
        g_FoliageGrid.Finish();
        g_BuildingGrid.Begin();
        const int32_t buildings = std::clamp(g_BuildingMarkerCount, 0, kMaxBuildingMarkers);
        for (int32_t i = 0; i < buildings; ++i)
        {
            int cx = 0, cz = 0;
            const BuildingMarker& m = g_BuildingMarkers[i];
            GetBroadphaseCell(&cx, &cz, m.x, m.z);
            g_BuildingGrid.Add(i, cx, cz);
            g_BuildingBounds[i] = BoundsOf(stand, D3DXVECTOR3(m.x, m.y, m.z), BuildingEntityType(m),
                                           m.angleDegrees * kDegreesToRadians);
        }
        g_BuildingGrid.Finish();
        g_FoliageGridCount = g_FoliageMarkerCount;
        g_BuildingGridCount = g_BuildingMarkerCount;
        g_GridDescriptionCount = g_EntityDescriptions.size();
        g_bMarkerGridFresh = true;
    }

    // The numbers within reach of the stretch's start, ascending: from the
    // grid, or by scanning 0..count-1 with the same cell test.
    template <typename Grid, typename PositionOf>
    int GatherCandidates(const Grid& grid, int count, const Stretch& s, PositionOf position)
    {
        if (g_Search == HIT_SEARCH_GRID)
            return grid.Gather(s.m_CellX, s.m_CellZ, kHitCellReach, g_Candidates, kMaxFoliageMarkers);
        int n = 0;
        for (int i = 0; i < count; ++i)
        {
            const D3DXVECTOR3 p = position(i);
            if (WithinReach(s, p.x, p.z))
                g_Candidates[n++] = i;
        }
        return n;
    }

    // --- The four tests -----------------------------------------------------

    void TestEntities(const Stretch& s, Hit& best)
    {
        // Without a live owner nothing is tested against entities, and EntityImpact can read the
        // owner's slot without a check.
        if (s.m_Owner < 0 || s.m_Owner >= kMaxEntities || g_pEntities[s.m_Owner] == nullptr)
            return;
        // Rebuilt on every call outside a frame bracket, and once per frame inside one.
        if (g_Search == HIT_SEARCH_GRID && (!g_bInFrame || !g_bEntityGridFresh))
            BuildEntityGrid();
        const int n = GatherCandidates(g_EntityGrid, kNetworkedEntities, s, [](int i) {
            // In scan search an empty slot is placed far away so the cell test rejects it.
            return g_pEntities[i] != nullptr ? g_pEntities[i]->m_vPosition : D3DXVECTOR3(kNoHit, 0.0f, kNoHit);
        });
        for (int k = 0; k < n; ++k)
        {
            const int32_t slot = g_Candidates[k];
            if (!IsEntityCandidate(slot, s.m_Owner))
                continue;
            CBaseEntity* e = g_pEntities[slot];
            // The box test rejects most entities before the costlier mesh test.
            if (!SegmentIntersectsOrientedBox(s.m_vFrom, s.m_vTo, e->m_Box))
                continue;
            D3DXVECTOR3 point, normal;
            int32_t bone = -1, surface = HIT_SURFACE_PLAIN;
            float distance = kNoHit;
            if (e->MeshRayTest(s.m_vFrom, s.m_vTo, -1, &point, &normal, &bone, &distance, &surface, 0, 0, 0))
                Keep(best, distance, point, normal, slot, bone, surface, slot);
        }
    }

    // A marker stands in as a building entity of its model, turned about y.
    bool TestMarkerEntity(CBuildingEntity& stand, const Stretch& s, const D3DXVECTOR3& position, int32_t type,
                          float angleRadians, bool rigid, float* distance, D3DXVECTOR3* point, D3DXVECTOR3* normal)
    {
        PoseStandIn(stand, position, type, angleRadians);
        if (!SegmentIntersectsOrientedBox(s.m_vFrom, s.m_vTo, stand.m_Box))
            return false;
        int32_t bone = -1, surface = 0;
        return stand.MeshRayTest(s.m_vFrom, s.m_vTo, -1, point, normal, &bone, distance, &surface,
                                 rigid ? 1 : 0, 0, 0);
    }

    void TestFoliageMarkers(const Stretch& s, CBuildingEntity& stand, Hit& best)
    {
        const int count = std::clamp(g_FoliageMarkerCount, 0, kMaxFoliageMarkers);
        const int n = GatherCandidates(g_FoliageGrid, count, s, [](int i) {
            return D3DXVECTOR3(g_FoliageMarkers[i].x, g_FoliageMarkers[i].y, g_FoliageMarkers[i].z);
        });
        for (int k = 0; k < n; ++k)
        {
            const FoliageMarker& m = g_FoliageMarkers[g_Candidates[k]];
            // Types outside the foliage table are skipped before their model is looked up.
            if (m.type >= kFoliageTypes)
                continue;
            const int32_t type = FoliageEntityType(m);
            if (IsOneOf(type, kSkippedMarkerTypes, std::size(kSkippedMarkerTypes)) ||
                ClearOfStretch(g_FoliageBounds[g_Candidates[k]], type, s.m_vLo, s.m_vHi))
                continue;
            // Types in the loose list are tested with the rigid flag at 0, all others with 1.
            const bool rigid = !IsOneOf(type, kLooseMarkerTypes, std::size(kLooseMarkerTypes));
            float distance = kNoHit;
            D3DXVECTOR3 point, normal;
            if (TestMarkerEntity(stand, s, D3DXVECTOR3(m.x, m.y, m.z), type, m.angle, rigid, &distance, &point,
                                 &normal))
                Keep(best, distance, point, normal, PROJECTILE_HIT_MARKER, -1, HIT_SURFACE_METAL, g_Candidates[k]);
        }
    }

    void TestBuildingMarkers(const Stretch& s, CBuildingEntity& stand, Hit& best)
    {
        const int count = std::clamp(g_BuildingMarkerCount, 0, kMaxBuildingMarkers);
        const int n = GatherCandidates(g_BuildingGrid, count, s, [](int i) {
            return D3DXVECTOR3(g_BuildingMarkers[i].x, g_BuildingMarkers[i].y, g_BuildingMarkers[i].z);
        });
        for (int k = 0; k < n; ++k)
        {
            const BuildingMarker& m = g_BuildingMarkers[g_Candidates[k]];
            // A building type outside its table is skipped before kBuildingTypeModels is indexed.
            if (m.type < 0 || m.type >= kBuildingTypes ||
                ClearOfStretch(g_BuildingBounds[g_Candidates[k]], BuildingEntityType(m), s.m_vLo, s.m_vHi))
                continue;
            float distance = kNoHit;
            D3DXVECTOR3 point, normal;
            if (TestMarkerEntity(stand, s, D3DXVECTOR3(m.x, m.y, m.z), kBuildingTypeModels[m.type],
                                 (m.angleDegrees * kDegreesToRadians), true, &distance, &point, &normal))
                Keep(best, distance, point, normal, PROJECTILE_HIT_BUILDING, -1, HIT_SURFACE_PLAIN, g_Candidates[k]);
        }
    }

    void TestWater(const Stretch& s, Hit& best)
    {
        // The water triangles are stored as consecutive vertex triples.
        const size_t count = WaterPhysicsTriangles.size() / 3;
        for (size_t i = 0; i < count; ++i)
        {
            const D3DXVECTOR3& a = WaterPhysicsTriangles[i * 3];
            const D3DXVECTOR3& b = WaterPhysicsTriangles[i * 3 + 1];
            const D3DXVECTOR3& c = WaterPhysicsTriangles[i * 3 + 2];
            float t = 0.0f, u = 0.0f, v = 0.0f;
            // The ray runs from the stretch start along its unit direction; the distance is then
            // recomputed from the triangle's plane.
            if (!IntersectRayTriangle(a, b, c, s.m_vFrom, s.m_vUnit, &t, &u, &v))
                continue;
            D3DXVECTOR3 n, e1 = b - a, e2 = c - a;
            D3DXVec3Cross(&n, &e1, &e2);
            const float across = D3DXVec3Dot(&n, &s.m_vUnit);
            // A zero dot product means the ray runs parallel to the plane.
            if (across == 0.0f)
                continue;
            const D3DXVECTOR3 toPlane = a - s.m_vFrom;
            // The distance along the ray to the plane: with the plane at y = 0, a start at y = 10
            // and a unit direction (0, -1, 0), along = 10.
            const float along = D3DXVec3Dot(&n, &toPlane) / across;
            // Rejects hits behind the start, beyond kWaterReach, not nearer than the best so far,
            // or past the end of the stretch.
            if (along < 0.0f || along > kWaterReach || along >= best.m_Distance || along >= s.m_Length)
                continue;
            // Water hits always report an upward normal.
            Keep(best, along, s.m_vFrom + s.m_vUnit * along, D3DXVECTOR3(0.0f, 1.0f, 0.0f), PROJECTILE_HIT_WATER,
                 -1, HIT_SURFACE_WATER, static_cast<int32_t>(i));
        }
    }

    // --- Impacts ------------------------------------------------------------

    void SpawnParticle(int32_t kind, const D3DXVECTOR3& position, float size, float lifeMs,
                       const D3DXVECTOR3& velocity)
    {
        // The last two spawn arguments are always passed as 0.
        g_EntityWorldServices.m_pfnSpawnParticle(kind, position, size, lifeMs, velocity, 0.0f, 0.0f);
    }

    void Sound(int32_t surface, const D3DXVECTOR3& position)
    {
        g_ProjectileServices.m_pfnPlayBulletImpact(surface, position);
    }

    void SparkBurst(const Hit& h, float s, float debrisLifeMs)
    {
        // One kind-10 particle, then seven kind-6 and three kind-11; s scales the sizes, so a
        // heavy bullet doubles them.
        SpawnParticle(10, h.m_vPoint, 0.05f, 100.0f, h.m_vNormal * 0.5f);
        for (int i = 0; i < 7; ++i)
            SpawnParticle(6, h.m_vPoint, (0.1f + Random(10) * 0.01f) * s, 80.0f, h.m_vNormal * 1.5f);
        for (int i = 0; i < 3; ++i)
            SpawnParticle(11, h.m_vPoint, (0.2f + Random(10) * 0.075f) * s, debrisLifeMs, D3DXVECTOR3(0, 0, 0));
    }

    void GlassBurst(const Hit& h, float s)
    {
        Sound(IMPACT_SURFACE_GLASS, h.m_vPoint);
        // Twenty-four kind-14 particles moving upward, each 0.05 to 0.23 times s in size.
        for (int i = 0; i < 24; ++i)
            SpawnParticle(14, h.m_vPoint, (0.05f + Random(10) * 0.02f) * s, 800.0f, D3DXVECTOR3(0, 1, 0));
    }

    void BloodBurst(int32_t kind, const Hit& h)
    {
        Sound(IMPACT_SURFACE_BODY, h.m_vPoint);
        for (int i = 0; i < 30; ++i)
        {
            // Horizontal speed is -0.35 to about 0.34, vertical 2.25 to 3.24, size 0.5 to 0.545.
            const D3DXVECTOR3 velocity((Random(100) - 50.0f) * 0.007f, 2.25f + Random(100) * 0.01f,
                                       (Random(100) - 50.0f) * 0.007f);
            SpawnParticle(kind, h.m_vPoint, 0.5f + Random(10) / 200.0f, 250.0f, velocity);
        }
    }

    // The way from the owner to what it hit; the projectile's own way when
    // the two stand at one point.
    D3DXVECTOR3 PushDirection(const CBaseEntity* owner, const CBaseEntity* target, const D3DXVECTOR3& unit)
    {
        D3DXVECTOR3 way = target->m_vPosition - owner->m_vPosition;
        const float length = D3DXVec3Length(&way);
        // Written as a negated test so a NaN length also falls back to the projectile's direction.
        if (!(length > 1e-4f))
            return unit;
        return way / length;
    }

    void SurfaceEffects(const Hit& h, int32_t physics, float s)
    {
        switch (h.m_Surface)
        {
        case HIT_SURFACE_GLASS:
            GlassBurst(h, s);
            break;
        case HIT_SURFACE_EARTH:
            Sound(IMPACT_SURFACE_EARTH, h.m_vPoint);
            SpawnParticle(10, h.m_vPoint, 0.25f * s, 400.0f, h.m_vNormal * 0.25f);
            for (int i = 0; i < 8; ++i)
                SpawnParticle(11, h.m_vPoint, 0.1f * s, 1000.0f, h.m_vNormal * (0.25f * s));
            break;
        default:
            // Default surfaces sound as a car on treaded physics and as metal otherwise, with
            // sparks.
            Sound(physics == kPhysicsTreaded ? IMPACT_SURFACE_CAR : IMPACT_SURFACE_METAL, h.m_vPoint);
            SparkBurst(h, s, 500.0f);
            break;
        }
    }

    // A building's own surfaces; false when the projectile passes on.
    bool BuildingEffects(const Hit& h, float s)
    {
        switch (h.m_Surface)
        {
        // Metal and the default surface stop the projectile; glass and open surfaces let it pass
        // on after any effects.
        case HIT_SURFACE_METAL:
            Sound(IMPACT_SURFACE_METAL, h.m_vPoint);
            SparkBurst(h, s, 1200.0f);
            return true;
        case HIT_SURFACE_GLASS:
            GlassBurst(h, s);
            return false;
        case HIT_SURFACE_OPEN:
            return false;
        default:
            SpawnParticle(10, h.m_vPoint, 0.25f, 500.0f, h.m_vNormal * 0.5f);
            Sound(IMPACT_SURFACE_EARTH, h.m_vPoint);
            for (int i = 0; i < 45; ++i)
                SpawnParticle(11, h.m_vPoint, (0.2f + Random(10) * 0.075f) * s, 1500.0f, D3DXVECTOR3(0, 0, 0));
            return true;
        }
    }

    bool IsWeaponType(int32_t type)
    {
        // The type must index the description table, and its category must be "Weapon".
        return type >= 0 && type < static_cast<int32_t>(g_EntityDescriptions.size()) &&
               g_EntityDescriptions[type].Category == "Weapon";
    }

    void BulletMarks(CBaseEntity* e, int32_t physics, const Hit& h, float s)
    {
        const bool marked = physics == kPhysicsBuilding || physics == kPhysicsProp || physics == kPhysicsTreaded ||
                            physics == kPhysicsWheeled || physics == kPhysicsHelicopter;
        // Only the listed physics types take bullet marks, and weapons never do.
        if (!marked || IsWeaponType(e->m_Type))
            return;
        int32_t type = 0;
        // Plain surfaces get decal type 0 at 0.66 * s (1.32 for a heavy bullet); glass uses type
        // 4, and open surfaces type 6 at 0.25 * s.
        float size = 0.66f * s;
        if (h.m_Surface == HIT_SURFACE_GLASS)
            type = 4;
        else if (h.m_Surface == HIT_SURFACE_OPEN)
        {
            type = 6;
            size = 0.25f * s;
        }
        g_ProjectileServices.m_pfnAddEntityImpactDecal(h.m_vPoint + h.m_vNormal * kDecalLift, h.m_vNormal, e->m_ID,
                                                        h.m_Bone, type, size, Random(360));
    }

    // Kinds 0 and 1 on an entity; false when the projectile passes on.
    // `hurts` is cleared for a small bullet on a tank.
    bool BulletImpact(CBaseEntity* owner, CBaseEntity* e, const Stretch& st, const Hit& h, bool* hurts)
    {
        // A heavy bullet doubles effect sizes and pushes; every other kind uses 1.
        const float s = st.m_Kind == PROJECTILE_KIND_HEAVY_BULLET ? 2.0f : 1.0f;
        const int32_t physics = e->GetPhysicsType();
        // A small bullet on a treaded vehicle still plays its effects but does no damage.
        if (st.m_Kind == PROJECTILE_KIND_BULLET && physics == kPhysicsTreaded)
            *hurts = false;
        BulletMarks(e, physics, h, s);
        if (physics == kPhysicsHuman)
            BloodBurst(9, h);
        else if (physics == kPhysicsMonster)
            BloodBurst(21, h);
        else if (physics == kPhysicsBuilding)
            return BuildingEffects(h, s);
        else
        {
            const D3DXVECTOR3 way = PushDirection(owner, e, st.m_vUnit);
            if (physics == kPhysicsProp && e->m_pRigidBody != nullptr)
            {
                // Props with a rigid body take 125 * s at the hit point; e.g. a heavy bullet gives
                // an impulse of length 250.
                const D3DXVECTOR3 push = way * (kPropPush * s);
                CHavok::ApplyBodyImpulse(push.x, push.y, push.z, h.m_vPoint.x, h.m_vPoint.y, h.m_vPoint.z,
                                         e->m_pRigidBody, true);
            }
            else if (physics == kPhysicsTreaded)
            {
                const D3DXVECTOR3 push = way * (kTankPush * s);
                // Treaded vehicles take 500 * s, applied at an offset 100 units along the push
                // direction.
                const D3DXVECTOR3 at = way * kTankPushOffset;
                ApplyImpulseToEntity(push.x, push.y, push.z, at.x, at.y, at.z, e);
            }
            SurfaceEffects(h, physics, s);
        }
        return true;
    }

    bool MayDamage(const CBaseEntity* owner, const CBaseEntity* e)
    {
        if (e->m_Team != owner->m_Team)
            return true;
        // Same-team damage needs friendly fire at 1 or more, and never applies in the bank heist
        // or gang war modes.
        return gv_friendly_fire >= 1.0f && g_CurrentGameplayMode != kGameModeBankHeist &&
               g_CurrentGameplayMode != kGameModeGangWar;
    }

    int32_t EntityImpact(const Stretch& st, const Hit& h)
    {
        // In this branch the hit code is the entity slot.
        CBaseEntity* e = g_pEntities[h.m_Code];
        CBaseEntity* owner = g_pEntities[st.m_Owner];
        // Hitting the owner's own target resets its target timer and its shot count.
        if (owner->m_pTarget == e)
        {
            owner->m_TargetTime = GetTimerTime();
            owner->m_ShotsAtTarget = 0;
        }
        const int32_t physics = e->GetPhysicsType();
        // Vehicle occupants whose boxes the stretch crosses are damaged before the vehicle itself.
        if (physics == kPhysicsTreaded || physics == kPhysicsWheeled)
            DamageVehicleOccupants(h.m_Code, st.m_vFrom, st.m_vTo, st.m_Owner, st.m_Kind, st.m_vUnit, st.m_Damage);
        bool hurts = true;
        if (st.m_Kind == PROJECTILE_KIND_BULLET || st.m_Kind == PROJECTILE_KIND_HEAVY_BULLET)
        {
            if (!BulletImpact(owner, e, st, h, &hurts))
                return PROJECTILE_HIT_NONE;
        }
        else if (st.m_Kind == PROJECTILE_KIND_SHELL)
        {
            if (physics == kPhysicsBuilding)
                g_ProjectileServices.m_pfnAddEntityImpactDecal(h.m_vPoint + h.m_vNormal * kDecalLift, h.m_vNormal,
                                                                e->m_ID, h.m_Bone, 0, kShellDecalSize, Random(360));
            // A shell decals a building it hits, and always explodes at the hit point.
            CreateExplosion(ExplosionInfo{ h.m_vPoint, h.m_vNormal, 1.0f, 0, st.m_Owner, 1.0f });
        }
        // Both slots are re-read after the effects and checked for null, so damage only reaches
        // slots still filled.
        e = g_pEntities[h.m_Code];
        owner = g_pEntities[st.m_Owner];
        if (e != nullptr && owner != nullptr && hurts && MayDamage(owner, e))
            e->ApplyDamage(st.m_Damage, st.m_Owner, st.m_vUnit * kDamageForce, static_cast<uint8_t>(h.m_Bone), 0,
                           1.0f, 1.0f);
        // The slot is reported as hit even when no damage was dealt.
        return h.m_Code;
    }

    void MarkerImpact(const Hit& h)
    {
        // Foliage marker decals are given entity -1 and bone -1.
        g_ProjectileServices.m_pfnAddEntityImpactDecal(h.m_vPoint + h.m_vNormal * kDecalLift, h.m_vNormal, -1, -1, 0,
                                                        1.0f, Random(360));
        Sound(IMPACT_SURFACE_METAL, h.m_vPoint);
        SparkBurst(h, 1.0f, 500.0f);
    }

    void BuildingMarkerImpact(const Hit& h)
    {
        g_ProjectileServices.m_pfnAddWorldDecal(h.m_vPoint + h.m_vNormal * kDecalLift, h.m_vNormal, 0, 1.0f,
                                                 Random(360));
        Sound(IMPACT_SURFACE_EARTH, h.m_vPoint);
        // The particle's life is divided by the world speed, floored at 0.01: a speed of 2 gives
        // 200 ms, and 0 gives 40000 ms.
        SpawnParticle(10, h.m_vPoint, 0.25f, 400.0f / std::max(gv_worldspeed, 0.01f), h.m_vNormal * 0.25f);
        for (int i = 0; i < 8; ++i)
            SpawnParticle(11, h.m_vPoint, 0.1f, 1000.0f, h.m_vNormal * 0.25f);
    }

    void WaterImpact(const Hit& h)
    {
        Sound(IMPACT_SURFACE_WATER, h.m_vPoint);
        SpawnParticle(15, h.m_vPoint, 1.5f, 300.0f, D3DXVECTOR3(0.0f, 0.35f, 0.0f));
        for (int i = 0; i < 64; ++i)
            SpawnParticle(14, h.m_vPoint, 0.05f + Random(10) * 0.02f, 800.0f, D3DXVECTOR3(0.0f, 1.0f, 0.0f));
        for (int i = 0; i < 64; ++i)
            SpawnParticle(14, h.m_vPoint, 0.04f + Random(10) * 0.015f, 1000.0f, D3DXVECTOR3(0.0f, 1.8f, 0.0f));
    }

    int32_t Impact(const Stretch& st, const Hit& h)
    {
        switch (h.m_Code)
        {
        case PROJECTILE_HIT_NONE:
            return PROJECTILE_HIT_NONE;
        case PROJECTILE_HIT_MARKER:
            MarkerImpact(h);
            return h.m_Code;
        case PROJECTILE_HIT_BUILDING:
            BuildingMarkerImpact(h);
            return h.m_Code;
        case PROJECTILE_HIT_WATER:
            WaterImpact(h);
            return h.m_Code;
        default:
            return EntityImpact(st, h);
        }
    }
}

int32_t UpdateProjectileHits(const D3DXVECTOR3& from, const D3DXVECTOR3& to, int32_t owner, int32_t kind,
                             const D3DXVECTOR3& unitDirection, int32_t damage)
{
    // An owner outside the networked slots gets no test at all.
    if (owner < 0 || owner >= kNetworkedEntities)
        return PROJECTILE_HIT_NONE;
    // The stretch box starts at from and is widened to cover to; the grid cell is taken from the
    // start point.
    Stretch s{ from, to, unitDirection, owner, kind, damage, 0, 0, 0.0f, from, from };
    D3DXVec3Minimize(&s.m_vLo, &from, &to);
    D3DXVec3Maximize(&s.m_vHi, &from, &to);
    GetBroadphaseCell(&s.m_CellX, &s.m_CellZ, from.x, from.z);
    const D3DXVECTOR3 span = to - from;
    s.m_Length = D3DXVec3Length(&span);
    // Marker grids are rebuilt when invalidated, or when a marker count or the description count
    // has changed.
    if (g_Search == HIT_SEARCH_GRID &&
        (!g_bMarkerGridFresh || g_FoliageGridCount != g_FoliageMarkerCount ||
         g_BuildingGridCount != g_BuildingMarkerCount || g_GridDescriptionCount != g_EntityDescriptions.size()))
        BuildMarkerGrids();
    Hit best;
    // The order matters for ties, since Keep lets an earlier kind keep a tie: entities first, then
    // foliage, then buildings, then water.
    TestEntities(s, best);
    CBuildingEntity& stand = MarkerStandIn();
    TestFoliageMarkers(s, stand, best);
    TestBuildingMarkers(s, stand, best);
    TestWater(s, best);
    return Impact(s, best);
}

void DamageVehicleOccupants(int32_t vehicle, const D3DXVECTOR3& from, const D3DXVECTOR3& to, int32_t owner,
                            int32_t kind, const D3DXVECTOR3& /*unitDirection*/, int32_t damage)
{
    // Kind 4 never damages occupants.
    if (kind == 4)
        return;
    for (const SeatEntry& seat : g_SeatTable)
    {
        // Seats of other vehicles, and the shooter's own seat, are skipped.
        if (seat.m_Vehicle != vehicle || seat.m_Occupant == owner)
            continue;
        if (seat.m_Occupant < 0 || seat.m_Occupant >= kMaxEntities)
            continue;
        CBaseEntity* occupant = g_pEntities[seat.m_Occupant];
        if (occupant == nullptr || !SegmentIntersectsOrientedBox(from, to, occupant->m_Box))
            continue;
        // Occupant damage is divided by kOccupantDamageDivisor in integer division, with an upward
        // force and bone 0.
        occupant->ApplyDamage(damage / kOccupantDamageDivisor, owner, D3DXVECTOR3(0.0f, 1.0f, 0.0f), 0, 0, 1.0f,
                              1.0f);
    }
}

bool IsNearHeadquarters(float x, float /*y*/, float z)
{
    // Headquarters indices outside the building list are skipped; only the horizontal distance
    // counts, and it must be strictly inside kHeadquartersZone.
    const int32_t indices[] = { g_SpecialBuildings.vigilanteHqIndex, g_SpecialBuildings.gangHqIndex[0],
                                g_SpecialBuildings.gangHqIndex[1], g_SpecialBuildings.gangHqIndex[2] };
    for (int32_t index : indices)
    {
        if (index < 0 || index >= static_cast<int32_t>(g_ProceduralBuildings.size()))
            continue;
        const ProceduralBuilding& b = g_ProceduralBuildings[index];
        const float dx = b.x - x, dz = b.z - z;
        if (dx * dx + dz * dz < kHeadquartersZone * kHeadquartersZone)
            return true;
    }
    return false;
}

void BeginProjectileHitFrame()
{
    // Marks the entity grid stale, so the first test in the frame rebuilds it and later tests
    // reuse it.
    g_bInFrame = true;
    g_bEntityGridFresh = false;
}

void EndProjectileHitFrame()
{
    g_bInFrame = false;
    // Outside a frame every entity test rebuilds the grid.
    g_bEntityGridFresh = false;
}

void SetProjectileHitSearch(HitSearch search)
{
    // Switching search modes leaves the grids and bounds as they are; scan search ignores them.
    g_Search = search;
}

HitSearch GetProjectileHitSearch()
{
    return g_Search;
}

void InvalidateProjectileHitGrid()
{
    // Forces a marker rebuild on the next update, for changes that leave the counts as they were.
    g_bMarkerGridFresh = false;
}
