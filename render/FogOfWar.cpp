/*
 * Redraws the fog-of-war visibility into the engine's projected-lighting texture, at most once per
 * 60 ms. RenderProjectiveTextures refreshes g_FogOfWarInputs through the optional fill hook and
 * checks that the device, terrain effect, target texture and shared object effect exist. It then
 * binds the texture and its depth buffer through a CProjectedTargetScope held for the whole update
 * and clears it. With the fog on, it draws one soft decal per revealing position with the terrain
 * effect's fog technique. Decals gather in the shared g_ProjectedDecals list and are flushed in
 * batches, so the list is empty after a draw. The on/off, colour and size rules are free functions
 * that need no device.
 */
#include "render/FogOfWar.h"

#include "render/ProjectedDecals.h"
#include "render/ProjectedTargets.h"
#include "render/ProjectiveTextures.h"

#include "engine/Console.h"
#include "engine/EngineTimer.h"
#include "engine/GameEngine.h"

FogOfWarInputs g_FogOfWarInputs;
void (*g_pFillFogOfWarInputs)(FogOfWarInputs* in) = nullptr;
// Starts far in the past so the first call is not held back by the interval.
double g_LastProjectiveTexturesTime = -1.0e9;

namespace
{
    // Side of the projected-lighting target; Bind is given it as both width and height.
    const uint32_t kProjectedLightingSize = 2049;
    const int32_t  kPhysicsTreaded = 3;
    const int32_t  kPhysicsHelicopter = 5;
    const int32_t  kPhysicsWatercraft = 7;
    const float    kUnitReveal = 0.015f;
    const float    kHelicopterReveal = 0.15f;
    const float    kLargeVehicleFactor = 5.0f;
    const float    kRevealMarkerFactor = 3.5f;
    const float    kHeadquartersReveal = 0.045f;
    const float    kOriginReveal = 0.225f;
    const float    kDecalWorldScaleFactor = 2.0f;

    // A decal at a world position: the list keeps a = -z and b = -x.
    void AddRevealAt(const D3DXVECTOR3& position, float size)
    {
        AddProjectedDecal(-position.z, -position.x, size, 1.0f, 0.0f, true);
    }

    // Draws the gathered triangles from system memory with DrawPrimitiveUP, then empties the list
    // whether or not anything was drawn, so adding can continue after a flush.
    void DrawDecalBatch(IDirect3DDevice9* device)
    {
        ProjectedDecalList& list = g_ProjectedDecals;
        if (list.triangleCount > 0)
            device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<uint32_t>(list.triangleCount), list.vertices,
                                    sizeof(ProjectedDecalVertex));
        ClearProjectedDecals();
    }

    // In Gang War before the round ends, only the headquarters reveal is added, and nothing at all
    // without a headquarters; otherwise the origin square of 0.225 is revealed. It is added before
    // any unit, so it always lands in the first batch.
    void AddFixedReveal(const FogOfWarInputs& in)
    {
        if (in.gangWar && !in.roundEnded)
        {
            if (in.headquarters)
                AddRevealAt(in.headquartersPosition, kHeadquartersReveal);
            return;
        }
        AddRevealAt(D3DXVECTOR3(0.0f, 0.0f, 0.0f), kOriginReveal);
    }

    // Runs once per effect pass, so the decals are rebuilt for each pass. It clears first so
    // nothing left in the shared list is drawn. After each unit it checks the list and flushes
    // once it holds kMaxDecalBatchTriangles or more; the last flush draws the remainder. With no
    // units, only the fixed reveal is drawn, in a single call.
    void DrawRevealingDecals(IDirect3DDevice9* device, const FogOfWarInputs& in)
    {
        ClearProjectedDecals();
        AddFixedReveal(in);
        for (int32_t i = 0; i < in.unitCount; ++i)
        {
            const float size = FogOfWarRevealSize(in.units[i]);
            if (size > 0.0f)
                AddRevealAt(in.units[i].position, size);
            if (g_ProjectedDecals.triangleCount >= kMaxDecalBatchTriangles)
                DrawDecalBatch(device);
        }
        DrawDecalBatch(device);
    }

    // The top-down view of the unit square that the decals are drawn in.
    D3DXMATRIX FogViewProjection()
    {
        const D3DXVECTOR3 eye(-0.000001f, 10.0f, 0.0f), at(0.000001f, 0.000001f, -0.0000001f), up(0.0f, 1.0f, 0.0f);
        D3DXMATRIX view, projection, viewProjection;
        D3DXMatrixLookAtLH(&view, &eye, &at, &up);
        // The depth range 0.0001 to 200 contains the eye's height of 10 above the square.
        D3DXMatrixOrthoLH(&projection, 1.0f, 1.0f, 0.0001f, 200.0f);
        D3DXMatrixMultiply(&viewProjection, &view, &projection);
        return viewProjection;
    }

    // The matrix, a decal scale of 2 and the spotlight projective texture are set before the
    // technique is chosen. If the technique is missing, it logs and returns without drawing, so
    // the target keeps its cleared value everywhere.
    void DrawFog(IDirect3DDevice9* device, const FogOfWarInputs& in)
    {
        ID3DXEffect* effect = in.terrainEffect;
        const D3DXMATRIX viewProjection = FogViewProjection();
        effect->SetMatrix("matWorldViewProj", &viewProjection);
        effect->SetFloat("gDecalWorldScaleFactor", kDecalWorldScaleFactor);
        effect->SetTexture("ColorRGB_HeightA_Map", g_pProjectiveTextures[PROJECTIVE_TEXTURE_SPOTLIGHT]);
        if (FAILED(effect->SetTechnique("GPUTerrainFogOfWar")))
            return g_Console.Printf("Error - CGameEngine::[No technique 'GPUTerrainFogOfWar' in RenderProjectiveTextures()]");
        uint32_t passes = 0;
        effect->Begin(&passes, 0);
        for (uint32_t pass = 0; pass < passes; ++pass)
        {
            effect->BeginPass(pass);
            DrawRevealingDecals(device, in);
            effect->EndPass();
        }
        effect->End();
    }

    // Maps each Bind result to its log line; only Bound lets the update draw, and any other value
    // also answers false.
    bool BindProjectedLighting(CProjectedTargetScope& scope, CGameEngine* engine)
    {
        switch (scope.Bind(engine->m_pProjectedLightingTexture, engine->m_pProjectedZBuffer, kProjectedLightingSize,
                           kProjectedLightingSize))
        {
        case ProjectedBindResult::Bound:
            return true;
        case ProjectedBindResult::NoSurface:
            g_Console.Printf("Error - CGameEngine::[FAILED GetSurfaceLevel() in RenderProjectiveTextures()]");
            return false;
        case ProjectedBindResult::TargetFailed:
            g_Console.Printf("Error - CGameEngine::[FAILED SetRenderTarget() in RenderProjectiveTextures()]");
            return false;
        case ProjectedBindResult::DepthFailed:
            g_Console.Printf(
                "Error - CGameEngine::[m_pProjectedZBuffer FAILED SetDepthStencilSurface() in RenderProjectiveTextures()]");
            return false;
        }
        return false;
    }

    void RenderIntoProjectedLighting(CGameEngine* engine, IDirect3DDevice9* device, const FogOfWarInputs& in)
    {
        CProjectedTargetScope scope(device);
        if (!BindProjectedLighting(scope, engine))
            return;
        // FillVisibilityGrid receives 0 with the fog on and 1 with it off, matching the red value
        // the clear just wrote. Only red is written while the decals draw, so green and blue keep
        // their cleared 1 and 0. Full colour writes and the standard declaration are put back
        // afterwards.
        const bool fog = IsFogOfWarOn(in);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, FogOfWarClearColour(in), 1.0f, 0);
        FillVisibilityGrid(fog ? 0 : 1);
        device->SetVertexDeclaration(in.projectedDeclaration);
        device->SetRenderState(D3DRS_COLORWRITEENABLE, D3DCOLORWRITEENABLE_RED);
        if (fog)
            DrawFog(device, in);
        device->SetRenderState(D3DRS_COLORWRITEENABLE, D3DCOLORWRITEENABLE_RED | D3DCOLORWRITEENABLE_GREEN |
                                                           D3DCOLORWRITEENABLE_BLUE | D3DCOLORWRITEENABLE_ALPHA);
        device->SetVertexDeclaration(in.standardDeclaration);
    }
}

bool IsFogOfWarOn(const FogOfWarInputs& in)
{
    // All five conditions must hold: any one of editor, spectating, indoor or arena turns the fog
    // off, even in the strategy view.
    return in.strategyView && !in.editor && !in.spectating && !in.indoorLevel && !in.arenaLevel;
}

D3DCOLOR FogOfWarClearColour(const FogOfWarInputs& in)
{
    // With the fog on, daylight 1 gives red 1 - 0.8275, about 0.17, and daylight 0 gives 1. With
    // the fog off, red is 1 whatever the daylight. D3DXCOLOR takes red, green 1, blue 0, alpha 0.
    const float red = IsFogOfWarOn(in) ? 1.0f - kFogDaylightDimming * in.daylight : 1.0f;
    return static_cast<D3DCOLOR>(D3DXCOLOR(red, 1.0f, 0.0f, 0.0f));
}

// A local-team treaded vehicle with health 10 gives 0.015 x 5 = 0.075, and a teamless type-41 unit
// gives 0.015 x 3.5 = 0.0525. The 3.5 factor tests the type alone, so a local-team unit of type 41
// gets it too. A local unit with health 0 or less reveals nothing.
float FogOfWarRevealSize(const ProjectedUnit& unit)
{
    const bool ours = unit.localTeam && unit.health > 0;
    const bool marker = unit.noTeam && unit.type == kRevealMarkerType;
    if (!ours && !marker)
        return 0.0f;
    float size = unit.physicsType == kPhysicsHelicopter ? kHelicopterReveal : kUnitReveal;
    if (unit.physicsType == kPhysicsTreaded || unit.physicsType == kPhysicsWatercraft)
        size *= kLargeVehicleFactor;
    if (unit.type == kRevealMarkerType)
        size *= kRevealMarkerFactor;
    return size;
}

void RenderProjectiveTextures(CGameEngine* engine, bool beginScene)
{
    const double now = GetTimerTime();
    // The timestamp is stored before the checks below, so an update that stops for a missing
    // device or effect still waits out the next 60 ms. The fill hook runs only once the interval
    // has passed.
    if (now - g_LastProjectiveTexturesTime < kProjectiveTexturesIntervalMs)
        return;
    g_LastProjectiveTexturesTime = now;
    if (g_pFillFogOfWarInputs != nullptr)
        g_pFillFogOfWarInputs(&g_FogOfWarInputs);
    const FogOfWarInputs& in = g_FogOfWarInputs;
    IDirect3DDevice9* device = engine->m_D3D.m_pDevice;
    if (device == nullptr || in.terrainEffect == nullptr || engine->m_pProjectedLightingTexture == nullptr ||
        !in.robotEffect)
        return;
    // Every early return happens before BeginScene, so the BeginScene/EndScene pair is never left
    // unbalanced.
    if (beginScene)
        device->BeginScene();
    RenderIntoProjectedLighting(engine, device, in);
    if (beginScene)
        device->EndScene();
}
