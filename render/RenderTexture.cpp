/*
 * Manages the imposter atlas: one 2048 x 2048 render-target texture and its level-0 surface. Init
 * always starts from Release, so it can be called again after a device reset without keeping old
 * objects. The size fields are non-zero only after a successful Init and are set back to 0 by
 * Release.
 */
#include "render/RenderTexture.h"

#include "engine/Console.h"
#include "engine/Direct3D.h"
#include "engine/EngineLog.h"
#include "engine/TextureHelpers.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/D3DXTexture.h"

CRenderTexture::CRenderTexture()
    : m_pTexture(nullptr), m_pTextureSurf(nullptr), m_iWidth(0), m_iHeight(0)
{
}

bool CRenderTexture::Init()
{
    Release();
    IDirect3DDevice9* device = g_pD3DDevice;
    // A missing device counts as a failure, as does a failed creation.
    if (!device || FAILED(D3DXCreateTexture(device, kImposterAtlasSize, kImposterAtlasSize, 1, D3DUSAGE_RENDERTARGET,
                                            D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &m_pTexture)))
    {
        m_pTexture = nullptr;
        WriteLogLine("ERROR: FAILED TO CREATE RENDER TEXTURE in CRenderTexture::Init()!");
        return false;
    }
    if (FAILED(m_pTexture->GetSurfaceLevel(0, &m_pTextureSurf)) || !m_pTextureSurf)
    {
        m_pTextureSurf = nullptr;
        WriteLogLine("ERROR: FAILED TO CREATE RENDER TEXTURE SURFACE in CRenderTexture::Init()!");
        // Releases the texture just created, so a failed Init leaves every field empty.
        Release();
        return false;
    }
    m_iWidth = kImposterAtlasSize;
    m_iHeight = kImposterAtlasSize;
    // Cleared to 0 so unused atlas cells start blank.
    ClearTextureToColor(m_pTexture, 0);
    g_Console.Printf("CRenderTexture::[Initialized imposter texture...%dx%d pixels]", m_iWidth, m_iHeight);
    return true;
}

void CRenderTexture::Release()
{
    // The surface holds a reference taken from the texture and is released before the texture.
    if (m_pTextureSurf)
    {
        m_pTextureSurf->Release();
        m_pTextureSurf = nullptr;
    }
    if (m_pTexture)
    {
        m_pTexture->Release();
        m_pTexture = nullptr;
    }
    m_iWidth = 0;
    m_iHeight = 0;
}
