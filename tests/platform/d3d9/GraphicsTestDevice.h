// tests/platform/d3d9/GraphicsTestDevice.h
//
// A graphics device for tests, on either backend: a hidden window of the
// given size (made for OpenGL on the gl backend) and a device drawing into
// it, with helpers to read pixels back and to query the recording journal.
// Keep targets tiny (64 x 64): the gl backend runs on a software renderer.
#pragma once

#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/Direct3D9.h"
#include "platform/d3d9/GraphicsJournal.h"

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

class CGraphicsTestDevice
{
public:
    CGraphicsTestDevice() = default;
    ~CGraphicsTestDevice();

    // False (with the reason in Error()) when the backend cannot start.
    bool Create(EGraphicsBackend backend, uint32_t width = 64, uint32_t height = 64, bool depth = true);

    IDirect3DDevice9* Device() const { return m_pDevice; }
    IDirect3D9*       Direct3D() const { return m_pD3D; }
    HWND              Window() const { return m_Window; }
    const std::string& Error() const { return m_Error; }

    // The journal of the recording backend; null on gl.
    CGraphicsJournal* Journal() const { return m_pDevice ? m_pDevice->GetJournal() : nullptr; }

    // One texel of a render target (the back buffer when null) as 0xAARRGGBB,
    // read through GetRenderTargetData into system memory.
    D3DCOLOR ReadPixel(int x, int y, IDirect3DSurface9* target = nullptr);

    // Every texel of a render target (render target 0 when null), row by row,
    // as 0xAARRGGBB; empty when it cannot be read (32-bit colour formats only).
    std::vector<D3DCOLOR> ReadPixels(IDirect3DSurface9* target = nullptr);

    // ReadPixels with the alpha channel cleared (0x00RRGGBB), for frames whose
    // alpha the drawing leaves to the blend and the test does not judge.
    std::vector<D3DCOLOR> ReadColours(IDirect3DSurface9* target = nullptr);

    // A managed A8R8G8B8 texture painted texel by texel (colour(x, y)); null
    // when it cannot be made.
    IDirect3DTexture9* MakeTexture(int width, int height, const std::function<D3DCOLOR(int, int)>& colour);

    // True when each named call (by journal index) comes after the previous one.
    static bool InOrder(std::initializer_list<int> indices);

private:
    IDirect3D9*       m_pD3D = nullptr;
    IDirect3DDevice9* m_pDevice = nullptr;
    HWND              m_Window = nullptr;
    std::string       m_Error;
};

// Channels of a colour within a tolerance, for comparing filtered pixels.
bool ColorNear(D3DCOLOR actual, D3DCOLOR expected, int tolerance = 2);

// How many pixels two frames of one size differ in (over the shorter).
int DifferingPixels(const std::vector<D3DCOLOR>& a, const std::vector<D3DCOLOR>& b);
