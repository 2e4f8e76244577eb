/*
 * Makes the engine's device on the recording backend. The windowed flag is forced on and the first
 * resolution and display mode are chosen before ChangeResolution. The destructor releases the
 * device, drops the backend choice and restores the saved flag.
 */
#include "tests/support/EngineDevice.h"
#include "engine/EngineCore.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/Direct3D9.h"

CEngineDevice::CEngineDevice()
{
    gfx::SetGraphicsBackend(EGraphicsBackend::kRecording);
    m_SavedWindowed = g_bWindowed;
    g_bWindowed = 1;
    g_pEngineCore->m_D3D.Initialize();
    g_pEngineCore->m_GameSettings.m_ResolutionIndex = 0;
    g_pEngineCore->m_DisplayModeIndex = 0;
    g_pEngineCore->m_D3D.ChangeResolution();
}

CEngineDevice::~CEngineDevice()
{
    g_pEngineCore->ReleaseDevice();
    gfx::ClearGraphicsBackendChoice();
    g_bWindowed = m_SavedWindowed;
}

IDirect3DDevice9* CEngineDevice::Device() const
{
    return g_pEngineCore->m_D3D.m_pDevice;
}

CGraphicsJournal* CEngineDevice::Journal() const
{
    // Calls Device() twice; the journal comes from the device itself.
    return Device() ? Device()->GetJournal() : nullptr;
}
