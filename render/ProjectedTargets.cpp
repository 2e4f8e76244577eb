/*
 * A scope object brackets drawing into an offscreen texture. The constructor saves the device's
 * viewport, render target 0 and depth surface. Bind points the device at the texture's top level
 * with a matching viewport, and the destructor restores the saved state and releases the surfaces
 * it holds.
 */
#include "render/ProjectedTargets.h"

#include <initializer_list>

CProjectedTargetScope::CProjectedTargetScope(IDirect3DDevice9* device) : m_pDevice(device)
{
    m_pDevice->GetViewport(&m_Viewport);
    // A failed query leaves the slot null, so the destructor neither restores nor releases it.
    if (FAILED(m_pDevice->GetRenderTarget(0, &m_pTarget)))
        m_pTarget = nullptr;
    if (FAILED(m_pDevice->GetDepthStencilSurface(&m_pDepth)))
        m_pDepth = nullptr;
}

CProjectedTargetScope::~CProjectedTargetScope()
{
    m_pDevice->SetViewport(&m_Viewport);
    if (m_pTarget != nullptr)
        m_pDevice->SetRenderTarget(0, m_pTarget);
    // The saved depth is restored even when it is null, which leaves no depth surface bound.
    m_pDevice->SetDepthStencilSurface(m_pDepth);
    for (IDirect3DSurface9* surface : { m_pTarget, m_pDepth, m_pBound })
        if (surface != nullptr)
            surface->Release();
}

ProjectedBindResult CProjectedTargetScope::Bind(IDirect3DTexture9* target, IDirect3DSurface9* depth, uint32_t width,
                                                uint32_t height)
{
    if (target == nullptr || FAILED(target->GetSurfaceLevel(0, &m_pBound)))
    {
        // Cleared so the destructor does not release a surface that was never obtained.
        m_pBound = nullptr;
        return ProjectedBindResult::NoSurface;
    }
    // On a failed bind the surface stays in m_pBound for the destructor to release, and the saved
    // state is restored either way.
    if (FAILED(m_pDevice->SetRenderTarget(0, m_pBound)))
        return ProjectedBindResult::TargetFailed;
    if (FAILED(m_pDevice->SetDepthStencilSurface(depth)))
        return ProjectedBindResult::DepthFailed;
    const D3DVIEWPORT9 viewport = { 0, 0, width, height, 0.0f, 1.0f };
    m_pDevice->SetViewport(&viewport);
    return ProjectedBindResult::Bound;
}
