// The GPU buildings on the recording backend: the technique of every pass,
// the pages a refill writes (a building exactly at its type's high-detail
// distance is drawn at low detail, at most 1024 near buildings of a type
// are drawn at high detail and the rest at neither level until they move
// out), the marker table's bound and the fixed ground height; each pass
// sends the device only the buildings inside its own frustum.
#include "terrain/GPUBuildings.h"

#include "engine/GameEngine.h"
#include "platform/d3d9/D3DXEffect.h"
#include "terrain/TerrainShadowMap.h"
#include "tests/platform/d3d9/GraphicsTestDevice.h"
#include "tests/support/EyeCamera.h"
#include "tests/support/LoggedRootTest.h"
#include "tests/support/ShippedFiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
    // Type kType gets low, high and shadow pages, each large enough for the whole marker table, so
    // no refill in these tests can run out of room.
    class GPUBuildingsTest : public LoggedRootTest
    {
    protected:
        void SetUp() override
        {
            LoggedRootTest::SetUp();
            ASSERT_TRUE(m_Device.Create(EGraphicsBackend::kRecording)) << m_Device.Error();
            g_BuildingMarkerCount = 0;
            BuildingTypeResources& r = g_BuildingTypes[kType];
            const uint32_t bytes = kMaxBuildingMarkers * kBuildingInstanceBytes;
            r.lowPage = CreateInstancePage(m_Device.Device(), bytes);
            r.highPage = CreateInstancePage(m_Device.Device(), bytes);
            r.shadowPage = CreateInstancePage(m_Device.Device(), bytes);
            ASSERT_TRUE(r.lowPage && r.highPage && r.shadowPage);
        }

        void TearDown() override
        {
            ReleaseGPUBuildings();
            g_BuildingMarkerCount = 0;
            LoggedRootTest::TearDown();
        }

        void AddAt(float distance, float x)
        {
            // Each marker faces 90 degrees and stands at z = 0. The distance is then overwritten
            // so that a test chooses the detail level without a camera.
            AddBuildingMarker(90.0f, kType, x, 0.0f);
            g_BuildingMarkers[g_BuildingMarkerCount - 1].distance = distance;
        }

        // Reads back the first count instances of a page. A count of 0 returns an empty vector
        // without locking, and a failed lock leaves the instances zeroed.
        std::vector<BuildingInstance> Page(IDirect3DVertexBuffer9* page, int count)
        {
            std::vector<BuildingInstance> out(static_cast<size_t>(count));
            void* data = nullptr;
            if (count > 0 && SUCCEEDED(page->Lock(0, 0, &data, D3DLOCK_READONLY)) && data)
            {
                memcpy(out.data(), data, out.size() * sizeof(BuildingInstance));
                page->Unlock();
            }
            return out;
        }

        static const int kType = 4;
        CGraphicsTestDevice m_Device;
    };
}

TEST(GPUBuildings, EachPassHasItsTechnique)
{
    struct Case { bool high; BuildingPass pass; bool night; const char* technique; };
    // A default-constructed pass, with every flag false, is the world pass.
    BuildingPass shadow, post, cube, reflection, height, world;
    shadow.shadow = true;
    post.postProcess = true;
    cube.cubeMap = true;
    reflection.reflection = true;
    height.heightTexture = true;
    // The reflection and height-texture passes ignore both detail and night. Night changes only
    // the high world pass: the low world pass stays RenderLowBuilding.
    const Case kCases[] = {
        { true, shadow, false, "RenderHighBuildingShadow" },    { false, shadow, false, "RenderLowBuildingShadow" },
        { true, post, false, "RenderHighBuildingPostProcess" }, { false, post, false, "RenderLowBuildingPostProcess" },
        { true, cube, false, "RenderHighBuildingCubeMap" },     { false, cube, false, "RenderLowBuildingCubeMap" },
        { true, reflection, false, "RenderBuildingReflection" }, { false, reflection, true, "RenderBuildingReflection" },
        { true, height, false, "RenderBuildingHeightTexture" }, { false, height, false, "RenderBuildingHeightTexture" },
        { true, world, true, "RenderHighBuildingNight" },       { false, world, true, "RenderLowBuilding" },
        { true, world, false, "RenderHighBuilding" },           { false, world, false, "RenderLowBuilding" },
    };
    for (const Case& c : kCases)
        EXPECT_STREQ(GetBuildingTechnique(c.high, c.pass, c.night), c.technique) << c.technique;
}

TEST_F(GPUBuildingsTest, ABuildingExactlyAtTheHighDistanceIsDrawnAtLowDetail)
{
    const float high = GetBuildingHighDistance(kType);
    // This marker's distance equals the high distance and the next one's is half a unit under it.
    // The test requires the comparison to be strict, so only the second lands in the high set.
    AddAt(high, 100.0f);
    AddAt(high - 0.5f, 200.0f);
    // A marker of another type must add nothing to this type's counts, which is why the shadow
    // count is 2 and not 3.
    AddBuildingMarker(0.0f, kType + 1, 300.0f, 0.0f);   // another type fills no page of this one
    FillBuildingInstanceBuffers(kType);
    const BuildingTypeResources& r = g_BuildingTypes[kType];
    ASSERT_EQ(r.lowCount, 1);
    ASSERT_EQ(r.highCount, 1);
    // The shadow page holds both of this type's markers, whichever detail level each was given.
    EXPECT_EQ(r.shadowCount, 2);
    EXPECT_EQ(Page(r.lowPage, 1)[0].x, 100.0f);
    const BuildingInstance near = Page(r.highPage, 1)[0];
    EXPECT_EQ(near.x, 200.0f);
    // The refill writes the ground height, 1523.5, as y. The 90-degree heading becomes 1.5707963
    // radians, and the upward vector is (.., 1, ..), so the building stands upright.
    EXPECT_EQ(near.y, 1523.5f);
    EXPECT_NEAR(near.angle, 1.5707963f, 1e-5f);
    EXPECT_EQ(near.instanceVector[1], 1.0f);
    EXPECT_EQ(g_BuildingMarkers[0].inHighSet, 0);
    EXPECT_EQ(g_BuildingMarkers[1].inHighSet, 1);
}

TEST_F(GPUBuildingsTest, NearBuildingsBeyondTheFirst1024AreDrawnAtNeitherLevel)
{
    // Every marker is near (distance 10). The first kMaxHighBuildingInstances of them, in marker
    // order, fill the high page, and the last one written there has x = kMaxHighBuildingInstances
    // - 1. The other 6 go to neither the high page nor the low page, yet all of them reach the
    // shadow page.
    for (int i = 0; i < kMaxHighBuildingInstances + 6; ++i)
        AddAt(10.0f, static_cast<float>(i));
    FillBuildingInstanceBuffers(kType);
    const BuildingTypeResources& r = g_BuildingTypes[kType];
    EXPECT_EQ(r.highCount, kMaxHighBuildingInstances);
    EXPECT_EQ(r.lowCount, 0);
    EXPECT_EQ(r.shadowCount, kMaxHighBuildingInstances + 6);
    EXPECT_EQ(Page(r.highPage, kMaxHighBuildingInstances).back().x, static_cast<float>(kMaxHighBuildingInstances - 1));
    EXPECT_EQ(g_BuildingMarkers[kMaxHighBuildingInstances].inHighSet, 0);
}

TEST_F(GPUBuildingsTest, MarkersAreClampedToTheWorldAndStopAtTheTable)
{
    // Coordinates beyond ±25600 are clamped: 30000 becomes 25600 and -40000 becomes -25600.
    AddBuildingMarker(0.0f, kType, 30000.0f, -40000.0f);
    EXPECT_EQ(g_BuildingMarkers[0].x, 25600.0f);
    EXPECT_EQ(g_BuildingMarkers[0].z, -25600.0f);
    // With the table full, a further marker is dropped and the count stays at the bound.
    g_BuildingMarkerCount = kMaxBuildingMarkers;
    AddBuildingMarker(0.0f, kType, 0.0f, 0.0f);
    EXPECT_EQ(g_BuildingMarkerCount, kMaxBuildingMarkers);
}

TEST_F(GPUBuildingsTest, EveryTenthCallRefreshesEveryDistanceOnce)
{
    for (int i = 0; i < 20; ++i)
        AddAt(-1.0f, static_cast<float>(i * 10));
    for (int call = 0; call < 10; ++call)
        UpdateGPUBuildings(D3DXVECTOR3(0.0f, 500.0f, 0.0f), 0.0);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(g_BuildingMarkers[i].distance, static_cast<float>(i * 10)) << i;
}

TEST_F(GPUBuildingsTest, ChangedGroundPutsEveryBuildingBackUprightAtTheNextRefill)
{
    AddAt(10.0f, 100.0f);
    AddAt(5000.0f, 200.0f);
    for (int i = 0; i < 2; ++i)
    {
        // Both markers are tilted and raised, so a reset is visible in y and in instanceVector.
        g_BuildingMarkers[i].y = 1600.0f;
        g_BuildingMarkers[i].instanceVector = D3DXVECTOR3(0.3f, 0.9f, 0.0f);
    }
    const BuildingTypeResources& r = g_BuildingTypes[kType];
    const D3DXVECTOR3 eye(0.0f, 1600.0f, 0.0f);
    const double start = 1.0e12;   // past any refill an earlier test made

    // The first update refills the pages from the markers as they stand, so the high page still
    // shows y = 1600.
    UpdateGPUBuildings(eye, start);   // nothing changed: the pages carry the markers as they are
    ASSERT_EQ(r.highCount, 1);
    EXPECT_EQ(Page(r.highPage, 1)[0].y, 1600.0f);

    g_BuildingsChanged = true;
    // 100 later is not yet due for a refill: the changed flag stays set and the markers are
    // untouched.
    UpdateGPUBuildings(eye, start + 100.0);   // not due yet: nothing reset
    EXPECT_EQ(g_BuildingMarkers[0].y, 1600.0f);
    EXPECT_TRUE(g_BuildingsChanged);

    // At 1000 later the refill is due. It clears the flag, puts each marker back at 1523.5 with
    // upward vector (0, 1, 0), and writes those values into the shadow page.
    UpdateGPUBuildings(eye, start + 1000.0);
    EXPECT_FALSE(g_BuildingsChanged);
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(g_BuildingMarkers[i].y, 1523.5f) << i;
        EXPECT_EQ(g_BuildingMarkers[i].instanceVector, D3DXVECTOR3(0.0f, 1.0f, 0.0f)) << i;
    }
    ASSERT_EQ(r.shadowCount, 2);
    for (const BuildingInstance& b : Page(r.shadowPage, 2))
    {
        EXPECT_EQ(b.y, 1523.5f);
        EXPECT_EQ(b.instanceVector[0], 0.0f);
        EXPECT_EQ(b.instanceVector[1], 1.0f);
    }
}

namespace
{
    // The building effect on the recording backend, type 0 a 40 x 60 x 40
    // block (two triangles spanning its corners) with full pages.
    class GPUBuildingsDrawTest : public LoggedRootTest
    {
    protected:
        void SetUp() override
        {
            LoggedRootTest::SetUp();
            ASSERT_TRUE(m_Device.Create(EGraphicsBackend::kRecording)) << m_Device.Error();
            WriteShippedShaders(m_Root, { "Common.fxh", "FogOfWar.fxh", "GPUBuildings.shader" });
            g_Engine.m_D3D.m_pDevice = m_Device.Device();
            InitGPUBuildings();
            if (g_pBuildingEffect == nullptr)
                ASSERT_EQ(D3DXCreateEffectFromFile(m_Device.Device(), "data\\shaders\\GPUBuildings.shader", nullptr,
                                                   nullptr, 0, nullptr, &g_pBuildingEffect, nullptr),
                          S_OK)
                    << Log();
            BuildingTypeResources& r = g_BuildingTypes[0];
            // Two triangles whose vertices span (-20, 0, -20) to (20, 60, 20), so the mesh covers
            // the same extent as the 40 x 60 x 40 block. The high mesh and the low mesh are
            // identical.
            const std::vector<InstancedModelVertex> block = {
                { { -20, 0, -20 }, {}, { 0, 1, 0 }, { 1, 1, 1, 1 } }, { { 20, 60, -20 }, {}, { 0, 1, 0 }, { 1, 1, 1, 1 } },
                { { 20, 0, 20 }, {}, { 0, 1, 0 }, { 1, 1, 1, 1 } },   { { -20, 60, 20 }, {}, { 0, 1, 0 }, { 1, 1, 1, 1 } },
                { { 20, 0, 20 }, {}, { 0, 1, 0 }, { 1, 1, 1, 1 } },   { { -20, 0, -20 }, {}, { 0, 1, 0 }, { 1, 1, 1, 1 } },
            };
            bool indexFailure = false;
            const uint32_t bytes = kMaxBuildingMarkers * kBuildingInstanceBytes;
            ASSERT_TRUE(CreateInstancedModelMesh(m_Device.Device(), block, &r.high, &indexFailure));
            ASSERT_TRUE(CreateInstancedModelMesh(m_Device.Device(), block, &r.low, &indexFailure));
            r.lowPage = CreateInstancePage(m_Device.Device(), bytes);
            r.highPage = CreateInstancePage(m_Device.Device(), bytes);
            r.shadowPage = CreateInstancePage(m_Device.Device(), bytes);
            ASSERT_TRUE(r.lowPage && r.highPage && r.shadowPage);
            g_BuildingMarkerCount = 0;
            // The test below overwrites the global light matrix, so it is saved here and restored
            // in TearDown.
            m_SavedGlobal = g_GlobalLightViewProjection;
        }

        void TearDown() override
        {
            ReleaseGPUBuildings();
            g_BuildingMarkerCount = 0;
            g_GlobalLightViewProjection = m_SavedGlobal;
            g_Engine.m_D3D.m_pDevice = nullptr;
            LoggedRootTest::TearDown();
        }

        CGraphicsTestDevice m_Device;
        D3DXMATRIX          m_SavedGlobal;
    };
}

TEST_F(GPUBuildingsDrawTest, EachPassSendsOnlyTheBuildingsInsideItsOwnFrustum)
{
    // The camera stands at the origin looking north (60 degrees wide, far
    // plane 5000); the global shadow map sees a 400-unit square round
    // (0, -1000) from above. The side markers stand 10 units outside the
    // view's left edge and 40 outside it: a block's corners reach 28 units.
    const float edge = tanf(3.14159265f / 6.0f) * 1000.0f;
    struct Marker { float x, z; };
    const Marker kMarkers[] = {
        { 0.0f, 1000.0f },                      // ahead
        { 0.0f, -1000.0f },                     // behind, under the shadow map
        { -edge - 10.0f / cosf(3.14159265f / 6.0f), 1000.0f },   // its corner reaches into the view
        { -edge - 40.0f / cosf(3.14159265f / 6.0f), 1000.0f },   // wholly beside the view
        { 0.0f, 6000.0f },                      // beyond the far plane
    };
    for (const Marker& m : kMarkers)
        AddBuildingMarker(0.0f, 0, m.x, m.z);
    for (int i = 0; i < g_BuildingMarkerCount; ++i)
        g_BuildingMarkers[i].distance = 5000.0f;   // all low
    FillBuildingInstanceBuffers(0);
    ASSERT_EQ(g_BuildingTypes[0].lowCount, 5);

    LookFromEyeAt(D3DXVECTOR3(0.0f, 1600.0f, 0.0f), D3DXVECTOR3(0.0f, 1600.0f, 1.0f));
    D3DXMATRIX lightView, lightProjection;
    // The light looks straight down, so north serves as its up vector. The orthographic box is 400
    // x 400 units, with depth from 1 to 3000, centred on (0, -1000).
    const D3DXVECTOR3 lightEye(0.0f, 3000.0f, -1000.0f), lightAt(0.0f, 1523.5f, -1000.0f), north(0.0f, 0.0f, 1.0f);
    D3DXMatrixLookAtLH(&lightView, &lightEye, &lightAt, &north);
    D3DXMatrixOrthoLH(&lightProjection, 400.0f, 400.0f, 1.0f, 3000.0f);
    g_GlobalLightViewProjection = lightView * lightProjection;

    BuildingPass world, shadow;
    shadow.shadow = true;
    struct Case { const char* what; BuildingPass pass; int instances; };
    // The world pass should draw only the marker ahead and the one whose corner reaches in. The
    // shadow pass should draw only the marker behind the camera, the one under the light's square.
    const Case kCases[] = {
        { "world", world, 2 },
        { "global shadow", shadow, 1 },
    };
    CGraphicsJournal& journal = *m_Device.Journal();
    for (const Case& c : kCases)
    {
        journal.Clear();
        RenderLowBuildings(c.pass);
        EXPECT_EQ(journal.Count("DrawIndexedPrimitive"), 1) << c.what;
        // The instance count goes to the device as the stream 0 frequency, combined with
        // D3DSTREAMSOURCE_INDEXEDDATA.
        EXPECT_EQ(journal.Count("SetStreamSourceFreq", { 0, D3DSTREAMSOURCE_INDEXEDDATA | c.instances }), 1) << c.what;
    }
    std::vector<BuildingInstance> sent(2);
    void* data = nullptr;
    ASSERT_EQ(g_BuildingTypes[0].shadowPage->Lock(0, 0, &data, D3DLOCK_READONLY), S_OK);
    // Only the first instance is copied; it is the single building the shadow pass sent.
    memcpy(sent.data(), data, sizeof(BuildingInstance));
    g_BuildingTypes[0].shadowPage->Unlock();
    EXPECT_EQ(sent[0].z, -1000.0f);   // the shadow map got the building behind the camera

    // From z = 20000 looking north, every marker (the farthest at z = 6000) is behind the camera.
    LookFromEyeAt(D3DXVECTOR3(0.0f, 1600.0f, 20000.0f), D3DXVECTOR3(0.0f, 1600.0f, 20001.0f));
    journal.Clear();
    RenderLowBuildings(world);   // every building behind the camera: nothing drawn
    EXPECT_EQ(journal.Count("DrawIndexedPrimitive"), 0);
}
