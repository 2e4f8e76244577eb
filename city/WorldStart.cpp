#include "city/WorldStart.h"

#include "city/RoadMeshes.h"
#include "city/RoadSystem.h"
#include "engine/Console.h"
#include "world/GameRules.h"

#include <cstring>

uint8_t g_WorldStartBlock[kWorldStartBlockSize];
int32_t g_WorldStartSlots[kWorldStartSlots] = { kWorldStartSlotFree, kWorldStartSlotFree, kWorldStartSlotFree,
                                                kWorldStartSlotFree, kWorldStartSlotFree, kWorldStartSlotFree,
                                                kWorldStartSlotFree, kWorldStartSlotFree };

bool IsWorldStarted()
{
    return g_WorldStartBlock[0] == 1;
}

void MarkWorldStarted()
{
    g_WorldStartBlock[0] = 1;
    g_bWorldStarted = 1;
}

void ResetWorldStartState()
{
    memset(g_WorldStartBlock, 0, sizeof(g_WorldStartBlock));
    for (int32_t& slot : g_WorldStartSlots)
        slot = kWorldStartSlotFree;
    g_bWorldStarted = 0;
}

float InitUpVector(D3DXVECTOR3* up)
{
    *up = D3DXVECTOR3(0.0f, 1.0f, 0.0f);
    return kRoadHeight;
}

void CallCityWorldService(void (*service)(), const char* name)
{
    if (service == nullptr)
    {
        g_Console.Printf("WorldStart::[No service for '%s', skipped]", name);
        return;
    }
    service();
}

void ReleaseWorldRenderResources()
{
    const CityWorldServices& s = g_CityWorldServices;
    CallCityWorldService(s.m_pfnReleaseProceduralRocks, "ReleaseProceduralRocks");
    Release3DRoadVertexBuffers();
    ReleaseGroundSurfaceVertexBuffers();
    CallCityWorldService(s.m_pfnDeleteGPUFoliage, "DeleteGPUFoliage");
    CallCityWorldService(s.m_pfnReleaseGPUFences, "ReleaseGPUFences");
    CallCityWorldService(s.m_pfnReleaseGPUBuildings, "ReleaseGPUBuildings");
    CallCityWorldService(s.m_pfnReleaseDeferredParticles, "ReleaseDeferredParticles");
}
