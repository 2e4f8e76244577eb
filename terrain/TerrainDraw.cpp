// Drawing the terrain blocks the frame selected: one instanced draw of the
// level-0 block mesh, one instance per selected block of the culled set, in
// the world pass with "GPUTerrainInstanced", dimmed by the fog of war, and
// into the sun's shadow maps with "GPUTerrainInstancedShadow".
#include "terrain/Terrain.h"
#include "terrain/TerrainFrame.h"
#include "terrain/TerrainShadowMap.h"

#include "engine/Console.h"
#include "engine/EngineCore.h"

namespace
{
    void BindTextures(ID3DXEffect* effect, const Terrain& t)
    {
        effect->SetTexture("ColorRGB_HeightA_Map", t.m_pColorHeightMap);
        effect->SetTexture("NormalRGB_LightingA_Map", t.m_pNormalLightingMap);
        effect->SetTexture("MaskRGBA_Map", t.m_pMaskMap);
        effect->SetTexture("Height16_Map", t.m_pHeightMap16);
        effect->SetTexture("FarShadowMap", g_pSelfShadowMap);
        effect->SetTexture("ProjectedTexture", g_pEngineCore->m_pProjectedLightingTexture);
    }

    void Unbind(IDirect3DDevice9* device)
    {
        device->SetStreamSourceFreq(0, 1);
        device->SetStreamSourceFreq(1, 1);
        device->SetStreamSource(1, nullptr, 0, 0);
    }
}

namespace
{
    // One instanced draw of the frame's selected blocks with a technique of
    // the terrain effect; the number of draws made.
    uint32_t DrawSelectedBlocks(const char* technique)
    {
        Terrain& t = g_Terrain;
        IDirect3DDevice9* device = t.device;
        const int32_t slot = t.m_CurrentBuffer;
        const int32_t count = t.m_InstanceCount[0][slot];
        if (device == nullptr || t.m_pEffect == nullptr || t.m_pInstancedDecl == nullptr || t.m_pHeightMap16 == nullptr ||
            t.m_pBlockVertices[0] == nullptr || t.m_pBlockIndices[0] == nullptr ||
            t.m_pBlockVertices[0]->buffer == nullptr || t.m_pInstancedDataVBs[0][slot] == nullptr || count < 1)
            return 0;
        const TerrainBlockMesh& vertices = *t.m_pBlockVertices[0];
        const TerrainBlockMesh& indices = *t.m_pBlockIndices[0];
        ID3DXEffect* effect = t.m_pEffect;
        BindTextures(effect, t);
        if (FAILED(effect->SetTechnique(technique)))
            return g_Console.Printf("ERROR! Terrain::[No technique '%s']", technique), 0;
        device->SetVertexDeclaration(t.m_pInstancedDecl);
        device->SetStreamSource(0, static_cast<IDirect3DVertexBuffer9*>(vertices.buffer), 0, kTerrainVertexBytes);
        device->SetStreamSourceFreq(0, D3DSTREAMSOURCE_INDEXEDDATA | static_cast<uint32_t>(count));
        device->SetStreamSource(1, t.m_pInstancedDataVBs[0][slot], 0, kTerrainInstanceBytes);
        device->SetStreamSourceFreq(1, D3DSTREAMSOURCE_INSTANCEDATA | 1u);
        device->SetIndices(static_cast<IDirect3DIndexBuffer9*>(indices.buffer));
        device->SetRenderState(D3DRS_FILLMODE, t.m_bWireframe ? D3DFILL_WIREFRAME : D3DFILL_SOLID);
        const uint32_t triangles = static_cast<uint32_t>(indices.count - 2);
        uint32_t passes = 0;
        effect->Begin(&passes, 0);
        for (uint32_t pass = 0; pass < passes; ++pass)
        {
            effect->BeginPass(pass);
            device->DrawIndexedPrimitive(D3DPT_TRIANGLESTRIP, 0, 0, static_cast<uint32_t>(vertices.count), 0, triangles);
            effect->EndPass();
        }
        effect->End();
        device->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
        Unbind(device);
        return passes;
    }
}

void DrawTerrainBlocks()
{
    Terrain& t = g_Terrain;
    t.m_DrawCalls = static_cast<int32_t>(DrawSelectedBlocks("GPUTerrainInstanced"));
    const TerrainBlockMesh* indices = t.m_pBlockIndices[0];
    t.m_VisibleTriangles = t.m_DrawCalls > 0 && indices != nullptr
                               ? static_cast<int32_t>(indices->count - 2) * t.m_InstanceCount[0][t.m_CurrentBuffer]
                               : 0;
}

// The selected blocks' depth seen from the sun, into the bound shadow
// target; the ground's own shadow lookup keeps the global matrix.
void DrawTerrainBlocksShadow(const D3DXMATRIX& lightViewProjection)
{
    Terrain& t = g_Terrain;
    if (t.m_pEffect == nullptr)
        return;
    const D3DXMATRIX caster = t.m_matWorld * lightViewProjection;
    t.m_pEffect->SetMatrix("matShadowWorldViewProj", &caster);
    DrawSelectedBlocks("GPUTerrainInstancedShadow");
    const D3DXMATRIX global = t.m_matWorld * g_GlobalLightViewProjection;
    t.m_pEffect->SetMatrix("matShadowWorldViewProj", &global);
}

// The selected blocks with one of the water's techniques under another view
// (the mirrored eye, or the eye itself for what lies under the surface),
// keeping the ground on one side of the water's clip height (side 1 above,
// -1 below); the frame's own matrix and the unclipped ground come back.
void DrawTerrainBlocksForWater(const char* technique, const D3DXMATRIX& viewProjection, float side)
{
    Terrain& t = g_Terrain;
    if (t.m_pEffect == nullptr)
        return;
    const D3DXMATRIX placed = t.m_matWorld * viewProjection;
    t.m_pEffect->SetMatrix("matWorldViewProj", &placed);
    t.m_pEffect->SetFloat("fWaterClipSide", side);
    DrawSelectedBlocks(technique);
    t.m_pEffect->SetFloat("fWaterClipSide", 0.0f);
    t.m_pEffect->SetMatrix("matWorldViewProj", &g_TerrainWorldViewProjection);
}
