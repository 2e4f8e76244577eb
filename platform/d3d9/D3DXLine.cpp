// Wide lines as quads in render-target pixels, drawn from user memory.
#include "platform/d3d9/D3DXLine.h"
#include "platform/d3d9/D3DXObject.h"
#include "platform/d3d9/D3DXMath.h"
#include "platform/d3d9/D3DXStateSaver.h"
#include "platform/system/Log.h"

#include <atomic>
#include <cmath>
#include <vector>

namespace
{
    const D3DXStateSetting::Kind kRender = D3DXStateSetting::kRender;
    const D3DXStateSetting::Kind kStage = D3DXStateSetting::kStage;

    // Each entry holds a kind (render or stage state), a stage index, the state and its value.
    // Begin saves exactly these entries before applying them, so End can put them back. Stage 0
    // passes the vertex colour and its alpha straight through, and stage 1 is disabled so no later
    // stage changes them.
    const D3DXStateSetting kLineStates[] = {
        { kRender, 0, D3DRS_LIGHTING, 0 },
        { kRender, 0, D3DRS_FOGENABLE, 0 },
        { kRender, 0, D3DRS_CULLMODE, D3DCULL_NONE },
        { kRender, 0, D3DRS_FILLMODE, D3DFILL_SOLID },
        { kRender, 0, D3DRS_ZENABLE, 0 },
        { kRender, 0, D3DRS_STENCILENABLE, 0 },
        { kRender, 0, D3DRS_ALPHATESTENABLE, 0 },
        { kRender, 0, D3DRS_ALPHABLENDENABLE, 1 },
        { kRender, 0, D3DRS_SRCBLEND, D3DBLEND_SRCALPHA },
        { kRender, 0, D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA },
        { kStage, 0, D3DTSS_COLOROP, D3DTOP_SELECTARG1 },
        { kStage, 0, D3DTSS_COLORARG1, D3DTA_DIFFUSE },
        { kStage, 0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1 },
        { kStage, 0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE },
        { kStage, 1, D3DTSS_COLOROP, D3DTOP_DISABLE },
        { kStage, 1, D3DTSS_ALPHAOP, D3DTOP_DISABLE },
    };
    const size_t kLineStateCount = sizeof kLineStates / sizeof kLineStates[0];

    // Positions are already in render-target pixels and carry their own 1/w, so the device does no
    // vertex transformation. Each vertex has a single diffuse colour. LineVertex must match this
    // layout field for field and in the same order.
    const uint32_t kLineFVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;
    // Upper limit on the points in one Draw or DrawTransform call. Each segment adds six vertices,
    // so the buffer can grow to about six times this count.
    const uint32_t kMaxLineVertices = 1u << 20;
    // A segment is dropped when either endpoint's clip w is below this value. This keeps Place
    // from dividing by zero or by a w so small that the point lands far off screen.
    const float    kNearW = 1e-6f;

    struct LineVertex
    {
        float    x, y, z, rhw;
        D3DCOLOR color;
    };

    // A point placed on the render target: pixels, depth and 1/w.
    struct ScreenPoint
    {
        float x, y, z, rhw;
    };

    class CD3DXLine : public CD3DXObject<ID3DXLine>
    {
    public:
        explicit CD3DXLine(IDirect3DDevice9* device) : m_pDevice(device) { m_pDevice->AddRef(); }

        HRESULT  GetDevice(IDirect3DDevice9** ppDevice) override;
        HRESULT  Begin() override;
        HRESULT  Draw(const D3DXVECTOR2* pVertexList, uint32_t vertexCount, D3DCOLOR color) override;
        HRESULT  DrawTransform(const D3DXVECTOR3* pVertexList, uint32_t vertexCount, const D3DXMATRIX* pTransform,
                               D3DCOLOR color) override;
        HRESULT  SetPattern(uint32_t pattern) override { m_Pattern = pattern; return S_OK; }
        uint32_t GetPattern() override { return m_Pattern; }
        HRESULT  SetPatternScale(float patternScale) override { m_PatternScale = patternScale; return S_OK; }
        float    GetPatternScale() override { return m_PatternScale; }
        HRESULT  SetWidth(float width) override;
        float    GetWidth() override { return m_Width; }
        HRESULT  SetAntialias(BOOL antialias) override { m_Antialias = antialias; return S_OK; }
        BOOL     GetAntialias() override { return m_Antialias; }
        HRESULT  SetGLLines(BOOL glLines) override { m_GLLines = glLines; return S_OK; }
        BOOL     GetGLLines() override { return m_GLLines; }
        HRESULT  End() override;
        HRESULT  OnLostDevice() override;
        HRESULT  OnResetDevice() override { return S_OK; }

    private:
        ~CD3DXLine() override
        {
            m_Saved.Forget();
            m_pDevice->Release();
        }

        bool    CheckList(const void* list, uint32_t count, const char* name) const;
        void    AddSegment(const ScreenPoint& a, const ScreenPoint& b, D3DCOLOR color);
        HRESULT Submit();

        // The constructor takes a reference with AddRef and the destructor drops it with Release,
        // so the device outlives every line made on it.
        IDirect3DDevice9*       m_pDevice;
        float                   m_Width = 1.0f;
        uint32_t                m_Pattern = 0xFFFFFFFFu;
        float                   m_PatternScale = 1.0f;
        BOOL                    m_Antialias = 0;
        BOOL                    m_GLLines = 0;
        // True between Begin and End. Submit reads it to decide whether it must wrap its own draw
        // in Begin and End.
        bool                    m_Begun = false;
        CD3DXStateSaver         m_Saved;
        // Scratch buffer for one call: Draw and DrawTransform clear it, AddSegment fills it and
        // Submit draws from it. Keeping it as a member lets its capacity be reused from call to
        // call.
        std::vector<LineVertex> m_Vertices;
    };

    // Divides by w to get normalised device coordinates, then maps them to viewport pixels with y
    // flipped. Example: Width 800, X 0, clip x 2, w 4 gives NDC 0.5, so x = (0.5 + 1) * 0.5 * 800
    // = 600. The caller must make sure w is not near zero.
    ScreenPoint Place(const D3DXVECTOR4& clip, const D3DVIEWPORT9& vp)
    {
        float rhw = 1.0f / clip.w;
        ScreenPoint p;
        p.x = static_cast<float>(vp.X) + (clip.x * rhw + 1.0f) * 0.5f * static_cast<float>(vp.Width);
        p.y = static_cast<float>(vp.Y) + (1.0f - clip.y * rhw) * 0.5f * static_cast<float>(vp.Height);
        p.z = vp.MinZ + clip.z * rhw * (vp.MaxZ - vp.MinZ);
        p.rhw = rhw;
        return p;
    }

    // Interpolates all four clip components, w included, so a clipped endpoint stays a consistent
    // homogeneous point.
    D3DXVECTOR4 Lerp(const D3DXVECTOR4& a, const D3DXVECTOR4& b, float t)
    {
        return D3DXVECTOR4(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                           a.w + (b.w - a.w) * t);
    }
}

HRESULT D3DXCreateLine(IDirect3DDevice9* pDevice, ID3DXLine** ppLine)
{
    return CreateOnDevice<CD3DXLine>(pDevice, ppLine, "D3DXCreateLine");
}

HRESULT CD3DXLine::GetDevice(IDirect3DDevice9** ppDevice)
{
    return HandOutDevice(m_pDevice, ppDevice);
}

HRESULT CD3DXLine::SetWidth(float width)
{
    // The negated comparison also rejects NaN, because NaN > 0 is false. isfinite rejects
    // infinity, so only positive finite widths are stored.
    if (!(width > 0.0f) || !std::isfinite(width))
    {
        sys::LogError("ID3DXLine::[SetWidth refused %f]", static_cast<double>(width));
        return D3DERR_INVALIDCALL;
    }
    m_Width = width;
    return S_OK;
}

HRESULT CD3DXLine::Begin()
{
    if (m_Begun)
    {
        sys::LogError("ID3DXLine::[Begin inside Begin]");
        return D3DERR_INVALIDCALL;
    }
    // The current values must be saved before Apply overwrites them, otherwise End would have
    // nothing to restore.
    m_Saved.Save(m_pDevice, kLineStates, kLineStateCount);
    CD3DXStateSaver::Apply(m_pDevice, kLineStates, kLineStateCount);
    m_pDevice->SetTexture(0, nullptr);
    m_Begun = true;
    return S_OK;
}

HRESULT CD3DXLine::End()
{
    if (!m_Begun)
    {
        sys::LogError("ID3DXLine::[End without Begin]");
        return D3DERR_INVALIDCALL;
    }
    m_Saved.Restore(m_pDevice);
    m_Begun = false;
    return S_OK;
}

HRESULT CD3DXLine::OnLostDevice()
{
    // End's result is ignored and S_OK is always returned, so a lost device never leaves the line
    // stuck inside Begin.
    if (m_Begun)
        End();
    return S_OK;
}

bool CD3DXLine::CheckList(const void* list, uint32_t count, const char* name) const
{
    // Rejects a null list, fewer than two points (no segment), or more than kMaxLineVertices. For
    // a null list the logged count is 0.
    if (!list || count < 2 || count > kMaxLineVertices)
    {
        sys::LogError("ID3DXLine::[%s refused %u points]", name, list ? count : 0u);
        return false;
    }
    return true;
}

HRESULT CD3DXLine::Draw(const D3DXVECTOR2* pVertexList, uint32_t vertexCount, D3DCOLOR color)
{
    if (!CheckList(pVertexList, vertexCount, "Draw"))
        return D3DERR_INVALIDCALL;
    m_Vertices.clear();
    // n points give n - 1 segments, each joining a point to the next. The points are used as
    // pixels with depth 0 and 1/w of 1, so no viewport is involved.
    for (uint32_t i = 0; i + 1 < vertexCount; ++i)
    {
        ScreenPoint a{ pVertexList[i].x, pVertexList[i].y, 0.0f, 1.0f };
        ScreenPoint b{ pVertexList[i + 1].x, pVertexList[i + 1].y, 0.0f, 1.0f };
        AddSegment(a, b, color);
    }
    return Submit();
}

HRESULT CD3DXLine::DrawTransform(const D3DXVECTOR3* pVertexList, uint32_t vertexCount, const D3DXMATRIX* pTransform,
                                 D3DCOLOR color)
{
    if (!CheckList(pVertexList, vertexCount, "DrawTransform") || !pTransform)
        return D3DERR_INVALIDCALL;
    D3DVIEWPORT9 vp;
    // The viewport is read on every call, so lines follow any viewport change made between draws.
    m_pDevice->GetViewport(&vp);
    m_Vertices.clear();
    D3DXVECTOR4 previous;
    // The transformed point is carried over to the next iteration in previous, so each input point
    // is transformed only once.
    D3DXVec3Transform(&previous, &pVertexList[0], pTransform);
    for (uint32_t i = 1; i < vertexCount; ++i)
    {
        D3DXVECTOR4 next;
        D3DXVec3Transform(&next, &pVertexList[i], pTransform);
        D3DXVECTOR4 a = previous, b = next;
        previous = next;
        // Clip at the near plane (z = 0 in clip space) so nothing behind the eye is projected.
        if (a.z < 0.0f && b.z < 0.0f)
            continue;
        // Whichever endpoint lies behind the near plane is moved to the point where z reaches 0.
        // Example: a.z = -1 and b.z = 3 give t = -1 / -4 = 0.25, and the new a.z = -1 + 4 * 0.25 =
        // 0.
        if (a.z < 0.0f)
            a = Lerp(a, b, a.z / (a.z - b.z));
        else if (b.z < 0.0f)
            b = Lerp(b, a, b.z / (b.z - a.z));
        // Even after clipping, w can be tiny or negative. Such segments are skipped instead of
        // letting Place divide by that w.
        if (a.w < kNearW || b.w < kNearW)
            continue;
        AddSegment(Place(a, vp), Place(b, vp), color);
    }
    return Submit();
}

// Offsets both endpoints by half the width along the segment's normal (-dy, dx) / length. Example:
// a = (0,0), b = (10,0), width 2 gives nx = 0 and ny = 1, so the corners are (0,1), (10,1), (0,-1)
// and (10,-1). Depth and 1/w come from each endpoint.
void CD3DXLine::AddSegment(const ScreenPoint& a, const ScreenPoint& b, D3DCOLOR color)
{
    float dx = b.x - a.x, dy = b.y - a.y;
    float length = std::sqrt(dx * dx + dy * dy);
    // A repeated point gives a zero-length segment with no normal. It adds nothing, which also
    // avoids dividing by zero.
    if (length <= 0.0f)
        return;
    float half = m_Width * 0.5f;
    float nx = -dy / length * half, ny = dx / length * half;
    const LineVertex quad[4] = {
        { a.x + nx, a.y + ny, a.z, a.rhw, color },
        { b.x + nx, b.y + ny, b.z, b.rhw, color },
        { a.x - nx, a.y - ny, a.z, a.rhw, color },
        { b.x - nx, b.y - ny, b.z, b.rhw, color },
    };
    // Splits the quad into two triangles, (0,1,2) and (2,1,3), that share the 1–2 diagonal. The
    // culling mode set in kLineStates is none, so winding does not matter.
    const int order[6] = { 0, 1, 2, 2, 1, 3 };
    for (int index : order)
        m_Vertices.push_back(quad[index]);
}

HRESULT CD3DXLine::Submit()
{
    if (m_Vertices.empty())
        return S_OK;
    // If the caller has not called Begin, Submit brackets the draw itself so device state is the
    // same afterwards. Begin cannot fail on this path, because it only refuses when a Begin is
    // already open.
    bool ownBegin = !m_Begun;
    if (ownBegin && FAILED(Begin()))
        return D3DERR_INVALIDCALL;
    m_pDevice->SetFVF(kLineFVF);
    // Every segment adds six vertices, so size / 3 is the triangle count. An empty buffer returned
    // earlier, for example when every segment was degenerate or clipped away.
    HRESULT hr = m_pDevice->DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<uint32_t>(m_Vertices.size() / 3),
                                            m_Vertices.data(), sizeof(LineVertex));
    if (ownBegin)
        End();
    return hr;
}
