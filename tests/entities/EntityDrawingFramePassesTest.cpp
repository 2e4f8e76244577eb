// The frame's entity passes into targets of their own, on the recording
// device: each binds its target, draws a vehicle and a soldier with its own
// flags (the technique says which) and puts the previous target back; a pass
// without a target draws nothing and says so once.
#include "tests/entities/EntityDrawingFixture.h"

#include "engine/GameEngine.h"
#include "entities/EntityModels.h"
#include "entities/EntityTable.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "render/Lights.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    std::vector<std::string> Only(std::vector<std::string> techniques, const char* prefix)
    {
        std::vector<std::string> kept;
        for (const std::string& t : techniques)
            if (t.rfind(prefix, 0) == 0)
                kept.push_back(t);
        return kept;
    }

    size_t Occurrences(const std::string& text, const std::string& what)
    {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    }
}

class EntityDrawingFramePasses : public EntityDrawingTest
{
protected:
    void SetUp() override
    {
        EntityDrawingTest::SetUp();
        if (HasFatalFailure())
            return;
        m_SavedEngineDevice = g_Engine.m_D3D.m_pDevice;
        g_Engine.m_D3D.m_pDevice = m_Device.Device();
        InstallModel(3, 0);
        InstallModel(2, 0, 16);
        DescribeType(3, 3);
        DescribeType(2, 2);
        s_Scene = EntityPassScene();
        s_Scene.shadowDrawDistance = 1000.0f;
        Place(10, 3, 3, D3DXVECTOR3(-5, 0, 0), 5);
        CDrawnEntity* soldier = Place(11, 2, 2, D3DXVECTOR3(5, 0, 0), 5);
        soldier->m_Ragdoll = -1;
        soldier->m_Seat = -1;
        ASSERT_EQ(m_Device.Device()->CreateTexture(16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                                   D3DPOOL_DEFAULT, &m_pTarget, nullptr),
                  S_OK);
        ASSERT_EQ(m_pTarget->GetSurfaceLevel(0, &m_pTargetSurface), S_OK);
    }

    void TearDown() override
    {
        if (m_pTargetSurface)
            m_pTargetSurface->Release();
        if (m_pTarget)
            m_pTarget->Release();
        g_Engine.m_D3D.m_pDevice = m_SavedEngineDevice;
        EntityDrawingTest::TearDown();
    }

    IDirect3DDevice9*  m_SavedEngineDevice = nullptr;
    IDirect3DTexture9* m_pTarget = nullptr;
    IDirect3DSurface9* m_pTargetSurface = nullptr;
};

TEST_F(EntityDrawingFramePasses, EachPassDrawsIntoItsTargetWithItsOwnFlags)
{
    struct Case { int32_t pass; const char* entity; const char* human; };
    static const Case kCases[] = {
        { ENTITY_PASS_NEAR_SHADOW, "GPUCharacterShadowFogOfWar", "RenderHumanShadow" },
        { ENTITY_PASS_EARLY_DEPTH, "GPUCharacterPostProcess", "RenderHumanPostProcess" },
        { ENTITY_PASS_WATER_REFLECTION, "GPUDropshipReflection", "RenderHumanReflection" },
        { ENTITY_PASS_ENVIRONMENT_MAP, "GPUDropshipCubeMap", "RenderHumanCubeMap" },
        { ENTITY_PASS_PARTICLE_HEIGHT, "GPUCharacterHeightTexture", nullptr },   // a treaded vehicle, no humans
        { ENTITY_PASS_TERRAIN_SELF_SHADOW, "GPUCharacterShadowFogOfWar", nullptr },
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.pass);
        IDirect3DSurface9* before = nullptr;
        ASSERT_EQ(m_Device.Device()->GetRenderTarget(0, &before), S_OK);
        Journal()->Clear();
        RenderEntitiesIntoTarget(c.pass, m_pTargetSurface);
        const std::vector<std::string> techniques = Techniques();
        EXPECT_EQ(Only(techniques, "GPU"), c.entity ? std::vector<std::string>{ c.entity } : std::vector<std::string>{});
        EXPECT_EQ(Only(techniques, "RenderHuman"),
                  c.human ? std::vector<std::string>{ c.human } : std::vector<std::string>{});
        const int bound = Journal()->Find("SetRenderTarget", { 0, JournalObject(m_pTargetSurface) });
        const int restored = Journal()->FindLast("SetRenderTarget", { 0, JournalObject(before) });
        EXPECT_GE(bound, 0);
        if (c.entity)
            EXPECT_TRUE(CGraphicsTestDevice::InOrder(
                { bound, Journal()->Find(std::string("EffectSetTechnique:").append(c.entity).c_str()), restored }));
        IDirect3DSurface9* after = nullptr;
        ASSERT_EQ(m_Device.Device()->GetRenderTarget(0, &after), S_OK);
        EXPECT_EQ(after, before);
        after->Release();
        before->Release();
    }
}

// The interior-light shadow maps walk the table once per shadow-casting
// light among the first ten of the light table.
TEST_F(EntityDrawingFramePasses, InteriorShadowMapsDrawOncePerShadowCastingLight)
{
    const int32_t savedCount = g_LightCount;
    const LightRecord saved[3] = { g_LightRecords[0], g_LightRecords[1], g_LightRecords[2] };
    g_LightCount = 3;
    for (int i = 0; i < 3; ++i)
    {
        g_LightRecords[i] = LightRecord{};
        g_LightRecords[i].active = 1;
        g_LightRecords[i].castsShadow = i != 1;   // the middle one casts none
        g_LightRecords[i].position = D3DXVECTOR3(0, 0, 0);
        g_LightRecords[i].radius = 50.0f;
    }
    Journal()->Clear();
    RenderEntitiesIntoTarget(ENTITY_PASS_INTERIOR_SHADOWS, m_pTargetSurface);
    // Two lights, each walked by both routines; each walk sets the entity
    // declaration once.
    EXPECT_EQ(Journal()->Count("SetVertexDeclaration", { JournalObject(g_pEntityVertexDeclaration) }), 4);
    g_LightCount = savedCount;
    for (int i = 0; i < 3; ++i)
        g_LightRecords[i] = saved[i];
}

TEST_F(EntityDrawingFramePasses, APassWithoutATargetDrawsNothingAndSaysSoOnce)
{
    Journal()->Clear();
    RenderEntitiesIntoTarget(ENTITY_PASS_EARLY_DEPTH, nullptr);
    RenderEntitiesIntoTarget(ENTITY_PASS_EARLY_DEPTH, nullptr);
    EXPECT_TRUE(Techniques().empty());
    EXPECT_EQ(Journal()->Count("SetRenderTarget"), 0);
    EXPECT_EQ(Occurrences(Log(), "No early depth target yet: its entities are not drawn"), 1u) << Log();
    // The frame's own lookup: no early depth target is made yet.
    Journal()->Clear();
    RenderEntitiesForFramePass(ENTITY_PASS_EARLY_DEPTH);
    EXPECT_TRUE(Techniques().empty());
    RenderEntitiesForFramePass(ENTITY_PASS_COUNT);
    EXPECT_NE(Log().find("No entity frame pass 8"), std::string::npos);
}

// With the game's own scene, the terrain's self-shadow map draws only the
// types that shade the terrain, while the near shadow map draws the vehicle.
TEST_F(EntityDrawingFramePasses, TheTerrainSelfShadowDrawsOnlyTheTerrainShadingTypes)
{
    const EntityDrawingServices saved = g_EntityDrawingServices;
    g_EntityDrawingServices = kGameEntityDrawingServices;
    Journal()->Clear();
    RenderEntitiesIntoTarget(ENTITY_PASS_TERRAIN_SELF_SHADOW, m_pTargetSurface);
    EXPECT_TRUE(Only(Techniques(), "GPU").empty());
    Journal()->Clear();
    RenderEntitiesIntoTarget(ENTITY_PASS_NEAR_SHADOW, m_pTargetSurface);
    EXPECT_EQ(Only(Techniques(), "GPU"), std::vector<std::string>{ "GPUCharacterShadowFogOfWar" });
    EXPECT_FALSE(EntityPassDrawsTerrainSelfShadow());
    g_EntityDrawingServices = saved;
}
