/*
 * Builds the HDR frame's world for a test and puts the process back afterwards. The constructor
 * writes the shipped shaders and, if asked, a generated sky cube into the temporary root, creates
 * the device, and then publishes it as both g_pD3DDevice and the engine's device. It also forces
 * display mode 0 to kSize square, saving what it replaced. The destructor releases the HDR
 * formats' resources, resets the frame's inputs, pass table and hooks, and restores the saved
 * values. Callers run CreateAndReset once, then RunFrame as often as they need.
 */
#include "tests/render/HDRTestFrame.h"
#include "tests/support/ShippedFiles.h"

#include "engine/ConsoleVariables.h"
#include "engine/Direct3D.h"
#include "engine/GameEngine.h"
#include "platform/d3d9/DdsFile.h"
#include "render/HDRFormats.h"
#include "render/HDRFrame.h"
#include "render/SkyCubeImage.h"
#include "render/SkyDome.h"


CHDRTestFrame::CHDRTestFrame(EGraphicsBackend backend, bool withSkyCube)
{
    // A shader the source tree does not yield, so that the text comes back empty, is skipped here
    // rather than failing construction.
    for (const char* name : { "HDR.shader", "skybox.shader", "Common.fxh" })
    {
        std::string text = ShippedShader(name);
        if (!text.empty())
            m_Root.WriteFile(std::string("data/shaders/") + name, text);
    }
    if (withSkyCube)
    {
        d3dx::DdsImage image;
        std::vector<uint8_t> bytes;
        // The sky cube is written only when both generating the image and encoding it as DDS
        // succeed.
        if (MakeSkyCubeImage(8, &image) && d3dx::EncodeDds(image, &bytes))
            m_Root.WriteFile("data/textures/blue_sky_clear.dds", std::string(bytes.begin(), bytes.end()));
    }
    // On failure m_Ready stays false and no global has been touched yet, which is why the
    // destructor restores the saved engine values only when m_Ready is set.
    if (!m_Test.Create(backend, kSize, kSize))
    {
        m_Error = m_Test.Error();
        return;
    }
    g_pD3DDevice = m_Test.Device();
    // Effects load through the engine's own device, the sky's among them.
    m_pSavedEngineDevice = g_Engine.m_D3D.m_pDevice;
    g_Engine.m_D3D.m_pDevice = m_Test.Device();
    m_SavedModeIndex = g_Engine.m_DisplayModeIndex;
    g_Engine.m_DisplayModeIndex = 0;
    m_SavedWidth = g_DisplayModes[0].width;
    m_SavedHeight = g_DisplayModes[0].height;
    g_DisplayModes[0].width = kSize;
    g_DisplayModes[0].height = kSize;
    InitWorldRenderDefaults();
    // Inputs, sky inputs and every pass hook start from defaults, so nothing a previous test
    // installed reaches this frame.
    g_HDRFrameInputs = HDRFrameInputs();
    g_SkyDomeInputs = SkyDomeInputs();
    for (HDRFramePassFunction& pass : g_HDRFramePasses)
        pass = nullptr;
    m_Ready = true;
}

CHDRTestFrame::~CHDRTestFrame()
{
    // Lost runs before destroy, the same order a device teardown takes.
    HDRFormatsOnLostDevice();
    HDRFormatsOnDestroyDevice();
    g_HDRCapsQueries = kDeviceHDRCapsQueries;
    g_HDRFrameInputs = HDRFrameInputs();
    g_HDRFinalPassTextures = HDRFinalPassTextures();
    g_pIsPointUnderWater = nullptr;
    for (HDRFramePassFunction& pass : g_HDRFramePasses)
        pass = nullptr;
    if (m_Ready)
    {
        g_Engine.m_DisplayModeIndex = m_SavedModeIndex;
        g_DisplayModes[0].width = m_SavedWidth;
        g_DisplayModes[0].height = m_SavedHeight;
        g_Engine.m_D3D.m_pDevice = m_pSavedEngineDevice;
    }
    g_pD3DDevice = nullptr;
}

HRESULT CHDRTestFrame::CreateAndReset()
{
    HRESULT created = HDRFormatsOnCreateDevice(Device());
    HRESULT reset = HDRFormatsOnResetDevice(Device());
    // A failed create is reported over the reset's result, but reset still runs either way.
    return FAILED(created) ? created : reset;
}

void CHDRTestFrame::RunFrame()
{
    Device()->BeginScene();
    UpdateHDRFrameParams();
    // Eye -1 is the ordinary single-view frame; the headset test calls RenderHDRFrame itself with
    // eye 0 or 1.
    RenderHDRFrame(Device(), -1);
    Device()->EndScene();
}
