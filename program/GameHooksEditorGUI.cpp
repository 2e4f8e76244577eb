// The program's answers to what the world editor's windows and actions ask
// of the editor, the terrain, the roads, the rocks and the city. The table
// is constant-initialised, so it holds before any code runs; tests replace
// it and put the game's back.
#include "city/CityLots.h"
#include "city/EnvironmentCache.h"
#include "city/RoadMeshes.h"
#include "editor/EditorDebugOverlay.h"
#include "editor/EditorTools.h"
#include "editor/EditorViewports.h"
#include "editor/WorldEditor.h"
#include "engine/GameEngine.h"
#include "entities/BaseEntity.h"
#include "entities/EntityDrawing.h"
#include "entities/EntityTable.h"
#include "entities/WorldPopulation.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/D3DXMath.h"
#include "render/FogOfWar.h"
#include "render/MemoryGraph.h"
#include "terrain/GPUFoliage.h"
#include "terrain/ProceduralRocks.h"
#include "terrain/Sky.h"
#include "terrain/Terrain.h"
#include "terrain/TerrainTables.h"
#include "terrain/TerrainTextures.h"
#include "terrain/VirtualTexture.h"
#include "terrain/Water.h"
#include "ui/EditorServices.h"
#include "world/SavedWorldState.h"

#include <cstring>

namespace
{
    void SetEditorTool(int tool) { editorTool = tool; }
    void ClearCameraPath() { g_CameraPathNodes.count = 0; }
    void CenterViewsOn(float x, float y, float z, float zoom) { SetEditorViewCameras(false, x, y, z, zoom); }
    struct SwitchLabel
    {
        const char* label;
        uint8_t EditorSwitches::*member;
    };
    const SwitchLabel kSwitchLabels[] = {
        { "Display Entity AABBs", &EditorSwitches::displayEntityAABBs },
        { "Display Cells/Portals", &EditorSwitches::displayCellsPortals },
        { "Display Gameplay Triggers", &EditorSwitches::displayGameplayTriggers },
        { "Display Entity Selection Box", &EditorSwitches::displayEntitySelectionBox },
        { "Display Saved World Cameras", &EditorSwitches::displaySavedWorldCameras },
        { "Display Respawn Zones", &EditorSwitches::displayRespawnZones },
        { "Display Entity Center Axis", &EditorSwitches::displayEntityCenterAxis },
        { "Display Lighting Debug Lines", &EditorSwitches::displayLightingDebugLines },
        { "Display Resource Clusters", &EditorSwitches::displayResourceClusters },
        { "Display Bounding Spheres", &EditorSwitches::displayBoundingSpheres },
        { "Display Terrain In Top Viewport", &EditorSwitches::displayTerrainInTopViewport },
        { "Terrain Wireframe Mode", &EditorSwitches::wireframe },
        { "Snap Entity To Ground", &EditorSwitches::snapEntityToGround },
        { "Randomize Rotation", &EditorSwitches::randomizeRotation },
        { "Debug Entity Position In Console", &EditorSwitches::debugEntityPosition },
        { "Only Show Buildings", &EditorSwitches::onlyShowBuildings },
        { "Can Select Locked Entities", &EditorSwitches::canSelectLockedEntities },
    };

    void SetEditorSwitch(const char* label, bool on)
    {
        for (const SwitchLabel& entry : kSwitchLabels)
            if (std::strcmp(entry.label, label) == 0)
                g_EditorSwitches.*entry.member = on ? 1 : 0;
    }
    bool GetEditorSwitch(const char* label)
    {
        for (const SwitchLabel& entry : kSwitchLabels)
            if (std::strcmp(entry.label, label) == 0)
                return g_EditorSwitches.*entry.member != 0;
        return false;
    }
    void UpdateEntityTool() { UpdateEditorEntityTool(true); }
    const char* SpawnTypeName() { return GetTextNameFromEntityEnum(g_spawnEntityType); }
    int EntityType(int slot)
    {
        return slot >= 0 && slot < kMaxEntities && g_pEntities[slot] ? g_pEntities[slot]->m_Type : -1;
    }
    void EntityPosition(int slot, float* xyz)
    {
        if (slot < 0 || slot >= kMaxEntities || !g_pEntities[slot])
            return;
        xyz[0] = g_pEntities[slot]->m_vPosition.x;
        xyz[1] = g_pEntities[slot]->m_vPosition.y;
        xyz[2] = g_pEntities[slot]->m_vPosition.z;
    }
    void SetHoveredEntity(int slot) { g_orthoHoveredEntity = slot; }
    void ResetNavigationTest()
    {
        g_NavigationTest.start = g_NavigationTest.end = D3DXVECTOR3(kNavPointUnset, kNavPointUnset, kNavPointUnset);
        g_NavigationTest.pathComputed = false;
    }
    float* PlacementRadius() { return &g_foliagePlacementRadius; }
    float GetFogDistance() { return g_Sky.m_Lighting.fogDistance; }
    float GetStorm() { return g_Sky.m_ActivateStorm; }
    void SetSky(float fogDistance, float storm, bool dynamicTime)
    {
        g_Sky.m_Lighting.fogDistance = fogDistance;
        g_Sky.m_ActivateStorm = storm;
        g_Sky.m_DynamicTimeOfDay = dynamicTime;
    }
    float GetTerrainMaxElevation() { return TerrainMaxElevation; }
    bool ImportTerrain(const char* prefix) { return ImportTerrainTextures(&g_Engine, prefix); }
    void SetTerrainMaxElevation(float elevation) { TerrainMaxElevation = elevation; }
    void ApplyTerrainBlockSize() { g_Terrain.SetBlockSize(); }
    void RenderProjectiveTexturesOnce() { RenderProjectiveTextures(&g_Engine, true); }
    void RebuildRoadGeometry()
    {
        Create3DRoadVertexBuffers();
        CreateGroundSurfaceVertexBuffers();
    }
    void InitRocks() { InitProceduralRocks(&g_Engine); }
    void PlaceCity(const SavedWorldState& state) { PlaceCityEntities(state); }
    void ClearEditorWorld()
    {
        g_FoliageMarkerCount = 0;
        WaterPhysicsTriangles.clear();
        g_EditorSwitches.gridLines = 1;
    }

    int SpawnType() { return g_spawnEntityType; }

    // The GUI draws with blending on and the depth test off; the model is
    // drawn solid and depth-tested, and the GUI's states come back after.
    const D3DRENDERSTATETYPE kPreviewStates[] = { D3DRS_ZENABLE, D3DRS_ZWRITEENABLE, D3DRS_ALPHABLENDENABLE,
                                                  D3DRS_ALPHATESTENABLE, D3DRS_COLORWRITEENABLE };
    const uint32_t kPreviewStateValues[] = { 1, 1, 0, 0, 15 };
    const int kPreviewStateCount = 5;

    // The record draws its model at the origin with the device's view, so
    // the model's turn goes into the view, and the light turns back by as
    // much: the model turns under a light that stays.
    void RenderEntityPreview(IDirect3DTexture9* target, int type, const D3DXMATRIX& world, const D3DXMATRIX& view,
                             const D3DXMATRIX& projection)
    {
        IDirect3DDevice9* device = g_Engine.m_D3D.m_pDevice;
        if (!device || !target)
            return;
        uint32_t savedStates[kPreviewStateCount] = {};
        for (int i = 0; i < kPreviewStateCount; ++i)
        {
            device->GetRenderState(kPreviewStates[i], &savedStates[i]);
            device->SetRenderState(kPreviewStates[i], kPreviewStateValues[i]);
        }
        D3DXMATRIX savedView, savedProjection, turnedView, unturn;
        device->GetTransform(D3DTS_VIEW, &savedView);
        device->GetTransform(D3DTS_PROJECTION, &savedProjection);
        D3DXMatrixMultiply(&turnedView, &world, &view);
        device->SetTransform(D3DTS_VIEW, &turnedView);
        device->SetTransform(D3DTS_PROJECTION, &projection);
        D3DXMatrixInverse(&unturn, nullptr, &world);
        const D3DXVECTOR3 light(0.3f, -1.0f, 0.4f);
        RenderToTextureRecord record{};
        record.m_pTarget = target;
        record.m_ModelType = type;
        D3DXVec3TransformNormal(&record.m_vLightDirection, &light, &unturn);
        record.m_Viewport = RECT{ 0, 0, kEntityPreviewSize, kEntityPreviewSize };
        record.m_EntitySlot = -1;
        record.m_ShadowSource = -1;
        g_Engine.RenderEntityToTexture(record);
        device->SetTransform(D3DTS_VIEW, &savedView);
        device->SetTransform(D3DTS_PROJECTION, &savedProjection);
        for (int i = 0; i < kPreviewStateCount; ++i)
            device->SetRenderState(kPreviewStates[i], savedStates[i]);
    }

    void DrawEntitiesGraphPanel(float x, float y) { DrawGraphPanel(false, x, y); }

    void GetRockTool(RockToolValues* out)
    {
        const RockSettings& s = g_RockSettings;
        out->skeletonView = s.skeletonView != 0;
        out->rockScale = s.rockSize;
        out->heightOffset = s.cubeLift;
        out->cubeSize = s.debugEntitySize;
        out->raycastDistance = s.raycastDistance;
        out->iterations = s.evolutionDepth;
        out->noiseScale = s.noiseDisplacement;
    }
    void SetRockTool(const RockToolValues& values)
    {
        RockSettings& s = g_RockSettings;
        s.skeletonView = values.skeletonView ? 1 : 0;
        s.rockSize = values.rockScale;
        s.cubeLift = values.heightOffset;
        s.debugEntitySize = values.cubeSize;
        s.raycastDistance = values.raycastDistance;
        s.evolutionDepth = values.iterations;
        s.noiseDisplacement = values.noiseScale;
        if (s.skeletonView)
            CreateRockDebugEntities(true);   // once per grown rock
    }
    void SetRockNoiseOffsets(float x, float y, float z)
    {
        g_RockSettings.noiseOffset[0] = x;
        g_RockSettings.noiseOffset[1] = y;
        g_RockSettings.noiseOffset[2] = z;
    }
}

constexpr EditorServices kGameEditorServicesTable = {
    &SetEditorTool, &ClearCameraPath, &CenterViewsOn, &SelectNextSpawnModel, &SelectPreviousSpawnModel,
    &SetEditorSwitch, &GetEditorSwitch, &UpdateEntityTool, &SpawnTypeName, &EntityType, &EntityPosition,
    &SetHoveredEntity, &ResetNavigationTest, &PlacementRadius,
    &GetFogDistance, &GetStorm, &SetSky,
    &FlushVirtualTextures, &ReleaseTerrainTextures, &ImportTerrain, &GetTerrainMaxElevation, &SetTerrainMaxElevation,
    &ApplyTerrainBlockSize, &RenderProjectiveTexturesOnce,
    &RebuildRoadGeometry, &InitRocks, &PopulateLSystemGenePool, &GenerateProceduralRock, &GenerateProceduralCity,
    &PlaceCity, &SaveCachedEnvironment, &LoadCachedEnvironment, &ClearEditorWorld,
    &SpawnType, &EntityPreviewTexture, &RenderEntityPreview, &ReleasePreviewTexture, &RenderSavedCameraView,
    &DrawEntitiesGraphPanel, &GetRockTool, &SetRockTool, &SetRockNoiseOffsets,
};
const EditorServices kGameEditorServices = kGameEditorServicesTable;
constinit EditorServices g_EditorServices = kGameEditorServicesTable;
