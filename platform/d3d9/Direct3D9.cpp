/*
 * Creates the IDirect3D9 entry object and answers adapter queries for one of two backends: GL,
 * which asks SDL about the display, or a recording backend with a fixed mode list and no display.
 * GetGraphicsBackend picks the backend from an explicit SetGraphicsBackend choice, or else an
 * environment variable. Direct3DCreate9 passes that choice to Direct3DCreate9On, which starts SDL
 * video only for GL. A CDirect3D9 keeps its backend for life, and its capability, format and mode
 * answers branch on it. CreateDevice pairs a backend renderer with a new CDevice9 whose Start must
 * succeed before the game receives it.
 */
#include "platform/d3d9/Direct3D9Object.h"
#include "platform/d3d9/Caps9.h"
#include "platform/d3d9/Device9.h"
#include "platform/d3d9/Formats9.h"
#include "platform/system/Log.h"

#include <SDL2/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
    // Once SetGraphicsBackend sets this flag, g_Backend overrides the environment until
    // ClearGraphicsBackendChoice resets it.
    bool             g_BackendChosen = false;
    EGraphicsBackend g_Backend = EGraphicsBackend::kGl;

    // The modes the recording backend reports: no display to ask.
    const D3DDISPLAYMODE kRecordingModes[] = {
        { 800, 600, 60, D3DFMT_X8R8G8B8 },   { 1024, 768, 60, D3DFMT_X8R8G8B8 },
        { 1280, 720, 60, D3DFMT_X8R8G8B8 },  { 1280, 1024, 60, D3DFMT_X8R8G8B8 },
        { 1920, 1080, 60, D3DFMT_X8R8G8B8 },
    };
    // Number of entries in kRecordingModes, taken from the array's size so the table can grow
    // without a separate count.
    const uint32_t kRecordingModeCount = sizeof kRecordingModes / sizeof kRecordingModes[0];

    bool StartSdlVideo()
    {
        // Already running video is left as is, so repeated creation does not start the subsystem
        // twice.
        if (SDL_WasInit(SDL_INIT_VIDEO))
            return true;
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        {
            sys::LogError("Direct3D9::[Unable to start the video system: %s]", SDL_GetError());
            return false;
        }
        return true;
    }
}

EGraphicsBackend gfx::GetGraphicsBackend()
{
    if (g_BackendChosen)
        return g_Backend;
    // The environment is read on every call. "recording" selects the recording backend; unset,
    // empty or "gl" select GL; anything else is logged and falls back to GL.
    const char* env = std::getenv("SKARNHOLD_GRAPHICS");
    if (env && std::strcmp(env, "recording") == 0)
        return EGraphicsBackend::kRecording;
    if (env && *env && std::strcmp(env, "gl") != 0)
        sys::LogError("Direct3D9::[Unknown graphics backend '%s', using gl]", env);
    return EGraphicsBackend::kGl;
}

void gfx::SetGraphicsBackend(EGraphicsBackend backend)
{
    g_Backend = backend;
    g_BackendChosen = true;
}

void gfx::ClearGraphicsBackendChoice() { g_BackendChosen = false; }

IDirect3D9* Direct3DCreate9(uint32_t sdkVersion)
{
    // Only the exact D3D_SDK_VERSION is accepted; any other value yields null.
    if (sdkVersion != D3D_SDK_VERSION)
    {
        sys::LogError("Direct3D9::[Unexpected SDK version %u]", sdkVersion);
        return nullptr;
    }
    return Direct3DCreate9On(gfx::GetGraphicsBackend());
}

IDirect3D9* Direct3DCreate9On(EGraphicsBackend backend)
{
    // Only GL needs SDL video, and a failure to start it yields null instead of an object.
    if (backend == EGraphicsBackend::kGl && !StartSdlVideo())
        return nullptr;
    return new CDirect3D9(backend);
}

CDirect3D9::CDirect3D9(EGraphicsBackend backend) : m_Backend(backend) {}

uint32_t CDirect3D9::Release()
{
    // At zero references the object deletes itself, so no pointer to it may be used after the last
    // Release.
    uint32_t refs = --m_Refs;
    if (refs == 0)
        delete this;
    return refs;
}

HRESULT CDirect3D9::GetAdapterIdentifier(uint32_t adapter, uint32_t, D3DADAPTER_IDENTIFIER9* pIdentifier)
{
    if (adapter != 0 || !pIdentifier)
        return D3DERR_INVALIDCALL;
    // The identifier is zeroed first, so fields not written stay zero. snprintf truncates each
    // string to its field and always terminates it.
    std::memset(pIdentifier, 0, sizeof *pIdentifier);
    bool gl = m_Backend == EGraphicsBackend::kGl;
    std::snprintf(pIdentifier->Driver, sizeof pIdentifier->Driver, "%s", gl ? "opengl" : "recording");
    std::snprintf(pIdentifier->Description, sizeof pIdentifier->Description, "%s",
                  gl ? "OpenGL 3.3 core" : "Recording device (no GPU)");
    std::snprintf(pIdentifier->DeviceName, sizeof pIdentifier->DeviceName, "%s", "\\\\.\\DISPLAY1");
    return S_OK;
}

// No device exists when the game reads the object's caps: the gl backend
// answers from a context of its own, made once.
const BackendCapabilities& CDirect3D9::Capabilities() const
{
    return m_Backend == EGraphicsBackend::kGl ? ProbedGlCapabilities() : gfx::RecordingCapabilities();
}

bool CDirect3D9::ModeAt(uint32_t index, D3DDISPLAYMODE* mode) const
{
    if (m_Backend == EGraphicsBackend::kRecording)
    {
        // An index past the fixed table ends enumeration with false.
        if (index >= kRecordingModeCount)
            return false;
        *mode = kRecordingModes[index];
        return true;
    }
    SDL_DisplayMode sdl;
    // index selects from display 0's mode list; the format is always reported as X8R8G8B8,
    // whatever pixel format SDL gives.
    if (SDL_GetDisplayMode(0, static_cast<int>(index), &sdl) != 0)
        return false;
    *mode = D3DDISPLAYMODE{ static_cast<uint32_t>(sdl.w), static_cast<uint32_t>(sdl.h),
                            static_cast<uint32_t>(sdl.refresh_rate), D3DFMT_X8R8G8B8 };
    return true;
}

uint32_t CDirect3D9::GetAdapterModeCount(uint32_t adapter, D3DFORMAT format)
{
    // Only X8R8G8B8 has modes; any other format or adapter reports zero.
    if (adapter != 0 || format != D3DFMT_X8R8G8B8)
        return 0;
    if (m_Backend == EGraphicsBackend::kRecording)
        return kRecordingModeCount;
    int count = SDL_GetNumDisplayModes(0);
    return count > 0 ? static_cast<uint32_t>(count) : 0;
}

HRESULT CDirect3D9::EnumAdapterModes(uint32_t adapter, D3DFORMAT format, uint32_t mode, D3DDISPLAYMODE* pMode)
{
    if (adapter != 0 || format != D3DFMT_X8R8G8B8 || !pMode || !ModeAt(mode, pMode))
        return D3DERR_INVALIDCALL;
    return S_OK;
}

HRESULT CDirect3D9::GetAdapterDisplayMode(uint32_t adapter, D3DDISPLAYMODE* pMode)
{
    if (adapter != 0 || !pMode)
        return D3DERR_INVALIDCALL;
    if (m_Backend == EGraphicsBackend::kRecording)
    {
        *pMode = kRecordingModes[kRecordingModeCount - 1];
        return S_OK;
    }
    SDL_DisplayMode sdl;
    if (SDL_GetDesktopDisplayMode(0, &sdl) != 0)
    {
        sys::LogError("Direct3D9::[Unable to read the display mode: %s]", SDL_GetError());
        return D3DERR_NOTAVAILABLE;
    }
    *pMode = D3DDISPLAYMODE{ static_cast<uint32_t>(sdl.w), static_cast<uint32_t>(sdl.h),
                             static_cast<uint32_t>(sdl.refresh_rate), D3DFMT_X8R8G8B8 };
    return S_OK;
}

HRESULT CDirect3D9::CheckDeviceType(uint32_t adapter, D3DDEVTYPE, D3DFORMAT, D3DFORMAT backBufferFormat, BOOL)
{
    if (adapter != 0)
        return D3DERR_INVALIDCALL;
    // Only the back-buffer format decides; X8R8G8B8 and A8R8G8B8 pass, and the display format and
    // windowed flag are ignored.
    return backBufferFormat == D3DFMT_X8R8G8B8 || backBufferFormat == D3DFMT_A8R8G8B8 ? S_OK : D3DERR_NOTAVAILABLE;
}

HRESULT CDirect3D9::CheckDeviceFormat(uint32_t adapter, D3DDEVTYPE, D3DFORMAT, uint32_t usage,
                                      D3DRESOURCETYPE rType, D3DFORMAT checkFormat)
{
    if (adapter != 0)
        return D3DERR_INVALIDCALL;
    return FormatSupportedBy(Capabilities(), checkFormat, usage, rType) ? S_OK : D3DERR_NOTAVAILABLE;
}

HRESULT CDirect3D9::CheckDeviceMultiSampleType(uint32_t adapter, D3DDEVTYPE, D3DFORMAT surfaceFormat, BOOL,
                                               D3DMULTISAMPLE_TYPE multiSampleType, uint32_t* pQualityLevels)
{
    if (adapter != 0)
        return D3DERR_INVALIDCALL;
    // Sample counts 0, 1, 2 and 4 pass for any known uncompressed format, on either backend; 3 and
    // anything above 4 fail. Accepted counts report one quality level.
    const FormatInfo* info = FindFormat(surfaceFormat);
    // GL 3.3 guarantees four samples for its colour and depth formats.
    bool ok = info && !info->compressed && multiSampleType <= D3DMULTISAMPLE_4_SAMPLES &&
              multiSampleType != D3DMULTISAMPLE_3_SAMPLES;
    if (pQualityLevels)
        *pQualityLevels = ok ? 1 : 0;
    return ok ? S_OK : D3DERR_NOTAVAILABLE;
}

HRESULT CDirect3D9::CheckDepthStencilMatch(uint32_t adapter, D3DDEVTYPE, D3DFORMAT, D3DFORMAT renderTargetFormat,
                                           D3DFORMAT depthStencilFormat)
{
    if (adapter != 0)
        return D3DERR_INVALIDCALL;
    const FormatInfo* colour = FindFormat(renderTargetFormat);
    const FormatInfo* depth = FindFormat(depthStencilFormat);
    // Any known colour format matches any known depth format; bit widths are not paired.
    return colour && !colour->depth && depth && depth->depth ? S_OK : D3DERR_NOTAVAILABLE;
}

HRESULT CDirect3D9::GetDeviceCaps(uint32_t adapter, D3DDEVTYPE deviceType, D3DCAPS9* pCaps)
{
    if (adapter != 0 || !pCaps)
        return D3DERR_INVALIDCALL;
    FillCapsFrom(Capabilities(), pCaps);
    // Caps do not depend on the device type; only DeviceType echoes the request.
    pCaps->DeviceType = deviceType;
    return S_OK;
}

HRESULT CDirect3D9::CreateDevice(uint32_t adapter, D3DDEVTYPE, HWND focusWindow, uint32_t,
                                 D3DPRESENT_PARAMETERS* pParams, IDirect3DDevice9** ppDevice)
{
    if (!ppDevice || !pParams || adapter != 0)
        return D3DERR_INVALIDCALL;
    *ppDevice = nullptr;
    // The device window falls back to the focus window and is written back into pParams, so the
    // game sees the window actually used.
    HWND window = pParams->hDeviceWindow ? pParams->hDeviceWindow : focusWindow;
    pParams->hDeviceWindow = window;
    CRenderer* renderer = nullptr;
    if (m_Backend == EGraphicsBackend::kGl)
        renderer = CreateGlRenderer(window);
    else
        renderer = CreateRecordingRenderer();
    if (!renderer)
        return D3DERR_NOTAVAILABLE;
    CDevice9* device = new CDevice9(this, renderer, m_Backend == EGraphicsBackend::kRecording);
    // If Start fails, the device is released rather than handed out, *ppDevice stays null and
    // D3DERR_NOTAVAILABLE is returned.
    if (!device->Start(*pParams))
    {
        device->Release();
        return D3DERR_NOTAVAILABLE;
    }
    *ppDevice = device;
    return S_OK;
}
