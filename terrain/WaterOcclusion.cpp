// The occlusion surface: a small target of the back buffer's format with its
// own depth surface, cleared to grey inside a scene of its own, and one empty
// occlusion query for each flagged visibility cell. It is kept working for a
// caller to come; nothing in the game asks for it yet.
#include "terrain/Water.h"

#include "engine/Console.h"
#include "engine/EngineCore.h"
#include "platform/d3d9/D3D9Interfaces.h"

// Set by CreateOcclusionRenderSurface; the surface is the texture's level 0 and holds a reference
// of its own.
IDirect3DTexture9*      g_pOcclusionTexture = nullptr;
IDirect3DSurface9*      g_pOcclusionSurface = nullptr;
IDirect3DSurface9*      g_pOcclusionDepthSurface = nullptr;
WaterOcclusionServices  g_WaterOcclusionServices = {};

namespace
{
    // The target and the depth surface share this 320 x 240 size, which is needed for them to be
    // bound together.
    const uint32_t kOcclusionWidth = 320;
    const uint32_t kOcclusionHeight = 240;
    const D3DCOLOR kOcclusionClear = 0xFFC8C8C8;   // opaque grey
    // Bounds the polling so a query that never answers cannot hold the thread; after that its
    // result is dropped.
    const int      kMaxOcclusionWaitSpins = 1000000;

    D3DFORMAT BackBufferFormat(IDirect3DDevice9* device)
    {
        IDirect3DSurface9* back = nullptr;
        D3DSURFACE_DESC desc = {};
        // A fallback format, kept when the back buffer cannot be read; GetDesc otherwise
        // overwrites it.
        desc.Format = D3DFMT_A8R8G8B8;
        if (SUCCEEDED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back)) && back != nullptr)
        {
            back->GetDesc(&desc);
            // Drops the reference that GetBackBuffer added.
            back->Release();
        }
        return desc.Format;
    }

    // Issues one empty query and waits for its answer.
    void IssueEmptyQuery(IDirect3DQuery9* query)
    {
        // Begin and End with nothing drawn between them.
        query->Issue(D3DISSUE_BEGIN);
        query->Issue(D3DISSUE_END);
        uint32_t pixels = 0;
        // GetData returns S_FALSE while the query is pending; any other result, success or error,
        // ends the wait, and the pixel count is discarded.
        for (int spin = 0; spin < kMaxOcclusionWaitSpins; ++spin)
            if (query->GetData(&pixels, sizeof pixels, D3DGETDATA_FLUSH) != S_FALSE)
                return;
    }
}

HRESULT CreateOcclusionRenderSurface()
{
    IDirect3DDevice9* device = g_pEngineCore->m_D3D.m_pDevice;
    // Releases the previous objects first, so repeated calls do not stack them, and any failure
    // below leaves all three pointers null.
    ReleaseOcclusionResources();
    // A null device short-circuits before any creation.
    if (device == nullptr ||
        FAILED(device->CreateTexture(kOcclusionWidth, kOcclusionHeight, 1, D3DUSAGE_RENDERTARGET,
                                     BackBufferFormat(device), D3DPOOL_DEFAULT, &g_pOcclusionTexture, nullptr)) ||
        FAILED(g_pOcclusionTexture->GetSurfaceLevel(0, &g_pOcclusionSurface)))
    {
        // Frees the texture when only GetSurfaceLevel failed.
        ReleaseOcclusionResources();
        g_Console.Printf("Error FAILED TO CREATE OCCLUSION RENDER TARGET");
        return E_FAIL;
    }
    // The depth surface is made last; if it fails, the target goes too, so the three exist
    // together or not at all.
    if (FAILED(device->CreateDepthStencilSurface(kOcclusionWidth, kOcclusionHeight, D3DFMT_D16, D3DMULTISAMPLE_NONE,
                                                 0, 1, &g_pOcclusionDepthSurface, nullptr)))
    {
        ReleaseOcclusionResources();
        g_Console.Printf("Error FAILED TO CREATE OCCLUSION 'RENDER TO SURFACE'");
        return E_FAIL;
    }
    return S_OK;
}

void RenderOcclusionQueries()
{
    IDirect3DDevice9* device = g_pEngineCore->m_D3D.m_pDevice;
    if (device == nullptr || g_pOcclusionSurface == nullptr || g_pOcclusionDepthSurface == nullptr)
        return g_Console.Printf("Error FAILED TO CREATE OCCLUSION RENDER TARGET");
    IDirect3DSurface9 *savedTarget = nullptr, *savedDepth = nullptr;
    // Both getters add references, which are released after the surfaces are restored.
    device->GetRenderTarget(0, &savedTarget);
    device->GetDepthStencilSurface(&savedDepth);
    device->SetRenderTarget(0, g_pOcclusionSurface);
    device->SetDepthStencilSurface(g_pOcclusionDepthSurface);
    device->BeginScene();
    // Cleared inside a scene of its own to the opaque grey.
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kOcclusionClear, 1.0f, 0);
    // With no callback there are zero cells and no query is created.
    const int32_t cells = g_WaterOcclusionServices.m_pfnFlaggedCellCount != nullptr
                              ? g_WaterOcclusionServices.m_pfnFlaggedCellCount()
                              : 0;
    IDirect3DQuery9* query = nullptr;
    // One query object serves every cell, since each issue waits for its answer before the next.
    if (cells > 0 && FAILED(device->CreateQuery(D3DQUERYTYPE_OCCLUSION, &query)))
        query = nullptr;
    // The loop ends at once when query creation failed.
    for (int32_t cell = 0; cell < cells && query != nullptr; ++cell)
        IssueEmptyQuery(query);
    if (query != nullptr)
        query->Release();
    device->EndScene();
    // Restored after EndScene so the caller's rendering continues on its own target and depth
    // surface.
    device->SetRenderTarget(0, savedTarget);
    device->SetDepthStencilSurface(savedDepth);
    for (IDirect3DSurface9* surface : { savedTarget, savedDepth })
        if (surface != nullptr)
            surface->Release();
}

void ReleaseOcclusionResources()
{
    // Surfaces first, then the texture; each pointer is nulled so a second call does nothing.
    for (IDirect3DSurface9** surface : { &g_pOcclusionSurface, &g_pOcclusionDepthSurface })
    {
        if (*surface != nullptr)
            (*surface)->Release();
        *surface = nullptr;
    }
    if (g_pOcclusionTexture != nullptr)
        g_pOcclusionTexture->Release();
    g_pOcclusionTexture = nullptr;
}
