/*
 * Renders one HDR frame into the encoded scene target and finishes it with the final pass into
 * whatever target was bound on entry. RenderHDRFrame binds the scene target with its matching
 * depth, sets the frame constants and draws the sky. It then runs the world passes, fills the
 * projectile, GPU-particle, lens-flare and overlay targets, resolves multisampling, runs the
 * luminance and bloom chain and the final pass. The world work goes through the g_HDRFramePasses
 * table, where an empty entry is skipped. s_pDeviceDepth carries the device's depth surface from
 * RenderHDRFrame to RenderParticleTargets for the length of one frame. UpdateHDRFrameParams sets
 * the effect's time and eye position and drives the orbit camera in the menus.
 */
#include "render/HDRFrame.h"

#include "engine/Console.h"
#include "engine/ConsoleVariables.h"
#include "engine/Direct3D.h"
#include "engine/EngineTimer.h"
#include "engine/GameEngine.h"
#include "engine/GeometryHelpers.h"
#include "render/Camera.h"
#include "render/HDRFormats.h"
#include "render/HDRFrameHooks.h"
#include "render/SkyCubeEncoder.h"
#include "render/SkyDome.h"

#include <algorithm>
#include <cmath>

// RenderHDRFrame resets this to 0 on every frame; only SelectFinalTechnique sets it, and only
// outside the main menu.
uint8_t g_bCameraUnderwater = 0;
// InitWorldRenderDefaults sets this and g_bSSAOEnabled to 1, and RenderHDRFrame overwrites both
// from gv_dof and gv_ssao on every frame.
uint8_t g_bDOFEnabled = 1;
uint8_t g_bSSAOEnabled = 1;
// The menu orbit camera's angle parameter; AdvanceOrbitBlend keeps it in [0, 1).
float   g_fOrbitBlend = 0.0f;

HDRFrameInputs       g_HDRFrameInputs;
// A null entry means RunPass does nothing for that pass, so a frame runs with any subset of passes
// installed.
HDRFramePassFunction g_HDRFramePasses[HDR_PASS_COUNT] = {};
// While this is null, the camera never counts as underwater.
bool (*g_pIsPointUnderWater)(const D3DXVECTOR3& point) = nullptr;
HDRFinalPassTextures g_HDRFinalPassTextures;

namespace
{
    // The number of texture slots the final pass binds and afterwards clears; it must match the
    // length of the array in BindFinalTextures.
    const int    kFinalSlots = 11;
    // A negative time means RunOrbitCamera has not run yet, so its first step advances by 0 ms.
    const double kLastUpdateUnset = -1.0;
    double       s_LastParamsTime = kLastUpdateUnset;
    // The device's own depth surface while a frame runs (not a reference).
    IDirect3DSurface9* s_pDeviceDepth = nullptr;

    // Calls the registered function for the pass, if there is one.
    void RunPass(HDRFramePass pass)
    {
        if (g_HDRFramePasses[pass])
            g_HDRFramePasses[pass]();
    }

    // m_vViewPosition is stored negated, so flipping its sign gives the eye in world space;
    // RunOrbitCamera stores its position the same way.
    D3DXVECTOR3 Eye()
    {
        const D3DXVECTOR3& view = g_Engine.m_vViewPosition;
        return D3DXVECTOR3(-view.x, -view.y, -view.z);
    }

    // Each side is clamped to at least 1, so the 1/w and 1/h texel sizes never divide by zero.
    void ScreenSize(float* w, float* h)
    {
        const DisplayMode& mode = GetCurrentDisplayMode();
        *w = static_cast<float>(std::max(mode.width, 1));
        *h = static_cast<float>(std::max(mode.height, 1));
    }

    // Returns level 0 holding a reference the caller must Release, or null for a null texture.
    IDirect3DSurface9* SurfaceOf(IDirect3DTexture9* texture)
    {
        IDirect3DSurface9* surface = nullptr;
        if (texture)
            texture->GetSurfaceLevel(0, &surface);
        return surface;
    }

    // Nulls the pointer after releasing it, so a second call on the same variable does nothing.
    void Release(IDirect3DSurface9*& surface)
    {
        if (surface)
        {
            surface->Release();
            surface = nullptr;
        }
    }

    // rcpFrame and g_ScreenTexelSize both get one texel, and rcpFrameOpt holds two texels and half
    // a texel. For a 1920x1080 mode the texel is (1/1920, 1/1080) and rcpFrameOpt is (1/960,
    // 1/540, 1/3840, 1/2160). OculusEye is -1 here, and SSAO is off in the main menu.
    void SetFrameConstants(const D3DXMATRIX& viewProjection)
    {
        float w, h;
        ScreenSize(&w, &h);
        const HDRFrameInputs& in = g_HDRFrameInputs;
        g_pHDREffect->SetMatrix("g_mWorldViewProj", &viewProjection);
        D3DXVECTOR2 texel(1.0f / w, 1.0f / h);
        g_pHDREffect->SetValue("g_ScreenTexelSize", &texel, sizeof(texel));
        g_pHDREffect->SetValue("rcpFrame", &texel, sizeof(texel));
        D3DXVECTOR4 frameOpt(2.0f / w, 2.0f / h, 0.5f / w, 0.5f / h);
        g_pHDREffect->SetVector("rcpFrameOpt", &frameOpt);
        g_pHDREffect->SetInt("OculusEye", -1);
        g_pHDREffect->SetBool("doSSAO", g_bSSAOEnabled && !in.mainMenu);
        g_pHDREffect->SetFloat("g_DepthOfFieldScaleValue",
                               ComputeDepthOfFieldScale(g_fOrbitCameraDistance, in.controlledIsOccupant, in.aiming));
    }

    // The sky dome reaches the render groups through the city frame; a frame
    // without it shows no sky. Said when it goes and when it comes back, not
    // every frame.
    void NoteMissingSkyDome()
    {
        // A static, so its value lasts between frames and each message prints only when the state
        // changes.
        static bool s_Missing = false;
        bool missing = g_SkyDomeInputs.dome.vertexCount < 3 || !g_SkyDomeInputs.dome.vertices;
        if (missing && !s_Missing)
            g_Console.Printf("RenderHDRFrame::[No sky dome in the render groups; the sky is not drawn]");
        else if (!missing && s_Missing)
            g_Console.Printf("RenderHDRFrame::[The sky dome is in the render groups again]");
        s_Missing = missing;
    }

    void DrawSky(const D3DXMATRIX& viewProjection)
    {
        const HDRFrameInputs& in = g_HDRFrameInputs;
        // No sky is drawn when the sky switch is off, on an indoor level, in the war room or in
        // the main menu.
        if (!in.skySwitch || in.indoorLevel || in.warRoom || in.mainMenu)
            return;
        // The sky record is picked by encoding mode, which InitWorldRenderDefaults sets to RGBE8.
        SkyRecord* record = &g_SkyRecords[g_HDREncodingMode];
        D3DXMATRIX view = g_matView;
        // Zeroing row 3, the translation in D3DX's row-vector matrices, drops the camera's
        // movement, so the sky parameters use rotation and projection only.
        view.m[3][0] = view.m[3][1] = view.m[3][2] = 0.0f;
        D3DXMATRIX noTranslation;
        D3DXMatrixMultiply(&noTranslation, &view, &g_matProjection);
        SetSkyParameters(record, noTranslation);
        // The record is drawn only once it holds a device; the dome check below runs either way.
        if (record->m_pDevice)
            RenderSky(record, viewProjection);
        NoteMissingSkyDome();
    }

    void BindFinalTextures(IDirect3DDevice9* device)
    {
        const HDRFinalPassTextures& extra = g_HDRFinalPassTextures;
        // The slot order is a contract with the final-pass shader: 0 is the scene, 1 the adapted
        // luminance, 2 the bloom, and so on. The extra textures may be null, which leaves their
        // slot empty.
        IDirect3DBaseTexture9* const textures[kFinalSlots] = {
            g_pSceneTexture, g_pAdaptedLumCur, g_pBloomTexture, extra.vignette, extra.postProcessing,
            g_pProjectileTexture, g_pGPUParticleTexture, extra.ssaoBlurred, extra.heatBlur, g_pLensFlareTexture,
            g_pOverlayTexture,
        };
        for (uint32_t slot = 0; slot < kFinalSlots; ++slot)
            device->SetTexture(slot, textures[slot]);
        // Slots 0 and 1 keep whatever filtering they already had; slots 2 to 10 filter linearly.
        for (uint32_t slot = 2; slot < kFinalSlots; ++slot)
        {
            device->SetSamplerState(slot, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
            device->SetSamplerState(slot, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
        }
        for (uint32_t slot = 0; slot < kFinalSlots; ++slot)
        {
            // Slots 7 and 8, the blurred SSAO and heat blur, wrap; every other slot clamps.
            uint32_t address = slot == 7 || slot == 8 ? D3DTADDRESS_WRAP : D3DTADDRESS_CLAMP;
            device->SetSamplerState(slot, D3DSAMP_ADDRESSU, address);
            device->SetSamplerState(slot, D3DSAMP_ADDRESSV, address);
        }
    }

    const char* SelectFinalTechnique()
    {
        const HDRFrameInputs& in = g_HDRFrameInputs;
        if (in.mainMenu)
        {
            g_pHDREffect->SetFloat("g_FadeToBlackValue", in.mainMenuFade);
            // The scanlines ramp from 0 to 1 over the first 3000 ms of the menu: 1500 ms in gives
            // 0.5, and a negative span gives 0.
            double since = std::clamp(GetTimerTime() - in.mainMenuStartTime, 0.0, 3000.0);
            g_pHDREffect->SetFloat("g_ScanlinesLerp", static_cast<float>(since / 3000.0));
        }
        else
        {
            // Only outside the main menu is the eye tested against the water, so the menu
            // technique never sees the underwater flag.
            g_bCameraUnderwater = g_pIsPointUnderWater && g_pIsPointUnderWater(Eye()) ? 1 : 0;
        }
        // g_bDepthOfField is passed as the background-blur flag, so either it or g_bDOFEnabled
        // picks the DOF technique.
        return ChooseFinalTechnique(in.mainMenu, g_bCameraUnderwater != 0, g_bDOFEnabled != 0,
                                    g_bDepthOfField != 0);
    }

    // Draws the final quad to suit the view mode: a full quad normally, a 0-to-2 quad in a
    // top-left quarter viewport for the editor's multi-view, or a per-eye viewport in headset
    // mode. Viewports it changes are restored before it returns.
    void DrawFinalQuad(IDirect3DDevice9* device, int eye)
    {
        const HDRFrameInputs& in = g_HDRFrameInputs;
        float w, h;
        ScreenSize(&w, &h);
        if (in.editor)
        {
            if (in.editorSingleView)
            {
                DrawScreenQuad(0.0f, 0.0f, 1.0f, 1.0f);
                return;
            }
            D3DVIEWPORT9 saved = {};
            device->GetViewport(&saved);
            // With a 1920x1080 mode this viewport is 960x540 at the top-left.
            D3DVIEWPORT9 quarter = { 0, 0, static_cast<uint32_t>(w) / 2, static_cast<uint32_t>(h) / 2, 0.0f, 1.0f };
            device->SetViewport(&quarter);
            DrawScreenQuad(0.0f, 0.0f, 2.0f, 2.0f);
            device->SetViewport(&saved);
            return;
        }
        if (in.headset)
        {
            D3DVIEWPORT9 saved = {};
            device->GetViewport(&saved);
            // Eye 1's viewport starts at x = w and any other eye's starts at 0; both are w wide
            // and h high.
            D3DVIEWPORT9 half = { eye == 1 ? static_cast<uint32_t>(w) : 0u, 0, static_cast<uint32_t>(w),
                                  static_cast<uint32_t>(h), 0.0f, 1.0f };
            device->SetViewport(&half);
            // In headset mode every slot wraps, overriding the clamping that BindFinalTextures
            // set.
            for (uint32_t slot = 0; slot < kFinalSlots; ++slot)
            {
                device->SetSamplerState(slot, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
                device->SetSamplerState(slot, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
            }
            // The quad is drawn only for eye 0 or 1; any other eye value only sets and restores
            // the viewport.
            if (eye == 0 || eye == 1)
                DrawScreenQuad(0.0f, 0.0f, 2.0f, 1.0f);
            device->SetViewport(&saved);
            return;
        }
        DrawScreenQuad(0.0f, 0.0f, 1.0f, 1.0f);
    }

    // Binds the inputs, picks the technique and draws one quad per pass. All eleven slots are then
    // cleared, so no HDR target stays bound as a texture after the frame.
    void RunFinalPass(IDirect3DDevice9* device, int eye)
    {
        BindFinalTextures(device);
        g_pHDREffect->SetTechnique(SelectFinalTechnique());
        uint32_t passes = 0;
        g_pHDREffect->Begin(&passes, 0);
        for (uint32_t pass = 0; pass < passes; ++pass)
        {
            g_pHDREffect->BeginPass(pass);
            DrawFinalQuad(device, eye);
            g_pHDREffect->EndPass();
        }
        g_pHDREffect->End();
        for (uint32_t slot = 0; slot < kFinalSlots; ++slot)
            device->SetTexture(slot, nullptr);
    }

    void ResolveMultiSampledScene(IDirect3DDevice9* device, IDirect3DSurface9* sceneSurface,
                                  IDirect3DSurface9* savedDepth)
    {
        if (!g_bUseMultiSample)
            return;
        // Copies the multisampled scene into the plain scene texture, then binds that texture with
        // the device's depth and clears the depth. This keeps the multisampled depth from staying
        // bound under a plain target.
        device->StretchRect(g_pSceneMSAASurface, nullptr, sceneSurface, nullptr, D3DTEXF_NONE);
        device->SetRenderTarget(0, sceneSurface);
        device->SetDepthStencilSurface(savedDepth);
        device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    }
}

// The checks run in priority order: main menu, then underwater, then depth of field, then the
// plain pass.
const char* ChooseFinalTechnique(bool mainMenu, bool underwater, bool depthOfField, bool backgroundBlur)
{
    if (mainMenu)
        return "FinalPass_RGBE8_MainMenuViz";
    if (underwater)
        return "FinalPass_RGBE8_Underwater";
    if (depthOfField || backgroundBlur)
        return "FinalPass_RGBE8_DOF";
    return "FinalPass_RGBE8";
}

// On foot the scale falls linearly from 151 at distance 3 to 1 at distance 5; seated, from 151 at
// 1 to 1 at 4. For example, on foot at distance 4, t is 0.5 and the result is 76. Aiming always
// gives 1.
float ComputeDepthOfFieldScale(float orbitDistance, bool seatedInVehicle, bool aiming)
{
    if (aiming)
        return 1.0f;
    float nearDistance = seatedInVehicle ? 1.0f : 3.0f;
    float range = seatedInVehicle ? 3.0f : 2.0f;
    float t = std::clamp((orbitDistance - nearDistance) / range, 0.0f, 1.0f);
    return (1.0f - t) * 150.0f + 1.0f;
}

float AdvanceOrbitBlend(float blend, double frameMs, bool windowOpen)
{
    // The blend moves only while a GUI window is open, and the frame time is capped at 10 ms, so
    // it advances at most 0.005 per call; an 8 ms frame adds 0.004.
    if (windowOpen)
        blend += static_cast<float>(std::clamp(frameMs, 0.0, 10.0) * 0.0005);
    // The wrap runs even when the blend did not advance, so a value of 1 or more always returns as
    // 0.
    if (blend >= 1.0f)
        blend = 0.0f;
    return blend;
}

// Sets the effect and the listed targets to null, resets the technique table to the RGBE8 row,
// turns SSAO and DOF back on and fills the RGBE8 exponent table.
void InitWorldRenderDefaults()
{
    g_pHDREffect = nullptr;
    g_pSceneTexture = g_pProjectileTexture = g_pGPUParticleTexture = nullptr;
    g_pLensFlareTexture = g_pOverlayTexture = nullptr;
    for (IDirect3DTexture9*& texture : g_apToneMapTextures)
        texture = nullptr;
    g_pBloomTexture = g_pBloomTempTexture = nullptr;
    ResetHDRTechniqueTable();
    g_bSSAOEnabled = 1;
    g_bDOFEnabled = 1;
    g_HDREncodingMode = HDR_MODE_RGBE8;
    FillRGBE8ExponentTable();
}

namespace
{
    void RunOrbitCamera()
    {
        double now = GetTimerTime();
        // The first call after start uses a 0 ms frame instead of the time since an unset moment.
        double frameMs = s_LastParamsTime < 0.0 ? 0.0 : now - s_LastParamsTime;
        s_LastParamsTime = now;
        float b = g_fOrbitBlend = AdvanceOrbitBlend(g_fOrbitBlend, frameMs, g_HDRFrameInputs.guiOpenWindows > 0);
        // The radius is 18 scaled by 0.55, and the blend adds b times the step between angles b
        // and b + 0.01.
        float x = (18.0f * std::cos(b) + (18.0f * std::cos(b + 0.01f) - 18.0f * std::cos(b)) * b) * 0.55f;
        float z = (18.0f * std::sin(b) + (18.0f * std::sin(b + 0.01f) - 18.0f * std::sin(b)) * b) * 0.55f;
        // The camera circles at height 5 and looks at a point 0.75 higher on the vertical axis.
        D3DXVECTOR3 eye(x, 5.0f, z), target(0.0f, 5.75f, 0.0f), up(0.0f, 1.0f, 0.0f);
        D3DXMATRIX view;
        D3DXMatrixLookAtLH(&view, &eye, &target, &up);
        if (g_pD3DDevice)
            g_pD3DDevice->SetTransform(D3DTS_VIEW, &view);
        g_matView = view;
        // The position is stored negated, matching what Eye() undoes.
        g_Engine.m_vViewPosition = D3DXVECTOR3(-x, -5.0f, -z);
        g_Engine.m_vViewAngles = D3DXVECTOR3(0.0f, GetHeadingDegrees(0.0f, 0.0f, -x, -z), 0.0f);
    }
}

void UpdateHDRFrameParams()
{
    const HDRFrameInputs& in = g_HDRFrameInputs;
    // In the main menu and army builder the view matrices are refreshed, and the orbit camera
    // takes over unless gv_freelook is 1 or more.
    if (in.mainMenu || in.armyBuilder)
    {
        g_Engine.UpdateViewMatrices();
        if (gv_freelook < 1.0f)
            RunOrbitCamera();
    }
    if (!g_pHDREffect)
        return;
    // gTime is not updated while paused, so the shaders keep the last time they were given.
    if (!in.paused)
        g_pHDREffect->SetFloat("gTime", static_cast<float>(GetTimerTime() * 0.001));
    D3DXVECTOR3 eye = Eye();
    g_pHDREffect->SetValue("g_vEyePt", &eye, sizeof(eye));
}

// Draws the whole HDR frame. Every surface reference it takes is released on the way out, and the
// render target bound on entry is restored.
void RenderHDRFrame(IDirect3DDevice9* device, int eye)
{
    if (!device || !g_pHDREffect)
    {
        g_Console.Printf("ERROR! Invalid HDR texture render target or Device or HDR effect is NULL!");
        return;
    }
    g_bDOFEnabled = gv_dof != 0.0f ? 1 : 0;
    g_bSSAOEnabled = gv_ssao != 0.0f ? 1 : 0;
    g_bCameraUnderwater = 0;

    IDirect3DSurface9* savedTarget = nullptr;
    IDirect3DSurface9* savedDepth = nullptr;
    device->GetRenderTarget(0, &savedTarget);
    device->GetDepthStencilSurface(&savedDepth);
    // The device depth is not AddRef'd again here; savedDepth holds the reference, which is
    // released at the end.
    s_pDeviceDepth = savedDepth;
    IDirect3DSurface9* sceneSurface = SurfaceOf(g_pSceneTexture);

    // The scene target and its depth are paired: the multisampled scene with its own depth, the
    // plain scene with the device's depth.
    device->SetRenderTarget(0, g_bUseMultiSample ? g_pSceneMSAASurface : sceneSurface);
    device->SetDepthStencilSurface(g_bUseMultiSample ? g_pSceneMSAADepthSurface : savedDepth);
    device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    device->SetRenderState(D3DRS_ZENABLE, 1);

    D3DXMATRIX viewProjection;
    D3DXMatrixMultiply(&viewProjection, &g_matView, &g_matProjection);
    SetFrameConstants(viewProjection);
    DrawSky(viewProjection);

    RenderWorldPass();
    RenderParticleTargets();
    RenderOverlayTarget(eye);
    // Runs after the particle and overlay targets, which rebind the scene target and depth when
    // they finish.
    ResolveMultiSampledScene(device, sceneSurface, savedDepth);

    MeasureLuminance();
    CalculateAdaptedLuminance();
    RenderBrightPass();
    RenderBloom();

    // The final pass writes into the target that was bound on entry, reading the targets filled
    // above.
    device->SetRenderTarget(0, savedTarget);
    device->SetDepthStencilSurface(savedDepth);
    RunFinalPass(device, eye);
    // The world overlay also draws into the overlay target; except in headset mode outside the
    // editor, it runs again on the saved target.
    if (!(g_HDRFrameInputs.headset && !g_HDRFrameInputs.editor))
        RunPass(HDR_PASS_WORLD_OVERLAY);

    device->SetRenderTarget(0, savedTarget);
    // Cleared before savedDepth is released, because it holds no reference of its own.
    s_pDeviceDepth = nullptr;
    Release(sceneSurface);
    Release(savedTarget);
    Release(savedDepth);
}

// Fills the bound scene target through the registered passes. The main menu clears and draws only
// the menu scene, and safe mode clears and draws nothing.
void RenderWorldPass()
{
    IDirect3DDevice9* device = g_pD3DDevice;
    const HDRFrameInputs& in = g_HDRFrameInputs;
    if (!device)
        return;
    if (in.mainMenu)
    {
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x66151515, 1.0f, 0);
        RunPass(HDR_PASS_MAIN_MENU_SCENE);
        return;
    }
    if (gv_rendering_safe_mode != 0.0f)
    {
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x00FF0000, 1.0f, 0);
        return;
    }
    RunPass(HDR_PASS_GPU_BUILDING_INSTANCES);
    if (!in.warRoom)
    {
        RunPass(HDR_PASS_PROJECTIVE_TEXTURES);
        RunPass(HDR_PASS_WATER_REFLECTION);
        RunPass(HDR_PASS_IMPOSTER_UPDATE);
    }
    RunPass(HDR_PASS_EARLY_Z);
    RunPass(HDR_PASS_SSAO);
    // A colour clear happens only in cases where DrawSky has already returned without drawing;
    // otherwise only depth is cleared, which keeps the sky. Depth is cleared after the early-Z and
    // SSAO passes either way.
    bool clearColour = (!in.skySwitch && in.editor) || (in.indoorLevel && !in.viewerInCell) || in.warRoom;
    if (clearColour)
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x22222222, 1.0f, 0);
    else
        device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    if (!in.warRoom)
    {
        const HDRFramePass kLandscape[] = { HDR_PASS_TERRAIN, HDR_PASS_ROADS,   HDR_PASS_FENCES,
                                            HDR_PASS_ROCKS,   HDR_PASS_FOLIAGE, HDR_PASS_BUILDINGS };
        for (HDRFramePass pass : kLandscape)
            RunPass(pass);
    }
    // Alpha reference 0 is set before robots and the entities that follow.
    device->SetRenderState(D3DRS_ALPHAREF, 0);
    RunPass(HDR_PASS_ROBOTS);
    RunPass(HDR_PASS_NON_HUMAN_ENTITIES);
    if (!in.warRoom)
    {
        const HDRFramePass kWorldDetail[] = {
            HDR_PASS_HUMAN_ENTITIES,    HDR_PASS_INTERIOR_LIGHTING,     HDR_PASS_IMPOSTER_SPRITES,
            HDR_PASS_PARALLAX_DECALS,   HDR_PASS_SPECTATOR_FLARES,      HDR_PASS_TRAFFIC_LIGHT_SPRITES,
            HDR_PASS_UNIT_MARKERS,      HDR_PASS_TIRE_TRACKS,
        };
        for (HDRFramePass pass : kWorldDetail)
            RunPass(pass);
    }
    // The crosshair is drawn only while an entity is controlled.
    if (in.controlledEntity)
        RunPass(HDR_PASS_CROSSHAIR);
}

// Each target is drawn with a depth surface of its own kind: the multisampled
// projectile surface with the multisampled depth, the plain full-size targets
// with the device's own depth (null while it has none). A multisampled depth
// surface left bound under a plain target fails every draw into it.
void RenderParticleTargets()
{
    IDirect3DDevice9* device = g_pD3DDevice;
    const HDRFrameInputs& in = g_HDRFrameInputs;
    // Nothing is drawn unless all three targets exist.
    if (!device || !g_pProjectileTexture || !g_pGPUParticleTexture || !g_pLensFlareTexture)
        return;
    IDirect3DSurface9* savedTarget = nullptr;
    IDirect3DSurface9* savedDepth = nullptr;
    device->GetRenderTarget(0, &savedTarget);
    device->GetDepthStencilSurface(&savedDepth);
    // The plain depth is the device's depth recorded by RenderHDRFrame, or the depth bound on
    // entry when called outside a frame. It is never the multisampled depth.
    IDirect3DSurface9* plainDepth = s_pDeviceDepth ? s_pDeviceDepth : savedDepth;
    if (plainDepth && plainDepth == g_pSceneMSAADepthSurface)
        plainDepth = nullptr;

    IDirect3DSurface9* projectile = SurfaceOf(g_pProjectileTexture);
    device->SetRenderTarget(0, g_bUseMultiSample ? g_pProjectileMSAASurface : projectile);
    device->SetDepthStencilSurface(g_bUseMultiSample ? g_pSceneMSAADepthSurface : plainDepth);
    // Only colour is cleared here; the depth keeps the scene's contents.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00151515, 1.0f, 0);
    // The target is still cleared in the main menu and army builder, but their deferred particles
    // are not drawn.
    if (!in.mainMenu && !in.armyBuilder)
        RunPass(HDR_PASS_DEFERRED_PARTICLES);
    // With multisampling on, the projectile surface is resolved into its plain texture before the
    // texture is read.
    if (g_bUseMultiSample)
        device->StretchRect(g_pProjectileMSAASurface, nullptr, projectile, nullptr, D3DTEXF_NONE);
    Release(projectile);

    IDirect3DSurface9* particles = SurfaceOf(g_pGPUParticleTexture);
    device->SetRenderTarget(0, particles);
    device->SetDepthStencilSurface(plainDepth);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00000000, 1.0f, 0);
    RunPass(HDR_PASS_GPU_PARTICLES);
    RunPass(HDR_PASS_CHARACTERS);
    Release(particles);

    IDirect3DSurface9* flares = SurfaceOf(g_pLensFlareTexture);
    device->SetRenderTarget(0, flares);
    device->SetDepthStencilSurface(nullptr);
    D3DVIEWPORT9 savedViewport = {};
    device->GetViewport(&savedViewport);
    const DisplayMode& mode = GetCurrentDisplayMode();
    // The lens flares use a quarter of the mode's width and height, or half the width in headset
    // mode: 480x270 or 960x270 for 1920x1080.
    int32_t width = in.headset ? mode.width / 2 : mode.width / 4;
    D3DVIEWPORT9 quarter = { 0, 0, static_cast<uint32_t>(std::max(width, 1)),
                             static_cast<uint32_t>(std::max(mode.height / 4, 1)), 0.0f, 1.0f };
    device->SetViewport(&quarter);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    RunPass(HDR_PASS_LENS_FLARES);
    device->SetViewport(&savedViewport);
    Release(flares);

    // Restores the target and depth bound on entry, then drops the references taken when they were
    // read.
    device->SetRenderTarget(0, savedTarget);
    device->SetDepthStencilSurface(savedDepth);
    Release(savedTarget);
    Release(savedDepth);
}

// The overlay reads no depth: it is drawn with none bound.
void RenderOverlayTarget(int /*eye*/)
{
    // Draws the headset GUI plane and world overlay into the overlay target, restoring the
    // viewport, target and depth afterwards.
    IDirect3DDevice9* device = g_pD3DDevice;
    if (!device || !g_pOverlayTexture)
        return;
    IDirect3DSurface9* savedTarget = nullptr;
    IDirect3DSurface9* savedDepth = nullptr;
    device->GetRenderTarget(0, &savedTarget);
    device->GetDepthStencilSurface(&savedDepth);
    IDirect3DSurface9* overlay = SurfaceOf(g_pOverlayTexture);
    device->SetRenderTarget(0, overlay);
    device->SetDepthStencilSurface(nullptr);
    // The viewport is read after the overlay is bound and written back once both passes finish.
    D3DVIEWPORT9 savedViewport = {};
    device->GetViewport(&savedViewport);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00000000, 1.0f, 0);
    RunPass(HDR_PASS_HEADSET_GUI_PLANE);
    RunPass(HDR_PASS_WORLD_OVERLAY);
    device->SetViewport(&savedViewport);
    device->SetRenderTarget(0, savedTarget);
    device->SetDepthStencilSurface(savedDepth);
    Release(overlay);
    Release(savedTarget);
    Release(savedDepth);
}
