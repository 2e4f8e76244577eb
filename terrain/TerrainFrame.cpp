/*
 * Initialises the terrain for a world and runs its per-frame work. InitGPUTerrain releases the
 * previous world's device resources and virtual texture system, rebuilds the terrain on the
 * device, loads the map file, then reads the height-field size and block sizes back from the
 * loaded texture. RenderTerrainFrame runs UpdateGPUTerrain first, which flips the double-buffered
 * instance slot and fills selection sets 0 and 1. The virtual texture update, the self-shadow map,
 * the near shadow service and the water follow, and the terrain's counters are then copied into
 * g_TerrainFrameStatistics. A successful load sets g_TerrainMiniMapRequested, and the next
 * UpdateGPUTerrain clears it.
 */
#include "terrain/TerrainFrame.h"

#include "terrain/Sky.h"
#include "terrain/Terrain.h"
#include "terrain/TerrainTables.h"
#include "terrain/VirtualTexture.h"

#include "engine/Console.h"
#include "engine/EngineCore.h"
#include "engine/EngineLog.h"
#include "engine/EngineTimer.h"
#include "platform/system/MessageBox.h"
#include "platform/system/Window.h"

#include <cstdlib>

TerrainFrameInputs     g_TerrainFrameInputs;
TerrainFrameServices   g_TerrainFrameServices = {};
TerrainFrameStatistics g_TerrainFrameStatistics = {};
bool                   g_TerrainMiniMapRequested = false;

namespace
{
    // Services are optional function pointers; an unset one is skipped, so the frame runs even
    // when the program has not filled g_TerrainFrameServices.
    void CallService(void (*service)())
    {
        if (service != nullptr)
            service();
    }

    // Reports the failure on the console, in a message box and in the log, then exits with
    // kExitFatal; it never returns to the caller.
    void FailTerrainInitialisation()
    {
        g_Console.Printf("ERROR! Failed to initialize GPU Terrain!");
        MessageBox(nullptr, "ERROR! GPU Terrain Init failed!", "GPU Terrain Init failed!", MB_OK | MB_ICONEXCLAMATION);
        WriteLogLine("<font size=7 color=red>EXITING GAME!</font>");
        exit(kExitFatal);
    }

    // Frustum culling is on only for set 0, so set 1 is selected without culling. The count is
    // zeroed before the buffer checks, so a missing or unlockable buffer leaves the set empty this
    // frame instead of keeping an old count.
    void SelectSet(Terrain& t, int32_t set)
    {
        const int32_t slot = t.m_CurrentBuffer;
        t.m_bFrustumCulling = set == 0 ? 1 : 0;
        t.m_InstanceCount[set][slot] = 0;
        IDirect3DVertexBuffer9* buffer = t.m_pInstancedDataVBs[set][slot];
        if (buffer == nullptr)
            return g_Console.Printf("ERROR! m_pInstancedDataVBs[%d][%d] == NULL!", set, slot);
        void* data = nullptr;
        // Offset 0 and size 0 lock the whole buffer, and D3DLOCK_DISCARD means the previous
        // contents are not kept.
        if (FAILED(buffer->Lock(0, 0, &data, D3DLOCK_DISCARD)) || data == nullptr)
            return g_Console.Printf("ERROR! Unable to Lock() instanced terrain data VB %d in UpdateGPUTerrain()!", set);
        // Selection starts at the root, which covers unit space 0..1 at size 1, and descends
        // m_QuadtreeDepth levels.
        SelectTerrainBlocks(&t, 0.0f, 0.0f, 1.0f, 1.0f, t.m_QuadtreeDepth, 1.0f, set,
                            static_cast<TerrainBlockInstance*>(data));
        buffer->Unlock();
    }
}

void InitGPUTerrain(CEngineCore* engine, const char* binaryWorldFileName)
{
    Terrain& t = g_Terrain;
    // Releases the previous world's resources before Initialize builds new ones.
    t.OnDestroyDevice();
    ReleaseVirtualTextureSystem();
    g_Console.Printf("Initializing GPU Terrain");
    engine->ShowLoading("Initializing GPU Terrain", nullptr);
    IDirect3DDevice9* device = engine->m_D3D.m_pDevice;
    // With no device, initialisation is skipped; only a failure on a real device is fatal.
    if (device != nullptr && FAILED(t.Initialize(device)))
        FailTerrainInitialisation();
    // Assigned after Initialize, so the world value (1000) replaces any distance that
    // initialisation set.
    t.m_fLODDistance = kWorldLODDistance;
    InitializeVirtualTextureSystem(engine);
    engine->ShowLoading("Loading World Data...", nullptr);
    // A failed load is only logged, and initialisation carries on.
    if (engine->LoadWorldStateBinary(binaryWorldFileName))
        g_Console.Printf("LOADED all binary world data!");
    else
        g_Console.Printf("ERROR! Failed to load binary world data!");
    // Without a device there is no texture to query, so both sides fall back to kTerrainSamples.
    if (device == nullptr)
    {
        t.m_HeightfieldDesc.Width = kTerrainSamples;
        t.m_HeightfieldDesc.Height = kTerrainSamples;
    }
    else
    {
        // On either failure the function returns early, and no minimap is requested.
        if (t.m_pColorHeightMap == nullptr || FAILED(t.m_pColorHeightMap->GetLevelDesc(0, &t.m_HeightfieldDesc)))
            return g_Console.Printf("ERROR! Failed to GetLevelDesc() in InitGPUTerrain()!");
        if (FAILED(t.SetBlockSize()))
            return g_Console.Printf("ERROR! SetBlockSize() in InitGPUTerrain() Failed!");
    }
    g_TerrainMiniMapRequested = true;
}

void UpdateGPUTerrain()
{
    Terrain& t = g_Terrain;
    const double start = GetTimerTime();
    UpdateTerrainShaderParameters(&t, start);
    t.m_StatisticsTime = start;
    // Alternates between slots 0 and 1. After slot 1 was filled last frame, slot 0 is filled now.
    t.m_CurrentBuffer = t.m_CurrentBuffer == 0 ? 1 : 0;
    t.m_VirtualTileCount[t.m_CurrentBuffer] = 0;
    t.m_CulledBlocks = 0;
    // Set 0 is selected before set 1, and SelectSet leaves m_bFrustumCulling at the value for the
    // last set.
    SelectSet(t, 0);
    SelectSet(t, 1);
    RequestFrameVirtualTextureTiles();
    g_TerrainFrameStatistics.selectionTimeMs = GetTimerTime() - start;
    if (!g_TerrainMiniMapRequested)
        return;
    g_pEngineCore->ShowLoading("Generating minimap...", nullptr);
    // The flag is cleared even when there is no effect, so a request is made only once.
    if (t.m_pEffect != nullptr)
        CallService(g_TerrainFrameServices.m_pfnGenerateMiniMap);
    g_TerrainMiniMapRequested = false;
}

void RenderTerrainFrame()
{
    Terrain& t = g_Terrain;
    UpdateGPUTerrain();
    UpdateVirtualTextureSystem(g_pEngineCore, false);
    t.GenerateTerrainSelfShadowMap();
    CallService(g_TerrainFrameServices.m_pfnRenderNearShadowMap);
    g_pEngineCore->RenderWater(nullptr);
    TerrainFrameStatistics& s = g_TerrainFrameStatistics;
    s.blockSize = t.m_BlockSize[0];
    s.frustumCulling = t.m_bFrustumCulling;
    s.wireframe = t.m_bWireframe;
    s.culledBlocks = t.m_CulledBlocks;
    s.quadtreeDepth = t.m_QuadtreeDepth;
    s.visibleTriangles = t.m_VisibleTriangles;
    s.drawCalls = t.m_DrawCalls;
    s.statisticsTime = static_cast<float>(t.m_StatisticsTime * 0.000001);
    s.spareValue = t.m_SpareValue;
    s.lodDistance = t.m_fLODDistance;
}

// The value is stored as given, with no range check here.
void SetTerrainLOD(float distance)
{
    g_Terrain.m_fLODDistance = distance;
    g_Console.Printf("Set GPU Terrain LOD to %f", distance);
}

void ToggleTerrainWireframe()
{
    g_Terrain.m_bWireframe = g_Terrain.m_bWireframe ? 0 : 1;
    g_Console.Printf("Set GPU Terrain Wireframe rendering mode to: %s", g_Terrain.m_bWireframe ? "ON" : "OFF");
    // Blocks the main thread for 80 ms after each toggle.
    Sleep(80);
}
