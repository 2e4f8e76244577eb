// The water's resources and its reflection pass on the recording backend:
// every target and surface made is released again, a second creation
// releases the first, and the reflection pass draws the mirrored world into
// the reflection target with the water's depth surface and puts the frame's
// target, depth and view back, mirroring the ground above the mirror's plane
// only.
#include "terrain/Water.h"

#include "engine/ConsoleVariables.h"
#include "engine/GameEngine.h"
#include "terrain/Terrain.h"
#include "terrain/TerrainFrame.h"
#include "tests/platform/d3d9/GraphicsTestDevice.h"
#include "tests/support/HarnessClock.h"
#include "tests/support/LoggedRootTest.h"
#include "tests/support/ShippedFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    // What the reflection service saw on its calls: how many there were, and the target, depth
    // surface and view bound during a call. The Get calls add references to the surfaces, and
    // TearDown releases them.
    struct SeenInReflection
    {
        int               calls = 0;
        IDirect3DSurface9* target = nullptr;
        IDirect3DSurface9* depth = nullptr;
        D3DXMATRIX        view;
    };
    SeenInReflection s_Seen;

    class WaterResourcesTest : public LoggedRootTest
    {
    protected:
        void SetUp() override
        {
            LoggedRootTest::SetUp();
            ASSERT_TRUE(m_Device.Create(EGraphicsBackend::kRecording)) << m_Device.Error();
            m_SavedDevice = g_Engine.m_D3D.m_pDevice;
            g_Engine.m_D3D.m_pDevice = m_Device.Device();
            m_SavedServices = g_WaterReflectionServices;
            s_Seen = SeenInReflection{};
            // The first service records the bound state. The third, the ground wetness, returns 1
            // so the pass runs; the other two are left empty.
            g_WaterReflectionServices = { [] {
                                             IDirect3DDevice9* device = g_Engine.m_D3D.m_pDevice;
                                             ++s_Seen.calls;
                                             device->GetRenderTarget(0, &s_Seen.target);
                                             device->GetDepthStencilSurface(&s_Seen.depth);
                                             s_Seen.view = g_matView;
                                         },
                                          nullptr, [] { return 1.0f; }, nullptr };
        }

        void TearDown() override
        {
            // Releases the references that the recording service took with GetRenderTarget and
            // GetDepthStencilSurface.
            for (IDirect3DSurface9* surface : { s_Seen.target, s_Seen.depth })
                if (surface != nullptr)
                    surface->Release();
            ReleaseWaterResources();
            g_WaterReflectionServices = m_SavedServices;
            g_Engine.m_D3D.m_pDevice = m_SavedDevice;
            LoggedRootTest::TearDown();
        }

        // Holds a reference to every resource the water made.
        std::vector<IUnknown*> HoldCreated()
        {
            // Collects every non-null texture slot and the depth surface, then adds a reference to
            // each. The objects stay valid after the water releases them, so their counts can
            // still be checked.
            std::vector<IUnknown*> held;
            for (IDirect3DTexture9* texture : g_WaterTextures)
                if (texture != nullptr)
                    held.push_back(texture);
            if (g_pWaterDepthSurface != nullptr)
                held.push_back(g_pWaterDepthSurface);
            for (IUnknown* object : held)
                object->AddRef();
            return held;
        }

        // True when the water kept no reference of its own.
        static bool AllReleasedByWater(const std::vector<IUnknown*>& held)
        {
            // Release is called before the &&, so every object is released even after an earlier
            // one failed the check. The result is true only when each count reaches 0.
            bool released = true;
            for (IUnknown* object : held)
                released = object->Release() == 0 && released;
            return released;
        }

        CGraphicsTestDevice m_Device;
        IDirect3DDevice9*   m_SavedDevice = nullptr;
        WaterReflectionServices m_SavedServices = {};
    };
}

TEST_F(WaterResourcesTest, EveryResourceMadeIsReleasedAndTheSlotsEmptied)
{
    // A scale other than 1, so the test can see ReleaseWaterResources reset every scale to 1.
    g_WaterTextureScales[2] = 4.0f;
    CreateWaterResources();
    ASSERT_NE(g_WaterTextures[kWaterReflectionTarget], nullptr);
    ASSERT_NE(g_WaterTextures[kWaterRefractionTarget], nullptr);
    ASSERT_NE(g_pWaterDepthSurface, nullptr);
    D3DSURFACE_DESC desc = {};
    g_WaterTextures[kWaterReflectionTarget]->GetLevelDesc(0, &desc);
    // The reflection target is 512 by 512.
    EXPECT_EQ(desc.Width, 512u);
    EXPECT_EQ(desc.Height, 512u);
    const std::vector<IUnknown*> held = HoldCreated();
    ReleaseWaterResources();
    EXPECT_TRUE(AllReleasedByWater(held));
    for (IDirect3DTexture9* texture : g_WaterTextures)
        EXPECT_EQ(texture, nullptr);
    EXPECT_EQ(g_pWaterDepthSurface, nullptr);
    for (float scale : g_WaterTextureScales)
        EXPECT_EQ(scale, 1.0f);
}

TEST_F(WaterResourcesTest, CreatingAgainReleasesTheFirstSet)
{
    CreateWaterResources();
    const std::vector<IUnknown*> first = HoldCreated();
    // The second creation must drop the whole first set. Each held object falling to a count of 0
    // shows it did.
    CreateWaterResources();
    EXPECT_TRUE(AllReleasedByWater(first));
    EXPECT_NE(g_WaterTextures[kWaterReflectionTarget], nullptr);
}

TEST_F(WaterResourcesTest, WithoutADeviceNothingIsMadeAndTheFailureIsLogged)
{
    // Without a device, no target is made and the planar reflection failure is logged.
    g_Engine.m_D3D.m_pDevice = nullptr;
    CreateWaterResources();
    EXPECT_EQ(g_WaterTextures[kWaterReflectionTarget], nullptr);
    EXPECT_NE(Log().find("FAILED to create planar reflection texture!"), std::string::npos) << Log();
}

TEST_F(WaterResourcesTest, TheReflectionDrawsTheMirroredWorldIntoItsTarget)
{
    CreateWaterResources();
    IDirect3DDevice9* device = m_Device.Device();
    IDirect3DSurface9 *frameTarget = nullptr, *frameDepth = nullptr, *reflection = nullptr;
    device->GetRenderTarget(0, &frameTarget);
    device->GetDepthStencilSurface(&frameDepth);
    g_WaterTextures[kWaterReflectionTarget]->GetSurfaceLevel(0, &reflection);
    // An identity view makes the restore check exact, since memcmp compares every bit.
    D3DXMatrixIdentity(&g_matView);
    GenerateWaterReflectionTexture();
    ASSERT_EQ(s_Seen.calls, 1);
    // During the draw, the reflection texture's level 0 is bound along with the water's own depth
    // surface.
    EXPECT_EQ(s_Seen.target, reflection);
    EXPECT_EQ(s_Seen.depth, g_pWaterDepthSurface);
    // A point 10 above the water plane is seen 10 below it.
    D3DXVECTOR3 above(5.0f, GetWaterShaderHeight() + 10.0f, -3.0f), seen;
    D3DXVec3TransformCoord(&seen, &above, &s_Seen.view);
    EXPECT_NEAR(seen.y, GetWaterShaderHeight() - 10.0f, 1e-3f);
    EXPECT_NEAR(seen.x, 5.0f, 1e-4f);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    EXPECT_EQ(memcmp(&g_matView, &identity, sizeof identity), 0) << "the frame's view is put back";
    IDirect3DSurface9 *afterTarget = nullptr, *afterDepth = nullptr;
    device->GetRenderTarget(0, &afterTarget);
    device->GetDepthStencilSurface(&afterDepth);
    // Both the frame's target and its depth surface are bound again afterwards.
    EXPECT_EQ(afterTarget, frameTarget);
    EXPECT_EQ(afterDepth, frameDepth);
    for (IDirect3DSurface9* surface : { frameTarget, frameDepth, reflection, afterTarget, afterDepth })
        if (surface != nullptr)
            surface->Release();
}

// The ground is mirrored only above the mirror's plane (the water's shader
// height), not above the water's clip height, which the frame's other
// terrain passes keep.
TEST_F(WaterResourcesTest, OnlyTheGroundAboveTheMirrorsPlaneIsMirrored)
{
    // These shaders are written so the terrain can initialise on the recording device.
    WriteShippedShaders(m_Root, { "Common.fxh", "FogOfWar.fxh", "GPUTerrain.shader",
                                  "GPUProceduralVirtualTextures.shader" });
    ASSERT_EQ(g_Terrain.Initialize(m_Device.Device()), S_OK) << Log();
    CreateWaterResources();
    const float savedClip = g_TerrainFrameInputs.waterClipHeight;
    // A clip height unlike the shader height, so the journal can tell the two apart.
    g_TerrainFrameInputs.waterClipHeight = 1056.5f;
    CGraphicsJournal& j = *m_Device.Journal();
    j.Clear();
    GenerateWaterReflectionTexture();
    g_TerrainFrameInputs.waterClipHeight = savedClip;
    // The effect must first get the mirror plane, then the clip side 1, and only after that the
    // clip height 1056.5 again. The search for the restored value starts from the side's entry.
    const int plane = j.Find("EffectSet:fWaterClipHeight", { JournalFloat(GetWaterShaderHeight()) });
    const int above = j.Find("EffectSet:fWaterClipSide", { JournalFloat(1.0f) });
    const int back = j.Find("EffectSet:fWaterClipHeight", { JournalFloat(1056.5f) }, above);
    // The terrain's device resources are released before the expectation, whatever it finds.
    g_Terrain.OnDestroyDevice();
    EXPECT_TRUE(CGraphicsTestDevice::InOrder({ plane, above, back })) << j.Dump();
}

// The pass runs only while the ground is wet; once it dries the water stops
// reading the targets the last wet frame left.
TEST_F(WaterResourcesTest, OnDryGroundTheReflectionIsNotDrawnNorRead)
{
    CreateWaterResources();
    GenerateWaterReflectionTexture();
    ASSERT_EQ(s_Seen.calls, 1);
    EXPECT_TRUE(g_bWaterTargetsDrawn);
    // Wetness 0 skips the pass without calling the draw service and clears the drawn flag, so the
    // water stops reading the targets.
    g_WaterReflectionServices.m_pfnGroundWetness = [] { return 0.0f; };
    GenerateWaterReflectionTexture();
    EXPECT_EQ(s_Seen.calls, 1);
    EXPECT_FALSE(g_bWaterTargetsDrawn);
    // An empty wetness service counts as dry.
    g_WaterReflectionServices.m_pfnGroundWetness = nullptr;
    GenerateWaterReflectionTexture();
    EXPECT_EQ(s_Seen.calls, 1) << "no weather reads as dry ground";
}

TEST_F(WaterResourcesTest, BeforeItsTargetExistsTheReflectionDrawsNothing)
{
    // Without CreateWaterResources there is no target, so the draw service is never called.
    GenerateWaterReflectionTexture();
    EXPECT_EQ(s_Seen.calls, 0);
}

TEST_F(WaterResourcesTest, TheClearColourGreysTowardsTheStorm)
{
    struct Case { float rain, snow, red; };
    // The base colour has red 1. Full rain takes the red to 128/255, and a quarter of rain with
    // half snow takes it to 191/255. The tolerance below is half of one 8-bit step.
    const Case cases[] = { { 0.0f, 0.0f, 1.0f }, { 1.0f, 0.0f, 128.0f / 255.0f }, { 0.25f, 0.5f, 191.0f / 255.0f } };
    for (const Case& c : cases)
    {
        const D3DXCOLOR colour = WaterReflectionClearColour(D3DXCOLOR(1.0f, 0.0f, 0.5f, 1.0f), c.rain, c.snow);
        EXPECT_NEAR(colour.r, c.red, 0.5f / 255.0f) << c.rain << " " << c.snow;
    }
}

TEST_F(WaterResourcesTest, TheCubeIsDrawnAtMostEvery33MsAndReleasedAtZero)
{
    // The cube's throttle reads this clock, which stands at 1000 ms.
    CHarnessClock clock(1000.0);   // a slow first update must not let the second through
    const float saved = gv_sphere_reflection_test;
    gv_sphere_reflection_test = 1.0f;
    CGraphicsJournal* journal = m_Device.Journal();
    // Clears from before this test are excluded, so only the cube's own clears are counted.
    const int clearsBefore = journal->Count("Clear");
    RenderToEnvMap(false);
    RenderToEnvMap(false);   // the same instant: not drawn again
    EXPECT_EQ(journal->Count("CreateCubeTexture"), 1);
    // One cube is made, and its six faces are each cleared once, by the first call only.
    EXPECT_EQ(journal->Count("Clear") - clearsBefore, 6) << "one clear per face, once";
    ASSERT_NE(g_pDynamicCubeTexture, nullptr);
    IDirect3DCubeTexture9* cube = g_pDynamicCubeTexture;
    // An extra reference keeps the cube alive after it is released at 0. A final Release of 0 then
    // shows no reference was left.
    cube->AddRef();
    gv_sphere_reflection_test = 0.0f;
    RenderToEnvMap(false);
    EXPECT_EQ(g_pDynamicCubeTexture, nullptr);
    EXPECT_EQ(cube->Release(), 0u);
    // Restores the console variable saved at the start of the test.
    gv_sphere_reflection_test = saved;
}
