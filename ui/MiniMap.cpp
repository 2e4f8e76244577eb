/*
 * Draws the terrain from straight above into the minimap render texture and can save the result as
 * a bitmap in the cache folder. GenerateMiniMapTexture first records the device's render target,
 * depth surface and viewport. It then binds level 0 of the texture with the projected depth buffer
 * (BindMiniMap), clears and draws (DrawMiniMap), restores the recorded state and releases each
 * surface reference it obtained. The file is written only when the bind succeeded, and only after
 * the device state has been restored. With beginScene set, the call brackets its own
 * BeginScene/EndScene; otherwise the caller must already be inside a scene.
 */
#include "ui/MiniMap.h"

#include "ui/GUI.h"

#include "engine/Console.h"
#include "engine/GameEngine.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/D3DXTexture.h"
#include "platform/system/Paths.h"

#include <initializer_list>

const char kCachedMiniMapFile[] = "data\\cache\\Cached_Minimap.bmp";

namespace
{
    const char     kCacheFolder[] = "data\\cache";
    const D3DCOLOR kOpaqueWhite = 0xFFFFFFFF;

    // An absent service answers false, so a missing entry in the table reads as "no".
    bool Ask(bool (*service)()) { return service != nullptr && service(); }

    // The top-down view of the unit square the terrain quad covers.
    void MiniMapMatrices(D3DXMATRIX* view, D3DXMATRIX* projection, D3DXMATRIX* world)
    {
        // The tiny offsets keep the eye-to-target direction from being exactly parallel to the up
        // vector (0, 1, 0); a look-at matrix with a parallel up vector is degenerate.
        const D3DXVECTOR3 eye(-0.00001f, 10.0f, 0.0f), at(0.000001f, 0.000001f, -0.0000001f), up(0.0f, 1.0f, 0.0f);
        D3DXMatrixLookAtLH(view, &eye, &at, &up);
        // The 0.999 x 0.999 orthographic volume looks down from height 10, with the near and far
        // planes at 0.006 and 150.
        D3DXMatrixOrthoLH(projection, 0.999f, 0.999f, 0.006f, 150.0f);
        D3DXMatrixIdentity(world);
    }

    // Binds level 0 of the minimap texture and the projected depth surface;
    // false, with the failing step's line, when either cannot be set.
    bool BindMiniMap(IDirect3DDevice9* device, IDirect3DSurface9** surface)
    {
        // On failure the pointer is cleared so the caller's release loop skips it. On the later
        // failures the surface is already held, and the caller releases it.
        if (FAILED(g_pMiniMapRenderTexture->GetSurfaceLevel(0, surface)))
        {
            *surface = nullptr;
            g_Console.Printf("Error - CGUI::[FAILED GetSurfaceLevel() in GenerateMiniMapTexture()]");
            return false;
        }
        if (FAILED(device->SetRenderTarget(0, *surface)))
        {
            g_Console.Printf("Error - CGUI::[FAILED SetRenderTarget() in GenerateMiniMapTexture()]");
            return false;
        }
        if (FAILED(device->SetDepthStencilSurface(g_Engine.m_pProjectedZBuffer)))
        {
            g_Console.Printf("Error - CGameEngine::[m_pProjectedZBuffer FAILED SetDepthStencilSurface() in "
                             "CGameEngine::GenerateMiniMapTexture()]");
            return false;
        }
        // The viewport spans the whole kMiniMapSize square, with the full depth range 0..1.
        const D3DVIEWPORT9 viewport = { 0, 0, kMiniMapSize, kMiniMapSize, 0.0f, 1.0f };
        device->SetViewport(&viewport);
        return true;
    }

    void DrawMiniMap(IDirect3DDevice9* device, IDirect3DSurface9* surface, int renderType)
    {
        D3DSURFACE_DESC desc = {};
        surface->GetDesc(&desc);
        g_Console.Printf("Rendering Minimap - size (%dx%d) Render type (%d)", static_cast<int>(desc.Width),
                         static_cast<int>(desc.Height), renderType);
        // The target is cleared to opaque white and the depth to 1, so anything the terrain pass
        // leaves untouched stays white.
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kOpaqueWhite, 1.0f, 0);
        D3DXMATRIX view, projection, world;
        MiniMapMatrices(&view, &projection, &world);
        // Alpha writes are masked out, so the drawn terrain keeps the opaque alpha left by the
        // clear.
        device->SetRenderState(D3DRS_COLORWRITEENABLE,
                               D3DCOLORWRITEENABLE_RED | D3DCOLORWRITEENABLE_GREEN | D3DCOLORWRITEENABLE_BLUE);
        const MiniMapServices& s = g_MiniMapServices;
        if (!Ask(s.m_pfnIsIndoorLevel) && Ask(s.m_pfnHasTerrainEffect) && s.m_pfnRenderTerrain != nullptr)
            s.m_pfnRenderTerrain(&view, &projection, renderType, &world);
        // The full colour mask is put back because the render state stays on the device for later
        // passes.
        device->SetRenderState(D3DRS_COLORWRITEENABLE, D3DCOLORWRITEENABLE_RED | D3DCOLORWRITEENABLE_GREEN |
                                                           D3DCOLORWRITEENABLE_BLUE | D3DCOLORWRITEENABLE_ALPHA);
    }

    void SaveMiniMap()
    {
        // Because of the short-circuit, no save is tried when the folder cannot be created; both
        // failures print the same message.
        if (!sys::CreateDirectories(kCacheFolder) ||
            FAILED(D3DXSaveTextureToFile(kCachedMiniMapFile, D3DXIFF_BMP, g_pMiniMapRenderTexture, nullptr)))
            g_Console.Printf("Error - CGUI::[FAILED to save '%s' in GenerateMiniMapTexture()]", kCachedMiniMapFile);
    }
}

void CGUI::GenerateMiniMapTexture(bool save, int renderType, bool beginScene)
{
    IDirect3DDevice9* device = g_Engine.m_D3D.m_pDevice;
    if (g_pMiniMapRenderTexture == nullptr || device == nullptr)
        return;
    if (beginScene)
        device->BeginScene();
    IDirect3DSurface9 *savedTarget = nullptr, *savedDepth = nullptr, *surface = nullptr;
    D3DVIEWPORT9 savedViewport = {};
    // Each Get* call adds a reference, and the loop further down releases it.
    device->GetRenderTarget(0, &savedTarget);
    device->GetDepthStencilSurface(&savedDepth);
    device->GetViewport(&savedViewport);
    const bool drawn = BindMiniMap(device, &surface);
    if (drawn)
        DrawMiniMap(device, surface, renderType);
    // Only a target that was actually obtained is restored; render target 0 cannot be set to null.
    if (savedTarget != nullptr)
        device->SetRenderTarget(0, savedTarget);
    // A null depth surface is restored as well, which simply unbinds depth.
    device->SetDepthStencilSurface(savedDepth);
    device->SetViewport(&savedViewport);
    for (IDirect3DSurface9* s : { savedTarget, savedDepth, surface })
        if (s != nullptr)
            s->Release();
    if (beginScene)
        device->EndScene();
    // The save comes after EndScene and the restore, so the file holds the finished picture.
    if (drawn && save)
        SaveMiniMap();
}
