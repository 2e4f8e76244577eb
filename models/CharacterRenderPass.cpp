/*
 * Draws the entity effect's translucent items: light shafts, vehicle glass, then the effect
 * volumes and outlines kept in g_EntityRenderRecords. Each item follows the same steps. Its
 * translation, scale and colour go into effect variables, and the joint matrices get the item's
 * pose. SetSharedMatrices then sets the view and projection block, and RunTechnique draws the item
 * inside every pass. Scene values come from g_CharacterPassScene and entity data from
 * ReadModelOwner, while cell visibility and human posing come from a service table whose default
 * answers no. RenderGPUCharacters sets the shared textures and vertex declaration, limits shafts
 * to colour writes without alpha, and restores the saved FVF at the end.
 */
#include "engine/Console.h"
#include "models/CharacterRenderPass.h"

#include "engine/Direct3D.h"
#include "engine/EngineCore.h"
#include "models/D3DSkinnedMesh.h"
#include "models/EntityRenderRecord.h"
#include "models/MS3DAnimatedModel.h"
#include "models/ModelOwner.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/D3DXEffect.h"
#include "platform/d3d9/D3DXMath.h"

#include <cmath>
#include <functional>

// Read-only in this file; every draw takes its camera, sun, lights and flags from here.
CharacterPassScene g_CharacterPassScene;

namespace
{
    // The scale of every model in this pass; the glass distance test also multiplies by it.
    const float kModelScale = 0.225f;
    // D3DCOLORWRITEENABLE bits for red, green and blue (1 + 2 + 4); 15 adds alpha.
    const uint32_t kColourWritesRgb = 7;
    const uint32_t kColourWritesAll = 15;

    // Light-shaft models.
    const int kShaftModel = 112;
    const int kShaftMirrorModel = 118;
    const int kShaftWarRoomModel = 117;
    const int kShaftDefaultOwnerModel = 113;
    // Mirror shafts are drawn eight times larger, so their base scale becomes 8 × 0.225 = 1.8.
    const float kMirrorShaftScale = 8.0f;

    // Effect-volume models and the distances that hide them.
    const int   kSmallFieldModel = 119;
    const int   kLargeFieldModel = 120;
    const int   kBaseShieldModel = 263;
    // Base shields nearer than this in the ground plane are not drawn. Outlines use
    // kOutlineNearDistance against the root camera distance instead.
    const float kShieldNearDistance = 200.0f;
    const float kOutlineNearDistance = 100.0f;
    // Lowers the outline of an owner that has m_bUseVehicle set.
    const float kFloatingVehicleDrop = 9.0f;

    // The record kinds this file tells apart; any other kind that is drawn uses the small field
    // model and the gravitational field technique.
    enum RecordKind { kKindFree = 0, kKindLargeField = 2, kKindBaseShield = 3, kKindOutline = 5 };

    bool IsCellVisible(int cell)
    {
        return g_CharacterRenderServices.m_pfnIsCellVisible(cell);
    }

    // Zeroes the translation row of a row-vector matrix and leaves m(3,3) as it is.
    D3DXMATRIX WithoutTranslation(D3DXMATRIX m)
    {
        m(3, 0) = m(3, 1) = m(3, 2) = 0.0f;
        return m;
    }

    // The entity's world matrix as the joints take it: its rotation only,
    // since the shader scales the posed model and then moves it to the
    // position given in "gGPUCharacterTranslation".
    D3DXMATRIX EntityRotation(const ModelOwner& entity)
    {
        D3DXMATRIX rotation = WithoutTranslation(entity.m_matOrientation);
        rotation(3, 3) = 1.0f;
        return rotation;
    }

    void SetVector3(ID3DXEffect* effect, const char* name, const D3DXVECTOR3& v)
    {
        const D3DXVECTOR4 value(v.x, v.y, v.z, 1.0f);
        effect->SetVector(name, &value);
    }

    // The LOD-0 mesh of a model, or null with the console line.
    CD3DSkinnedMesh* ModelMesh(int model)
    {
        CD3DSkinnedMesh* mesh = model >= 0 && model < kMaxEntityModels ? pEntityModels[model][0] : nullptr;
        if (!mesh)
            g_Console.Printf("Error! (pEntityModels[%d][%d]) == NULL", model, 0);
        return mesh;
    }

    // Copies at most kMaxShaderJoints matrices. With `same`, every joint gets that one matrix, so
    // a rigid model turns as a whole; otherwise each joint gets its skinning matrix from the last
    // AnimateJoints. With no joints nothing is set, and the effect keeps the previous item's
    // matrices.
    void SetJointMatrices(ID3DXEffect* effect, CD3DSkinnedMesh* mesh, const D3DXMATRIX* same)
    {
        D3DXMATRIX matrices[CD3DSkinnedMesh::kMaxShaderJoints];
        int joints = static_cast<int>(mesh->m_Joints.size());
        if (joints > CD3DSkinnedMesh::kMaxShaderJoints)
            joints = CD3DSkinnedMesh::kMaxShaderJoints;
        for (int j = 0; j < joints; ++j)
            matrices[j] = same ? *same : mesh->m_Joints[j].m_Skinning;
        if (joints > 0)
            effect->SetMatrixArray("worldAnimationMatrices", matrices, static_cast<uint32_t>(joints));
    }

    // The per-item matrix block: the world is the identity, the joints carry
    // the placement.
    void SetSharedMatrices(ID3DXEffect* effect, const CharacterPassScene& scene)
    {
        // With an identity world, the inverse and its transpose are identity as well.
        const D3DXMATRIX world = IdentityMatrix();
        D3DXMATRIX inverse = world, inverseTranspose;
        D3DXMatrixInverse(&inverse, nullptr, &world);
        D3DXMatrixTranspose(&inverseTranspose, &inverse);
        // With the identity world, the combined matrix is view times projection.
        const D3DXMATRIX worldViewProjection = world * scene.m_View * scene.m_Projection;
        effect->SetMatrix("worldMatrix", &world);
        effect->SetMatrix("worldInverseTransposeMatrix", &inverseTranspose);
        effect->SetMatrix("worldViewProjectionMatrix", &worldViewProjection);
        effect->SetMatrix("viewMatrix", &scene.m_View);
    }

    // Runs every pass of the technique around `draw`; a technique or Begin
    // that fails skips the item, a pass that fails is skipped.
    void RunTechnique(ID3DXEffect* effect, const char* technique, const std::function<void()>& draw)
    {
        // Begin reports the pass count. A failed SetTechnique or Begin returns before any pass, so
        // End is never called without a successful Begin.
        uint32_t passes = 0;
        if (FAILED(effect->SetTechnique(technique)) || FAILED(effect->Begin(&passes, 0)))
            return;
        for (uint32_t pass = 0; pass < passes; ++pass)
        {
            // A failed pass skips draw and EndPass, but the loop and End still run.
            if (FAILED(effect->BeginPass(pass)))
                continue;
            draw();
            effect->EndPass();
        }
        effect->End();
    }

    D3DXVECTOR3 LightDirection(const CharacterPassScene& scene)
    {
        // A unit vector pointing towards the sun.
        D3DXVECTOR3 negated = -scene.m_vSunDirection, out;
        D3DXVec3Normalize(&out, &negated);
        return out;
    }

    // The shaft model of a light, or -1 when the light has none.
    int ShaftModel(const CharacterPassScene& scene, const CharacterPassLight& light, D3DXVECTOR3* position,
                   D3DXMATRIX* orientation, float* scale)
    {
        *position = light.m_vPosition;
        *orientation = WithoutTranslation(light.m_Orientation);
        *scale = 1.0f;
        // Mirror lights are decided first and keep the light's own position and orientation.
        if (light.m_bMirror == 1)
        {
            *scale = kMirrorShaftScale;
            return kShaftMirrorModel;
        }
        ModelOwner owner;
        // A light whose owner cannot be read still draws the plain shaft at the light's own pose.
        if (!ReadModelOwner(light.m_Owner, &owner))
            return kShaftModel;
        // The shaft is hidden when the owner's root is out of view.
        if (!g_ModelOwnerServices.m_pfnIsRootInView(light.m_Owner))
            return -1;
        // Inside a building the owner needs a visible cell; cell -1 hides the shaft.
        if (scene.m_bInsideBuilding && (owner.m_VisibilityCell == -1 || !IsCellVisible(owner.m_VisibilityCell)))
            return -1;
        *position = owner.m_vPosition;
        *orientation = EntityRotation(owner);
        // The owner's type picks the shaft model. Type 36 never has a shaft, type 16 has one only
        // in the war room, and unlisted types take kShaftDefaultOwnerModel.
        switch (owner.m_Type)
        {
        case 16: return scene.m_bWarRoom ? kShaftWarRoomModel : -1;
        case 36: return -1;
        case 56: return 115;
        case 57: return 116;
        case 58: return 114;
        default: return kShaftDefaultOwnerModel;
        }
    }

    D3DXVECTOR3 ShaftColour(const CharacterPassScene& scene)
    {
        if (scene.m_bInsideBuilding)
            return D3DXVECTOR3(0.8f, 0.9f, 1.0f);
        if (scene.m_bWarRoom)
            return D3DXVECTOR3(0.2f, 0.225f, 0.25f);
        // The outdoor tint moves with the sun factor: s = 0 gives (0.8, 0.9, 1.0), and s = 1 gives
        // (0.9, 0.8, 0.5).
        const float s = scene.m_fSunFactor;
        return D3DXVECTOR3(0.8f + 0.1f * s, 0.9f - 0.1f * s, 1.0f - 0.5f * s);
    }

    void DrawLightShaft(ID3DXEffect* effect, const CharacterPassScene& scene, const CharacterPassLight& light)
    {
        D3DXVECTOR3 position;
        D3DXMATRIX orientation;
        float scale = 1.0f;
        const int model = ShaftModel(scene, light, &position, &orientation, &scale);
        if (model < 0)
            return;
        CD3DSkinnedMesh* mesh = ModelMesh(model);
        if (!mesh)
            return;
        // Shafts are stretched 15 times in height; with scale 1 the scale vector is (0.225, 3.375,
        // 0.225).
        const float v = scale * kModelScale;
        SetVector3(effect, "gGPUCharacterTranslation", position);
        SetVector3(effect, "gGPUCharacterScale", D3DXVECTOR3(v, 15.0f * v, v));
        SetVector3(effect, "vTeamShieldColor", ShaftColour(scene));
        // The light's or owner's rotation goes to every joint, and the position goes through
        // gGPUCharacterTranslation.
        SetJointMatrices(effect, mesh, &orientation);
        SetSharedMatrices(effect, scene);
        // The light's query brackets only this shaft's draws.
        if (light.m_pQuery)
            light.m_pQuery->Issue(D3DISSUE_BEGIN);
        RunTechnique(effect, light.m_bMirror == 1 ? "RenderLightShaftMirror" : "RenderLightShaft", [&] {
            // Draws subset 0 only, without the low-detail flag and with no owner slot.
            if (mesh->m_pDevice)
                mesh->DrawGlass(0, false, -1);
        });
        if (light.m_pQuery)
            light.m_pQuery->Issue(D3DISSUE_END);
    }

    void DrawEntityGlass(ID3DXEffect* effect, const CharacterPassScene& scene, int slot, const ModelOwner& entity)
    {
        // Humans, wrecked entities and entities whose root is out of view get no glass here.
        if (entity.m_bHuman || !g_ModelOwnerServices.m_pfnIsRootInView(slot) || entity.m_bWrecked)
            return;
        if (scene.m_bInsideBuilding && !IsCellVisible(entity.m_VisibilityCell))
            return;
        const int model = entity.m_Type;
        const bool hasDetail = model >= 0 && model < kMaxEntityModels && pEntityModels[model][1];
        // Far glass is dropped only for uncontrolled entities whose model has a LOD-1 mesh. For
        // example, size 10 gives a limit of 10 × 0.225 × 12 + 30 = 57.
        if (!entity.m_bControlled && hasDetail &&
            g_ModelOwnerServices.m_pfnRootCameraDistance(slot) >= entity.m_Size * kModelScale * 12.0f + 30.0f)
            return;
        CD3DSkinnedMesh* mesh = ModelMesh(model);
        if (!mesh)
            return;
        SetVector3(effect, "gGPUCharacterTranslation", entity.m_vPosition);
        SetVector3(effect, "gGPUCharacterScale", D3DXVECTOR3(kModelScale, kModelScale, kModelScale));
        SetVector3(effect, "gLightDir", LightDirection(scene));
        // The clock times the mesh's frame count picks the frame. Treaded entities hold frame 1
        // when m_bUseVehicle is set and frame 2 otherwise. Any other frame not above 1, NaN
        // included since it fails the test, becomes 1.
        float time = static_cast<float>(entity.m_AnimationClock) * mesh->m_fTotalFrames;
        if (entity.m_bTreaded)
            time = entity.m_bUseVehicle ? 1.0f : 2.0f;
        else if (!(time > 1.0f))
            time = 1.0f;
        // Poses the joints with the entity's rotation only; the position comes from the shader
        // variable set above.
        mesh->AnimateJoints(time, 0, 0, entity.m_AnimValue, 0.0f, 0.0f, 0.0f, entity.m_OpenAngle, slot,
                            EntityRotation(entity));
        SetJointMatrices(effect, mesh, nullptr);
        // Passed to DrawGlass for each glass subset.
        const bool lowOnly = g_ModelOwnerServices.m_pfnIsBeyondDetailRange(slot, 1.0f, false);
        SetSharedMatrices(effect, scene);
        const bool interior = scene.m_bInsideBuilding || scene.m_bInteriorRendering;
        // Only subsets marked m_Glass are drawn, and only when the mesh has a device.
        RunTechnique(effect, interior ? "RenderGlassInterior" : "RenderGlass", [&] {
            for (int s = 0; s < mesh->GetNumSubsets(); ++s)
                if (mesh->m_Subsets[s].m_Glass && mesh->m_pDevice)
                    mesh->DrawGlass(s, lowOnly, slot);
        });
    }

    // Chosen by record index, not by kind: indices 0 to 2 each have their own colour, and every
    // other index is grey.
    D3DXVECTOR3 ShieldColour(int record)
    {
        switch (record)
        {
        case 0: return D3DXVECTOR3(0.0f, 0.0f, 1.0f);
        case 1: return D3DXVECTOR3(0.6f, 0.48f, 0.078f);
        case 2: return D3DXVECTOR3(0.18f, 0.552f, 0.3f);
        default: return D3DXVECTOR3(0.5f, 0.5f, 0.5f);
        }
    }

    void DrawRenderRecord(ID3DXEffect* effect, const CharacterPassScene& scene, int index)
    {
        CEntityRenderRecord& record = g_EntityRenderRecords[index];
        ModelOwner ownerRecord;
        // An owner that cannot be read leaves the turret yaw at 0 and skips all owner-based
        // placement below.
        const ModelOwner* owner = ReadModelOwner(record.m_nOwner, &ownerRecord) ? &ownerRecord : nullptr;
        const float turretYaw = owner ? -owner->m_AnimValue : 0.0f;
        // The kind picks the volume model; an outline with an owner replaces it below.
        int model = record.m_nKind == kKindLargeField ? kLargeFieldModel
                    : record.m_nKind == kKindBaseShield ? kBaseShieldModel : kSmallFieldModel;
        const bool human = record.m_nKind == kKindOutline && owner && owner->m_bHuman;
        // Outlines follow their owner, so the record's position and scale are overwritten in
        // g_EntityRenderRecords on each draw.
        if (record.m_nKind == kKindOutline && owner)
        {
            model = human ? kHumanBodyModel : owner->m_Type;
            record.m_vPosition = owner->m_vPosition;
            record.m_fScale = kModelScale;
        }
        const float dx = record.m_vPosition.x - scene.m_vCameraPosition.x;
        const float dz = record.m_vPosition.z - scene.m_vCameraPosition.z;
        // The distance is measured in the ground plane only; height is ignored.
        const float d = std::sqrt(dx * dx + dz * dz);
        if (model == kBaseShieldModel && d < kShieldNearDistance)
            return;
        CD3DSkinnedMesh* mesh = ModelMesh(model);
        if (!mesh)
            return;
        SetVector3(effect, "gGPUCharacterScale", D3DXVECTOR3(record.m_fScale, record.m_fScale, record.m_fScale));
        SetVector3(effect, "gLightDir", LightDirection(scene));
        SetVector3(effect, "vTeamShieldColor", ShieldColour(index));
        // The record scale is compared with that distance, so a camera closer than the scale
        // counts as inside the shield.
        effect->SetBool("isInsideShield", record.m_fScale > d);

        D3DXMATRIX world = IdentityMatrix();
        // Volumes loop on the engine clock at 1/32 of its rate times the frame count, never below
        // frame 1; outlines hold frame 2 instead.
        float time = g_pEngineCore->m_Clock1 * 0.03125f * mesh->m_fTotalFrames;
        if (!(time > 1.0f))
            time = 1.0f;
        D3DXVECTOR3 translation = record.m_vPosition;
        if (record.m_nKind == kKindOutline)
        {
            time = 2.0f;
            if (owner)
            {
                world = EntityRotation(*owner);
                // The outline is hidden when the owner's root is within 100 of the camera, or when
                // a treaded owner has the player in its first seat.
                if (g_ModelOwnerServices.m_pfnRootCameraDistance(record.m_nOwner) < kOutlineNearDistance)
                    return;
                if (owner->m_bTreaded && g_ModelOwnerServices.m_pfnPlayerInFirstSeat(owner->m_ID))
                    return;
                // Vehicles with m_bUseVehicle set are drawn 9 units lower.
                if (owner->m_bUseVehicle)
                    translation.y -= kFloatingVehicleDrop;
            }
        }
        // A human outline is posed by the service when it returns true, and then this function
        // sets neither the joints nor the translation. Otherwise the mesh is animated with the
        // turret yaw and the world rotation.
        if (!human || !g_CharacterRenderServices.m_pfnPoseHuman(record.m_nOwner, effect))
        {
            mesh->AnimateJoints(time, 0, 0, turretYaw, 0.0f, 0.0f, 0.0f, 0.0f, record.m_nOwner, world);
            SetJointMatrices(effect, mesh, nullptr);
            SetVector3(effect, "gGPUCharacterTranslation", translation);
        }
        SetSharedMatrices(effect, scene);
        // Base shields and outlines each have their own technique; every other kind uses the
        // gravitational field technique.
        const char* technique = record.m_nKind == kKindBaseShield ? "RenderBaseShield"
                                : record.m_nKind == kKindOutline  ? "RenderOutlineNoZBuffering"
                                                                  : "RenderGravitationalField";
        RunTechnique(effect, technique, [&] {
            if (mesh->m_pDevice)
                mesh->DrawHuman(1, 0, -1);
        });
    }
}

void RenderGPUCharacters()
{
    const CharacterPassScene& scene = g_CharacterPassScene;
    ID3DXEffect* effect = pEntityEffect;
    IDirect3DDevice9* device = g_pD3DDevice;
    // With no effect, no device, or an underwater scene, nothing is drawn and no state is changed.
    if (!effect || !device || scene.m_bUnderWater)
        return;
    // The FVF is saved before the declaration replaces it and is restored at the end.
    uint32_t savedFvf = 0;
    device->GetFVF(&savedFvf);
    device->SetVertexDeclaration(g_pEntityVertexDeclaration);
    // One reference texture feeds the colour, normal and specular maps.
    effect->SetTexture("colorMapTexture", scene.m_pReferenceTexture);
    effect->SetTexture("normalMapTexture", scene.m_pReferenceTexture);
    effect->SetTexture("specularMapTexture", scene.m_pReferenceTexture);
    effect->SetTexture("terrainShadowTexture", scene.m_pTerrainShadowTexture);
    effect->SetTexture("localShadowTexture", scene.m_pNearShadowTexture);
    effect->SetTexture("cubeMapTexture", scene.m_pCubeMap);
    // Shafts write colour but not alpha; full writes are restored before the glass is drawn.
    device->SetRenderState(D3DRS_COLORWRITEENABLE, kColourWritesRgb);

    for (const CharacterPassLight& light : scene.m_Lights)
        if (light.m_bActive && light.m_bLightShaft)
            DrawLightShaft(effect, scene, light);
    device->SetRenderState(D3DRS_COLORWRITEENABLE, kColourWritesAll);

    // Every owner slot is tried, and slots that cannot be read are skipped.
    for (int slot = 0; slot < kMaxModelOwners; ++slot)
    {
        ModelOwner entity;
        if (ReadModelOwner(slot, &entity))
            DrawEntityGlass(effect, scene, slot, entity);
    }

    // In the war room no record is drawn.
    if (!scene.m_bWarRoom)
        for (int index = 0; index < kMaxEntityRenderRecords; ++index)
            if (g_EntityRenderRecords[index].m_nKind != kKindFree &&
                g_EntityRenderRecords[index].m_nKind != kCrowdHumanRecordKind)   // drawn by the crowds, not a volume
                DrawRenderRecord(effect, scene, index);

    device->SetFVF(savedFvf);
}

// Without the game (the models' own tests) the table answers that there is
// nothing: the program fills it with the game's answers before main runs.
constinit CharacterRenderServices g_CharacterRenderServices = {
    [](int) { return false; }, [](int32_t, ID3DXEffect*) { return false; },
};
