// The engine's environment reload after a device reset: every landscape
// resource of the loaded world again, in the order the reset needs them.
// Without a world only the terrain's device resources and the virtual
// textures are let go.
#include "engine/GameEngine.h"

#include "city/RoadMeshes.h"
#include "city/WorldStart.h"
#include "entities/WorldPopulation.h"
#include "render/DeferredParticles.h"
#include "terrain/Terrain.h"
#include "terrain/TerrainFrame.h"
#include "terrain/VirtualTexture.h"
#include "terrain/Water.h"
#include "world/SavedWorldState.h"

namespace
{
    void CallService(void (*service)(), const char* name)
    {
        CallCityWorldService(service, name);
    }
}

void CGameEngine::ReloadEnvironment()
{
    if (!IsWorldStarted())
    {
        g_Terrain.OnDestroyDevice();
        ReleaseVirtualTextureSystem();
        return;
    }
    const SavedWorldState state = g_SavedWorldState;
    InitGPUTerrain(this, state.BinaryWorldFile.FileName.c_str());
    CallService(g_CityWorldServices.m_pfnInitGPUFoliage, "InitGPUFoliage");
    CallService(g_CityWorldServices.m_pfnInitGPUBuildings, "InitGPUBuildings");
    Create3DRoadVertexBuffers();
    CallService(g_CityWorldServices.m_pfnInitProceduralRocks, "InitProceduralRocks");
    if (g_PopulationServices.m_pfnLoadCachedEnvironment != nullptr)
        g_PopulationServices.m_pfnLoadCachedEnvironment("data\\cache\\CachedEnvironment.dat");
    CreateGroundSurfaceVertexBuffers();
    ReleaseDeferredParticles();
    if (m_D3D.m_pDevice != nullptr)
        InitDeferredParticles(0);
    GenerateWaterVertexBuffer();
}
