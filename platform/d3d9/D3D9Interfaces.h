// platform/d3d9/D3D9Interfaces.h
//
// The interfaces of the Direct3D 9 shaped graphics layer, as the game calls
// them: the Direct3D object (adapters, modes, caps, format checks, device
// creation), the device (resources, render targets, states, transforms,
// draws, scenes, present, reset, loss) and its objects (textures 2D and cube,
// surfaces, vertex and index buffers, vertex declarations, queries, the swap
// chain).
//
// Every object is reference counted: a creation hands out one reference,
// AddRef adds one, Release drops one and destroys the object at zero. Getters
// that return an object (GetSurfaceLevel, GetRenderTarget, GetTexture, ...)
// add a reference the caller releases, as the calling code expects.
//
// The device is made by Direct3DCreate9 (Direct3D9.h) on one of two backends:
// `gl` draws through OpenGL, `recording` draws nothing and journals every call
// with its arguments (GraphicsJournal.h). Both keep the same resource state.
//
// Threads: the main thread draws; textures may be created and filled from
// the texture loader thread (the device is created multithreaded), which the
// layer serialises with one device lock.
#pragma once

#include "platform/d3d9/D3D9Types.h"

// Declares the abstract interfaces that the game reaches the graphics layer through, with no
// implementation here. They form one hierarchy rooted at IUnknown: surfaces, textures and buffers
// share IDirect3DResource9, and the 2D and cube textures share IDirect3DBaseTexture9, while vertex
// declarations, queries and the swap chain derive from IUnknown directly and so have no GetType.
// Control starts at IDirect3D9, which answers adapter and format questions and makes the device
// through CreateDevice; every other object comes from a device Create call. Every call but the
// count getters reports through an HRESULT, tested with SUCCEEDED or FAILED from D3D9Types.h, and
// hands objects and data back through out pointers that are valid only when it succeeds.
class CGraphicsJournal;

// Root of every interface: only the two counting calls, so any object can be kept alive or let go
// through a base pointer.
struct IUnknown
{
    // The uint32_t result is a count, not an HRESULT, so it must not be passed to SUCCEEDED or
    // FAILED.
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;
protected:
    // Protected and virtual, so code holding an interface pointer cannot delete it and must go
    // through Release. An implementation deleting through a base pointer still runs the derived
    // destructor.
    virtual ~IUnknown() = default;
};

// Shared base of surfaces, textures and buffers; a holder of only this pointer tells them apart
// with GetType.
struct IDirect3DResource9 : public IUnknown
{
    virtual HRESULT         GetDevice(IDirect3DDevice9** ppDevice) = 0;
    virtual D3DRESOURCETYPE GetType() = 0;
};

// A 2D image, standing alone or as one level or face of a texture; its own LockRect and UnlockRect
// take no level, unlike the texture forms.
struct IDirect3DSurface9 : public IDirect3DResource9
{
    // Fills the caller's description record; the caller owns the storage.
    virtual HRESULT GetDesc(D3DSURFACE_DESC* pDesc) = 0;
    // Opens the surface for CPU access; each successful lock is closed by UnlockRect before the
    // surface is used elsewhere.
    virtual HRESULT LockRect(D3DLOCKED_RECT* pLockedRect, const RECT* pRect, uint32_t flags) = 0;
    virtual HRESULT UnlockRect() = 0;
};

// Common to 2D and cube textures, which is why SetTexture and GetTexture on the device take this
// type and accept either.
struct IDirect3DBaseTexture9 : public IDirect3DResource9
{
    // The number of mip levels; valid level arguments on the derived textures run from 0 to this
    // count minus one.
    virtual uint32_t GetLevelCount() = 0;
    virtual uint32_t SetLOD(uint32_t lodNew) = 0;     // returns the previous
    virtual uint32_t GetLOD() = 0;
    virtual void     GenerateMipSubLevels() = 0;
};

// Every per-level call takes the mip level index, 0 being the largest image.
struct IDirect3DTexture9 : public IDirect3DBaseTexture9
{
    virtual HRESULT GetLevelDesc(uint32_t level, D3DSURFACE_DESC* pDesc) = 0;
    virtual HRESULT GetSurfaceLevel(uint32_t level, IDirect3DSurface9** ppSurface) = 0;
    // Locks one level only, so filling a full chain takes one lock and unlock per level.
    virtual HRESULT LockRect(uint32_t level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect, uint32_t flags) = 0;
    virtual HRESULT UnlockRect(uint32_t level) = 0;
};

// Like the 2D texture, but every per-level call also names the face, so one cube level is six
// separate surfaces.
struct IDirect3DCubeTexture9 : public IDirect3DBaseTexture9
{
    virtual HRESULT GetLevelDesc(uint32_t level, D3DSURFACE_DESC* pDesc) = 0;
    virtual HRESULT GetCubeMapSurface(D3DCUBEMAP_FACES face, uint32_t level, IDirect3DSurface9** ppSurface) = 0;
    virtual HRESULT LockRect(D3DCUBEMAP_FACES face, uint32_t level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect,
                             uint32_t flags) = 0;
    virtual HRESULT UnlockRect(D3DCUBEMAP_FACES face, uint32_t level) = 0;
};

// Lock gives a CPU pointer through ppData to a byte range given by offset and size; Unlock takes
// no range and closes the buffer as a whole.
struct IDirect3DVertexBuffer9 : public IDirect3DResource9
{
    virtual HRESULT Lock(uint32_t offset, uint32_t size, void** ppData, uint32_t flags) = 0;
    virtual HRESULT Unlock() = 0;
    virtual HRESULT GetDesc(D3DVERTEXBUFFER_DESC* pDesc) = 0;
};

// The same lock pattern as the vertex buffer; the index width is the format passed to
// CreateIndexBuffer.
struct IDirect3DIndexBuffer9 : public IDirect3DResource9
{
    virtual HRESULT Lock(uint32_t offset, uint32_t size, void** ppData, uint32_t flags) = 0;
    virtual HRESULT Unlock() = 0;
    virtual HRESULT GetDesc(D3DINDEXBUFFER_DESC* pDesc) = 0;
};

// Derives from IUnknown rather than the resource base, so it declares its own GetDevice and has no
// GetType.
struct IDirect3DVertexDeclaration9 : public IUnknown
{
    virtual HRESULT GetDevice(IDirect3DDevice9** ppDevice) = 0;
    // pElements may be null to ask only for the count (the end marker included).
    virtual HRESULT GetDeclaration(D3DVERTEXELEMENT9* pElements, uint32_t* pNumElements) = 0;
};

// Used by calling Issue, then polling GetData with a buffer of GetDataSize bytes.
struct IDirect3DQuery9 : public IUnknown
{
    virtual HRESULT      GetDevice(IDirect3DDevice9** ppDevice) = 0;
    virtual D3DQUERYTYPE GetType() = 0;
    virtual uint32_t     GetDataSize() = 0;
    virtual HRESULT      Issue(uint32_t issueFlags) = 0;
    // S_OK with the data, S_FALSE while the result is not ready.
    virtual HRESULT      GetData(void* pData, uint32_t size, uint32_t getDataFlags) = 0;
};

// Its Present takes a flags word that the device's Present does not.
struct IDirect3DSwapChain9 : public IUnknown
{
    virtual HRESULT Present(const RECT* pSourceRect, const RECT* pDestRect, HWND destWindow, const void* pDirtyRegion,
                            uint32_t flags) = 0;
    // Needs no swap chain index, unlike the device's GetBackBuffer, since it is already one chain.
    virtual HRESULT GetBackBuffer(uint32_t index, D3DBACKBUFFER_TYPE type, IDirect3DSurface9** ppBackBuffer) = 0;
    virtual HRESULT GetPresentParameters(D3DPRESENT_PARAMETERS* pParameters) = 0;
};

// The central object: it makes every resource, holds the current pipeline state through Set and
// Get pairs, and draws. A Get call that returns a state value copies it into the caller's storage,
// while one that returns an object goes through a double pointer.
struct IDirect3DDevice9 : public IUnknown
{
    // Device and presentation.
    virtual HRESULT  TestCooperativeLevel() = 0;
    virtual uint32_t GetAvailableTextureMem() = 0;
    virtual HRESULT  EvictManagedResources() = 0;
    virtual HRESULT  GetDirect3D(IDirect3D9** ppD3D9) = 0;
    virtual HRESULT  GetDeviceCaps(D3DCAPS9* pCaps) = 0;
    virtual HRESULT  GetDisplayMode(uint32_t swapChain, D3DDISPLAYMODE* pMode) = 0;
    virtual HRESULT  GetSwapChain(uint32_t swapChain, IDirect3DSwapChain9** ppSwapChain) = 0;
    // Takes the new presentation parameters by non-const pointer, the same record type that
    // CreateDevice takes.
    virtual HRESULT  Reset(D3DPRESENT_PARAMETERS* pPresentationParameters) = 0;
    virtual HRESULT  Present(const RECT* pSourceRect, const RECT* pDestRect, HWND destWindow,
                             const void* pDirtyRegion) = 0;
    // The device form picks the swap chain by index before the back buffer index.
    virtual HRESULT  GetBackBuffer(uint32_t swapChain, uint32_t index, D3DBACKBUFFER_TYPE type,
                                   IDirect3DSurface9** ppBackBuffer) = 0;

    // Resources.
    virtual HRESULT CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, D3DFORMAT format,
                                  D3DPOOL pool, IDirect3DTexture9** ppTexture, void* pSharedHandle) = 0;
    virtual HRESULT CreateCubeTexture(uint32_t edgeLength, uint32_t levels, uint32_t usage, D3DFORMAT format,
                                      D3DPOOL pool, IDirect3DCubeTexture9** ppCubeTexture, void* pSharedHandle) = 0;
    virtual HRESULT CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, D3DPOOL pool,
                                       IDirect3DVertexBuffer9** ppVertexBuffer, void* pSharedHandle) = 0;
    virtual HRESULT CreateIndexBuffer(uint32_t length, uint32_t usage, D3DFORMAT format, D3DPOOL pool,
                                      IDirect3DIndexBuffer9** ppIndexBuffer, void* pSharedHandle) = 0;
    virtual HRESULT CreateRenderTarget(uint32_t width, uint32_t height, D3DFORMAT format,
                                       D3DMULTISAMPLE_TYPE multiSample, uint32_t multisampleQuality, BOOL lockable,
                                       IDirect3DSurface9** ppSurface, void* pSharedHandle) = 0;
    virtual HRESULT CreateDepthStencilSurface(uint32_t width, uint32_t height, D3DFORMAT format,
                                              D3DMULTISAMPLE_TYPE multiSample, uint32_t multisampleQuality,
                                              BOOL discard, IDirect3DSurface9** ppSurface, void* pSharedHandle) = 0;
    virtual HRESULT CreateOffscreenPlainSurface(uint32_t width, uint32_t height, D3DFORMAT format, D3DPOOL pool,
                                                IDirect3DSurface9** ppSurface, void* pSharedHandle) = 0;
    // Takes the element array without a count, so the array has to end with the end marker that
    // GetDeclaration also counts.
    virtual HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* pVertexElements,
                                            IDirect3DVertexDeclaration9** ppDecl) = 0;
    virtual HRESULT CreateQuery(D3DQUERYTYPE type, IDirect3DQuery9** ppQuery) = 0;

    // Surfaces and render targets.
    virtual HRESULT StretchRect(IDirect3DSurface9* pSourceSurface, const RECT* pSourceRect,
                                IDirect3DSurface9* pDestSurface, const RECT* pDestRect,
                                D3DTEXTUREFILTERTYPE filter) = 0;
    virtual HRESULT ColorFill(IDirect3DSurface9* pSurface, const RECT* pRect, D3DCOLOR color) = 0;
    // Copies a render target's contents into the destination surface, which is how rendered pixels
    // reach a surface the CPU can lock.
    virtual HRESULT GetRenderTargetData(IDirect3DSurface9* pRenderTarget, IDirect3DSurface9* pDestSurface) = 0;
    // The index selects one of the render target slots; the depth surface is set on its own
    // through SetDepthStencilSurface.
    virtual HRESULT SetRenderTarget(uint32_t renderTargetIndex, IDirect3DSurface9* pRenderTarget) = 0;
    virtual HRESULT GetRenderTarget(uint32_t renderTargetIndex, IDirect3DSurface9** ppRenderTarget) = 0;
    virtual HRESULT SetDepthStencilSurface(IDirect3DSurface9* pNewZStencil) = 0;
    virtual HRESULT GetDepthStencilSurface(IDirect3DSurface9** ppZStencilSurface) = 0;

    // Scenes and clearing.
    virtual HRESULT BeginScene() = 0;
    virtual HRESULT EndScene() = 0;
    // count gives the number of rectangles in pRects; flags choose which of colour, z and stencil
    // are cleared to the given values.
    virtual HRESULT Clear(uint32_t count, const D3DRECT* pRects, uint32_t flags, D3DCOLOR color, float z,
                          uint32_t stencil) = 0;

    // Fixed-function state.
    virtual HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* pMatrix) = 0;
    virtual HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* pMatrix) = 0;
    virtual HRESULT SetViewport(const D3DVIEWPORT9* pViewport) = 0;
    virtual HRESULT GetViewport(D3DVIEWPORT9* pViewport) = 0;
    virtual HRESULT SetMaterial(const D3DMATERIAL9* pMaterial) = 0;
    virtual HRESULT GetMaterial(D3DMATERIAL9* pMaterial) = 0;
    virtual HRESULT SetRenderState(D3DRENDERSTATETYPE state, uint32_t value) = 0;
    virtual HRESULT GetRenderState(D3DRENDERSTATETYPE state, uint32_t* pValue) = 0;
    // Takes the base texture type, so a 2D or a cube texture binds to the same stage.
    virtual HRESULT SetTexture(uint32_t stage, IDirect3DBaseTexture9* pTexture) = 0;
    virtual HRESULT GetTexture(uint32_t stage, IDirect3DBaseTexture9** ppTexture) = 0;
    virtual HRESULT SetTextureStageState(uint32_t stage, D3DTEXTURESTAGESTATETYPE type, uint32_t value) = 0;
    virtual HRESULT GetTextureStageState(uint32_t stage, D3DTEXTURESTAGESTATETYPE type, uint32_t* pValue) = 0;
    virtual HRESULT SetSamplerState(uint32_t sampler, D3DSAMPLERSTATETYPE type, uint32_t value) = 0;
    virtual HRESULT GetSamplerState(uint32_t sampler, D3DSAMPLERSTATETYPE type, uint32_t* pValue) = 0;
    virtual HRESULT SetScissorRect(const RECT* pRect) = 0;
    virtual HRESULT GetScissorRect(RECT* pRect) = 0;

    // Vertex input and drawing.
    virtual HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* pDecl) = 0;
    virtual HRESULT GetVertexDeclaration(IDirect3DVertexDeclaration9** ppDecl) = 0;
    virtual HRESULT SetFVF(uint32_t fvf) = 0;
    virtual HRESULT GetFVF(uint32_t* pFVF) = 0;
    // offsetInBytes is where the stream starts in the buffer and stride is the byte distance
    // between vertices.
    virtual HRESULT SetStreamSource(uint32_t streamNumber, IDirect3DVertexBuffer9* pStreamData, uint32_t offsetInBytes,
                                    uint32_t stride) = 0;
    virtual HRESULT GetStreamSource(uint32_t streamNumber, IDirect3DVertexBuffer9** ppStreamData,
                                    uint32_t* pOffsetInBytes, uint32_t* pStride) = 0;
    virtual HRESULT SetStreamSourceFreq(uint32_t streamNumber, uint32_t setting) = 0;
    virtual HRESULT GetStreamSourceFreq(uint32_t streamNumber, uint32_t* pSetting) = 0;
    virtual HRESULT SetIndices(IDirect3DIndexBuffer9* pIndexData) = 0;
    virtual HRESULT GetIndices(IDirect3DIndexBuffer9** ppIndexData) = 0;
    // Counts primitives, not vertices: in a triangle list, 2 primitives read 6 vertices from
    // startVertex onward.
    virtual HRESULT DrawPrimitive(D3DPRIMITIVETYPE primitiveType, uint32_t startVertex, uint32_t primitiveCount) = 0;
    // baseVertexIndex is signed, so it can shift the fetched indices toward lower as well as
    // higher vertex numbers.
    virtual HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE primitiveType, int32_t baseVertexIndex,
                                         uint32_t minVertexIndex, uint32_t numVertices, uint32_t startIndex,
                                         uint32_t primCount) = 0;
    // The UP forms read vertices from the caller's memory with the given stride instead of a bound
    // vertex buffer.
    virtual HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE primitiveType, uint32_t primitiveCount,
                                    const void* pVertexStreamZeroData, uint32_t vertexStreamZeroStride) = 0;
    // indexDataFormat gives the width of each index in pIndexData.
    virtual HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE primitiveType, uint32_t minVertexIndex,
                                           uint32_t numVertices, uint32_t primitiveCount, const void* pIndexData,
                                           D3DFORMAT indexDataFormat, const void* pVertexStreamZeroData,
                                           uint32_t vertexStreamZeroStride) = 0;

    // The layer's own additions, for tests and the engine's reset path.
    // SimulateDeviceLoss makes the device lost: TestCooperativeLevel answers
    // D3DERR_DEVICELOST for the given number of calls, then
    // D3DERR_DEVICENOTRESET until Reset.
    virtual void               SimulateDeviceLoss(uint32_t lostChecks) = 0;
    virtual CGraphicsJournal*  GetJournal() = 0;      // null on the gl backend
    virtual const char*        GetBackendName() = 0;  // "gl" or "recording"
};

// Answers adapter, mode and format questions before there is a device, and makes the device
// through CreateDevice.
struct IDirect3D9 : public IUnknown
{
    virtual uint32_t GetAdapterCount() = 0;
    virtual HRESULT  GetAdapterIdentifier(uint32_t adapter, uint32_t flags, D3DADAPTER_IDENTIFIER9* pIdentifier) = 0;
    // Gives the count for EnumAdapterModes, whose mode index runs from 0 to this count minus one.
    virtual uint32_t GetAdapterModeCount(uint32_t adapter, D3DFORMAT format) = 0;
    virtual HRESULT  EnumAdapterModes(uint32_t adapter, D3DFORMAT format, uint32_t mode, D3DDISPLAYMODE* pMode) = 0;
    virtual HRESULT  GetAdapterDisplayMode(uint32_t adapter, D3DDISPLAYMODE* pMode) = 0;
    // The Check calls answer yes or no through the HRESULT alone; only CheckDeviceMultiSampleType
    // also reports a value, the quality levels.
    virtual HRESULT  CheckDeviceType(uint32_t adapter, D3DDEVTYPE devType, D3DFORMAT adapterFormat,
                                     D3DFORMAT backBufferFormat, BOOL windowed) = 0;
    virtual HRESULT  CheckDeviceFormat(uint32_t adapter, D3DDEVTYPE deviceType, D3DFORMAT adapterFormat,
                                       uint32_t usage, D3DRESOURCETYPE rType, D3DFORMAT checkFormat) = 0;
    virtual HRESULT  CheckDeviceMultiSampleType(uint32_t adapter, D3DDEVTYPE deviceType, D3DFORMAT surfaceFormat,
                                                BOOL windowed, D3DMULTISAMPLE_TYPE multiSampleType,
                                                uint32_t* pQualityLevels) = 0;
    virtual HRESULT  CheckDepthStencilMatch(uint32_t adapter, D3DDEVTYPE deviceType, D3DFORMAT adapterFormat,
                                            D3DFORMAT renderTargetFormat, D3DFORMAT depthStencilFormat) = 0;
    virtual HRESULT  GetDeviceCaps(uint32_t adapter, D3DDEVTYPE deviceType, D3DCAPS9* pCaps) = 0;
    // On success *ppReturnedDeviceInterface holds the device that makes every other object.
    virtual HRESULT  CreateDevice(uint32_t adapter, D3DDEVTYPE deviceType, HWND focusWindow, uint32_t behaviorFlags,
                                  D3DPRESENT_PARAMETERS* pPresentationParameters,
                                  IDirect3DDevice9** ppReturnedDeviceInterface) = 0;
};

// The D3DX helpers over the device: sprites, lines, fonts, texture files.
#include "platform/d3d9/D3DXFont.h"
#include "platform/d3d9/D3DXLine.h"
#include "platform/d3d9/D3DXSprite.h"
#include "platform/d3d9/D3DXTexture.h"
