// The water's draw in the world pass (RenderWater, the engine's, called by
// the terrain frame): the water render group's triangles with the shared object
// effect's water techniques; and the water's plane in the early depth pass
// (RenderWaterPostProcessQuad).
#include "terrain/Water.h"

#include "terrain/Sky.h"
#include "terrain/Terrain.h"
#include "terrain/TerrainTables.h"
#include "terrain/TerrainFrame.h"

#include "engine/EngineTimer.h"
#include "engine/EngineCore.h"
#include "engine/RenderGroup.h"
#include "models/D3DSkinnedMesh.h"
#include "platform/d3d9/D3D9Interfaces.h"

namespace
{
    double s_WaterSeconds = 0.0;   // held while the game is paused

    RenderGroup* WaterGroup()
    {
        const int32_t index = g_pEngineCore->m_NamedRenderGroups[kGroupWater];
        return index >= 0 && index < kMaxRenderGroups ? &g_pEngineCore->m_RenderGroups[index] : nullptr;
    }

    // light.dir points towards the light in the shared effect: towards the
    // sun (which lies opposite m_SunPosition), from straight above indoors.
    // A sun at or below the ground plane lights from a fixed slant above and
    // casts no glint.
    D3DXVECTOR4 WaterLightDirection(float* shadowColour)
    {
        *shadowColour = 1.0f;
        if (g_Sky.m_IsIndoorLevel)
            return D3DXVECTOR4(0.0f, 1.0f, 0.0f, 0.0f);
        D3DXVECTOR3 towards = -g_Sky.m_SunPosition;
        if (D3DXVec3LengthSq(&towards) > 0.0f)
            D3DXVec3Normalize(&towards, &towards);
        if (towards.y <= 0.01f)
        {
            *shadowColour = 0.0f;
            const float slant = 0.57735027f;
            return D3DXVECTOR4(slant, slant, slant, 0.0f);
        }
        return D3DXVECTOR4(towards.x, towards.y, towards.z, 0.0f);
    }

    // The water's own maps (the ripple normals, the foam's noise, the
    // Fresnel ramp), the ground under it (its colour and heights, for the
    // sea floor, the depth tint and the foam along the coast), the fog of
    // war (the projected-lighting texture, dimming the water it hides), the
    // environment cube, and the reflection and refraction targets while
    // the reflection pass has drawn them. An empty slot binds nothing, and
    // the shader goes without that source.
    void SetWaterTextures(ID3DXEffect* effect)
    {
        effect->SetTexture("normalMapTexture", g_WaterTextures[kWaterRainNormal]);
        effect->SetTexture("colorMapTexture", g_WaterTextures[kWaterNoise]);
        effect->SetTexture("colorMapTexture2", g_WaterTextures[kWaterFresnel]);
        effect->SetTexture("TerrainTexture", g_Terrain.m_pColorHeightMap);
        effect->SetTexture("TerrainHeightTexture", g_Terrain.m_pHeightMap16);
        effect->SetTexture("ProjectedTexture", g_pEngineCore->m_pProjectedLightingTexture);
        effect->SetFloat("terrainYScale", TerrainMaxElevation * 25.0f);
        effect->SetFloat("terrainYOffset", 1000.0f);
        // The world's own sky cube stays bound unless the water's
        // environment cube has been drawn.
        if (g_pDynamicCubeTexture != nullptr)
            effect->SetTexture("cubeMapTexture", g_pDynamicCubeTexture);
        effect->SetFloat("gWaterCubeMapDrawn", g_pDynamicCubeTexture != nullptr ? 1.0f : 0.0f);
        IDirect3DTexture9* reflection = g_bWaterTargetsDrawn ? g_WaterTextures[kWaterReflectionTarget] : nullptr;
        IDirect3DTexture9* refraction = g_bWaterTargetsDrawn ? g_WaterTextures[kWaterRefractionTarget] : nullptr;
        // Seen from below, the refraction takes the reflection's place.
        const bool underwater = g_TerrainFrameInputs.cameraUnderwater;
        effect->SetTexture("specularMapTexture", underwater ? refraction : reflection);
        effect->SetTexture("selfShadowMapTexture", underwater ? reflection : refraction);
    }

    void SetWaterParameters(ID3DXEffect* effect, IDirect3DTexture9* dataMap)
    {
        D3DXMATRIX identity, viewProjection = g_matView * g_matProjection;
        D3DXMatrixIdentity(&identity);
        effect->SetFloat("gWaterHeight", GetWaterShaderHeight());
        effect->SetFloat("gWaterDepthScaleValue", WaterDepthScale);
        effect->SetFloat("gTileScale", 25.01220703125f);
        effect->SetMatrix("worldMatrix", &identity);
        effect->SetMatrix("worldInverseTransposeMatrix", &identity);
        effect->SetMatrix("worldViewProjectionMatrix", &viewProjection);
        effect->SetMatrix("viewMatrix", &g_matView);
        const D3DXVECTOR4 origin(0.0f, 0.0f, 0.0f, 0.0f);
        effect->SetVector("gWorldPos", &origin);
        const D3DXVECTOR3 eye = -g_pEngineCore->m_vViewPosition;
        const D3DXVECTOR4 camera(eye.x, eye.y, eye.z, 1.0f);
        effect->SetVector("cameraPos", &camera);
        effect->SetFloat("g_DaySkyFade", g_Sky.m_World.daySkyFade);
        effect->SetFloat("gCoastlineWaterSize", g_CoastlineWaterSize);
        if (!g_pEngineCore->m_Paused)
            s_WaterSeconds = GetTimerTime() / 1000.0;
        effect->SetFloat("gTime", static_cast<float>(s_WaterSeconds));
        float shadowColour = 1.0f;
        const D3DXVECTOR4 light = WaterLightDirection(&shadowColour);
        effect->SetVector("light.dir", &light);
        effect->SetFloat("gBoarderWaterShadowColor", shadowColour);
        if (dataMap != nullptr)
            effect->SetTexture("dataMapTexture", dataMap);
        SetWaterTextures(effect);
    }
}

void RenderWater(CEngineCore* core, IDirect3DTexture9* dataMap)
{
    RenderGroup* group = WaterGroup();
    IDirect3DDevice9* device = core->m_D3D.m_pDevice;
    ID3DXEffect* effect = pRobotsEffect;
    // Fewer than three vertices make no triangle to draw.
    if (g_bWaterDrawSkipped || group == nullptr || group->m_pVertexBuffers[0] == nullptr || group->m_NumVertices < 3 || device == nullptr ||
        effect == nullptr)
        return;
    const bool underwater = g_TerrainFrameInputs.cameraUnderwater;
    if (FAILED(effect->SetTechnique(underwater ? "RenderWaterHighUnderwater" : "RenderWaterHigh")))
        return;
    SetWaterParameters(effect, dataMap);
    uint32_t previousFVF = 0;
    device->GetFVF(&previousFVF);
    device->SetFVF(kRenderGroupFVF);
    device->SetStreamSource(0, group->m_pVertexBuffers[0], 0, kRenderGroupVertexStride);
    uint32_t passes = 0;
    effect->Begin(&passes, 0);
    for (uint32_t pass = 0; pass < passes; ++pass)
    {
        effect->BeginPass(pass);
        device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, static_cast<uint32_t>(group->m_NumVertices / 3));
        effect->EndPass();
    }
    effect->End();
    device->SetFVF(previousFVF);
    // The other users of the shared effect read no reflection, refraction
    // or water cube.
    effect->SetTexture("specularMapTexture", nullptr);
    effect->SetTexture("selfShadowMapTexture", nullptr);
    if (g_pDynamicCubeTexture != nullptr)
        effect->SetTexture("cubeMapTexture", core->m_pEnvironmentCubeMap);
}

namespace
{
    // The post-process quad's vertex: a position and eleven floats the
    // technique does not read, 56 bytes as the shared effect's own vertex.
    struct WaterQuadVertex
    {
        D3DXVECTOR3 position;
        float       unused[11];
    };
    static_assert(sizeof(WaterQuadVertex) == 56, "the post-process quad's stride");
    const uint32_t kWaterQuadFVF = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX4;
    const float    kWaterQuadHalf = 25600.0f;
}

HRESULT RenderWaterPostProcessQuad(float height)
{
    IDirect3DDevice9* device = g_pEngineCore->m_D3D.m_pDevice;
    ID3DXEffect* effect = pRobotsEffect;
    if (device == nullptr || effect == nullptr)
        return E_FAIL;
    const D3DXMATRIX viewProjection = g_matView * g_matProjection;
    effect->SetMatrix("worldViewProjectionMatrix", &viewProjection);
    const float h = kWaterQuadHalf;
    WaterQuadVertex quad[6] = {};
    const D3DXVECTOR3 corners[6] = { { -h, height, -h }, { h, height, -h }, { h, height, h },
                                     { -h, height, -h }, { h, height, h },  { -h, height, h } };
    for (int i = 0; i < 6; ++i)
        quad[i].position = corners[i];
    HRESULT result = effect->SetTechnique("RenderWaterPostProcess");
    uint32_t passes = 0;
    if (SUCCEEDED(result))
        result = effect->Begin(&passes, 0);
    if (FAILED(result))
        return result;
    uint32_t previousFVF = 0;
    device->GetFVF(&previousFVF);
    device->SetFVF(kWaterQuadFVF);
    for (uint32_t pass = 0; pass < passes; ++pass)
    {
        effect->BeginPass(pass);
        device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, quad, sizeof(WaterQuadVertex));
        effect->EndPass();
    }
    effect->End();
    device->SetFVF(previousFVF);
    return S_OK;
}
