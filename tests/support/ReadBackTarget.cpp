/*
 * Makes the texture and its level-0 surface, then saves the bound target and binds the surface.
 * The destructor binds the saved target again and releases each reference it holds.
 */
#include "tests/support/ReadBackTarget.h"

CReadBackTarget::CReadBackTarget(IDirect3DDevice9* device, uint32_t width, uint32_t height) : m_pDevice(device)
{
    // Either failure returns before the old target is fetched, so m_pBack stays null and the
    // destructor binds nothing.
    if (device->CreateTexture(width, height, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &m_pTexture,
                              nullptr) != S_OK)
    {
        m_pTexture = nullptr;
        return;
    }
    if (m_pTexture->GetSurfaceLevel(0, &m_pSurface) != S_OK)
    {
        m_pSurface = nullptr;
        return;
    }
    device->GetRenderTarget(0, &m_pBack);
    device->SetRenderTarget(0, m_pSurface);
}

CReadBackTarget::~CReadBackTarget()
{
    if (m_pBack)
    {
        m_pDevice->SetRenderTarget(0, m_pBack);
        m_pBack->Release();
    }
    if (m_pSurface)
        m_pSurface->Release();
    if (m_pTexture)
        m_pTexture->Release();
}
