// Resource creation, render targets and surface copies of CDevice9.
#include "platform/d3d9/Device9.h"
#include "platform/d3d9/Formats9.h"
#include "platform/system/Log.h"

namespace
{
    // Largest width or height that CheckTextureArgs and CreateOffscreenPlainSurface accept: 8192
    // itself passes and 8193 is refused.
    const uint32_t kMaxTextureSize = 8192;

    // Shared gate for textures, cube textures, render targets and depth-stencil surfaces. Both
    // sides must be 1..kMaxTextureSize, FindFormat must know the format, the renderer must support
    // it for this usage and resource type, and the pool must not lie beyond D3DPOOL_SCRATCH. Every
    // refusal is logged with the caller's name, so callers only turn false into
    // D3DERR_INVALIDCALL.
    bool CheckTextureArgs(const char* what, uint32_t width, uint32_t height, uint32_t usage, D3DFORMAT format,
                          D3DPOOL pool, CRenderer* renderer, D3DRESOURCETYPE type)
    {
        const FormatInfo* info = FindFormat(format);
        bool ok = width > 0 && height > 0 && width <= kMaxTextureSize && height <= kMaxTextureSize && info &&
                  renderer->SupportsFormat(format, usage, type) && pool <= D3DPOOL_SCRATCH;
        // Render targets and depth-stencil surfaces must sit in the default pool, so asking for
        // one in managed or system memory fails here even when the format is fine.
        if (ok && (usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) && pool != D3DPOOL_DEFAULT)
            ok = false;
        // Dynamic usage is refused in the managed pool, whatever the format.
        if (ok && (usage & D3DUSAGE_DYNAMIC) && pool == D3DPOOL_MANAGED)
            ok = false;
        if (!ok)
            sys::LogError("Direct3D9::[%s %ux%u of format %u (usage 0x%x, pool %u) refused]", what, width, height,
                          format, usage, pool);
        return ok;
    }
}

HRESULT CDevice9::CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, D3DFORMAT format,
                                D3DPOOL pool, IDirect3DTexture9** ppTexture, void*)
{
    CheckThread();
    // The call is journalled before any argument is checked, so refused calls are recorded as
    // well.
    Journal("CreateTexture", { width, height, levels, usage, format, pool });
    if (!ppTexture)
        return D3DERR_INVALIDCALL;
    *ppTexture = nullptr;
    // Since *ppTexture was already cleared, a refusal here leaves the caller holding null rather
    // than a stale interface.
    if (!CheckTextureArgs("CreateTexture", width, height, usage, format, pool, m_pRenderer.get(), D3DRTYPE_TEXTURE))
        return D3DERR_INVALIDCALL;
    // A render target has one level; so has an automatic-mipmap texture to the
    // game, the backend keeping the rest of the chain out of its sight.
    if (usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_AUTOGENMIPMAP))
        levels = 1;
    *ppTexture = new CTexture9(this, width, height, levels, usage, format, pool);
    return S_OK;
}

HRESULT CDevice9::CreateCubeTexture(uint32_t edgeLength, uint32_t levels, uint32_t usage, D3DFORMAT format,
                                    D3DPOOL pool, IDirect3DCubeTexture9** ppCubeTexture, void*)
{
    CheckThread();
    Journal("CreateCubeTexture", { edgeLength, levels, usage, format, pool });
    if (!ppCubeTexture)
        return D3DERR_INVALIDCALL;
    *ppCubeTexture = nullptr;
    if (!CheckTextureArgs("CreateCubeTexture", edgeLength, edgeLength, usage, format, pool, m_pRenderer.get(),
                          D3DRTYPE_CUBETEXTURE))
        return D3DERR_INVALIDCALL;
    // Only automatic mipmapping collapses a cube texture to one level. Unlike CreateTexture, a
    // render-target cube keeps the level count asked for.
    if (usage & D3DUSAGE_AUTOGENMIPMAP)
        levels = 1;
    *ppCubeTexture = new CCubeTexture9(this, edgeLength, levels, usage, format, pool);
    return S_OK;
}

HRESULT CDevice9::CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, D3DPOOL pool,
                                     IDirect3DVertexBuffer9** ppVertexBuffer, void*)
{
    CheckThread();
    Journal("CreateVertexBuffer", { length, usage, fvf, pool });
    // A null out pointer or a zero length is refused before anything is made.
    if (!ppVertexBuffer || length == 0)
        return D3DERR_INVALIDCALL;
    *ppVertexBuffer = new CVertexBuffer9(this, length, usage, fvf, pool);
    return S_OK;
}

HRESULT CDevice9::CreateIndexBuffer(uint32_t length, uint32_t usage, D3DFORMAT format, D3DPOOL pool,
                                    IDirect3DIndexBuffer9** ppIndexBuffer, void*)
{
    CheckThread();
    Journal("CreateIndexBuffer", { length, usage, format, pool });
    // Only 16- and 32-bit index formats are accepted; any other D3DFORMAT is refused before the
    // buffer is made.
    if (!ppIndexBuffer || length == 0 || (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32))
        return D3DERR_INVALIDCALL;
    *ppIndexBuffer = new CIndexBuffer9(this, length, usage, format, pool);
    return S_OK;
}

HRESULT CDevice9::CreateRenderTarget(uint32_t width, uint32_t height, D3DFORMAT format,
                                     D3DMULTISAMPLE_TYPE multiSample, uint32_t, BOOL, IDirect3DSurface9** ppSurface,
                                     void*)
{
    // The quality level and lockable flag are accepted but not used; only size, format and sample
    // count reach the surface.
    CheckThread();
    Journal("CreateRenderTarget", { width, height, format, multiSample });
    if (!ppSurface)
        return D3DERR_INVALIDCALL;
    *ppSurface = nullptr;
    // Checked as a default-pool surface with render-target usage. The sample-count enum is also
    // compared numerically with MaxSamples(), so D3DMULTISAMPLE_4_SAMPLES (4) passes when
    // MaxSamples() is 4 and fails when it is 2.
    if (!CheckTextureArgs("CreateRenderTarget", width, height, D3DUSAGE_RENDERTARGET, format, D3DPOOL_DEFAULT,
                          m_pRenderer.get(), D3DRTYPE_SURFACE) ||
        multiSample > m_pRenderer->MaxSamples())
        return D3DERR_INVALIDCALL;
    *ppSurface = new CSurface9(this, CSurface9::kRenderTarget, width, height, format, D3DUSAGE_RENDERTARGET,
                               D3DPOOL_DEFAULT, multiSample);
    return S_OK;
}

HRESULT CDevice9::CreateDepthStencilSurface(uint32_t width, uint32_t height, D3DFORMAT format,
                                            D3DMULTISAMPLE_TYPE multiSample, uint32_t, BOOL,
                                            IDirect3DSurface9** ppSurface, void*)
{
    CheckThread();
    Journal("CreateDepthStencilSurface", { width, height, format, multiSample });
    if (!ppSurface)
        return D3DERR_INVALIDCALL;
    *ppSurface = nullptr;
    // Same gate as CreateRenderTarget, but with depth-stencil usage, so the renderer judges the
    // format as a depth buffer.
    if (!CheckTextureArgs("CreateDepthStencilSurface", width, height, D3DUSAGE_DEPTHSTENCIL, format,
                          D3DPOOL_DEFAULT, m_pRenderer.get(), D3DRTYPE_SURFACE) ||
        multiSample > m_pRenderer->MaxSamples())
        return D3DERR_INVALIDCALL;
    *ppSurface = new CSurface9(this, CSurface9::kDepthStencil, width, height, format, D3DUSAGE_DEPTHSTENCIL,
                               D3DPOOL_DEFAULT, multiSample);
    return S_OK;
}

HRESULT CDevice9::CreateOffscreenPlainSurface(uint32_t width, uint32_t height, D3DFORMAT format, D3DPOOL pool,
                                              IDirect3DSurface9** ppSurface, void*)
{
    CheckThread();
    Journal("CreateOffscreenPlainSurface", { width, height, format, pool });
    if (!ppSurface)
        return D3DERR_INVALIDCALL;
    *ppSurface = nullptr;
    const FormatInfo* info = FindFormat(format);
    // Offscreen plain surfaces skip CheckTextureArgs: the renderer is not asked about the format
    // and any pool is taken as given. Formats FindFormat marks as depth are refused, and so are
    // the same size limits.
    if (!info || info->depth || width == 0 || height == 0 || width > kMaxTextureSize || height > kMaxTextureSize)
    {
        sys::LogError("Direct3D9::[CreateOffscreenPlainSurface %ux%u of format %u refused]", width, height, format);
        return D3DERR_INVALIDCALL;
    }
    *ppSurface = new CSurface9(this, CSurface9::kOffscreenPlain, width, height, format, 0, pool, D3DMULTISAMPLE_NONE);
    return S_OK;
}

HRESULT CDevice9::CreateVertexDeclaration(const D3DVERTEXELEMENT9* pVertexElements,
                                          IDirect3DVertexDeclaration9** ppDecl)
{
    CheckThread();
    if (!pVertexElements || !ppDecl)
        return D3DERR_INVALIDCALL;
    // Elements are copied until the 0xFF stream marker that ends a D3D declaration; the marker
    // itself is not kept in elements.
    std::vector<D3DVERTEXELEMENT9> elements;
    uint32_t attributes = 0;
    for (int i = 0; pVertexElements[i].Stream != 0xFF; ++i)
    {
        const D3DVERTEXELEMENT9& e = pVertexElements[i];
        // The length limit is tested inside the loop, so a list longer than MAXD3DDECLLENGTH is
        // refused when i reaches that index.
        if (i >= MAXD3DDECLLENGTH || e.Stream >= kMaxStreams || e.Type >= D3DDECLTYPE_UNUSED)
        {
            sys::LogError("Direct3D9::[Vertex declaration element %d refused]", i);
            return D3DERR_INVALIDCALL;
        }
        // An element no vertex program can read would vanish without a word: refuse it.
        int attribute = VertexAttributeFor(e.Usage, e.UsageIndex);
        // attributes is a bit mask of vertex-program inputs already taken. Elements mapping to the
        // same input collide: if the first lands on attribute 3, attributes becomes 0x8, and a
        // later one on 3 finds that bit set and is refused.
        if (attribute < 0 || !VertexTypeSupported(e.Type) || (attributes & (1u << attribute)))
        {
            sys::LogError("Direct3D9::[Vertex declaration element %d (usage %u, index %u, type %u) cannot be "
                          "given to a vertex program]", i, e.Usage, e.UsageIndex, e.Type);
            return D3DERR_INVALIDCALL;
        }
        attributes |= 1u << attribute;
        elements.push_back(e);
    }
    // Journalling waits until every element has passed, so a refused declaration leaves no
    // CreateVertexDeclaration entry. This differs from the other creators, which journal first.
    // Each element then gets its own VertexElement entry.
    Journal("CreateVertexDeclaration", { static_cast<int64_t>(elements.size()) });
    for (const D3DVERTEXELEMENT9& e : elements)
        Journal("VertexElement", { e.Stream, e.Offset, e.Type, e.Method, e.Usage, e.UsageIndex });
    *ppDecl = new CVertexDeclaration9(this, std::move(elements));
    return S_OK;
}

HRESULT CDevice9::CreateQuery(D3DQUERYTYPE type, IDirect3DQuery9** ppQuery)
{
    CheckThread();
    Journal("CreateQuery", { type });
    // Only occlusion and event queries exist; any other type answers D3DERR_NOTAVAILABLE, even for
    // a support probe with a null out pointer.
    if (type != D3DQUERYTYPE_OCCLUSION && type != D3DQUERYTYPE_EVENT)
        return D3DERR_NOTAVAILABLE;
    if (!ppQuery)
        return S_OK;   // asking whether the type is supported
    *ppQuery = new CQuery9(this, type);
    return S_OK;
}

// ---------------------------------------------------------------- copies and fills
namespace
{
    // Rectangle covering the whole surface, used whenever a caller passes no rect.
    RECT WholeOf(const CSurface9* surface)
    {
        return RECT{ 0, 0, static_cast<int32_t>(surface->m_Width), static_cast<int32_t>(surface->m_Height) };
    }

    // True when r is non-empty and lies within the surface, with right and bottom exclusive. For a
    // 256x256 surface, {0,0,256,256} passes, while {0,0,257,256} and {10,0,10,5} fail.
    bool Inside(const RECT& r, const CSurface9* surface)
    {
        return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom &&
               r.right <= static_cast<int32_t>(surface->m_Width) && r.bottom <= static_cast<int32_t>(surface->m_Height);
    }
}

HRESULT CDevice9::StretchRect(IDirect3DSurface9* pSourceSurface, const RECT* pSourceRect,
                              IDirect3DSurface9* pDestSurface, const RECT* pDestRect, D3DTEXTUREFILTERTYPE filter)
{
    CheckThread();
    Journal("StretchRect", { JournalObject(pSourceSurface), JournalObject(pDestSurface), filter });
    CSurface9* source = static_cast<CSurface9*>(pSourceSurface);
    CSurface9* dest = static_cast<CSurface9*>(pDestSurface);
    // A copy from a surface onto itself is refused outright, even between rectangles that do not
    // overlap.
    if (!source || !dest || source == dest)
        return D3DERR_INVALIDCALL;
    RECT sourceRect = pSourceRect ? *pSourceRect : WholeOf(source);
    RECT destRect = pDestRect ? *pDestRect : WholeOf(dest);
    const FormatInfo* sourceInfo = FindFormat(source->m_Format);
    const FormatInfo* destInfo = FindFormat(dest->m_Format);
    bool depth = sourceInfo->depth || destInfo->depth;
    // Refused are: rects outside their surface, any compressed format, and depth copies unless
    // both formats are equal and both rects are null. Copies from a single-sample source into a
    // multisampled destination are refused too. The reverse, resolving a multisampled source into
    // a single-sample one, passes to the renderer.
    if (!Inside(sourceRect, source) || !Inside(destRect, dest) || sourceInfo->compressed || destInfo->compressed ||
        (depth && (sourceInfo->format != destInfo->format || pSourceRect || pDestRect)) ||
        (dest->m_Samples != D3DMULTISAMPLE_NONE && source->m_Samples == D3DMULTISAMPLE_NONE))
    {
        sys::LogError("Direct3D9::[StretchRect between %s and %s refused]", sourceInfo->name, destInfo->name);
        return D3DERR_INVALIDCALL;
    }
    // While the device is lost, a valid copy is reported as done without reaching the renderer.
    if (m_Lost)
        return S_OK;
    return m_pRenderer->StretchRect(source, sourceRect, dest, destRect, filter) ? S_OK : D3DERR_INVALIDCALL;
}

HRESULT CDevice9::ColorFill(IDirect3DSurface9* pSurface, const RECT* pRect, D3DCOLOR color)
{
    CheckThread();
    Journal("ColorFill", { JournalObject(pSurface), color });
    CSurface9* surface = static_cast<CSurface9*>(pSurface);
    if (!surface)
        return D3DERR_INVALIDCALL;
    const FormatInfo* info = FindFormat(surface->m_Format);
    RECT rect = pRect ? *pRect : WholeOf(surface);
    // Depth and compressed surfaces cannot be filled. A valid fill reaches the renderer only while
    // the device is not lost, and S_OK is returned either way.
    if (info->depth || info->compressed || !Inside(rect, surface))
        return D3DERR_INVALIDCALL;
    if (!m_Lost)
        m_pRenderer->ColorFill(surface, rect, color);
    return S_OK;
}

HRESULT CDevice9::GetRenderTargetData(IDirect3DSurface9* pRenderTarget, IDirect3DSurface9* pDestSurface)
{
    CheckThread();
    Journal("GetRenderTargetData", { JournalObject(pRenderTarget), JournalObject(pDestSurface) });
    CSurface9* source = static_cast<CSurface9*>(pRenderTarget);
    CSurface9* dest = static_cast<CSurface9*>(pDestSurface);
    // Size and format must match exactly and the source must be single-sampled; no scaling,
    // conversion or resolve is done on this path.
    if (!source || !dest || source->m_Width != dest->m_Width || source->m_Height != dest->m_Height ||
        source->m_Format != dest->m_Format || source->m_Samples != D3DMULTISAMPLE_NONE)
        return D3DERR_INVALIDCALL;
    // When m_GpuNewer is set, the GPU copy of the source is read back once and the flag cleared,
    // so a second call copies from memory without another readback.
    if (source->m_GpuNewer)
    {
        m_pRenderer->ReadBack(source);
        source->m_GpuNewer = false;
    }
    RECT whole = WholeOf(source);
    CpuCopy(source, whole, dest, whole);
    // After the CPU copy the destination's memory holds the newest pixels, which m_CpuDirty
    // records.
    dest->m_CpuDirty = true;
    return S_OK;
}

HRESULT CDevice9::SetRenderTarget(uint32_t renderTargetIndex, IDirect3DSurface9* pRenderTarget)
{
    CheckThread();
    Journal("SetRenderTarget", { renderTargetIndex, JournalObject(pRenderTarget) });
    CSurface9* target = static_cast<CSurface9*>(pRenderTarget);
    // Slot 0 can never be emptied, and any target must have been made with render-target usage.
    // Higher slots accept null to unbind.
    if (renderTargetIndex >= kMaxRenderTargets || (renderTargetIndex == 0 && !target) ||
        (target && !(target->m_Usage & D3DUSAGE_RENDERTARGET)))
        return D3DERR_INVALIDCALL;
    Bind(m_State.renderTargets[renderTargetIndex], target);
    // Only a change to slot 0 resets the viewport, through ResetViewportTo with the new target.
    if (renderTargetIndex == 0)
        ResetViewportTo(target);
    return S_OK;
}

HRESULT CDevice9::GetRenderTarget(uint32_t renderTargetIndex, IDirect3DSurface9** ppRenderTarget)
{
    CheckThread();
    if (renderTargetIndex >= kMaxRenderTargets || !ppRenderTarget)
        return D3DERR_INVALIDCALL;
    *ppRenderTarget = m_State.renderTargets[renderTargetIndex];
    // An empty slot answers D3DERR_NOTAVAILABLE with *ppRenderTarget left null. A bound target is
    // AddRef'd, so the caller owns one reference and must Release it.
    if (!*ppRenderTarget)
        return D3DERR_NOTAVAILABLE;
    (*ppRenderTarget)->AddRef();
    return S_OK;
}

HRESULT CDevice9::SetDepthStencilSurface(IDirect3DSurface9* pNewZStencil)
{
    CheckThread();
    Journal("SetDepthStencilSurface", { JournalObject(pNewZStencil) });
    CSurface9* depth = static_cast<CSurface9*>(pNewZStencil);
    // Null unbinds the depth buffer; a surface made without depth-stencil usage is refused.
    if (depth && !(depth->m_Usage & D3DUSAGE_DEPTHSTENCIL))
        return D3DERR_INVALIDCALL;
    Bind(m_State.depthStencil, depth);
    return S_OK;
}

HRESULT CDevice9::GetDepthStencilSurface(IDirect3DSurface9** ppZStencilSurface)
{
    CheckThread();
    if (!ppZStencilSurface)
        return D3DERR_INVALIDCALL;
    *ppZStencilSurface = m_State.depthStencil;
    // An unbound depth buffer gives D3DERR_NOTFOUND, where an empty render-target slot gives
    // D3DERR_NOTAVAILABLE.
    if (!*ppZStencilSurface)
        return D3DERR_NOTFOUND;
    (*ppZStencilSurface)->AddRef();
    return S_OK;
}
