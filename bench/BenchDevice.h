// bench/BenchDevice.h
//
// A gl device for a benchmark program, made as the program makes its own: a
// borderless window of the given size, made for OpenGL, and a Direct3D 9
// device on the gl backend drawing into it with no vertical sync, with a
// 24-bit depth and 8-bit stencil buffer when asked. Benchmarks run headless
// through SDL's offscreen driver unless SDL_VIDEODRIVER says otherwise.
//
// Release lets go of the device, then Direct3D, then the window; the caller
// releases its own resources of the device first.
#pragma once

#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/Direct3D9.h"
#include "platform/system/Window.h"

#include <cstdint>

struct BenchDevice
{
    HWND              window = nullptr;
    IDirect3D9*       d3d = nullptr;
    IDirect3DDevice9* device = nullptr;

    // False when no window or gl device could be made; whatever was made is released.
    bool Create(const char* name, uint32_t size, bool depth)
    {
        WNDCLASSEX windowClass = {};
        windowClass.lpfnWndProc = [](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
            return DefWindowProc(w, m, wp, lp);
        };
        windowClass.lpszClassName = name;
        RegisterClassEx(&windowClass);
        sys::SetWindowsUseOpenGL(true);
        window = CreateWindowEx(0, name, "bench", WS_POPUP, 0, 0, static_cast<int>(size), static_cast<int>(size),
                                nullptr, nullptr, nullptr, nullptr);
        d3d = window ? Direct3DCreate9On(EGraphicsBackend::kGl) : nullptr;
        if (!d3d)
        {
            Release();
            return false;
        }
        D3DPRESENT_PARAMETERS params = {};
        params.BackBufferWidth = params.BackBufferHeight = size;
        params.BackBufferFormat = D3DFMT_X8R8G8B8;
        params.EnableAutoDepthStencil = depth ? 1 : 0;
        params.AutoDepthStencilFormat = depth ? D3DFMT_D24S8 : D3DFMT_UNKNOWN;
        params.SwapEffect = D3DSWAPEFFECT_DISCARD;
        params.hDeviceWindow = window;
        params.Windowed = 1;
        params.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
        if (SUCCEEDED(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &params,
                                        &device)))
            return true;
        Release();
        return false;
    }

    void Release()
    {
        if (device)
            device->Release();
        if (d3d)
            d3d->Release();
        if (window)
            DestroyWindow(window);
        device = nullptr;
        d3d = nullptr;
        window = nullptr;
    }
};
