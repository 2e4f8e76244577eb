// The program's answers to what the world editor's windows and actions ask
// of the editor, the terrain, the roads, the rocks and the city. The table
// is constant-initialised, so it holds before any code runs; tests replace
// it and put the game's back.
#include "city/CityLots.h"
#include "city/EnvironmentCache.h"
#include "city/RoadDebugDraw.h"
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
#include "physics/NavMesh.h"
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
    // The tool number is stored as given; nothing here checks its range.
    void SetEditorTool(int tool) { editorTool = tool; }
    // The path is emptied by its count alone; the node storage is left as it is and is overwritten
    // as new nodes are added.
    void ClearCameraPath() { g_CameraPathNodes.count = 0; }
    void CenterViewsOn(float x, float y, float z, float zoom) { SetEditorViewCameras(false, x, y, z, zoom); }
    // A check box's switch: a byte of the editor's, the builder's or the
    // road tool's, or a flag of the road drawing.
    struct SwitchLabel
    {
        // Matched against the window's text with an exact, case-sensitive compare, so a label here
        // must be spelled exactly as the check box shows it.
        const char* label;
        // In every entry exactly one of byte and flag is set; byte entries are written as 0 or 1,
        // flag entries as a bool.
        uint8_t*    byte;
        bool*       flag;
    };
    // The editor's switches, then the navigation builder's, then the road drawing's flags. A check
    // box whose label is missing here cannot be set, and reading it gives false.
    const SwitchLabel kSwitchLabels[] = {
        { "Display Entity AABBs", &g_EditorSwitches.displayEntityAABBs, nullptr },
        { "Display Cells/Portals", &g_EditorSwitches.displayCellsPortals, nullptr },
        { "Display Gameplay Triggers", &g_EditorSwitches.displayGameplayTriggers, nullptr },
        { "Display Entity Selection Box", &g_EditorSwitches.displayEntitySelectionBox, nullptr },
        { "Display Saved World Cameras", &g_EditorSwitches.displaySavedWorldCameras, nullptr },
        { "Display Respawn Zones", &g_EditorSwitches.displayRespawnZones, nullptr },
        { "Display Entity Center Axis", &g_EditorSwitches.displayEntityCenterAxis, nullptr },
        { "Display Lighting Debug Lines", &g_EditorSwitches.displayLightingDebugLines, nullptr },
        { "Display Resource Clusters", &g_EditorSwitches.displayResourceClusters, nullptr },
        { "Display Bounding Spheres", &g_EditorSwitches.displayBoundingSpheres, nullptr },
        { "Display Terrain In Top Viewport", &g_EditorSwitches.displayTerrainInTopViewport, nullptr },
        { "Display Collision Nodes (SLOW!)", &g_EditorSwitches.displayCollisionNodes, nullptr },
        { "Display Capture Point Spheres", &g_EditorSwitches.displayCapturePointSpheres, nullptr },
        { "Terrain Wireframe Mode", &g_EditorSwitches.wireframe, nullptr },
        { "Snap Entity To Ground", &g_EditorSwitches.snapEntityToGround, nullptr },
        { "Randomize Rotation", &g_EditorSwitches.randomizeRotation, nullptr },
        { "Debug Entity Position In Console", &g_EditorSwitches.debugEntityPosition, nullptr },
        { "Only Show Buildings", &g_EditorSwitches.onlyShowBuildings, nullptr },
        { "Can Select Locked Entities", &g_EditorSwitches.canSelectLockedEntities, nullptr },
        { "Visualize City Lots", &g_EditorSwitches.visualizeCityLots, nullptr },
        { "Visualize Building Footprints", &g_EditorSwitches.visualizeBuildingFootprints, nullptr },
        { "Include Terrain Geometry In Build", &g_NavBuilderFlags.terrainInput, nullptr },
        { "Include Foliage Geometry In Build", &g_NavBuilderFlags.foliageInput, nullptr },
        { "Include Roads In Optimized Build", &g_NavBuilderFlags.roadsInput, nullptr },
        { "Optimize Input Geometry Before Build", &g_NavBuilderFlags.inputOptimisation, nullptr },
        { "Visualize Bounds/Extents", &g_NavBuilderFlags.boundsView, nullptr },
        { "Visualize Input Geometry (SLOW!)", &g_NavBuilderFlags.inputGeometryView, nullptr },
        { "Visualize TileCache Bounds", &g_NavBuilderFlags.tileCacheView, nullptr },
        { "Visualize Generated NavMesh", &g_NavBuilderFlags.navMeshView, nullptr },
        { "Render Road AABBs", nullptr, &g_bRoadBoxView },
        { "Render Spline AABBs", nullptr, &g_bSplineBoxView },
        { "Road Render Style", nullptr, &g_bRoadToolDetail },   // a list: "Spline Curve" is on
    };

    // The loop does not stop at the first match, so a label listed twice would have every copy
    // set. An unknown label changes nothing.
    void SetEditorSwitch(const char* label, bool on)
    {
        for (const SwitchLabel& entry : kSwitchLabels)
            if (std::strcmp(entry.label, label) == 0)
            {
                // With no byte, the entry's flag is written; no entry in the table leaves both
                // empty.
                if (entry.byte)
                    *entry.byte = on ? 1 : 0;
                else
                    *entry.flag = on;
            }
    }
    // Returns the first matching entry's state. Any nonzero byte reads as on, so a byte set
    // elsewhere to 2 still shows as checked.
    bool GetEditorSwitch(const char* label)
    {
        for (const SwitchLabel& entry : kSwitchLabels)
            if (std::strcmp(entry.label, label) == 0)
                return entry.byte ? *entry.byte != 0 : *entry.flag;
        // An unknown label reads as off.
        return false;
    }
    void UpdateEntityTool() { UpdateEditorEntityTool(true); }
    const char* SpawnTypeName() { return GetTextNameFromEntityEnum(g_spawnEntityType); }
    // Gives -1 for a slot outside 0..kMaxEntities-1 or for an empty slot, so callers can test for
    // -1 before using the type.
    int EntityType(int slot)
    {
        return slot >= 0 && slot < kMaxEntities && g_pEntities[slot] ? g_pEntities[slot]->m_Type : -1;
    }
    // The caller's buffer must hold three floats. For a bad or empty slot it is left untouched, so
    // callers should fill it first.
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
        // Both ends go back to the unset marker and the computed flag is cleared, so the test
        // needs two new points before it paths again.
        g_NavigationTest.start = g_NavigationTest.end = D3DXVECTOR3(kNavPointUnset, kNavPointUnset, kNavPointUnset);
        g_NavigationTest.pathComputed = false;
    }
    // Hands out the radius's address so the window edits it in place and the foliage placement
    // sees the change at once.
    float* PlacementRadius() { return &g_foliagePlacementRadius; }
    float GetFogDistance() { return g_Sky.m_Lighting.fogDistance; }
    float GetStorm() { return g_Sky.m_ActivateStorm; }
    // Fog distance, storm and dynamic time are written together, so the sky never mixes old and
    // new values from one edit.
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
    // The same order as the world start uses: the 3D road buffers first, then the ground surface
    // buffers.
    void RebuildRoadGeometry()
    {
        Create3DRoadVertexBuffers();
        CreateGroundSurfaceVertexBuffers();
    }
    void InitRocks() { InitProceduralRocks(&g_Engine); }
    void PlaceCity(const SavedWorldState& state) { PlaceCityEntities(state); }
    // Empties the foliage marker list by its count, drops the water's physics triangles and turns
    // the grid lines back on.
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
    // Depth test and depth write on, alpha blend and alpha test off, and a colour write mask of
    // 15, which enables all four channels: red, green, blue and alpha.
    const uint32_t kPreviewStateValues[] = { 1, 1, 0, 0, 15 };
    // Must equal the length of both arrays above. For example, adding a sixth state to one array
    // alone would leave it neither set nor restored.
    const int kPreviewStateCount = 5;

    // The record draws its model at the origin with the device's view, so
    // the model's turn goes into the view, and the light turns back by as
    // much: the model turns under a light that stays.
    void RenderEntityPreview(IDirect3DTexture9* target, int type, const D3DXMATRIX& world, const D3DXMATRIX& view,
                             const D3DXMATRIX& projection)
    {
        // With no device or no target, nothing is drawn and no device state is touched.
        IDirect3DDevice9* device = g_Engine.m_D3D.m_pDevice;
        if (!device || !target)
            return;
        // Each state is read before it is changed, so the loop at the end restores exactly what
        // the GUI had set.
        uint32_t savedStates[kPreviewStateCount] = {};
        for (int i = 0; i < kPreviewStateCount; ++i)
        {
            device->GetRenderState(kPreviewStates[i], &savedStates[i]);
            device->SetRenderState(kPreviewStates[i], kPreviewStateValues[i]);
        }
        D3DXMATRIX savedView, savedProjection, turnedView, unturn;
        device->GetTransform(D3DTS_VIEW, &savedView);
        device->GetTransform(D3DTS_PROJECTION, &savedProjection);
        // Folding world into view turns the model drawn at the origin. For example, a world that
        // turns 90° about y makes the preview show the model's side.
        D3DXMatrixMultiply(&turnedView, &world, &view);
        device->SetTransform(D3DTS_VIEW, &turnedView);
        device->SetTransform(D3DTS_PROJECTION, &projection);
        // The inverse of the model's turn. Applied to the light, it cancels the turn that the view
        // now carries, so the light stays fixed on screen.
        D3DXMatrixInverse(&unturn, nullptr, &world);
        const D3DXVECTOR3 light(0.3f, -1.0f, 0.4f);
        RenderToTextureRecord record{};
        record.m_pTarget = target;
        record.m_ModelType = type;
        D3DXVec3TransformNormal(&record.m_vLightDirection, &light, &unturn);
        // The whole square preview texture, kEntityPreviewSize on each side.
        record.m_Viewport = RECT{ 0, 0, kEntityPreviewSize, kEntityPreviewSize };
        // The record is not tied to an entity slot; -1 is the same no-entity value that EntityType
        // returns.
        record.m_EntitySlot = -1;
        record.m_ShadowSource = -1;
        g_Engine.RenderEntityToTexture(record);
        // The view and projection are restored before the render states, reversing the order in
        // which they were set, so the GUI resumes with its own transforms and states.
        device->SetTransform(D3DTS_VIEW, &savedView);
        device->SetTransform(D3DTS_PROJECTION, &savedProjection);
        for (int i = 0; i < kPreviewStateCount; ++i)
            device->SetRenderState(kPreviewStates[i], savedStates[i]);
    }

    void DrawEntitiesGraphPanel(float x, float y) { DrawGraphPanel(false, x, y); }

    // Copies the rock settings into the window's values under the window's names; the skeleton
    // byte becomes a bool.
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
    // The reverse of GetRockTool: a true skeleton view is stored as 1, false as 0.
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
        // The debug entities are made only after every value above has been written, so they are
        // built with the new sizes and depth.
        if (s.skeletonView)
            CreateRockDebugEntities(true);   // once per grown rock
    }
    // The noise offsets are stored in x, y, z order, at indices 0 to 2.
    void SetRockNoiseOffsets(float x, float y, float z)
    {
        g_RockSettings.noiseOffset[0] = x;
        g_RockSettings.noiseOffset[1] = y;
        g_RockSettings.noiseOffset[2] = z;
    }
}

// Initialised by position, so each entry must sit in the same order as the matching member of
// EditorServices. A swap between two members of the same type would compile and call the wrong
// function.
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
// The game's table kept apart from g_EditorServices, so that putting the game's answers back is a
// copy from here.
const EditorServices kGameEditorServices = kGameEditorServicesTable;
// constinit makes this filled in at compile time from the same table, so editor code running
// during static initialisation already finds the game's answers.
constinit EditorServices g_EditorServices = kGameEditorServicesTable;
