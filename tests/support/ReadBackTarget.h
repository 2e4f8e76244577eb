// tests/support/ReadBackTarget.h
//
// The colour target a gl read-back test draws into: an A8R8G8B8
// render-target texture, bound as the device's render target 0 while the
// object lives. When it goes, the target bound before is bound again and
// everything is released, on every way out of the test (an assertion's
// return included). Made() is false when the texture or its surface could
// not be made; nothing is bound then, and the test asserts it before it
// draws.
#pragma once

#include "platform/d3d9/D3D9Interfaces.h"

#include <cstdint>

class CReadBackTarget
{
public:
    CReadBackTarget(IDirect3DDevice9* device, uint32_t width, uint32_t height);
    ~CReadBackTarget();

    bool               Made() const { return m_pSurface != nullptr; }
    IDirect3DSurface9* Surface() const { return m_pSurface; }   // what the test reads back

    CReadBackTarget(const CReadBackTarget&) = delete;
    CReadBackTarget& operator=(const CReadBackTarget&) = delete;

private:
    IDirect3DDevice9*  m_pDevice;
    IDirect3DTexture9* m_pTexture = nullptr;
    IDirect3DSurface9* m_pSurface = nullptr;
    IDirect3DSurface9* m_pBack = nullptr;   // the device's target before this one
};
