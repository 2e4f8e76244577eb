/*
 * Keeps the world-start state: a byte block whose first byte marks the world as started, plus a
 * table of start slots, with the flag mirrored to the world services. Calls into
 * g_CityWorldServices go through null checks that log a missing service and skip it. The city's
 * render resources are released in a fixed order. For the terrain effect, textures, matrices and
 * light constants are set while the effect's vertex declaration is swapped in, and the device's
 * own declaration is put back afterwards.
 */
#include "city/CityFloatRules.h"

#include "city/WorldStart.h"

#include "city/RoadMeshes.h"
#include "city/RoadSystem.h"
#include "engine/Console.h"
#include "engine/EngineTimer.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/D3DXEffect.h"
#include "platform/d3d9/D3DXMath.h"

#include <cmath>
#include <cstring>

uint8_t g_WorldStartBlock[kWorldStartBlockSize];
double  g_TerrainEffectTimeMs = 0.0;
int32_t g_WorldStartSlots[kWorldStartSlots] = { kWorldStartSlotFree, kWorldStartSlotFree, kWorldStartSlotFree,
                                                kWorldStartSlotFree, kWorldStartSlotFree, kWorldStartSlotFree,
                                                kWorldStartSlotFree, kWorldStartSlotFree };

bool IsWorldStarted()
{
    // Only byte 0 is read; 1 means started and any other value means not started.
    return g_WorldStartBlock[0] == 1;
}

void MarkWorldStarted()
{
    // The local byte is set before the service is told.
    g_WorldStartBlock[0] = 1;
    SetWorldStartedFlag(true);
}

void ResetWorldStartState()
{
    // Zeroing the block clears byte 0, so IsWorldStarted turns false, and every slot returns to
    // free.
    memset(g_WorldStartBlock, 0, sizeof(g_WorldStartBlock));
    for (int32_t& slot : g_WorldStartSlots)
        slot = kWorldStartSlotFree;
    SetWorldStartedFlag(false);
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

void SetWorldStartedFlag(bool started)
{
    if (g_CityWorldServices.m_pfnSetWorldStarted == nullptr)
    {
        g_Console.Printf("WorldStart::[No service for '%s', skipped]", "SetWorldStarted");
        return;
    }
    g_CityWorldServices.m_pfnSetWorldStarted(started);
}

bool IsGameOver()
{
    if (g_CityWorldServices.m_pfnIsGameOver == nullptr)
    {
        g_Console.Printf("WorldStart::[No service for '%s', skipped]", "IsGameOver");
        // A missing service answers false, so the game reads as not over.
        return false;
    }
    return g_CityWorldServices.m_pfnIsGameOver();
}

void ReleaseWorldRenderResources()
{
    const CityWorldServices& s = g_CityWorldServices;
    CallCityWorldService(s.m_pfnReleaseProceduralRocks, "ReleaseProceduralRocks");
    // The road and ground buffers are released directly; the other five go through services that
    // may be absent.
    Release3DRoadVertexBuffers();
    ReleaseGroundSurfaceVertexBuffers();
    CallCityWorldService(s.m_pfnDeleteGPUFoliage, "DeleteGPUFoliage");
    CallCityWorldService(s.m_pfnReleaseGPUFences, "ReleaseGPUFences");
    CallCityWorldService(s.m_pfnReleaseGPUBuildings, "ReleaseGPUBuildings");
    CallCityWorldService(s.m_pfnReleaseDeferredParticles, "ReleaseDeferredParticles");
}

float TerrainShadowEpsilon(const D3DXVECTOR3& lightDirection)
{
    const float up = fabsf(lightDirection.y);
    // Blends from 0.01 for horizontal light to 0.004 for vertical light by |y|: y = -1 gives 0.004
    // and y = 0.5 gives 0.007.
    return (1.0f - up) * 0.01f + up * 0.004f;
}

D3DXVECTOR4 ProjectedShadowLightingConstants(const D3DXVECTOR4& region)
{
    const float a = region.x, b = region.y, c = region.z, d = region.w;
    // A zero width or height would divide by zero below, so all four constants become 0 instead.
    if (c == 0.0f || d == 0.0f)
        return D3DXVECTOR4(0.0f, 0.0f, 0.0f, 0.0f);
    // A region of (10, 20, 100, 50) gives (40, 5, 0.01, -0.02).
    return D3DXVECTOR4(c / 2.0f - a, d / 2.0f - b, 1.0f / c, -1.0f / d);
}

namespace
{
    void SetWorldConstants(ID3DXEffect* effect, const TerrainEffectInputs& in)
    {
        effect->SetTexture("cubeMapTexture", static_cast<IDirect3DBaseTexture9*>(in.cubeMap));
        effect->SetTexture("DynamicLightingTexture", static_cast<IDirect3DBaseTexture9*>(in.dynamicLighting));
        const D3DXVECTOR4 origin(0.0f, 0.0f, 0.0f, 0.0f);
        effect->SetVector("gWorldPos", &origin);
        D3DXMATRIX world, inverse, inverseTranspose, worldViewProjection;
        // With an identity world, the inverse transpose is also identity and worldViewProjection
        // reduces to view times projection.
        D3DXMatrixIdentity(&world);
        D3DXMatrixInverse(&inverse, nullptr, &world);
        D3DXMatrixTranspose(&inverseTranspose, &inverse);
        worldViewProjection = world * in.view * in.projection;
        effect->SetMatrix("worldMatrix", &world);
        effect->SetMatrix("worldInverseTransposeMatrix", &inverseTranspose);
        effect->SetMatrix("worldViewProjectionMatrix", &worldViewProjection);
        effect->SetMatrix("viewMatrix", &in.view);
    }

    void SetLightConstants(ID3DXEffect* effect, const TerrainEffectInputs& in)
    {
        // The light vector points opposite the sun direction and is normalized before the epsilon
        // reads its y.
        D3DXVECTOR3 light = -in.sunDirection;
        D3DXVec3Normalize(&light, &light);
        effect->SetFloat("gTerrainShadowEpsilon", TerrainShadowEpsilon(light));
        const D3DXVECTOR4 direction(light.x, light.y, light.z, 0.0f);
        const D3DXVECTOR4 origin(0.0f, 0.0f, 0.0f, 0.0f);
        effect->SetVector("light.dir", &direction);
        effect->SetVector("light.pos", &origin);
        effect->SetVector("light.ambient", &in.ambient);
        effect->SetVector("light.diffuse", &in.diffuse);
        effect->SetVector("light.specular", &in.specular);
        effect->SetFloat("light.spotInnerCone", in.spotInnerCone);
        effect->SetFloat("light.spotOuterCone", in.spotOuterCone);
        effect->SetFloat("light.radius", in.lightRadius);
        const D3DXVECTOR4& r = in.shadowRegion;
        const D3DXVECTOR4 constants = ProjectedShadowLightingConstants(r);
        // The focus point takes the region's components in x, z, y, w order.
        const D3DXVECTOR4 focus(r.x, r.z, r.y, r.w);
        const D3DXVECTOR4 unused(0.0f, 0.0f, 0.0f, 0.0f);   // the second region is never set
        effect->SetVector("gProjectedShadowLightingConstants", &constants);
        effect->SetVector("gShadowFocusPoint", &focus);
        effect->SetVector("gProjectedShadowLightingConstants2", &constants);
        effect->SetVector("gShadowFocusPoint2", &unused);
    }
}

void SetTerrainEffectConstants(IDirect3DDevice9* device, const TerrainEffectInputs& in)
{
    // The start time is read before the null check, so an early return leaves the previous timing
    // in place.
    const double start = GetTimerTime();
    if (in.effect == nullptr || device == nullptr)
        return;
    IDirect3DVertexDeclaration9* kept = nullptr;
    // GetVertexDeclaration returns the current declaration with a reference held, which the
    // Release below drops once the declaration is restored.
    device->GetVertexDeclaration(&kept);
    device->SetVertexDeclaration(in.declaration);
    SetWorldConstants(in.effect, in);
    CallCityWorldService(g_CityWorldServices.m_pfnRenderTerrainFrame, "RenderTerrainFrame");
    SetLightConstants(in.effect, in);
    device->SetVertexDeclaration(kept);
    if (kept != nullptr)
        kept->Release();
    device->SetIndices(nullptr);
    // The recorded time includes the rendering done by the terrain frame service.
    g_TerrainEffectTimeMs = GetTimerTime() - start;
}
