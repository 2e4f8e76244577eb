/*
 * Builds and draws the world's camera-facing sprites. Traffic-light lamps and player flares are
 * built on the CPU as upright billboards into the shared g_MarkerVertices array and drawn through
 * DrawSpriteTriangles with the sprite effect. Imposters and the distant rain sheet go through the
 * particle effect after SetParticleViewMatrices sets its view data. Every marker sweep overwrites
 * the array from index 0, so each sweep must be drawn before the next one builds. The
 * explosion-mark ring is only written here, by AddExplosionMark and ClearExplosionMarks.
 */
#include "render/WorldSprites.h"

#include "engine/Direct3D.h"
#include "engine/GameEngine.h"
#include "render/DeferredParticles.h"
#include "render/HDRFrameHooks.h"
#include "render/ImposterSystem.h"
#include "render/SpriteDraw.h"

WorldSpriteInputs g_WorldSpriteInputs;
// Sized 7010 although appends stop at 7000: the last billboard can start at 6996 and end at 7002,
// inside the array.
SpriteVertex      g_MarkerVertices[kMarkerVertexCapacity];
ExplosionMark     g_ExplosionMarks[kExplosionMarkCount];
// The slot the next explosion mark overwrites.
int32_t           g_ExplosionMarkWriteIndex = 0;

namespace
{
    // Indexed by lamp state: 0 red, 1 yellow, 2 green, all opaque.
    const D3DXVECTOR4 kLampColours[3] = { D3DXVECTOR4(1.0f, 0.0f, 0.0f, 1.0f), D3DXVECTOR4(1.0f, 1.0f, 0.0f, 1.0f),
                                          D3DXVECTOR4(0.0f, 1.0f, 0.0f, 1.0f) };
    const float kLampDrop[3] = { 0.0f, 2.5f, 5.0f };
    // Bytes per rain vertex for the FVF used below: position 12, normal 12, diffuse 4, and three
    // two-float texture sets 24.
    const uint32_t kRainSheetStride = 52;

    SpriteVertex Corner(const D3DXVECTOR3& p, float u, float v)
    {
        SpriteVertex s;
        s.position = p;
        s.uv0 = D3DXVECTOR2(u, v);
        s.normal = D3DXVECTOR3(1.0f, 1.0f, 0.0f);
        s.tangent = D3DXVECTOR4(0.0f, 0.0f, 0.0f, 0.0f);
        s.uv1 = D3DXVECTOR2(0.0f, 0.0f);
        return s;
    }

    // The view and projection the imposters are drawn with: the shadow
    // camera's for the shadow pass, else the frame's.
    void SetParticleViewMatrices(ID3DXEffect* effect, bool shadow)
    {
        const WorldSpriteInputs& in = g_WorldSpriteInputs;
        const D3DXMATRIX view = shadow ? in.shadowView : g_matView;
        const D3DXMATRIX viewProjection = shadow ? in.shadowViewProjection : g_matView * g_matProjection;
        D3DXMATRIX inverse;
        if (!D3DXMatrixInverse(&inverse, nullptr, &view))
            D3DXMatrixIdentity(&inverse);
        // Translation is zeroed so the matrix keeps only the inverse view's rotation; a view with
        // no inverse falls back to identity.
        inverse.m[3][0] = inverse.m[3][1] = inverse.m[3][2] = 0.0f;
        effect->SetMatrix("g_mInverseViewMatrix", &inverse);
        effect->SetMatrix("g_mWorldViewProjection", &viewProjection);
        effect->SetFloat("g_FogCutoffDistance", in.fogCutoffDistance);
    }
}

void BuildUprightBillboard(const D3DXVECTOR3& centre, float s, const D3DXVECTOR3& eye, SpriteVertex out[6])
{
    const D3DXVECTOR3 bottom = centre - D3DXVECTOR3(0.0f, s, 0.0f);
    const D3DXVECTOR3 top = centre + D3DXVECTOR3(0.0f, s, 0.0f);
    const D3DXVECTOR3 d = eye - centre;
    // Horizontal and perpendicular to the direction to the eye, so the quad turns about the
    // vertical. For an eye 10 units along +x from the centre, d is (10, 0, 0) and the side is (0,
    // 0, -10), then scaled to length s.
    D3DXVECTOR3 side(d.z, 0.0f, -d.x);
    const float length = D3DXVec3Length(&side);
    side = length > 1e-6f ? side * (s / length) : D3DXVECTOR3(s, 0.0f, 0.0f);
    // u runs from 0 at the bottom to 1 at the top, and v from 0 on the +side edge to 1 on the
    // -side edge; the two triangles share the bottom -side and top +side corners.
    out[0] = Corner(bottom + side, 0.0f, 0.0f);
    out[1] = Corner(bottom - side, 0.0f, 1.0f);
    out[2] = Corner(top + side, 1.0f, 0.0f);
    out[3] = Corner(bottom - side, 0.0f, 1.0f);
    out[4] = Corner(top + side, 1.0f, 0.0f);
    out[5] = Corner(top - side, 1.0f, 1.0f);
}

int32_t AppendUprightBillboard(SpriteVertex* out, int32_t written, const D3DXVECTOR3& centre, float s,
                               const D3DXVECTOR3& eye)
{
    // A negative count, or one at the 7000 limit, leaves the array alone and returns the count
    // unchanged, so every later append in the same sweep is dropped too.
    if (written < 0 || written >= kMarkerVertexLimit)
        return written;
    BuildUprightBillboard(centre, s, eye, out + written);
    return written + 6;
}

D3DXVECTOR3 TrafficLampCentre(const D3DXVECTOR3& lamp, int32_t state)
{
    // States outside 0..2 get no drop and sit at the stored point.
    const float drop = state >= 0 && state < 3 ? kLampDrop[state] : 0.0f;
    return lamp - D3DXVECTOR3(0.0f, drop, 0.0f);
}

int32_t BuildTrafficLampSweep(const TrafficLampHead* heads, int32_t headCount, int32_t state,
                              const D3DXVECTOR3& eye, SpriteVertex* out)
{
    int32_t written = 0;
    for (int32_t h = 0; h < headCount; ++h)
    {
        const TrafficLampHead& head = heads[h];
        if (head.state != state)
            continue;
        // At most four lamps per head; a zero or negative count draws none of that head's lamps.
        const int32_t lamps = head.lampCount < kTrafficLampsPerHead ? head.lampCount : kTrafficLampsPerHead;
        for (int32_t l = 0; l < lamps; ++l)
            written = AppendUprightBillboard(out, written, TrafficLampCentre(head.lamps[l], state), kLampHalfSize, eye);
    }
    return written;
}

void RenderTrafficLightsSprites()
{
    const WorldSpriteInputs& in = g_WorldSpriteInputs;
    ID3DXEffect* effect = g_HDRSpriteEffect.effect;
    if (!effect || !g_pD3DDevice)
        return;
    const int32_t heads = in.lampHeadCount < kMaxTrafficLampHeads ? in.lampHeadCount : kMaxTrafficLampHeads;
    // One sweep per state: each rebuilds the marker array from 0 and is drawn before the next
    // sweep overwrites it, so each colour costs one draw.
    for (int32_t state = 0; state < 3; ++state)
    {
        const int32_t count = BuildTrafficLampSweep(in.lampHeads, heads, state, in.eye, g_MarkerVertices);
        effect->SetVector("gUnitMarkerColor", &kLampColours[state]);
        DrawSpriteTriangles(effect, "TrafficLightSprite", in.flareTexture, g_MarkerVertices, count,
                            CurrentSpriteMatrices());
    }
}

bool ShowSpectatorFlare(const SpectatorFlarePlayer& player, int32_t localTeam, const D3DXVECTOR3& eye, bool showAll)
{
    if (!player.active || player.local || player.inEntity)
        return false;
    // Teammates always show, and with showAll so does everyone; a player of another team shows
    // only within 500 units of the eye.
    if (player.team == localTeam || showAll)
        return true;
    const D3DXVECTOR3 d = player.position - eye;
    return D3DXVec3Length(&d) < kFlareEnemyRange;
}

int32_t BuildSpectatorFlares(const WorldSpriteInputs& in, SpriteVertex* out)
{
    int32_t written = 0;
    for (const SpectatorFlarePlayer& player : in.players)
        if (ShowSpectatorFlare(player, in.localTeam, in.eye, in.showAll))
            written = AppendUprightBillboard(out, written, player.position, kFlareHalfSize, in.eye);
    return written;
}

void RenderSpectatorFlares()
{
    const WorldSpriteInputs& in = g_WorldSpriteInputs;
    ID3DXEffect* effect = g_HDRSpriteEffect.effect;
    if (!in.connected || !effect || !g_pD3DDevice)
        return;
    const int32_t count = BuildSpectatorFlares(in, g_MarkerVertices);
    DrawSpriteTriangles(effect, "SpectatorFlare", in.flareTexture, g_MarkerVertices, count, CurrentSpriteMatrices());
}

void AddExplosionMark(float radius, float x, float z)
{
    // An out-of-range index restarts the ring at 0.
    if (g_ExplosionMarkWriteIndex < 0 || g_ExplosionMarkWriteIndex >= kExplosionMarkCount)
        g_ExplosionMarkWriteIndex = 0;
    g_ExplosionMarks[g_ExplosionMarkWriteIndex] = ExplosionMark{ x, z, radius, kExplosionMarkLifeMs };
    // After 128 marks the index wraps to 0, so the 129th mark replaces the oldest.
    g_ExplosionMarkWriteIndex = (g_ExplosionMarkWriteIndex + 1) % kExplosionMarkCount;
}

void ClearExplosionMarks()
{
    for (ExplosionMark& mark : g_ExplosionMarks)
        mark = ExplosionMark{ 0.0f, 0.0f, 0.0f, 0.0f };
    g_ExplosionMarkWriteIndex = 0;
}

void RenderImposterSprites(int32_t index, bool shadow)
{
    IDirect3DDevice9* device = g_pD3DDevice;
    ID3DXEffect* effect = gpParticleEffect;
    // Only imposter system 0 is drawn.
    if (index != 0 || g_WorldSpriteInputs.impostersOff || !effect || !device)
        return;
    SetParticleViewMatrices(effect, shadow);
    effect->SetTechnique(shadow ? "RenderImposterShadows" : "RenderImposters");
    // Both the normal and the shadow technique read imposter render texture 0.
    effect->SetTexture("g_ParticleTexture", g_ImposterRenderTexture[0].m_pTexture);
    uint32_t passes = 0;
    effect->Begin(&passes, 0);
    for (uint32_t p = 0; p < passes; ++p)
    {
        effect->BeginPass(p);
        DrawImposters(&g_ImposterSystem);
        effect->EndPass();
    }
    effect->End();
}

void DrawDistantRainSheet()
{
    const WorldSpriteInputs& in = g_WorldSpriteInputs;
    IDirect3DDevice9* device = g_pD3DDevice;
    ID3DXEffect* effect = gpParticleEffect;
    // The negated test also turns away a NaN rain amount.
    if (!effect || !device || !(in.rainAmount > 0.0f))
        return;
    SetParticleViewMatrices(effect, false);
    // Mask 7 writes red, green and blue only, leaving destination alpha untouched until the final
    // call restores 15.
    device->SetRenderState(D3DRS_COLORWRITEENABLE, 7);
    effect->SetTechnique("RenderDistantRainSheet");
    effect->SetTexture("g_ParticleTexture", in.rainTexture);
    uint32_t passes = 0;
    effect->Begin(&passes, 0);
    for (uint32_t p = 0; p < passes; ++p)
    {
        effect->BeginPass(p);
        // Tested inside each pass, so a missing buffer still runs Begin and End but draws nothing.
        if (in.rainVertices && in.rainVertexCount >= 3)
        {
            device->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX3);
            device->SetStreamSource(0, in.rainVertices, 0, kRainSheetStride);
            // Only whole triangles are drawn: 100 vertices draw 33 triangles and leave the last
            // vertex unused.
            device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, static_cast<uint32_t>(in.rainVertexCount / 3));
        }
        effect->EndPass();
    }
    effect->End();
    device->SetRenderState(D3DRS_COLORWRITEENABLE, 15);
}
