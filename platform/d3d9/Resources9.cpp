/*
 * Implements the resource objects the device hands to the game: a reference-counted core that
 * registers with its device, surfaces whose texels live in system memory, textures and cube
 * textures whose level surfaces are owned by a store and share the texture's reference count,
 * CPU-side vertex and index buffers that track one dirty byte range, vertex declarations, queries
 * and the swap chain. A surface lock first asks the renderer to read GPU contents back when
 * m_GpuNewer is set, and a writable unlock sets m_CpuDirty on the texel copy. Buffers widen their
 * dirty span on each writable unlock. Queries hand begin and end to the renderer and ask it for
 * results.
 */
#include "platform/d3d9/Resources9.h"
#include "platform/d3d9/Device9.h"
#include "platform/d3d9/Formats9.h"
#include "platform/system/Log.h"

#include <algorithm>
#include <cstring>

// ---------------------------------------------------------------- shared core
CResourceCore::CResourceCore(CDevice9* device, uint32_t pool) : m_pDevice(device), m_Pool(pool)
{
    // A core made with no device, as texture levels are, is neither registered here nor
    // unregistered in the destructor.
    if (m_pDevice)
        m_pDevice->Register(this);
}

CResourceCore::~CResourceCore()
{
    if (m_pDevice)
        m_pDevice->Unregister(this);
}

// Returns the count after the decrement; at zero the object has already deleted itself, so the
// caller must not touch it after a zero return.
uint32_t CResourceCore::ReleaseCore()
{
    uint32_t refs = --m_Refs;
    if (refs == 0)
        delete this;
    return refs;
}

// The caller receives its own reference to the device, which it must release.
HRESULT CResourceCore::FillDevice(IDirect3DDevice9** ppDevice)
{
    if (!ppDevice || !m_pDevice)
        return D3DERR_INVALIDCALL;
    m_pDevice->AddRef();
    *ppDevice = m_pDevice;
    return S_OK;
}

// ---------------------------------------------------------------- surfaces
CSurface9::CSurface9(CDevice9* device, Kind kind, uint32_t width, uint32_t height, D3DFORMAT format, uint32_t usage,
                     uint32_t pool, D3DMULTISAMPLE_TYPE samples)
    : CResourceCore(kind == kTextureLevel ? nullptr : device, pool), m_Kind(kind), m_Width(width), m_Height(height),
      m_Format(format), m_Usage(usage), m_Samples(samples)
{
    // Levels passed a null device to the base so they stay unregistered; the device pointer is set
    // below so their LockRect and UnlockRect still work.
    const FormatInfo* info = FindFormat(format);
    // An unknown format falls back to 4 bytes per texel, so a width of 64 gives a pitch of 256.
    m_Pitch = info ? FormatPitch(*info, width) : width * 4;
    if (kind == kTextureLevel)
        m_pDevice = device;    // levels live and die with their texture, which is registered
}

// A level counts its references on the owning texture's core, so a game holding only a level keeps
// the whole texture alive; a standalone surface counts on its own core.
uint32_t CSurface9::AddRef()
{
    return m_pContainer ? m_pContainer->m_pCore->AddRefCore() : AddRefCore();
}

uint32_t CSurface9::Release()
{
    return m_pContainer ? m_pContainer->m_pCore->ReleaseCore() : ReleaseCore();
}

uint32_t CSurface9::RowCount() const
{
    const FormatInfo* info = FindFormat(m_Format);
    // Rows of storage as FormatRows counts them for the format, or the plain height when the
    // format is unknown.
    return info ? FormatRows(*info, m_Height) : m_Height;
}

uint8_t* CSurface9::Bits()
{
    // The texels are allocated zero-filled on first use, so a surface costs no memory until
    // something touches its bits.
    if (m_Bits.empty())
        m_Bits.assign(ByteSize(), 0);
    return m_Bits.data();
}

HRESULT CSurface9::GetDesc(D3DSURFACE_DESC* pDesc)
{
    if (!pDesc)
        return D3DERR_INVALIDCALL;
    *pDesc = D3DSURFACE_DESC{ m_Format, D3DRTYPE_SURFACE, m_Usage, m_Pool, m_Samples, 0, m_Width, m_Height };
    return S_OK;
}

void CSurface9::ReleaseBits()
{
    // Swapping with an empty vector frees the capacity too; the next lock then finds m_GpuNewer
    // set and reads the contents back from the renderer before reallocating.
    std::vector<uint8_t>().swap(m_Bits);
    m_CpuDirty = false;
    m_GpuNewer = true;
}

HRESULT CSurface9::LockRect(D3DLOCKED_RECT* pLockedRect, const RECT* pRect, uint32_t flags)
{
    if (!m_pDevice || !pLockedRect)
        return D3DERR_INVALIDCALL;
    m_pDevice->CheckThread();
    m_pDevice->Journal("Surface::LockRect", { JournalObject(this), flags });
    const FormatInfo* info = FindFormat(m_Format);
    // Only one lock at a time; a second lock before UnlockRect is refused.
    if (m_Locked)
    {
        sys::LogError("Direct3D9::[LockRect of a surface already locked]");
        return D3DERR_INVALIDCALL;
    }
    // Multisampled surfaces and every depth format except the two lockable ones are refused.
    if (!info || m_Samples != D3DMULTISAMPLE_NONE || (info->depth && m_Format != D3DFMT_D16_LOCKABLE &&
                                                      m_Format != D3DFMT_D32F_LOCKABLE))
    {
        sys::LogError("Direct3D9::[LockRect refused on a %s surface]", info ? info->name : "unknown");
        return D3DERR_INVALIDCALL;
    }
    RECT rect = pRect ? *pRect : RECT{ 0, 0, static_cast<int32_t>(m_Width), static_cast<int32_t>(m_Height) };
    // Compressed formats are addressed in 4x4 blocks, so left and top must be multiples of 4;
    // right and bottom are only checked against the size.
    int32_t align = info->compressed ? 4 : 1;
    if (rect.left < 0 || rect.top < 0 || rect.right > static_cast<int32_t>(m_Width) ||
        rect.bottom > static_cast<int32_t>(m_Height) || rect.left >= rect.right || rect.top >= rect.bottom ||
        rect.left % align != 0 || rect.top % align != 0)
    {
        sys::LogError("Direct3D9::[LockRect outside the %ux%u surface]", m_Width, m_Height);
        return D3DERR_INVALIDCALL;
    }
    // The GPU copy is newer than the texels, so they are refreshed before the game sees them;
    // clearing the flag keeps later locks from reading back again.
    if (m_GpuNewer)
    {
        m_pDevice->Renderer()->ReadBack(this);
        m_GpuNewer = false;
    }
    // For a compressed format with left 8 and top 12, this is block column 2 times the block's
    // bytes and block row 3, each row of blocks being one pitch apart.
    uint32_t column = static_cast<uint32_t>(rect.left / align) * info->bytes;
    uint32_t row = static_cast<uint32_t>(rect.top / align);
    pLockedRect->Pitch = static_cast<int32_t>(m_Pitch);
    pLockedRect->pBits = Bits() + static_cast<size_t>(row) * m_Pitch + column;
    m_Locked = true;
    // Remembered so that UnlockRect does not mark a read-only lock as a CPU change.
    m_LockReadOnly = (flags & D3DLOCK_READONLY) != 0;
    return S_OK;
}

HRESULT CSurface9::UnlockRect()
{
    if (!m_pDevice)
        return D3DERR_INVALIDCALL;
    m_pDevice->CheckThread();
    m_pDevice->Journal("Surface::UnlockRect", { JournalObject(this) });
    if (!m_Locked)
        return D3DERR_INVALIDCALL;
    m_Locked = false;
    if (!m_LockReadOnly)
        m_CpuDirty = true;
    return S_OK;
}

// ---------------------------------------------------------------- textures
namespace
{
    // Counts levels until both sides reach 1, clamping each halving at 1: 8x2 gives 8x2, 4x1, 2x1,
    // 1x1, four levels.
    uint32_t FullChain(uint32_t width, uint32_t height)
    {
        uint32_t levels = 1;
        while (width > 1 || height > 1)
        {
            width = std::max(1u, width / 2);
            height = std::max(1u, height / 2);
            ++levels;
        }
        return levels;
    }
}

CTextureStore::CTextureStore(CDevice9* device, IDirect3DBaseTexture9* owner, uint32_t faces, uint32_t width,
                             uint32_t height, uint32_t levels, uint32_t usage, D3DFORMAT format, uint32_t pool)
    : m_pOwner(owner), m_pCore(nullptr), m_Faces(faces), m_Width(width), m_Height(height), m_Usage(usage),
      m_Pool(pool), m_Format(format), m_AutoMips((usage & D3DUSAGE_AUTOGENMIPMAP) != 0)
{
    uint32_t full = FullChain(width, height);
    // A level count of 0, or one larger than the full chain, is taken as the full chain.
    m_Levels = levels == 0 || levels > full ? full : levels;
    for (uint32_t face = 0; face < faces; ++face)
    {
        for (uint32_t level = 0; level < m_Levels; ++level)
        {
            // Each level halves per step with a floor of 1, so level 3 of a 16x4 texture is 2x1.
            uint32_t w = std::max(1u, width >> level), h = std::max(1u, height >> level);
            auto surface = std::make_unique<CSurface9>(device, CSurface9::kTextureLevel, w, h, format, usage, pool,
                                                       D3DMULTISAMPLE_NONE);
            surface->m_pContainer = this;
            surface->m_Face = face;
            surface->m_Level = level;
            // Surfaces are stored face-major, face * m_Levels + level, which Level relies on: face
            // 2, level 1 of a three-level cube is entry 7.
            m_Surfaces.push_back(std::move(surface));
        }
    }
}

CSurface9* CTextureStore::Level(uint32_t face, uint32_t level)
{
    // Out-of-range face or level yields null, which every caller below turns into
    // D3DERR_INVALIDCALL.
    if (face >= m_Faces || level >= m_Levels)
        return nullptr;
    return m_Surfaces[face * m_Levels + level].get();
}

bool CTextureStore::AnyCpuDirty() const
{
    for (const auto& surface : m_Surfaces)
        if (surface->m_CpuDirty)
            return true;
    return false;
}

void CTextureStore::OrphanLevels()
{
    // Levels hold the device pointer but are not registered with it, so orphaning a texture must
    // pass on to each level here.
    for (auto& surface : m_Surfaces)
        surface->Orphan();
}

void CTexture9::Orphan()
{
    CResourceCore::Orphan();
    m_Store.OrphanLevels();
}

void CCubeTexture9::Orphan()
{
    CResourceCore::Orphan();
    m_Store.OrphanLevels();
}

CTexture9::CTexture9(CDevice9* device, uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                     D3DFORMAT format, uint32_t pool)
    : CResourceCore(device, pool), m_Store(device, this, 1, width, height, levels, usage, format, pool)
{
    // The store was built with a null core; it must be set before any level's AddRef or Release,
    // which go through it.
    m_Store.m_pCore = this;
}

uint32_t CTexture9::SetLOD(uint32_t lodNew)
{
    uint32_t old = m_Store.m_Lod;
    // Only managed textures take a new LOD, clamped to the last level: with 5 levels a request for
    // 9 becomes 4. The previous value is returned either way.
    if (m_Store.m_Pool == D3DPOOL_MANAGED)
        m_Store.m_Lod = std::min(lodNew, m_Store.m_Levels - 1);
    if (m_pDevice)
        m_pDevice->Journal("Texture::SetLOD", { JournalObject(this), lodNew });
    return old;
}

HRESULT CTexture9::GetLevelDesc(uint32_t level, D3DSURFACE_DESC* pDesc)
{
    CSurface9* surface = m_Store.Level(0, level);
    if (!surface || !pDesc)
        return D3DERR_INVALIDCALL;
    // The level's own description says D3DRTYPE_SURFACE, so the type is overwritten with the
    // texture's.
    surface->GetDesc(pDesc);
    pDesc->Type = D3DRTYPE_TEXTURE;
    return S_OK;
}

HRESULT CTexture9::GetSurfaceLevel(uint32_t level, IDirect3DSurface9** ppSurface)
{
    CSurface9* surface = m_Store.Level(0, level);
    if (!surface || !ppSurface)
        return D3DERR_INVALIDCALL;
    // This reference lands on the texture's core, as CSurface9::AddRef forwards it there.
    surface->AddRef();
    *ppSurface = surface;
    return S_OK;
}

HRESULT CTexture9::LockRect(uint32_t level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect, uint32_t flags)
{
    CSurface9* surface = m_Store.Level(0, level);
    return surface ? surface->LockRect(pLockedRect, pRect, flags) : D3DERR_INVALIDCALL;
}

HRESULT CTexture9::UnlockRect(uint32_t level)
{
    CSurface9* surface = m_Store.Level(0, level);
    return surface ? surface->UnlockRect() : D3DERR_INVALIDCALL;
}

CCubeTexture9::CCubeTexture9(CDevice9* device, uint32_t edge, uint32_t levels, uint32_t usage, D3DFORMAT format,
                             uint32_t pool)
    : CResourceCore(device, pool), m_Store(device, this, 6, edge, edge, levels, usage, format, pool)
{
    m_Store.m_pCore = this;
}

uint32_t CCubeTexture9::SetLOD(uint32_t lodNew)
{
    uint32_t old = m_Store.m_Lod;
    if (m_Store.m_Pool == D3DPOOL_MANAGED)
        m_Store.m_Lod = std::min(lodNew, m_Store.m_Levels - 1);
    return old;
}

HRESULT CCubeTexture9::GetLevelDesc(uint32_t level, D3DSURFACE_DESC* pDesc)
{
    CSurface9* surface = m_Store.Level(0, level);
    if (!surface || !pDesc)
        return D3DERR_INVALIDCALL;
    surface->GetDesc(pDesc);
    pDesc->Type = D3DRTYPE_CUBETEXTURE;
    return S_OK;
}

HRESULT CCubeTexture9::GetCubeMapSurface(D3DCUBEMAP_FACES face, uint32_t level, IDirect3DSurface9** ppSurface)
{
    // The face enumerator is used directly as the store's face index, 0 to 5.
    CSurface9* surface = m_Store.Level(face, level);
    if (!surface || !ppSurface)
        return D3DERR_INVALIDCALL;
    surface->AddRef();
    *ppSurface = surface;
    return S_OK;
}

HRESULT CCubeTexture9::LockRect(D3DCUBEMAP_FACES face, uint32_t level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect,
                                uint32_t flags)
{
    CSurface9* surface = m_Store.Level(face, level);
    return surface ? surface->LockRect(pLockedRect, pRect, flags) : D3DERR_INVALIDCALL;
}

HRESULT CCubeTexture9::UnlockRect(D3DCUBEMAP_FACES face, uint32_t level)
{
    CSurface9* surface = m_Store.Level(face, level);
    return surface ? surface->UnlockRect() : D3DERR_INVALIDCALL;
}

CTextureStore* TextureStoreOf(IDirect3DBaseTexture9* texture)
{
    // The static casts rest on GetType; any other resource type, or null, gives no store.
    if (!texture)
        return nullptr;
    if (texture->GetType() == D3DRTYPE_TEXTURE)
        return &static_cast<CTexture9*>(texture)->m_Store;
    if (texture->GetType() == D3DRTYPE_CUBETEXTURE)
        return &static_cast<CCubeTexture9*>(texture)->m_Store;
    return nullptr;
}

// ---------------------------------------------------------------- buffers
HRESULT CBufferStore::Lock(uint32_t offset, uint32_t size, void** ppData, uint32_t flags, const char* owner)
{
    uint32_t total = static_cast<uint32_t>(m_Bytes.size());
    // A size of 0 with an offset of 0 locks the whole buffer; a size of 0 at another offset locks
    // an empty span, which MarkDirty later ignores.
    if (size == 0 && offset == 0)
        size = total;
    // Comparing against total - offset, after offset <= total is known, avoids overflow: with 100
    // bytes, offset 90 and size 20 is refused since 20 > 10.
    if (!ppData || m_Locked || offset > total || size > total - offset)
    {
        sys::LogError("Direct3D9::[%s lock of %u bytes at %u refused (size %u)]", owner, size, offset, total);
        return D3DERR_INVALIDCALL;
    }
    *ppData = m_Bytes.data() + offset;
    m_Locked = true;
    m_LockBegin = offset;
    m_LockEnd = offset + size;
    m_LockReadOnly = (flags & D3DLOCK_READONLY) != 0;
    if (flags & D3DLOCK_DISCARD)
        m_DiscardPending = true;
    // Any writable lock without D3DLOCK_NOOVERWRITE clears m_OnlyNoOverwrite; nothing in this file
    // sets it back.
    if (!(flags & D3DLOCK_NOOVERWRITE) && !m_LockReadOnly)
        m_OnlyNoOverwrite = false;
    return S_OK;
}

HRESULT CBufferStore::Unlock(const char*)
{
    if (!m_Locked)
        return D3DERR_INVALIDCALL;
    m_Locked = false;
    // Read-only locks leave the dirty span alone.
    if (!m_LockReadOnly)
        MarkDirty(m_LockBegin, m_LockEnd);
    return S_OK;
}

void CBufferStore::MarkDirty(uint32_t begin, uint32_t end)
{
    // An empty or reversed range changes nothing.
    if (begin >= end)
        return;
    // begin == end means nothing is dirty yet, so the first range is taken as it stands.
    if (m_DirtyBegin == m_DirtyEnd)
    {
        m_DirtyBegin = begin;
        m_DirtyEnd = end;
        return;
    }
    // Later ranges widen one span rather than keeping a list: dirty [0,16) plus [64,80) becomes
    // [0,80), including the untouched bytes between.
    m_DirtyBegin = std::min(m_DirtyBegin, begin);
    m_DirtyEnd = std::max(m_DirtyEnd, end);
}

CVertexBuffer9::CVertexBuffer9(CDevice9* device, uint32_t length, uint32_t usage, uint32_t fvf, uint32_t pool)
    : CResourceCore(device, pool), m_Store(length), m_Usage(usage), m_FVF(fvf)
{
}

HRESULT CVertexBuffer9::Lock(uint32_t offset, uint32_t size, void** ppData, uint32_t flags)
{
    if (!m_pDevice)
        return D3DERR_INVALIDCALL;
    m_pDevice->CheckThread();
    m_pDevice->Journal("VertexBuffer::Lock", { JournalObject(this), offset, size, flags });
    return m_Store.Lock(offset, size, ppData, flags, "VertexBuffer");
}

HRESULT CVertexBuffer9::Unlock()
{
    if (!m_pDevice)
        return D3DERR_INVALIDCALL;
    m_pDevice->CheckThread();
    m_pDevice->Journal("VertexBuffer::Unlock", { JournalObject(this) });
    return m_Store.Unlock("VertexBuffer");
}

HRESULT CVertexBuffer9::GetDesc(D3DVERTEXBUFFER_DESC* pDesc)
{
    if (!pDesc)
        return D3DERR_INVALIDCALL;
    *pDesc = D3DVERTEXBUFFER_DESC{ D3DFMT_VERTEXDATA, D3DRTYPE_VERTEXBUFFER, m_Usage, m_Pool,
                                   static_cast<uint32_t>(m_Store.m_Bytes.size()), m_FVF };
    return S_OK;
}

CIndexBuffer9::CIndexBuffer9(CDevice9* device, uint32_t length, uint32_t usage, D3DFORMAT format, uint32_t pool)
    : CResourceCore(device, pool), m_Store(length), m_Usage(usage), m_Format(format)
{
}

HRESULT CIndexBuffer9::Lock(uint32_t offset, uint32_t size, void** ppData, uint32_t flags)
{
    if (!m_pDevice)
        return D3DERR_INVALIDCALL;
    m_pDevice->CheckThread();
    m_pDevice->Journal("IndexBuffer::Lock", { JournalObject(this), offset, size, flags });
    return m_Store.Lock(offset, size, ppData, flags, "IndexBuffer");
}

HRESULT CIndexBuffer9::Unlock()
{
    if (!m_pDevice)
        return D3DERR_INVALIDCALL;
    m_pDevice->CheckThread();
    m_pDevice->Journal("IndexBuffer::Unlock", { JournalObject(this) });
    // Any unlock, read-only or not, drops the cached index range so the next IndexRange rescans.
    m_RangeKnown = false;
    return m_Store.Unlock("IndexBuffer");
}

uint32_t CIndexBuffer9::IndexAt(uint32_t position) const
{
    // The position counts indices, not bytes, and the caller keeps it below the buffer's index
    // count; memcpy lets the read start at any byte alignment.
    const uint8_t* at = m_Store.m_Bytes.data() + static_cast<size_t>(position) * IndexSize();
    if (IndexSize() == 4)
    {
        uint32_t index;
        std::memcpy(&index, at, 4);
        return index;
    }
    uint16_t index;
    std::memcpy(&index, at, 2);
    return index;
}

// Scans every index in the buffer, not only those a draw uses, and caches the result until the
// next unlock: indices 5, 2, 9 give 2 and 9; an empty buffer gives 0 and 0.
void CIndexBuffer9::IndexRange(uint32_t* smallest, uint32_t* largest)
{
    if (!m_RangeKnown)
    {
        uint32_t count = static_cast<uint32_t>(m_Store.m_Bytes.size() / IndexSize());
        m_Smallest = count ? UINT32_MAX : 0;
        m_Largest = 0;
        for (uint32_t i = 0; i < count; ++i)
        {
            uint32_t index = IndexAt(i);
            m_Smallest = std::min(m_Smallest, index);
            m_Largest = std::max(m_Largest, index);
        }
        m_RangeKnown = true;
    }
    *smallest = m_Smallest;
    *largest = m_Largest;
}

HRESULT CIndexBuffer9::GetDesc(D3DINDEXBUFFER_DESC* pDesc)
{
    if (!pDesc)
        return D3DERR_INVALIDCALL;
    *pDesc = D3DINDEXBUFFER_DESC{ m_Format, D3DRTYPE_INDEXBUFFER, m_Usage, m_Pool,
                                  static_cast<uint32_t>(m_Store.m_Bytes.size()) };
    return S_OK;
}

// ---------------------------------------------------------------- declarations, queries, swap chain
CVertexDeclaration9::CVertexDeclaration9(CDevice9* device, std::vector<D3DVERTEXELEMENT9> elements)
    : CResourceCore(device, D3DPOOL_MANAGED), m_Elements(std::move(elements))
{
    for (const D3DVERTEXELEMENT9& e : m_Elements)
    {
        // One bit per stream any element reads from, so elements in streams 0 and 2 give a mask of
        // 5.
        m_StreamMask |= 1u << e.Stream;
        if (e.Usage == D3DDECLUSAGE_POSITIONT)
            m_Pretransformed = true;
    }
}

HRESULT CVertexDeclaration9::GetDeclaration(D3DVERTEXELEMENT9* pElements, uint32_t* pNumElements)
{
    if (!pNumElements)
        return D3DERR_INVALIDCALL;
    // The count includes the D3DDECL_END terminator; a null element array only asks for this
    // count, and a given array must hold that many entries.
    uint32_t count = static_cast<uint32_t>(m_Elements.size()) + 1;
    if (pElements)
    {
        std::copy(m_Elements.begin(), m_Elements.end(), pElements);
        pElements[count - 1] = D3DDECL_END();
    }
    *pNumElements = count;
    return S_OK;
}

CQuery9::CQuery9(CDevice9* device, D3DQUERYTYPE type) : CResourceCore(device, D3DPOOL_DEFAULT), m_Type(type) {}

uint32_t CQuery9::GetDataSize()
{
    // Occlusion queries return a 32-bit pixel count; every other type returns a BOOL.
    return m_Type == D3DQUERYTYPE_OCCLUSION ? sizeof(uint32_t) : sizeof(BOOL);
}

HRESULT CQuery9::Issue(uint32_t issueFlags)
{
    if (!m_pDevice)
        return D3DERR_INVALIDCALL;
    m_pDevice->CheckThread();
    m_pDevice->Journal("Query::Issue", { JournalObject(this), issueFlags });
    // Only occlusion queries take a begin; other types are simply ended.
    if (m_Type == D3DQUERYTYPE_OCCLUSION && (issueFlags & D3DISSUE_BEGIN))
    {
        m_pDevice->Renderer()->BeginQuery(this);
        m_Begun = true;
        m_Ended = false;
    }
    if (issueFlags & D3DISSUE_END)
    {
        // Ending an occlusion query that was never begun is refused, and nothing reaches the
        // renderer.
        if (m_Type == D3DQUERYTYPE_OCCLUSION && !m_Begun)
            return D3DERR_INVALIDCALL;
        m_pDevice->Renderer()->EndQuery(this);
        m_Begun = false;
        m_Ended = true;
    }
    return S_OK;
}

HRESULT CQuery9::GetData(void* pData, uint32_t size, uint32_t getDataFlags)
{
    // Results are only available after an end; while the renderer has none yet, S_FALSE tells the
    // game to ask again.
    if (!m_pDevice || !m_Ended)
        return D3DERR_INVALIDCALL;
    m_pDevice->CheckThread();
    uint64_t result = 0;
    if (!m_pDevice->Renderer()->QueryResult(this, (getDataFlags & D3DGETDATA_FLUSH) != 0, &result))
        return S_FALSE;
    if (pData && m_Type == D3DQUERYTYPE_OCCLUSION && size >= sizeof(uint32_t))
    {
        // The renderer's 64-bit count is clamped to the largest 32-bit value the game's buffer can
        // hold.
        uint32_t count = static_cast<uint32_t>(std::min<uint64_t>(result, 0xFFFFFFFFu));
        std::memcpy(pData, &count, sizeof count);
    }
    else if (pData && size >= sizeof(BOOL))
    {
        // Non-occlusion queries always report completion once the renderer says the result is
        // ready.
        BOOL done = 1;
        std::memcpy(pData, &done, sizeof done);
    }
    return S_OK;
}

CSwapChain9::CSwapChain9(CDevice9* device) : CResourceCore(device, D3DPOOL_MANAGED) {}

HRESULT CSwapChain9::Present(const RECT* pSourceRect, const RECT* pDestRect, HWND destWindow, const void* pDirtyRegion,
                             uint32_t)
{
    // The swap chain keeps no state of its own; presenting and back-buffer lookups go to the
    // device as swap chain 0.
    return m_pDevice ? m_pDevice->Present(pSourceRect, pDestRect, destWindow, pDirtyRegion) : D3DERR_INVALIDCALL;
}

HRESULT CSwapChain9::GetBackBuffer(uint32_t index, D3DBACKBUFFER_TYPE type, IDirect3DSurface9** ppBackBuffer)
{
    return m_pDevice ? m_pDevice->GetBackBuffer(0, index, type, ppBackBuffer) : D3DERR_INVALIDCALL;
}

HRESULT CSwapChain9::GetPresentParameters(D3DPRESENT_PARAMETERS* pParameters)
{
    if (!m_pDevice || !pParameters)
        return D3DERR_INVALIDCALL;
    *pParameters = m_pDevice->PresentParams();
    return S_OK;
}
