// The program's side of the terrain frame: what the terrain reads of the
// camera, the water and the other effects each frame, the services it calls
// above its layer (the near shadow map, the self-shadow casters), the world
// pass's terrain step, and the engine's terrain and water methods, which the
// terrain does with the engine's core.
#include "terrain/TerrainFrame.h"

#include "city/RoadRendering.h"
#include "city/WorldStart.h"
#include "engine/GameEngine.h"
#include "models/D3DSkinnedMesh.h"
#include "render/HDRFrame.h"
#include "render/ProjectiveTextures.h"
#include "terrain/GPUBuildings.h"
#include "terrain/Sky.h"
#include "terrain/TerrainTextures.h"
#include "terrain/Water.h"
#include "ui/GUI.h"
#include "world/SavedWorldState.h"

namespace
{
    D3DXVECTOR3 SunDirection()
    {
        D3DXVECTOR3 sun = g_Sky.m_SunPosition, direction;   // the sun lies in its negated direction
        if (D3DXVec3LengthSq(&sun) == 0.0f)
            return D3DXVECTOR3(0.0f, -1.0f, 0.0f);
        D3DXVec3Normalize(&direction, &sun);
        return direction;
    }

    // The entities, low buildings and fence walls that shade the terrain,
    // into the self-shadow map the terrain has bound.
    void RenderSelfShadowCasters()
    {
        IDirect3DDevice9* device = g_Engine.m_D3D.m_pDevice;
        IDirect3DSurface9* target = nullptr;
        if (device == nullptr || FAILED(device->GetRenderTarget(0, &target)))
            return;
        RenderEntitiesIntoTarget(ENTITY_PASS_TERRAIN_SELF_SHADOW, target);
        BuildingPass shadow;
        shadow.shadow = true;
        RenderLowBuildings(shadow);
        RenderFenceWalls(&g_Engine, 1, 0, 0, 0);
        target->Release();
    }

    // The minimap that each world start asks for: the colour map, saved.
    void GenerateWorldMiniMap() { g_Engine.m_GUI.GenerateMiniMapTexture(true, 0, false); }

    [[maybe_unused]] const bool s_TerrainServicesInstalled =
        (g_TerrainFrameServices = { &HDRRenderNearShadowMap, &RenderSelfShadowCasters, &GenerateWorldMiniMap }, true);
}

void FillTerrainFrameInputs()
{
    TerrainFrameInputs& in = g_TerrainFrameInputs;
    in.eye = -g_Engine.m_vViewPosition;
    in.pitchDegrees = g_Engine.m_vViewAngles.x;
    in.cameraReferenceHeight = g_Engine.m_fViewGroundHeight;
    in.waterHeight = g_SavedWorldState.WaterHeight;
    in.waterClipHeight = WaterSurfaceHeight;
    in.waterDepthScale = WaterDepthScale;
    in.cameraUnderwater = g_bCameraUnderwater != 0;
    in.robotEffect = pRobotsEffect;
    in.characterEffect = pEntityEffect;
    in.projectedDepth = g_Engine.m_pProjectedZBuffer;
    D3DXMatrixIdentity(&in.reflect);
}

void RenderTerrainWorldStep()
{
    TerrainEffectInputs in;
    in.effect = pRobotsEffect;
    in.declaration = g_Engine.m_pVertDecl;
    in.cubeMap = g_Engine.m_pEnvironmentCubeMap;
    in.dynamicLighting = g_Engine.m_pProjectedLightingTexture;
    in.view = g_matView;
    in.projection = g_matProjection;
    in.sunDirection = SunDirection();
    const D3DXCOLOR& ambient = g_Sky.m_Lighting.ambient;
    in.ambient = D3DXVECTOR4(ambient.r, ambient.g, ambient.b, 1.0f);
    SetTerrainEffectConstants(g_Engine.m_D3D.m_pDevice, in);
    HDRRenderNearShadowMap();
    DrawTerrainBlocks();
}

void CGameEngine::SliceTerrainTexture(float normalStrength, bool showProgress)
{
    ::SliceTerrainTexture(this, normalStrength, showProgress);
}

bool CGameEngine::SaveWorldStateBinary(const char* path) { return ::SaveWorldStateBinary(this, path); }
bool CGameEngine::LoadWorldStateBinary(const char* path) { return ::LoadWorldStateBinary(this, path); }
void CGameEngine::RenderWater(IDirect3DTexture9* dataMap) { ::RenderWater(this, dataMap); }
