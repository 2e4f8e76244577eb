/*
 * Implements a Direct3D 9 device on top of a renderer: it keeps the state the game sets, owns the
 * implicit back buffer and depth surface, and passes clears and presentation on to the renderer.
 * Start must run once after construction. It builds the implicit surfaces, starts the renderer
 * with them, creates the swap chain and loads the default states, and Reset repeats the surface
 * and default-state steps at the new size. Resources register with the device, so Reset can count
 * leftover default-pool resources and the destructor can detach survivors from the renderer. Many
 * entry points check the thread and record themselves in the optional journal before validating
 * their arguments.
 */
#include "platform/d3d9/Device9.h"
#include "platform/d3d9/Direct3D9Object.h"
#include "platform/d3d9/Formats9.h"
#include "platform/system/Log.h"
#include "platform/system/Window.h"

#include <cstring>

namespace
{
    // Render states are stored as 32-bit words, so float-valued states keep their bit pattern;
    // 1.0f is stored as 0x3F800000.
    uint32_t FloatBits(float value)
    {
        uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        return bits;
    }

    D3DMATRIX Identity()
    {
        D3DMATRIX m;
        for (int i = 0; i < 4; ++i)
            m.m[i][i] = 1.0f;
        return m;
    }
}

int TransformSlot(D3DTRANSFORMSTATETYPE state)
{
    if (state == D3DTS_WORLD)
        return kWorldSlot;
    if (state == D3DTS_VIEW)
        return kViewSlot;
    if (state == D3DTS_PROJECTION)
        return kProjectionSlot;
    // Texture stages 0 to 7 take slots 3 to 10; every other state gives -1, which callers must
    // check before indexing.
    if (state >= D3DTS_TEXTURE0 && state < D3DTS_TEXTURE0 + 8)
        return 3 + static_cast<int>(state - D3DTS_TEXTURE0);
    return -1;
}

// The AddRef here is balanced by the Release at the very end of the destructor. Without a journal,
// Journal does nothing.
CDevice9::CDevice9(CDirect3D9* d3d, CRenderer* renderer, bool journal) : m_pD3D(d3d), m_pRenderer(renderer)
{
    m_pD3D->AddRef();
    if (journal)
        m_pJournal = std::make_unique<CGraphicsJournal>();
}

bool CDevice9::Start(const D3DPRESENT_PARAMETERS& params)
{
    // The renderer is started with the surfaces just created, and SetDefaultStates binds them, so
    // this order is required.
    CheckThread();
    m_Params = params;
    if (!CreateImplicitSurfaces())
        return false;
    if (!m_pRenderer->Start(m_Params, m_pBackBuffer, m_pAutoDepth))
        return false;
    m_pSwapChain = new CSwapChain9(this);
    SetDefaultStates();
    Journal("CreateDevice", { m_Params.BackBufferWidth, m_Params.BackBufferHeight, m_Params.BackBufferFormat,
                              m_Params.EnableAutoDepthStencil, m_Params.AutoDepthStencilFormat });
    return true;
}

// The back buffer takes the window's client size when the parameters give 0.
bool CDevice9::CreateImplicitSurfaces()
{
    // Width and height of 0 take the window's client size, e.g. 1280x720. With no window, or if
    // GetClientRect fails, they stay 0 and the check below fails.
    if (m_Params.BackBufferWidth == 0 || m_Params.BackBufferHeight == 0)
    {
        RECT client{};
        if (m_Params.hDeviceWindow && GetClientRect(m_Params.hDeviceWindow, &client))
        {
            m_Params.BackBufferWidth = static_cast<uint32_t>(client.right);
            m_Params.BackBufferHeight = static_cast<uint32_t>(client.bottom);
        }
    }
    if (m_Params.BackBufferWidth == 0 || m_Params.BackBufferHeight == 0)
    {
        sys::LogError("Direct3D9::[No back buffer size]");
        return false;
    }
    // An unknown format defaults to X8R8G8B8 and a count of 0 defaults to 1; the resolved values
    // stay in m_Params, which Reset copies back to the caller.
    if (m_Params.BackBufferFormat == D3DFMT_UNKNOWN)
        m_Params.BackBufferFormat = D3DFMT_X8R8G8B8;
    if (m_Params.BackBufferCount == 0)
        m_Params.BackBufferCount = 1;
    m_pBackBuffer = new CSurface9(this, CSurface9::kBackBuffer, m_Params.BackBufferWidth, m_Params.BackBufferHeight,
                                  m_Params.BackBufferFormat, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT,
                                  m_Params.MultiSampleType);
    if (m_Params.EnableAutoDepthStencil)
    {
        // The automatic depth surface is created only when its format is listed as a depth format;
        // otherwise creation stops with an error.
        const FormatInfo* info = FindFormat(m_Params.AutoDepthStencilFormat);
        if (!info || !info->depth)
        {
            sys::LogError("Direct3D9::[Automatic depth format %u is not a depth format]",
                          m_Params.AutoDepthStencilFormat);
            return false;
        }
        m_pAutoDepth = new CSurface9(this, CSurface9::kDepthStencil, m_Params.BackBufferWidth,
                                     m_Params.BackBufferHeight, m_Params.AutoDepthStencilFormat,
                                     D3DUSAGE_DEPTHSTENCIL, D3DPOOL_DEFAULT, m_Params.MultiSampleType);
    }
    return true;
}

void CDevice9::SetDefaultStates()
{
    // Every binding is dropped before anything else, so the rebinding at the end starts from empty
    // slots.
    ReleaseBindings();
    m_State.program = nullptr;   // a reset also ends any effect pass
    uint32_t* rs = m_State.renderStates;
    std::memset(rs, 0, sizeof m_State.renderStates);
    // Depth testing starts on only when there is an automatic depth surface.
    rs[D3DRS_ZENABLE] = m_pAutoDepth ? D3DZB_TRUE : D3DZB_FALSE;
    rs[D3DRS_FILLMODE] = D3DFILL_SOLID;
    rs[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
    rs[D3DRS_ZWRITEENABLE] = 1;
    rs[D3DRS_LASTPIXEL] = 1;
    rs[D3DRS_SRCBLEND] = D3DBLEND_ONE;
    rs[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
    rs[D3DRS_CULLMODE] = D3DCULL_CCW;
    rs[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
    rs[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
    rs[D3DRS_FOGEND] = FloatBits(1.0f);
    rs[D3DRS_FOGDENSITY] = FloatBits(1.0f);
    rs[D3DRS_STENCILFAIL] = rs[D3DRS_STENCILZFAIL] = rs[D3DRS_STENCILPASS] = D3DSTENCILOP_KEEP;
    rs[D3DRS_CCW_STENCILFAIL] = rs[D3DRS_CCW_STENCILZFAIL] = rs[D3DRS_CCW_STENCILPASS] = D3DSTENCILOP_KEEP;
    rs[D3DRS_STENCILFUNC] = rs[D3DRS_CCW_STENCILFUNC] = D3DCMP_ALWAYS;
    rs[D3DRS_STENCILMASK] = rs[D3DRS_STENCILWRITEMASK] = 0xFFFFFFFFu;
    rs[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFFu;
    rs[D3DRS_CLIPPING] = 1;
    rs[D3DRS_LIGHTING] = 1;
    rs[D3DRS_COLORVERTEX] = 1;
    rs[D3DRS_LOCALVIEWER] = 1;
    rs[D3DRS_DIFFUSEMATERIALSOURCE] = D3DMCS_COLOR1;
    rs[D3DRS_SPECULARMATERIALSOURCE] = D3DMCS_COLOR2;
    rs[D3DRS_POINTSIZE] = FloatBits(1.0f);
    rs[D3DRS_POINTSIZE_MIN] = FloatBits(1.0f);
    rs[D3DRS_MULTISAMPLEANTIALIAS] = 1;
    rs[D3DRS_MULTISAMPLEMASK] = 0xFFFFFFFFu;
    rs[D3DRS_COLORWRITEENABLE] = rs[D3DRS_COLORWRITEENABLE1] = 0xF;
    rs[D3DRS_COLORWRITEENABLE2] = rs[D3DRS_COLORWRITEENABLE3] = 0xF;
    rs[D3DRS_BLENDOP] = rs[D3DRS_BLENDOPALPHA] = D3DBLENDOP_ADD;
    rs[D3DRS_BLENDFACTOR] = 0xFFFFFFFFu;
    rs[D3DRS_SRCBLENDALPHA] = D3DBLEND_ONE;
    rs[D3DRS_DESTBLENDALPHA] = D3DBLEND_ZERO;
    // Every sampler starts with wrap addressing, point filtering and no mip filtering.
    for (int s = 0; s < kMaxSamplers; ++s)
    {
        uint32_t* ss = m_State.samplerStates[s];
        std::memset(ss, 0, sizeof m_State.samplerStates[s]);
        ss[D3DSAMP_ADDRESSU] = ss[D3DSAMP_ADDRESSV] = ss[D3DSAMP_ADDRESSW] = D3DTADDRESS_WRAP;
        ss[D3DSAMP_MAGFILTER] = ss[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
        ss[D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
        ss[D3DSAMP_MAXANISOTROPY] = 1;
    }
    for (int t = 0; t < kMaxTextureStages; ++t)
    {
        uint32_t* ts = m_State.stageStates[t];
        std::memset(ts, 0, sizeof m_State.stageStates[t]);
        // Only stage 0 is enabled, modulating texture by current colour and passing texture alpha;
        // stage t reads texture coordinates t.
        ts[D3DTSS_COLOROP] = t == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        ts[D3DTSS_ALPHAOP] = t == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        ts[D3DTSS_COLORARG1] = ts[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        ts[D3DTSS_COLORARG2] = ts[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        ts[D3DTSS_TEXCOORDINDEX] = static_cast<uint32_t>(t);
        ts[D3DTSS_RESULTARG] = D3DTA_CURRENT;
    }
    for (D3DMATRIX& m : m_State.transforms)
        m = Identity();
    m_State.material = D3DMATERIAL9{};
    m_State.fvf = 0;
    // The back buffer and automatic depth surface are bound again and the viewport is sized to the
    // back buffer, as after creation.
    Bind(m_State.renderTargets[0], m_pBackBuffer);
    Bind(m_State.depthStencil, m_pAutoDepth);
    ResetViewportTo(m_pBackBuffer);
}

void CDevice9::ResetViewportTo(const CSurface9* target)
{
    // The viewport covers the whole target with depth 0 to 1, and the scissor rectangle matches
    // it.
    m_State.viewport = D3DVIEWPORT9{ 0, 0, target->m_Width, target->m_Height, 0.0f, 1.0f };
    m_State.scissor = RECT{ 0, 0, static_cast<int32_t>(target->m_Width), static_cast<int32_t>(target->m_Height) };
}

// Binds null into every texture, target, depth, declaration, stream and index slot; stream offsets
// and strides are cleared too.
void CDevice9::ReleaseBindings()
{
    for (IDirect3DBaseTexture9*& texture : m_State.textures)
        Bind(texture, static_cast<IDirect3DBaseTexture9*>(nullptr));
    for (CSurface9*& target : m_State.renderTargets)
        Bind(target, static_cast<CSurface9*>(nullptr));
    Bind(m_State.depthStencil, static_cast<CSurface9*>(nullptr));
    Bind(m_State.declaration, static_cast<CVertexDeclaration9*>(nullptr));
    for (StreamBinding& stream : m_State.streams)
    {
        Bind(stream.buffer, static_cast<CVertexBuffer9*>(nullptr));
        stream = StreamBinding{};
    }
    Bind(m_State.indices, static_cast<CIndexBuffer9*>(nullptr));
}

uint32_t CDevice9::AddRef() { return ++m_Refs; }

uint32_t CDevice9::Release()
{
    // The device deletes itself when the count reaches zero, so it must not be used after the
    // final Release.
    uint32_t refs = --m_Refs;
    if (refs == 0)
        delete this;
    return refs;
}

CDevice9::~CDevice9()
{
    {
        CheckThread();
        ReleaseBindings();
        // Cached FVF declarations are released by the device, which owns one reference to each.
        for (auto& entry : m_FvfDeclarations)
            entry.second->Release();
        m_FvfDeclarations.clear();
        SafeRelease(m_pSwapChain);
        SafeRelease(m_pBackBuffer);
        SafeRelease(m_pAutoDepth);
        if (!m_Resources.empty())
            sys::LogError("Direct3D9::[Device released with %u resources still alive]",
                          static_cast<uint32_t>(m_Resources.size()));
        // Resources still alive are removed from the renderer and orphaned before the renderer is
        // destroyed.
        for (CResourceCore* resource : m_Resources)
        {
            m_pRenderer->ForgetResource(resource);
            resource->Orphan();
        }
        m_Resources.clear();
        m_pRenderer.reset();
    }
    // The Direct3D object is released last, after all work inside the block.
    m_pD3D->Release();
}

void CDevice9::Journal(const char* name, std::initializer_list<int64_t> args)
{
    if (!m_pJournal)
        return;
    CheckThread();
    m_pJournal->Record(name, args);
}

void CDevice9::Register(CResourceCore* resource)
{
    CheckThread();
    m_Resources.insert(resource);
}

void CDevice9::Unregister(CResourceCore* resource)
{
    CheckThread();
    m_Resources.erase(resource);
    // m_pRenderer is null once the destructor has reset it; the check skips the renderer in that
    // case.
    if (m_pRenderer)
        m_pRenderer->ForgetResource(resource);
}

// ---------------------------------------------------------------- device and presentation
HRESULT CDevice9::TestCooperativeLevel()
{
    CheckThread();
    Journal("TestCooperativeLevel", {});
    if (!m_Lost)
        return S_OK;
    // After SimulateDeviceLoss(2) the results are LOST, LOST, then NOTRESET until a Reset
    // succeeds.
    if (m_LostChecks > 0)
    {
        --m_LostChecks;
        return D3DERR_DEVICELOST;
    }
    return D3DERR_DEVICENOTRESET;
}

void CDevice9::SimulateDeviceLoss(uint32_t lostChecks)
{
    CheckThread();
    Journal("SimulateDeviceLoss", { lostChecks });
    m_Lost = true;
    m_LostChecks = lostChecks;
}

uint32_t CDevice9::GetAvailableTextureMem()
{
    // Reports whatever the renderer reports; the device keeps no count of its own.
    return m_pRenderer->TextureMemory();
}

HRESULT CDevice9::EvictManagedResources()
{
    // Only recorded in the journal; nothing is evicted.
    Journal("EvictManagedResources", {});
    return S_OK;
}

HRESULT CDevice9::GetDirect3D(IDirect3D9** ppD3D9)
{
    if (!ppD3D9)
        return D3DERR_INVALIDCALL;
    m_pD3D->AddRef();
    *ppD3D9 = m_pD3D;
    return S_OK;
}

HRESULT CDevice9::GetDeviceCaps(D3DCAPS9* pCaps)
{
    if (!pCaps)
        return D3DERR_INVALIDCALL;
    m_pRenderer->FillCaps(pCaps);
    return S_OK;
}

HRESULT CDevice9::GetDisplayMode(uint32_t swapChain, D3DDISPLAYMODE* pMode)
{
    if (swapChain != 0 || !pMode)
        return D3DERR_INVALIDCALL;
    *pMode = D3DDISPLAYMODE{ m_Params.BackBufferWidth, m_Params.BackBufferHeight, 60, m_Params.BackBufferFormat };
    return S_OK;
}

HRESULT CDevice9::GetSwapChain(uint32_t swapChain, IDirect3DSwapChain9** ppSwapChain)
{
    if (swapChain != 0 || !ppSwapChain)
        return D3DERR_INVALIDCALL;
    m_pSwapChain->AddRef();
    *ppSwapChain = m_pSwapChain;
    return S_OK;
}

HRESULT CDevice9::GetBackBuffer(uint32_t swapChain, uint32_t index, D3DBACKBUFFER_TYPE,
                                IDirect3DSurface9** ppBackBuffer)
{
    if (swapChain != 0 || index != 0 || !ppBackBuffer)
        return D3DERR_INVALIDCALL;
    CheckThread();
    m_pBackBuffer->AddRef();
    *ppBackBuffer = m_pBackBuffer;
    return S_OK;
}

// Reset makes new implicit surfaces at the new size and restores every state
// to its default, as the game's reset path expects.
HRESULT CDevice9::Reset(D3DPRESENT_PARAMETERS* pParams)
{
    if (!pParams)
        return D3DERR_INVALIDCALL;
    CheckThread();
    Journal("Reset", { pParams->BackBufferWidth, pParams->BackBufferHeight, pParams->Windowed });
    ReleaseBindings();
    // Counts default-pool resources other than the implicit surfaces and queries. Leftovers are
    // only logged, and the Reset goes ahead.
    uint32_t defaultPool = 0;
    for (CResourceCore* resource : m_Resources)
        if (resource->GetPool() == D3DPOOL_DEFAULT && resource != m_pBackBuffer && resource != m_pAutoDepth &&
            dynamic_cast<CQuery9*>(resource) == nullptr)
            ++defaultPool;
    if (defaultPool > 0)
        sys::LogError("Direct3D9::[Reset with %u default-pool resources still alive]", defaultPool);
    D3DPRESENT_PARAMETERS old = m_Params;
    m_Params = *pParams;
    // A null window keeps the previous one, so the client-size fallback still works.
    if (!m_Params.hDeviceWindow)
        m_Params.hDeviceWindow = old.hDeviceWindow;
    SafeRelease(m_pBackBuffer);
    SafeRelease(m_pAutoDepth);
    if (!CreateImplicitSurfaces() || !m_pRenderer->Resize(m_Params, m_pBackBuffer, m_pAutoDepth))
    {
        sys::LogError("Direct3D9::[Reset to %ux%u failed]", m_Params.BackBufferWidth, m_Params.BackBufferHeight);
        // With zero checks left, TestCooperativeLevel reports NOTRESET at once and the game can
        // retry the Reset.
        m_Lost = true;
        m_LostChecks = 0;
        return D3DERR_DEVICELOST;
    }
    *pParams = m_Params;
    m_Lost = false;
    m_InScene = false;
    SetDefaultStates();
    return S_OK;
}

HRESULT CDevice9::Present(const RECT*, const RECT*, HWND, const void*)
{
    CheckThread();
    Journal("Present", {});
    if (m_Lost)
        return D3DERR_DEVICELOST;
    if (m_InScene)
        sys::LogError("Direct3D9::[Present inside a scene]");
    // A renderer failure reports device lost for this call only; m_Lost is not set.
    if (!m_pRenderer->Present())
        return D3DERR_DEVICELOST;
    return S_OK;
}

// ---------------------------------------------------------------- scenes and clearing
HRESULT CDevice9::BeginScene()
{
    CheckThread();
    Journal("BeginScene", {});
    // Nested BeginScene and unmatched EndScene calls are refused with INVALIDCALL.
    if (m_InScene)
        return D3DERR_INVALIDCALL;
    m_InScene = true;
    return S_OK;
}

HRESULT CDevice9::EndScene()
{
    CheckThread();
    Journal("EndScene", {});
    if (!m_InScene)
        return D3DERR_INVALIDCALL;
    m_InScene = false;
    return S_OK;
}

HRESULT CDevice9::Clear(uint32_t count, const D3DRECT* pRects, uint32_t flags, D3DCOLOR color, float z,
                        uint32_t stencil)
{
    CheckThread();
    Journal("Clear", { count, flags, color, JournalFloat(z), stencil });
    // Clearing depth or stencil needs a bound depth surface. Arguments are validated before the
    // lost test, so invalid calls fail even while lost.
    if ((count > 0 && !pRects) || flags == 0)
        return D3DERR_INVALIDCALL;
    if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && !m_State.depthStencil)
        return D3DERR_INVALIDCALL;
    // While the device is lost, a valid clear reports success without clearing anything.
    if (m_Lost)
        return S_OK;
    m_pRenderer->Clear(m_State, count, pRects, flags, color, z, stencil);
    return S_OK;
}
