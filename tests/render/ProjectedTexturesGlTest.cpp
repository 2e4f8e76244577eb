// The fog of war and the territory texture on the gl backend, read back:
// around a unit of the local team the projected-lighting texture's red is
// near 1 and far from it the fogged value, and the world's cell map hides a
// unit standing in the fog from entity drawing; a lot of team 1 shows its
// tint in the territory texture and an unowned lot stays black.
#include "tests/render/ProjectedTexturesFixture.h"

#include "entities/BaseEntity.h"
#include "world/GameWorld.h"

#include <gtest/gtest.h>

namespace
{
    class ProjectedTexturesGl : public ProjectedTexturesFixture
    {
    protected:
        ProjectedTexturesGl() : ProjectedTexturesFixture(EGraphicsBackend::kGl) {}

        std::vector<D3DCOLOR> Read(IDirect3DTexture9* texture)
        {
            IDirect3DSurface9* surface = nullptr;
            EXPECT_EQ(texture->GetSurfaceLevel(0, &surface), S_OK);
            std::vector<D3DCOLOR> pixels = m_Device.ReadPixels(surface);
            surface->Release();
            return pixels;
        }
    };

    int Red(D3DCOLOR c) { return (c >> 16) & 0xFF; }

    // The projected-lighting texel over a world point: columns along x, rows
    // along z, 2049 over the world's 51200 m.
    size_t FogTexel(float x, float z)
    {
        const int column = static_cast<int>((x + 25600.0f) / 51200.0f * 2049.0f);
        const int row = static_cast<int>((z + 25600.0f) / 51200.0f * 2049.0f);
        return size_t(row) * 2049 + column;
    }

    // The territory texel over a world point: the pass's view of the middle
    // 7200 m puts world z along the columns and world x along the rows.
    size_t TerritoryTexel(float x, float z)
    {
        const int column = static_cast<int>((z / 3600.0f + 1.0f) * 512.0f);
        const int row = static_cast<int>((x / 3600.0f + 1.0f) * 512.0f);
        return size_t(row) * 1024 + column;
    }
}

TEST_F(ProjectedTexturesGl, AUnitOfTheLocalTeamLiftsTheFogAroundIt)
{
    uint8_t(&cells)[kCellMapSize][kCellMapSize] = g_GameWorld.m_CellMap;
    g_ProjectedDecalTargets = { &cells[0][0], m_Foliage.data() };
    const D3DXVECTOR3 unit(5000.0f, 1523.5f, -3000.0f);
    SetUnits({ Ours(unit.x, unit.z) });
    g_FogOfWarInputs.daylight = 1.0f;
    RenderProjectiveTextures(&g_Engine, true);

    const std::vector<D3DCOLOR> fog = Read(g_Engine.m_pProjectedLightingTexture);
    ASSERT_EQ(fog.size(), size_t(2049) * 2049);
    const int fogged = 44;   // 1 - 0.8274509757757187 by day
    EXPECT_GE(Red(fog[FogTexel(unit.x, unit.z)]), 250);
    EXPECT_GE(Red(fog[FogTexel(unit.x + 75.0f, unit.z - 50.0f)]), 250);
    EXPECT_NEAR(Red(fog[FogTexel(unit.x + 600.0f, unit.z)]), fogged, 1);
    EXPECT_NEAR(Red(fog[FogTexel(-12000.0f, 9000.0f)]), fogged, 1);
    EXPECT_EQ((fog[FogTexel(-12000.0f, 9000.0f)] >> 8) & 0xFF, 255u);   // green 1, blue 0
    EXPECT_EQ(fog[FogTexel(-12000.0f, 9000.0f)] & 0xFF, 0u);
    EXPECT_GE(Red(fog[FogTexel(0.0f, 0.0f)]), 250);                      // the origin's reveal

    // Entity drawing reads the cell map under an entity: the unit's own cell
    // is visible, an enemy out in the fog is not.
    CBaseEntity friendly, enemy;
    friendly.m_vPosition = unit;
    enemy.m_vPosition = D3DXVECTOR3(-12000.0f, 1523.5f, 9000.0f);
    EXPECT_EQ(GetEntityCellFlag(&friendly), 1);
    EXPECT_EQ(GetEntityCellFlag(&enemy), 0);
    std::fill(&cells[0][0], &cells[0][0] + sizeof cells, uint8_t(0));
}

TEST_F(ProjectedTexturesGl, WithTheFogOffTheWholeTextureIsLit)
{
    g_FogOfWarInputs.strategyView = false;
    RenderProjectiveTextures(&g_Engine, true);
    const std::vector<D3DCOLOR> fog = Read(g_Engine.m_pProjectedLightingTexture);
    ASSERT_EQ(fog.size(), size_t(2049) * 2049);
    for (size_t i : { FogTexel(-25000.0f, -25000.0f), FogTexel(0.0f, 0.0f), FogTexel(20000.0f, -7000.0f) })
        EXPECT_EQ(fog[i] & 0x00FFFFFF, 0x00FFFF00u) << i;
}

namespace
{
    // Lot 0 (team 1) covers x -1000..-500, z 500..1000; lot 1 (no owner)
    // x 500..1000, z -1000..-500.
    uint8_t GlOwner(int32_t lot) { return lot == 0 ? 1 : 255; }
    int32_t GlTriangles(int32_t) { return 2; }
    void    GlSquare(int32_t lot, int32_t triangle, float corners[6])
    {
        const float x0 = lot == 0 ? -1000.0f : 500.0f, z0 = lot == 0 ? 500.0f : -1000.0f;
        const float a[6] = { x0, z0, x0 + 500.0f, z0, x0, z0 + 500.0f };
        const float b[6] = { x0 + 500.0f, z0, x0 + 500.0f, z0 + 500.0f, x0, z0 + 500.0f };
        std::copy(triangle == 0 ? a : b, (triangle == 0 ? a : b) + 6, corners);
    }
}

TEST_F(ProjectedTexturesGl, AnOwnedLotShowsItsTintAndAnUnownedOneStaysBlack)
{
    TerritoryInputs& in = g_TerritoryInputs;
    in.gangWar = true;
    in.daylight = 0.0f;
    in.lotCount = 2;
    in.lotOwner = GlOwner;
    in.lotTriangleCount = GlTriangles;
    in.lotTriangle = GlSquare;
    ProjectedUnit police = Ours(-2000.0f, -2000.0f);
    police.localTeam = false, police.type = kPoliceCarType, police.enabled = true, police.pulse = 1.0f;
    SetUnits({ police });
    m_Device.Device()->BeginScene();
    g_Engine.RenderProjectedTerritoryTexture();
    m_Device.Device()->EndScene();

    const std::vector<D3DCOLOR> t = Read(g_Engine.m_pTerritoryLightingTexture);
    ASSERT_EQ(t.size(), size_t(1024) * 1024);
    EXPECT_TRUE(ColorNear(t[TerritoryTexel(-750.0f, 750.0f)] & 0xFFFFFF, 0x202000, 1))
        << std::hex << t[TerritoryTexel(-750.0f, 750.0f)];
    EXPECT_EQ(t[TerritoryTexel(750.0f, -750.0f)] & 0xFFFFFF, 0u);
    EXPECT_EQ(t[TerritoryTexel(2500.0f, 2500.0f)] & 0xFFFFFF, 0u);
    EXPECT_TRUE(ColorNear(t[TerritoryTexel(-2000.0f, -2000.0f)] & 0xFFFFFF, 0x400000, 1))   // the car's red
        << std::hex << t[TerritoryTexel(-2000.0f, -2000.0f)];
}
