// The terrain's per-frame shader parameters, shared with the object,
// character, building and foliage effects, and its two sun-shadow
// projections: a global one over the whole world and a near one that
// follows the camera; then the terrain self-shadow map, the shadow casters
// seen from the sun.
#include "terrain/Sky.h"
#include "terrain/Terrain.h"
#include "terrain/TerrainFrame.h"
#include "terrain/TerrainShadowMap.h"
#include "terrain/TerrainTables.h"

#include "engine/Console.h"
#include "engine/EngineCore.h"
#include "engine/EngineTimer.h"

#include <algorithm>
#include <cmath>

// Made once by CreateSelfShadowMap and kept for the whole run; the surface is level 0 of this
// texture.
IDirect3DTexture9* g_pSelfShadowMap = nullptr;
IDirect3DSurface9* g_pSelfShadowMapSurface = nullptr;
// These matrices are rewritten on every UpdateTerrainShaderParameters call, for the shadow passes
// and effects to read.
D3DXMATRIX         g_GlobalLightViewProjection;
D3DXMATRIX         g_GlobalLightView;
D3DXMATRIX         g_NearLightViewProjection;
D3DXMATRIX         g_TerrainWorldViewProjection;
// Half the near shadow's orthographic width, as set by SetNearShadow.
float              g_NearShadowHalfRadius = 0.0f;

namespace
{
    // One fixed height, used as the water height sent to the terrain effect, as the global
    // shadow's target height and as the height of the near shadow's centre.
    const float kGroundHeight = 1523.5f;
    // Scales every fog channel: a fog channel of 1.0 is sent as 0.675.
    const float kFogShade = 0.675f;
    const double kSelfShadowInterval = 5000.0;   // ms, without dynamic time of day

    // Null entries are skipped.
    void SetOnAll(std::initializer_list<ID3DXEffect*> effects, const char* name, const D3DXVECTOR4& value)
    {
        for (ID3DXEffect* effect : effects)
            if (effect != nullptr)
                effect->SetVector(name, &value);
    }

    void SetGlobalShadow(Terrain* t, const D3DXVECTOR3& light, const TerrainFrameInputs& in)
    {
        // light points from the sun towards the ground, so the eye sits 70000 units back along it,
        // towards the sun. It looks at a point just off the world origin, so with the sun straight
        // overhead the view direction is not exactly parallel to up.
        const D3DXVECTOR3 eye = light * -70000.0f, at(0.001f, kGroundHeight, 0.001f), up(0.0f, 1.0f, 0.0f);
        D3DXMATRIX view, projection;
        D3DXMatrixLookAtLH(&view, &eye, &at, &up);
        // The width is fixed at 9062.5 and the height grows with the light's vertical part: for
        // example |light.y| = 1 gives (67500 + 10000) / 8 = 9687.5.
        D3DXMatrixOrthoLH(&projection, 9062.5f, (fabsf(-light.y) * 67500.0f + 10000.0f) / 8.0f, 0.65f, 190000.0f);
        g_GlobalLightView = view;
        g_GlobalLightViewProjection = view * projection;
        // The terrain's parameters get its world matrix folded in, while the robot and character
        // effects take the bare view-projection. Both effects are non-null here because the caller
        // returns earlier otherwise.
        const D3DXMATRIX shadow = t->m_matWorld * g_GlobalLightViewProjection;
        t->m_pEffect->SetMatrix("matShadowWorldViewProj", &shadow);
        t->m_pEffect->SetMatrix("matShadowViewProj", &g_GlobalLightViewProjection);
        in.robotEffect->SetMatrix("g_mShadowViewToLightProj1", &g_GlobalLightViewProjection);
        in.characterEffect->SetMatrix("g_mShadowViewToLightProj1", &g_GlobalLightViewProjection);
    }

    void SetNearShadow(Terrain* t, const D3DXVECTOR3& light, const TerrainFrameInputs& in)
    {
        const float radius = NearShadowRadius(in.eye.y, in.waterHeight, in.cameraReferenceHeight, in.pitchDegrees);
        // The camera's look direction, taken from the view matrix and flattened onto the ground;
        // the shadow square is pushed half a radius ahead of the eye so it covers what the camera
        // faces.
        D3DXVECTOR3 forward(g_matView.m[0][2], 0.0f, g_matView.m[2][2]);
        D3DXVec3Normalize(&forward, &forward);
        D3DXVECTOR3 centre = in.eye + D3DXVECTOR3(0.001f, 0.01f, 0.001f) + forward * (radius / 2.0f);
        centre.y = kGroundHeight;
        D3DXVECTOR3 eye = centre + light * -15000.0f;
        // The eye's height comes from the light's vertical part alone: for light.y = -1 it stands
        // 15000 above kGroundHeight.
        eye.y = kGroundHeight + 15000.0f * -light.y;
        const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
        D3DXMATRIX view, projection;
        D3DXMatrixLookAtLH(&view, &eye, &centre, &up);
        // A square orthographic box of side radius, so it reaches radius / 2 from the centre, the
        // value sent as fLocalShadowRadius; the far plane is at least 20000.
        D3DXMatrixOrthoLH(&projection, radius, radius, 0.01f, NearShadowFarPlane(radius));
        g_NearLightViewProjection = view * projection;
        g_NearShadowHalfRadius = radius / 2.0f;
        const D3DXMATRIX shadow = t->m_matWorld * g_NearLightViewProjection;
        t->m_pEffect->SetMatrix("matNearShadowWorldViewProj", &shadow);
        in.robotEffect->SetMatrix("g_mShadowViewToLightProj2", &g_NearLightViewProjection);
        in.characterEffect->SetMatrix("g_mShadowViewToLightProj2", &g_NearLightViewProjection);
        // Every effect that samples the near shadow gets the same half radius and centre; null
        // effects are skipped.
        for (ID3DXEffect* effect : { t->m_pEffect, in.robotEffect, in.characterEffect, in.buildingEffect,
                                     in.foliageEffect })
            if (effect != nullptr)
            {
                effect->SetFloat("fLocalShadowRadius", radius / 2.0f);
                const D3DXVECTOR4 c(centre.x, centre.y, centre.z, 1.0f);
                effect->SetVector("localShadowCenter", &c);
            }
    }

    void SetFogAndLight(Terrain* t, const TerrainFrameInputs& in)
    {
        const SkyLighting& sky = g_Sky.m_Lighting;
        // Timer milliseconds times 0.01: for example 5000 ms gives 50.
        t->m_pEffect->SetFloat("gTime", static_cast<float>(GetTimerTime() * 0.01));
        const D3DXVECTOR4 fog(sky.fog.r * kFogShade, sky.fog.g * kFogShade, sky.fog.b * kFogShade, 1.0f);
        t->m_pEffect->SetVector("gFogColor", &fog);
        SetOnAll({ in.robotEffect, in.characterEffect }, "g_FogColor", fog);
        t->m_pEffect->SetFloat("gFogDistanceInMeters", sky.fogDistance);
        in.robotEffect->SetFloat("gFogDistanceInMeters", sky.fogDistance);
        in.characterEffect->SetFloat("gFogCutoffInMeters", sky.fogDistance);
        const D3DXVECTOR4 splash(sky.waterSplash.r, sky.waterSplash.g, sky.waterSplash.b, 1.0f);
        in.robotEffect->SetVector("gWaterSplashColorScaleFactor", &splash);
        ID3DXEffect* e = t->m_pEffect;
        // Scales and offsets the terrain's unit heights into world units, matching the world
        // matrix built in UpdateTerrainShaderParameters.
        e->SetFloat("terrainYScale", TerrainMaxElevation * kTerrainUnitMetres);
        e->SetFloat("terrainYOffset", kTerrainWorldBase);
        e->SetFloat("fWaterClipHeight", in.waterClipHeight);
        e->SetMatrix("matWorldViewProj", &g_TerrainWorldViewProjection);
        e->SetFloat("fShadowEpsilon", 0.00025f);
        // Each ambient channel is floored at 0.001.
        const D3DXVECTOR4 ambient(std::max(sky.ambient.r, 0.001f), std::max(sky.ambient.g, 0.001f),
                                  std::max(sky.ambient.b, 0.001f), 1.0f);
        e->SetVector("globalAmbient", &ambient);
        const D3DXVECTOR4 camera(in.eye.x, in.eye.y, in.eye.z, 1.0f);
        e->SetVector("cameraPos", &camera);
    }
}

float NearShadowPitchFactor(float pitchDegrees)
{
    // Any positive pitch gives 1. Any pitch from -45 to 0 gives 1 - 0.68 = 0.32, because the
    // magnitude is raised to at least 45 before it is divided by 45; pitches below -45 lower it
    // further.
    if (pitchDegrees > 0.0f)
        return 1.0f;
    return 1.0f - 0.68f * std::max(fabsf(pitchDegrees), 45.0f) / 45.0f;
}

float NearShadowRadius(float eyeHeight, float waterHeight, float cameraReferenceHeight, float pitchDegrees)
{
    // The camera's height is measured above the larger magnitude of the water height and the
    // reference height, and capped at 450 with no lower bound.
    const float ground = std::max(fabsf(waterHeight), fabsf(cameraReferenceHeight));
    float above = eyeHeight - ground;
    if (above > 450.0f)
        above = 450.0f;
    // For example 450 above with a positive pitch gives 20000 * (0.011 + 0.00035 * 450) = 3370;
    // the same height at pitch -30 gives 20000 * (0.011 + 0.1575 * 0.32) = 1228; at 0 above the
    // radius is 220.
    return 20000.0f * (0.011f + 0.00035f * above * NearShadowPitchFactor(pitchDegrees));
}

float NearShadowFarPlane(float radius)
{
    // Twice the radius, but never below 20000: a radius of 3370 still gets 20000.
    return std::max(2.0f * radius, 20000.0f);
}

// Builds the terrain matrices and frustums, then the light direction, then the two shadow
// projections, then fog and lighting. The later steps read the light and
// g_TerrainWorldViewProjection set earlier, so this order must stay.
void UpdateTerrainShaderParameters(Terrain* t, double time)
{
    const TerrainFrameInputs& in = g_TerrainFrameInputs;
    // The eye is stored before the effect check, so it stays current even while the effects are
    // not loaded.
    t->m_EyePosition = in.eye;
    if (t->m_pEffect == nullptr || in.robotEffect == nullptr || in.characterEffect == nullptr)
        return;
    D3DXMATRIX scale, translate;
    // The terrain's unit geometry is scaled to the heightfield's width, depth and maximum
    // elevation in world units, then moved to the world offset and base.
    D3DXMatrixScaling(&scale, t->m_HeightfieldDesc.Width * kTerrainUnitMetres, TerrainMaxElevation * kTerrainUnitMetres,
                      t->m_HeightfieldDesc.Height * kTerrainUnitMetres);
    D3DXMatrixTranslation(&translate, kTerrainWorldOffset, kTerrainWorldBase, kTerrainWorldOffset);
    t->m_matWorld = scale * translate;
    const D3DXMATRIX viewProjection = g_matView * g_matProjection;
    g_TerrainWorldViewProjection = t->m_matWorld * viewProjection;
    ID3DXEffect* e = t->m_pEffect;
    e->SetMatrix("matWorldViewProj", &g_TerrainWorldViewProjection);
    e->SetMatrix("matViewProj", &viewProjection);
    e->SetMatrix("matReflect", &in.reflect);
    e->SetMatrix("matWorld", &t->m_matWorld);
    e->SetFloat("gWaterDepthScaleValue", in.waterDepthScale);
    e->SetFloat("gWaterHeight", kGroundHeight);
    // Planes in world space and in the terrain's own unit space, one set from each matrix.
    ExtractFrustumPlanes(viewProjection, t->m_WorldFrustum);
    ExtractFrustumPlanes(g_TerrainWorldViewProjection, t->m_TerrainFrustum);

    // m_LightDir points towards the sun; it is negated below for the shadow passes.
    t->m_LightDir = TerrainLightDirection(g_Sky.m_SunPosition);
    e->SetVector("vecLightDir", &t->m_LightDir);
    const D3DXVECTOR3 light(t->m_LightDir.x, t->m_LightDir.y, t->m_LightDir.z);
    t->m_StatisticsTime = time;
    // The shadow passes look along the light, from the sun towards the ground.
    const D3DXVECTOR3 fromSun = -light;
    SetGlobalShadow(t, fromSun, in);
    SetNearShadow(t, fromSun, in);
    SetFogAndLight(t, in);
}

// Treats the sun position as a direction and returns its negation, normalised, with w = 1; a zero
// vector is replaced by straight down, which gives the light (0, 1, 0).
D3DXVECTOR4 TerrainLightDirection(const D3DXVECTOR3& sunPosition)
{
    D3DXVECTOR3 sunDirection = sunPosition, light;   // the sun lies in its negated direction
    if (D3DXVec3LengthSq(&sunDirection) == 0.0f)
        sunDirection = D3DXVECTOR3(0.0f, -1.0f, 0.0f);
    const D3DXVECTOR3 towardsSun = -sunDirection;
    D3DXVec3Normalize(&light, &towardsSun);
    return D3DXVECTOR4(light.x, light.y, light.z, 1.0f);
}

// Never due indoors and due on every call with dynamic time of day. Otherwise it is due once 5000
// ms have passed: for example now 12000 and last 8000 differ by 4000, so not yet.
bool SelfShadowMapDue(bool indoor, bool dynamicTimeOfDay, double now, double last)
{
    if (indoor)
        return false;
    return dynamicTimeOfDay || now - last >= kSelfShadowInterval;
}

// Returns true without drawing when the map is not due; false only when the map cannot be made or
// the shadow target or depth cannot be set.
bool Terrain::GenerateTerrainSelfShadowMap()
{
    const double now = GetTimerTime();
    if (!SelfShadowMapDue(g_Sky.m_IsIndoorLevel, g_Sky.m_DynamicTimeOfDay, now, m_LastSelfShadowTime))
        return true;
    // Stamped before the map is made, so with static time a failure is not retried until the next
    // interval has passed.
    m_LastSelfShadowTime = now;
    IDirect3DDevice9* d = g_pEngineCore->m_D3D.m_pDevice;
    if (!CreateSelfShadowMap(d))
        return false;
    // The current viewport, target and depth are saved and restored on every path; the Get calls
    // add references, which are released after restoring.
    D3DVIEWPORT9 savedViewport{};
    IDirect3DSurface9 *savedTarget = nullptr, *savedDepth = nullptr;
    d->GetViewport(&savedViewport);
    d->GetRenderTarget(0, &savedTarget);
    d->GetDepthStencilSurface(&savedDepth);
    bool ok = true;
    if (FAILED(d->SetRenderTarget(0, g_pSelfShadowMapSurface)))
    {
        g_Console.Printf("Error - CGameEngine::[m_pShadowMapSurf FAILED GetRenderTarget() in "
                         "Terrain::GenerateTerrainSelfShadowMap()]");
        ok = false;
    }
    else if (FAILED(d->SetDepthStencilSurface(g_TerrainFrameInputs.projectedDepth)))
    {
        g_Console.Printf("Error - CGameEngine::[m_pProjectedZBuffer FAILED SetDepthStencilSurface() in "
                         "Terrain::GenerateTerrainSelfShadowMap()]");
        ok = false;
    }
    else
    {
        const D3DVIEWPORT9 viewport = { 0, 0, kSelfShadowMapSize, kSelfShadowMapSize, 0.0f, 1.0f };
        d->SetViewport(&viewport);
        // Casters are drawn only with dynamic time of day in full daylight. Otherwise the map is
        // only cleared: to white when time is static or it is day, and to black at night under
        // dynamic time.
        const bool daylight = g_Sky.m_World.daySkyFade >= 1.0f;
        const bool casters = g_Sky.m_DynamicTimeOfDay && daylight;
        const D3DCOLOR clear = !g_Sky.m_DynamicTimeOfDay || daylight ? 0xFFFFFFFF : 0x00000000;
        // The depth buffer is cleared only when one is bound.
        const uint32_t flags = g_TerrainFrameInputs.projectedDepth != nullptr ? D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER
                                                                               : D3DCLEAR_TARGET;
        d->Clear(0, nullptr, flags, clear, 1.0f, 0);
        if (casters)   // the hills shade the ground beyond them; first, as the casters stand on it
            DrawTerrainBlocksShadow(g_GlobalLightViewProjection);
        if (casters && g_TerrainFrameServices.m_pfnRenderSelfShadowCasters != nullptr)
            g_TerrainFrameServices.m_pfnRenderSelfShadowCasters();
    }
    d->SetViewport(&savedViewport);
    d->SetRenderTarget(0, savedTarget);
    d->SetDepthStencilSurface(savedDepth);
    if (savedTarget != nullptr)
        savedTarget->Release();
    if (savedDepth != nullptr)
        savedDepth->Release();
    return ok;
}

bool CreateSelfShadowMap(IDirect3DDevice9* device)
{
    // Returns true at once when both already exist. A texture whose surface failed earlier is
    // kept, and only its surface is fetched again; a null device fails without a log line.
    if (g_pSelfShadowMap != nullptr && g_pSelfShadowMapSurface != nullptr)
        return true;
    if (device == nullptr)
        return false;
    if (g_pSelfShadowMap == nullptr &&
        FAILED(device->CreateTexture(kSelfShadowMapSize, kSelfShadowMapSize, 1, D3DUSAGE_RENDERTARGET, D3DFMT_R32F,
                                     D3DPOOL_DEFAULT, &g_pSelfShadowMap, nullptr)))
    {
        // Reset so that a failed call leaves the pointer null for the next attempt.
        g_pSelfShadowMap = nullptr;
        g_Console.Printf("Terrain::GenerateTerrainSelfShadowMap() ERROR: Failed to create self-shadow shadow map!");
        return false;
    }
    if (FAILED(g_pSelfShadowMap->GetSurfaceLevel(0, &g_pSelfShadowMapSurface)))
    {
        g_pSelfShadowMapSurface = nullptr;
        g_Console.Printf(
            "Terrain::GenerateTerrainSelfShadowMap() ERROR: Failed to create self-shadow shadow map surface!");
        return false;
    }
    return true;
}
