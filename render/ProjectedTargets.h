// render/ProjectedTargets.h
//
// The device state that the top-down passes into the engine's projected
// targets (the fog of war, the territory texture) put aside while they draw:
// the viewport, render target 0 and the depth-stencil surface, saved when the
// scope opens and put back, with the saved references released, when it
// closes. Bind sets level 0 of a target texture and a depth surface and a
// viewport of the given size from (0, 0), depth 0..1; it reports which step
// failed so that each pass can log its own line.
//
// Threads: main thread only.
#pragma once

#include "platform/d3d9/D3D9Interfaces.h"

enum class ProjectedBindResult
{
    Bound,
    NoSurface,        // GetSurfaceLevel failed
    TargetFailed,     // SetRenderTarget failed
    DepthFailed,      // SetDepthStencilSurface failed
};

class CProjectedTargetScope
{
public:
    explicit CProjectedTargetScope(IDirect3DDevice9* device);
    ~CProjectedTargetScope();
    CProjectedTargetScope(const CProjectedTargetScope&) = delete;
    CProjectedTargetScope& operator=(const CProjectedTargetScope&) = delete;

    ProjectedBindResult Bind(IDirect3DTexture9* target, IDirect3DSurface9* depth, uint32_t width, uint32_t height);

private:
    IDirect3DDevice9*  m_pDevice;
    D3DVIEWPORT9       m_Viewport = {};
    IDirect3DSurface9* m_pTarget = nullptr;
    IDirect3DSurface9* m_pDepth = nullptr;
    IDirect3DSurface9* m_pBound = nullptr;
};
