// The program's answers to what the scene's lights, lens flares, near shadow
// map and early post-processing pass read of the entities, the city and the
// physics, and the passes that draw the entities, foliage, fences and
// buildings into their targets.
#include "render/LensFlares.h"
#include "render/Lights.h"
#include "render/ProjectiveTextures.h"
#include "render/ScreenSpacePasses.h"

#include "city/RoadRendering.h"
#include "engine/EngineTimer.h"
#include "engine/GameEngine.h"
#include "entities/BaseEntity.h"
#include "entities/EntityDrawing.h"
#include "entities/EntityGrid.h"
#include "entities/EntityTable.h"
#include "entities/GeometryTests.h"
#include "models/D3DSkinnedMesh.h"
#include "physics/Havok.h"
#include "render/Camera.h"
#include "terrain/GPUBuildings.h"
#include "terrain/GPUFoliage.h"
#include "terrain/Sky.h"
#include "terrain/TerrainFrame.h"
#include "terrain/TerrainShadowMap.h"
#include "terrain/Water.h"
#include "world/ControlModes.h"
#include "ui/EditorToolPanels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
    // Joints are matched with strstr, so any joint whose name merely contains this text counts as
    // a light.
    const char    kLightJointName[] = "light_source";
    const int32_t kEmergencyBone = 5;
    // In EmergencyPhase the sine argument is time / 350 × π, so a flare goes through a full cycle
    // every 700 ms and changes sign every 350 ms.
    const double  kEmergencyFlashMs = 350.0;

    CBaseEntity* EntityAt(int32_t slot)
    {
        return slot >= 0 && slot < kMaxEntities ? g_pEntities[slot] : nullptr;
    }

    // Returns -1 for an empty slot, an entity whose physics is not a building, or a type outside
    // the model table; typeId is written only after those checks pass. It returns 0 when the type
    // has no first model. Otherwise it fills joints with up to maxJoints matching joints, in the
    // mesh's joint order.
    int32_t EntityLightJoints(int32_t slot, int32_t* typeId, LightJoint* joints, int32_t maxJoints)
    {
        CBaseEntity* e = EntityAt(slot);
        if (!e || e->GetPhysicsType() != kPhysicsBuilding || e->m_Type < 0 || e->m_Type >= kMaxEntityModels)
            return -1;
        *typeId = e->m_Type;
        const CD3DSkinnedMesh* model = pEntityModels[e->m_Type][0];
        if (!model)
            return 0;
        int32_t count = 0;
        const int32_t joints_ = static_cast<int32_t>(model->m_Joints.size());
        for (int32_t i = 0; i < joints_ && count < maxJoints; ++i)
        {
            if (!std::strstr(model->m_Joints[i].m_Name, kLightJointName))
                continue;
            e->GetBoneWorldPosition(&joints[count].position, i);
            // The previous position is that of the preceding joint index, clamped at 0, so a light
            // on joint 0 gets the same point twice.
            e->GetBoneWorldPosition(&joints[count].previous, std::max(i - 1, 0));
            ++count;
        }
        return count;
    }

    // The soldier keeps no flashlight switch yet, so no flashlight shines.
    bool Flashlight(FlashlightState* /*out*/) { return false; }

    // False when nothing is under direct control; out is then left unchanged.
    bool ControlledPosition(D3DXVECTOR3* out)
    {
        if (!g_pControlledEntity)
            return false;
        *out = g_pControlledEntity->m_vPosition;
        return true;
    }

    bool RealTimeLights() { return g_EditorRealTimeLights != 0; }

    float EntitySize(int32_t slot)
    {
        CBaseEntity* e = EntityAt(slot);
        return e ? e->m_Size : 0.0f;
    }

    // CastRay reports a miss by putting kRayMiss in all three components, so a difference in any
    // one component counts as a hit.
    bool PhysicsRayHits(const D3DXVECTOR3& from, const D3DXVECTOR3& to)
    {
        D3DXVECTOR3 normal;
        D3DXVECTOR3 hit = CHavok::CastRay(from.x, from.y, from.z, to.x, to.y, to.z, &normal);
        return hit.x != CHavok::kRayMiss || hit.y != CHavok::kRayMiss || hit.z != CHavok::kRayMiss;
    }

    // One entity stands in for every building in turn: posed at its marker,
    // it gives the box once and the mesh test when a line meets the box.
    CBaseEntity& BuildingStandIn(int32_t index)
    {
        // Every call overwrites the same static entity. A reference kept from an earlier call
        // therefore shows the latest building, and each use must finish before the next call. The
        // index is not checked here; both callers keep it below the marker count.
        static CBaseEntity s_Building;
        const BuildingMarker& m = g_BuildingMarkers[index];
        // An out-of-range marker type is clamped to the first or last building type; for example,
        // -3 uses type 0.
        s_Building.m_Type = static_cast<int16_t>(kBuildingTypeModels[std::clamp(m.type, 0, kBuildingTypes - 1)]);
        s_Building.m_vPosition = D3DXVECTOR3(m.x, m.y, m.z);
        s_Building.SetHeading(m.angleDegrees);
        s_Building.BuildBoundingBox();
        return s_Building;
    }

    // Builds the world-space axis-aligned bound of an oriented box. Each world axis gets the sum,
    // over the box's three local axes, of that axis's |component| times its half extent. Example:
    // a unit-half-extent box turned 45° about Y gets an x extent of 0.707 + 0 + 0.707 ≈ 1.414.
    void AxisBox(const OrientedBox& box, D3DXVECTOR3* lo, D3DXVECTOR3* hi)
    {
        D3DXVECTOR3 centre, extent(0.0f, 0.0f, 0.0f);
        GetTransformPosition(&centre, box.transform);
        const float h[3] = { box.halfExtents.x, box.halfExtents.y, box.halfExtents.z };
        for (int row = 0; row < 3; ++row)
        {
            extent.x += std::fabs(box.transform(row, 0)) * h[row];
            extent.y += std::fabs(box.transform(row, 1)) * h[row];
            extent.z += std::fabs(box.transform(row, 2)) * h[row];
        }
        *lo = centre - extent;
        *hi = centre + extent;
    }

    int32_t BuildingBoxes(LightBlockerBox* out, int32_t max)
    {
        // Writes at most max boxes; any markers beyond that are silently left out.
        int32_t count = std::min(g_BuildingMarkerCount, max);
        for (int32_t i = 0; i < count; ++i)
        {
            CBaseEntity& building = BuildingStandIn(i);
            AxisBox(building.m_Box, &out[i].boxMin, &out[i].boxMax);
            GetBroadphaseCell(&out[i].cellX, &out[i].cellZ, building.m_vPosition.x, building.m_vPosition.z);
        }
        return count;
    }

    // The marker count doubles as the generation value, so it changes only when markers are added
    // or removed.
    int32_t BuildingBoxGeneration() { return g_BuildingMarkerCount; }

    bool SegmentHitsBuilding(int32_t index, const D3DXVECTOR3& from, const D3DXVECTOR3& to)
    {
        if (index < 0 || index >= g_BuildingMarkerCount)
            return false;
        return BuildingStandIn(index).MeshRayTest(from, to, 0, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0, 0);
    }

    bool EntityBlocks(CBaseEntity* e, const D3DXVECTOR3& from, const D3DXVECTOR3& to)
    {
        // The cheap oriented-box test comes first, so the costly mesh test runs only for entities
        // whose box the segment crosses.
        if (!SegmentIntersectsOrientedBox(from, to, e->m_Box))
            return false;
        // A human the player controls in first-person view never blocks, since the camera sits
        // inside its body.
        if (e == g_pControlledEntity && e->GetPhysicsType() == kPhysicsHuman && g_bFirstPersonCamera)
            return false;
        float distance = 0.0f;
        D3DXVECTOR3 span = to - from;
        if (!e->MeshRayTest(from, to, 0, nullptr, nullptr, nullptr, &distance, nullptr, 0, 0, 0))
            return false;
        // A hit counts only if it lies more than one unit short of the segment's end, so a surface
        // at the target itself does not block. Example: for a 10-unit segment, a hit at 9.5 is not
        // below 9, so the segment is not blocked.
        return distance < D3DXVec3Length(&span) - 1.0f;
    }

    bool SegmentBlockedByEntities(const D3DXVECTOR3& from, const D3DXVECTOR3& to, int32_t excluded)
    {
        // Skips empty, inactive, type-58 and in-vehicle entities, and the excluded slot. It
        // returns at the first blocker, so the order of slots does not change the answer.
        for (int32_t slot = 0; slot < kMaxEntities; ++slot)
        {
            CBaseEntity* e = g_pEntities[slot];
            if (!e || !e->m_bActive || e->m_Type == 58 || e->IsInVehicle() || slot == excluded)
                continue;
            if (EntityBlocks(e, from, to))
                return true;
        }
        return false;
    }

    void EyeCell(int32_t* cellX, int32_t* cellZ)
    {
        // The engine keeps the view position negated; negating it again gives the eye, and only
        // its x and z pick the broadphase cell.
        const D3DXVECTOR3 eye = -g_Engine.m_vViewPosition;
        GetBroadphaseCell(cellX, cellZ, eye.x, eye.z);
    }

    void DrawLightShadowCasters(int32_t light)
    {
        RenderAllGPUEntities(true, false, false, light, true, false, false);
        RenderAllGPUHumans(true, false, false, light, true, false);
    }

    IDirect3DSurface9* CurrentTarget()
    {
        // GetRenderTarget adds a reference to the surface it returns. The result is null when
        // there is no device or the call fails, and a non-null surface must be released by the
        // caller.
        IDirect3DSurface9* target = nullptr;
        IDirect3DDevice9* device = g_Engine.m_D3D.m_pDevice;
        if (device && FAILED(device->GetRenderTarget(0, &target)))
            target = nullptr;
        return target;
    }

    void DrawEntitiesIntoBoundTarget(int32_t pass)
    {
        IDirect3DSurface9* target = CurrentTarget();
        RenderEntitiesIntoTarget(pass, target);
        // Releases the reference that CurrentTarget added once the pass has drawn into the
        // surface.
        if (target)
            target->Release();
    }

    void DrawInteriorLitEntities() { DrawEntitiesIntoBoundTarget(ENTITY_PASS_INTERIOR_LIGHTS); }

    // Draws the scene for the early post-processing pass in a fixed order: the water quad first,
    // then entity early depth, foliage, and fences (only with a device). High buildings come
    // before low ones.
    void DrawPostProcessScene()
    {
        RenderWaterPostProcessQuad(GetWaterShaderHeight());
        DrawEntitiesIntoBoundTarget(ENTITY_PASS_EARLY_DEPTH);
        RenderFoliage3D(&g_Engine, 0, 1, 0, 0);
        if (g_Engine.m_D3D.m_pDevice)
            RenderFenceWalls(&g_Engine, 0, 1, -1, 0);
        BuildingPass pass;
        pass.postProcess = true;
        RenderHighBuildings(pass);
        RenderLowBuildings(pass);
    }

    // Fills the near shadow map. Terrain blocks use the near light's view-projection, then the
    // entities' near-shadow pass, foliage, fences (only with a device), and the buildings flagged
    // as local shadow casters.
    void DrawNearShadowCasters()
    {
        DrawTerrainBlocksShadow(g_NearLightViewProjection);
        DrawEntitiesIntoBoundTarget(ENTITY_PASS_NEAR_SHADOW);
        RenderFoliage3D(&g_Engine, 1, 0, 0, 0);
        if (g_Engine.m_D3D.m_pDevice)
            RenderFenceWalls(&g_Engine, 1, 0, 1, 0);
        BuildingPass pass;
        pass.shadow = true;
        pass.local = 1;
        RenderHighBuildings(pass);
        RenderLowBuildings(pass);
    }

    // False for an empty or out-of-range slot, in which case none of the outputs are written.
    bool LightOwner(int32_t slot, int32_t* type, bool* controlled, bool* active)
    {
        CBaseEntity* e = EntityAt(slot);
        if (!e)
            return false;
        *type = e->m_Type;
        *controlled = e == g_pControlledEntity;
        *active = e->GetRootFlag();
        return true;
    }

    // The vehicles keep no flash phase of their own: the siren's lights
    // alternate red and blue, each slot a little apart from the next.
    float EmergencyPhase(int32_t slot)
    {
        // The result lies in [-1, 1]. Adding the slot shifts the phase by one radian per slot, so
        // neighbouring vehicles do not flash in step.
        return static_cast<float>(std::sin(GetTimerTime() / kEmergencyFlashMs * 3.14159265 + slot));
    }

    int32_t EmergencyFlares(EmergencyFlare* out, int32_t max)
    {
        int32_t count = 0;
        for (int32_t slot = 0; slot < kMaxEntities && count < max; ++slot)
        {
            CBaseEntity* e = g_pEntities[slot];
            // Only types 177 and 181 qualify, and only with the horn on, the root flag set and the
            // lit flag set.
            if (!e || (e->m_Type != 177 && e->m_Type != 181) || !e->m_bHorn || !e->GetRootFlag() || !e->m_bLit)
                continue;
            EmergencyFlare& f = out[count++];
            e->GetBoneWorldPosition(&f.position, kEmergencyBone);
            f.phase = EmergencyPhase(slot);
            f.cameraDistance = e->GetRootFloatProperty();
        }
        return count;
    }

    float WeatherFactor()
    {
        const SkyWorldInputs& w = g_Sky.m_World;
        // Takes the strongest of rain, snow and the fifth weather type, clamped to [0, 1]; for
        // example, rain 0.3 and snow 1.4 give 1.
        return std::clamp(std::max({ w.rainAmount, w.snowAmount, w.weatherType5Amount }), 0.0f, 1.0f);
    }

    // The comma expression assigns all four service tables during this translation unit's dynamic
    // initialisation. The bool exists only to run those assignments and is never read.
    [[maybe_unused]] const bool s_LightServicesInstalled = (
        g_LightWorldServices = LightWorldServices{
            &EntityLightJoints, &Flashlight, &ControlledPosition, &RealTimeLights, &EntitySize,
            &PhysicsRayHits, &BuildingBoxes, &BuildingBoxGeneration, &SegmentHitsBuilding,
            &SegmentBlockedByEntities, &EyeCell, &DrawLightShadowCasters, &DrawInteriorLitEntities },
        g_LensFlareServices = LensFlareServices{ &LightOwner, &EmergencyFlares, &WeatherFactor },
        g_ScreenSpaceServices = ScreenSpaceServices{ &DrawPostProcessScene },
        g_NearShadowServices = NearShadowServices{ &DrawNearShadowCasters },
        true);
}
