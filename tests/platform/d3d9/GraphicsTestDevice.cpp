/*
 * Builds a test device on either backend and reads its results back. Create registers a hidden
 * window class once, makes a popup window with the OpenGL flag raised only around that call, then
 * makes a Direct3D object and a windowed device with one discard back buffer. On the gl backend it
 * then pins the loaded driver libraries. The read helpers copy a render target into a
 * system-memory surface and lock that copy, and the free functions compare colours and whole
 * frames. The destructor releases the device, the Direct3D object and the window in that order,
 * which also cleans up after a Create that failed part-way.
 */
#include "tests/platform/d3d9/GraphicsTestDevice.h"

#include "platform/system/Window.h"

#include <dlfcn.h>
#include <link.h>

#include <cstdlib>
#include <cstring>

namespace
{
    const char* kClassName = "GraphicsTestWindow";

    // Swallows WM_CLOSE so a close request cannot destroy the window while the device still draws
    // into it. Every other message goes to the default handler.
    LRESULT TestWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        return message == WM_CLOSE ? 0 : DefWindowProc(window, message, wParam, lParam);
    }

    // The GL driver's libraries stay mapped until the process ends, so that the
    // leak checker can name the driver's own allocations (and its suppressions
    // match them) instead of finding them in unloaded, unnamed modules.
    int PinDriverModule(struct dl_phdr_info* info, size_t, void*)
    {
        // Matching is by substring of each loaded module's path, so one entry covers every library
        // whose name contains it.
        static const char* const kDriverNames[] = { "gallium", "_dri", "mesa", "LLVM", "libEGL", "libGLX" };
        const char* name = info->dlpi_name;
        if (!name || !*name)
            return 0;
        for (const char* part : kDriverNames)
            if (std::strstr(name, part))
            {
                // RTLD_NOLOAD only returns a handle for a library that is already mapped, and
                // RTLD_NODELETE keeps it mapped after the last dlclose. The handle is not closed
                // here.
                dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
                break;
            }
        // Returning 0 tells dl_iterate_phdr to go on to the next module, so every loaded module is
        // checked, including ones with empty names, which are skipped.
        return 0;
    }

    void RegisterTestClass()
    {
        static bool registered = false;
        // registered stays false when RegisterClassEx fails, so a later Create tries again.
        if (registered)
            return;
        WNDCLASSEX windowClass = {};
        windowClass.lpfnWndProc = TestWindowProc;
        windowClass.lpszClassName = kClassName;
        registered = RegisterClassEx(&windowClass);
    }
}

CGraphicsTestDevice::~CGraphicsTestDevice()
{
    if (m_pDevice)
        m_pDevice->Release();
    if (m_pD3D)
        m_pD3D->Release();
    if (m_Window)
        DestroyWindow(m_Window);
}

bool CGraphicsTestDevice::Create(EGraphicsBackend backend, uint32_t width, uint32_t height, bool depth)
{
    RegisterTestClass();
    // The OpenGL window flag is set only for the window made here and reset straight afterwards,
    // so windows made later are not affected by it.
    sys::SetWindowsUseOpenGL(backend == EGraphicsBackend::kGl);
    m_Window = CreateWindowEx(0, kClassName, "graphics test", WS_POPUP, 0, 0, static_cast<int>(width),
                              static_cast<int>(height), nullptr, nullptr, nullptr, nullptr);
    sys::SetWindowsUseOpenGL(false);
    if (!m_Window)
    {
        m_Error = "no window";
        return false;
    }
    // On any failure, the members already made stay set and the destructor releases them. Error()
    // then names the step that failed.
    m_pD3D = Direct3DCreate9On(backend);
    if (!m_pD3D)
    {
        m_Error = "no Direct3D object";
        return false;
    }
    D3DPRESENT_PARAMETERS params = {};
    params.BackBufferWidth = width;
    params.BackBufferHeight = height;
    params.BackBufferFormat = D3DFMT_X8R8G8B8;
    params.BackBufferCount = 1;
    params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    params.hDeviceWindow = m_Window;
    params.Windowed = 1;
    params.EnableAutoDepthStencil = depth ? 1 : 0;
    params.AutoDepthStencilFormat = D3DFMT_D24S8;
    params.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    HRESULT hr = m_pD3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, m_Window,
                                      D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED, &params,
                                      &m_pDevice);
    if (FAILED(hr))
    {
        m_Error = "CreateDevice failed";
        return false;
    }
    if (backend == EGraphicsBackend::kGl)
        dl_iterate_phdr(PinDriverModule, nullptr);
    return true;
}

D3DCOLOR CGraphicsTestDevice::ReadPixel(int x, int y, IDirect3DSurface9* target)
{
    IDirect3DSurface9* source = target;
    // With no target, GetBackBuffer returns a back buffer that already holds a reference. With a
    // target, the AddRef below gives it the same single reference, so the one Release at the end
    // balances both paths.
    if (!source && FAILED(m_pDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &source)))
        return 0xDEADBEEF;
    if (target)
        source->AddRef();
    D3DSURFACE_DESC desc;
    source->GetDesc(&desc);
    IDirect3DSurface9* copy = nullptr;
    // 0xDEADBEEF is what the caller gets when the copy surface, the copy or the lock fails.
    D3DCOLOR result = 0xDEADBEEF;
    if (SUCCEEDED(m_pDevice->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM,
                                                         &copy, nullptr)) &&
        SUCCEEDED(m_pDevice->GetRenderTargetData(source, copy)))
    {
        D3DLOCKED_RECT locked;
        if (SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY)))
        {
            // Reads four bytes at row y, column x, using the locked pitch. x and y must lie inside
            // the surface, and its format must be 32-bit.
            std::memcpy(&result, static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch + x * 4, 4);
            copy->UnlockRect();
        }
    }
    if (copy)
        copy->Release();
    source->Release();
    return result;
}

std::vector<D3DCOLOR> CGraphicsTestDevice::ReadPixels(IDirect3DSurface9* target)
{
    std::vector<D3DCOLOR> pixels;
    IDirect3DSurface9* source = target;
    // Unlike ReadPixel, the default source here is render target 0, not back buffer 0.
    if (!source && FAILED(m_pDevice->GetRenderTarget(0, &source)))
        return pixels;
    if (target)
        source->AddRef();
    D3DSURFACE_DESC desc = {};
    IDirect3DSurface9* copy = nullptr;
    source->GetDesc(&desc);
    if (SUCCEEDED(m_pDevice->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM,
                                                         &copy, nullptr)) &&
        SUCCEEDED(m_pDevice->GetRenderTargetData(source, copy)))
    {
        D3DLOCKED_RECT locked;
        if (SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY)))
        {
            pixels.resize(static_cast<size_t>(desc.Width) * desc.Height);
            // Copies row by row because the locked pitch can be wider than Width * 4. The result
            // has no padding, so texel (x, y) is at index y * Width + x.
            for (uint32_t y = 0; y < desc.Height; ++y)
                std::memcpy(pixels.data() + static_cast<size_t>(y) * desc.Width,
                            static_cast<uint8_t*>(locked.pBits) + static_cast<size_t>(y) * locked.Pitch,
                            static_cast<size_t>(desc.Width) * 4);
            copy->UnlockRect();
        }
    }
    if (copy)
        copy->Release();
    source->Release();
    return pixels;
}

std::vector<D3DCOLOR> CGraphicsTestDevice::ReadColours(IDirect3DSurface9* target)
{
    std::vector<D3DCOLOR> pixels = ReadPixels(target);
    for (D3DCOLOR& pixel : pixels)
        pixel &= 0x00FFFFFF;
    return pixels;
}

bool CGraphicsTestDevice::InOrder(std::initializer_list<int> indices)
{
    int previous = -1;
    for (int index : indices)
    {
        // Indices must be strictly increasing. A repeated index or a negative one fails, and an
        // empty list returns true.
        if (index < 0 || index <= previous)
            return false;
        previous = index;
    }
    return true;
}

IDirect3DTexture9* CGraphicsTestDevice::MakeTexture(int width, int height, const std::function<D3DCOLOR(int, int)>& colour)
{
    IDirect3DTexture9* texture = nullptr;
    if (!m_pDevice ||
        FAILED(m_pDevice->CreateTexture(width, height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr)))
        return nullptr;
    D3DLOCKED_RECT locked = {};
    texture->LockRect(0, &locked, nullptr, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            static_cast<D3DCOLOR*>(locked.pBits)[y * (locked.Pitch / 4) + x] = colour(x, y);
    texture->UnlockRect(0);
    // The caller owns the texture's one reference and must Release it.
    return texture;
}

bool ColorNear(D3DCOLOR actual, D3DCOLOR expected, int tolerance)
{
    // Checks all four bytes, alpha included. For example, 0xFF102030 against 0xFF112032 passes at
    // the default tolerance of 2, while 0xFF102034 fails on blue.
    for (int shift = 0; shift < 32; shift += 8)
    {
        int a = static_cast<int>((actual >> shift) & 0xFF), e = static_cast<int>((expected >> shift) & 0xFF);
        if (std::abs(a - e) > tolerance)
            return false;
    }
    return true;
}

int DifferingPixels(const std::vector<D3DCOLOR>& a, const std::vector<D3DCOLOR>& b)
{
    int count = 0;
    // Compares only the first min(a.size(), b.size()) pixels; pixels past the end of the shorter
    // frame are not counted.
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        count += a[i] != b[i];
    return count;
}
