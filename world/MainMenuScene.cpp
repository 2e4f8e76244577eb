/*
 * Draws the main-menu scene: the city part model rendered through the robot effect, first into a
 * robot's self-shadow map and then to the screen. RenderMainMenuScene fixes the ambient colour and
 * the clock, then calls RenderRobots. RenderRobots sets constants shared with the entity effect.
 * Only while a GUI window is open, it loads the city, sets up FirstPersonGunRobot to hold it, and
 * calls RenderSelfShadow and then RenderRobot. RenderRobot sets g_MainMenuVisualization to whether
 * it drew, and RenderSelfShadow reads that flag to pick its shadow camera.
 */
#include "world/MainMenuScene.h"

#include "engine/Console.h"
#include "engine/Direct3D.h"
#include "engine/EngineTimer.h"
#include "engine/GameEngine.h"
#include "models/D3DSkinnedMesh.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/D3DXEffect.h"
#include "platform/d3d9/D3DXMath.h"
#include "terrain/Sky.h"
#include "ui/GUI.h"
#include "world/GameWorld.h"
#include "world/Robot.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
    const int32_t     kMainMenuOwner = -100;
    const float       kShadowDistance = 11.0f;
    const float       kShadowWidth = 18.0f;
    const float       kShadowDepth = 40.0f;
    const float       kRobotViewFieldOfView = 0.959931f;
    const float       kFadePerSecond = 0.75;
    const D3DXVECTOR3 kRobotShadowLift(0.0f, 3.5f, 0.0f);
    const D3DXVECTOR3 kMainMenuShadowOffset(13.0f, 2.0f, 0.0f);

    // This is zero until the first menu frame, so the first gap is clamped to one second. Only the
    // menu-open path of RenderRobots writes it.
    double s_LastSceneFrameTime;   // ms, for the fade

    bool MenuWindowOpen(CGameEngine& engine) { return engine.m_GUI.openCount > 0; }

    void SetVector(ID3DXEffect* effect, const char* name, float x, float y, float z, float w)
    {
        const D3DXVECTOR4 value(x, y, z, w);
        effect->SetVector(name, &value);
    }

    void SetFloat3(ID3DXEffect* effect, const char* name, const D3DXVECTOR3& v)
    {
        const float value[3] = { v.x, v.y, v.z };
        effect->SetValue(name, value, sizeof value);
    }

    void SetSharedConstants(CGameEngine& engine)
    {
        const D3DXVECTOR3 camera = -engine.m_vViewPosition;   // kept negated
        const D3DXCOLOR& ambient = g_Sky.m_Lighting.ambient;
        // Each ambient channel is held at 0.001 or more, so globalAmbient never reaches zero.
        const D3DXVECTOR4 global(std::max(ambient.r, 0.001f), std::max(ambient.g, 0.001f),
                                 std::max(ambient.b, 0.001f), 1.0f);
        // Either effect may be absent in this loop. The robot constants below use pRobotsEffect
        // directly, so callers must check it first, as RenderRobots does.
        for (ID3DXEffect* effect : { pEntityEffect, pRobotsEffect })
        {
            if (!effect)
                continue;
            SetFloat3(effect, "cameraPos", camera);
            effect->SetVector("globalAmbient", &global);
        }
        ID3DXEffect* robots = pRobotsEffect;
        robots->SetFloat("gLightmapLerp", 0.5f);
        robots->SetFloat("gRobotLuminosityScale", RobotLuminosityScale(g_DaylightFactor));
        SetVector(robots, "material.ambient", 0.275f, 0.275f, 0.275f, 0.275f);
        SetVector(robots, "material.diffuse", 0.8f, 0.8f, 0.8f, 0.8f);
        SetVector(robots, "material.emissive", 0.0f, 0.0f, 0.0f, 0.0f);
        SetVector(robots, "material.specular", 0.4f, 0.4f, 0.4f, 0.4f);
        robots->SetFloat("material.shininess", 40.0f);
        SetVector(robots, "gFogOfWarConstants", 0.0f, 0.0f, 0.0f, 0.0f);
    }

    D3DXVECTOR3 LightDirection(bool menuOpen)
    {
        // The fixed diagonal is used, about -0.577 on each axis once normalised, below 0.05
        // daylight, whenever a menu window is open, or when the sun sits at the origin. Otherwise
        // the light points from the sun position toward the origin.
        D3DXVECTOR3 direction(-1.0f, -1.0f, -1.0f);
        const D3DXVECTOR3 sun = g_Sky.m_SunPosition;
        if (g_DaylightFactor >= 0.05f && !menuOpen && D3DXVec3Length(&sun) > 0.0f)
            direction = -sun;
        D3DXVec3Normalize(&direction, &direction);
        return direction;
    }

    void AdvanceFade()
    {
        const double now = GetTimerTime();
        // Example: frames 16 ms apart give 0.016 s and take 0.012 off the fade. A gap of a second
        // or more, or a negative gap, counts as exactly 1 s.
        double seconds = (now - s_LastSceneFrameTime) / 1000.0;
        if (seconds >= 1.0 || seconds < 0.0)
            seconds = 1.0;   // a long gap counts as one second
        // The fade drops until it is below zero and then stays there; from 1.0 it crosses zero
        // after about 1.33 s.
        if (!(g_MainMenuFade < 0.0))
            g_MainMenuFade -= kFadePerSecond * seconds;
    }

    bool EnsureCityLoaded()
    {
        // A loaded model is reused on every frame without reloading.
        RobotPartModel& city = g_RobotPartModels[kMainMenuCityPart];
        if (city.m_pModel)
            return true;
        // A load that failed stays failed until the next device reset.
        if (g_RobotPartsFailed)
            return false;
        ReleaseRobotPartModel(&city);
        const bool loaded = LoadRobotParts(&city);
        // Both load times are stamped whether or not the load succeeded.
        g_RobotPartsLoadTimes[0] = g_RobotPartsLoadTimes[1] = GetTimerTime();
        return loaded;
    }

    void SetUpMainMenuRobot(CRobot& robot)
    {
        // Only part slot 0 is set. RenderRobot draws nothing but the city part model, so any other
        // part models left in this robot's slots are refused there.
        robot.m_Parts[0].m_PartModel = kMainMenuCityPart;
        robot.m_Parts[0].m_Transform = IdentityMatrix();
        robot.m_matWorld = IdentityMatrix();
        robot.m_matRotation = IdentityMatrix();
        robot.m_vPosition = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        robot.m_Owner = kMainMenuOwner;
        robot.m_bRendered = 1;
    }

    D3DXMATRIX ShadowProjection(const RobotShadowCamera& camera)
    {
        D3DXMATRIX projection;
        if (camera.perspective)
            D3DXMatrixPerspectiveFovLH(&projection, camera.fieldOfView, 1.0f, camera.nearZ, camera.farZ);
        else
            D3DXMatrixOrthoLH(&projection, camera.width, camera.width, camera.nearZ, camera.farZ);
        return projection;
    }

    D3DXMATRIX ShadowView(const RobotShadowCamera& camera)
    {
        D3DXVECTOR3 forward = camera.target - camera.eye;
        D3DXVec3Normalize(&forward, &forward);
        // When the light points almost straight up or down, the world y axis is nearly parallel to
        // it, so z serves as up. The menu's diagonal light has y ≈ -0.577 and keeps y as up.
        const D3DXVECTOR3 up = std::fabs(forward.y) > 0.99f ? D3DXVECTOR3(0, 0, 1) : D3DXVECTOR3(0, 1, 0);
        D3DXMATRIX view;
        D3DXMatrixLookAtLH(&view, &camera.eye, &camera.target, &up);
        return view;
    }

    void SetTransformConstants(ID3DXEffect* effect, const CRobot& robot, const D3DXMATRIX& world)
    {
        D3DXMATRIX inverse, inverseTranspose, worldViewProjection;
        D3DXMatrixInverse(&inverse, nullptr, &world);
        D3DXMatrixTranspose(&inverseTranspose, &inverse);
        worldViewProjection = world * g_matView * g_matProjection;
        const D3DXMATRIX worldView = world * g_matView;
        effect->SetMatrix("worldMatrix", &world);
        effect->SetMatrix("worldInverseTransposeMatrix", &inverseTranspose);
        effect->SetMatrix("worldViewProjectionMatrix", &worldViewProjection);
        effect->SetMatrix("viewMatrix", &g_matView);
        effect->SetMatrix("rotationWorldMatrix", &robot.m_matRotation);
        effect->SetMatrix("g_mWorldView", &worldView);
        // This is the value RenderSelfShadow stored last, so the shadow pass must run before the
        // main draw for the shadow map and this matrix to match.
        effect->SetMatrix("g_mViewToLightProj", &robot.m_matLightTexture);
        D3DXMATRIX palette[kRobotBoneMatrices];
        for (D3DXMATRIX& m : palette)
            m = IdentityMatrix();   // the city does not move
        effect->SetMatrixArray("worldAnimationMatrices", palette, kRobotBoneMatrices);
    }

    void SetPartConstants(ID3DXEffect* effect, int32_t partModel, const CRobot& robot, bool menuOpen)
    {
        effect->SetFloat("gTime", static_cast<float>(GetTimerTime() / 1000.0));
        const D3DXVECTOR2 detail = RobotDetailNormal(partModel);
        effect->SetFloat("gDetailNormalLerp", detail.x);
        effect->SetFloat("gDetailNormalScale", detail.y);
        const D3DXVECTOR3 light = LightDirection(menuOpen);
        // D3DXMatrixShadow takes the direction toward the light, with w = 0 for a directional
        // light, hence the negation. The plane y = 0 flattens the model onto the ground.
        const D3DXVECTOR4 lightTowards(-light.x, -light.y, -light.z, 0.0f);
        const D3DXPLANE ground{ 0.0f, 1.0f, 0.0f, 0.0f };
        D3DXMATRIX shadow;
        D3DXMatrixShadow(&shadow, &lightTowards, &ground);
        effect->SetMatrix("shadowMatrix", &shadow);
        SetFloat3(effect, "gWorldPos", robot.m_vPosition);
        SetVector(effect, "gShadowHeightOffsets", 0.0f, 0.0f, 0.0f, 0.0f);
        effect->SetFloat("gFPSMuzzleFlashAlpha", 0.0f);
        effect->SetFloat("gScanlineIntensity", 0.0f);
        effect->SetFloat("gTexCoordAnimation", 0.0f);
        // A smaller shadow bias is used while a menu window is open or in robot view.
        const float epsilon = menuOpen || g_RobotView ? 0.0005f : 0.001f;
        SetVector(effect, "Shadow_epsilon", epsilon, 0.0f, 0.0f, 0.0f);
        effect->SetTexture("selfShadowMapTexture", robot.m_pShadowMap);
        effect->SetTexture("ambientApetureLightingTexture", g_Engine.m_pAmbientColorTexture);
        effect->SetTexture("DynamicLightingTexture", g_Engine.m_pProjectedLightingTexture);
    }

    void DrawMaterials(ID3DXEffect* effect, IDirect3DDevice9* device, RobotPartModel& part)
    {
        uint32_t passes = 0;
        // If Begin fails, no pass or material is drawn.
        if (FAILED(effect->Begin(&passes, 0)))
            return;
        for (uint32_t pass = 0; pass < passes; ++pass)
        {
            effect->BeginPass(pass);
            for (int32_t m = 0; m < part.m_NumMaterials; ++m)
            {
                // Materials without triangles are skipped. The rest are drawn non-indexed, so the
                // start vertex is the first triangle times 3: a material starting at triangle 100
                // starts at vertex 300.
                if (part.m_MaterialTriangles[m] <= 0)
                    continue;
                effect->SetFloat("gIsRenderingMainMenuPlanet", part.m_MaterialIsSky[m] ? 1.0f : 0.0f);
                SetRobotPartTextures(&part, m, effect);
                effect->CommitChanges();
                device->DrawPrimitive(D3DPT_TRIANGLELIST, static_cast<uint32_t>(part.m_MaterialFirstTriangle[m] * 3),
                                      static_cast<uint32_t>(part.m_MaterialTriangles[m]));
            }
            effect->EndPass();
        }
        effect->End();
    }

    void BindMenuTextures(ID3DXEffect* effect, CGameEngine& engine)
    {
        effect->SetTexture("cubeMapTexture", engine.m_pEnvironmentCubeMap);
        effect->SetTexture("DynamicLightingTexture", engine.m_pProjectedLightingTexture);
        effect->SetTexture("detailMapTexture", engine.m_pEngineTextures[kTexMicroDetail]);
        effect->SetTexture("dataMapTexture", engine.m_pTerritoryLightingTexture);
    }
}

float RobotLuminosityScale(float daylight)
{
    // Daylight plus 0.05 is clamped to the range 0 to 0.3 and scaled to 0 to 1. Daylight 0.1 gives
    // 0.15 / 0.3 = 0.5, and 0.25 or more gives 1.
    return std::clamp(daylight + 0.05f, 0.0f, 0.3f) / 0.3f;
}

D3DXVECTOR2 RobotDetailNormal(int32_t partModel)
{
    // x becomes gDetailNormalLerp and y becomes gDetailNormalScale. Part models other than the
    // three listed get (0.5, 3).
    switch (partModel)
    {
    case 22: return D3DXVECTOR2(1.0f, 0.0f);
    case 4:  return D3DXVECTOR2(0.5f, 5.0f);
    case 24: return D3DXVECTOR2(0.0f, 0.0f);
    default: return D3DXVECTOR2(0.5f, 3.0f);
    }
}

RobotShadowCamera ComputeRobotShadowCamera(int32_t firstPart, bool mainMenuScene, bool robotView,
                                           const D3DXVECTOR3& robotPosition, const D3DXVECTOR3& lightDirection,
                                           const D3DXVECTOR3& viewPosition)
{
    // This factor scales distance, width and depth. For the city in the menu scene it is 2.2, so
    // the eye sits 24.2 units from the target and the box is 39.6 wide and 88 deep. Unlisted parts
    // keep 1.
    float k = 1.0f;
    if (firstPart == kRobotPartWide)
        k = 1.2f;
    else if (firstPart == kMainMenuCityPart && mainMenuScene)
        k = 2.2f;
    else if (firstPart == kRobotPartFollowView)
        k = 100.2f;
    RobotShadowCamera camera;
    camera.target = robotPosition + kRobotShadowLift;
    if (firstPart == kMainMenuCityPart && mainMenuScene)
        camera.target += kMainMenuShadowOffset;
    // The eye sits back from the target along the light direction, so the camera looks the way the
    // light travels.
    camera.eye = camera.target - lightDirection * (kShadowDistance * k);
    camera.perspective = false;
    camera.width = kShadowWidth * k;
    camera.fieldOfView = 0.0f;
    camera.nearZ = 0.1f;
    camera.farZ = kShadowDepth * k;
    // Robot view switches to a perspective camera with its own near and far planes, but keeps the
    // eye and target set above.
    if (robotView)
    {
        camera.perspective = true;
        camera.fieldOfView = kRobotViewFieldOfView;
        camera.nearZ = 0.0001f;
        camera.farZ = 50.0f;
    }
    // The follow-view part overrides everything above with an orthographic box 150 wide centred on
    // the view position, even in robot view. The field of view set for robot view stays in the
    // struct, but ShadowProjection does not use it for orthographic cameras.
    if (firstPart == kRobotPartFollowView)
    {
        camera.target = viewPosition;
        camera.eye = viewPosition + lightDirection * 100.0f;
        camera.perspective = false;
        camera.width = 150.0f;
        camera.nearZ = 0.01f;
        camera.farZ = 200.0f;
    }
    return camera;
}

void RenderMainMenuScene(CGameEngine* engine)
{
    const float grey = 100.0f / 255.0f;
    // The grey ambient, 100/255 per channel, and the menu clock are set before RenderRobots reads
    // the sky's ambient and sun.
    g_Sky.m_Lighting.ambient = D3DXCOLOR(grey, grey, grey, 1.0f);
    g_GameWorld.SetClock(kMainMenuSkyHour, kMainMenuSkyMinute);
    RenderRobots(engine);
}

void RenderRobots(CGameEngine* engine)
{
    // A null engine falls back to g_Engine.
    CGameEngine& owner = engine ? *engine : g_Engine;
    if (!pRobotsEffect)
        return;
    SetSharedConstants(owner);
    const bool menuOpen = MenuWindowOpen(owner);
    const D3DXVECTOR3 light = LightDirection(menuOpen);
    // With no window open, only the detail map is bound and the flag is cleared. No shadow or city
    // is drawn, and s_LastSceneFrameTime is not updated, so the next menu frame sees a long gap.
    if (!menuOpen)
    {
        pRobotsEffect->SetTexture("detailMapTexture", owner.m_pEngineTextures[kTexMicroDetail]);
        g_MainMenuVisualization = 0;
        return;
    }
    BindMenuTextures(pRobotsEffect, owner);
    AdvanceFade();
    if (EnsureCityLoaded())
    {
        CRobot& robot = FirstPersonGunRobot;
        SetUpMainMenuRobot(robot);
        // The shadow pass runs first, so the shadow map and m_matLightTexture are ready for the
        // main draw.
        robot.RenderSelfShadow(light);
        RenderRobot(0, robot, false, false);
    }
    s_LastSceneFrameTime = GetTimerTime();
}

bool RenderRobot(int32_t slot, CRobot& robot, bool reflection, bool shadowPass)
{
    IDirect3DDevice9* device = g_pD3DDevice;
    ID3DXEffect* effect = pRobotsEffect;
    // An out-of-range slot or part index gives no part, and the draw is refused.
    const int32_t index = slot >= 0 && slot < kRobotParts ? robot.m_Parts[slot].m_PartModel : -1;
    RobotPartModel* part = index >= 0 && index < kMaxRobotPartModels ? &g_RobotPartModels[index] : nullptr;
    // Only the menu city part is drawn. Any other part, or a missing model, vertex buffer, effect,
    // device or vertex declaration, clears g_MainMenuVisualization and returns false.
    if (!part || !part->m_pModel || !part->m_pVertexBuffer || index != kMainMenuCityPart || !effect || !device ||
        !g_pRobotVertexDeclaration)
    {
        g_MainMenuVisualization = 0;
        return false;
    }
    g_MainMenuVisualization = 1;
    // If both are requested, the shadow pass takes priority over reflection.
    const char* technique = shadowPass   ? "SelfShadowMap"
                            : reflection ? "MainMenuVisualizationReflection"
                                         : "MainMenuVisualization";
    effect->SetTechnique(technique);
    // The menu check reads g_Engine, not the engine passed to RenderRobots.
    const bool menuOpen = MenuWindowOpen(g_Engine);
    SetPartConstants(effect, index, robot, menuOpen);
    SetTransformConstants(effect, robot, robot.m_Parts[slot].m_Transform * robot.m_matWorld);
    device->SetVertexDeclaration(g_pRobotVertexDeclaration);
    device->SetStreamSource(0, part->m_pVertexBuffer, 0, sizeof(RobotVertex));
    DrawMaterials(effect, device, *part);
    return true;
}

void CRobot::RenderSelfShadow(const D3DXVECTOR3& lightDirection)
{
    IDirect3DDevice9* device = g_pD3DDevice;
    const bool menuOpen = MenuWindowOpen(g_Engine);
    // The shadow is drawn only for a robot near the camera, the local robot, while a menu window
    // is open, in robot view, or for the follow-view part. Otherwise m_bRendered is left as it
    // was.
    const bool drawn = m_CameraDistance < kRobotNearDistance || m_Owner == g_LocalRobotIndex || menuOpen ||
                       g_RobotView || m_Parts[0].m_PartModel == kRobotPartFollowView;
    if (!drawn || !device)
        return;
    m_bRendered = 1;
    // The shadow map, a single-channel float render target, is created on first use and kept. A
    // failed creation leaves the pointer null, so the next call tries again.
    if (!m_pShadowMap &&
        (FAILED(g_RobotResourceServices.m_pfnCreateTexture(kRobotShadowMapSize, kRobotShadowMapSize,
                                                           D3DUSAGE_RENDERTARGET, D3DFMT_R32F, &m_pShadowMap)) ||
         !m_pShadowMap))
    {
        m_pShadowMap = nullptr;
        g_Console.Printf("CGameEngine::[ERROR: Failed to create robot self-shadow shadow map texture!]");
        return;
    }
    if (!m_pShadowMapSurf && (FAILED(m_pShadowMap->GetSurfaceLevel(0, &m_pShadowMapSurf)) || !m_pShadowMapSurf))
    {
        m_pShadowMapSurf = nullptr;
        g_Console.Printf("CGameEngine::[ERROR: Failed to create robot self-shadow shadow map surface!]");
        return;
    }
    IDirect3DSurface9* savedTarget = nullptr;
    IDirect3DSurface9* savedDepth = nullptr;
    // If the current target cannot be read, the pass ends before anything has been changed.
    if (FAILED(device->GetRenderTarget(0, &savedTarget)))
    {
        g_Console.Printf("Error - CGameEngine::[m_pShadowMapSurf FAILED GetRenderTarget() in CROBOT::RenderSelfShadow()]");
        return;
    }
    device->GetDepthStencilSurface(&savedDepth);
    device->SetRenderTarget(0, m_pShadowMapSurf);
    if (FAILED(device->SetDepthStencilSurface(g_Engine.m_pProjectedZBuffer)))
        g_Console.Printf("Error - CGameEngine::[m_pProjectedZBuffer FAILED SetDepthStencilSurface() in "
                         "CROBOT::RenderSelfShadow()]");
    // The target is cleared to all ones and depth 1. The depth buffer is cleared only when the
    // projected z-buffer exists.
    device->Clear(0, nullptr, D3DCLEAR_TARGET | (g_Engine.m_pProjectedZBuffer ? D3DCLEAR_ZBUFFER : 0u), 0xFFFFFFFF,
                  1.0f, 0);

    // The flag still holds the result of the last RenderRobot call, made before this shadow pass.
    const RobotShadowCamera camera =
        ComputeRobotShadowCamera(m_Parts[0].m_PartModel, g_MainMenuVisualization != 0, g_RobotView != 0,
                                 m_vPosition, lightDirection, -g_Engine.m_vViewPosition);
    D3DXMATRIX inverseView;
    D3DXMatrixInverse(&inverseView, nullptr, &g_matView);
    m_matCameraView = g_matView;
    // This matrix maps camera-view positions into the light's clip space: it undoes the camera
    // view, then applies the light's view and projection.
    m_matLightTexture = inverseView * ShadowView(camera) * ShadowProjection(camera);

    // RenderRobot reads g_matView and g_matProjection, so they are swapped for the light's camera
    // during the shadow draws. They are restored afterwards, or the main draw would use the light
    // camera.
    const D3DXMATRIX savedView = g_matView, savedProjection = g_matProjection;
    g_matView = ShadowView(camera);
    g_matProjection = ShadowProjection(camera);
    for (int32_t slot = 0; slot < kRobotParts; ++slot)
        if (m_Parts[slot].m_PartModel >= 0)
            RenderRobot(slot, *this, false, true);
    g_matView = savedView;
    g_matProjection = savedProjection;

    device->SetRenderTarget(0, savedTarget);
    device->SetDepthStencilSurface(savedDepth);
    // GetRenderTarget and GetDepthStencilSurface each add a reference, which is released here once
    // the originals are back in place.
    if (savedTarget)
        savedTarget->Release();
    if (savedDepth)
        savedDepth->Release();
}
