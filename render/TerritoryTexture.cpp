/*
 * Renders the gang-territory mask into a 1024-square render target on each call.
 * RenderProjectedTerritoryTexture first lets the program refresh g_TerritoryInputs, saves the
 * fixed-function transforms and the declaration, and binds the target and depth through a scope.
 * DrawTerritoryTexture then clears to black, loads an orthographic top-down camera and runs each
 * effect pass. In each pass DrawTerritories rebuilds the shared s_Buffer from scratch, markers
 * first and then owned lots, and draws it in one call. GetTerritoryVertices hands out that same
 * buffer, and GetTerritoryTintColor colours lots from the same inputs.
 */
#include "render/TerritoryTexture.h"

#include "render/ProjectedTargets.h"
#include "render/ProjectiveTextures.h"

#include "engine/Console.h"
#include "engine/GameEngine.h"
#include "physics/DebugLines.h"

#include <algorithm>
#include <cmath>

TerritoryInputs g_TerritoryInputs;
// When this is null, the inputs stay as they were last written.
void (*g_pFillTerritoryInputs)(TerritoryInputs* in) = nullptr;

namespace
{
    const uint32_t kTerritorySize = 1024;
    const float    kMarkerHalfSide = 64.0f;
    const float    kLotHeight = 1523.5f;
    const float    kTintScale = 0.25f;
    const D3DCOLOR kOpaqueBlack = 0xFF000000;

    // The buffer of one redraw; a primitive goes in only when all of its
    // vertices fit.
    struct TerritoryBuffer
    {
        LineVertex vertices[kMaxTerritoryVertices];
        int32_t    count;

        // Equality still fits: 22994 stored plus 6 is exactly 23000.
        bool Fits(int32_t more) const { return count + more <= kMaxTerritoryVertices; }
        void Add(float x, float y, float z, D3DCOLOR colour, float u, float v)
        {
            LineVertex& out = vertices[count++];
            out.m_vPosition = D3DXVECTOR3(x, y, z);
            out.m_vNormal = D3DXVECTOR3(0.0f, 1.0f, 0.0f);
            out.m_Colour = colour;
            out.m_TexCoords[0] = D3DXVECTOR2(u, v);
            out.m_TexCoords[1] = D3DXVECTOR2(0.0f, 0.0f);
            out.m_TexCoords[2] = D3DXVECTOR2(0.0f, 0.0f);
        }
    };
    TerritoryBuffer s_Buffer;

    bool IsPoliceMarker(const ProjectedUnit& unit)
    {
        // A unit must both have one of the two police types and be enabled.
        return (unit.type == kPoliceCarType || unit.type == kPoliceVanType) && unit.enabled;
    }

    // Blue of the pulse's strength while it is negative, red otherwise.
    D3DCOLOR PulseColour(float pulse, float k)
    {
        // The product is truncated, then clamped to 0..255. For example, a pulse of -3 at daylight
        // 0.5 gives k = 48 and an intensity of 144, in blue.
        const int intensity = std::clamp(static_cast<int>(std::fabs(pulse) * k), 0, 255);
        // A pulse of exactly 0 takes the red branch with intensity 0.
        return pulse < 0.0f ? D3DCOLOR_ARGB(255, 0, 0, intensity) : D3DCOLOR_ARGB(255, intensity, 0, 0);
    }

    void AddMarkerSquare(const D3DXVECTOR3& p, D3DCOLOR colour)
    {
        // A square is added whole or not at all, so the buffer never holds half a quad.
        if (!s_Buffer.Fits(6))
            return;
        // The square lies flat in x and z at the unit's own height, 128 on a side.
        const float x0 = p.x - kMarkerHalfSide, x1 = p.x + kMarkerHalfSide;
        const float z0 = p.z - kMarkerHalfSide, z1 = p.z + kMarkerHalfSide;
        // The UVs run 0..1 across the square, and both triangles share the diagonal from (x1, z0)
        // to (x0, z1).
        s_Buffer.Add(x0, p.y, z0, colour, 0.0f, 0.0f);
        s_Buffer.Add(x1, p.y, z0, colour, 1.0f, 0.0f);
        s_Buffer.Add(x0, p.y, z1, colour, 0.0f, 1.0f);
        s_Buffer.Add(x1, p.y, z0, colour, 1.0f, 0.0f);
        s_Buffer.Add(x1, p.y, z1, colour, 1.0f, 1.0f);
        s_Buffer.Add(x0, p.y, z1, colour, 0.0f, 1.0f);
    }

    void AddMarkers(const TerritoryInputs& in)
    {
        // The factor runs from 64 at daylight 0 down to 32 at daylight 1, so the same pulse is
        // twice as strong at daylight 0.
        const float k = 64.0f - 32.0f * in.daylight;
        for (int32_t i = 0; i < in.unitCount; ++i)
            if (IsPoliceMarker(in.units[i]))
                AddMarkerSquare(in.units[i].position, PulseColour(in.units[i].pulse, k));
    }

    D3DCOLOR ClampedTint(int32_t lot)
    {
        D3DXCOLOR tint;
        GetTerritoryTintColor(lot, &tint);
        return static_cast<D3DCOLOR>(tint);   // each channel clamped to 0..1
    }

    void AddLot(const TerritoryInputs& in, int32_t lot)
    {
        // The tint is worked out once per lot and shared by all of its triangles.
        const D3DCOLOR colour = ClampedTint(lot);
        const int32_t triangles = in.lotTriangleCount(lot);
        // Once three more vertices do not fit, this lot stops. The buffer only grows during a
        // pass, so every later lot adds nothing either, while the markers added earlier are kept.
        for (int32_t t = 0; t < triangles && s_Buffer.Fits(3); ++t)
        {
            float corners[6] = {};
            in.lotTriangle(lot, t, corners);
            for (int corner = 0; corner < 3; ++corner)
                s_Buffer.Add(corners[corner * 2], kLotHeight, corners[corner * 2 + 1], colour, 0.5f, 0.5f);
        }
    }

    void AddOwnedLots(const TerritoryInputs& in)
    {
        // Lots are drawn only in gang war and only when all three lot callbacks are set.
        if (!in.gangWar || in.lotOwner == nullptr || in.lotTriangleCount == nullptr || in.lotTriangle == nullptr)
            return;
        // Lots past 999 are never drawn, even when lotCount is larger.
        const int32_t last = std::min(in.lotCount, kTerritoryOwnerLots);
        for (int32_t lot = 0; lot < last; ++lot)
            if (lot != in.largestLot && in.lotOwner(lot) != kNoTerritoryOwner)
                AddLot(in, lot);
    }

    void DrawTerritories(IDirect3DDevice9* device, const TerritoryInputs& in)
    {
        // The buffer restarts on every pass, so each pass draws the same geometry and the buffer
        // afterwards holds only the last pass's.
        s_Buffer.count = 0;
        AddMarkers(in);
        AddOwnedLots(in);
        // The count is always a multiple of three, since vertices go in by sixes and threes.
        if (s_Buffer.count >= 3)
            device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<uint32_t>(s_Buffer.count / 3), s_Buffer.vertices,
                                    sizeof(LineVertex));
    }

    D3DXMATRIX TerritoryViewProjection()
    {
        // The eye looks 200 units down, nudged 0.001 along x. This keeps the look direction from
        // being exactly parallel to the up vector, which would leave the look-at matrix without a
        // side axis.
        const D3DXVECTOR3 eye(0.0f, 2523.5f, 0.0f), at(-0.001f, 2323.5f, 0.0f), up(0.0f, 1.0f, 0.0f);
        D3DXMATRIX view, projection, viewProjection;
        D3DXMatrixLookAtLH(&view, &eye, &at, &up);
        // The view covers 7200 by 7200 centred on the world's origin. Depth runs from just below
        // the eye down to 523.5, so the lots at 1523.5 fall inside it.
        D3DXMatrixOrthoLH(&projection, 7200.0f, 7200.0f, 0.01f, 2000.0f);
        D3DXMatrixMultiply(&viewProjection, &view, &projection);
        return viewProjection;
    }

    void DrawTerritoryTexture(IDirect3DDevice9* device, const TerritoryInputs& in)
    {
        ID3DXEffect* effect = in.terrainEffect;
        const D3DXMATRIX viewProjection = TerritoryViewProjection();
        effect->SetMatrix("matWorldViewProj", &viewProjection);
        effect->SetTexture("ColorRGB_HeightA_Map", g_pProjectiveTextures[PROJECTIVE_TEXTURE_SPOTLIGHT]);
        // The clear comes before the technique check, so a missing technique leaves the target
        // plain black.
        device->Clear(0, nullptr, D3DCLEAR_TARGET, kOpaqueBlack, 1.0f, 0);
        if (FAILED(effect->SetTechnique("GPUTerrainGangTerritory")))
            return g_Console.Printf(
                "Error - CGameEngine::[No technique 'GPUTerrainGangTerritory' in RenderProjectedTerritoryTexture()]");
        uint32_t passes = 0;
        effect->Begin(&passes, 0);
        for (uint32_t pass = 0; pass < passes; ++pass)
        {
            effect->BeginPass(pass);
            DrawTerritories(device, in);
            effect->EndPass();
        }
        effect->End();
    }

    bool BindTerritoryTarget(CProjectedTargetScope& scope, CGameEngine* engine)
    {
        // Each failure kind logs its own message, and a failed bind skips all drawing for this
        // call.
        switch (scope.Bind(engine->m_pTerritoryLightingTexture, engine->m_pProjectedZBuffer, kTerritorySize,
                           kTerritorySize))
        {
        case ProjectedBindResult::Bound:
            return true;
        case ProjectedBindResult::NoSurface:
            g_Console.Printf("Error - CGameEngine::FAILED m_pTerritoryLightingTexture->GetSurfaceLevel() in "
                             "CGameEngine::RenderProjectedTerritoryTexture()");
            return false;
        case ProjectedBindResult::TargetFailed:
            g_Console.Printf("Error - CGameEngine::[pTerritoryRenderSurface FAILED GetRenderTarget() in "
                             "CGameEngine::RenderProjectedTerritoryTexture()]");
            return false;
        case ProjectedBindResult::DepthFailed:
            g_Console.Printf("Error - CGameEngine::[m_pProjectedZBuffer FAILED SetDepthStencilSurface() in "
                             "CGameEngine::RenderProjectedTerritoryTexture()]");
            return false;
        }
        // Reached only for a bind result outside the four listed cases.
        return false;
    }

    // The fixed-function transforms and the declaration, put back when the
    // redraw ends.
    struct SavedTransforms
    {
        explicit SavedTransforms(IDirect3DDevice9* device) : m_pDevice(device)
        {
            for (int i = 0; i < 3; ++i)
                device->GetTransform(kStates[i], &m_Matrices[i]);
            // GetVertexDeclaration hands back an added reference, which the destructor releases
            // after setting the declaration back.
            if (FAILED(device->GetVertexDeclaration(&m_pDeclaration)))
                m_pDeclaration = nullptr;
        }
        ~SavedTransforms()
        {
            for (int i = 0; i < 3; ++i)
                m_pDevice->SetTransform(kStates[i], &m_Matrices[i]);
            // The saved declaration is set back on the device before this object drops its own
            // reference to it.
            m_pDevice->SetVertexDeclaration(m_pDeclaration);
            if (m_pDeclaration != nullptr)
                m_pDeclaration->Release();
        }
        static constexpr D3DTRANSFORMSTATETYPE kStates[3] = { D3DTS_VIEW, D3DTS_PROJECTION, D3DTS_WORLD };
        IDirect3DDevice9*            m_pDevice;
        D3DMATRIX                    m_Matrices[3] = {};
        IDirect3DVertexDeclaration9* m_pDeclaration = nullptr;
    };
}

// The owner byte is read only for lots 0..999 and only when lotOwner is set. Any other lot takes
// the default grey.
D3DXCOLOR* GetTerritoryTintColor(int32_t lot, D3DXCOLOR* out)
{
    const TerritoryInputs& in = g_TerritoryInputs;
    const uint8_t owner =
        lot >= 0 && lot < kTerritoryOwnerLots && in.lotOwner != nullptr ? in.lotOwner(lot) : kNoTerritoryOwner;
    switch (owner)
    {
    case 0: *out = D3DXCOLOR(0.0f, 0.0f, 1.0f, 1.0f); break;
    case 1: *out = D3DXCOLOR(0.501960813999176f, 0.501960813999176f, 0.0f, 1.0f); break;
    case 2: *out = D3DXCOLOR(0.0f, 1.0f, 0.0f, 1.0f); break;
    default:
    {
        // For example, a clock of 10 gives p = 40 and grey = 168 / 255, about 0.659, which the
        // scaling below turns into about 0.165. The extra +256 and modulo keep a negative p within
        // 0..255.
        const int p = static_cast<int>(4.0f * g_Engine.m_Clock1) % 256;
        const float grey = static_cast<float>(((128 + p) % 256 + 256) % 256) / 255.0f;
        *out = D3DXCOLOR(grey, grey, grey, 1.0f);
        break;
    }
    }
    // Only red, green and blue are scaled; alpha stays at 1.
    out->r *= kTintScale;
    out->g *= kTintScale;
    out->b *= kTintScale;
    return out;
}

// The pointer is into the static buffer. It and the count reflect the most recent pass and change
// on the next redraw.
const LineVertex* GetTerritoryVertices(int32_t* count)
{
    *count = s_Buffer.count;
    return s_Buffer.vertices;
}

void CGameEngine::RenderProjectedTerritoryTexture()
{
    // The fill runs before the device and effect checks, so the inputs are refreshed even when
    // nothing is drawn.
    if (g_pFillTerritoryInputs != nullptr)
        g_pFillTerritoryInputs(&g_TerritoryInputs);
    const TerritoryInputs& in = g_TerritoryInputs;
    IDirect3DDevice9* device = m_D3D.m_pDevice;
    if (device == nullptr || in.terrainEffect == nullptr)
        return;
    SavedTransforms transforms(device);
    device->SetVertexDeclaration(m_pVertDecl);
    // Locals are destroyed in reverse order, so the scope's teardown runs before the transforms
    // and declaration are put back.
    CProjectedTargetScope scope(device);
    if (BindTerritoryTarget(scope, this))
        DrawTerritoryTexture(device, in);
}
