// tests/render/ProjectedTexturesFixture.h
//
// A device on either backend with what the top-down passes draw with: the
// shipped terrain effect, the engine's projected-lighting (2049 x 2049) and
// territory (1024 x 1024) targets and a projected depth surface, the line
// vertex declaration, and a decal texture of its own (a white disc, clear in
// the corners). The passes' inputs are the test's: the program's fills are
// taken out, the visibility grid and foliage table are vectors of the
// fixture, and a clock that stands still is the engine's timer. Everything
// is put back when the test ends.
#pragma once

#include "render/FogOfWar.h"
#include "render/ProjectedDecals.h"
#include "render/ProjectiveTextures.h"
#include "render/TerritoryTexture.h"

#include "engine/GameEngine.h"
#include "engine/Shaders.h"
#include "terrain/Terrain.h"
#include "tests/platform/d3d9/GraphicsTestDevice.h"
#include "tests/support/HarnessClock.h"
#include "tests/support/LoggedRootTest.h"
#include "tests/support/ShippedFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

// Brings up a device on the chosen backend for the fog-of-war, territory and projected-decal
// tests, and points the engine and terrain globals at it. SetUp runs in a fixed order: the logged
// root, the device, the shader files, the terrain, then the render targets. It then saves the fill
// hooks and decal targets and replaces them with nulls and storage the fixture owns, and last
// resets both input structs onto the terrain's effect and declarations. TearDown restores the
// saved pointers and resets the inputs before releasing device objects, so no global is left
// pointing at fixture storage or a released object.
class ProjectedTexturesFixture : public LoggedRootTest
{
protected:
    explicit ProjectedTexturesFixture(EGraphicsBackend backend) : m_Backend(backend) {}

    void SetUp() override
    {
        // The base SetUp comes first because m_Root and Log, used below, belong to it.
        LoggedRootTest::SetUp();
        ASSERT_TRUE(m_Device.Create(m_Backend, 64, 64)) << m_Device.Error();
        WriteShippedShaders(m_Root, { "Common.fxh", "FogOfWar.fxh", "GPUTerrain.shader",
                                      "GPUProceduralVirtualTextures.shader" });
        IDirect3DDevice9* d = m_Device.Device();
        // The engine's device pointer is set before the terrain and declarations are created on
        // it, and ReleaseDeviceObjects clears it again.
        g_Engine.m_D3D.m_pDevice = d;
        ASSERT_EQ(g_Terrain.Initialize(d), S_OK) << Log();
        CreateVertexDeclarations(g_Engine);
        ASSERT_EQ(d->CreateTexture(2049, 2049, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                   &g_Engine.m_pProjectedLightingTexture, nullptr), S_OK);
        ASSERT_EQ(d->CreateTexture(1024, 1024, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                   &g_Engine.m_pTerritoryLightingTexture, nullptr), S_OK);
        // The depth surface is made the same 2049 x 2049 as the projected-lighting target.
        ASSERT_EQ(d->CreateDepthStencilSurface(2049, 2049, D3DFMT_D24S8, D3DMULTISAMPLE_NONE, 0, true,
                                               &g_Engine.m_pProjectedZBuffer, nullptr), S_OK);
        MakeDecalTexture();

        // The hooks and targets are saved before they are replaced, so TearDown can restore them.
        m_SavedFogFill = g_pFillFogOfWarInputs;
        m_SavedTerritoryFill = g_pFillTerritoryInputs;
        m_SavedTargets = g_ProjectedDecalTargets;
        // With both fill hooks null, the passes read only the inputs set by the fixture and the
        // tests.
        g_pFillFogOfWarInputs = nullptr;
        g_pFillTerritoryInputs = nullptr;
        // Every grid cell starts at 7, so a pass's writes show up as cells with other values,
        // which CountCells can count.
        m_Grid.assign(size_t(kVisibilityGridSize) * kVisibilityGridSize, 7);
        m_Foliage.assign(size_t(kProjectedFoliageStride) * kProjectedFoliageStride, 0);
        // The targets point into the vectors' storage, so the vectors must not be reassigned or
        // resized while the targets are in use.
        g_ProjectedDecalTargets = { m_Grid.data(), m_Foliage.data() };
        ClearProjectedDecals();

        FogOfWarInputs& fog = g_FogOfWarInputs;
        fog = FogOfWarInputs();
        fog.terrainEffect = g_Terrain.m_pEffect;
        fog.projectedDeclaration = g_Terrain.m_pProjectedDecl;
        fog.standardDeclaration = g_Terrain.m_pStandardDecl;
        fog.robotEffect = true;
        fog.strategyView = true;
        TerritoryInputs& territory = g_TerritoryInputs;
        territory = TerritoryInputs();
        territory.terrainEffect = g_Terrain.m_pEffect;
        // The last projective-textures time starts far before the clock's 1000 ms.
        g_LastProjectiveTexturesTime = -1.0e9;
        g_Engine.m_Clock1 = 0.0f;
    }

    void TearDown() override
    {
        // Globals that point at fixture storage are restored or reset first, and only then are the
        // device objects released.
        g_pFillFogOfWarInputs = m_SavedFogFill;
        g_pFillTerritoryInputs = m_SavedTerritoryFill;
        g_ProjectedDecalTargets = m_SavedTargets;
        g_FogOfWarInputs = FogOfWarInputs();
        g_TerritoryInputs = TerritoryInputs();
        ClearProjectedDecals();
        ReleaseDeviceObjects();
        LoggedRootTest::TearDown();
    }

    // A 64 x 64 white disc that fades out towards its rim; clear outside.
    void MakeDecalTexture()
    {
        IDirect3DTexture9*& decal = g_pProjectiveTextures[PROJECTIVE_TEXTURE_SPOTLIGHT];
        ASSERT_EQ(m_Device.Device()->CreateTexture(64, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &decal, nullptr),
                  S_OK);
        D3DLOCKED_RECT locked = {};
        ASSERT_EQ(decal->LockRect(0, &locked, nullptr, 0), S_OK);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
            {
                // r is 0 at the centre and 1 where the disc meets the texture's edge. edge clamps
                // (1 - r) / 0.45 to 0..1, so alpha is full up to r = 0.55 and falls to 0 at r = 1;
                // at r = 0.775, edge is 0.5 and alpha 128. The corners, where r reaches about 1.4,
                // are clear.
                const float r = std::hypot((x + 0.5f) / 64.0f - 0.5f, (y + 0.5f) / 64.0f - 0.5f) * 2.0f;
                const float edge = std::fmin(std::fmax((1.0f - r) / 0.45f, 0.0f), 1.0f);
                const uint32_t alpha = static_cast<uint32_t>(edge * 255.0f + 0.5f);
                // Each row is Pitch / 4 pixels long, so any padding at the end of a row is
                // skipped; the colour is always white and only alpha varies.
                static_cast<uint32_t*>(locked.pBits)[y * (locked.Pitch / 4) + x] = (alpha << 24) | 0x00FFFFFF;
            }
        decal->UnlockRect(0);
    }

    void ReleaseDeviceObjects()
    {
        // Each slot is released and set to null, so a slot left null by a failed SetUp is skipped
        // and a second call does nothing.
        for (IDirect3DTexture9** texture : { &g_Engine.m_pProjectedLightingTexture,
                                             &g_Engine.m_pTerritoryLightingTexture,
                                             &g_pProjectiveTextures[PROJECTIVE_TEXTURE_SPOTLIGHT] })
            if (*texture != nullptr)
            {
                (*texture)->Release();
                *texture = nullptr;
            }
        // The depth surface is a surface, not a texture, so it is released apart from the texture
        // list.
        if (g_Engine.m_pProjectedZBuffer != nullptr)
            g_Engine.m_pProjectedZBuffer->Release();
        g_Engine.m_pProjectedZBuffer = nullptr;
        ReleaseVertexDeclarations(g_Engine);
        g_Terrain.OnDestroyDevice();
        g_Engine.m_D3D.m_pDevice = nullptr;
    }

    // The grid is row-major, with kVisibilityGridSize cells per row.
    uint8_t Cell(int row, int column) const { return m_Grid[size_t(row) * kVisibilityGridSize + column]; }
    int CountCells(uint8_t value) const { return static_cast<int>(std::count(m_Grid.begin(), m_Grid.end(), value)); }

    // A unit of the local team at a world point.
    static ProjectedUnit Ours(float x, float z, int32_t physicsType = 2)
    {
        // Starts zero-initialized, then becomes a live local unit (health 100, type 10) at height
        // 1523.5; physicsType defaults to 2.
        ProjectedUnit unit = {};
        unit.position = D3DXVECTOR3(x, 1523.5f, z);
        unit.type = 10;
        unit.physicsType = physicsType;
        unit.health = 100;
        unit.localTeam = true;
        return unit;
    }

    void SetUnits(const std::vector<ProjectedUnit>& units)
    {
        // Copies the units into the fixture so the pointers given to both inputs stay valid after
        // the caller's vector is gone; each call replaces the previous units and repoints both
        // inputs.
        m_Units = units;
        g_FogOfWarInputs.units = m_Units.data();
        g_FogOfWarInputs.unitCount = static_cast<int32_t>(m_Units.size());
        g_TerritoryInputs.units = m_Units.data();
        g_TerritoryInputs.unitCount = static_cast<int32_t>(m_Units.size());
    }

    EGraphicsBackend            m_Backend;
    CGraphicsTestDevice         m_Device;
    // Starts at 1000 ms and moves only when a test moves it.
    CHarnessClock               m_Clock{ 1000.0 };
    std::vector<uint8_t>        m_Grid;
    std::vector<uint8_t>        m_Foliage;
    std::vector<ProjectedUnit>  m_Units;
    void (*m_SavedFogFill)(FogOfWarInputs*) = nullptr;
    void (*m_SavedTerritoryFill)(TerritoryInputs*) = nullptr;
    ProjectedDecalTargets       m_SavedTargets = {};
};
