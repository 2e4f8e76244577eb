// CDirect3D: start-up, the display modes, device creation, the state
// defaults, the projection, fonts and screenshots. The reset, the
// windowed/full-screen switch and the teardown are in Direct3DReset.cpp.
#include "engine/Console.h"
#include "engine/Direct3D.h"
#include "engine/EngineLog.h"
#include "engine/GUIServices.h"
#include "engine/ViewServices.h"

#include "engine/ConsoleVariables.h"
#include "engine/D3DFont.h"
#include "engine/D3DXInterfaces.h"
#include "engine/EngineCore.h"
#include "engine/Oculus.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/D3DXMath.h"
#include "platform/d3d9/Direct3D9.h"
#include "platform/d3d9/D3DXTexture.h"
#include "platform/system/Paths.h"
#include "platform/system/Window.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// These six default rows are used until EnumerateDisplayModes overwrites them, starting at row 0,
// with the adapter's usable sizes. Rows past the enumerated count keep what they held.
DisplayMode g_DisplayModes[kMaxDisplayModes] = {
    { 640, 480 }, { 800, 600 }, { 1024, 768 }, { 1280, 960 }, { 1280, 1024 }, { 1600, 1200 },
};

// Index of the adapter whose monitor name appears in the headset's display name, or -1 when there
// is none. It is recomputed on each EnumerateAdapters.
int32_t           g_HeadsetAdapter = -1;
uint8_t           g_DeviceLost = 0;
double            g_TextureMemoryMB = 0.0;
// Mirrors of the object's device and interface pointers for code outside CDirect3D.
// ChangeResolution clears and sets the device mirror together with the member.
IDirect3DDevice9* g_pD3DDevice = nullptr;
IDirect3D9*       g_pD3D = nullptr;

namespace
{
    const int      kMinimumModeWidth = 800;
    const int      kMinimumModeHeight = 600;
    const double   kLookDownStart = -0.3490658503987778;   // -20 degrees, radians
    const float    kLookDownWidening = 22.5f;
    const float    kZoomFov = 20.0f;
    const float    kMinimumFov = 5.0f;
    const float    kMaximumFov = 120.0f;
    const float    kMenuNearPlane = 0.065f;
    const float    kMenuFarPlane = 3800.0f;
    const double   kDegreesToRadians = 3.141592653589 / 180.0;
    // Vertex format set by ApplyStateDefaults: position, normal, diffuse colour and three texture
    // coordinate sets.
    const uint32_t kBasicFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX3;
    // Screenshot numbers run from 0 to 32766. When all of those files exist, no path is offered.
    const int      kMaxScreenshotNumber = 32767;

    struct CreationTry
    {
        D3DDEVTYPE  type;
        uint32_t    vertexProcessing;
        const char* modeName;
        const char* usingHal;
    };
    // ChangeResolution tries these in order, from hardware vertex processing on the hardware
    // device down to software processing on the software device. The first try that creates a
    // device wins, and its two texts go to the log.
    const CreationTry kCreationTries[] = {
        { D3DDEVTYPE_HAL, D3DCREATE_HARDWARE_VERTEXPROCESSING, "Hardware Vertex Processing", "YES" },
        { D3DDEVTYPE_HAL, D3DCREATE_MIXED_VERTEXPROCESSING, "Mixed Vertex Processing", "YES" },
        { D3DDEVTYPE_HAL, D3DCREATE_SOFTWARE_VERTEXPROCESSING, "Software Vertex Processing", "YES" },
        { D3DDEVTYPE_SW, D3DCREATE_SOFTWARE_VERTEXPROCESSING, "Software Vertex Processing", "NO" },
    };

    struct ShaderLevel
    {
        uint32_t    version;
        int32_t     level;
        const char* text;
    };
    // Rows run from the newest version down and end with a zero row that every version word meets,
    // so FindShaderLevel always stops inside the table.
    const ShaderLevel kVertexShaderLevels[] = {
        { D3DVS_VERSION(3, 0), 3, "CDirect3D::[Vertex Shader Version: 3.0+]" },
        { D3DVS_VERSION(2, 0), 3, "CDirect3D::[Vertex Shader Version: 2.0]" },
        { D3DVS_VERSION(1, 1), 2, "CDirect3D::[Vertex Shader Version: 1.1]" },
        { D3DVS_VERSION(1, 0), 1, "CDirect3D::[Vertex Shader Version: 1.0]" },
        { 0, 0, "CDirect3D::[Vertex Shader Version: 0.0]" },
    };
    const ShaderLevel kPixelShaderLevels[] = {
        { D3DPS_VERSION(3, 0), 7, "CDirect3D::[Pixel Shader Version: 3.0+]" },
        { D3DPS_VERSION(2, 0), 6, "CDirect3D::[Pixel Shader Version: 2.0]" },
        { D3DPS_VERSION(1, 4), 5, "CDirect3D::[Pixel Shader Version: 1.4]" },
        { D3DPS_VERSION(1, 3), 4, "CDirect3D::[Pixel Shader Version: 1.3]" },
        { D3DPS_VERSION(1, 2), 3, "CDirect3D::[Pixel Shader Version: 1.2]" },
        { D3DPS_VERSION(1, 1), 2, "CDirect3D::[Pixel Shader Version: 1.1]" },
        { D3DPS_VERSION(1, 0), 1, "CDirect3D::[Pixel Shader Version: 1.0]" },
        { 0, 0, "CDirect3D::[Pixel Shader Version: 0.0]" },
    };

    // Version words compare by their major and minor bytes only.
    const ShaderLevel& FindShaderLevel(const ShaderLevel* levels, uint32_t version)
    {
        int i = 0;
        // Only the low 16 bits (major and minor) are compared, so the shader-type marker in the
        // high bits is ignored. Example: pixel version 2.0 is below 3.0, so it skips that row and
        // stops at the 2.0 row, level 6.
        while ((version & 0xFFFF) < (levels[i].version & 0xFFFF))
            ++i;
        return levels[i];
    }

    uint32_t FloatBits(float value)
    {
        uint32_t bits = 0;
        // Render and sampler states take a DWORD, so float states such as a LOD bias or a fog
        // density are passed as their bit pattern.
        memcpy(&bits, &value, sizeof(bits));
        return bits;
    }

    [[noreturn]] void EndProgram()
    {
        WriteLogLine("<font size=7 color=red>EXITING GAME!</font>");
        // Leaves the process at once with kExitFatal; callers report their error before calling
        // it.
        exit(kExitFatal);
    }

    const char* ScreenshotExtension(D3DXIMAGE_FILEFORMAT* type)
    {
        // 1 chooses JPEG, 2 chooses PNG, and any other value, 0 included, chooses BMP. The
        // extension and the save format always match.
        switch (ConsoleVariableToInt(gv_screenshot_format))
        {
        case 1:
            *type = D3DXIFF_JPG;
            return "jpg";
        case 2:
            *type = D3DXIFF_PNG;
            return "png";
        default:
            *type = D3DXIFF_BMP;
            return "bmp";
        }
    }
}

bool IsUsableDisplayMode(const D3DDISPLAYMODE& mode, bool windowed)
{
    // Only 32-bit X8R8G8B8 modes of at least 800 x 600 qualify. Example in full screen: 1024 x 768
    // at 59 or 61 Hz passes, while at 75 Hz it is refused.
    if (mode.Format != D3DFMT_X8R8G8B8)
        return false;
    if (static_cast<int>(mode.Width) < kMinimumModeWidth || static_cast<int>(mode.Height) < kMinimumModeHeight)
        return false;
    // Displays report rates such as 59.94 or 60.02 Hz as 59 or 60; a window
    // does not change the display's mode, so every size serves there.
    return windowed || std::abs(static_cast<int>(mode.RefreshRate) - 60) <= 1;
}

const DisplayMode& GetCurrentDisplayMode()
{
    int index = g_pEngineCore->m_DisplayModeIndex;
    // An out-of-range index falls back to row 0 instead of reading past the table.
    if (index < 0 || index >= kMaxDisplayModes)
        index = 0;
    return g_DisplayModes[index];
}

float ComputeProjectionFov(float fovVariable, float firingZoom, float vehicleCameraPitch, bool lookingDownApplies,
                           bool zooming)
{
    float fov = fovVariable - firingZoom;
    // Widening starts only from -20 degrees downward. At about -40 degrees (-0.698 rad) the factor
    // is |(-0.698 + 0.349) / -0.349| = 1, so a 75-degree setting with no firing zoom becomes 97.5.
    if (lookingDownApplies && vehicleCameraPitch <= kLookDownStart)
        fov += static_cast<float>(std::fabs((vehicleCameraPitch - kLookDownStart) / kLookDownStart)) *
               kLookDownWidening;
    // Zooming replaces everything computed above with 20 degrees, and the final value is clamped
    // to 5..120.
    if (zooming)
        fov = kZoomFov;
    return fov < kMinimumFov ? kMinimumFov : (fov > kMaximumFov ? kMaximumFov : fov);
}

CDirect3D::CDirect3D()
    : m_pDevice(nullptr), m_Caps(), m_pSwapChain(nullptr), m_pD3D(nullptr), m_DisplayMode(), m_PresentParams(),
      m_VertexShaderLevel(0), m_PixelShaderLevel(0), m_BackBufferDesc(), m_NumDisplayModes(0),
      m_ViewportWidth(0), m_ViewportHeight(0), m_Adapter(0), m_pFont(nullptr)
{
}

// Runs in a fixed order: interface, adapters, capabilities (which may end the program), display
// modes, then the desktop's current mode into m_DisplayMode. ChangeResolution later uses that mode
// as the windowed back-buffer format. Any failure ends the program.
void CDirect3D::Initialize()
{
    WriteLogLine("CDirect3D::[Creating D3D9 Interface]");
    m_pD3D = Direct3DCreate9(D3D_SDK_VERSION);
    if (!m_pD3D)
    {
        g_pEngineCore->ReportError("Direct3DCreate9 failed!");
        EndProgram();
    }
    g_pD3D = m_pD3D;
    EnumerateAdapters();
    LogDeviceCaps();
    EnumerateDisplayModes();
    if (FAILED(m_pD3D->GetAdapterDisplayMode(0, &m_DisplayMode)))
    {
        g_pEngineCore->ReportError("Unable to get current adapter display mode!");
        EndProgram();
    }
}

void CDirect3D::EnumerateAdapters()
{
    WriteLogLine("CDirect3D::[Enumerating All Display Adapters]");
    int choice = -1;
    uint32_t count = m_pD3D->GetAdapterCount();
    WriteLogLine("CDirect3D::[Number of adapters on system: %d]", static_cast<int>(count));
    // The headset's display name is looked up only while VR is active; otherwise no adapter is
    // chosen.
    const char* headsetDisplay = IsVRActive() ? GetOculusDisplayName() : nullptr;
    for (uint32_t adapter = 0; adapter < count; ++adapter)
    {
        char line[kMonitorTextLength];
        char name[kMonitorTextLength];
        GetMonitorName(adapter, line, name);
        WriteLogLine("CDirect3D::[    Adapter #%d ... '%s']", static_cast<int>(adapter), line);
        // The test looks for the adapter's monitor name as a substring of the headset's name. With
        // several matches the last adapter wins, and an empty name never matches.
        if (headsetDisplay && name[0] && strstr(headsetDisplay, name))
            choice = static_cast<int>(adapter);
    }
    g_HeadsetAdapter = -1;
    if (choice != -1)
    {
        g_HeadsetAdapter = choice;
        g_Console.Printf("CDirect3D::[    Oculus VR Headset found in adapter index #%d! ENABLING IT!]", choice);
    }
}

void CDirect3D::LogDeviceCaps()
{
    D3DADAPTER_IDENTIFIER9 identifier = {};
    // The identifier and the caps both come from m_Adapter and the hardware device type.
    m_pD3D->GetAdapterIdentifier(m_Adapter, 0, &identifier);
    WriteLogLine("CDirect3D::[3D card information]");
    WriteLogLine("CDirect3D::[  Number of adapters: %d]", static_cast<int>(m_pD3D->GetAdapterCount()));
    WriteLogLine("CDirect3D::[  Driver: %s]", identifier.Driver);
    WriteLogLine("CDirect3D::[  Description: %s]", identifier.Description);

    m_pD3D->GetDeviceCaps(m_Adapter, D3DDEVTYPE_HAL, &m_Caps);
    WriteLogLine("CDirect3D::[  Direct3D9 Device %d capabilities]", static_cast<int>(m_Adapter));
    WriteLogLine("CDirect3D::[    Device type index: %d]", static_cast<int>(m_Caps.DeviceType));
    WriteLogLine("CDirect3D::[    Adapter ordinal: %d]", static_cast<int>(m_Caps.AdapterOrdinal));
    WriteLogLine("CDirect3D::[    Maximum texture dimensions: %dx%d]", static_cast<int>(m_Caps.MaxTextureWidth),
                          static_cast<int>(m_Caps.MaxTextureHeight));
    WriteLogLine("CDirect3D::[    Maximum number of primitives: %d]", static_cast<int>(m_Caps.MaxPrimitiveCount));
    WriteLogLine("CDirect3D::[    Maximum number of lights: %d]", static_cast<int>(m_Caps.MaxActiveLights));
    WriteLogLine("CDirect3D::[    Maximum number of RTs: %d]", static_cast<int>(m_Caps.NumSimultaneousRTs));
    WriteLogLine("CDirect3D::[    Maximum vertex blend matrices: %d]", static_cast<int>(m_Caps.MaxVertexBlendMatrices));
    WriteLogLine("CDirect3D::[    Maximum simultaneous textures: %d]",
                          static_cast<int>(m_Caps.MaxSimultaneousTextures));
    WriteLogLine("CDirect3D::[    Maximum texture blend stages: %d]",
                          static_cast<int>(m_Caps.MaxTextureBlendStages));

    // A case-sensitive substring test on the driver name; a match raises the shadow bias scale to
    // 5.
    if (strstr(identifier.Driver, "ati"))
    {
        WriteLogLine("CDirect3D::[    ATI Card found, auto-adjusting shadow z-bias!]");
        gv_shadow_bias_scale = 5.0f;
    }
    const ShaderLevel& vertex = FindShaderLevel(kVertexShaderLevels, m_Caps.VertexShaderVersion);
    WriteLogLine("%s", vertex.text);
    m_VertexShaderLevel = vertex.level;
    const ShaderLevel& pixel = FindShaderLevel(kPixelShaderLevels, m_Caps.PixelShaderVersion);
    WriteLogLine("%s", pixel.text);
    m_PixelShaderLevel = pixel.level;

    // The hardware needs more than one simultaneous render target and pixel shader 3.0 (level 7).
    // Anything less reports the error and ends the program.
    if (m_Caps.NumSimultaneousRTs <= 1 || m_PixelShaderLevel < 7)
    {
        g_pEngineCore->ReportError("FATAL ERROR! Your Graphics Hardware does not meet the minimum specifications!");
        EndProgram();
    }
}

void CDirect3D::EnumerateDisplayModes()
{
    m_NumDisplayModes = 0;
    // Only X8R8G8B8 modes are enumerated. The loop stops early when the table is full or an
    // enumeration call fails.
    uint32_t count = m_pD3D->GetAdapterModeCount(m_Adapter, D3DFMT_X8R8G8B8);
    WriteLogLine("CDirect3D::[Number of adapter modes found: %d", static_cast<int>(count));
    WriteLogLine("CDirect3D::[Enumerating All Valid Resolutions");
    WriteLogLine("CDirect3D::[----------------------------------");
    for (uint32_t i = 0; i < count && m_NumDisplayModes < kMaxDisplayModes; ++i)
    {
        D3DDISPLAYMODE mode;
        if (FAILED(m_pD3D->EnumAdapterModes(m_Adapter, D3DFMT_X8R8G8B8, i, &mode)))
            break;
        // In a window every rate passes, so which rows appear depends on g_bWindowed at
        // enumeration time.
        if (!IsUsableDisplayMode(mode, g_bWindowed != 0))
            continue;
        // The display lists sizes once per rate; a size is a row only once.
        bool listed = false;
        for (int row = 0; row < m_NumDisplayModes; ++row)
            listed = listed || (g_DisplayModes[row].width == static_cast<int32_t>(mode.Width) &&
                                g_DisplayModes[row].height == static_cast<int32_t>(mode.Height));
        if (listed)
            continue;
        WriteLogLine("CDirect3D::[     %d : %d x %d x 32", m_NumDisplayModes, static_cast<int>(mode.Width),
                              static_cast<int>(mode.Height));
        g_DisplayModes[m_NumDisplayModes].width = static_cast<int32_t>(mode.Width);
        g_DisplayModes[m_NumDisplayModes].height = static_cast<int32_t>(mode.Height);
        ++m_NumDisplayModes;
    }
}

// Builds a new device for the current mode. It releases the old device, fills the present
// parameters and tries each creation row, then resets the device, takes the swap chain, runs
// PostReset and configures headset rendering. Having no device at all ends the program.
void CDirect3D::ChangeResolution()
{
    const DisplayMode& mode = GetCurrentDisplayMode();
    bool windowed = g_bWindowed != 0;
    WriteLogLine("CDirect3D::[Changing resolution to %dx%d]", mode.width, mode.height);
    WriteLogLine("CDirect3D::[  Windowed: %s]", windowed ? "YES" : "NO");
    // The window is resized to the chosen mode and kept topmost before the device is rebuilt.
    if (windowed)
        SetWindowPos(g_pEngineCore->m_hWnd, HWND_TOPMOST, 0, 0, mode.width, mode.height, 0);
    // The swap chain and the device are released and their pointers cleared first, because the
    // whole device is created again below rather than reset.
    if (m_pSwapChain)
    {
        m_pSwapChain->Release();
        m_pSwapChain = nullptr;
    }
    if (m_pDevice)
    {
        m_pDevice->SetTexture(0, nullptr);
        m_pDevice->Release();
        m_pDevice = nullptr;
        g_pD3DDevice = nullptr;
    }

    m_PresentParams = D3DPRESENT_PARAMETERS();
    m_PresentParams.BackBufferWidth = static_cast<uint32_t>(mode.width);
    m_PresentParams.BackBufferHeight = static_cast<uint32_t>(mode.height);
    // In a window the back buffer takes the desktop format read by Initialize; full screen always
    // uses X8R8G8B8.
    m_PresentParams.BackBufferFormat = windowed ? m_DisplayMode.Format : D3DFMT_X8R8G8B8;
    m_PresentParams.BackBufferCount = 1;
    m_PresentParams.MultiSampleType = D3DMULTISAMPLE_NONE;
    m_PresentParams.SwapEffect = D3DSWAPEFFECT_DISCARD;
    m_PresentParams.Windowed = windowed;
    m_PresentParams.EnableAutoDepthStencil = 1;
    m_PresentParams.AutoDepthStencilFormat = D3DFMT_D24S8;
    m_PresentParams.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;

    const CreationTry* used = nullptr;
    for (const CreationTry& attempt : kCreationTries)
    {
        // Every try adds multithreaded use and turns off driver resource management.
        uint32_t behaviour = attempt.vertexProcessing | D3DCREATE_MULTITHREADED | D3DCREATE_DISABLE_DRIVER_MANAGEMENT;
        if (SUCCEEDED(m_pD3D->CreateDevice(m_Adapter, attempt.type, g_pEngineCore->m_hWnd, behaviour, &m_PresentParams,
                                           &m_pDevice)) && m_pDevice)
        {
            used = &attempt;
            break;
        }
    }
    if (!used)
    {
        // Nothing of the game can be drawn: the message, then the end.
        g_pEngineCore->ReportError("ERROR! Unable to setup Direct3D9 Device!");
        EndProgram();
    }
    g_pD3DDevice = m_pDevice;
    // Available texture memory in bytes, shifted right by 20, gives whole megabytes. With
    // gv_force_low_quality at 1 or above, g_TextureMemoryMB stores 0 while the log still shows the
    // real figure.
    uint32_t textureMegabytes = m_pDevice->GetAvailableTextureMem() >> 20;
    WriteLogLine("CDirect3D::[  Vertex Processing Mode: %s ]", used->modeName);
    WriteLogLine("CDirect3D::[  Using HAL?: %s ]", used->usingHal);
    WriteLogLine("CDirect3D::[  Using DirectX 9 ]");
    WriteLogLine("CDirect3D::[  %d (mb) Texture Memory ]", static_cast<int>(textureMegabytes));
    g_TextureMemoryMB = gv_force_low_quality >= 1.0f ? 0.0 : static_cast<double>(textureMegabytes);

    // The new device is reset with the same parameters before its swap chain is taken and before
    // PostReset reads its back buffer and sets state.
    m_pDevice->Reset(&m_PresentParams);
    m_pDevice->GetSwapChain(0, &m_pSwapChain);
    PostReset();
    ConfigureOculusRendering();
}

// The back buffer's description; false (with its log line) when it cannot be read.
static bool ReadBackBufferDesc(IDirect3DDevice9* device, D3DSURFACE_DESC* desc)
{
    IDirect3DSurface9* backBuffer = nullptr;
    if (FAILED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer)) || !backBuffer)
    {
        WriteLogLine("CGameEngine::[Unable to get back buffer surface in PostReset()!");
        return false;
    }
    HRESULT hr = backBuffer->GetDesc(desc);
    // The surface is released before the result is checked, so it is let go on both paths.
    backBuffer->Release();
    if (FAILED(hr))
    {
        WriteLogLine("CGameEngine::[Unable to get back buffer surface description in PostReset()!");
        return false;
    }
    return true;
}

bool CDirect3D::ReadBackBufferDesc()
{
    return m_pDevice && ::ReadBackBufferDesc(m_pDevice, &m_BackBufferDesc);
}

// Defaults applied by PostReset after it sets the viewport: no fixed-function lighting, clockwise
// culling, alpha blending by source alpha, and an alpha test that drops pixels whose alpha is
// below 0x88.
static void ApplyStateDefaults(IDirect3DDevice9* device)
{
    device->SetRenderState(D3DRS_LIGHTING, 0);
    device->SetRenderState(D3DRS_DITHERENABLE, 1);
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    device->SetRenderState(D3DRS_AMBIENT, 0xFFAAAAAA);
    device->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
    device->SetRenderState(D3DRS_STENCILENABLE, 0);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, 1);
    device->SetRenderState(D3DRS_ALPHAREF, 0x88);
    device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
    // The first five samplers filter linearly for min, mag and mip, with a mip LOD bias of -1.
    // Only the first three samplers wrap in U and V.
    for (uint32_t sampler = 0; sampler < 5; ++sampler)
    {
        device->SetSamplerState(sampler, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
        device->SetSamplerState(sampler, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    }
    for (uint32_t sampler = 0; sampler < 5; ++sampler)
    {
        device->SetSamplerState(sampler, D3DSAMP_MIPMAPLODBIAS, FloatBits(-1.0f));
        device->SetSamplerState(sampler, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
    }
    // Stage 0 multiplies texture by diffuse for alpha, and texture by current for colour. Stage 1
    // multiplies its own texture into that result.
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetFVF(kBasicFvf);
    for (uint32_t sampler = 0; sampler < 3; ++sampler)
    {
        device->SetSamplerState(sampler, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
        device->SetSamplerState(sampler, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
    }
    device->SetRenderState(D3DRS_ZWRITEENABLE, 1);
}

void CDirect3D::PostReset()
{
    if (!m_pDevice)
        return;
    // The settings' resolution index becomes the current mode here, so the logged resolution and
    // the projection's aspect follow the saved setting.
    g_pEngineCore->m_DisplayModeIndex = g_pEngineCore->m_GameSettings.m_ResolutionIndex;
    const DisplayMode& mode = GetCurrentDisplayMode();
    g_Console.Printf("Window Resolution: %dx%d", mode.width, mode.height);
    // Without a readable back buffer, the viewport, states, helpers, projection and fog are all
    // left as they were.
    if (!ReadBackBufferDesc())
        return;
    m_ViewportWidth = static_cast<int32_t>(m_BackBufferDesc.Width);
    m_ViewportHeight = static_cast<int32_t>(m_BackBufferDesc.Height);
    m_pDevice->EvictManagedResources();
    D3DVIEWPORT9 viewport = { 0, 0, m_BackBufferDesc.Width, m_BackBufferDesc.Height, 0.0f, 1.0f };
    m_pDevice->SetViewport(&viewport);
    ApplyStateDefaults(m_pDevice);

    // Each helper is released before it is made again, so repeated calls replace objects rather
    // than stack them. A failure reports the error and skips the projection and fog setup.
    ReleaseSpriteInterface(&g_pEngineCore->m_pSprite);
    if (FAILED(CreateSpriteInterface(m_pDevice, &g_pEngineCore->m_pSprite)))
    {
        g_pEngineCore->ReportError("Unable to setup sprite interface!");
        return;
    }
    ReleaseLineInterface(&g_pEngineCore->m_pLine);
    if (FAILED(CreateLineInterface(m_pDevice, &g_pEngineCore->m_pLine)))
    {
        g_pEngineCore->ReportError("Unable to setup line interface!");
        return;
    }
    SetupProjection();
    D3DXMATRIX identity = IdentityMatrix();
    m_pDevice->SetTransform(D3DTS_VIEW, &identity);
    SetFogDefaults();
}

// Reads the camera's state through the view services and rebuilds the projection from the
// field-of-view and plane console variables.
void CDirect3D::SetupProjection()
{
    if (!m_pDevice)
        return;
    ProjectionView view = {};
    g_ViewServices.m_pfnGetProjectionView(&view);
    // Look-down widening applies only without free look, when the camera follows an entity from
    // outside it and no cinematic is running.
    bool lookingDown = gv_freelook <= 0.0f && view.followsEntity && !view.firstPerson && !view.cinematic;
    float fov = ComputeProjectionFov(gv_fov, view.firingZoom, view.vehiclePitch, lookingDown, view.zoomed);
    float nearPlane = gv_projection_near_plane;
    float farPlane = gv_projection_far_plane;
    // Menu screens use their own near and far planes in place of the console variables.
    if (g_GUIServices.m_pfnIsMenuScreen())
    {
        nearPlane = kMenuNearPlane;
        farPlane = kMenuFarPlane;
    }
    const DisplayMode& mode = GetCurrentDisplayMode();
    float width = static_cast<float>(mode.width);
    // A zero height is treated as 1, so the aspect never divides by zero.
    float height = static_cast<float>(mode.height > 0 ? mode.height : 1);
    float aspect = width / height;
    if (IsVRActive() && !g_ViewServices.m_pfnIsEditorActive())
        aspect = width * 0.5f / height;
    D3DXMATRIX projection;
    D3DXMatrixPerspectiveFovLH(&projection, static_cast<float>(fov * kDegreesToRadians), aspect, nearPlane, farPlane);
    m_pDevice->SetTransform(D3DTS_PROJECTION, &projection);
}

bool CDirect3D::SetFogDefaults()
{
    // Without a device there is nothing to set; the result is true on every path.
    if (!m_pDevice)
        return true;
    m_pDevice->SetRenderState(D3DRS_FOGENABLE, 1);
    // Linear vertex fog in a light grey; fog start and end are not set here.
    m_pDevice->SetRenderState(D3DRS_FOGCOLOR, 0x00C0C0C0);
    m_pDevice->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
    m_pDevice->SetRenderState(D3DRS_FOGDENSITY, FloatBits(0.0055f));
    return true;
}

void CDirect3D::CreateFont(CD3DFont** ppFont, const char* face, int height, DWORD flags)
{
    if (!ppFont)
        return;
    WriteLogLine("CDirect3D::[#Creating font '%s', size %d]", face ? face : "", height);
    // Any font already in the slot is destroyed first, so one slot never holds two fonts.
    DeleteFont(ppFont);
    *ppFont = new CD3DFont(face, height, flags);
    // On an init failure the new font stays in the slot without a D3DX font, so its drawing and
    // measuring calls fail until it is created again.
    if (FAILED((*ppFont)->InitDeviceObjects(m_pDevice)))
    {
        g_pEngineCore->ReportError("Unable to setup font's device objects!");
        return;
    }
    if (FAILED((*ppFont)->RestoreDeviceObjects()))
        g_pEngineCore->ReportError("Unable to restore font's device objects!");
}

void DeleteFont(CD3DFont** ppFont)
{
    // A null slot or an empty slot is ignored. Otherwise the font is invalidated before its device
    // objects are deleted, and the slot is emptied.
    if (!ppFont || !*ppFont)
        return;
    (*ppFont)->InvalidateDeviceObjects();
    (*ppFont)->DeleteDeviceObjects();
    delete *ppFont;
    *ppFont = nullptr;
}

// Finds the first unused numbered screenshot name in data\screenshots for the chosen format and
// writes it into basePath without an extension.
bool CDirect3D::NextScreenshotPath(const char* productWord, char* basePath, size_t size)
{
    D3DXIMAGE_FILEFORMAT type;
    const char* extension = ScreenshotExtension(&type);
    // Example: with _Screenshot0 and _Screenshot1 already present in the chosen format, basePath
    // gets "..._Screenshot2". Only the current format's extension is checked.
    for (int number = 0; number < kMaxScreenshotNumber; ++number)
    {
        snprintf(basePath, size, "data\\screenshots\\%s_Screenshot%d", productWord, number);
        char file[512];
        snprintf(file, sizeof(file), "%s.%s", basePath, extension);
        if (!sys::FileExists(file))
            return true;
    }
    // Returns false when every number up to 32766 is taken; basePath then holds the last name
    // tried.
    return false;
}

HRESULT CDirect3D::SaveScreenshot(const char* basePath)
{
    if (!m_pDevice || !basePath)
        return D3DERR_INVALIDCALL;
    IDirect3DSurface9* backBuffer = nullptr;
    HRESULT hr = m_pDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer);
    if (FAILED(hr) || !backBuffer)
        return FAILED(hr) ? hr : E_FAIL;
    D3DXIMAGE_FILEFORMAT type;
    // The extension and format are read from the console variable again, so a change made since
    // NextScreenshotPath saves a file of the new format under the same base name.
    const char* extension = ScreenshotExtension(&type);
    char path[512];
    snprintf(path, sizeof(path), "%s.%s", basePath, extension);
    // The folder is created before the save, so the first screenshot has somewhere to go.
    sys::CreateDirectories("data\\screenshots");
    hr = D3DXSaveSurfaceToFileA(path, type, backBuffer, nullptr, nullptr);
    backBuffer->Release();
    // The line is printed whatever the save returned; the caller gets the save's result.
    g_Console.Printf("CGameEngine::[ Writing Screenshot '%s' ]", path);
    return hr;
}
