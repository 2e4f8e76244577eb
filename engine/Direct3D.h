// engine/Direct3D.h
//
// CDirect3D is the engine's Direct3D 9 layer, one member of the engine object.
// At start-up it creates the Direct3D object, lists the adapters with the
// monitor on each (choosing the headset's adapter when a headset is on), logs
// the device capabilities and refuses hardware below pixel shader 3.0 with a
// single render target, and fills the table of display modes that the
// options window offers. Entering the game creates the device with one fixed
// set of present parameters, trying hardware, mixed and software vertex
// processing on the HAL device and then the software device type.
//
// After every creation and reset PostReset applies the render-state defaults,
// the sprite and line interfaces, the projection and the fog. The projection
// is rebuilt every frame. A lost device is noticed at the start of every
// render (the frame is skipped) and at Present, which runs ResetDevice: every
// subsystem's default-pool resources are released in one fixed order, the
// device is reset (a failed reset ends the program), and the resources are
// created again in a fixed order. Alt+Enter goes through the same reset.
//
// The fonts of the whole program are CD3DFont objects made by CreateFont and
// released by DeleteFont; they are recreated around every reset.
//
// Threads: main thread only. The device is created multithreaded because the
// texture bank's loader thread creates textures on it.
//
// Failures the game cannot run without (no Direct3D object, no device, a
// failed reset) show their message and end the process with kExitFatal.
//
// Lifetime: the object lives inside the engine; Shutdown leaves every pointer
// empty and runs from the engine's explicit shutdown, while every other
// object is still alive.
#pragma once

#include "platform/d3d9/D3D9Types.h"
#include "platform/system/Win32Types.h"

#include <cstddef>
#include <cstdint>

class CD3DFont;
struct IDirect3DSwapChain9;

// One row of the display-mode table.
struct DisplayMode
{
    int32_t width;
    int32_t height;
};

const int kMaxDisplayModes = 32;
const int kMonitorTextLength = 1024;   // each output of GetMonitorName

class CDirect3D
{
public:
    CDirect3D();

    // Start-up: Direct3D object, adapters, capabilities, display modes and
    // the current mode of the default adapter. Called once, before the
    // window's device exists.
    void Initialize();
    void EnumerateAdapters();
    void GetMonitorName(UINT adapter, char* line, char* name);   // both outputs kMonitorTextLength
    void LogDeviceCaps();                // ends the program on insufficient hardware
    void EnumerateDisplayModes();

    // The device.
    void ChangeResolution();             // creates the device for the engine's display-mode index
    void PostReset();                    // state defaults after every creation and reset
    bool ReadBackBufferDesc();           // into m_BackBufferDesc; false with a log line
    void SetupProjection();              // also every frame, from the view step
    bool SetFogDefaults();               // always true
    bool WaitForLostDevice();            // true: no device or device lost, skip the frame
    void ResetDevice(bool force);
    void ToggleFullscreen();             // the window procedure has already inverted the windowed flag

    // Fonts: the slot's font is replaced by a new one.
    void CreateFont(CD3DFont** ppFont, const char* face, int height, DWORD flags);

    HRESULT SaveScreenshot(const char* basePath);   // path without extension

    // Teardown.
    void ReleaseAll();
    void Shutdown();

    // The screenshot name in use for the next picture: the first number
    // whose file of the current format does not exist yet.
    static bool NextScreenshotPath(const char* productWord, char* basePath, size_t size);

    IDirect3DDevice9*     m_pDevice;
    D3DCAPS9              m_Caps;                 // of the HAL device on the default adapter
    IDirect3DSwapChain9*  m_pSwapChain;
    IDirect3D9*           m_pD3D;
    D3DDISPLAYMODE        m_DisplayMode;          // the default adapter's mode at start-up
    D3DPRESENT_PARAMETERS m_PresentParams;        // of creation, reused by every reset
    int32_t               m_VertexShaderLevel;    // 0..3
    int32_t               m_PixelShaderLevel;     // 0..7
    D3DSURFACE_DESC       m_BackBufferDesc;       // back buffer 0 after the last PostReset
    int32_t               m_NumDisplayModes;      // rows of g_DisplayModes filled by the enumeration
    int32_t              m_ViewportWidth;
    int32_t              m_ViewportHeight;
    uint32_t             m_Adapter;               // 0, or the headset's adapter once the resolution is set
    CD3DFont*            m_pFont;                 // the small font of console, loading screen, GUI and editor
};

// Releases a font's device objects and texture, destroys it and empties the slot.
void DeleteFont(CD3DFont** ppFont);

// Steps shared by entering the game and the device reset.
class CGameEngine;
void ReloadEnvironmentCubeMap(CGameEngine& engine);    // "data\textures\cubemap.dds"; a failure is logged
void RecreateHDRResources(IDirect3DDevice9* device);    // the HDR formats lost, destroyed, created, reset
void ReloadGPUParticleEffect(CGameEngine& engine);      // with the shadow-map filtering mode

// Releases a device object when set and empties the pointer.
template <class T>
inline void ReleaseDeviceObject(T*& object)
{
    if (object)
    {
        object->Release();
        object = nullptr;
    }
}

// Whether an adapter mode goes into the display-mode table: 32-bit, at least
// 800 x 600, and 60 Hz (a rate that rounds to 60) unless the game is windowed,
// where every size fits.
bool IsUsableDisplayMode(const D3DDISPLAYMODE& mode, bool windowed);

// The display-mode row in use, the index kept within the filled rows.
const DisplayMode& GetCurrentDisplayMode();

// The field of view of the projection in degrees, from gv_fov less the
// soldier's firing zoom (degrees), the vehicle camera's downward pitch
// (radians), the zoom flag and the 5..120 limits.
float ComputeProjectionFov(float fovVariable, float firingZoom, float vehicleCameraPitch, bool lookingDownApplies,
                           bool zooming);

// The display modes: six usual sizes at load, then 0 x 0; the enumeration
// overwrites from row 0. The engine's display-mode index picks the row in use,
// and every screen size in the engine is that row.
extern DisplayMode g_DisplayModes[kMaxDisplayModes];

extern int32_t           g_HeadsetAdapter;    // adapter showing the headset's display, -1 when none
extern uint8_t           g_DeviceLost;        // 1 from a lost device until a reset succeeds
extern double            g_TextureMemoryMB;   // available texture memory after creation
extern IDirect3DDevice9* g_pD3DDevice;        // the device, published for the video and HDR code
extern IDirect3D9*       g_pD3D;              // the Direct3D object, published likewise
