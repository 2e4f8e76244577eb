// The sprite batch over the device: sprites are queued as quads and drawn at
// Flush as one user-memory triangle list per run of the same texture.
#include "platform/d3d9/D3DXSprite.h"
#include "platform/d3d9/D3DXObject.h"
#include "platform/d3d9/D3DXMath.h"
#include "platform/d3d9/D3DXStateSaver.h"
#include "platform/system/Log.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

namespace
{
    // Short names for the three kinds of table entry, so that each table row below fits on one
    // line.
    const D3DXStateSetting::Kind kRender = D3DXStateSetting::kRender;
    const D3DXStateSetting::Kind kStage = D3DXStateSetting::kStage;
    const D3DXStateSetting::Kind kSampler = D3DXStateSetting::kSampler;
    // All four colour channels, so that Begin clears any write mask left by earlier drawing.
    const uint32_t kAllChannels = D3DCOLORWRITEENABLE_RED | D3DCOLORWRITEENABLE_GREEN | D3DCOLORWRITEENABLE_BLUE |
                                  D3DCOLORWRITEENABLE_ALPHA;

    // What every batch needs, unless the caller prepared the device itself.
    const D3DXStateSetting kBatchStates[] = {
        { kRender, 0, D3DRS_CULLMODE, D3DCULL_NONE },
        { kRender, 0, D3DRS_LIGHTING, 0 },
        { kRender, 0, D3DRS_FILLMODE, D3DFILL_SOLID },
        { kRender, 0, D3DRS_FOGENABLE, 0 },
        { kRender, 0, D3DRS_STENCILENABLE, 0 },
        { kRender, 0, D3DRS_SPECULARENABLE, 0 },
        { kRender, 0, D3DRS_SRGBWRITEENABLE, 0 },
        // The target's alpha gathers coverage (one, inverse source alpha)
        // whatever the colour blend, so a batch drawn into a cleared texture
        // leaves colour weighted by alpha beside plain alpha, to be laid over
        // a frame with one and inverse source alpha.
        { kRender, 0, D3DRS_SEPARATEALPHABLENDENABLE, 1 },
        { kRender, 0, D3DRS_SRCBLENDALPHA, D3DBLEND_ONE },
        { kRender, 0, D3DRS_DESTBLENDALPHA, D3DBLEND_INVSRCALPHA },
        { kRender, 0, D3DRS_BLENDOPALPHA, D3DBLENDOP_ADD },
        { kRender, 0, D3DRS_BLENDOP, D3DBLENDOP_ADD },
        { kRender, 0, D3DRS_COLORWRITEENABLE, kAllChannels },
        { kStage, 0, D3DTSS_COLOROP, D3DTOP_MODULATE },
        { kStage, 0, D3DTSS_COLORARG1, D3DTA_TEXTURE },
        { kStage, 0, D3DTSS_COLORARG2, D3DTA_DIFFUSE },
        { kStage, 0, D3DTSS_ALPHAOP, D3DTOP_MODULATE },
        { kStage, 0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE },
        { kStage, 0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE },
        { kStage, 0, D3DTSS_TEXCOORDINDEX, 0 },
        { kStage, 0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE },
        { kStage, 1, D3DTSS_COLOROP, D3DTOP_DISABLE },
        { kStage, 1, D3DTSS_ALPHAOP, D3DTOP_DISABLE },
        { kSampler, 0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP },
        { kSampler, 0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP },
        { kSampler, 0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR },
        { kSampler, 0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR },
        { kSampler, 0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR },
        { kSampler, 0, D3DSAMP_MAXMIPLEVEL, 0 },
        { kSampler, 0, D3DSAMP_MIPMAPLODBIAS, 0 },
        { kSampler, 0, D3DSAMP_SRGBTEXTURE, 0 },
    };

    // Added by D3DXSPRITE_ALPHABLEND.
    const D3DXStateSetting kBlendStates[] = {
        { kRender, 0, D3DRS_ALPHABLENDENABLE, 1 },
        { kRender, 0, D3DRS_SRCBLEND, D3DBLEND_SRCALPHA },
        { kRender, 0, D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA },
        { kRender, 0, D3DRS_ALPHATESTENABLE, 1 },
        { kRender, 0, D3DRS_ALPHAFUNC, D3DCMP_GREATER },
        { kRender, 0, D3DRS_ALPHAREF, 0 },
    };

    // Entry counts of the two tables. SaveState saves both tables whatever the flags, while
    // ApplyStates applies the second table only with D3DXSPRITE_ALPHABLEND.
    const size_t kBatchCount = sizeof kBatchStates / sizeof kBatchStates[0];
    const size_t kBlendCount = sizeof kBlendStates / sizeof kBlendStates[0];

    // Screen-space vertices carry a pre-transformed position with RHW, so the device skips world,
    // view and projection; object-space vertices carry XYZ and go through them. Each FVF must
    // match the field order of ScreenVertex or ObjectVertex, because DrawRun copies those structs
    // byte for byte.
    const uint32_t kScreenFVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
    const uint32_t kObjectFVF = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;
    const int      kQuadCorners = 4;
    // Each quad is drawn as two list triangles, on corners 0,1,2 and 2,1,3 in QueuedSprite's
    // corner order. So one sprite takes six vertices and two primitives.
    const int      kVerticesPerSprite = 6;
    const int      kCornerOrder[kVerticesPerSprite] = { 0, 1, 2, 2, 1, 3 };
    // Moves screen-space corners onto pixel edges, so texel centres meet pixel centres.
    const float    kHalfPixel = 0.5f;

    // Seven four-byte fields, 28 bytes, which DrawRun uses as the stride in screen space.
    struct ScreenVertex
    {
        float    x, y, z, rhw;
        D3DCOLOR color;
        float    u, v;
    };

    // Six four-byte fields, 24 bytes, which is the stride with D3DXSPRITE_OBJECTSPACE.
    struct ObjectVertex
    {
        float    x, y, z;
        D3DCOLOR color;
        float    u, v;
    };

    // A sprite as Draw leaves it: its corners are already multiplied by the transform of that
    // moment, and its texture coordinates are already divided by the texture size. So a later
    // SetTransform does not move sprites that are still queued.
    struct QueuedSprite
    {
        IDirect3DTexture9* texture;     // one reference while queued
        D3DXVECTOR3        corners[kQuadCorners];   // top-left, top-right, bottom-left, bottom-right
        float              u0, v0, u1, v1;
        D3DCOLOR           color;
        // The transformed z of the top-left corner only, used as the key for the depth sorts.
        float              depth;
    };

    // The reference count comes from CD3DXObject; the destructor is private, so the object is
    // deleted only through Release.
    class CD3DXSprite : public CD3DXObject<ID3DXSprite>
    {
    public:
        // Holds its own reference to the device until the destructor. The identity transform makes
        // Draw positions land on render-target pixels unchanged.
        explicit CD3DXSprite(IDirect3DDevice9* device) : m_pDevice(device)
        {
            m_pDevice->AddRef();
            D3DXMatrixIdentity(&m_Transform);
        }

        HRESULT GetDevice(IDirect3DDevice9** ppDevice) override;
        HRESULT GetTransform(D3DXMATRIX* pTransform) override;
        HRESULT SetTransform(const D3DXMATRIX* pTransform) override;
        HRESULT Begin(uint32_t flags) override;
        HRESULT Draw(IDirect3DTexture9* pTexture, const RECT* pSrcRect, const D3DXVECTOR3* pCenter,
                     const D3DXVECTOR3* pPosition, D3DCOLOR color) override;
        HRESULT Flush() override;
        HRESULT End() override;
        HRESULT OnLostDevice() override;
        HRESULT OnResetDevice() override { return S_OK; }

    private:
        ~CD3DXSprite() override
        {
            // Queued textures are released first. Forget then lets go of a saved declaration and
            // texture without writing them back to the device, and the device reference goes last.
            DropQueue();
            m_Saved.Forget();
            m_pDevice->Release();
        }

        void SaveState();
        void ApplyStates();
        void SortQueue();
        void DrawRun(size_t first, size_t end);
        void DropQueue();

        IDirect3DDevice9*         m_pDevice;
        D3DXMATRIX                m_Transform;
        // Flags of the outermost Begin; flags passed to a nested Begin are ignored.
        uint32_t                  m_Flags = 0;
        int                       m_Depth = 0;          // open Begin levels
        CD3DXStateSaver           m_Saved;
        std::vector<QueuedSprite> m_Queue;
        // A scratch buffer that every DrawRun reuses, so once it has grown the vertex memory is
        // not reallocated for each run.
        std::vector<uint8_t>      m_Vertices;
    };
}

HRESULT D3DXCreateSprite(IDirect3DDevice9* pDevice, ID3DXSprite** ppSprite)
{
    return CreateOnDevice<CD3DXSprite>(pDevice, ppSprite, "D3DXCreateSprite");
}

HRESULT CD3DXSprite::GetDevice(IDirect3DDevice9** ppDevice)
{
    return HandOutDevice(m_pDevice, ppDevice);
}

HRESULT CD3DXSprite::GetTransform(D3DXMATRIX* pTransform)
{
    if (!pTransform)
        return D3DERR_INVALIDCALL;
    *pTransform = m_Transform;
    return S_OK;
}

HRESULT CD3DXSprite::SetTransform(const D3DXMATRIX* pTransform)
{
    if (!pTransform)
        return D3DERR_INVALIDCALL;
    m_Transform = *pTransform;
    return S_OK;
}

// Only the outermost Begin saves and changes states. Saving has to come before ApplyStates, or the
// saved values would be the sprite's own and End would put those back instead of the caller's.
HRESULT CD3DXSprite::Begin(uint32_t flags)
{
    if (m_Depth > 0)
    {
        // Nested levels are only counted, so that the matching End knows not to restore.
        ++m_Depth;
        return S_OK;
    }
    m_Flags = flags;
    if (!(flags & D3DXSPRITE_DONOTSAVESTATE))
        SaveState();
    if (!(flags & D3DXSPRITE_DONOTMODIFY_RENDERSTATE))
        ApplyStates();
    m_Depth = 1;
    return S_OK;
}

HRESULT CD3DXSprite::Draw(IDirect3DTexture9* pTexture, const RECT* pSrcRect, const D3DXVECTOR3* pCenter,
                          const D3DXVECTOR3* pPosition, D3DCOLOR color)
{
    // Draw is refused outside a batch, because the flags that decide sorting, FVF and blending are
    // set only by Begin.
    if (m_Depth == 0 || !pTexture)
    {
        sys::LogError("ID3DXSprite::[Draw %s]", m_Depth == 0 ? "outside Begin and End" : "without a texture");
        return D3DERR_INVALIDCALL;
    }
    D3DSURFACE_DESC desc;
    // A zero side would divide by zero in the texture coordinates below.
    if (FAILED(pTexture->GetLevelDesc(0, &desc)) || desc.Width == 0 || desc.Height == 0)
        return D3DERR_INVALIDCALL;
    // Example: a 256x128 texture with source {64, 32, 128, 96} gives a 64x64 quad, with u from
    // 0.25 to 0.5 and v from 0.25 to 0.75.
    RECT src = pSrcRect ? *pSrcRect
                        : RECT{ 0, 0, static_cast<int32_t>(desc.Width), static_cast<int32_t>(desc.Height) };
    D3DXVECTOR3 center = pCenter ? *pCenter : D3DXVECTOR3(0, 0, 0);
    D3DXVECTOR3 position = pPosition ? *pPosition : D3DXVECTOR3(0, 0, 0);
    float width = static_cast<float>(src.right - src.left);
    float height = static_cast<float>(src.bottom - src.top);

    QueuedSprite sprite;
    const float xs[kQuadCorners] = { 0, width, 0, width };
    const float ys[kQuadCorners] = { 0, 0, height, height };
    for (int i = 0; i < kQuadCorners; ++i)
    {
        // The corner before the transform. With width 64, center (32, 32, 0) and position (100,
        // 50, 0), the top-left lands at (68, 18) and the bottom-right at (132, 82);
        // D3DXVec3TransformCoord then divides by the resulting w.
        D3DXVECTOR3 local(xs[i] - center.x + position.x, ys[i] - center.y + position.y, position.z - center.z);
        D3DXVec3TransformCoord(&sprite.corners[i], &local, &m_Transform);
    }
    sprite.u0 = static_cast<float>(src.left) / static_cast<float>(desc.Width);
    sprite.v0 = static_cast<float>(src.top) / static_cast<float>(desc.Height);
    sprite.u1 = static_cast<float>(src.right) / static_cast<float>(desc.Width);
    sprite.v1 = static_cast<float>(src.bottom) / static_cast<float>(desc.Height);
    sprite.color = color;
    sprite.depth = sprite.corners[0].z;
    sprite.texture = pTexture;
    // The queue keeps the texture alive until DropQueue, even if the caller releases it before
    // Flush.
    pTexture->AddRef();
    m_Queue.push_back(sprite);
    return S_OK;
}

// Sorts the queue by the Begin flags, then draws each run of consecutive sprites that share a
// texture with one call. For example, textures A, A, B, A give three runs: [0,2), [2,3) and [3,4).
HRESULT CD3DXSprite::Flush()
{
    if (m_Depth == 0)
    {
        sys::LogError("ID3DXSprite::[Flush outside Begin and End]");
        return D3DERR_INVALIDCALL;
    }
    if (m_Queue.empty())
        return S_OK;
    SortQueue();
    // The FVF is set here, at draw time, so a vertex format or declaration the caller set between
    // Draw calls is replaced for the sprite vertices; End puts the saved one back.
    m_pDevice->SetFVF(m_Flags & D3DXSPRITE_OBJECTSPACE ? kObjectFVF : kScreenFVF);
    size_t first = 0;
    // The loop runs up to and including size, so the last run is closed and drawn when i reaches
    // the end.
    for (size_t i = 1; i <= m_Queue.size(); ++i)
    {
        if (i == m_Queue.size() || m_Queue[i].texture != m_Queue[first].texture)
        {
            DrawRun(first, i);
            first = i;
        }
    }
    // With the draws done, each queued texture reference is given back and the queue starts empty
    // for the next Draw.
    DropQueue();
    return S_OK;
}

HRESULT CD3DXSprite::End()
{
    if (m_Depth == 0)
    {
        sys::LogError("ID3DXSprite::[End without Begin]");
        return D3DERR_INVALIDCALL;
    }
    // Every End flushes, nested or not, so an inner batch's sprites are drawn at that inner End;
    // Flush's result is returned at any depth.
    HRESULT hr = Flush();
    if (--m_Depth > 0)
        return hr;
    // Restore does nothing when Begin had D3DXSPRITE_DONOTSAVESTATE, because nothing was saved.
    m_Saved.Restore(m_pDevice);
    return hr;
}

HRESULT CD3DXSprite::OnLostDevice()
{
    // Queued sprites are dropped without being drawn. States are put back only if a batch was
    // open, and resetting the depth means the next Draw needs a fresh Begin.
    DropQueue();
    if (m_Depth > 0)
        m_Saved.Restore(m_pDevice);
    m_Saved.Forget();
    m_Depth = 0;
    return S_OK;
}

// ---------------------------------------------------------------- states
void CD3DXSprite::SaveState()
{
    // Both tables are saved whatever the flags, so End writes the blend states back too, even when
    // Begin did not change them.
    std::vector<D3DXStateSetting> touched(kBatchStates, kBatchStates + kBatchCount);
    touched.insert(touched.end(), kBlendStates, kBlendStates + kBlendCount);
    m_Saved.Save(m_pDevice, touched.data(), touched.size());
}

void CD3DXSprite::ApplyStates()
{
    CD3DXStateSaver::Apply(m_pDevice, kBatchStates, kBatchCount);
    // Without D3DXSPRITE_ALPHABLEND, the blend enable, colour factors and alpha test stay as the
    // device had them.
    if (m_Flags & D3DXSPRITE_ALPHABLEND)
        CD3DXStateSaver::Apply(m_pDevice, kBlendStates, kBlendCount);
}

// ---------------------------------------------------------------- drawing
void CD3DXSprite::SortQueue()
{
    // When several sort flags are set, texture wins over back-to-front, which wins over
    // front-to-back. The sorts are stable, so equal keys keep Draw order. Sorting by texture
    // compares addresses: this gathers each texture into one run, but orders different textures by
    // their addresses.
    if (m_Flags & D3DXSPRITE_SORT_TEXTURE)
        std::stable_sort(m_Queue.begin(), m_Queue.end(),
                         [](const QueuedSprite& a, const QueuedSprite& b) { return a.texture < b.texture; });
    else if (m_Flags & D3DXSPRITE_SORT_DEPTH_BACKTOFRONT)
        std::stable_sort(m_Queue.begin(), m_Queue.end(),
                         [](const QueuedSprite& a, const QueuedSprite& b) { return a.depth > b.depth; });
    else if (m_Flags & D3DXSPRITE_SORT_DEPTH_FRONTTOBACK)
        std::stable_sort(m_Queue.begin(), m_Queue.end(),
                         [](const QueuedSprite& a, const QueuedSprite& b) { return a.depth < b.depth; });
}

void CD3DXSprite::DrawRun(size_t first, size_t end)
{
    bool objectSpace = (m_Flags & D3DXSPRITE_OBJECTSPACE) != 0;
    size_t stride = objectSpace ? sizeof(ObjectVertex) : sizeof(ScreenVertex);
    // Bytes for the run: for example, three screen-space sprites need 3 * 6 * 28 = 504 bytes.
    m_Vertices.resize((end - first) * kVerticesPerSprite * stride);
    uint8_t* out = m_Vertices.data();
    for (size_t i = first; i < end; ++i)
    {
        const QueuedSprite& s = m_Queue[i];
        // Texture coordinates per corner, in the same top-left, top-right, bottom-left,
        // bottom-right order as corners.
        const float us[kQuadCorners] = { s.u0, s.u1, s.u0, s.u1 };
        const float vs[kQuadCorners] = { s.v0, s.v0, s.v1, s.v1 };
        for (int corner : kCornerOrder)
        {
            const D3DXVECTOR3& p = s.corners[corner];
            if (objectSpace)
            {
                ObjectVertex v{ p.x, p.y, p.z, s.color, us[corner], vs[corner] };
                std::memcpy(out, &v, sizeof v);
            }
            else
            {
                // RHW is 1, and z is passed through as the depth value.
                ScreenVertex v{ p.x - kHalfPixel, p.y - kHalfPixel, p.z, 1.0f, s.color, us[corner], vs[corner] };
                std::memcpy(out, &v, sizeof v);
            }
            out += stride;
        }
    }
    m_pDevice->SetTexture(0, m_Queue[first].texture);
    // Two triangles per sprite; the vertices are read from m_Vertices during the call.
    m_pDevice->DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<uint32_t>((end - first) * 2), m_Vertices.data(),
                               static_cast<uint32_t>(stride));
}

void CD3DXSprite::DropQueue()
{
    // Releases the one reference that each queued sprite took in Draw.
    for (QueuedSprite& s : m_Queue)
        s.texture->Release();
    m_Queue.clear();
}
