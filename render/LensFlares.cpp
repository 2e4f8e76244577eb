/*
 * Draws the lens flares. RenderLensFlares sets additive states on the HDR effect's lens-flare
 * technique, and in each pass it adds the interior-light, red and blue emergency, and sun
 * families. Each family projects its world points into a quarter-size viewport and turns them into
 * screen quads in the shared g_FlareBatch through AddFlareQuad. Each family ends with
 * DrawFlareBatch, so the colour it set on the effect applies only to its own quads. The flare
 * pictures load once per release, and the sun's line-of-sight answer is cached in two globals
 * between tests.
 */
#include "render/LensFlares.h"

#include "engine/Console.h"
#include "engine/Direct3D.h"
#include "engine/EngineTimer.h"
#include "engine/GameEngine.h"
#include "render/CameraServices.h"
#include "render/HDRFormats.h"
#include "render/HDRFrameHooks.h"
#include "render/Lights.h"
#include "render/SkyDome.h"

#include <algorithm>
#include <cmath>

LensFlareServices g_LensFlareServices = {};
FlareBatch        g_FlareBatch;
bool              g_bSunFlareVisible = false;
// This time lies far in the past, so the first UpdateSunVisibility call always runs a
// line-of-sight test.
double            g_SunFlareTestTime = -1.0e30;

namespace
{
    const char kFlareFile[] = "data\\textures\\GUI\\LensFlare.tga";
    const char kSunFlareFile[] = "data\\textures\\GUI\\SunFlare.tga";
    const D3DCOLOR kMagenta = 0xFFFF00FF;
    // This is the size of the local array that AddEmergencyFlares hands to the service; a larger
    // returned count is cut to it.
    const int32_t kMaxEmergencyFlares = 256;
    // At this distance a flare shrinks to its base size, and ComputeLightFlareSize also skips
    // lights beyond it.
    const float kFlareReach = 1000.0f;

    IDirect3DTexture9* s_pFlareTexture = nullptr;
    IDirect3DTexture9* s_pSunFlareTexture = nullptr;
    // This flag is set on the first load attempt, so a missing file is not retried each frame;
    // ReleaseLensFlareTextures clears it.
    bool               s_bTexturesTried = false;

    // Per-frame camera data shared by the families: the eye, the viewing heading, an identity
    // world matrix, the quarter-size viewport, and the scales from 1920 x 1080 quad sizes to that
    // target.
    struct FlareView
    {
        D3DXVECTOR3  eye, heading;
        D3DXMATRIX   world;
        D3DVIEWPORT9 viewport;
        float        sx, sy, w, h;
    };

    void LoadFlareTextures()
    {
        if (s_bTexturesTried)
            return;
        s_bTexturesTried = true;
        g_Engine.m_Package.LoadTexture(kFlareFile, &s_pFlareTexture, 1, D3DPOOL_MANAGED, kMagenta);
        g_Engine.m_Package.LoadTexture(kSunFlareFile, &s_pSunFlareTexture, 1, D3DPOOL_MANAGED, kMagenta);
    }

    FlareView MakeFlareView()
    {
        const DisplayMode& mode = GetCurrentDisplayMode();
        FlareView v;
        // Width and height are kept at least 1. At 1920 x 1080, sx = sy = 0.25 and the viewport is
        // 480 x 270; a headset doubles sx to 0.5.
        v.w = static_cast<float>(std::max(mode.width, 1));
        v.h = static_cast<float>(std::max(mode.height, 1));
        v.sx = v.w / 1920.0f * 0.25f * (g_HDRFrameInputs.headset ? 2.0f : 1.0f);
        v.sy = v.h / 1080.0f * 0.25f;
        v.viewport = { 0, 0, static_cast<uint32_t>(v.w * 0.25f), static_cast<uint32_t>(v.h * 0.25f), 0.0f, 1.0f };
        // The eye is the negation of m_vViewPosition, and the heading is the normal of the ahead
        // view plane.
        v.eye = -g_Engine.m_vViewPosition;
        const D3DXPLANE& ahead = g_Engine.m_ViewPlaneAhead;
        v.heading = D3DXVECTOR3(ahead.a, ahead.b, ahead.c);
        D3DXMatrixIdentity(&v.world);
        return v;
    }

    // Projects the point into the quarter viewport and adds a quad centred on it that is twice as
    // wide as it is tall. Size 100 at sx = sy = 0.25 gives 50 x 25 pixels, starting 25 left of and
    // 12.5 above the point. The projected depth is not used, so occlusion rests on each family's
    // own tests.
    void AddFlareAt(const FlareView& v, const D3DXVECTOR3& point, float size)
    {
        D3DXVECTOR3 p;
        D3DXVec3Project(&p, &point, &v.viewport, &g_matProjection, &g_matView, &v.world);
        AddFlareQuad(p.x - size * v.sx, p.y - 0.5f * size * v.sy, 2.0f * size * v.sx, size * v.sy, 0.0f, 0.0f,
                     1.0f, 1.0f);
    }

    // Commits the colour multiplier so it reaches the pass that has already begun; each family
    // sets it before its quads are drawn.
    void SetFlareColour(float r, float g, float b)
    {
        D3DXVECTOR3 colour(r, g, b);
        g_pHDREffect->SetValue("g_LensFlareColorMultiply", &colour, sizeof(colour));
        g_pHDREffect->CommitChanges();
    }

    void AddLightFlares(const FlareView& v)
    {
        // Only active lights with the flare flag that pass IsLightFlareFacing and are not skipped
        // by ComputeLightFlareSize get a flare.
        for (const LightRecord& light : g_LightRecords)
        {
            if (!light.active || !light.flareFlag || !IsLightFlareFacing(light, v.eye, v.heading))
                continue;
            D3DXVECTOR3 toLight = light.position - v.eye, unit;
            D3DXVec3Normalize(&unit, &toLight);
            bool skip = false;
            float size = ComputeLightFlareSize(light, D3DXVec3Dot(&light.direction, &unit), &skip);
            if (!skip)
                AddFlareAt(v, light.position, size);
        }
        DrawFlareBatch();
    }

    // The red call keeps flares with positive phase out to 2000 units, and the blue call keeps
    // negative phase out to 5000. Both keep only flares ahead of the eye. The size falls linearly
    // to 30 at 1000 units: distance 250 and phase 0.5 give 0.75 x 0.5 x 1000 + 30 = 405, and
    // beyond 1000 every flare is 30.
    void AddEmergencyFlares(const FlareView& v, bool red)
    {
        SetFlareColour(red ? 0.6f : 0.0f, 0.0f, red ? 0.0f : 0.6f);
        EmergencyFlare flares[kMaxEmergencyFlares];
        // Without the service no emergency flares are added, though the empty batch is still
        // flushed.
        int32_t count = g_LensFlareServices.m_pfnEmergencyFlares
                            ? g_LensFlareServices.m_pfnEmergencyFlares(flares, kMaxEmergencyFlares)
                            : 0;
        const float reach = red ? 2000.0f : 5000.0f;
        for (int32_t i = 0; i < std::min(count, kMaxEmergencyFlares); ++i)
        {
            const EmergencyFlare& f = flares[i];
            D3DXVECTOR3 ahead = f.position - v.eye;
            if ((red ? f.phase <= 0.0f : f.phase >= 0.0f) || f.cameraDistance >= reach ||
                D3DXVec3Dot(&v.heading, &ahead) <= 0.0f)
                continue;
            float size = (1.0f - std::clamp(f.cameraDistance / kFlareReach, 0.0f, 1.0f)) * std::fabs(f.phase) *
                             1000.0f + 30.0f;
            AddFlareAt(v, f.position, size);
        }
        DrawFlareBatch();
    }

    void AddSunFlare(IDirect3DDevice9* device, const FlareView& v)
    {
        SetFlareColour(0.45f, 0.45f, 0.45f);
        // u is the unit negation of the sun position, or straight up when that position is zero.
        D3DXVECTOR3 sun = -g_HDRFrameInputs.sunPosition, u(0.0f, 1.0f, 0.0f);
        if (D3DXVec3LengthSq(&sun) > 0.0f)
            D3DXVec3Normalize(&u, &sun);
        bool visible = UpdateSunVisibility(v.eye, u, GetTimerTime());
        // Switches stage 0 to the sun picture; SetFlareStates sets the flare picture again only at
        // the next RenderLensFlares call.
        device->SetTexture(0, s_pSunFlareTexture);
        g_pHDREffect->CommitChanges();
        float weather = g_LensFlareServices.m_pfnWeatherFactor ? g_LensFlareServices.m_pfnWeatherFactor() : 0.0f;
        // The size is (daySkyFade x 900 + 100) x (1 - weather), at least 1. Full day with weather
        // 0.5 gives 500, and weather 1 gives 1, which draws nothing because a size above 10 is
        // required.
        float size = std::max((g_SkyDomeInputs.daySkyFade * 900.0f + 100.0f) * (1.0f - weather), 1.0f);
        if (visible && D3DXVec3Dot(&v.heading, &u) < 0.0f && size > 10.0f)
            AddFlareAt(v, v.eye - u * 10.0f, size);
        DrawFlareBatch();
    }

    // Sets additive blending (source colour added to destination), colour writes limited to red,
    // green and blue (mask 7), no culling, and wrapped linear sampling of the flare picture.
    void SetFlareStates(IDirect3DDevice9* device)
    {
        SetFlareColour(0.45f, 0.45f, 0.45f);
        device->SetRenderState(D3DRS_ALPHAREF, 0);
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCCOLOR);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device->SetTexture(0, s_pFlareTexture);
        device->SetRenderState(D3DRS_COLORWRITEENABLE, 7);
        device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
        device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
        device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
        device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    }

    bool WarRoom()
    {
        // This is false when the camera service is not installed.
        return g_CameraServices.m_pfnIsWarRoomView && g_CameraServices.m_pfnIsWarRoomView();
    }
}

// The first test admits lights up to 5 units behind the eye along the heading. The second needs
// the light's direction to point at the eye, using a dot product above 0.075 with the unnormalised
// light-to-eye offset.
bool IsLightFlareFacing(const LightRecord& light, const D3DXVECTOR3& eye, const D3DXVECTOR3& heading)
{
    D3DXVECTOR3 fromEye = light.position - eye, toEye = eye - light.position;
    return D3DXVec3Dot(&heading, &fromEye) >= -5.0f && D3DXVec3Dot(&light.direction, &toEye) > 0.075f;
}

// The base s is 20 x radius and b is 100. With an owner, type 56 scales s by 0.6, type 57 scales
// it by 0.8 with b = 150, and others scale it by 1.75; a controlled owner then halves s and sets b
// to 25. Example: radius 10, another type, controlled, distance 500 and facing 0.8 give s = 175
// and a size of 0.5 x 175 x 0.8 + 25 = 95. Without an owner the base values stay, and a skipped
// light still returns a size.
float ComputeLightFlareSize(const LightRecord& light, float facing, bool* skip)
{
    float s = light.radius * 20.0f, b = 100.0f;
    *skip = false;
    int32_t type = -1;
    bool controlled = false, active = true;
    if (light.entity >= 0 && g_LensFlareServices.m_pfnLightOwner &&
        g_LensFlareServices.m_pfnLightOwner(light.entity, &type, &controlled, &active))
    {
        if (type == 56)
            s *= 0.6f;
        else if (type == 57)
            s *= 0.8f, b = 150.0f;
        else
            s *= 1.75f;
        if (controlled)
            s *= 0.5f, b = 25.0f;
        if (!active)
            *skip = true;
    }
    if (light.cameraDistance > kFlareReach)
        *skip = true;
    return (1.0f - std::clamp(light.cameraDistance / kFlareReach, 0.0f, 1.0f)) * s * facing + b;
}

bool UpdateSunVisibility(const D3DXVECTOR3& eye, const D3DXVECTOR3& towardsSun, double now)
{
    // Within 100 ms of the last test the cached answer is returned. Otherwise a point 10000 units
    // from the eye, opposite towardsSun, is tested, and the answer and time are stored.
    if (now - g_SunFlareTestTime < kSunVisibilityPeriodMs)
        return g_bSunFlareVisible;
    g_SunFlareTestTime = now;
    D3DXVECTOR3 point = eye - towardsSun * 10000.0f;
    g_bSunFlareVisible = IsPointVisibleFromCamera(point.x, point.y, point.z, -1, true);
    return g_bSunFlareVisible;
}

void AddFlareQuad(float x, float y, float width, float height, float leftU, float topV, float rightU,
                  float bottomV)
{
    // Flushes first when six more vertices would pass 256. At 84 triangles (252 vertices) the next
    // quad flushes, so a batch holds at most 84 triangles.
    if ((g_FlareBatch.triangles + 2) * 3 > kFlareBatchVertices)
        DrawFlareBatch();
    const DisplayMode& mode = GetCurrentDisplayMode();
    float w = static_cast<float>(std::max(mode.width, 1)), h = static_cast<float>(std::max(mode.height, 1));
    // The two triangles are top-left, top-right, bottom-left and top-right, bottom-right,
    // bottom-left.
    const float corners[6][4] = {
        { x, y, leftU, topV },           { x + width, y, rightU, topV },          { x, y + height, leftU, bottomV },
        { x + width, y, rightU, topV },  { x + width, y + height, rightU, bottomV }, { x, y + height, leftU, bottomV },
    };
    FlareVertex* out = &g_FlareBatch.vertices[g_FlareBatch.triangles * 3];
    for (const float* c : corners)
        *out++ = FlareVertex{ c[0], c[1], 0.5f, 1.0f, c[2], c[3], c[0] / w, c[1] / h };
    g_FlareBatch.triangles += 2;
}

void DrawFlareBatch()
{
    IDirect3DDevice9* device = g_pD3DDevice;
    // Depth testing is off only for this draw and is switched back on afterwards.
    if (g_FlareBatch.triangles > 0 && device)
    {
        device->SetRenderState(D3DRS_ZENABLE, 0);
        device->SetFVF(D3DFVF_XYZRHW | D3DFVF_TEX2);
        device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<uint32_t>(g_FlareBatch.triangles),
                                g_FlareBatch.vertices, sizeof(FlareVertex));
        device->SetRenderState(D3DRS_ZENABLE, 1);
        ++g_FlareBatch.draws;
    }
    // The count resets even when nothing was drawn or there is no device, so the batch never stays
    // full.
    g_FlareBatch.triangles = 0;
}

void RenderLensFlares()
{
    IDirect3DDevice9* device = g_pD3DDevice;
    const HDRFrameInputs& in = g_HDRFrameInputs;
    // Nothing is drawn on the main menu or without a device or HDR effect.
    if (in.mainMenu || !device || !g_pHDREffect)
        return;
    LoadFlareTextures();
    SetFlareStates(device);
    FlareView view = MakeFlareView();
    g_pHDREffect->SetTechnique("RenderLensFlares");
    uint32_t passes = 0;
    g_pHDREffect->Begin(&passes, 0);
    for (uint32_t pass = 0; pass < passes; ++pass)
    {
        g_pHDREffect->BeginPass(pass);
        // Light flares are drawn only on indoor levels, and the sun only outdoors outside the war
        // room; emergency flares are always drawn.
        if (in.indoorLevel)
            AddLightFlares(view);
        AddEmergencyFlares(view, true);
        AddEmergencyFlares(view, false);
        if (!in.indoorLevel && !WarRoom())
            AddSunFlare(device, view);
        g_pHDREffect->EndPass();
    }
    g_pHDREffect->End();
    // Clears the texture and restores writes to all four channels (mask 15) and standard alpha
    // blending.
    device->SetTexture(0, nullptr);
    device->SetRenderState(D3DRS_COLORWRITEENABLE, 15);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
}

void ReleaseLensFlareTextures()
{
    ReleaseDeviceObject(s_pFlareTexture);
    ReleaseDeviceObject(s_pSunFlareTexture);
    // Clearing the flag lets the next RenderLensFlares load the pictures again.
    s_bTexturesTried = false;
}
