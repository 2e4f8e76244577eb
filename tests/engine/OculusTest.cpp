// Headset support over the headset layer: the render set-up after a device
// is made logs what the headset really did, and stops where it refused.
#include "engine/Console.h"
#include "engine/ConsoleVariables.h"
#include "engine/GameEngine.h"
#include "engine/Oculus.h"
#include "platform/headset/Headset.h"
#include "render/Camera.h"
#include "tests/support/EngineDevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
    // Counts console lines that contain text anywhere, so a short text such as "successfully"
    // matches every line with that word.
    int CountLines(const char* text)
    {
        int count = 0;
        for (const auto& line : g_Console.m_Lines)
            count += strstr(line, text) != nullptr;
        return count;
    }

    // The engine's device on the recording backend and a second-generation
    // fake headset, opened the way start-up opens it.
    class HeadsetRendering : public testing::Test
    {
    protected:
        // A failed ASSERT here ends SetUp, and the test body does not run. The fake headset is
        // made the backend, and the dk2 variable is set to 1 for detection.
        void SetUp() override
        {
            ASSERT_NE(m_Device.Device(), nullptr);
            m_SavedDk2 = gv_use_oculus_vr_dk2;
            m_SavedDistortion = gv_oculus_do_custom_distortion;
            m_SavedFov = gv_fov;
            m_SavedFirstPerson = g_bFirstPersonCamera;
            m_SavedWindowed = g_bWindowed;
            m_SavedEngineWindowed = g_Engine.m_Windowed;
            hmd::SetBackend(&m_Headset);
            gv_use_oculus_vr_dk2 = 1.0f;
        }
        void TearDown() override
        {
            // The headset is shut down while the fake backend is still installed; the backend is
            // cleared only after that.
            ShutdownOculus();
            hmd::SetBackend(nullptr);
            gv_use_oculus_vr_dk2 = m_SavedDk2;
            gv_oculus_do_custom_distortion = m_SavedDistortion;
            gv_fov = m_SavedFov;
            g_bFirstPersonCamera = m_SavedFirstPerson;
            g_bWindowed = m_SavedWindowed;
            g_Engine.m_Windowed = m_SavedEngineWindowed;
        }
        // The headset is detected and opened first. The eye texture is then released and the
        // console cleared, so the counts and the texture check see only what
        // ConfigureOculusRendering did.
        void Configure()
        {
            DetectOculusHeadset();
            ASSERT_TRUE(IsOculusHmdOpen());
            ReleaseOculusEyeTexture();
            g_Console.Clear();
            ConfigureOculusRendering();
        }

        CEngineDevice      m_Device;
        hmd::CFakeHeadset  m_Headset;
        float              m_SavedDk2 = 0.0f, m_SavedDistortion = 0.0f, m_SavedFov = 0.0f;
        uint8_t            m_SavedFirstPerson = 0, m_SavedWindowed = 0;
        bool               m_SavedEngineWindowed = false;
    };
}

TEST_F(HeadsetRendering, AHeadsetThatTakesEveryStepIsSetUpAndSaysSo)
{
    Configure();
    // 2364 is the two eyes' widths, 1182 each, side by side at the recommended height of 1461.
    EXPECT_EQ(CountLines("Oculus Recommended texture sizes (1182 1461), (1182, 1461) Total Render Target = (2364 1461)"),
              1);
    EXPECT_EQ(CountLines("ovrHmd_ConfigureRendering() - Initialized OculusVR Direct3D render settings successfully!"), 1);
    EXPECT_EQ(CountLines("CreateTexture() for Oculus Rift VR sucessfully (1920, 1080)!"), 1);
    EXPECT_EQ(CountLines("ovrHmd_AttachToWindow() - Attached OculusVR to window successfully!"), 1);
    EXPECT_EQ(CountLines("Oculus Init FINISHED!"), 1);
    EXPECT_EQ(m_Headset.m_ConfiguredSize[0], 1920);
    EXPECT_EQ(m_Headset.m_ConfiguredSize[1], 1080);
    EXPECT_EQ(m_Headset.m_AttachedWindow, static_cast<const void*>(g_Engine.m_hWnd));
    EXPECT_NE(g_pOculusEyeTexture, nullptr);
    // The second eye's viewport starts at 960, half of the 1920 width that was configured.
    EXPECT_EQ(g_OculusEyeViewports[1].x, 960);
}

// Each step the headset refuses is logged as refused, no later step claims
// to have run, and nothing the refused step would have made is there.
TEST_F(HeadsetRendering, EachRefusedStepIsLoggedAndEndsTheSetUp)
{
    struct Case
    {
        const char* what;
        bool        sizes, rendering, attach;
        float       customDistortion;
        const char* logged;
        const char* absent;
        bool        eyeTexture, finished;
    };
    // Traced: with no recommended sizes, the texture is still made and set-up finishes. A refused
    // rendering step leaves no "successfully" line, no texture and no finish. A refused window
    // keeps the texture but does not finish. With the game's own distortion, the rendering step is
    // skipped and no texture is made, but set-up still finishes.
    const Case kCases[] = {
        { "no recommended sizes", false, true, true, 0.0f, "Oculus - the headset recommends no texture sizes",
          "Oculus Recommended texture sizes", true, true },
        { "rendering refused", true, false, true, 0.0f, "ERROR! ovrHmd_ConfigureRendering() - Oculus VR Init FAILED!",
          "successfully", false, false },
        { "window refused", true, true, false, 0.0f, "ERROR! ovrHmd_AttachToWindow() - Oculus VR Init FAILED!",
          "Attached OculusVR to window", true, false },
        { "the game's own distortion", true, true, true, 1.0f,
          "Oculus - no distortion meshes: the client distortion is not configured",
          "ovrHmd_ConfigureRendering() - Initialized", false, true },
    };
    for (const Case& c : kCases)
    {
        m_Headset.m_GivesRecommendedSizes = c.sizes;
        m_Headset.m_RenderingWorks = c.rendering;
        m_Headset.m_AttachWorks = c.attach;
        // Zeroing the sizes keeps the previous case's values from passing for this one.
        m_Headset.m_ConfiguredSize[0] = m_Headset.m_ConfiguredSize[1] = 0;
        gv_oculus_do_custom_distortion = c.customDistortion;
        Configure();
        EXPECT_EQ(CountLines(c.logged), 1) << c.what;
        EXPECT_EQ(CountLines(c.absent), 0) << c.what;
        EXPECT_EQ(g_pOculusEyeTexture != nullptr, c.eyeTexture) << c.what;
        EXPECT_EQ(CountLines("Oculus Init FINISHED!"), c.finished ? 1 : 0) << c.what;
        // Shutting down after each case lets the next Configure detect and open the headset
        // afresh.
        ShutdownOculus();
    }
}

// With no headset nothing is set up and nothing claims to be.
TEST_F(HeadsetRendering, NoHeadsetConfiguresNothing)
{
    // With the backend cleared before detection, there is no headset to find.
    hmd::SetBackend(nullptr);
    g_Console.Clear();
    DetectOculusHeadset();
    ConfigureOculusRendering();
    EXPECT_EQ(CountLines("Error! No Oculus VR HMD Detected!"), 1);
    EXPECT_EQ(CountLines("Oculus Init"), 0);
    EXPECT_EQ(CountLines("successfully"), 0);
    EXPECT_EQ(g_pOculusEyeTexture, nullptr);
}
