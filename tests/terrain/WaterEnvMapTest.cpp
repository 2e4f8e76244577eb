// The environment cube map and the occlusion surface on the recording
// backend: each face draws the roads and the entities into itself with the
// cube's own depth, centred on the reflection test entity while it stands;
// that entity is spawned once however often the cube runs, removed below 2,
// and never spawned online; the occlusion surface is made, cleared with one
// query per flagged cell, and released whole.
#include "terrain/Water.h"

#include "engine/ConsoleVariables.h"
#include "engine/GameEngine.h"
#include "tests/platform/d3d9/GraphicsTestDevice.h"
#include "tests/support/HarnessClock.h"
#include "tests/support/LoggedRootTest.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    // The world the cube's services report into. SetUp resets it to its defaults, so every count
    // and list starts empty in each test.
    struct CubeWorld
    {
        bool                           connected = false;
        // Counts the calls to Spawn. The tests use it to check that repeated cube runs spawn the
        // test entity only once.
        int                            spawns = 0;
        // The slots passed to the remove service, in call order. Removing an entity also clears
        // `standing`.
        std::vector<int32_t>           removed;
        // Whether the entity in slot 77 still stands. Position answers only while this is set, so
        // a test can clear it to stand for a world reset.
        bool                           standing = false;
        D3DXVECTOR3                    entityAt{ 0.0f, 0.0f, 0.0f };
        // One entry is added per DrawRoads call, or per entity-draw call for entityFaces, so one
        // cube run at one face each adds six.
        std::vector<IDirect3DSurface9*> roadTargets, entityFaces, roadDepths;
        std::vector<D3DXMATRIX>        roadViews;
        // The count the occlusion service reports, which RenderOcclusionQueries uses to decide how
        // many queries to issue.
        int32_t                        flaggedCells = 0;
    };
    CubeWorld s_World;

    // Records the target, depth surface and view bound when the roads are drawn. It releases the
    // references that the Get calls added, so the test never keeps the cube's surfaces alive; the
    // release-to-zero test depends on that. The stored pointers are compared only by identity.
    void DrawRoads()
    {
        IDirect3DDevice9* device = g_Engine.m_D3D.m_pDevice;
        IDirect3DSurface9 *target = nullptr, *depth = nullptr;
        device->GetRenderTarget(0, &target);
        device->GetDepthStencilSurface(&depth);
        s_World.roadTargets.push_back(target);
        s_World.roadDepths.push_back(depth);
        s_World.roadViews.push_back(g_matView);
        for (IDirect3DSurface9* surface : { target, depth })
            if (surface != nullptr)
                surface->Release();
    }

    // Always hands out slot 77, the one slot that Position accepts.
    int32_t Spawn(const D3DXVECTOR3& at)
    {
        ++s_World.spawns;
        s_World.standing = true;
        s_World.entityAt = at;
        return 77;
    }

    // Returns false for any other slot, or once the entity is gone, so the cube code sees the
    // entity as missing.
    bool Position(int32_t slot, D3DXVECTOR3* at)
    {
        if (slot != 77 || !s_World.standing)
            return false;
        *at = s_World.entityAt;
        return true;
    }

    // The initialisers follow the member order of WaterEnvMapServices: draw the roads, draw the
    // entities into a face, ask whether online, spawn, remove, and find the position.
    const WaterEnvMapServices kCubeServices = {
        &DrawRoads,
        [](IDirect3DSurface9* face) { s_World.entityFaces.push_back(face); },
        [] { return s_World.connected; },
        &Spawn,
        [](int32_t slot) {
            s_World.removed.push_back(slot);
            s_World.standing = false;
        },
        &Position,
    };

    class WaterEnvMapTest : public LoggedRootTest
    {
    protected:
        // Installs the recording device and the test services over the engine globals, saving each
        // one so TearDown can put it back.
        void SetUp() override
        {
            LoggedRootTest::SetUp();
            ASSERT_TRUE(m_Device.Create(EGraphicsBackend::kRecording)) << m_Device.Error();
            m_SavedDevice = g_Engine.m_D3D.m_pDevice;
            g_Engine.m_D3D.m_pDevice = m_Device.Device();
            m_SavedServices = g_WaterEnvMapServices;
            m_SavedOcclusion = g_WaterOcclusionServices;
            m_SavedVariable = gv_sphere_reflection_test;
            // The world is reset before the services that read it are installed.
            s_World = CubeWorld{};
            g_WaterEnvMapServices = kCubeServices;
            g_WaterOcclusionServices = { [] { return s_World.flaggedCells; } };
            // -1 marks that no test entity exists.
            g_ReflectionTestEntity = -1;
            // The view position holds the eye negated, so this puts the eye at (100, 1600, 300).
            g_Engine.m_vViewPosition = D3DXVECTOR3(-100.0f, -1600.0f, -300.0f);   // the eye at (100, 1600, 300)
        }

        void TearDown() override
        {
            // One run at 0 releases the cube and its depth surface, and removes any standing
            // entity, before the test's device goes away.
            gv_sphere_reflection_test = 0.0f;
            RenderToEnvMap(false);
            ReleaseOcclusionResources();
            g_ReflectionTestEntity = -1;
            gv_sphere_reflection_test = m_SavedVariable;
            g_WaterEnvMapServices = m_SavedServices;
            g_WaterOcclusionServices = m_SavedOcclusion;
            g_Engine.m_vViewPosition = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
            g_Engine.m_D3D.m_pDevice = m_SavedDevice;
            LoggedRootTest::TearDown();
        }

        // Runs the cube the given number of times, each a frame later.
        void RunCube(float variable, int runs)
        {
            gv_sphere_reflection_test = variable;
            for (int run = 0; run < runs; ++run)
            {
                RenderToEnvMap(false);
                // Moving the clock 40 ms after each run keeps every run past the cube's 33 ms
                // throttle, so each one draws all six faces.
                m_Clock.m_Now += 40.0;
            }
        }

        // The six level-0 face surfaces, in D3DCUBEMAP_FACES order. Each is released at once,
        // leaving the cube as its only owner; the pointers serve only for identity comparison.
        static std::vector<IDirect3DSurface9*> CubeFaces()
        {
            std::vector<IDirect3DSurface9*> faces;
            for (int face = 0; face < 6; ++face)
            {
                IDirect3DSurface9* surface = nullptr;
                g_pDynamicCubeTexture->GetCubeMapSurface(static_cast<D3DCUBEMAP_FACES>(face), 0, &surface);
                faces.push_back(surface);
                surface->Release();
            }
            return faces;
        }

        CGraphicsTestDevice    m_Device;
        // The harness clock starts at 1000 ms.
        CHarnessClock          m_Clock{ 1000.0 };
        IDirect3DDevice9*      m_SavedDevice = nullptr;
        WaterEnvMapServices    m_SavedServices = {};
        WaterOcclusionServices m_SavedOcclusion = {};
        float                  m_SavedVariable = 0.0f;
    };
}

TEST_F(WaterEnvMapTest, EachFaceDrawsTheRoadsAndEntitiesIntoItselfWithTheCubesDepth)
{
    // A single run at 1 draws the cube without spawning the test entity.
    RunCube(1.0f, 1);
    ASSERT_NE(g_pDynamicCubeTexture, nullptr);
    ASSERT_NE(g_pCubeDepthSurface, nullptr);
    const std::vector<IDirect3DSurface9*> faces = CubeFaces();
    // Each face is drawn exactly once, in face order, for both the roads and the entities.
    EXPECT_EQ(s_World.roadTargets, faces);
    EXPECT_EQ(s_World.entityFaces, faces);
    for (IDirect3DSurface9* depth : s_World.roadDepths)
        EXPECT_EQ(depth, g_pCubeDepthSurface);
    D3DSURFACE_DESC desc = {};
    g_pCubeDepthSurface->GetDesc(&desc);
    // The depth surface is 128 wide in D16 format.
    EXPECT_EQ(desc.Width, 128u);
    EXPECT_EQ(desc.Format, D3DFMT_D16);
    // Centred on the eye: the eye is the origin of every face's view.
    ASSERT_EQ(s_World.roadViews.size(), 6u);
    for (int face = 0; face < 6; ++face)
    {
        D3DXVECTOR3 seen;
        const D3DXVECTOR3 eye(100.0f, 1600.0f, 300.0f);
        // Transforming the eye by each face's view lands it within 0.01 of the origin.
        D3DXVec3TransformCoord(&seen, &eye, &s_World.roadViews[face]);
        EXPECT_LT(D3DXVec3Length(&seen), 1e-2f) << face;
    }
    EXPECT_EQ(s_World.spawns, 0) << "below 2 no test entity";
}

TEST_F(WaterEnvMapTest, TheTestEntityIsSpawnedOnceAndTheCubeCentredOnIt)
{
    // Five runs at 2 must still spawn only once, because the second and later runs find the entity
    // through Position.
    RunCube(2.0f, 5);
    EXPECT_EQ(s_World.spawns, 1);
    EXPECT_EQ(g_ReflectionTestEntity, 77);
    // The entity keeps the eye's x of 100 and stands at 1536, which is 64 below the eye's 1600.
    EXPECT_FLOAT_EQ(s_World.entityAt.y, 1536.0f);
    EXPECT_FLOAT_EQ(s_World.entityAt.x, 100.0f);
    ASSERT_FALSE(s_World.roadViews.empty());
    D3DXVECTOR3 seen;
    // With the entity standing, the last face's view carries the entity's position to the origin
    // instead of the eye's.
    D3DXVec3TransformCoord(&seen, &s_World.entityAt, &s_World.roadViews.back());
    EXPECT_LT(D3DXVec3Length(&seen), 1e-2f);

    // Gone from its slot (a world reset): forgotten, and one new one.
    s_World.standing = false;
    // A value of 3 is still at or above 2. Position now fails, so the cube spawns a second entity.
    RunCube(3.0f, 3);
    EXPECT_EQ(s_World.spawns, 2);

    // Below 2 it is removed once and not spawned again.
    RunCube(1.0f, 3);
    // Dropping below 2 removes slot 77 once. The later runs find nothing to remove and spawn
    // nothing.
    EXPECT_EQ(s_World.removed, std::vector<int32_t>{ 77 });
    EXPECT_EQ(g_ReflectionTestEntity, -1);
    EXPECT_EQ(s_World.spawns, 2);
}

TEST_F(WaterEnvMapTest, OnlineNoTestEntityIsSpawned)
{
    s_World.connected = true;
    RunCube(2.0f, 3);
    EXPECT_EQ(s_World.spawns, 0);
    EXPECT_EQ(g_ReflectionTestEntity, -1);
    // Three runs of six faces give 18 road draws even though nothing is spawned.
    EXPECT_EQ(s_World.roadTargets.size(), 18u) << "the cube is still drawn";
}

TEST_F(WaterEnvMapTest, TheCubeAndItsDepthAreReleasedAtZero)
{
    RunCube(1.0f, 1);
    ASSERT_NE(g_pDynamicCubeTexture, nullptr);
    // Extra references keep both objects alive past RenderToEnvMap. A final Release that returns 0
    // then shows the cube code dropped every reference it held.
    IUnknown* made[2] = { g_pDynamicCubeTexture, g_pCubeDepthSurface };
    for (IUnknown* object : made)
        object->AddRef();
    RunCube(0.0f, 1);
    EXPECT_EQ(g_pDynamicCubeTexture, nullptr);
    EXPECT_EQ(g_pCubeDepthSurface, nullptr);
    for (IUnknown* object : made)
        EXPECT_EQ(object->Release(), 0u);
}

TEST_F(WaterEnvMapTest, TheOcclusionSurfaceIsClearedWithAQueryPerFlaggedCellAndReleasedWhole)
{
    // Makes the 320 by 240 occlusion target.
    ASSERT_EQ(CreateOcclusionRenderSurface(), S_OK);
    ASSERT_NE(g_pOcclusionSurface, nullptr);
    D3DSURFACE_DESC desc = {};
    g_pOcclusionSurface->GetDesc(&desc);
    EXPECT_EQ(desc.Width, 320u);
    EXPECT_EQ(desc.Height, 240u);
    CGraphicsJournal& journal = *m_Device.Journal();
    journal.Clear();
    s_World.flaggedCells = 3;
    RenderOcclusionQueries();
    // Exactly one clear of the target and depth with this colour.
    EXPECT_EQ(journal.Count("Clear", { 0, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, int64_t(0xFFC8C8C8) }), 1)
        << journal.Dump();
    EXPECT_EQ(journal.Count("CreateQuery", { D3DQUERYTYPE_OCCLUSION }), 1);
    // Six Issue calls for three flagged cells: a begin and an end for each cell's occlusion query.
    EXPECT_EQ(journal.Count("Query::Issue"), 6);
    // The frame's render target is bound again only after the last query is issued.
    EXPECT_EQ(journal.FindLast("SetRenderTarget") > journal.FindLast("Query::Issue"), true) << "the frame's target back";

    // Extra references let the counts be checked after ReleaseOcclusionResources has run.
    IUnknown* made[3] = { g_pOcclusionTexture, g_pOcclusionSurface, g_pOcclusionDepthSurface };
    for (IUnknown* object : made)
        object->AddRef();
    ReleaseOcclusionResources();
    EXPECT_EQ(g_pOcclusionTexture, nullptr);
    // After the surface's own release, the count of 1 comes from the texture it belongs to, which
    // the test still holds.
    EXPECT_EQ(made[1]->Release(), 1u) << "the surface is the texture's level";
    EXPECT_EQ(made[2]->Release(), 0u);
    EXPECT_EQ(made[0]->Release(), 0u);
}

TEST_F(WaterEnvMapTest, WithoutADeviceTheOcclusionSurfaceFailsWithItsMessage)
{
    // With no device, creation fails with E_FAIL, leaves the texture null and logs the message
    // checked below.
    g_Engine.m_D3D.m_pDevice = nullptr;
    EXPECT_EQ(CreateOcclusionRenderSurface(), E_FAIL);
    EXPECT_EQ(g_pOcclusionTexture, nullptr);
    EXPECT_NE(Log().find("Error FAILED TO CREATE OCCLUSION RENDER TARGET"), std::string::npos) << Log();
}
