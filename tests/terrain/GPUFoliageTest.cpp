// The GPU foliage's pages and bodies on the recording backend: more than
// 1024 near markers of a type put the first 1024 in 3D and the rest in no
// page, type 10 has an imposter band of one unit, a removed marker is drawn
// as an imposter only, nothing casts a shadow beyond 5000, the physics gets
// at most one new body a step and loses the bodies of markers that moved
// away, and a removal outside the table is refused; without a camera (the
// dedicated server) the distances are taken from the players' soldiers.
#include "terrain/GPUFoliage.h"

#include "engine/ConsoleVariables.h"
#include "tests/platform/d3d9/GraphicsTestDevice.h"
#include "tests/support/HarnessClock.h"
#include "tests/support/LoggedRootTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
    int s_Added = 0;
    int s_Removed = 0;
    // Returns a different non-null fake pointer on each call (0x1001, then 0x1002, and so on), so
    // a test can see that a marker got a body without creating a real physics object.
    btRigidBody* FakeAdd(const FoliageMarker&, int)
    {
        ++s_Added;
        return reinterpret_cast<btRigidBody*>(static_cast<uintptr_t>(0x1000 + s_Added));
    }
    // Only counts the call. The pointer it receives is one of FakeAdd's fake values.
    void FakeRemove(btRigidBody*) { ++s_Removed; }

    class GPUFoliageTest : public LoggedRootTest
    {
    protected:
        // Each type gets its imposter, 3D and shadow pages on the recording backend. Each page is
        // sized for the maximum instance count of its kind, so a fill with more markers than that
        // still has room for the full page.
        void SetUp() override
        {
            LoggedRootTest::SetUp();
            ASSERT_TRUE(m_Device.Create(EGraphicsBackend::kRecording)) << m_Device.Error();
            FillFoliageTypeTable();
            for (FoliageType& t : g_FoliageTypes)
            {
                t.imposterPage = CreateInstancePage(m_Device.Device(), kMaxFoliageMarkers * sizeof(FoliageInstance));
                t.page3D = CreateInstancePage(m_Device.Device(), kMaxFoliage3DInstances * sizeof(FoliageInstance));
                t.shadowPage =
                    CreateInstancePage(m_Device.Device(), kMaxFoliageShadowInstances * sizeof(FoliageInstance));
                ASSERT_TRUE(t.imposterPage && t.page3D && t.shadowPage);
            }
            g_FoliageMarkerCount = 0;
            // The fake services stay in place for the whole test. TearDown puts the physics
            // services back only after the bodies have been removed.
            g_FoliageBodyServices = { &FakeAdd, &FakeRemove };
            s_Added = s_Removed = 0;
        }

        void TearDown() override
        {
            // Removing the bodies first sends the fake pointers back through FakeRemove rather
            // than through the physics services.
            RemoveFoliagePhysicsBodies();
            g_FoliageBodyServices = kPhysicsFoliageBodyServices;
            DeleteGPUFoliage();
            // Resets every slot, not just the first g_FoliageMarkerCount. Otherwise fields a test
            // set, such as in3DPage or bodyHandle, would reach the next test.
            std::fill(g_FoliageMarkers, g_FoliageMarkers + kMaxFoliageMarkers, FoliageMarker{});
            g_FoliageMarkerCount = 0;
            LoggedRootTest::TearDown();
        }

        // Appends at g_FoliageMarkerCount with no bounds check, so a test must stay below
        // kMaxFoliageMarkers. The marker stands at kFoliageGroundHeight, and typeValue holds the
        // type as a float.
        void Add(int type, float distance, float x = 0.0f)
        {
            FoliageMarker& m = g_FoliageMarkers[g_FoliageMarkerCount++];
            m = FoliageMarker{};
            m.x = x;
            m.y = kFoliageGroundHeight;
            m.type = static_cast<uint16_t>(type);
            m.typeValue = static_cast<float>(type);
            m.distance = distance;
        }

        // Runs the update, the 3D fill and the shadow fill for one type in turn, so that all three
        // pages and their counts can be read afterwards.
        void Refill(int type)
        {
            UpdateFoliageInstances(type);
            FillFoliage3DInstances(type);
            FillFoliageShadowInstances(type);
        }

        // The vector is value-initialised. When count is 0 or the lock fails, it therefore holds
        // zeroed instances rather than stale data.
        std::vector<FoliageInstance> Page(IDirect3DVertexBuffer9* page, int count)
        {
            std::vector<FoliageInstance> out(static_cast<size_t>(count));
            void* data = nullptr;
            if (count > 0 && SUCCEEDED(page->Lock(0, 0, &data, D3DLOCK_READONLY)) && data)
            {
                memcpy(out.data(), data, out.size() * sizeof(FoliageInstance));
                page->Unlock();
            }
            return out;
        }

        CGraphicsTestDevice m_Device;
    };
}

// The markers are kMaxFoliage3DInstances + 5 trees at distance 100 with x equal to their index.
// The page keeps them in table order: the last entry is x = kMax - 1, and the five after it get no
// page, not even an imposter.
TEST_F(GPUFoliageTest, OnlyTheFirst1024NearMarkersAreDrawnIn3D)
{
    const int kTree = 9;
    for (int i = 0; i < kMaxFoliage3DInstances + 5; ++i)
        Add(kTree, 100.0f, static_cast<float>(i));
    Refill(kTree);
    const FoliageType& t = g_FoliageTypes[kTree];
    EXPECT_EQ(t.count3D, kMaxFoliage3DInstances);
    EXPECT_EQ(t.imposterCount, 0);
    EXPECT_EQ(Page(t.page3D, t.count3D).back().x, static_cast<float>(kMaxFoliage3DInstances - 1));
    EXPECT_EQ(g_FoliageMarkers[kMaxFoliage3DInstances - 1].in3DPage, 1);
    EXPECT_EQ(g_FoliageMarkers[kMaxFoliage3DInstances].in3DPage, 0);
}

// Distances 1999.9, 2000, 2000.5 and 2001 give one 3D bush (1999.9) and two imposters (2000 and
// 2000.5), so the band is [2000, 2001). The bush at 2001 is in neither page.
TEST_F(GPUFoliageTest, TypeTenHasAnImposterBandOfOneUnit)
{
    const int kBush = 10;
    Add(kBush, 1999.9f, 1.0f);
    Add(kBush, 2000.0f, 2.0f);
    Add(kBush, 2000.5f, 3.0f);
    Add(kBush, 2001.0f, 4.0f);
    Refill(kBush);
    const FoliageType& t = g_FoliageTypes[kBush];
    ASSERT_EQ(t.imposterCount, 2);
    EXPECT_EQ(Page(t.imposterPage, 2)[0].x, 2.0f);
    EXPECT_EQ(Page(t.imposterPage, 2)[1].x, 3.0f);
    EXPECT_EQ(t.count3D, 1);
    EXPECT_EQ(t.shadowCount, 0);   // the bush casts none
}

// The markers are at 200, 1500, 4999 and 5000, and the first two are removed. No 3D trees remain.
// The removed one at 1500 becomes the first imposter, while the removed one at 200 is in no page.
// Only 4999 casts a shadow: 5000 is already out, and removed markers cast none.
TEST_F(GPUFoliageTest, ARemovedMarkerIsDrawnAsAnImposterOnlyAndNothingShadowsBeyond5000)
{
    const int kLight = 0;
    Add(kLight, 200.0f, 1.0f);
    Add(kLight, 1500.0f, 2.0f);
    Add(kLight, 4999.0f, 3.0f);
    Add(kLight, 5000.0f, 4.0f);
    SetFoliageMarkerRemoved(0);
    SetFoliageMarkerRemoved(1);
    Refill(kLight);
    const FoliageType& t = g_FoliageTypes[kLight];
    EXPECT_EQ(t.count3D, 0);
    ASSERT_EQ(t.imposterCount, 3);
    EXPECT_EQ(Page(t.imposterPage, 1)[0].x, 2.0f);
    ASSERT_EQ(t.shadowCount, 1);
    EXPECT_EQ(Page(t.shadowPage, 1)[0].x, 3.0f);
}

// Indices -1 and kMaxFoliageMarkers are refused and logged, and the last valid index is set.
// Reading back kMaxFoliageMarkers gives false rather than touching memory past the table.
TEST_F(GPUFoliageTest, TheRemovedFlagIsSetOnlyInsideTheTable)
{
    SetFoliageMarkerRemoved(-1);
    SetFoliageMarkerRemoved(kMaxFoliageMarkers);
    SetFoliageMarkerRemoved(kMaxFoliageMarkers - 1);
    EXPECT_TRUE(GetFoliageMarkerRemoved(kMaxFoliageMarkers - 1));
    EXPECT_FALSE(GetFoliageMarkerRemoved(kMaxFoliageMarkers));
    EXPECT_NE(Log().find("Marker 65536 is not a foliage marker"), std::string::npos) << Log();
}

// Marker 0 (tree, cutoff - 10) is added before marker 2 (cutoff - 20) even though marker 2 is
// nearer, so the single body per step follows table order. Grass (13) and the marker past the
// cutoff never get one, which is why the third step adds nothing. Moving marker 0 to cutoff + 1
// removes its body and sets its handle back to 0.
TEST_F(GPUFoliageTest, OneNewBodyAStepAndFarMarkersLoseTheirs)
{
    const float cutoff = gv_foliage_physics_cutoff_dist;
    Add(0, cutoff - 10.0f);
    Add(13, cutoff - 10.0f);   // grass never gets one
    Add(9, cutoff - 20.0f);
    Add(3, cutoff + 10.0f);
    SyncFoliagePhysicsBodies();
    EXPECT_EQ(s_Added, 1);
    EXPECT_NE(GetFoliageMarkerBody(0), nullptr);
    EXPECT_EQ(g_FoliageMarkers[0].bodyHandle, 1u);
    SyncFoliagePhysicsBodies();
    EXPECT_EQ(s_Added, 2);
    EXPECT_NE(GetFoliageMarkerBody(2), nullptr);
    EXPECT_EQ(GetFoliageMarkerBody(1), nullptr);
    SyncFoliagePhysicsBodies();
    EXPECT_EQ(s_Added, 2);
    g_FoliageMarkers[0].distance = cutoff + 1.0f;
    SyncFoliagePhysicsBodies();
    EXPECT_EQ(s_Removed, 1);
    EXPECT_EQ(GetFoliageMarkerBody(0), nullptr);
    EXPECT_EQ(g_FoliageMarkers[0].bodyHandle, 0u);
}

// A plain test with no device, because technique lookup depends only on the model and the pass
// flags. Model 238 has all five techniques. Grass (2) has none for the shadow or cube map pass.
// Model 261 has none for the shadow or reflection pass.
TEST(GPUFoliage, EachPassDrawsItsTechniqueAndLeavesOutWhatItShouldNot)
{
    struct Case { int model; bool shadow, post, cube, reflection; const char* technique; };
    const Case kCases[] = {
        { 238, false, false, false, false, "Render3DFoliage" }, { 238, true, false, false, false, "Render3DFoliageShadow" },
        { 238, false, true, false, false, "RenderFoliagePostProcess" },
        { 238, false, false, true, false, "Render3DFoliageCubeMap" },
        { 238, false, false, false, true, "Render3DFoliageReflection" },
        { 2, false, false, false, false, "RenderGrassHigh" }, { 2, false, true, false, false, "RenderGrassPostProcess" },
        { 2, true, false, false, false, nullptr }, { 2, false, false, true, false, nullptr },
        { 261, false, false, false, false, "Render3DFoliage" }, { 261, true, false, false, false, nullptr },
        { 261, false, false, false, true, nullptr }, { 261, false, false, true, false, "Render3DFoliageCubeMap" },
    };
    for (const Case& c : kCases)
    {
        const char* got = GetFoliage3DTechnique(c.model, c.shadow, c.post, c.cube, c.reflection);
        if (c.technique == nullptr)
            EXPECT_EQ(got, nullptr) << c.model;
        else
            EXPECT_STREQ(got, c.technique) << c.model;
    }
}

// The editor's terrain tool marks the heights changed; the next page refill
// puts every marker back at the ground height, but at most once a second, so
// a long stroke does not reset the markers every refill.
TEST_F(GPUFoliageTest, ChangedGroundPutsTheMarkersBackOnTheGroundAtMostOnceASecond)
{
    // The harness clock is fixed at 50000 ms, and each case places the last reset sinceReset
    // milliseconds before it.
    CHarnessClock clock(50000.0);
    const int kTree = 9;
    Add(kTree, 3000.0f);
    Add(kTree + 1, 3000.0f);   // every marker, not only the refilled type's
    const float kRaised = 1600.0f;
    struct Case
    {
        const char* what;
        bool        changed;
        double      sinceReset;
        bool        reset;
    };
    // The 999 and 1000 ms cases show that a reset needs at least a full second. With the flag
    // clear, nothing is reset no matter how long ago the last reset was.
    const Case cases[] = {
        { "unchanged ground", false, 5000.0, false },
        { "changed 999 ms after the last reset", true, 999.0, false },
        { "changed 1000 ms after the last reset", true, 1000.0, true },
        { "changed long after", true, 60000.0, true },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case raises both markers first, so a reset shows up as a move back to
        // kFoliageGroundHeight.
        g_FoliageMarkers[0].y = g_FoliageMarkers[1].y = kRaised;
        g_LastFoliageHeightReset = clock.m_Now - c.sinceReset;
        g_FoliageHeightsChanged = c.changed;
        UpdateFoliageInstances(kTree);
        const float expected = c.reset ? kFoliageGroundHeight : kRaised;
        EXPECT_EQ(g_FoliageMarkers[0].y, expected);
        EXPECT_EQ(g_FoliageMarkers[1].y, expected);
        // A changed flag stays set when the reset is refused as too soon, so a later refill can
        // still do it.
        EXPECT_EQ(g_FoliageHeightsChanged, c.changed && !c.reset);
        if (c.reset)
            EXPECT_EQ(g_LastFoliageHeightReset, clock.m_Now);
    }
    // Clears the global so it cannot reach other tests.
    g_FoliageHeightsChanged = false;
}

// The dedicated server refreshes the distances from its players' soldiers:
// only markers near one of them get a body, and with no player none does.
TEST_F(GPUFoliageTest, WithoutACameraOnlyMarkersNearAPlayerGetBodies)
{
    const int kTree = 9;
    for (float x : { 0.0f, 1000.0f, 5000.0f })
        Add(kTree, 0.0f, x);   // the distance a marker is made with
    struct Case { const char* what; std::vector<D3DXVECTOR3> players; std::vector<int> near; };
    // The first player stands beside the tree at x = 1000. The second stands by the tree at x =
    // 5000. No player is near the tree at x = 0.
    const Case kCases[] = {
        { "no player", {}, {} },
        { "one player by the second tree", { D3DXVECTOR3(1100.0f, 1600.0f, 0.0f) }, { 1 } },
        { "two players", { D3DXVECTOR3(1100.0f, 1600.0f, 0.0f), D3DXVECTOR3(5000.0f, 0.0f, 200.0f) }, { 1, 2 } },
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.what);
        // The cases run in sequence without a reset. Going from one player to two, marker 1 keeps
        // its body and marker 2 gains one.
        UpdateFoliageMarkerDistancesFrom(g_FoliageMarkerCount, c.players.data(), static_cast<int>(c.players.size()));
        // Three steps are needed because each step adds at most one body. Two near markers take
        // two steps, and the third step is spare.
        for (int step = 0; step < 3; ++step)
            SyncFoliagePhysicsBodies();
        for (int i = 0; i < g_FoliageMarkerCount; ++i)
            EXPECT_EQ(GetFoliageMarkerBody(i) != nullptr, std::count(c.near.begin(), c.near.end(), i) == 1) << i;
    }
}
