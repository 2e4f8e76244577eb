// platform/d3d9/Device9.h
//
// The device of the graphics layer, one class for both backends. It checks
// every call, keeps the whole state the game sets (render, sampler and stage
// states, transforms, viewport, targets, streams, bound resources) with the
// customary defaults, owns the implicit back buffer and depth surface, keeps
// the list of live resources, journals every call when a journal is attached
// (always on the recording backend) and hands clears, draws, copies and
// presents to its renderer.
//
// Device loss exists only as a simulation (SimulateDeviceLoss): while lost,
// draws and clears do nothing, Present reports D3DERR_DEVICELOST, and Reset
// brings the device back.
//
// Threads: the device and everything made from it belong to the thread that
// created the device (the main thread). Worker threads only decode files and
// hand the decoded texels over; the main thread creates and fills textures.
// No call takes a lock; debug builds assert the rule at every entry.
#pragma once

#include "platform/d3d9/GraphicsJournal.h"
#include "platform/d3d9/Renderer9.h"

#include <memory>
#include <atomic>
#include <cassert>
#include <thread>
#include <set>
#include <unordered_map>

class CDirect3D9;

class CDevice9 : public IDirect3DDevice9
{
public:
    CDevice9(CDirect3D9* d3d, CRenderer* renderer, bool journal);
    bool Start(const D3DPRESENT_PARAMETERS& params);

    uint32_t AddRef() override;
    uint32_t Release() override;

    HRESULT  TestCooperativeLevel() override;
    uint32_t GetAvailableTextureMem() override;
    HRESULT  EvictManagedResources() override;
    HRESULT  GetDirect3D(IDirect3D9** ppD3D9) override;
    HRESULT  GetDeviceCaps(D3DCAPS9* pCaps) override;
    HRESULT  GetDisplayMode(uint32_t swapChain, D3DDISPLAYMODE* pMode) override;
    HRESULT  GetSwapChain(uint32_t swapChain, IDirect3DSwapChain9** ppSwapChain) override;
    HRESULT  Reset(D3DPRESENT_PARAMETERS* pPresentationParameters) override;
    HRESULT  Present(const RECT* pSourceRect, const RECT* pDestRect, HWND destWindow,
                     const void* pDirtyRegion) override;
    HRESULT  GetBackBuffer(uint32_t swapChain, uint32_t index, D3DBACKBUFFER_TYPE type,
                           IDirect3DSurface9** ppBackBuffer) override;

    HRESULT CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, D3DFORMAT format,
                          D3DPOOL pool, IDirect3DTexture9** ppTexture, void* pSharedHandle) override;
    HRESULT CreateCubeTexture(uint32_t edgeLength, uint32_t levels, uint32_t usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DCubeTexture9** ppCubeTexture, void* pSharedHandle) override;
    HRESULT CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, D3DPOOL pool,
                               IDirect3DVertexBuffer9** ppVertexBuffer, void* pSharedHandle) override;
    HRESULT CreateIndexBuffer(uint32_t length, uint32_t usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DIndexBuffer9** ppIndexBuffer, void* pSharedHandle) override;
    HRESULT CreateRenderTarget(uint32_t width, uint32_t height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,
                               uint32_t multisampleQuality, BOOL lockable, IDirect3DSurface9** ppSurface,
                               void* pSharedHandle) override;
    HRESULT CreateDepthStencilSurface(uint32_t width, uint32_t height, D3DFORMAT format,
                                      D3DMULTISAMPLE_TYPE multiSample, uint32_t multisampleQuality, BOOL discard,
                                      IDirect3DSurface9** ppSurface, void* pSharedHandle) override;
    HRESULT CreateOffscreenPlainSurface(uint32_t width, uint32_t height, D3DFORMAT format, D3DPOOL pool,
                                        IDirect3DSurface9** ppSurface, void* pSharedHandle) override;
    HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* pVertexElements,
                                    IDirect3DVertexDeclaration9** ppDecl) override;
    HRESULT CreateQuery(D3DQUERYTYPE type, IDirect3DQuery9** ppQuery) override;

    HRESULT StretchRect(IDirect3DSurface9* pSourceSurface, const RECT* pSourceRect, IDirect3DSurface9* pDestSurface,
                        const RECT* pDestRect, D3DTEXTUREFILTERTYPE filter) override;
    HRESULT ColorFill(IDirect3DSurface9* pSurface, const RECT* pRect, D3DCOLOR color) override;
    HRESULT GetRenderTargetData(IDirect3DSurface9* pRenderTarget, IDirect3DSurface9* pDestSurface) override;
    HRESULT SetRenderTarget(uint32_t renderTargetIndex, IDirect3DSurface9* pRenderTarget) override;
    HRESULT GetRenderTarget(uint32_t renderTargetIndex, IDirect3DSurface9** ppRenderTarget) override;
    HRESULT SetDepthStencilSurface(IDirect3DSurface9* pNewZStencil) override;
    HRESULT GetDepthStencilSurface(IDirect3DSurface9** ppZStencilSurface) override;

    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT Clear(uint32_t count, const D3DRECT* pRects, uint32_t flags, D3DCOLOR color, float z,
                  uint32_t stencil) override;

    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* pMatrix) override;
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* pMatrix) override;
    HRESULT SetViewport(const D3DVIEWPORT9* pViewport) override;
    HRESULT GetViewport(D3DVIEWPORT9* pViewport) override;
    HRESULT SetMaterial(const D3DMATERIAL9* pMaterial) override;
    HRESULT GetMaterial(D3DMATERIAL9* pMaterial) override;
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, uint32_t value) override;
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, uint32_t* pValue) override;
    HRESULT SetTexture(uint32_t stage, IDirect3DBaseTexture9* pTexture) override;
    HRESULT GetTexture(uint32_t stage, IDirect3DBaseTexture9** ppTexture) override;
    HRESULT SetTextureStageState(uint32_t stage, D3DTEXTURESTAGESTATETYPE type, uint32_t value) override;
    HRESULT GetTextureStageState(uint32_t stage, D3DTEXTURESTAGESTATETYPE type, uint32_t* pValue) override;
    HRESULT SetSamplerState(uint32_t sampler, D3DSAMPLERSTATETYPE type, uint32_t value) override;
    HRESULT GetSamplerState(uint32_t sampler, D3DSAMPLERSTATETYPE type, uint32_t* pValue) override;
    HRESULT SetScissorRect(const RECT* pRect) override;
    HRESULT GetScissorRect(RECT* pRect) override;

    HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* pDecl) override;
    HRESULT GetVertexDeclaration(IDirect3DVertexDeclaration9** ppDecl) override;
    HRESULT SetFVF(uint32_t fvf) override;
    HRESULT GetFVF(uint32_t* pFVF) override;
    HRESULT SetStreamSource(uint32_t streamNumber, IDirect3DVertexBuffer9* pStreamData, uint32_t offsetInBytes,
                            uint32_t stride) override;
    HRESULT GetStreamSource(uint32_t streamNumber, IDirect3DVertexBuffer9** ppStreamData, uint32_t* pOffsetInBytes,
                            uint32_t* pStride) override;
    HRESULT SetStreamSourceFreq(uint32_t streamNumber, uint32_t setting) override;
    HRESULT GetStreamSourceFreq(uint32_t streamNumber, uint32_t* pSetting) override;
    HRESULT SetIndices(IDirect3DIndexBuffer9* pIndexData) override;
    HRESULT GetIndices(IDirect3DIndexBuffer9** ppIndexData) override;
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE primitiveType, uint32_t startVertex, uint32_t primitiveCount) override;
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE primitiveType, int32_t baseVertexIndex, uint32_t minVertexIndex,
                                 uint32_t numVertices, uint32_t startIndex, uint32_t primCount) override;
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE primitiveType, uint32_t primitiveCount,
                            const void* pVertexStreamZeroData, uint32_t vertexStreamZeroStride) override;
    HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE primitiveType, uint32_t minVertexIndex, uint32_t numVertices,
                                   uint32_t primitiveCount, const void* pIndexData, D3DFORMAT indexDataFormat,
                                   const void* pVertexStreamZeroData, uint32_t vertexStreamZeroStride) override;

    void              SimulateDeviceLoss(uint32_t lostChecks) override;
    CGraphicsJournal* GetJournal() override { return m_pJournal.get(); }
    const char*       GetBackendName() override { return m_pRenderer->Name(); }

    // For the resources.
    // Asserts, in debug builds, that the caller is the device's own thread.
    void       CheckThread() const
    {
#ifndef NDEBUG
        assert(std::this_thread::get_id() == m_Thread && "the graphics device is for its own thread only");
#endif
    }
    void       Journal(const char* name, std::initializer_list<int64_t> args);
    void       Register(CResourceCore* resource);
    void       Unregister(CResourceCore* resource);
    CRenderer* Renderer() { return m_pRenderer.get(); }
    // For effects: the pass whose program draws from now on (null: the fixed
    // function again), and the release of a program that may still be set.
    void       SetEffectProgram(CEffectProgram9* program);
    void       ForgetEffectProgram(CEffectProgram9* program);
    const D3DPRESENT_PARAMETERS& PresentParams() const { return m_Params; }

private:
    ~CDevice9();
    void       SetDefaultStates();
    void       ResetViewportTo(const CSurface9* target);
    void       ReleaseBindings();
    bool       CreateImplicitSurfaces();
    CVertexDeclaration9* DeclarationForFVF(uint32_t fvf);
    HRESULT    CheckDraw(const char* name, D3DPRIMITIVETYPE type, uint32_t primitiveCount, DrawCall* call);
    HRESULT    CheckIndexedStreams(uint32_t instances, uint64_t* vertices) const;
    HRESULT    CheckIndexValues(CIndexBuffer9* indices, uint32_t startIndex, uint32_t count, int32_t baseVertex,
                                uint64_t vertices) const;
    uint32_t   InstanceCount() const;
    // Holds a reference on whatever a state slot names.
    template <class T> void Bind(T*& slot, T* value)
    {
        if (slot == value)
            return;
        if (value)
            value->AddRef();
        if (slot)
            slot->Release();
        slot = value;
    }

    CDirect3D9*                   m_pD3D;
    std::unique_ptr<CRenderer>    m_pRenderer;
    std::unique_ptr<CGraphicsJournal> m_pJournal;
    std::thread::id               m_Thread = std::this_thread::get_id();
    std::atomic<uint32_t>         m_Refs{ 1 };
    D3DPRESENT_PARAMETERS         m_Params{};
    DeviceState                   m_State{};
    CSurface9*                    m_pBackBuffer = nullptr;
    CSurface9*                    m_pAutoDepth = nullptr;
    CSwapChain9*                  m_pSwapChain = nullptr;
    std::set<CResourceCore*>      m_Resources;
    std::unordered_map<uint32_t, CVertexDeclaration9*> m_FvfDeclarations;
    bool                          m_InScene = false;
    bool                          m_Lost = false;
    uint32_t                      m_LostChecks = 0;
};
