#include "engine/Direct3D.h"

#include "engine/CallJournal.h"
#include "engine/D3DFont.h"

DisplayMode g_DisplayModes[kMaxDisplayModes] = {
    { 640, 480 }, { 800, 600 }, { 1024, 768 }, { 1280, 960 }, { 1280, 1024 }, { 1600, 1200 },
};

int32_t           g_HeadsetAdapter = -1;
uint8_t           g_DeviceLost = 0;
double            g_TextureMemoryMB = 0.0;
IDirect3DDevice9* g_pD3DDevice = nullptr;
IDirect3D9*       g_pD3D = nullptr;

CDirect3D::CDirect3D()
    : m_pDevice(nullptr), m_pSwapChain(nullptr), m_pD3D(nullptr), m_VertexShaderLevel(0),
      m_PixelShaderLevel(0), m_NumDisplayModes(0), m_ViewportWidth(0), m_ViewportHeight(0),
      m_Adapter(0), m_pFont(nullptr)
{
}

void CDirect3D::Initialize()
{
    RecordCall("CDirect3D::Initialize");
}

void CDirect3D::EnumerateAdapters()
{
}

void CDirect3D::LogDeviceCaps()
{
}

void CDirect3D::EnumerateDisplayModes()
{
}

void CDirect3D::ChangeResolution()
{
    RecordCall("CDirect3D::ChangeResolution");
}

void CDirect3D::PostReset()
{
    RecordCall("CDirect3D::PostReset");
}

void CDirect3D::SetupProjection()
{
    RecordCall("CDirect3D::SetupProjection");
}

bool CDirect3D::SetFogDefaults()
{
    return true;
}

bool CDirect3D::WaitForLostDevice()
{
    RecordCall("CDirect3D::WaitForLostDevice");
    return false;
}

void CDirect3D::ResetDevice(bool /*force*/)
{
    RecordCall("CDirect3D::ResetDevice");
}

void CDirect3D::ToggleFullscreen()
{
    RecordCall("CDirect3D::ToggleFullscreen");
}

void CDirect3D::CreateFont(CD3DFont** /*ppFont*/, const char* /*face*/, int /*height*/, DWORD /*flags*/)
{
    RecordCall("CDirect3D::CreateFont");
}

void DeleteFont(CD3DFont** /*ppFont*/)
{
    RecordCall("DeleteFont");
}

HRESULT CDirect3D::SaveScreenshot(const char* /*basePath*/)
{
    return S_OK;
}

void CDirect3D::ReleaseAll()
{
    RecordCall("CDirect3D::ReleaseAll");
}

void CDirect3D::Shutdown()
{
    RecordCall("CDirect3D::Shutdown");
}
