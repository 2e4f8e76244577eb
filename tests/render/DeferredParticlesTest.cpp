// The deferred particle pass on the recording device: its set-up, the draw
// order with each type's technique and fade, instancing, the refill
// throttle, a paused game, and the frames it refuses.
#include "render/DeferredParticles.h"

#include "engine/ConsoleVariables.h"
#include "engine/GameEngine.h"
#include "models/MS3DWriter.h"
#include "render/ParticleEmitters.h"
#include "tests/render/HDRTestFrame.h"
#include "tests/support/ConsoleLines.h"
#include "tests/support/HarnessClock.h"
#include "tests/support/ShippedFiles.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
    // Both flags feed the fake services, and SetUp resets them before every test.
    bool s_TerrainBuilt = true;
    bool s_Paused = false;
    bool TerrainBuilt() { return s_TerrainBuilt; }
    // Only the paused flag is filled; the rest of the scene stays as the pass passed it in.
    void ReadScene(DeferredParticleScene* scene) { scene->paused = s_Paused; }

    // Eight quads, one a group.
    std::string ParticleModel()
    {
        MS3DFileData file;
        const float white[4] = { 1, 1, 1, 1 };
        const int m = CMS3DWriter::AddMaterial(&file, "p", "", white);
        // Each quad is its own named group, all sharing material m. The MS3D file is written to
        // memory and returned as a string for WriteFile.
        for (int g = 0; g < 8; ++g)
            CMS3DWriter::AddQuad(&file, ("shape" + std::to_string(g)).c_str(), -1, -1, 1, 1, 0, m, -1);
        std::vector<uint8_t> bytes;
        CMS3DWriter::WriteMemory(file, &bytes);
        return std::string(bytes.begin(), bytes.end());
    }

    class DeferredParticles : public ::testing::Test
    {
    protected:
        // The shipped shader and the generated model are written into the frame's file root before
        // InitDeferredParticles(1) so set-up can find them. Afterwards the write index and every
        // batch's last refill time are zeroed and the step time is set to now. The first Render
        // therefore refills and steps from a known time.
        void SetUp() override
        {
            ASSERT_TRUE(m_Frame.Ready()) << m_Frame.Error();
            ASSERT_EQ(m_Frame.CreateAndReset(), S_OK);
            m_Frame.Root().WriteFile("data/shaders/DeferredParticles.shader", ShippedShader("DeferredParticles.shader"));
            m_Frame.Root().WriteFile("data/models/Particle_Deferred.ms3d", ParticleModel());
            m_Saved = g_DeferredParticleServices;
            // With a null projectile service the pass draws no projectiles unless a test installs
            // its fake.
            g_DeferredParticleServices = { &TerrainBuilt, &ReadScene, nullptr };
            s_TerrainBuilt = true;
            s_Paused = false;
            m_SavedSpeed = gv_worldspeed;
            // World speed is saved and forced to 1 so movement does not depend on a leftover
            // console value.
            gv_worldspeed = 1.0f;
            m_Clock.m_Now = 1000.0;
            ClearConsole();
            ASSERT_TRUE(InitDeferredParticles(1));
            g_ParticleWriteIndex = 0;
            for (ParticleTypeBatch& b : g_ParticleBatches)
                b.lastBatchTime = 0.0;
            g_LastParticleStepTime = m_Clock.m_Now;
        }
        void TearDown() override
        {
            ReleaseDeferredParticles();
            ClearParticlePool();
            ClearParticleEmitters();
            g_DeferredParticleServices = m_Saved;
            gv_worldspeed = m_SavedSpeed;
        }
        void Render()
        {
            // Clearing the journal first means each check sees only this frame's calls.
            m_Frame.Journal()->Clear();
            RenderDeferredParticles(&g_Engine);
        }
        // Instances of the draws whose stream 0 is set for instancing.
        std::vector<int64_t> InstanceCounts() const
        {
            std::vector<int64_t> counts;
            CGraphicsJournal* j = m_Frame.Journal();
            for (size_t i = 0; i < j->Size(); ++i)
            {
                const GraphicsCall& c = j->At(i);
                if (c.name == "SetStreamSourceFreq" && c.args.size() == 2 && c.args[0] == 0 &&
                    (c.args[1] & D3DSTREAMSOURCE_INDEXEDDATA))
                    counts.push_back(c.args[1] & ~int64_t(D3DSTREAMSOURCE_INDEXEDDATA));
            }
            return counts;
        }

        CHDRTestFrame            m_Frame{ EGraphicsBackend::kRecording };
        CHarnessClock            m_Clock;
        DeferredParticleServices m_Saved = {};
        float                    m_SavedSpeed = 1.0f;
    };
}

TEST_F(DeferredParticles, SetUpMakesEveryTypesBuffers)
{
    // Set-up logs its size and each type's mesh. Every type must get mesh, index and instance
    // buffers, with 6 vertices and no instances yet.
    EXPECT_TRUE(ConsoleHas("InitDeferredParticles::Setting up deferred particle system for 5000 elements."));
    EXPECT_TRUE(ConsoleHas("Deferred particle type 0 DEFAULT MESH"));
    EXPECT_NE(gpParticleEffect, nullptr);
    for (int type = 0; type < kParticleTypeCount; ++type)
    {
        const ParticleTypeBatch& b = g_ParticleBatches[type];
        EXPECT_TRUE(b.mesh && b.indices && b.instances) << type;
        EXPECT_EQ(b.vertexCount, 6) << type;
        EXPECT_EQ(b.instanceCount, 0) << type;
    }
    ReleaseDeferredParticles();
    ReleaseDeferredParticles();   // twice is harmless
    EXPECT_EQ(gpParticleEffect, nullptr);
    EXPECT_EQ(g_ParticleBatches[3].mesh, nullptr);
}

// Every type is drawn in the table's order, each with its technique, and
// the fade carried over from the type before when the type sets none.
TEST_F(DeferredParticles, TypesAreDrawnInOrderWithTheirTechniqueAndFade)
{
    // One particle per type at a distinct z, so every type has something to draw.
    for (int type = 0; type < kParticleTypeCount; ++type)
        SpawnParticle(type, 0.0f, 1600.0f, 10.0f * type, 0.5f, 10000, 0, 0, 0);
    Render();
    CGraphicsJournal* j = m_Frame.Journal();
    // Each search starts at the previous type's draw, so a type found out of order fails. Within a
    // type, the fade must be set after the technique and before the draw.
    int from = 0;
    float fade = 10000.0f;
    for (int type : kParticleDrawOrder)
    {
        const ParticleTypeLook& look = kParticleTypeLooks[type];
        const std::string technique = std::string("EffectSetTechnique:") + look.technique;
        const int at = j->Find(technique.c_str(), {}, from);
        ASSERT_GE(at, 0) << "type " << type << "\n" << j->Dump(from, 40);
        if (look.fade != 0.0f)
            fade = look.fade;
        const int fadeSet = j->Find("EffectSet:g_ParticleFade", { JournalFloat(fade) }, at);
        const int draw = j->Find("DrawIndexedPrimitive", {}, at);
        EXPECT_TRUE(fadeSet > at && draw > fadeSet) << "type " << type;
        from = draw;
    }
    EXPECT_EQ(j->Count("DrawIndexedPrimitive"), kParticleTypeCount);
    // One instanced draw per type.
    EXPECT_EQ(InstanceCounts().size(), size_t(kParticleTypeCount));
}

TEST_F(DeferredParticles, AnEmptyTypeSetsItsTechniqueAndDrawsNothing)
{
    // Two particles of type 13 give exactly one instanced draw of 2.
    SpawnParticle(13, 0.0f, 1600.0f, 0.0f, 1.0f, 10000, 0, 0, 0);
    SpawnParticle(13, 5.0f, 1600.0f, 0.0f, 1.0f, 10000, 0, 0, 0);
    Render();
    CGraphicsJournal* j = m_Frame.Journal();
    EXPECT_EQ(j->Count("DrawIndexedPrimitive"), 1);
    EXPECT_EQ(InstanceCounts(), std::vector<int64_t>{ 2 });
    EXPECT_EQ(j->Count("EffectSetTechnique:RenderParticlesSparks"), 2);   // types 6 and 7, both empty
    EXPECT_EQ(g_DeferredParticles[0].batched, 1);
}

TEST_F(DeferredParticles, ASubsetThatIsNotWholeTrianglesIsNotDrawn)
{
    SpawnParticle(13, 0.0f, 1600.0f, 0.0f, 1.0f, 10000, 0, 0, 0);
    // Forcing 4 vertices, not a multiple of 3, must make the pass log the error once and skip the
    // draw.
    g_ParticleBatches[13].vertexCount = 4;
    Render();
    EXPECT_EQ(m_Frame.Journal()->Count("DrawIndexedPrimitive"), 0);
    EXPECT_EQ(CountConsoleLines("Error! Vertex count not divisible by 3 (Particle type 13)"), 1);
}

TEST_F(DeferredParticles, BatchesAreRefilledAtMostEveryFifteenMilliseconds)
{
    // The first Render refills at time 1000 with one particle. At +10 ms the second particle is
    // not yet batched and the draw still has 1 instance. At +20 ms, past the 15 ms throttle, the
    // refill brings it to 2.
    SpawnParticle(13, 0.0f, 1600.0f, 0.0f, 1.0f, 10000, 0, 0, 0);
    Render();
    SpawnParticle(13, 1.0f, 1600.0f, 0.0f, 1.0f, 10000, 0, 0, 0);
    m_Clock.m_Now += 10.0;
    Render();
    EXPECT_EQ(InstanceCounts(), std::vector<int64_t>{ 1 });
    m_Clock.m_Now += 10.0;
    Render();
    EXPECT_EQ(InstanceCounts(), std::vector<int64_t>{ 2 });
}

TEST_F(DeferredParticles, APausedGameIsDrawnButNotMoved)
{
    SpawnParticle(16, 0.0f, 1600.0f, 0.0f, 0.0f, 10000, 1.0f, 0.0f, 0.0f);
    // While paused, 40 ms pass and the particle is drawn with x unchanged; once unpaused, the next
    // 40 ms move it.
    s_Paused = true;
    m_Clock.m_Now += 40.0;
    Render();
    EXPECT_FLOAT_EQ(g_DeferredParticles[0].position.x, 0.0f);
    EXPECT_EQ(m_Frame.Journal()->Count("DrawIndexedPrimitive"), 1);
    s_Paused = false;
    m_Clock.m_Now += 40.0;
    Render();
    EXPECT_GT(g_DeferredParticles[0].position.x, 0.0f);
}

namespace
{
    // What the journal and the pool hold when the projectiles are drawn.
    CGraphicsJournal* s_pJournal = nullptr;
    // Snapshots taken inside the fake at the moment the pass calls it.
    size_t s_CallsBeforeProjectiles = 0;
    float  s_PositionAtProjectiles = -1.0f;
    bool   s_ProjectilesDrawn = true;
    bool DrawProjectilesFake()
    {
        s_CallsBeforeProjectiles = s_pJournal->Size();
        s_PositionAtProjectiles = g_DeferredParticles[0].position.x;
        return s_ProjectilesDrawn;
    }
}

// The projectiles and muzzle flashes come before the pool moves and before
// any particle is drawn; a missing sprite effect is logged and the particles
// are still drawn.
TEST_F(DeferredParticles, ProjectilesAreDrawnFirst)
{
    // The loop runs with the fake reporting success, then failure. Either way the pool must move
    // only after the call, no particle technique may come before it, and the one particle is still
    // drawn; only the failure logs the missing-effect line.
    g_DeferredParticleServices.m_pfnRenderProjectiles = &DrawProjectilesFake;
    s_pJournal = m_Frame.Journal();
    SpawnParticle(16, 0.0f, 1600.0f, 0.0f, 0.0f, 10000, 1.0f, 0.0f, 0.0f);
    for (const bool drawn : { true, false })
    {
        s_ProjectilesDrawn = drawn;
        ClearConsole();
        const float before = g_DeferredParticles[0].position.x;
        m_Clock.m_Now += 40.0;
        Render();
        // An unchanged position at the call shows the projectiles were drawn before the pool
        // stepped.
        EXPECT_EQ(s_PositionAtProjectiles, before);
        EXPECT_GT(g_DeferredParticles[0].position.x, before);
        const int firstTechnique = m_Frame.Journal()->Find("EffectSetTechnique:RenderParticles", {}, 0);
        EXPECT_GE(firstTechnique, 0);
        // The journal size at the call must not exceed the index of the first particle technique.
        EXPECT_LE(s_CallsBeforeProjectiles, size_t(firstTechnique));
        EXPECT_EQ(m_Frame.Journal()->Count("DrawIndexedPrimitive"), 1);
        EXPECT_EQ(ConsoleHas("Error! g_pRobotEffect == NULL in RenderProjectiles()"), !drawn);
    }
    s_pJournal = nullptr;
}

TEST_F(DeferredParticles, WithoutTheTerrainNothingRuns)
{
    SpawnParticle(16, 0.0f, 1600.0f, 0.0f, 0.0f, 10000, 1.0f, 0.0f, 0.0f);
    // Without terrain the pass neither draws nor steps the pool, and it logs its refusal.
    s_TerrainBuilt = false;
    m_Clock.m_Now += 40.0;
    Render();
    EXPECT_EQ(m_Frame.Journal()->Count("DrawIndexedPrimitive"), 0);
    EXPECT_FLOAT_EQ(g_DeferredParticles[0].position.x, 0.0f);
    EXPECT_TRUE(ConsoleHas("ERROR! (GameEngine.m_HasBuiltTerrainVB[0][0] == false) || (gpParticleEffect == NULL) in "
                           "RenderDeferredParticles()"));
}
