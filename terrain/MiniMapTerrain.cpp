/*
 * Draws a four-vertex quad through the terrain effect with one of nine techniques chosen by render
 * type. Before any pass, SetParameters binds the combined matrix, the height scale and offset, the
 * three terrain maps, the water clip height and a floored sky ambient; the quad is then drawn once
 * per pass.
 */
#include "terrain/MiniMapTerrain.h"

#include "terrain/Sky.h"
#include "terrain/Terrain.h"
#include "terrain/TerrainFrame.h"
#include "terrain/TerrainTables.h"

#include "engine/Console.h"

#include <algorithm>

namespace
{
    // Indexed by render type, so the order must match the header's table and kMiniMapRenderTypes.
    const char* const kTechniques[kMiniMapRenderTypes] = {
        "MiniMapColor", "MiniMapNormals", "MiniMapHeights", "MiniMapLighting", "MiniMapMask",
        "MiniMapRoad",  "MiniMapRender",  "EditorViewportRender", "EditorViewportHeightRender",
    };
    // Each ambient channel is raised to at least this value, so a sky with black ambient still
    // hands the effect a positive colour.
    const float kAmbientFloor = 0.001f;

    // The quad as a two-triangle strip (stride 12).
    const float kQuad[4][3] = {
        { -0.5f, 0.0f, -0.5f }, { 0.5f, 0.0f, -0.5f }, { -0.5f, 0.0f, 0.5f }, { 0.5f, 0.0f, 0.5f },
    };

    void SetMap(ID3DXEffect* effect, const char* name, IDirect3DTexture9* texture)
    {
        // A failed binding is only logged; the draw goes on with whatever the effect already held.
        if (FAILED(effect->SetTexture(name, texture)))
            g_Console.Printf("ERROR! Unable to set %s in GenerateMiniMapTexture()", name);
    }

    void SetParameters(ID3DXEffect* effect, const D3DXMATRIX& worldViewProjection)
    {
        const Terrain& t = g_Terrain;
        effect->SetMatrix("matWorldViewProj", &worldViewProjection);
        // The effect scales heights by the terrain's maximum elevation in metres and offsets them
        // by the world base.
        effect->SetFloat("terrainYScale", TerrainMaxElevation * kTerrainUnitMetres);
        effect->SetFloat("terrainYOffset", kTerrainWorldBase);
        SetMap(effect, "ColorRGB_HeightA_Map", t.m_pColorHeightMap);
        SetMap(effect, "NormalRGB_LightingA_Map", t.m_pNormalLightingMap);
        SetMap(effect, "MaskRGBA_Map", t.m_pMaskMap);
        effect->SetFloat("fWaterClipHeight", g_TerrainFrameInputs.waterHeight);
        const D3DXCOLOR& sky = g_Sky.m_Lighting.ambient;
        const D3DXVECTOR4 ambient(std::max(sky.r, kAmbientFloor), std::max(sky.g, kAmbientFloor),
                                  std::max(sky.b, kAmbientFloor), 1.0f);
        effect->SetVector("globalAmbient", &ambient);
    }
}

const char* MiniMapTechniqueName(int renderType)
{
    if (renderType < 0 || renderType >= kMiniMapRenderTypes)
        return "MiniMapRender";
    return kTechniques[renderType];
}

void RenderMiniMapTerrain(const D3DXMATRIX* view, const D3DXMATRIX* projection, int renderType,
                          const D3DXMATRIX* world)
{
    Terrain& t = g_Terrain;
    ID3DXEffect* effect = t.m_pEffect;
    if (t.device == nullptr || effect == nullptr)
        return;
    D3DXMATRIX worldView, worldViewProjection;
    // D3DX row-vector order: world, then view, then projection.
    D3DXMatrixMultiply(&worldView, world, view);
    D3DXMatrixMultiply(&worldViewProjection, &worldView, projection);
    SetParameters(effect, worldViewProjection);
    t.device->SetVertexDeclaration(t.m_pStandardDecl);
    const char* technique = MiniMapTechniqueName(renderType);
    // Returning before Begin keeps Begin and End paired.
    if (FAILED(effect->SetTechnique(technique)))
        return g_Console.Printf("ERROR! Terrain::[No technique '%s' in RenderMiniMapTerrain()]", technique);
    uint32_t passes = 0;
    effect->Begin(&passes, 0);
    for (uint32_t pass = 0; pass < passes; ++pass)
    {
        effect->BeginPass(pass);
        // Two strip triangles from the four vertices, 12 bytes apart.
        t.device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, kQuad, sizeof kQuad[0]);
        effect->EndPass();
    }
    effect->End();
}
