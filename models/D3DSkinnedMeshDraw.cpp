// The draws of a skinned mesh: each binds the vertex buffer, hands joint
// matrices and the subset's texture-bank textures to an effect by name,
// commits and draws subsets as triangle lists. The caller runs the effect's
// technique and passes, except in the self-shadow map, which runs its own.
#include "engine/Console.h"
#include "models/D3DSkinnedMesh.h"
#include "models/TextureBank.h"

#include "engine/EngineCore.h"
#include "models/CharacterRenderPass.h"
#include "models/MS3DXModel.h"
#include "models/ModelOwner.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/D3DXEffect.h"
#include "platform/d3d9/D3DXMath.h"

#include <algorithm>

// Draw passes this as texCoordTranslate for the tread subset of tread owners.
float      g_TreadTextureOffset;
// Attachment matrix that DrawHeldWeaponShadow passes to DrawWeapon.
D3DXMATRIX g_HeldWeaponMatrix;

namespace
{
    // DrawWeapon does not set part matrices for this model, so the effect keeps whatever
    // worldAnimationMatrices it already held.
    const int   kNoPartsWeaponModel = 88;     // drawn whole, without part matrices
    const int   kEmptyHandWeapon = 10;        // the inventory row of the empty hand
    // Index of the subset that gets the tread texture offset, and only when the owner's tag equals
    // kTreadDescription.
    const int   kTreadSubset = 2;
    const int   kTreadDescription = 10;
    // Scales scale*size into the light's distance and its orthographic width. A scale of 1 and
    // size of 2 give 4.2.
    const float kShadowReach = 2.1f;
    // Replaces the caller's target while the main menu visualization is on.
    const D3DXVECTOR3 kMainMenuLightTarget(13.0f, 2.0f, 0.0f);
    const uint32_t kTexCoordFromCameraNormal = 0x00010000;   // texture coordinates from the camera-space normal
    // D3DTTFF_COUNT2: the texture transform outputs two coordinates.
    const uint32_t kTransformTwoCoordinates = 2;
    // Side of the square shadow map, used both to create it and for the viewport.
    const uint32_t kShadowMapSize = 2048;

    // Everything the self-shadow pass changes on the device, taken when it
    // starts and put back (and the taken surfaces released) however it ends.
    class CShadowPassState
    {
    public:
        // The Get calls add a reference to each surface, and the destructor releases them after
        // restoring the device.
        explicit CShadowPassState(IDirect3DDevice9* device) : m_pDevice(device)
        {
            device->GetViewport(&m_Viewport);
            device->GetTransform(D3DTS_VIEW, &m_View);
            device->GetTransform(D3DTS_PROJECTION, &m_Projection);
            device->GetTransform(D3DTS_WORLD, &m_World);
            device->GetRenderTarget(0, &m_pTarget);
            device->GetDepthStencilSurface(&m_pDepth);
        }
        // Runs on every return from RenderSelfShadow, so an early failure still restores the
        // device as it was.
        ~CShadowPassState()
        {
            m_pDevice->SetViewport(&m_Viewport);
            m_pDevice->SetTransform(D3DTS_VIEW, &m_View);
            m_pDevice->SetTransform(D3DTS_PROJECTION, &m_Projection);
            m_pDevice->SetTransform(D3DTS_WORLD, &m_World);
            m_pDevice->SetRenderTarget(0, m_pTarget);
            m_pDevice->SetDepthStencilSurface(m_pDepth);
            if (m_pTarget)
                m_pTarget->Release();
            if (m_pDepth)
                m_pDepth->Release();
        }
        // The camera view as it was before the pass. RenderSelfShadow inverts it to build the
        // light texture matrix.
        const D3DXMATRIX& View() const { return m_View; }

    private:
        // Borrowed; the class never releases the device.
        IDirect3DDevice9*  m_pDevice;
        D3DVIEWPORT9       m_Viewport = {};
        D3DXMATRIX         m_View, m_Projection, m_World;
        IDirect3DSurface9* m_pTarget = nullptr;
        IDirect3DSurface9* m_pDepth = nullptr;
    };

    // The shadow map and its surface are made together on first use; a half
    // made pair is taken apart so that the next call can try again.
    void CreateSelfShadowMap(IDirect3DDevice9* device, const SelfShadowTarget& target)
    {
        // References into the caller's slots, so what is created here stays there after the call.
        IDirect3DTexture9*& map = *target.m_ppShadowMap;
        IDirect3DSurface9*& surface = *target.m_ppShadowMapSurf;
        // A single-level R32F render-target texture of kShadowMapSize squared in the default pool.
        if (FAILED(device->CreateTexture(kShadowMapSize, kShadowMapSize, 1, D3DUSAGE_RENDERTARGET, D3DFMT_R32F,
                                         D3DPOOL_DEFAULT, &map, nullptr)))
        {
            map = nullptr;
            g_Console.Printf("CGameEngine::[CD3DSkinnedMesh ERROR: Failed to create entity self-shadow "
                                      "shadow map! CD3DSkinnedMesh::GenSelfShadowMap()]");
            return;
        }
        // If the surface fails, the texture is released and both slots are nulled.
        // GenSelfShadowMap then tries to create the pair again on its next call.
        if (FAILED(map->GetSurfaceLevel(0, &surface)))
        {
            surface = nullptr;
            map->Release();
            map = nullptr;
            g_Console.Printf("CGameEngine::[CD3DSkinnedMesh ERROR: Failed to create entity self-shadow "
                                      "shadow map surface! CD3DSkinnedMesh::GenSelfShadowMap()]");
        }
    }

    // The owner's m_Type, or -1 without an owner. It goes to the texture bank and is compared with
    // kTreadDescription.
    int32_t OwnerTag(int32_t ownerSlot)
    {
        ModelOwner owner;
        return ReadModelOwner(ownerSlot, &owner) ? owner.m_Type : -1;
    }

    // Puts the same reference texture in all three map slots. Used where no per-subset textures
    // are set.
    void SetReferenceMaps(ID3DXEffect* effect)
    {
        IDirect3DBaseTexture9* reference = g_CharacterPassScene.m_pReferenceTexture;
        effect->SetTexture("colorMapTexture", reference);
        effect->SetTexture("normalMapTexture", reference);
        effect->SetTexture("specularMapTexture", reference);
    }

    // -1 marks a missing texture id; a subset needs all three to be drawn textured.
    bool HasAllMaps(const int32_t ids[CD3DSkinnedMesh::kSubsetMaps])
    {
        return ids[0] != -1 && ids[1] != -1 && ids[2] != -1;
    }
}

// Binds the whole buffer at offset 0 with a SkinnedVertex stride. operation only names the caller
// in the log line.
HRESULT CD3DSkinnedMesh::BindStream(const char* operation)
{
    if (!m_pVertexBuffer || !m_pDevice)
        return E_FAIL;
    if (FAILED(m_pDevice->SetStreamSource(0, m_pVertexBuffer, 0, sizeof(SkinnedVertex))))
    {
        g_Console.Printf("Error! SetStreamSource() Failed! in CD3DSkinnedMesh::%s()", operation);
        return E_FAIL;
    }
    return S_OK;
}

// Indexes m_TextureIds by subset, so callers keep subset below kMaxSubsetTextures. The owner tag
// is read once for all three maps.
void CD3DSkinnedMesh::SetSubsetMaps(ID3DXEffect* effect, int32_t subset, int32_t ownerSlot, bool lowOnly)
{
    static const char* const kMapNames[kSubsetMaps] = { "colorMapTexture", "normalMapTexture",
                                                        "specularMapTexture" };
    const int32_t tag = OwnerTag(ownerSlot);
    for (int map = 0; map < kSubsetMaps; ++map)
        effect->SetTexture(kMapNames[map],
                           g_TextureBank.GetTexture(m_TextureIds[subset][map], ownerSlot, lowOnly, tag));
}

// The whole mesh draws the triangles it was built from; a model triangle
// that no group holds has no vertex in the buffer.
void CD3DSkinnedMesh::DrawSubset(int32_t subset, uint8_t wholeMesh)
{
    // wholeMesh ignores which subset is given, but the index must still be valid, so at least one
    // subset must exist.
    if (!m_pDevice || subset < 0 || subset >= GetNumSubsets() || !m_pModel)
        return;
    if (wholeMesh)
    {
        // The smaller of the model's triangle count and whole vertex triples. For example, 100
        // triangles over 270 vertices draws 90.
        uint32_t triangles = std::min<uint32_t>(static_cast<uint32_t>(m_pModel->m_Triangles.size()),
                                                static_cast<uint32_t>(m_SourceVertices.size() / 3));
        m_pDevice->DrawPrimitive(D3DPT_TRIANGLELIST, 0, triangles);
        return;
    }
    const MeshSubset& s = m_Subsets[subset];
    // m_Start is the first vertex and m_Count a vertex count, so 30 vertices draw 10 triangles and
    // any leftover vertices are dropped.
    m_pDevice->DrawPrimitive(D3DPT_TRIANGLELIST, static_cast<uint32_t>(s.m_Start), static_cast<uint32_t>(s.m_Count / 3));
}

// Sets only the colour map, so the normal and specular maps stay as the last draw left them. A
// mesh without a vertex buffer succeeds without drawing.
HRESULT CD3DSkinnedMesh::DrawGlass(int32_t subset, bool lowOnly, int32_t ownerSlot)
{
    if (!m_pVertexBuffer)
        return S_OK;
    if (FAILED(BindStream("DrawGlass")))
        return E_FAIL;
    // All three ids must be present even though only the colour one is used.
    if (!pEntityEffect || subset < 0 || subset >= GetNumSubsets() || subset >= kMaxSubsetTextures ||
        !HasAllMaps(m_TextureIds[subset]))
        return E_FAIL;
    pEntityEffect->SetTexture("colorMapTexture", g_TextureBank.GetTexture(m_TextureIds[subset][0], ownerSlot,
                                                                                   lowOnly, OwnerTag(ownerSlot)));
    pEntityEffect->CommitChanges();
    DrawSubset(subset, 0);
    return S_OK;
}

// Without perSubset, draws the whole mesh with reference maps. With textureFlag -1, each subset is
// drawn with the effect's current textures and nothing committed. Otherwise glass and incomplete
// subsets are skipped, and a nonzero textureFlag asks for low-only textures.
HRESULT CD3DSkinnedMesh::DrawHuman(uint8_t perSubset, int32_t textureFlag, int32_t ownerSlot)
{
    if (FAILED(BindStream("DrawHuman")) || !pEntityEffect)
        return E_FAIL;
    if (!perSubset)
    {
        SetReferenceMaps(pEntityEffect);
        pEntityEffect->CommitChanges();
        DrawSubset(0, 1);
        return S_OK;
    }
    const int32_t count = std::min(GetNumSubsets(), kMaxSubsetTextures);
    for (int32_t s = 0; s < count; ++s)
    {
        if (textureFlag != -1)
        {
            if (!HasAllMaps(m_TextureIds[s]) || m_Subsets[s].m_Glass)
                continue;
            SetSubsetMaps(pEntityEffect, s, ownerSlot, textureFlag != 0);
            pEntityEffect->SetFloat("fReflectionScaleBrightness", 1.0f);
            pEntityEffect->CommitChanges();
        }
        DrawSubset(s, 0);
    }
    return S_OK;
}

// Draws only subset 0. Part matrices are uploaded only with an owner, an attach matrix and a model
// other than kNoPartsWeaponModel.
HRESULT CD3DSkinnedMesh::DrawWeapon(int32_t textureFlag, int32_t ownerSlot, int32_t weaponModel,
                                    float reflectionBrightness, const D3DXMATRIX* pAttach)
{
    if (FAILED(BindStream("DrawWeapon")) || !pEntityEffect)
        return E_FAIL;
    if (GetNumSubsets() < 1 || !HasAllMaps(m_TextureIds[0]))
    {
        g_Console.Printf("CD3DSkinnedMesh::DrawWeapon() Warning -1 texture index!");
        return E_FAIL;
    }
    ModelOwner owner;
    if (ReadModelOwner(ownerSlot, &owner) && weaponModel != kNoPartsWeaponModel && pAttach)
    {
        D3DXMATRIX parts[kMaxWeaponParts];   // all zero: a hidden part collapses
        for (int j = 0; j < kMaxWeaponParts; ++j)
            if (owner.m_pWeaponPartFlags[j] == 1)
                parts[j] = *pAttach;
        // Always uploads the full kMaxWeaponParts set.
        pEntityEffect->SetMatrixArray("worldAnimationMatrices", parts, kMaxWeaponParts);
    }
    if (textureFlag != -1)
    {
        SetSubsetMaps(pEntityEffect, 0, ownerSlot, textureFlag != 0);
        pEntityEffect->SetFloat("fReflectionScaleBrightness", reflectionBrightness);
    }
    else
    {
        // textureFlag -1 swaps in the reference maps and leaves the reflection brightness unset.
        SetReferenceMaps(pEntityEffect);
    }
    pEntityEffect->CommitChanges();
    DrawSubset(0, 0);
    return S_OK;
}

// Uploads the joint skinning matrices, then either draws the whole mesh or filters subsets by
// glass, interior and streaming before setting each one's textures.
HRESULT CD3DSkinnedMesh::Draw(uint8_t streamingOnly, uint8_t noTextures, uint8_t perSubset, int32_t lowOnly,
                              int32_t ownerSlot, uint8_t interiorMode, uint8_t glass)
{
    if (FAILED(BindStream("Draw")) || !pRobotsEffect)
        return E_FAIL;
    D3DXMATRIX matrices[kMaxShaderJoints];
    // At most kMaxShaderJoints joints are uploaded; later ones do not reach the shader.
    const int32_t joints = std::min<int32_t>(static_cast<int32_t>(m_Joints.size()), kMaxShaderJoints);
    for (int32_t j = 0; j < joints; ++j)
        matrices[j] = m_Joints[j].m_Skinning;
    if (joints > 0)
        pRobotsEffect->SetMatrixArray("worldAnimationMatrices", matrices, static_cast<uint32_t>(joints));

    if (!perSubset)
    {
        pRobotsEffect->CommitChanges();
        DrawSubset(0, 1);
        return S_OK;
    }
    const CTextureBank& bank = g_TextureBank;
    const int32_t count = std::min(GetNumSubsets(), kMaxSubsetTextures);
    for (int32_t s = 0; s < count; ++s)
    {
        // Glass subsets are drawn only when glass is set.
        if (!HasAllMaps(m_TextureIds[s]) || (m_Subsets[s].m_Glass && !glass))
            continue;
        const int32_t colour = m_TextureIds[s][0];
        // An id outside the bank counts as neither used nor interior. It therefore passes
        // interiorMode 0 and skips the streaming test.
        const bool known = colour >= 0 && colour < kMaxTextureBankEntries;
        const bool used = known && bank.m_Entries[colour].m_Used;
        const bool interior = used && bank.m_Entries[colour].m_Interior;
        // interiorMode 1 draws only interior subsets and 0 only the others; any other value draws
        // both.
        if (interiorMode == 1 && !interior)
            continue;
        if (interiorMode == 0 && interior)
            continue;
        if (streamingOnly == 1 && known && !bank.m_Entries[colour].m_Streaming)
            continue;
        const bool tread = s == kTreadSubset && OwnerTag(ownerSlot) == kTreadDescription;
        // Set for every subset so the tread offset does not leak into the next subset.
        pRobotsEffect->SetFloat("texCoordTranslate", tread ? g_TreadTextureOffset : 0.0f);
        // With noTextures the effect keeps whatever textures it already holds.
        if (!noTextures)
            SetSubsetMaps(pRobotsEffect, s, ownerSlot, lowOnly != 0);
        pRobotsEffect->CommitChanges();
        DrawSubset(s, 0);
    }
    return S_OK;
}

// Binds and draws one subset with no effect work; DrawSubset rejects a bad index.
HRESULT CD3DSkinnedMesh::DrawMeshBasic(int32_t subset)
{
    if (FAILED(BindStream("DrawMeshBasic")))
        return E_FAIL;
    DrawSubset(subset, 0);
    return S_OK;
}

// Fixed-function path: the subset's material, its texture on stage 0 modulated by the diffuse
// colour, and alpha blending when the material is not opaque.
void CD3DSkinnedMesh::SetSubsetMaterialFixedFunction(int32_t subset)
{
    if (!m_pDevice || subset < 0 || subset >= GetNumSubsets() || m_Materials.empty())
        return;
    // m_bUseDefaultMaterial takes entry 0. A negative material index reads entry 0 and one past
    // the end reads the last entry: with 3 materials, index 7 uses entry 2.
    size_t entry = m_bUseDefaultMaterial ? 0 : static_cast<size_t>(std::max(0, m_Subsets[subset].m_Material));
    const SkinnedMaterial& material = m_Materials[std::min(entry, m_Materials.size() - 1)];
    D3DMATERIAL9 fixed = {};
    fixed.Diffuse = material.m_Diffuse;
    fixed.Ambient = material.m_Ambient;
    fixed.Specular = material.m_Specular;
    fixed.Emissive = material.m_Emissive;
    fixed.Power = material.m_Power;
    m_pDevice->SetMaterial(&fixed);
    m_pDevice->SetTexture(0, material.m_pTexture);
    m_pDevice->SetRenderState(D3DRS_SPECULARENABLE, 1);
    m_pDevice->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_MATERIAL);
    m_pDevice->SetRenderState(D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_MATERIAL);
    m_pDevice->SetRenderState(D3DRS_SPECULARMATERIALSOURCE, D3DMCS_MATERIAL);
    m_pDevice->SetRenderState(D3DRS_EMISSIVEMATERIALSOURCE, D3DMCS_MATERIAL);
    // Blend factors are set only when blending is turned on; otherwise the device keeps its
    // previous factors.
    const bool blend = material.m_Transparency < 1.0f;
    m_pDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, blend);
    if (blend)
    {
        m_pDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        m_pDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    }
    m_pDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    m_pDevice->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    m_pDevice->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    m_pDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    m_pDevice->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    m_pDevice->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    // A sphere map needs a texture. Its coordinates come from the camera-space normal through a
    // two-output transform; otherwise stage 0 uses coordinate set 0 untransformed.
    const bool sphereMap = material.m_pTexture && material.m_SphereMap;
    m_pDevice->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX,
                                    sphereMap ? kTexCoordFromCameraNormal : 0);
    m_pDevice->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, sphereMap ? kTransformTwoCoordinates : D3DTTFF_DISABLE);
}

// Always returns S_OK. The first call only creates the map pair, and a half-missing pair is
// logged. Otherwise the shadow is rendered, and m_pRendered is set when that succeeds.
HRESULT CD3DSkinnedMesh::GenSelfShadowMap(ID3DXEffect* pEffect, const D3DXVECTOR3& target,
                                          const D3DXVECTOR3& direction, float scale, float size, int32_t ownerSlot)
{
    if (!pEffect || !m_pDevice || GetNumSubsets() < 1 || m_TextureIds[0][0] == -1)
        return S_OK;
    const SelfShadowTarget shadow = g_SkinnedMeshServices.m_pfnSelfShadowTarget();
    // Creation is tried only when both slots are empty.
    if (!*shadow.m_ppShadowMap && !*shadow.m_ppShadowMapSurf)
    {
        CreateSelfShadowMap(m_pDevice, shadow);
        return S_OK;   // drawing starts with the next call
    }
    if (!*shadow.m_ppShadowMap || !*shadow.m_ppShadowMapSurf)
    {
        g_Console.Printf("CGameEngine::[CD3DSkinnedMesh ERROR: FirstPersonGunRobot.m_pShadowMap == NULL || "
                                  "FirstPersonGunRobot.m_pShadowMapSurf == NULL]");
        return S_OK;
    }
    // m_pRendered is set on success and never cleared here.
    if (SUCCEEDED(RenderSelfShadow(pEffect, target, direction, scale, size, ownerSlot)))
        *shadow.m_pRendered = 1;
    return S_OK;
}

HRESULT CD3DSkinnedMesh::RenderSelfShadow(ID3DXEffect* pEffect, const D3DXVECTOR3& target,
                                          const D3DXVECTOR3& direction, float scale, float size, int32_t ownerSlot)
{
    const SelfShadowTarget shadow = g_SkinnedMeshServices.m_pfnSelfShadowTarget();
    // Taken before anything changes, so its destructor restores the target, depth, viewport and
    // transforms on every return below.
    CShadowPassState saved(m_pDevice);
    if (FAILED(m_pDevice->SetRenderTarget(0, *shadow.m_ppShadowMapSurf)))
    {
        g_Console.Printf("Error - CGameEngine::[m_pShadowMapSurf FAILED GetRenderTarget() in "
                                  "CD3DSkinnedMesh::RenderSelfShadow()]");
        return E_FAIL;
    }
    if (FAILED(m_pDevice->SetDepthStencilSurface(g_pEngineCore->m_pProjectedZBuffer)))
    {
        g_Console.Printf("Error - CGameEngine::[m_pProjectedZBuffer FAILED SetDepthStencilSurface() in "
                                  "CD3DSkinnedMesh::RenderSelfShadow()]");
        return E_FAIL;
    }
    D3DVIEWPORT9 viewport = { 0, 0, kShadowMapSize, kShadowMapSize, 0.0f, 1.0f };
    m_pDevice->SetViewport(&viewport);

    const D3DXVECTOR3 centre = g_SkinnedMeshServices.m_pfnIsMainMenuVisualization() ? kMainMenuLightTarget : target;
    const float reach = scale * size * kShadowReach;
    const D3DXVECTOR3 at = centre + D3DXVECTOR3(0.0f, 0.5f * scale * size, 0.0f);
    // The light looks at the centre raised by half of scale*size, from reach back along direction.
    // Scale 1 and size 2 raise the point by 1 and put the eye 4.2 back.
    const D3DXVECTOR3 eye = at - direction * reach;
    const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
    D3DXMATRIX view, projection, cameraInverse;
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    // A square orthographic view reach wide, with the far plane at three times reach.
    D3DXMatrixOrthoLH(&projection, reach, reach, 0.005f, 3.0f * reach);
    // Maps camera view space into light clip space by undoing the camera view first. A singular
    // view falls back to identity.
    if (!D3DXMatrixInverse(&cameraInverse, nullptr, &saved.View()))
        D3DXMatrixIdentity(&cameraInverse);
    *shadow.m_pLightTexture = cameraInverse * view * projection;
    *shadow.m_pCameraView = saved.View();

    m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x000000FF, 1.0f, 0);
    const D3DXMATRIX lightViewProjection = view * projection, zero;
    // The effect gets the light's view-projection as its whole transform.
    pEffect->SetMatrix("worldViewProjectionMatrix", &lightViewProjection);
    pEffect->SetMatrix("worldMatrix", &zero);
    pEffect->SetMatrix("worldInverseTransposeMatrix", &zero);
    pEffect->SetMatrix("viewMatrix", &zero);
    ModelOwner record;
    const ModelOwner* owner = ReadModelOwner(ownerSlot, &record) ? &record : nullptr;
    D3DXMATRIX bones[kMaxShaderJoints];
    const int32_t joints = std::min<int32_t>(static_cast<int32_t>(m_Joints.size()), kMaxShaderJoints);
    for (int32_t j = 0; j < joints; ++j)
        bones[j] = owner ? owner->m_pBoneMatrices[j] : m_Joints[j].m_Skinning;
    if (joints > 0)
        pEffect->SetMatrixArray("worldAnimationMatrices", bones, static_cast<uint32_t>(joints));

    // The stream still holds whatever the previous draw bound.
    if (FAILED(BindStream("RenderSelfShadow")))
        return E_FAIL;
    uint32_t passes = 0;
    // Unlike the other draws, this pass selects and runs its technique itself.
    if (FAILED(pEffect->SetTechnique("SelfShadowMapGPUCharacter")) || FAILED(pEffect->Begin(&passes, 0)))
        return E_FAIL;
    for (uint32_t pass = 0; pass < passes; ++pass)
    {
        // A failed pass is skipped without EndPass.
        if (FAILED(pEffect->BeginPass(pass)))
            continue;
        // The held weapon is drawn in the same pass, so it lands in the same shadow map.
        DrawSubset(0, 1);
        DrawHeldWeaponShadow(ownerSlot);
        pEffect->EndPass();
    }
    pEffect->End();
    return S_OK;
}

// The held weapon joins the character's self-shadow unless the hand is empty
// or the owner is dead.
void CD3DSkinnedMesh::DrawHeldWeaponShadow(int32_t ownerSlot)
{
    ModelOwner owner;
    if (!ReadModelOwner(ownerSlot, &owner))
        return;
    const int32_t weapon = g_ModelOwnerServices.m_pfnDisplayableWeapon(ownerSlot);
    ReadModelOwner(ownerSlot, &owner);   // the answer may have settled the owner's current slot
    if (weapon == -1 || owner.m_HeldWeapon == kEmptyHandWeapon || owner.m_bDead)
        return;
    // Takes the first model of the weapon's row; an index outside the table is treated as missing.
    CD3DSkinnedMesh* mesh = weapon >= 0 && weapon < kMaxEntityModels ? pEntityModels[weapon][0] : nullptr;
    if (!mesh)
    {
        g_Console.Printf("ERROR! NULL WeaponRender in GenSelfShadowMap (Entity %d) (DisplayableWeapon %d) "
                                  "(LOD %d)",
                                  owner.m_ID, weapon, 0);
        return;
    }
    // textureFlag 1 asks for low-only textures. The owner's m_ID is passed as the owner slot.
    mesh->DrawWeapon(1, owner.m_ID, weapon, 1.0f, &g_HeldWeaponMatrix);
}

namespace
{
    // The self-shadow map's slots while no game names its own.
    IDirect3DTexture9* g_NoGameShadowMap = nullptr;
    // These slots stay empty until GenSelfShadowMap creates the map through the default table.
    IDirect3DSurface9* g_NoGameShadowMapSurf = nullptr;
    uint8_t            g_NoGameShadowRendered = 0;
    D3DXMATRIX         g_NoGameLightTexture;
    D3DXMATRIX         g_NoGameCameraView;
}

// Without the game (the models' own tests) the table answers that there is
// nothing: the program fills it with the game's answers before main runs.
constinit SkinnedMeshServices g_SkinnedMeshServices = {
    [] {
        // Each call returns pointers to the same file-level slots, so the map persists between
        // calls.
        return SelfShadowTarget{ &g_NoGameShadowMap, &g_NoGameShadowMapSurf, &g_NoGameShadowRendered,
                                 &g_NoGameLightTexture, &g_NoGameCameraView };
    },
    [] { return false; },
};
