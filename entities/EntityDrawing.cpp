// The entity pass (RenderAllGPUEntities): every non-human entity model, with
// the robot effect. The decisions (drawn or not, model, level of detail,
// technique) come first; the pass itself sets the call's shared values once,
// then per entity its constants, lights and matrices, and draws the mesh once
// per technique pass.
#include "entities/EntityDrawing.h"
#include "entities/EntityDrawingShared.h"

#include "engine/Console.h"
#include "engine/ConsoleVariables.h"
#include "entities/BaseEntity.h"
#include "entities/EntityCommonUpdate.h"
#include "entities/EntityDescription.h"
#include "entities/EntityMeshTest.h"
#include "entities/EntityTable.h"
#include "entities/GeometryTests.h"
#include "models/D3DSkinnedMesh.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/D3DXEffect.h"
#include "platform/d3d9/D3DXMath.h"
#include "render/Lights.h"
#include "world/ControlModes.h"
#include "world/VehicleSeats.h"

#include <algorithm>
#include <cmath>
#include <cstring>

EntityPassScene::EntityPassScene()
{
    D3DXMatrixIdentity(&view);
    D3DXMatrixIdentity(&projection);
    D3DXMatrixIdentity(&sunShadowViewProjection);
}

namespace
{
    // The shadow bias used for most types. FactorsOf swaps in kShadowEpsilon or kLampShadowBias
    // for a few buildings.
    const float kShadowBias = 0.000025f;
    const float kLampShadowBias = 0.00015f;
    // The size of every interior light array sent to the effect. Unused slots are still filled.
    const int   kMaxEntityLights = 10;     // lights handed to one interior-lit entity
    const int   kNearestLights = 2;        // ... to any other entity
    // A light at a table index above this is sent without a shadow map index, as -1.
    const int   kShadowingLightLimit = 9;  // lights above this table index cast no entity shadow
    // In the reflection pass, entities farther from the camera are not drawn; buildings get the
    // longer reach below.
    const float kReflectionReach = 250.0f;
    const float kBuildingReflectionReach = 1250.0f;
    // Sent as gWaterHeight only in a reflection pass while the camera is under water.
    const float kUnderWaterHeight = 1523.5f;

    // These types are drawn in the interior pass only when their cell flag is set, and they shadow
    // their own interior light.
    bool IsLitBuilding(int32_t type)   // the four buildings with cell flags and interior lights
    {
        return type == ENTITY_TYPE_INTERIOR_BUILDING || type == ENTITY_TYPE_BANK ||
               type == ENTITY_TYPE_SECOND_BUILDING || type == ENTITY_TYPE_GANG_HQ;
    }

    // In the sun shadow pass this is the last rule in ShouldDrawEntity, so these types are drawn
    // even when out of view or beyond the shadow distance.
    bool AlwaysCastsSunShadow(int32_t type)  // drawn into the sun shadow whatever else holds
    {
        return type == ENTITY_TYPE_INTERIOR_BUILDING ||
               (type >= ENTITY_TYPE_BANK && type <= ENTITY_TYPE_GAS_STATION);
    }

    // These types get up to ten table lights that touch their box; any other interior-lit entity
    // gets the two nearest active lights.
    bool HandsTenLights(int32_t type)
    {
        return type == ENTITY_TYPE_BUNKER_INTERIOR || type == 18 || (type >= 22 && type <= 35) ||
               type == ENTITY_TYPE_INTERIOR_BUILDING ||
               (type >= ENTITY_TYPE_BANK && type <= ENTITY_TYPE_GAS_STATION) || type == ENTITY_TYPE_GANG_HQ;
    }

    // Null for the sun pass (index -1) and for any index outside the light table.
    const LightRecord* PassLight(const EntityPassFlags& pass)
    {
        if (pass.interiorLight < 0 || pass.interiorLight >= kMaxLights)
            return nullptr;
        return &g_LightRecords[pass.interiorLight];
    }

    // The per-type factors of the pass: the fade scale of the detail
    // distance and the shadow bias.
    struct TypeFactors
    {
        float scale = 1.0f;
        float bias = kShadowBias;
    };

    // The height-texture pass always uses the defaults. The final rule comes after the type
    // choices, so in a shadow pass outside the interior pass a lit building gets scale 0 whatever
    // its type chose.
    TypeFactors FactorsOf(int32_t type, const EntityPassFlags& pass)
    {
        TypeFactors f;
        if (pass.heightTexture)
            return f;
        if (type >= 130 && type <= 135)
            f.scale = 2.5f;
        else if (type == ENTITY_TYPE_CASH_PICKUP)
            f.scale = 5.0f;
        else if (type == ENTITY_TYPE_BANK)
            f = { 0.125f, kShadowEpsilon };
        else if (type == ENTITY_TYPE_GANG_HQ || type == ENTITY_TYPE_INTERIOR_BUILDING)
            f.scale = 0.5f;
        else if (type == ENTITY_TYPE_SECOND_BUILDING)
            f = { 0.05f, kLampShadowBias };
        else if (type == ENTITY_TYPE_GAS_STATION)
            f = { 0.0f, kShadowEpsilon };
        if (pass.shadow && !pass.interiorPass && IsLitBuilding(type))
            f.scale = 0.0f;
        return f;
    }

    // Scale 0 gives 30, so such entities switch to the far level of detail at a root distance of
    // 30. Scale 0.5 halves only the size term.
    float DetailDistance(CBaseEntity* e, float scale)
    {
        return e->m_Size * scale * kModelScale * 12.0f + 30.0f;
    }

    // The distance rule of the depth-like passes.
    bool BeyondPassReach(CBaseEntity* e, const EntityPassFlags& pass, const EntityPassScene& scene)
    {
        // The controlled entity and the reflection test sphere are never cut by this rule.
        if (e == scene.controlled || e->m_Type == ENTITY_TYPE_REFLECTION_TEST)
            return false;
        float factor = 16.0f;
        if (pass.heightTexture && e->GetPhysicsType() == kPhysicsTreaded)
            factor = 24.0f;
        // Example: m_Size 10 at model scale 1 is cut beyond camera distance 160, or beyond 240 for
        // a treaded vehicle in the height-texture pass.
        return e->m_CameraDistance > e->m_Size * TypeModelScale(e->m_Type) * factor;
    }

    // The interior light's shadow map: its own entity by type, the others
    // when they stand beyond the near radius (buildings always) and reach
    // into the light's sphere. -1 leaves the decision as it was.
    int LightShadowDecision(CBaseEntity* e, const LightRecord& light)
    {
        // The light's own entity draws into the shadow map only when it is a lit building, so that
        // building shadows its own light.
        if (e->m_ID == light.entity)
            return IsLitBuilding(e->m_Type) ? 1 : 0;
        const D3DXVECTOR3 d = e->m_vPosition - light.position;
        const bool beyondNear = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) > light.nearPlane;
        // A building counts whatever its distance; any other entity must stand beyond the light's
        // near plane. Either must also reach into the light's sphere.
        if ((e->GetPhysicsType() == kPhysicsBuilding || beyondNear) &&
            SphereIntersectsOrientedBox(light.position, e->m_Box, light.radius))
            return -1;
        return 0;
    }
}

bool EntityPassInteriorLighting(const EntityPassFlags& pass, const EntityPassScene& scene)
{
    // A pass for one interior light, or the interior pass, is always lit by interior lights.
    if (pass.interiorLight >= 0 || pass.interiorPass)
        return true;
    const bool depthLike = pass.shadow || pass.earlyDepth || pass.reflection || pass.heightTexture;
    // Depth-like passes never use interior lighting unless one of the two flags above is set.
    return !depthLike && (scene.indoorLevel || scene.interiorModeFirst || scene.interiorModeSecond);
}

// The rules run in order and later ones override earlier ones. The second interior mode, terrain
// self-shadowing and the sun-shadow override each set draw outright, so they can bring back an
// entity that an earlier rule dropped.
bool ShouldDrawEntity(CBaseEntity* e, const EntityPassFlags& pass, const EntityPassScene& scene)
{
    CBaseEntity* root = e->GetRoot();
    const int32_t physics = e->GetPhysicsType();
    const int32_t type = e->m_Type;
    bool draw = true;
    if (pass.reflection &&
        e->m_CameraDistance > (physics == kPhysicsBuilding ? kBuildingReflectionReach : kReflectionReach))
        draw = false;
    if (pass.cubeMap && type == ENTITY_TYPE_REFLECTION_TEST)
        draw = false;
    // The root's visibility decides, so every entity in a hierarchy follows its root.
    if (!root->m_bInView)
        draw = false;
    // An interior light's shadow map is only considered in shadow passes.
    const LightRecord* light = pass.shadow ? PassLight(pass) : nullptr;
    if (light)
    {
        const int decision = LightShadowDecision(e, *light);
        // -1 keeps whatever the earlier rules decided.
        if (decision >= 0)
            draw = decision == 1;
    }
    // The shadow distance applies only to the sun shadow pass.
    if (pass.shadow && pass.interiorLight < 0 && e->m_CameraDistance > scene.shadowDrawDistance)
        draw = false;
    if ((pass.earlyDepth || pass.cubeMap || pass.heightTexture) && BeyondPassReach(e, pass, scene))
        draw = false;
    if (pass.heightTexture && physics != kPhysicsBuilding && physics != kPhysicsTreaded)
        draw = false;
    // Humans, ragdolls and GPU-animated entities are dropped here, and come back only through the
    // three outright rules below.
    if (root->m_bBeyondDrawDistance || physics == kPhysicsHuman || e->m_Ragdoll != -1 || e->m_bGPUAnimated)
        draw = false;
    // In the second interior mode only the bunker interior is drawn, whatever the rules above
    // decided; in every other mode it is never drawn.
    if (scene.interiorModeSecond)
        draw = type == ENTITY_TYPE_BUNKER_INTERIOR;
    else if (type == ENTITY_TYPE_BUNKER_INTERIOR)
        draw = false;
    // Terrain self-shadowing draws exactly the building range from the bank to the gas station.
    if (scene.terrainSelfShadow)
        draw = type >= ENTITY_TYPE_BANK && type <= ENTITY_TYPE_GAS_STATION;
    if (pass.interiorPass && IsLitBuilding(type))
    {
        if (!GetEntityCellFlag(e))
            draw = false;
        // Interior shadows of a lit building reach only half its detail distance.
        if (pass.shadow && e->m_CameraDistance > DetailDistance(e, FactorsOf(type, pass).scale) * 0.5f)
            draw = false;
    }
    if (pass.shadow && pass.interiorLight < 0 && AlwaysCastsSunShadow(type))
        draw = true;
    return draw;
}

int32_t ChooseEntityModel(CBaseEntity* e)
{
    const int32_t physics = e->GetPhysicsType();
    // Wrecked tanks and helicopters are drawn with their wreck model; other wrecked types keep
    // their own model.
    if (e->m_bWrecked && (physics == kPhysicsTreaded || physics == kPhysicsHelicopter))
        return GetWreckModelType(e->m_Type);
    return e->m_Type;
}

int32_t ChooseEntityLod(CBaseEntity* e, int32_t model, const EntityPassFlags& pass, const EntityPassScene& scene)
{
    // Types without a second level of detail always use level 0.
    if (!HasModel(model, 1))
        return 0;
    if (pass.heightTexture || scene.terrainSelfShadow)
        return 1;
    if (e == scene.controlled)
        return 0;
    // Example: at scale 0, level 1 is chosen once the root value reaches 30.
    return e->GetRootFloatProperty() >= DetailDistance(e, FactorsOf(e->m_Type, pass).scale) ? 1 : 0;
}

const char* ChooseEntityTechnique(CBaseEntity* e, const EntityPassFlags& pass, const EntityPassScene& scene)
{
    // The glow is used only in the main colour pass, never for shadow, depth, reflection, height
    // or single-light passes.
    const bool glowing = e->m_Type == ENTITY_TYPE_CASH_PICKUP && !pass.shadow && !pass.earlyDepth &&
                         !pass.reflection && !pass.heightTexture && pass.interiorLight < 0;
    if (glowing)
        return "GPUDropshipGlow";
    const int32_t physics = e->GetPhysicsType();
    const bool secondLight = e->m_FlashLightRemaining > 0.0;
    // The pass checks run in precedence order. A cube-map pass under water, for example, gets the
    // underwater technique, because that check comes first.
    if (pass.shadow)
        return e->m_bReverseWinding ? "GPUCharacterShadowFogOfWarReverseWinding" : "GPUCharacterShadowFogOfWar";
    if (pass.earlyDepth)
        return "GPUCharacterPostProcess";
    if (pass.heightTexture)
        return "GPUCharacterHeightTexture";
    if (pass.reflection)
        return scene.underWater ? "GPUDropshipReflectionUnderwater" : "GPUDropshipReflection";
    if (scene.underWater)
        return "GPUDropshipUnderwater";
    if (pass.cubeMap)
        return "GPUDropshipCubeMap";
    const bool interior = EntityPassInteriorLighting(pass, scene);
    // Only the bank uses the ten-light interior technique; every other entity in the interior pass
    // uses the four-light one.
    if (interior && pass.interiorPass)
        return e->m_Type == ENTITY_TYPE_BANK ? "GPUDropshipInteriorTenLights"
                                                      : "GPUDropshipInteriorFourLights";
    if (interior)
        return secondLight ? "GPUDropshipNightLighting_2Lights" : "GPUDropshipNightLighting";
    if (secondLight)
    {
        if (physics == kPhysicsTreaded)
            return "GPUDropshipNoSelfShadow_2LightsVehicle";
        return physics == kPhysicsProp ? "GPUDropshipNoSelfShadow_2LightsProp" : "GPUDropshipNoSelfShadow_2Lights";
    }
    if (physics == kPhysicsTreaded)
        return "GPUDropshipNoSelfShadowVehicle";
    return physics == kPhysicsProp ? "GPUDropshipNoSelfShadowProp" : "GPUDropshipNoSelfShadow";
}

namespace
{
    // What holds for the whole call.
    struct EntityCall
    {
        EntityPassFlags flags;
        EntityPassScene scene;
        // Computed once per call, so every entity in the call shares the same choice between
        // interior and sun lighting.
        bool            interior = false;
        D3DXCOLOR       ambient;
        int             enabledLights = 0;
    };

    void SetCallTextures(ID3DXEffect* fx, EntityCall& call)
    {
        const EntityPassScene& s = call.scene;
        // The material maps start as the default texture for the whole call.
        fx->SetTexture("colorMapTexture", s.defaultTexture);
        fx->SetTexture("normalMapTexture", s.defaultTexture);
        fx->SetTexture("specularMapTexture", s.defaultTexture);
        fx->SetTexture("cubeMapTexture", s.cubeMap);
        if (call.interior)
        {
            // Interior lighting uses the terrain shadow only in the interior pass with interior
            // shadows on; otherwise the default texture stands in.
            const bool terrain = call.flags.interiorPass && gv_render_interior_shadows > 0.0f;
            fx->SetTexture("ambientApetureLightingTexture", terrain ? s.terrainShadow : s.defaultTexture);
            fx->SetTexture("DynamicLightingTexture", s.defaultTexture);
            // Counts the active table lights once for the call.
            for (int i = 0; i < g_LightCount && i < kMaxLights; ++i)
                call.enabledLights += g_LightRecords[i].active ? 1 : 0;
        }
        else
        {
            fx->SetTexture("ambientApetureLightingTexture", s.terrainShadow);
            fx->SetTexture("DynamicLightingTexture", s.nearShadow);
        }
        if (call.flags.reflection && s.underWater)
        {
            fx->SetTexture("detailMapTexture", s.caustics);
            fx->SetFloat("gWaterHeight", kUnderWaterHeight);
        }
        else
            fx->SetTexture("detailMapTexture", s.detail);
        fx->SetTexture("dataMapTexture", s.dataMap);
        fx->SetTexture("ProjectedTexture", s.fogOfWar);
    }

    void SetCallValues(ID3DXEffect* fx, EntityCall& call)
    {
        const EntityPassScene& s = call.scene;
        // The interior pass pushes the fog cutoff to 30000 so interiors are not fogged.
        fx->SetFloat("gFogCutoffInMeters", call.flags.interiorPass ? 30000.0f : s.fogCutoff);
        fx->SetFloat("gSnowBlendValue", s.snowBlend);
        SetVector3(fx, "cameraPos", s.cameraPosition);
        // Kept in the call as well as sent to the effect.
        call.ambient = call.flags.interiorPass ? D3DXCOLOR(0.25f, 0.25f, 0.25f, 1.0f) : RaisedAmbient(s.ambient, 0.001f);
        SetColour(fx, "globalAmbient", call.ambient);
        // Where a world point falls in the near shadow map.
        fx->SetMatrix("gShadowMapMatrix", &s.sunShadowViewProjection);
    }

    // The lights of one interior-lit entity: up to ten of the table that
    // reach it for the lamp types, else the nearest two.
    int GatherLights(CBaseEntity* e, int indices[kMaxEntityLights])
    {
        int count = 0;
        const int lights = std::min<int>(g_LightCount, kMaxLights);
        if (HandsTenLights(e->m_Type))
        {
            // Table order, not distance: the first ten active lights whose sphere touches the box
            // are used.
            for (int i = 0; i < lights && count < kMaxEntityLights; ++i)
            {
                const LightRecord& l = g_LightRecords[i];
                if (l.active && SphereIntersectsOrientedBox(l.position, e->m_Box, l.radius))
                    indices[count++] = i;
            }
            return count;
        }
        // Squared distances are enough to rank the lights. Example: squared distances 9, 4, 16
        // give best [4, 9] and indices [1, 0]. Fewer active lights give fewer entries.
        float best[kNearestLights] = { 1e30f, 1e30f };
        int   which[kNearestLights] = { -1, -1 };
        for (int i = 0; i < lights; ++i)
        {
            if (!g_LightRecords[i].active)
                continue;
            const D3DXVECTOR3 d = g_LightRecords[i].position - e->m_vPosition;
            const float distance = d.x * d.x + d.y * d.y + d.z * d.z;
            if (distance < best[0])
            {
                best[1] = best[0], which[1] = which[0];
                best[0] = distance, which[0] = i;
            }
            else if (distance < best[1])
                best[1] = distance, which[1] = i;
        }
        for (int n = 0; n < kNearestLights; ++n)
            if (which[n] >= 0)
                indices[count++] = which[n];
        return count;
    }

    void SetInteriorLights(ID3DXEffect* fx, CBaseEntity* e)
    {
        int indices[kMaxEntityLights];
        const int count = GatherLights(e, indices);
        D3DXVECTOR4 spheres[kMaxEntityLights], directions[kMaxEntityLights], extents[kMaxEntityLights];
        D3DXMATRIX  matrices[kMaxEntityLights];
        int32_t     masks[kMaxEntityLights];
        // All ten slots are always written. An unused slot is zeroed, with direction w = -1 and an
        // identity matrix, so the arrays never carry stale values.
        for (int n = 0; n < kMaxEntityLights; ++n)
        {
            const bool used = n < count;
            const LightRecord* l = used ? &g_LightRecords[indices[n]] : nullptr;
            spheres[n] = used ? D3DXVECTOR4(l->position.x, l->position.y, l->position.z, l->radius) : D3DXVECTOR4(0, 0, 0, 0);
            // Direction w carries the light's table index when its shadow map applies, else -1.
            const bool shadows = used && l->castsShadow && indices[n] <= kShadowingLightLimit &&
                                 gv_render_interior_shadows > 0.0f;
            directions[n] = used ? D3DXVECTOR4(l->direction.x, l->direction.y, l->direction.z,
                                               shadows ? static_cast<float>(indices[n]) : -1.0f)
                                 : D3DXVECTOR4(0, 0, 0, -1);
            extents[n] = used ? D3DXVECTOR4(l->cone, l->nearPlane, l->radius, 0.0f) : D3DXVECTOR4(0, 0, 0, 0);
            matrices[n] = used ? l->lightViewProjection : IdentityMatrix();
            masks[n] = used && l->kind == 1 ? 1 : 0;
        }
        if (FAILED(fx->SetVectorArray("interiorLights", spheres, kMaxEntityLights)))
            g_Console.Printf("ERROR! Unable to SetVectorArray() interiorLights!");
        if (FAILED(fx->SetVectorArray("interiorLightDirections", directions, kMaxEntityLights)))
            g_Console.Printf("ERROR! Unable to SetVectorArray() interiorLightDirections!");
        if (FAILED(fx->SetVectorArray("interiorLightShadowMapExtents", extents, kMaxEntityLights)))
            g_Console.Printf("ERROR! Unable to SetVectorArray() interiorLightShadowExtents!");
        if (FAILED(fx->SetMatrixArray("interiorShadowMapMatrices", matrices, kMaxEntityLights)))
            g_Console.Printf("ERROR! Unable to SetMatrixArray() interiorLightShadowMatrices!");
        if (FAILED(fx->SetIntArray("interiorLightTextureProjectionMasks", masks, kMaxEntityLights)))
            g_Console.Printf("ERROR! Unable to SetIntArray() interiorLightTextureProjectionMasks!");
        // Only the first count slots hold real lights.
        if (FAILED(fx->SetInt("interiorLightCount", count)))
            g_Console.Printf("ERROR! Unable to SetInt() interiorLightCount!");
    }

    bool DrivesTheControlledEntity(CBaseEntity* vehicle, const EntityPassScene& scene)
    {
        if (!scene.controlled)
            return false;
        const int32_t row = FindSeatByVehicle(vehicle->m_ID);
        // True only when the seat table's row for this vehicle names the controlled entity as its
        // occupant.
        return row >= 0 && g_SeatTable[row].m_Occupant == scene.controlled->m_ID;
    }

    void SetEntityValues(ID3DXEffect* fx, CBaseEntity* e, const EntityCall& call, const TypeFactors& factors)
    {
        const EntityPassScene& s = call.scene;
        const int32_t physics = e->GetPhysicsType();
        SetVector3(fx, "gGPUCharacterTranslation", e->m_vPosition);
        fx->SetFloat("fGPUCharacterScale", TypeModelScale(e->m_Type));
        fx->SetFloat("fCharacterPreTransformMultScale", 1.0f);
        fx->SetFloat("gGlobalShadowBias", factors.bias);
        SetVector3(fx, "light.dir", call.interior ? D3DXVECTOR3(0, -1, 0) : Normalised(-s.sunDirection));
        SetVector3(fx, "gGPUCharacterLightVector", D3DXVECTOR3(0, 1, 0));
        SetColour(fx, "gGPUCharacterLightColor", RaisedAmbient(s.ambient, 0.3f));
        const D3DXVECTOR4 specular = call.flags.interiorPass ? D3DXVECTOR4(0.75f, 0.75f, 0.75f, 1.0f) : s.specularColour;
        fx->SetVector("light.specular", &specular);
        const bool vehicle = physics == kPhysicsTreaded;
        // Only treaded vehicles light their head and brake lamps; every other type sends zero.
        fx->SetFloat("gVehicleHeadlightScaleFactor", vehicle ? e->m_LampsAndSteering[1] * 10.0f : 0.0f);
        fx->SetFloat("gVehicleBrakelightScaleFactor", vehicle ? e->m_LampsAndSteering[0] * 5.0f : 0.0f);
        // Reset for every entity; DrawEntity then sets the glow colour after this for the glowing
        // technique.
        SetVector3(fx, "gLuminosityColor", D3DXVECTOR3(0, 0, 0));
        SetVector3(fx, "gUnitMarkerColor", vehicle ? D3DXVECTOR3(e->m_Color.r, e->m_Color.g, e->m_Color.b)
                                                  : D3DXVECTOR3(1, 1, 1));
        float reflection = physics == kPhysicsMonster ? 0.08f : 0.2f;
        if (e->m_Type == ENTITY_TYPE_REFLECTION_TEST)
            reflection = 0.9f - (1.0f - s.daylight) * 0.7f;
        fx->SetFloat("reflectionScalar", reflection);
        fx->SetFloat("gDecimationCutoffValue", e->m_bFadeWithDistance ? e->m_FadeAmount : 0.0f);
        if (call.flags.earlyDepth)
        {
            const bool driven = vehicle && s.firstPersonCamera && DrivesTheControlledEntity(e, s);
            // Blur only when the player drives this vehicle in the first-person camera. Example:
            // throttle 10 gives 0.5, and 20 or more gives 1.
            fx->SetFloat("gDOFModifier", driven ? std::clamp(e->m_Throttle / 20.0f, 0.0f, 1.0f) : 0.0f);
        }
        const bool described = e->m_Type >= 0 && e->m_Type < static_cast<int32_t>(g_EntityDescriptions.size());
        // A type outside the list falls back to the record defaults, 0.55 and 31.
        fx->SetFloat("ambientModifier", described ? g_EntityDescriptions[e->m_Type].AmbientScaleValue : 0.55f);
        fx->SetFloat("specularModifier", described ? g_EntityDescriptions[e->m_Type].SpecularScaleValue : 31.0f);
        SetColour(fx, "light.ambient", call.flags.interiorPass ? D3DXCOLOR(0.5f, 0.5f, 0.5f, 1.0f) : s.ambient);
        // The second light's direction is sent only while the flashlight time lasts, matching the
        // two-light techniques.
        if (e->m_FlashLightRemaining > 0.0)
        {
            const D3DXVECTOR4 second(e->m_FlashLight.x, e->m_FlashLight.y, e->m_FlashLight.z, 1.0f);
            fx->SetVector("SecondLightDir", &second);
        }
    }

    void PoseAndPlace(ID3DXEffect* fx, CBaseEntity* e, CD3DSkinnedMesh* mesh, const EntityCall& call)
    {
        const EntityPassScene& s = call.scene;
        const bool vehicle = e->GetPhysicsType() == kPhysicsTreaded;
        // Floored at 1. The negated comparison also turns a NaN time into 1.
        float time = static_cast<float>(e->m_AnimationClock) * mesh->m_fTotalFrames;
        if (!(time > 1.0f))
            time = 1.0f;
        // Only treaded vehicles pass a vehicle flag and a speed term (speed × 0.13) to the joint
        // animation.
        mesh->AnimateJoints(time, vehicle ? 1 : 0, 0, e->m_AnimValue, 0.0f, vehicle ? e->m_Speed * 0.13f : 0.0f, 0.0f,
                            e->m_OpenAngle, e->m_ID, IdentityMatrix());
        fx->SetTexture("selfShadowMapTexture", s.defaultTexture);
        const EntityPassFlags& p = call.flags;
        if (gv_sphere_reflection_test >= 1.0f && !p.cubeMap && !p.earlyDepth && !p.shadow && !p.heightTexture)
            fx->SetTexture("cubeMapTexture",
                           e->m_Type == ENTITY_TYPE_REFLECTION_TEST ? s.sphereCubeMap : s.cubeMap);
        D3DXMATRIX world = e->m_matOrientation;
        // The orientation's translation row is replaced by the position, giving the world matrix.
        world.m[3][0] = e->m_vPosition.x, world.m[3][1] = e->m_vPosition.y, world.m[3][2] = e->m_vPosition.z, world.m[3][3] = 1.0f;
        D3DXMATRIX viewProjection = s.view * s.projection;
        // The sun shadow pass uses the sun's matrix and a valid light pass uses that light's. Any
        // other pass, including a shadow pass with an invalid light index, uses the camera's.
        if (p.shadow && p.interiorLight < 0)
            viewProjection = s.sunShadowViewProjection;
        else if (p.shadow && PassLight(p))
            viewProjection = PassLight(p)->lightViewProjection;
        SetWorldMatrices(fx, world, viewProjection, s.view);
    }

    void DrawEntity(ID3DXEffect* fx, CBaseEntity* e, EntityCall& call)
    {
        const EntityPassFlags& p = call.flags;
        const int32_t model = ChooseEntityModel(e);
        const int32_t lod = ChooseEntityLod(e, model, p, call.scene);
        CD3DSkinnedMesh* mesh = ModelMesh(model, lod);
        // A missing mesh skips the entity before any effect value is set for it.
        if (!mesh)
            return;
        const TypeFactors factors = FactorsOf(e->m_Type, p);
        SetEntityValues(fx, e, call, factors);
        if (call.interior)
            SetInteriorLights(fx, e);
        PoseAndPlace(fx, e, mesh, call);
        const char* technique = ChooseEntityTechnique(e, p, call.scene);
        // Set after SetEntityValues cleared the luminosity, so only the glow technique receives a
        // colour.
        if (std::strcmp(technique, "GPUDropshipGlow") == 0)
            SetVector3(fx, "gLuminosityColor", CashGlow(call.scene.hourOfDay));
        const bool depthOnly = p.earlyDepth || p.heightTexture;
        const bool untextured = (p.shadow || depthOnly || p.interiorLight >= 0) &&
                                !(p.shadow && e->m_Type == ENTITY_TYPE_GANG_HQ);
        if (untextured)
        {
            fx->SetTexture("colorMapTexture", call.scene.defaultTexture);
            fx->SetTexture("normalMapTexture", call.scene.defaultTexture);
            fx->SetTexture("specularMapTexture", call.scene.defaultTexture);
        }
        const bool far = IsEntityBeyondDetailRange(e->m_ID, factors.scale, p.reflection);
        // The mesh draw's flags in its own order: streaming subsets only in
        // the shadows, no textures in the depth passes, per subset when
        // textured (else the whole mesh at once), the far textures, and the
        // interior subsets in the interior pass (the exterior ones otherwise).
        RunEffectTechnique(fx, technique, "Error! Unable to SetTechnique() in RenderAllGPUEntities()!", [&] {
            mesh->Draw(p.shadow ? 1 : 0, depthOnly ? 1 : 0, untextured ? 0 : 1, far ? 1 : 0, e->m_ID,
                       p.interiorPass ? 1 : 0, 0);
        });
    }
}

void RenderAllGPUEntities(bool shadow, bool earlyDepth, bool reflection, int32_t interiorLight, bool interiorPass,
                          bool cubeMap, bool heightTexture)
{
    // Nothing is drawn without the robot effect.
    ID3DXEffect* fx = pRobotsEffect;
    if (!fx)
        return;
    EntityCall call;
    call.flags = { shadow, earlyDepth, reflection, interiorLight, interiorPass, cubeMap, heightTexture };
    ReadEntityPassScene(&call.scene);
    call.interior = EntityPassInteriorLighting(call.flags, call.scene);
    // Lives until the function returns, across every entity drawn.
    CSavedVertexDeclaration saved;
    SetCallTextures(fx, call);
    SetCallValues(fx, call);
    // Every slot is tried in order; empty slots are skipped.
    for (int32_t slot = 0; slot < kMaxEntities; ++slot)
    {
        CBaseEntity* e = g_pEntities[slot];
        if (e && ShouldDrawEntity(e, call.flags, call.scene))
            DrawEntity(fx, e, call);
    }
}
