// tests/net/TextureRefusingDevice.h
//
// A graphics device that refuses every texture, as a device out of memory
// does, and counts the refusals. Nothing else of it is meant to be used:
// every other call fails. For tests of the game's handling of a texture it
// could not make. The test owns it (references are not counted).
#pragma once

#include "platform/d3d9/D3D9Interfaces.h"

// Every method is defined inline, so a test can keep one on the stack or as a member and pass its
// address wherever a Direct3D 9 device is expected. Only CreateTexture changes any state.
class CTextureRefusingDevice : public IDirect3DDevice9
{
public:
    // Both counts stay fixed at 1 and nothing deletes the object. Code under test can release the
    // device as it would a real one, and it stays alive for the test's later checks.
    uint32_t AddRef() override { return 1; }
    uint32_t Release() override { return 1; }

    // The count goes up before the output pointer is checked, so a call with a null ppTexture
    // still counts. Three texture requests leave m_Refused at 3.
    HRESULT CreateTexture(uint32_t, uint32_t, uint32_t, uint32_t, D3DFORMAT, D3DPOOL, IDirect3DTexture9** ppTexture,
                          void*) override
    {
        ++m_Refused;
        // Clearing the output means a caller that ignores the result sees no texture, rather than
        // whatever its variable held before.
        if (ppTexture)
            *ppTexture = nullptr;
        // This result differs from the D3DERR_INVALIDCALL returned by every other creator, so a
        // test can tell the texture path apart from a call that went elsewhere.
        return D3DERR_OUTOFVIDEOMEMORY;
    }

    // The device never resets this public counter. A test reads it after the code under test has
    // run, or sets it to zero itself between phases.
    int m_Refused = 0;

    // The getters below never write their output arguments, so a caller that reads them after the
    // failure sees only its own initial values.
    HRESULT TestCooperativeLevel() override { return D3DERR_INVALIDCALL; }
    // Reports zero free texture memory, which matches the out-of-memory answer CreateTexture
    // gives.
    uint32_t GetAvailableTextureMem() override { return {}; }
    HRESULT EvictManagedResources() override { return D3DERR_INVALIDCALL; }
    HRESULT GetDirect3D(IDirect3D9**) override { return D3DERR_INVALIDCALL; }
    HRESULT GetDeviceCaps(D3DCAPS9*) override { return D3DERR_INVALIDCALL; }
    HRESULT GetDisplayMode(uint32_t, D3DDISPLAYMODE*) override { return D3DERR_INVALIDCALL; }
    HRESULT GetSwapChain(uint32_t, IDirect3DSwapChain9**) override { return D3DERR_INVALIDCALL; }
    HRESULT Reset(D3DPRESENT_PARAMETERS*) override { return D3DERR_INVALIDCALL; }
    HRESULT Present(const RECT*, const RECT*, HWND, const void*) override { return D3DERR_INVALIDCALL; }
    HRESULT GetBackBuffer(uint32_t, uint32_t, D3DBACKBUFFER_TYPE, IDirect3DSurface9**) override
    {
        return D3DERR_INVALIDCALL;
    }
    // Cube textures get the plain failure and are not counted, so m_Refused measures CreateTexture
    // requests alone.
    HRESULT CreateCubeTexture(uint32_t, uint32_t, uint32_t, D3DFORMAT, D3DPOOL, IDirect3DCubeTexture9**, void*) override
    {
        return D3DERR_INVALIDCALL;
    }
    HRESULT CreateVertexBuffer(uint32_t, uint32_t, uint32_t, D3DPOOL, IDirect3DVertexBuffer9**, void*) override
    {
        return D3DERR_INVALIDCALL;
    }
    HRESULT CreateIndexBuffer(uint32_t, uint32_t, D3DFORMAT, D3DPOOL, IDirect3DIndexBuffer9**, void*) override
    {
        return D3DERR_INVALIDCALL;
    }
    HRESULT CreateRenderTarget(uint32_t, uint32_t, D3DFORMAT, D3DMULTISAMPLE_TYPE, uint32_t, BOOL, IDirect3DSurface9**,
                               void*) override
    {
        return D3DERR_INVALIDCALL;
    }
    HRESULT CreateDepthStencilSurface(uint32_t, uint32_t, D3DFORMAT, D3DMULTISAMPLE_TYPE, uint32_t, BOOL,
                                      IDirect3DSurface9**, void*) override
    {
        return D3DERR_INVALIDCALL;
    }
    HRESULT CreateOffscreenPlainSurface(uint32_t, uint32_t, D3DFORMAT, D3DPOOL, IDirect3DSurface9**, void*) override
    {
        return D3DERR_INVALIDCALL;
    }
    HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9*, IDirect3DVertexDeclaration9**) override
    {
        return D3DERR_INVALIDCALL;
    }
    HRESULT CreateQuery(D3DQUERYTYPE, IDirect3DQuery9**) override { return D3DERR_INVALIDCALL; }
    HRESULT StretchRect(IDirect3DSurface9*, const RECT*, IDirect3DSurface9*, const RECT*, D3DTEXTUREFILTERTYPE) override
    {
        return D3DERR_INVALIDCALL;
    }
    HRESULT ColorFill(IDirect3DSurface9*, const RECT*, D3DCOLOR) override { return D3DERR_INVALIDCALL; }
    HRESULT GetRenderTargetData(IDirect3DSurface9*, IDirect3DSurface9*) override { return D3DERR_INVALIDCALL; }
    HRESULT SetRenderTarget(uint32_t, IDirect3DSurface9*) override { return D3DERR_INVALIDCALL; }
    HRESULT GetRenderTarget(uint32_t, IDirect3DSurface9**) override { return D3DERR_INVALIDCALL; }
    HRESULT SetDepthStencilSurface(IDirect3DSurface9*) override { return D3DERR_INVALIDCALL; }
    HRESULT GetDepthStencilSurface(IDirect3DSurface9**) override { return D3DERR_INVALIDCALL; }
    // Scenes, draws and state setters all fail as well, so any attempt to draw a frame against
    // this device stops at its first call.
    HRESULT BeginScene() override { return D3DERR_INVALIDCALL; }
    HRESULT EndScene() override { return D3DERR_INVALIDCALL; }
    HRESULT Clear(uint32_t, const D3DRECT*, uint32_t, D3DCOLOR, float, uint32_t) override { return D3DERR_INVALIDCALL; }
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE, const D3DMATRIX*) override { return D3DERR_INVALIDCALL; }
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE, D3DMATRIX*) override { return D3DERR_INVALIDCALL; }
    HRESULT SetViewport(const D3DVIEWPORT9*) override { return D3DERR_INVALIDCALL; }
    HRESULT GetViewport(D3DVIEWPORT9*) override { return D3DERR_INVALIDCALL; }
    HRESULT SetMaterial(const D3DMATERIAL9*) override { return D3DERR_INVALIDCALL; }
    HRESULT GetMaterial(D3DMATERIAL9*) override { return D3DERR_INVALIDCALL; }
    HRESULT SetRenderState(D3DRENDERSTATETYPE, uint32_t) override { return D3DERR_INVALIDCALL; }
    HRESULT GetRenderState(D3DRENDERSTATETYPE, uint32_t*) override { return D3DERR_INVALIDCALL; }
    HRESULT SetTexture(uint32_t, IDirect3DBaseTexture9*) override { return D3DERR_INVALIDCALL; }
    HRESULT GetTexture(uint32_t, IDirect3DBaseTexture9**) override { return D3DERR_INVALIDCALL; }
    HRESULT SetTextureStageState(uint32_t, D3DTEXTURESTAGESTATETYPE, uint32_t) override { return D3DERR_INVALIDCALL; }
    HRESULT GetTextureStageState(uint32_t, D3DTEXTURESTAGESTATETYPE, uint32_t*) override { return D3DERR_INVALIDCALL; }
    HRESULT SetSamplerState(uint32_t, D3DSAMPLERSTATETYPE, uint32_t) override { return D3DERR_INVALIDCALL; }
    HRESULT GetSamplerState(uint32_t, D3DSAMPLERSTATETYPE, uint32_t*) override { return D3DERR_INVALIDCALL; }
    HRESULT SetScissorRect(const RECT*) override { return D3DERR_INVALIDCALL; }
    HRESULT GetScissorRect(RECT*) override { return D3DERR_INVALIDCALL; }
    HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9*) override { return D3DERR_INVALIDCALL; }
    HRESULT GetVertexDeclaration(IDirect3DVertexDeclaration9**) override { return D3DERR_INVALIDCALL; }
    HRESULT SetFVF(uint32_t) override { return D3DERR_INVALIDCALL; }
    HRESULT GetFVF(uint32_t*) override { return D3DERR_INVALIDCALL; }
    HRESULT SetStreamSource(uint32_t, IDirect3DVertexBuffer9*, uint32_t, uint32_t) override
    {
        return D3DERR_INVALIDCALL;
    }
    HRESULT GetStreamSource(uint32_t, IDirect3DVertexBuffer9**, uint32_t*, uint32_t*) override
    {
        return D3DERR_INVALIDCALL;
    }
    HRESULT SetStreamSourceFreq(uint32_t, uint32_t) override { return D3DERR_INVALIDCALL; }
    HRESULT GetStreamSourceFreq(uint32_t, uint32_t*) override { return D3DERR_INVALIDCALL; }
    HRESULT SetIndices(IDirect3DIndexBuffer9*) override { return D3DERR_INVALIDCALL; }
    HRESULT GetIndices(IDirect3DIndexBuffer9**) override { return D3DERR_INVALIDCALL; }
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE, uint32_t, uint32_t) override { return D3DERR_INVALIDCALL; }
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE, int32_t, uint32_t, uint32_t, uint32_t, uint32_t) override
    {
        return D3DERR_INVALIDCALL;
    }
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE, uint32_t, const void*, uint32_t) override { return D3DERR_INVALIDCALL; }
    HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE, uint32_t, uint32_t, uint32_t, const void*, D3DFORMAT, const void*,
                                   uint32_t) override
    {
        return D3DERR_INVALIDCALL;
    }
    // This does nothing, so TestCooperativeLevel keeps answering D3DERR_INVALIDCALL after a
    // simulated loss.
    void SimulateDeviceLoss(uint32_t) override {}
    // Both of these return null pointers: no journal is kept and no backend name is given.
    CGraphicsJournal* GetJournal() override { return {}; }
    const char* GetBackendName() override { return {}; }
};
