// CDirect3D: the lost device, the device reset with its release and recreate
// order, the windowed/full-screen switch and the teardown.
#include "engine/Console.h"
#include "engine/Direct3D.h"
#include "engine/EngineLog.h"
#include "models/TextureBank.h"
#include "render/ImposterSystem.h"
#include "ui/GUI.h"

#include "city/WorldStart.h"
#include "editor/EditorViewports.h"
#include "engine/ConsoleVariables.h"
#include "engine/D3DFont.h"
#include "engine/D3DXInterfaces.h"
#include "engine/GameEngine.h"
#include "engine/Oculus.h"
#include "engine/Shaders.h"
#include "engine/TextureHelpers.h"
#include "models/CharacterAnimationSet.h"
#include "models/D3DSkinnedMesh.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/system/MessageBox.h"
#include "platform/system/Window.h"
#include "render/GPUParticles.h"
#include "render/HDRFormats.h"
#include "render/InstancedHumans.h"
#include "render/ProjectiveTextures.h"
#include "render/ScreenSpacePasses.h"
#include "terrain/Terrain.h"
#include "terrain/VirtualTexture.h"
#include "terrain/Water.h"
#include "world/Robot.h"

#include <cstdlib>

namespace
{
    // Milliseconds that every lost-device notice sleeps before it logs. WaitForLostDevice and
    // ResetDevice both pass through NoteDeviceLost, so each poll that finds the device lost pays
    // this wait.
    const DWORD kLostDeviceSleepMs = 150;
    const char* kCubeMapFile = "data\\textures\\cubemap.dds";

    // Shared by WaitForLostDevice and ResetDevice. It sleeps, logs the given line, raises
    // g_DeviceLost and releases the texture bank's textures (passing true). Only a successful
    // Reset in ResetDevice clears the flag again.
    void NoteDeviceLost(const char* line)
    {
        Sleep(kLostDeviceSleepMs);
        WriteLogLine("%s", line);
        g_DeviceLost = 1;
        g_Engine.m_TextureBank.ReleaseAll(true);
    }

    // Only slot 0 of the imposter render textures is released here. RecreateDeviceResources inits
    // that same slot and then reallocates the imposters.
    void ReleaseImposters(CGameEngine& engine)
    {
        engine.m_ImposterRenderTexture[0].Release();
        engine.m_ImposterSystem.Release();
    }

    // Used when Reset fails. It logs three lines, shows a blocking message box and exits with
    // kExitFatal. Because of this, ResetDevice never returns after a failed Reset and never
    // reaches the recreate step.
    [[noreturn]] void EndAfterFailedReset()
    {
        WriteLogLine("<font size=5 color=red>CDirect3D::[Reset failed!]</font>");
        WriteLogLine("<font size=5 color=red>CDirect3D::[FATAL ERROR!]</font>");
        WriteLogLine("<font size=5 color=red>CDirect3D::[Displaying message, and exiting game...]</font>");
        MessageBox(nullptr, "CDirect3D::Device Reset failed!\nGame will now exit.", "FATAL ERROR!", MB_ICONEXCLAMATION);
        exit(kExitFatal);
    }
}

// The old cube map is released before the load, so a reload does not keep the previous texture. A
// failed load is only logged, and the caller carries on.
void ReloadEnvironmentCubeMap(CGameEngine& engine)
{
    engine.WriteLogLine("CGameEngine::[Creating cubemap...]");
    ReleaseDeviceObject(engine.m_pEnvironmentCubeMap);
    if (FAILED(LoadCubeTextureFile(engine.m_D3D.m_pDevice, kCubeMapFile, &engine.m_pEnvironmentCubeMap)))
        engine.WriteLogLine("CGameEngine::[ERROR: FAILED TO LOAD CUBE MAP!]");
}

// Runs the HDR hooks in the full lost, destroy, create, reset order against the given device. A
// failed create still goes on to the reset call, and each failure is only printed to the console.
void RecreateHDRResources(IDirect3DDevice9* device)
{
    HDRFormatsOnLostDevice();
    HDRFormatsOnDestroyDevice();
    if (FAILED(HDRFormatsOnCreateDevice(device)))
        g_Console.Printf("ERROR! HDRFormatsOnCreateDevice() failed!");
    if (FAILED(HDRFormatsOnResetDevice(device)))
        g_Console.Printf("ERROR! HDRFormatsOnResetDevice() failed!");
}

// Copies the shadow filtering console variable into g_ShadowMapFilteringMode before the
// screen-space shadows load, so they load with the current setting.
void ReloadGPUParticleEffect(CGameEngine& engine)
{
    g_ShadowMapFilteringMode = ConsoleVariableToInt(gv_shadow_map_filtering);
    engine.LoadScreenSpaceShadows();
}

// True means there is no device, or TestCooperativeLevel reports it lost; in the lost case it also
// sleeps and releases through NoteDeviceLost. Every other result returns false, including
// D3DERR_DEVICENOTRESET, which ResetDevice handles.
bool CDirect3D::WaitForLostDevice()
{
    if (!m_pDevice)
        return true;
    if (m_pDevice->TestCooperativeLevel() != D3DERR_DEVICELOST)
        return false;
    NoteDeviceLost("CDirect3D::[Lost Device Detected...waiting for reset]");
    return true;
}

// Everything in the default pool goes before the device's own reset.
static void ReleaseDeviceResources(CGameEngine& engine)
{
    // The loading screen is drawn while everything is released. Its progress restarts at 0, and
    // the startup time is taken from this moment.
    g_StartupTime = engine.GetTimerTime();
    engine.m_TextureBank.ReleaseAll(true);
    g_LoadingProgress = 0;
    CGameEngine::ShowLoadingScreen("Resetting D3DDEVICE!", &engine, "    ...    ");

    DeleteFont(&engine.m_D3D.m_pFont);
    CGUI& gui = engine.m_GUI;
    CD3DFont** guiFonts[] = { &gui.textFont, &gui.titleFont, &gui.impactFont, &gui.messageFont, &gui.smallBoldFont,
                              &gui.verdana11Font, &gui.italicFont, &gui.hudFont, &gui.labelFont };
    for (CD3DFont** font : guiFonts)
        DeleteFont(font);

    ReleaseSpriteInterface(&engine.m_pSprite);
    ReleaseLineInterface(&engine.m_pLine);
    ReleaseDeviceObject(engine.m_pEnvironmentCubeMap);
    ReleaseGUIRenderTargets();

    ReleaseHeatBlur(&engine);
    ReleaseWorldRenderResources();
    g_Terrain.OnDestroyDevice();
    ReleaseVirtualTextureSystem();
    ReleaseInstancedHumanResources();
    ReleaseHeatBlur(&engine);
    ReleaseRobots();
    gui.DeleteGUI();
    ReleaseGPUParticles();
    ReleaseProjectiveTextures(&engine);
    ReleaseScreenSpaceShadows(&engine);
    ReleasePreviewTexture();
    CD3DSkinnedMesh::DeleteAllCriticalGPUCharacterAssets();

    engine.ReleaseRenderGroups();
    ReleaseOculusEyeTexture();
    ReleaseWaterResources();
    HDRFormatsOnLostDevice();
    HDRFormatsOnDestroyDevice();
    ReleasePostProcessResources();

    ReleaseImposters(engine);
    engine.WriteLogLine("<b><font size=5>CDirect3D::[    ****    ATTEMPTING D3DDEVICE RESET!    ****    ]</font></b>");
}

// After the device's own reset: every subsystem's resources again, in order.
static void RecreateDeviceResources(CGameEngine& engine)
{
    CDirect3D& d3d = engine.m_D3D;
    d3d.PostReset();

    engine.m_GUI.LoadResources();
    engine.CreateRenderGroups();
    engine.m_ImposterRenderTexture[0].Init();
    engine.m_ImposterSystem.AllocImposters();
    engine.InitProjectiveTextures();

    engine.WriteLogLine("CGameEngine::[InitGPUTerrain()...]");
    engine.ReloadEnvironment();
    engine.WriteLogLine("CGameEngine::[InitRobots()...]");
    InitRobots(&engine);
    engine.WriteLogLine("CGameEngine::[InitParticles()...]");
    CreateGPUParticles(&engine);
    engine.WriteLogLine("CGameEngine::[SetupHeatBlur()...]");
    SetupHeatBlur(&engine);
    engine.m_Console.Printf("CGameEngine::[LoadScreenSpaceShadows()...]");
    ReleaseScreenSpaceShadows(&engine);

    ReloadGPUParticleEffect(engine);
    CreateVertexDeclarations(engine);
    ReloadEnvironmentCubeMap(engine);
    // If the back buffer description cannot be read, the HDR resources, character assets, Oculus
    // setup and water are not rebuilt. Everything above this line has already been recreated.
    if (!d3d.ReadBackBufferDesc())
        return;
    RecreateHDRResources(d3d.m_pDevice);
    CD3DSkinnedMesh::RefreshAllCriticalGPUCharacterAssets();
    ConfigureOculusRendering();
    CreateWaterResources();
}

// With force set, the release, reset and recreate path runs even when the device reports no
// problem, as ToggleFullscreen needs after it changes m_PresentParams. Without force, only
// D3DERR_DEVICENOTRESET starts it.
void CDirect3D::ResetDevice(bool force)
{
    if (!m_pDevice)
        return;
    HRESULT cooperative = m_pDevice->TestCooperativeLevel();
    if (cooperative == D3DERR_DEVICELOST)
    {
        NoteDeviceLost("CDirect3D::[Lost focus...waiting for reset]");
        return;
    }
    if (cooperative != D3DERR_DEVICENOTRESET && !force)
        return;

    // Direct3D 9 refuses Reset while default-pool resources still exist, so the full release has
    // to come first. The reset then uses m_PresentParams as they stand.
    ReleaseDeviceResources(g_Engine);
    if (FAILED(m_pDevice->Reset(&m_PresentParams)))
        EndAfterFailedReset();
    WriteLogLine("<b><font color=green>CDirect3D::[Device reset completed succesfully.]</font></b>");
    // The lost flag is cleared only after a successful Reset and before the recreation, which
    // draws on the live device.
    g_DeviceLost = 0;
    RecreateDeviceResources(g_Engine);
}

// One cleared frame, so the switch does not show what the old mode left.
static void PresentBlankFrame(IDirect3DDevice9* device)
{
    device->BeginScene();
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    device->EndScene();
    device->Present(nullptr, nullptr, nullptr, nullptr);
}

void CDirect3D::ToggleFullscreen()
{
    if (!m_pDevice)
        return;
    PresentBlankFrame(m_pDevice);
    // The settings' row comes from the settings file and the menus: only a
    // filled row of the table is used.
    int rows = m_NumDisplayModes > 0 ? m_NumDisplayModes : kMaxDisplayModes;
    // Example: with m_NumDisplayModes at 0 the bound is kMaxDisplayModes. If the saved index is 7
    // but row 7 has width 0, the engine's own display mode index is used when it is in range,
    // otherwise row 0. Both indices are then written back so they agree.
    int index = g_Engine.m_GameSettings.m_ResolutionIndex;
    if (index < 0 || index >= rows || g_DisplayModes[index].width <= 0)
        index = g_Engine.m_DisplayModeIndex >= 0 && g_Engine.m_DisplayModeIndex < rows ? g_Engine.m_DisplayModeIndex : 0;
    g_Engine.m_GameSettings.m_ResolutionIndex = index;
    g_Engine.m_DisplayModeIndex = index;
    const DisplayMode& mode = g_DisplayModes[index];
    // This method does not flip the mode. It applies whatever g_bWindowed already holds to the
    // engine, the present parameters and the window style.
    bool windowed = g_bWindowed != 0;
    g_Engine.m_Windowed = windowed;
    m_PresentParams.BackBufferWidth = static_cast<uint32_t>(mode.width);
    m_PresentParams.BackBufferHeight = static_cast<uint32_t>(mode.height);
    m_PresentParams.Windowed = windowed;
    g_Engine.ApplyWindowStyle(windowed, mode.width, mode.height);
    // Multisampling is turned off for the new mode before the forced reset rebuilds every device
    // resource.
    m_PresentParams.MultiSampleType = D3DMULTISAMPLE_NONE;
    ResetDevice(true);
    // After the reset, the window is shown and focused, the GUI windows are recentred for the new
    // back buffer size, and the imposters are reset.
    g_Engine.ShowGameWindow();
    SetFocus(g_Engine.m_hWnd);
    g_Engine.m_GUI.RecentreWindows();
    g_Engine.m_ImposterSystem.Reset();
    PresentBlankFrame(m_pDevice);
    g_Engine.ApplyWindowStyle(windowed, mode.width, mode.height);
}

// Releases the engine-owned textures that the reset path keeps alive, together with the reference
// texture, the HUD icon sheet and the bank's default texture. Only ReleaseAll calls it.
static void ReleaseEngineTextures(CGameEngine& engine)
{
    for (IDirect3DTexture9*& texture : engine.m_pEngineTextures)
        ReleaseDeviceObject(texture);
    for (IDirect3DTexture9*& texture : engine.m_pCausticsTextures)
        ReleaseDeviceObject(texture);
    IDirect3DTexture9** environment[] = { &engine.m_pSkyColorTexture, &engine.m_pAmbientColorTexture,
                                          &engine.m_pCloudColorTexture, &engine.m_pSunColorTexture,
                                          &engine.m_pRainParticleTexture, &engine.m_pRainDropSplatTexture };
    for (IDirect3DTexture9** texture : environment)
        ReleaseDeviceObject(*texture);
    ReleaseDeviceObject(g_pReferenceTexture);
    ReleaseDeviceObject(g_pHudIconSheet);
    engine.m_TextureBank.ReleaseDefaultTexture();
}

// Full teardown. Unlike ReleaseDeviceResources, it also drops the engine textures, GPU entity
// models, vertex declarations, shaders and the texture bank, and it releases the swap chain,
// device and Direct3D object last.
void CDirect3D::ReleaseAll()
{
    CGameEngine& engine = g_Engine;
    engine.WriteLogLine("CDirect3D::[Deleting all Direct3D memory]");
    DeleteFont(&m_pFont);
    ReleaseSpriteInterface(&engine.m_pSprite);
    ReleaseLineInterface(&engine.m_pLine);
    ReleaseDeviceObject(g_pLoadingTextures[0]);
    ReleaseDeviceObject(g_pLoadingTextures[1]);
    HDRFormatsOnLostDevice();
    HDRFormatsOnDestroyDevice();
    ReleaseEngineTextures(engine);
    ReleaseGUIRenderTargets();
    ReleaseWaterResources();
    ReleasePostProcessResources();
    engine.ReleaseSkyResources();
    ReleaseImposters(engine);
    engine.ReleaseRenderGroups();
    DeleteAllGPUEntityModels();
    ReleaseDeviceObject(engine.m_pEnvironmentCubeMap);
    ReleaseProjectiveTextures(&engine);
    ReleaseScreenSpaceShadows(&engine);
    ReleaseVertexDeclarations(engine);
    ReleaseHeatBlur(&engine);
    ReleaseOculusEyeTexture();
    ReleaseWorldRenderResources();
    g_Terrain.OnDestroyDevice();
    ReleaseVirtualTextureSystem();
    ReleaseRobots();
    engine.m_TextureBank.Reset();
    ReleaseHeatBlur(&engine);
    ReleaseInstancedHumanResources();
    ReleaseGPUParticles();
    DeleteAllShaders(engine);
    engine.m_GUI.DeleteGUI();
    // The global device and Direct3D pointers are nulled just before their objects are released,
    // once every resource that depends on them has already gone.
    ReleaseDeviceObject(m_pSwapChain);
    g_pD3DDevice = nullptr;
    ReleaseDeviceObject(m_pDevice);
    g_pD3D = nullptr;
    ReleaseDeviceObject(m_pD3D);
}

void CDirect3D::Shutdown()
{
    ReleaseAll();
    ReleaseDeviceObject(m_pSwapChain);
}
