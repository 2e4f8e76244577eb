// The human pass (RenderAllGPUHumans): every skinned human with the entity
// effect, posed from its animation channels or its ragdoll, and the weapon
// in its hand. The controlled entity and at most one further human near the
// camera get a self-shadow map of their own.
#include "entities/EntityDrawing.h"
#include "entities/EntityDrawingShared.h"

#include "engine/Console.h"
#include "engine/ConsoleVariables.h"
#include "entities/BaseEntity.h"
#include "entities/CharacterPose.h"
#include "entities/EntityInventory.h"
#include "entities/EntityTable.h"
#include "entities/EntityWorldServices.h"
#include "entities/GeometryTests.h"
#include "models/D3DSkinnedMesh.h"
#include "platform/d3d9/D3DXEffect.h"
#include "platform/d3d9/D3DXMath.h"
#include "render/Lights.h"
#include "render/VisibilityCells.h"
#include "world/VehicleSeats.h"

#include <algorithm>
#include <cmath>

namespace
{
    // The water height handed to the effect as gWaterHeight whenever a reflection is drawn or the
    // eye is under water.
    const float kUnderWaterHeight = 1523.5f;
    const float kCharacterPoseRate = 60.0f;
    // The value every weapon is drawn with, except the alternate-glow weapon, which gets
    // kAltWeaponDrawValue in its other mode and 0 otherwise.
    const float kWeaponDrawValue = 0.075f;
    const float kAltWeaponDrawValue = 200.0f;
    // A human whose root float property is above this draws no weapon.
    const float kWeaponReach = 500.0f;
    // A current inventory slot holding this weapon counts as an empty hand, so nothing is drawn in
    // it.
    const int   kEmptyHandItem = 10;

    // Either an active ragdoll index or GPU animation counts; such humans get the ragdoll
    // techniques, carry no weapon and escape the in-view and draw-distance culling below.
    bool IsRagdolled(CBaseEntity* e) { return e->m_Ragdoll != -1 || e->m_bGPUAnimated; }

    bool InsideACell(CBaseEntity* e)
    {
        // Without a cell finder installed every human counts as outside, so the interior pass
        // draws none of them.
        const auto find = g_EntityWorldServices.m_pfnFindCellAtPoint;
        return find && find(e->m_vPosition.x, e->m_vPosition.y, e->m_vPosition.z) != -1;
    }

    bool SeatedInLiveVehicle(CBaseEntity* e, int32_t* vehicle)
    {
        // The vehicle index is written only when a seat is found; true needs it in table range
        // with a live entity in that slot.
        const int32_t row = FindSeatByOccupant(e->m_ID);
        if (row < 0)
            return false;
        *vehicle = g_SeatTable[row].m_Vehicle;
        return *vehicle >= 0 && *vehicle < kMaxEntities && g_pEntities[*vehicle] != nullptr;
    }
}

// Ordered rejections; the first that matches hides the human. For example, a reflection pass skips
// a non-controlled human 150 units away before any view test runs.
bool ShouldDrawHuman(CBaseEntity* e, const EntityPassFlags& pass, const EntityPassScene& scene)
{
    if (e->GetPhysicsType() != kPhysicsHuman)
        return false;
    CBaseEntity* root = e->GetRoot();
    const bool controlled = e == scene.controlled;
    const bool ragdoll = IsRagdolled(e);
    if (pass.reflection && !controlled && e->m_CameraDistance > 100.0f)
        return false;
    if (!root->m_bInView && !ragdoll)
        return false;
    // The early depth and cube-map passes keep non-controlled humans only within twenty times
    // their scaled size.
    if ((pass.earlyDepth || pass.cubeMap) && !controlled && e->m_CameraDistance > e->m_Size * kModelScale * 20.0f)
        return false;
    if (root->m_bBeyondDrawDistance && !ragdoll)
        return false;
    // On indoor levels a human with no cell (-1) or in a hidden cell is never drawn.
    if (scene.indoorLevel && (e->m_VisibilityCell == -1 || !IsCellVisible(e->m_VisibilityCell)))
        return false;
    // Looking through a scope hides the controlled human in the main, early-depth and interior
    // passes, but it still casts a shadow and shows in reflections and the cube map.
    if (controlled && scene.scope && !pass.shadow && !pass.reflection && !pass.cubeMap)
        return false;
    // An interior light's shadow map: an index past the light table draws nobody, the light's own
    // entity is left out, and only humans whose box meets the light's sphere are drawn.
    if (pass.shadow && pass.interiorLight >= 0)
    {
        if (pass.interiorLight >= kMaxLights)
            return false;
        const LightRecord& light = g_LightRecords[pass.interiorLight];
        if (e->m_ID == light.entity || !SphereIntersectsOrientedBox(light.position, e->m_Box, light.radius))
            return false;
    }
    // The sun's shadow map stops at the scene's shadow draw distance (300 by default).
    if (pass.shadow && pass.interiorLight < 0 && e->m_CameraDistance > scene.shadowDrawDistance)
        return false;
    const bool inside = InsideACell(e);
    // Humans inside a cell appear only in the interior, shadow, early-depth and reflection passes,
    // so the main and cube-map passes leave them out; outside humans never appear in the interior
    // pass.
    if (inside && !pass.interiorPass && !pass.shadow && !pass.earlyDepth && !pass.reflection)
        return false;
    if (!inside && pass.interiorPass)
        return false;
    return true;
}

bool HumanBodyShown(CBaseEntity* e, const EntityPassFlags& pass, const EntityPassScene& scene)
{
    // Only the first-person view hides the player's body, and only outside the shadow, reflection
    // and cube-map passes, so the player keeps its shadow.
    return !(scene.firstPersonCamera && e == scene.controlled && !pass.shadow && !pass.reflection && !pass.cubeMap);
}

int32_t ChooseHumanModel(CBaseEntity* e)
{
    // Both an active ragdoll index and the wrecked flag are needed to swap in the wrecked-body
    // model; GPU animation alone keeps the entity's own type.
    return e->m_Ragdoll != -1 && e->m_bWrecked ? static_cast<int32_t>(ENTITY_TYPE_WRECKED_HUMAN) : e->m_Type;
}

// Level 0 when the model has no level 1; shadows use 1; the controlled human uses 0. Otherwise
// with a scaled size of 2 the switch comes at a root float property of 54 (2·12+30), or 108 for
// types 165 to 171.
int32_t ChooseHumanLod(CBaseEntity* e, int32_t model, const EntityPassFlags& pass, const EntityPassScene& scene)
{
    if (!HasModel(model, 1))
        return 0;
    if (pass.shadow)
        return 1;
    if (e == scene.controlled)
        return 0;
    const float k = e->m_Type >= 165 && e->m_Type <= 171 ? 2.0f : 1.0f;
    return e->GetRootFloatProperty() >= (e->m_Size * kModelScale * 12.0f + 30.0f) * k ? 1 : 0;
}

// The tests run in order: shadow beats early depth, reflection beats under-water, and under-water
// beats cube map, so an under-water cube-map pass takes the under-water technique. The flash-light
// and self-shadow variants exist only for non-ragdoll humans in the remaining passes.
const char* ChooseHumanTechnique(CBaseEntity* e, const EntityPassFlags& pass, const EntityPassScene& scene,
                                 bool selfShadow)
{
    const bool r = IsRagdolled(e);
    if (pass.shadow)
        return r ? "RenderRagdollShadow" : "RenderHumanShadow";
    if (pass.earlyDepth)
        return r ? "RenderRagdollPostProcess" : "RenderHumanPostProcess";
    if (pass.reflection && scene.underWater)
        return r ? "RenderRagdollReflectionUnderwater" : "RenderHumanReflectionUnderwater";
    if (pass.reflection)
        return r ? "RenderRagdollReflection" : "RenderHumanReflection";
    if (scene.underWater)
        return r ? "RenderRagdollUnderwater" : "RenderHumanUnderwater";
    if (pass.cubeMap)
        return r ? "RenderRagdollCubeMap" : "RenderHumanCubeMap";
    if (r)
        return "RenderRagdoll_SkinShader";
    if (e->m_FlashLightRemaining > 0.0)
        return selfShadow ? "RenderHuman_SkinShader2Lights_SelfShadow" : "RenderHuman_SkinShader2Lights";
    return selfShadow ? "RenderHuman_SkinShader_SelfShadow" : "RenderHuman_SkinShader";
}

namespace
{
    // One call's record; otherSelfShadowTaken changes during the loop so that at most one human
    // besides the controlled one gets a self-shadow map.
    struct HumanCall
    {
        EntityPassFlags flags;
        EntityPassScene scene;
        bool            interior = false;
        bool            otherSelfShadowTaken = false;
    };

    // Set once before the entity loop. Indoor levels, the first interior mode and the interior
    // pass bind the default texture in place of the terrain and near shadow maps, so no sun shadow
    // falls indoors.
    void SetCallValues(ID3DXEffect* fx, const HumanCall& call)
    {
        const EntityPassScene& s = call.scene;
        const EntityPassFlags& p = call.flags;
        if (!p.shadow && !p.earlyDepth && !p.reflection)
        {
            const bool dark = s.indoorLevel || s.interiorModeFirst || p.interiorPass;
            fx->SetTexture("terrainShadowTexture", dark ? s.defaultTexture : s.terrainShadow);
            fx->SetTexture("localShadowTexture", dark ? s.defaultTexture : s.nearShadow);
            fx->SetTexture("colorMapTexture", s.defaultTexture);
            fx->SetTexture("normalMapTexture", s.defaultTexture);
            fx->SetTexture("specularMapTexture", s.defaultTexture);
            fx->SetTexture("cubeMapTexture", s.cubeMap);
            fx->SetTexture("microMapTexture", s.microDetail);
            fx->SetTexture("detailMapTexture", s.detail);
            fx->SetVector("SpecColour", &s.specularColour);
            // While paused fTime is left as the effect last had it, which freezes time-driven
            // shading.
            if (!s.paused)
                fx->SetFloat("fTime", static_cast<float>(s.timeMs * 0.001));
            fx->SetFloat("fReflectionScaleBrightness", 1.0f);
        }
        fx->SetTexture("ProjectedTexture", s.fogOfWar);
        // This comes after the main-pass binding on purpose: caustics replace the micro-detail
        // texture when water is involved.
        if (p.reflection || s.underWater)
        {
            fx->SetTexture("microMapTexture", s.caustics);
            fx->SetFloat("gWaterHeight", kUnderWaterHeight);
            fx->SetFloat("gWaterDepthScaleValue", s.waterDepthScale);
        }
    }

    // The light of an interior-lit human: the nearest active light.
    void InteriorLight(CBaseEntity* e, D3DXVECTOR3* direction, float* falloff)
    {
        // With no active light the light points straight up at full falloff. A light 50 units away
        // with radius 200 gives falloff 0.75; radii under 1 count as 1.
        float best = 1e30f;
        *direction = D3DXVECTOR3(0.0f, 1.0f, 0.0f);
        *falloff = 1.0f;
        for (int i = 0; i < std::min<int>(g_LightCount, kMaxLights); ++i)
        {
            const LightRecord& l = g_LightRecords[i];
            if (!l.active)
                continue;
            const D3DXVECTOR3 d = l.position - e->m_vPosition;
            const float distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
            if (distance >= best)
                continue;
            best = distance;
            *direction = Normalised(d);
            *falloff = std::clamp(1.0f - distance / std::max(l.radius, 1.0f), 0.0f, 1.0f);
        }
    }

    // Interior mode lights by the nearest light; a human inside a cell gets 0.25 interior ambient,
    // otherwise its cell's build value times 1+2·daylight, e.g. 0.1 at noon gives 0.3, and 0 for a
    // cell out of range. Outside interior mode the sun direction is negated, as sunDirection
    // points towards the ground.
    void SetLighting(ID3DXEffect* fx, CBaseEntity* e, const HumanCall& call)
    {
        const EntityPassScene& s = call.scene;
        const bool inside = InsideACell(e);
        if (call.interior)
        {
            D3DXVECTOR3 direction;
            float falloff = 1.0f;
            InteriorLight(e, &direction, &falloff);
            SetVector3(fx, "gLightDir", direction);
            fx->SetFloat("gLightingFalloff", falloff);
            float cellLight = 0.0f;
            if (e->m_VisibilityCell >= 0 && e->m_VisibilityCell < static_cast<int32_t>(g_VisibilityCells.size()))
                cellLight = g_VisibilityCells[e->m_VisibilityCell].buildValue;
            fx->SetFloat("gAmbientInteriorLighting", inside ? 0.25f : cellLight * (1.0f + 2.0f * s.daylight));
        }
        else
        {
            SetVector3(fx, "gLightDir", Normalised(-s.sunDirection));
            fx->SetFloat("gLightingFalloff", 1.0f);
            fx->SetFloat("gAmbientInteriorLighting", 0.0f);
        }
        SetColour(fx, "globalAmbient", inside ? D3DXCOLOR(0.25f, 0.25f, 0.25f, 1.0f) : RaisedAmbient(s.ambient, 0.001f));
    }

    // Whether this human renders its own self-shadow map in this pass.
    bool TakesSelfShadow(CBaseEntity* e, HumanCall& call)
    {
        const EntityPassFlags& p = call.flags;
        const EntityPassScene& s = call.scene;
        // No self-shadow in shadow, early-depth or reflection passes, nor under water.
        if (p.shadow || p.earlyDepth || p.reflection || s.underWater)
            return false;
        // The controlled human always takes one without using up the other place.
        if (e == s.controlled)
            return true;
        // Once another human has it, or while a controlled entity exists and gv_freelook is below
        // 1, no further human gets one.
        if (call.otherSelfShadowTaken || (s.controlled && gv_freelook < 1.0f))
            return false;
        // The distance limit is nine times the scaled size (1.8·5).
        if (e->GetRootFloatProperty() >= e->m_Size * kModelScale * 1.8f * 5.0f)
            return false;
        // Slots are visited in order, so the lowest slot that passes these tests takes the only
        // place.
        call.otherSelfShadowTaken = true;
        return true;
    }

    // Humans without their own map sample the default texture; the owner renders its map first,
    // then binds the target's map and matrices where present.
    void SetSelfShadow(ID3DXEffect* fx, CBaseEntity* e, CD3DSkinnedMesh* mesh, bool own, const HumanCall& call)
    {
        if (!own)
        {
            fx->SetTexture("selfShadowMapTexture", call.scene.defaultTexture);
            return;
        }
        const SelfShadowTarget target = g_SkinnedMeshServices.m_pfnSelfShadowTarget();
        mesh->GenSelfShadowMap(fx, e->m_vPosition, Normalised(call.scene.sunDirection), kHumanScale, e->m_Size,
                               e->m_ID);
        fx->SetTexture("selfShadowMapTexture", target.m_ppShadowMap ? *target.m_ppShadowMap : nullptr);
        if (target.m_pCameraView)
            fx->SetMatrix("g_mWorldView", target.m_pCameraView);
        if (target.m_pLightTexture)
            fx->SetMatrix("g_mViewToLightProj", target.m_pLightTexture);
        const D3DXVECTOR4 epsilon(kShadowEpsilon, 0.0f, 0.0f, 0.0f);
        fx->SetVector("Shadow_epsilon", &epsilon);
    }

    // -1 in shadow passes, always 1 in reflections; otherwise 1 beyond 9·1.8 times the scaled size
    // plus 15, never for the controlled human.
    int32_t FarFlag(CBaseEntity* e, const HumanCall& call)
    {
        if (call.flags.shadow)
            return -1;
        if (call.flags.reflection)
            return 1;
        const bool distant = e->GetRootFloatProperty() >= e->m_Size * 1.8f * kModelScale * 9.0f + 15.0f;
        return distant && e != call.scene.controlled ? 1 : 0;
    }

    // The weapon in the hand of a living, standing human near the camera.
    void DrawHeldWeapon(CBaseEntity* e, CD3DSkinnedMesh* body, int32_t lod, int32_t far, const HumanCall& call)
    {
        // The clamp keeps a stray current slot inside the inventory.
        const int slot = std::clamp<int>(e->m_CurrentSlot, 0, kInventorySlots - 1);
        if (e->m_State == kStateDead || IsRagdolled(e) || e->m_Inventory[slot].m_Weapon == kEmptyHandItem ||
            e->m_Seat != -1 || e->GetRootFloatProperty() > kWeaponReach)
            return;
        const int32_t weapon = e->getDisplayableCurrentWeapon();
        if (weapon == -1)
            return;
        if (!HasModel(weapon, lod))
        {
            g_Console.Printf("Error! NULL Weapon Render (getDisplayableCurrentWeapon() %d) (LOD %d) in "
                             "RenderAllGPUHumans()!", weapon, lod);
            return;
        }
        // The stored bone matrix is replaced by the mesh's final joint when the mesh has that
        // joint.
        D3DXMATRIX hand = e->m_BoneMatrices[kHandBone];
        if (kHandBone < static_cast<int32_t>(body->m_Joints.size()))
            hand = body->m_Joints[kHandBone].m_Final;
        // Published before DrawWeapon so the weapon draw can read the hand pose.
        g_HeldWeaponMatrix = hand;
        float value = kWeaponDrawValue;
        if (weapon == ENTITY_WEAPON_ALT_GLOW)
            value = e->m_bAltWeaponMode ? kAltWeaponDrawValue : 0.0f;
        // Shadow, early-depth and interior-light passes draw the weapon with -1 in place of the
        // far flag.
        const bool textured = !call.flags.shadow && !call.flags.earlyDepth && call.flags.interiorLight < 0;
        pEntityModels[weapon][lod]->DrawWeapon(textured ? far : -1, e->m_ID, weapon, value, &hand);
    }

    void DrawHuman(ID3DXEffect* fx, CBaseEntity* e, HumanCall& call)
    {
        const EntityPassFlags& p = call.flags;
        const EntityPassScene& s = call.scene;
        const int32_t model = ChooseHumanModel(e);
        const int32_t lod = ChooseHumanLod(e, model, p, s);
        CD3DSkinnedMesh* mesh = ModelMesh(model, lod);
        if (!mesh)
            return;
        // Depth of field focuses on the controlled human only in first person or while aiming, and
        // never in the cinematic camera.
        if (p.earlyDepth)
        {
            const bool focused = e == s.controlled && (s.firstPersonCamera || s.aiming) && !s.cinematicCamera;
            fx->SetFloat("gDOFModifier", focused ? 1.0f : 0.0f);
        }
        int32_t vehicle = -1;
        // Seated humans are moved to their seat before the pose constants are computed, so the
        // pose follows the vehicle.
        if (SeatedInLiveVehicle(e, &vehicle))
            PlaceInVehicleSeat(e, vehicle);
        SetLighting(fx, e, call);
        SetGPUCharacterConstants(e, model, lod, kCharacterPoseRate);
        const int32_t joints = std::min<int32_t>(static_cast<int32_t>(mesh->m_Joints.size()),
                                                 CD3DSkinnedMesh::kMaxShaderJoints);
        SetCharacterDrawConstants(e, fx, joints);
        // Must come before the technique is chosen, which depends on whether this human has its
        // own map.
        const bool own = TakesSelfShadow(e, call);
        SetSelfShadow(fx, e, mesh, own, call);
        if (e->m_FlashLightRemaining > 0.0)
            SetVector3(fx, "SecondLightDir", e->m_FlashLight);
        // Shadow passes swap in the sun's or the interior light's shadow matrix; an interior light
        // index past the table keeps the camera's view-projection.
        D3DXMATRIX viewProjection = s.view * s.projection;
        if (p.shadow && p.interiorLight < 0)
            viewProjection = s.sunShadowViewProjection;
        else if (p.shadow && p.interiorLight < kMaxLights)
            viewProjection = g_LightRecords[p.interiorLight].lightViewProjection;
        SetWorldMatrices(fx, IdentityMatrix(), viewProjection, s.view);
        // With the reflection test enabled each human rebinds the cube map, the test sphere using
        // its own.
        if (gv_sphere_reflection_test >= 1.0f && !p.cubeMap && !p.earlyDepth && !p.shadow)
            fx->SetTexture("cubeMapTexture", e->m_Type == ENTITY_TYPE_REFLECTION_TEST ? s.sphereCubeMap : s.cubeMap);
        const bool body = HumanBodyShown(e, p, s);
        const bool textured = !p.shadow && !p.earlyDepth && p.interiorLight < 0;
        const int32_t far = FarFlag(e, call);
        // The weapon is drawn even when the body is hidden, so the first-person view still shows
        // the held weapon.
        RunEffectTechnique(fx, ChooseHumanTechnique(e, p, s, own),
                           "Error! Unable to SetTechnique() in RenderAllGPUHumans()!", [&] {
                               SetCharacterDrawConstants(e, fx, joints);
                               if (body)
                                   mesh->DrawHuman(1, textured ? far : -1, e->m_ID);
                               DrawHeldWeapon(e, mesh, lod, far, call);
                           });
    }
}

void RenderAllGPUHumans(bool shadow, bool earlyDepth, bool reflection, int32_t interiorLight, bool interiorPass,
                        bool cubeMap)
{
    ID3DXEffect* fx = pEntityEffect;
    // Without the entity effect nothing is drawn.
    if (!fx)
        return;
    HumanCall call;
    // Humans never take part in the height-texture pass, so that flag stays clear.
    call.flags = { shadow, earlyDepth, reflection, interiorLight, interiorPass, cubeMap, false };
    ReadEntityPassScene(&call.scene);
    call.interior = call.scene.indoorLevel || call.scene.interiorModeFirst || interiorPass;
    CSavedVertexDeclaration saved;
    SetCallValues(fx, call);
    // Every table slot is visited and empty ones skipped; slot order decides which human wins the
    // spare self-shadow map.
    for (int32_t slot = 0; slot < kMaxEntities; ++slot)
    {
        CBaseEntity* e = g_pEntities[slot];
        if (e && ShouldDrawHuman(e, call.flags, call.scene))
            DrawHuman(fx, e, call);
    }
}
