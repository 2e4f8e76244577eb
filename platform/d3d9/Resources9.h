// platform/d3d9/Resources9.h
//
// The objects behind the graphics interfaces, shared by both backends.
//
// Every resource keeps its contents in system memory where the game can lock
// it: a texture level or surface holds its texels once it has been locked or
// filled, a buffer holds its bytes always. The gl backend lets go of a
// texture level's texels once they are uploaded, except in the managed pool
// (which must survive a device reset) and the system-memory pool; a later
// lock reads them back from the GPU. The backend mirrors them: the gl
// backend uploads dirty contents lazily, when a draw first needs them, so a
// texture may be created and filled on the loader thread without touching
// the GL context; contents that the GPU wrote (render targets, clears,
// fills, copies) are read back when the game locks them. The recording
// backend performs fills, clears and copies on the system-memory texels, so
// tests can read what a scene left behind.
//
// Lifetime: resources do not keep the device alive. The device keeps a list
// of its live resources; when it is destroyed first, the survivors are
// orphaned (their calls fail) and their GPU objects are freed with it.
// A surface of a texture shares its texture's reference count.
#pragma once

#include "platform/d3d9/D3D9Interfaces.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class CDevice9;

// Reference counting and device registration shared by every resource.
class CResourceCore
{
public:
    CResourceCore(CDevice9* device, uint32_t pool);
    virtual ~CResourceCore();

    uint32_t  AddRefCore() { return ++m_Refs; }
    uint32_t  ReleaseCore();
    CDevice9* GetDeviceCore() const { return m_pDevice; }
    uint32_t  GetPool() const { return m_Pool; }
    virtual void Orphan() { m_pDevice = nullptr; }
    HRESULT   FillDevice(IDirect3DDevice9** ppDevice);

    uint32_t  m_GlName = 0;        // the gl backend's object; 0 before its first use
    uint32_t  m_GlName2 = 0;       // second object when one is not enough (a resolve texture)
    uint8_t   m_GlKind = 0;        // what m_GlName is, so the backend can free it from any destructor

protected:
    CDevice9*             m_pDevice;
    uint32_t              m_Pool;
    std::atomic<uint32_t> m_Refs{ 1 };
};

class CTextureStore;

class CSurface9 : public IDirect3DSurface9, public CResourceCore
{
public:
    enum Kind { kTextureLevel, kRenderTarget, kDepthStencil, kOffscreenPlain, kBackBuffer };

    CSurface9(CDevice9* device, Kind kind, uint32_t width, uint32_t height, D3DFORMAT format, uint32_t usage,
              uint32_t pool, D3DMULTISAMPLE_TYPE samples);

    uint32_t        AddRef() override;
    uint32_t        Release() override;
    HRESULT         GetDevice(IDirect3DDevice9** ppDevice) override { return FillDevice(ppDevice); }
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_SURFACE; }
    HRESULT         GetDesc(D3DSURFACE_DESC* pDesc) override;
    HRESULT         LockRect(D3DLOCKED_RECT* pLockedRect, const RECT* pRect, uint32_t flags) override;
    HRESULT         UnlockRect() override;

    // The system-memory texels, made on first need (zero-filled).
    uint8_t*        Bits();
    bool            HasBits() const { return !m_Bits.empty(); }
    void            ReleaseBits();                   // the GPU holds the texels now (m_GpuNewer)
    uint32_t        Pitch() const { return m_Pitch; }
    uint32_t        RowCount() const;                // block rows for compressed formats
    size_t          ByteSize() const { return static_cast<size_t>(m_Pitch) * RowCount(); }

    Kind                m_Kind;
    uint32_t            m_Width, m_Height;
    D3DFORMAT           m_Format;
    uint32_t            m_Usage;
    D3DMULTISAMPLE_TYPE m_Samples;
    CTextureStore*      m_pContainer = nullptr;     // owner of a texture level
    uint32_t            m_Face = 0, m_Level = 0;
    bool                m_CpuDirty = false;          // texels changed since the GPU copy
    bool                m_GpuNewer = false;          // the GPU copy changed since the texels
    bool                m_Locked = false;
    bool                m_LockReadOnly = false;

private:
    uint32_t             m_Pitch;
    std::vector<uint8_t> m_Bits;
};

// What 2D and cube textures share: their levels and faces as surfaces.
class CTextureStore
{
public:
    CTextureStore(CDevice9* device, IDirect3DBaseTexture9* owner, uint32_t faces, uint32_t width, uint32_t height,
                  uint32_t levels, uint32_t usage, D3DFORMAT format, uint32_t pool);

    CSurface9*             Level(uint32_t face, uint32_t level);   // null when out of range
    bool                   AnyCpuDirty() const;
    void                   OrphanLevels();
    IDirect3DBaseTexture9* m_pOwner;
    CResourceCore*         m_pCore;            // the owner's reference count and GPU name
    uint32_t               m_Faces, m_Width, m_Height, m_Levels, m_Usage, m_Pool;
    D3DFORMAT              m_Format;
    uint32_t               m_Lod = 0;
    uint32_t               m_GlLod = 0;        // the level of detail the gl backend last set
    // D3DUSAGE_AUTOGENMIPMAP: the game sees level 0 only; the backend rebuilds
    // the lower levels from it before the next draw samples the texture once
    // level 0 was written (or GenerateMipSubLevels asked).
    bool                   m_AutoMips = false;
    bool                   m_MipsStale = true;
    std::vector<std::unique_ptr<CSurface9>> m_Surfaces;   // face-major
};

class CTexture9 : public IDirect3DTexture9, public CResourceCore
{
public:
    CTexture9(CDevice9* device, uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, D3DFORMAT format,
              uint32_t pool);

    uint32_t        AddRef() override { return AddRefCore(); }
    uint32_t        Release() override { return ReleaseCore(); }
    HRESULT         GetDevice(IDirect3DDevice9** ppDevice) override { return FillDevice(ppDevice); }
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
    uint32_t        GetLevelCount() override { return m_Store.m_Levels; }
    uint32_t        SetLOD(uint32_t lodNew) override;
    uint32_t        GetLOD() override { return m_Store.m_Lod; }
    void            GenerateMipSubLevels() override { m_Store.m_MipsStale = true; }
    HRESULT         GetLevelDesc(uint32_t level, D3DSURFACE_DESC* pDesc) override;
    HRESULT         GetSurfaceLevel(uint32_t level, IDirect3DSurface9** ppSurface) override;
    HRESULT         LockRect(uint32_t level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect, uint32_t flags) override;
    HRESULT         UnlockRect(uint32_t level) override;
    void            Orphan() override;

    CTextureStore m_Store;
};

class CCubeTexture9 : public IDirect3DCubeTexture9, public CResourceCore
{
public:
    CCubeTexture9(CDevice9* device, uint32_t edge, uint32_t levels, uint32_t usage, D3DFORMAT format, uint32_t pool);

    uint32_t        AddRef() override { return AddRefCore(); }
    uint32_t        Release() override { return ReleaseCore(); }
    HRESULT         GetDevice(IDirect3DDevice9** ppDevice) override { return FillDevice(ppDevice); }
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_CUBETEXTURE; }
    uint32_t        GetLevelCount() override { return m_Store.m_Levels; }
    uint32_t        SetLOD(uint32_t lodNew) override;
    uint32_t        GetLOD() override { return m_Store.m_Lod; }
    void            GenerateMipSubLevels() override { m_Store.m_MipsStale = true; }
    HRESULT         GetLevelDesc(uint32_t level, D3DSURFACE_DESC* pDesc) override;
    HRESULT         GetCubeMapSurface(D3DCUBEMAP_FACES face, uint32_t level, IDirect3DSurface9** ppSurface) override;
    HRESULT         LockRect(D3DCUBEMAP_FACES face, uint32_t level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect,
                             uint32_t flags) override;
    HRESULT         UnlockRect(D3DCUBEMAP_FACES face, uint32_t level) override;
    void            Orphan() override;

    CTextureStore m_Store;
};

// The texture behind a base-texture pointer of ours; null for null.
CTextureStore* TextureStoreOf(IDirect3DBaseTexture9* texture);

// Vertex and index buffers: bytes in system memory, a dirty range to upload.
// The lock flags of a dynamic buffer say how the range may go up: after a
// D3DLOCK_DISCARD the GPU's old contents are not needed (the backend gives
// the buffer fresh storage), and when every lock since the last upload was
// D3DLOCK_NOOVERWRITE the range is one no draw in flight reads (written
// without waiting for the GPU).
class CBufferStore
{
public:
    CBufferStore(uint32_t size) : m_Bytes(size) {}
    HRESULT Lock(uint32_t offset, uint32_t size, void** ppData, uint32_t flags, const char* owner);
    HRESULT Unlock(const char* owner);
    void    MarkDirty(uint32_t begin, uint32_t end);

    std::vector<uint8_t> m_Bytes;
    uint32_t             m_DirtyBegin = 0;
    uint32_t             m_DirtyEnd = 0;     // empty range when equal
    bool                 m_DiscardPending = false;     // a discard lock since the last upload
    bool                 m_OnlyNoOverwrite = true;     // every lock since the last upload was no-overwrite
    bool                 m_Locked = false;
    uint32_t             m_LockBegin = 0, m_LockEnd = 0;
    bool                 m_LockReadOnly = false;
};

class CVertexBuffer9 : public IDirect3DVertexBuffer9, public CResourceCore
{
public:
    CVertexBuffer9(CDevice9* device, uint32_t length, uint32_t usage, uint32_t fvf, uint32_t pool);
    uint32_t        AddRef() override { return AddRefCore(); }
    uint32_t        Release() override { return ReleaseCore(); }
    HRESULT         GetDevice(IDirect3DDevice9** ppDevice) override { return FillDevice(ppDevice); }
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
    HRESULT         Lock(uint32_t offset, uint32_t size, void** ppData, uint32_t flags) override;
    HRESULT         Unlock() override;
    HRESULT         GetDesc(D3DVERTEXBUFFER_DESC* pDesc) override;

    CBufferStore m_Store;
    uint32_t     m_Usage, m_FVF;
};

class CIndexBuffer9 : public IDirect3DIndexBuffer9, public CResourceCore
{
public:
    CIndexBuffer9(CDevice9* device, uint32_t length, uint32_t usage, D3DFORMAT format, uint32_t pool);
    uint32_t        AddRef() override { return AddRefCore(); }
    uint32_t        Release() override { return ReleaseCore(); }
    HRESULT         GetDevice(IDirect3DDevice9** ppDevice) override { return FillDevice(ppDevice); }
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_INDEXBUFFER; }
    HRESULT         Lock(uint32_t offset, uint32_t size, void** ppData, uint32_t flags) override;
    HRESULT         Unlock() override;
    HRESULT         GetDesc(D3DINDEXBUFFER_DESC* pDesc) override;

    // The smallest and largest index the whole buffer holds, for the draw
    // checks; found on first need after each write.
    void     IndexRange(uint32_t* smallest, uint32_t* largest);
    uint32_t IndexAt(uint32_t position) const;     // position counted in indices
    uint32_t IndexSize() const { return m_Format == D3DFMT_INDEX32 ? 4u : 2u; }

    CBufferStore m_Store;
    uint32_t     m_Usage;
    D3DFORMAT    m_Format;

private:
    bool         m_RangeKnown = false;
    uint32_t     m_Smallest = 0, m_Largest = 0;
};

class CVertexDeclaration9 : public IDirect3DVertexDeclaration9, public CResourceCore
{
public:
    CVertexDeclaration9(CDevice9* device, std::vector<D3DVERTEXELEMENT9> elements);
    uint32_t AddRef() override { return AddRefCore(); }
    uint32_t Release() override { return ReleaseCore(); }
    HRESULT  GetDevice(IDirect3DDevice9** ppDevice) override { return FillDevice(ppDevice); }
    HRESULT  GetDeclaration(D3DVERTEXELEMENT9* pElements, uint32_t* pNumElements) override;

    std::vector<D3DVERTEXELEMENT9> m_Elements;   // without the end marker
    uint32_t                       m_StreamMask = 0;
    bool                           m_Pretransformed = false;   // carries POSITIONT
};

class CQuery9 : public IDirect3DQuery9, public CResourceCore
{
public:
    CQuery9(CDevice9* device, D3DQUERYTYPE type);
    uint32_t     AddRef() override { return AddRefCore(); }
    uint32_t     Release() override { return ReleaseCore(); }
    HRESULT      GetDevice(IDirect3DDevice9** ppDevice) override { return FillDevice(ppDevice); }
    D3DQUERYTYPE GetType() override { return m_Type; }
    uint32_t     GetDataSize() override;
    HRESULT      Issue(uint32_t issueFlags) override;
    HRESULT      GetData(void* pData, uint32_t size, uint32_t getDataFlags) override;

    D3DQUERYTYPE m_Type;
    bool         m_Begun = false;
    bool         m_Ended = false;
    uint64_t     m_Result = 0;
};

class CSwapChain9 : public IDirect3DSwapChain9, public CResourceCore
{
public:
    explicit CSwapChain9(CDevice9* device);
    uint32_t AddRef() override { return AddRefCore(); }
    uint32_t Release() override { return ReleaseCore(); }
    HRESULT  Present(const RECT* pSourceRect, const RECT* pDestRect, HWND destWindow, const void* pDirtyRegion,
                     uint32_t flags) override;
    HRESULT  GetBackBuffer(uint32_t index, D3DBACKBUFFER_TYPE type, IDirect3DSurface9** ppBackBuffer) override;
    HRESULT  GetPresentParameters(D3DPRESENT_PARAMETERS* pParameters) override;
};

template <class T>
inline void SafeRelease(T*& p)
{
    if (p)
    {
        p->Release();
        p = nullptr;
    }
}
