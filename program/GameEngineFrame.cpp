// CGameEngine: one frame (statistics, input, the running subsystems, the
// view), the render step with its present and device recovery, the frame
// statistics, the timing diagnostics and the view matrices.
#include "engine/Console.h"
#include "engine/GameEngine.h"
#include "models/MS3DAnimatedModel.h"
#include "models/TextureBank.h"
#include "render/ImposterSystem.h"
#include "ui/GUI.h"

#include "city/CityObject.h"
#include "city/Traffic.h"
#include "city/TrafficLights.h"
#include "engine/ConsoleVariables.h"
#include "engine/D3DFont.h"
#include "engine/EngineState.h"
#include "engine/Oculus.h"
#include "program/GameEngineLandscape.h"
#include "program/GameEngineWorldSprites.h"
#include "program/WinMain.h"
#include "entities/BaseEntity.h"
#include "entities/EntityTable.h"
#include "net/Client.h"
#include "net/Steamworks.h"
#include "physics/Havok.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/D3DXFont.h"
#include "platform/d3d9/D3DXMath.h"
#include "platform/d3d9/D3DXSprite.h"
#include "platform/system/Window.h"
#include "render/HDRFormats.h"
#include "render/HDRFrame.h"
#include "render/HDRFrameHooks.h"
#include "render/SkyDome.h"
#include "world/MainMenuScene.h"
#include "render/DecalPool.h"
#include "render/FogOfWar.h"
#include "render/DeferredParticles.h"
#include "render/GPUParticles.h"
#include "render/GroundStrips.h"
#include "render/WorldCrosshair.h"
#include "entities/EntityDrawing.h"
#include "entities/PlayerView.h"
#include "terrain/Sky.h"
#include "terrain/TerrainFrame.h"
#include "world/ControlModes.h"
#include "world/TestRoundHook.h"
#include "world/WorldOverlay.h"
#include "render/Lights.h"
#include "render/LensFlares.h"
#include "render/ScreenSpacePasses.h"
#include "render/ParticleRing.h"
#include "engine/EngineLog.h"
#include "render/VisibilityCells.h"
#include "terrain/Water.h"
#include "world/Campaign.h"
#include "world/GameRules.h"
#include "world/GameWorld.h"
#include "world/Robot.h"
#include "world/SceneSmokeHook.h"
#include "world/WorldPicking.h"

#include <algorithm>

#include <cstdio>

// Rebuilt by UpdateViewMatrices every frame as the translation to m_vViewPosition; it is the first
// factor of g_matView.
D3DXMATRIX  g_ViewTranslation;
// A copy of m_vViewPosition taken in the same step that builds g_ViewTranslation, so the two
// always match after UpdateViewMatrices.
D3DXVECTOR3 g_ViewerPosition;

namespace
{
    // UpdateFrameStatistics copies the frame counters once at least this much timer time has
    // passed since the last copy, so with a millisecond timer they read as per-second rates.
    const double kStatisticsIntervalMs = 1000.0;
    // SampleTimingDiagnostics refreshes the displayed timings at most once per this interval;
    // between copies the diagnostics text shows the last snapshot.
    const double kTimingCopyIntervalMs = 250.0;
    // Frame writes its status log line once more than this much timer time has passed since the
    // previous one.
    const double kStatusLineIntervalMs = 2500.0;
    // m_Clock1 goes back to zero as soon as it reaches this value, and any overshoot is dropped
    // rather than carried over.
    const float  kClock1Wrap = 32.0f;
    const double kRadiansPerFrame = 0.01745329251993889;
    // m_Clock3 moves by this step times gv_worldspeed each running frame; at world speed 1 a full
    // swing from -0.3 to 0.3 takes about 182 frames (0.6 / 0.0033).
    const float  kClock3Step = 0.0033f;
    const float  kClock3Limit = 0.3f;
    const double kDegreesToRadians = 3.141592653589 / 180.0;

    // Timer time of the last status log line written by Frame.
    double s_StatusLineTime = 0.0;
    double s_LastTimingCopy = 0.0;
    double s_LastTimingCall = 0.0;
    // The gap between the two SampleTimingDiagnostics calls around the last copy;
    // DrawTimingDiagnostics uses it as the frame's total time.
    double s_LastFrameDuration = 0.0;
    // Snapshot of g_TimingValues taken at the last copy; the diagnostics text reads only this,
    // never the live values.
    double s_DisplayedTiming[kTimingValueCount] = {};

    // True when either headset setting is on and that headset's device is open; the DK2 path and
    // the first-generation path are checked separately.
    bool HeadsetOn()
    {
        return (gv_use_oculus_vr_dk2 >= 1.0f && IsOculusHmdOpen()) ||
               (gv_use_oculus_vr >= 1.0f && IsFirstGenerationHeadsetActive());
    }

    // Eye -1 is the plain single view and 0 upward are headset eyes; without a scene texture
    // nothing is drawn and only the console error is printed.
    void RenderHDRFrameForEye(IDirect3DDevice9* device, int eye)
    {
        if (g_pSceneTexture)
            RenderHDRFrame(device, eye);
        else
            g_Console.Printf("ERROR! Invalid HDR texture render target or Device or HDR effect is NULL!");
    }

    // The passes of the HDR frame that other folders draw, each through its
    // owner's published function. The passes that draw entities into a
    // target of their own stand where the frame's order puts them: the early
    // depth pass before SSAO, the water reflection with the projective
    // textures, the terrain's self-shadow map and the near shadow map inside
    // the terrain frame, the interior-light shadow maps and the interior pass
    // after the humans; the environment map follows the present. The GPU
    // particles draw the entities' heights into their own collision texture
    // before each step.
    void RenderGPUParticlesPass() { RenderGPUParticles(&g_Engine, 0, 0); }
    // The wrappers below turn calls that need arguments into the argument-less functions that the
    // g_HDRFramePasses table holds.
    void RenderDeferredParticlesPass() { RenderDeferredParticles(&g_Engine); }
    void RenderWaterReflectionPass() { GenerateWaterReflectionTexture(); }
    void RenderNonHumanEntitiesPass() { RenderAllGPUEntities(false, false, false, -1, false, false, false); }
    // The humans, then the crowds of the instanced human slots that hold a
    // model. Every update advances the slot's clock, so only the first set's
    // update hands it the frame's time.
    void RenderHumanEntitiesPass()
    {
        // The flags are all off and the light index is -1, so this is the ordinary colour pass of
        // the humans.
        RenderAllGPUHumans(false, false, false, -1, false, false);
        for (int32_t slot = 0; slot < kMaxAnimatedHumans; ++slot)
        {
            // Slots without an animation buffer hold no model and are skipped whole, with none of
            // their sets updated.
            if (!g_AnimatedHumans[slot].m_pAnimationBuffer)
                continue;
            for (int32_t set = 0; set < AnimatedHumanSlot::kInstanceSets; ++set)
            {
                UpdateInstancedAnimationBuffer(slot, set, set == 0 ? static_cast<float>(g_FrameStep) : 0.0f);
                RenderInstancedAnimatedHumans(slot, set, false);
            }
        }
    }
    void RenderRobotsPass() { RenderRobots(&g_Engine); }
    void RenderMainMenuScenePass() { RenderMainMenuScene(&g_Engine); }
    void UpdateImpostersPass() { UpdateImposters(&g_Engine.m_ImposterSystem, 0); }

    // Called by Render every frame before RenderScene, so the table always holds these functions
    // when the HDR frame runs; reassigning the same entries is harmless. The landscape and world
    // sprite installers fill their own slots after these.
    void InstallHDRFramePasses()
    {
        g_HDRFramePasses[HDR_PASS_NON_HUMAN_ENTITIES] = RenderNonHumanEntitiesPass;
        g_HDRFramePasses[HDR_PASS_HUMAN_ENTITIES] = RenderHumanEntitiesPass;
        g_HDRFramePasses[HDR_PASS_GPU_PARTICLES] = RenderGPUParticlesPass;
        g_HDRFramePasses[HDR_PASS_PARALLAX_DECALS] = RenderParallaxDecals;
        g_HDRFramePasses[HDR_PASS_DEFERRED_PARTICLES] = RenderDeferredParticlesPass;
        g_HDRFramePasses[HDR_PASS_WORLD_OVERLAY] = RenderWorldOverlay;
        g_HDRFramePasses[HDR_PASS_CROSSHAIR] = RenderWorldCrosshair;
        g_HDRFramePasses[HDR_PASS_MAIN_MENU_SCENE] = RenderMainMenuScenePass;
        g_HDRFramePasses[HDR_PASS_ROBOTS] = RenderRobotsPass;
        g_HDRFramePasses[HDR_PASS_CHARACTERS] = RenderCharacterPassForFrame;
        g_HDRFramePasses[HDR_PASS_EARLY_Z] = EarlyZPassPostProcessing;
        g_HDRFramePasses[HDR_PASS_SSAO] = RenderSSAO;
        g_HDRFramePasses[HDR_PASS_WATER_REFLECTION] = RenderWaterReflectionPass;
        g_HDRFramePasses[HDR_PASS_TERRAIN] = RenderTerrainWorldStep;
        g_HDRFramePasses[HDR_PASS_INTERIOR_LIGHTING] = RenderInteriorLighting;
        g_HDRFramePasses[HDR_PASS_LENS_FLARES] = RenderLensFlares;
        g_HDRFramePasses[HDR_PASS_IMPOSTER_UPDATE] = UpdateImpostersPass;
        g_HDRFramePasses[HDR_PASS_PROJECTIVE_TEXTURES] = RenderProjectedTexturesPass;
        InstallLandscapeFramePasses();
        InstallWorldSpritePasses();
    }

    // Looks up the named group's index in the engine's render groups; an index outside 0 to
    // m_RenderGroupCount - 1, such as -1, gives back a default-constructed group.
    SkyDomeGroup SkyGroup(CGameEngine& engine, int named)
    {
        SkyDomeGroup group;
        int index = engine.m_NamedRenderGroups[named];
        if (index < 0 || index >= engine.m_RenderGroupCount)
            return group;
        const RenderGroup& source = engine.m_RenderGroups[index];
        group.texture = source.m_pTexture;
        // The vertex buffer is taken from the slot that g_RenderGroupBufferSlot currently selects,
        // not from a fixed one.
        group.vertices = source.m_pVertexBuffers[g_RenderGroupBufferSlot];
        group.vertexCount = source.m_NumVertices;
        return group;
    }

    // The GUI's picture of the crosshair the settings choose; null until the
    // GUI has loaded its pictures.
    IDirect3DBaseTexture9* ChosenCrosshairTexture(CGameEngine& engine)
    {
        // A cursor type outside the range is pulled to the nearest end, so a negative setting
        // picks the first crosshair picture and a too-large one the last.
        const int type = std::clamp(engine.m_GameSettings.m_CursorType, 0, kGUICrosshairTextures - 1);
        return engine.m_GUI.textures[kGUITextureCrosshair1 + type];
    }

    // The crosshair's inputs: the soldier's aim, the world point that the
    // GUI's mouse pass picked, the chosen picture, and the robots' sprite
    // effect, taken afresh every frame because a device reset or the console's
    // shader reload makes the effect anew.
    void FillCrosshairInputs(CGameEngine& engine, HDRFrameInputs& in)
    {
        in.aiming = g_PlayerView.m_bAiming;
        in.pickedPoint = g_CursorPick.m_vPoint;
        in.crosshairTexture = ChosenCrosshairTexture(engine);
        // The robots' effect and vertex declaration are shared with the HDR sprite drawing through
        // g_HDRSpriteEffect, written here rather than kept.
        g_HDRSpriteEffect.effect = pRobotsEffect;
        g_HDRSpriteEffect.declaration = g_pRobotVertexDeclaration;
    }
}

// What the HDR frame and the sky dome read of the game this frame.
void FillHDRFrameInputs(CGameEngine& engine)
{
    // Both input blocks are globals written in place each frame; nothing is returned.
    HDRFrameInputs& in = g_HDRFrameInputs;
    in.mainMenu = engine.m_GUI.menuScreen != 0;
    in.roundOver = g_GameOverFlag != 0;
    in.paused = engine.m_Paused;
    in.guiOpenWindows = engine.m_GUI.openCount;
    in.indoorLevel = g_Sky.m_IsIndoorLevel;
    // headset is true for either headset kind, while headsetDK2 below is true only for the DK2
    // path.
    in.headset = HeadsetOn();
    in.headsetDK2 = gv_use_oculus_vr_dk2 >= 1.0f && IsOculusHmdOpen();
    in.controlledEntity = g_pControlledEntity != nullptr;
    in.zoomed = g_ZoomFlag != 0;
    FillCrosshairInputs(engine, in);
    in.armyBuilder = g_bArmyBuilderShown != 0;
    // The main menu's final pass fades with the robots' scene and lays its
    // scan lines in from the moment the menu restarted their clocks.
    in.mainMenuFade = static_cast<float>(g_MainMenuFade);
    // Only the start time of the first menu robot clock is handed on.
    in.mainMenuStartTime = g_MenuRobotAnimationStart[0];
    in.sunPosition = g_Sky.m_SunPosition;
    SkyDomeInputs& sky = g_SkyDomeInputs;
    const SkyLighting& light = g_Sky.m_Lighting;
    // The sky's colours are copied channel by channel into four-component vectors for the sky
    // dome.
    sky.skyColor = D3DXVECTOR4(light.sky.r, light.sky.g, light.sky.b, light.sky.a);
    // The dynamic sky colour starts equal to the plain sky colour; nothing in this function makes
    // them differ.
    sky.dynamicSkyColor = sky.skyColor;
    sky.fogColor = D3DXVECTOR4(light.fog.r, light.fog.g, light.fog.b, light.fog.a);
    sky.cloudColor = D3DXVECTOR4(light.cloud.r, light.cloud.g, light.cloud.b, light.cloud.a);
    sky.sunPosition = g_Sky.m_SunPosition;
    sky.daySkyFade = g_Sky.m_World.daySkyFade;
    sky.rain = g_Sky.m_World.rainAmount;
    sky.snow = g_Sky.m_World.snowAmount;
    sky.puddles = g_Sky.m_World.weatherType5Amount;
    sky.environment = g_Sky.m_EnvironmentSetting;
    sky.dynamicSky = g_Sky.m_DynamicTimeOfDay;
    sky.controlledEntity = in.controlledEntity;
    // Each sky layer comes from its named render group; a group missing this frame leaves that
    // layer default.
    sky.dome = SkyGroup(engine, kGroupSky);
    sky.cloudScrolling = SkyGroup(engine, kGroupScrollingClouds);
    sky.rainScrolling = SkyGroup(engine, kGroupRainSheet);
    sky.background = SkyGroup(engine, kGroupWorldBorder);
    FillLandscapeRenderInputs(engine);
}

namespace
{
    // The rectangle has zero size at (x, y) and DT_NOCLIP is passed, so the text starts at that
    // corner and runs unclipped in opaque white.
    void DrawTimingBlock(ID3DXFont* font, float x, float y, const char* text)
    {
        RECT area = { static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(x),
                      static_cast<int32_t>(y) };
        font->DrawText(nullptr, text, -1, &area, DT_NOCLIP, 0xFFFFFFFF);
    }
}

namespace
{
    // One frame pass that draws entities into its own target: its name for
    // the log, the flags it hands both routines, and whether it draws the
    // humans too (the terrain's self-shadow map and the particles' height
    // texture draw only the other entities).
    struct EntityFramePassRow
    {
        // Used only in log and console lines about this pass.
        const char*     name;
        EntityPassFlags flags;
        // When false, only RenderAllGPUEntities runs for the pass.
        bool            humans;
    };

    // Builds the flag set positionally; the argument order matches the order the draw routines
    // take the flags in.
    EntityPassFlags Flags(bool shadow, bool earlyDepth, bool reflection, bool interiorPass, bool cubeMap,
                          bool heightTexture)
    {
        EntityPassFlags flags;
        flags.shadow = shadow;
        flags.earlyDepth = earlyDepth;
        flags.reflection = reflection;
        flags.interiorPass = interiorPass;
        flags.cubeMap = cubeMap;
        flags.heightTexture = heightTexture;
        return flags;
    }

    // Rows are read by pass number, so their order has to follow the ENTITY_PASS_ numbering; only
    // the particle height row sets heightTexture, and it draws no humans.
    const EntityFramePassRow kEntityFramePasses[ENTITY_PASS_COUNT] = {
        { "near shadow map", Flags(true, false, false, false, false, false), true },
        { "early depth", Flags(false, true, false, false, false, false), true },
        { "water reflection", Flags(false, false, true, false, false, false), true },
        { "environment map", Flags(false, false, false, false, true, false), true },
        { "interior-light shadow maps", Flags(true, false, false, true, false, false), true },
        { "interior lights", Flags(false, false, false, true, false, false), true },
        { "particle height", Flags(false, false, false, false, false, true), false },
        { "terrain self-shadow", Flags(true, false, false, false, false, false), false },
    };

    // The interior-light shadow maps hand the light's index; only the first
    // ten lights of the table can have one.
    const int kMaxShadowedInteriorLights = 10;

    // One entry per pass so a missing target is logged only once per pass for the whole run, not
    // every frame.
    bool s_EntityPassTargetReported[ENTITY_PASS_COUNT] = {};
    // Set only while the terrain self-shadow row is drawing; EntityPassDrawsTerrainSelfShadow
    // reads it.
    bool s_DrawingTerrainSelfShadow = false;

    // Light is -1 for every pass except the interior-light shadow maps; the height texture flag
    // goes only to the non-human entities.
    void DrawEntityFramePass(const EntityFramePassRow& row, int32_t light)
    {
        const EntityPassFlags& f = row.flags;
        RenderAllGPUEntities(f.shadow, f.earlyDepth, f.reflection, light, f.interiorPass, f.cubeMap,
                             f.heightTexture);
        if (row.humans)
            RenderAllGPUHumans(f.shadow, f.earlyDepth, f.reflection, light, f.interiorPass, f.cubeMap);
    }

    // Every pass but the interior shadows draws once; that pass draws once for each light that
    // qualifies.
    void DrawEntityFramePassRow(int32_t pass)
    {
        const EntityFramePassRow& row = kEntityFramePasses[pass];
        if (pass != ENTITY_PASS_INTERIOR_SHADOWS)
        {
            DrawEntityFramePass(row, -1);
            return;
        }
        // With g_LightCount at 14, only lights 0 to 9 are looked at, and of those only the active
        // ones that cast a shadow are drawn.
        for (int32_t light = 0; light < g_LightCount && light < kMaxShadowedInteriorLights; ++light)
            if (g_LightRecords[light].active && g_LightRecords[light].castsShadow)
                DrawEntityFramePass(row, light);
    }

    // The target a frame pass draws into, with a reference the caller
    // releases; null while the frame has none. Only the water's reflection
    // target is found here; the near shadow map, the early depth target, the
    // interior lights' passes, the particles' height texture and the
    // terrain's self-shadow map bind their own and call
    // RenderEntitiesIntoTarget themselves, and the environment map's faces are
    // bound one by one by RenderToEnvMap.
    IDirect3DSurface9* EntityFramePassTarget(int32_t pass)
    {
        // Only the water reflection pass finds a texture here; every other pass gets null and so
        // is skipped by RenderEntitiesIntoTarget.
        IDirect3DSurface9* surface = nullptr;
        IDirect3DTexture9* texture = pass == ENTITY_PASS_WATER_REFLECTION ? g_WaterTextures[kWaterReflectionTarget]
                                                                          : nullptr;
        // GetSurfaceLevel adds a reference on success, which the caller releases; on failure the
        // surface is forced back to null.
        if (texture && FAILED(texture->GetSurfaceLevel(0, &surface)))
        {
            g_Console.Printf("CGameEngine::[Unable to take the %s target's surface]", kEntityFramePasses[pass].name);
            surface = nullptr;
        }
        return surface;
    }
}

// Checks the pass number, finds its target, draws into it and then drops the reference that
// EntityFramePassTarget took.
void RenderEntitiesForFramePass(int32_t pass)
{
    if (pass < 0 || pass >= ENTITY_PASS_COUNT)
    {
        g_Console.Printf("CGameEngine::[No entity frame pass %d]", pass);
        return;
    }
    IDirect3DSurface9* target = EntityFramePassTarget(pass);
    RenderEntitiesIntoTarget(pass, target);
    if (target)
        target->Release();
}

// Binds the target as render target 0, draws the pass's row and puts back the target that was
// bound before.
void RenderEntitiesIntoTarget(int32_t pass, IDirect3DSurface9* target)
{
    if (pass < 0 || pass >= ENTITY_PASS_COUNT)
    {
        g_Console.Printf("CGameEngine::[No entity frame pass %d]", pass);
        return;
    }
    IDirect3DDevice9* device = g_Engine.m_D3D.m_pDevice;
    // A missing target or device skips the drawing and logs the first time only, through the
    // per-pass report flag.
    if (!target || !device)
    {
        if (!s_EntityPassTargetReported[pass])
            WriteLogLine("CGameEngine::[No %s target yet: its entities are not drawn]", kEntityFramePasses[pass].name);
        s_EntityPassTargetReported[pass] = true;
        return;
    }
    IDirect3DSurface9* saved = nullptr;
    // If reading the current target works but binding the new one fails, the reference just taken
    // on the old target is released before leaving.
    if (FAILED(device->GetRenderTarget(0, &saved)) || FAILED(device->SetRenderTarget(0, target)))
    {
        g_Console.Printf("CGameEngine::[Unable to bind the %s target; its entities are not drawn]",
                         kEntityFramePasses[pass].name);
        if (saved)
            saved->Release();
        return;
    }
    // The flag is true only during the draw of the self-shadow row and is cleared right after, so
    // any other time it reads false.
    s_DrawingTerrainSelfShadow = pass == ENTITY_PASS_TERRAIN_SELF_SHADOW;
    DrawEntityFramePassRow(pass);
    s_DrawingTerrainSelfShadow = false;
    // The old target is restored before its reference from GetRenderTarget is released.
    device->SetRenderTarget(0, saved);
    saved->Release();
}

bool EntityPassDrawsTerrainSelfShadow()
{
    return s_DrawingTerrainSelfShadow;
}

// Gives value as a percentage of reference; for example 4 of 16 gives 25, and a zero reference
// gives 0 instead of dividing by zero.
double TimingShare(double value, double reference)
{
    return reference != 0.0 ? value / reference * 100.0 : 0.0;
}

// Statistics and input run every frame; when the engine is not running the frame ends after input,
// so nothing renders and the timing values are not updated.
void CGameEngine::Frame()
{
    UpdateFrameStatistics();
    // t0 is taken before the memory refresh and input, so the stored update time covers those and
    // the running subsystems.
    double t0 = GetTimerTime();
    RefreshProcessMemory();
    m_FrameStartTime = GetTimerTime();
    // Counted before the state check, so frames outside the running state still count as updates.
    ++m_UpdatedFrames;
    ProcessInput();
    if (m_EngineState != ENGINE_STATE_RUNNING)
        return;
    UpdateRunningFrame();
    // Stored before Render so the render step's diagnostics see this frame's update time.
    g_TimingValues[kTimeUpdate] = GetTimerTime() - t0;
    Render();
    double now = GetTimerTime();
    if (now - s_StatusLineTime > kStatusLineIntervalMs)
    {
        // The ping field stays 0 until the client keeps a round-trip time.
        WriteLogLine("CGameEngine::[ Status... %d FPS | Ping %dms ]", m_UpdatesPerSecond, 0);
        s_StatusLineTime = now;
    }
}

// Networking, audio and headset status update every running frame; the simulation runs only when
// not paused and not on the main menu.
void CGameEngine::UpdateRunningFrame()
{
    CSteamworks::Update();
    g_Client.m_MasterClient.Update();
    m_XAudio.Update();
    UpdateOculusStatus();
    bool menu = m_GUI.menuScreen != 0;
    if (!m_Paused)
    {
        g_Client.Update();
        m_GUI.UpdateFrame();
        if (!menu)
        {
            CHavok::StepWorld();
            g_GameWorld.Update();
            UpdateCityTraffic();
            UpdateTrafficLights();
            UpdateObjectiveNamesTimer();
            UpdateAllEntities();
            UpdateParticleRing(m_ParticleRing, static_cast<float>(g_FrameStep));
        }
        else
            RunTestRoundHook();   // the whole-program test hooks leave the main menu from here
        // The animation clocks advance whenever the game is not paused, on the main menu as well.
        AdvanceAnimationClocks();
    }
    else
    {
        // While paused in game, interior lights are still generated and every entity still gets
        // its common update, so the scene keeps its state without simulating.
        if (!menu)
            GenerateInteriorLights(false);
        for (CBaseEntity* entity : g_pEntities)
            if (entity)
                entity->UpdateCommon();
    }
    // The view is built after the simulation so it uses this frame's position and angles; the
    // render group reset and city update follow it and use that position.
    UpdateViewMatrices();
    ResetRenderGroups();
    ResetGroundStrips();
    UpdateCityFrame(&g_City, m_vViewPosition);
    m_TextureBank.Update();
    UpdateCellVisibility(this);
}

// Advances the three animation clocks by the frame step and gv_worldspeed; with world speed 0 none
// of them moves.
void CGameEngine::AdvanceAnimationClocks()
{
    // At world speed 1 and a frame step of 2, m_Clock1 reaches 32 after 16 frames and drops to 0;
    // from 31.5 it would jump to 33.5 and also reset to 0.
    m_Clock1 += gv_worldspeed * static_cast<float>(g_FrameStep);
    if (m_Clock1 >= kClock1Wrap)
        m_Clock1 = 0.0f;
    // m_Clock2 only grows; it is never wrapped here.
    m_Clock2 += static_cast<float>(g_FrameStep * kRadiansPerFrame * gv_worldspeed);
    m_Clock3 += (m_Clock3Direction == 0 ? 1.0f : -1.0f) * kClock3Step * gv_worldspeed;
    // m_Clock3 can pass the limit by up to one step before its direction turns; direction 0 counts
    // up and 1 counts down.
    if (m_Clock3 >= kClock3Limit)
        m_Clock3Direction = 1;
    else if (m_Clock3 <= -kClock3Limit)
        m_Clock3Direction = 0;
}

// Draws the scene, GUI and fade inside one device scene, presents it, then renders the environment
// map and records the render time.
void CGameEngine::Render()
{
    IDirect3DDevice9* device = m_D3D.m_pDevice;
    if (!device)
    {
        WriteLogLine("CGameEngine::[***Direct3D Device is corrupt/invalid/NULL!***]");
        return;
    }
    // While the device is lost the frame is skipped whole, with nothing counted or timed.
    if (m_D3D.WaitForLostDevice())
        return;
    double t0 = GetTimerTime();
    StartWorld(0);
    device->BeginScene();
    g_bInScene = 1;
    // The passes and inputs must be in place before RenderScene, since the HDR frame calls through
    // the table and reads those inputs.
    InstallHDRFramePasses();
    EmptySceneSmokePass();
    FillHDRFrameInputs(*this);
    UpdateHDRFrameParams();
    RenderScene();
    if (m_pSprite)
        m_pSprite->Begin(0);
    // Depth of field is on only off the main menu, and only when a GUI window is open or the round
    // is over.
    g_bDepthOfField = !m_GUI.menuScreen && (m_GUI.openCount > 0 || g_GameOverFlag) ? 1 : 0;
    // The GUI is drawn unless gv_freelook or gv_no_gui is exactly 1.
    if (gv_freelook != 1.0f && gv_no_gui != 1.0f)
        RenderGUI();
    DrawFadeOverlay();
    if (m_pSprite)
        m_pSprite->End();
    // A failed present ends the frame, so the frame is not counted, the environment map is not
    // drawn and no timing is sampled.
    if (!PresentFrame())
        return;
    ++m_RenderedFrames;
    RenderToEnvMap(gv_sphere_reflection_test >= 4.0f);
    RenderEntitiesForFramePass(ENTITY_PASS_ENVIRONMENT_MAP);
    g_TimingValues[kTimeRender] = GetTimerTime() - t0;
    // Sampled after kTimeRender is stored so a copy taken now includes this frame's render time.
    SampleTimingDiagnostics();
    if (gv_simulated_render_lag_ms > 0.0f)
        Sleep(static_cast<DWORD>(gv_simulated_render_lag_ms));
}

// Without VR the frame draws once with eye -1; with VR each eye draws with its own matrices and
// the shared state is put back afterwards.
void CGameEngine::RenderScene()
{
    IDirect3DDevice9* device = m_D3D.m_pDevice;
    if (!IsVRActive())
    {
        RenderHDRFrameForEye(device, -1);
        return;
    }
    D3DXMATRIX savedView = g_matView;
    D3DXMATRIX savedProjection = g_matProjection;
    int32_t panelWidth = 0, panelHeight = 0;
    GetViewportSize(&panelWidth, &panelHeight);
    // A display mode index out of range falls back to mode 0, which is then changed for the eyes
    // and restored.
    DisplayMode& mode = g_DisplayModes[m_DisplayModeIndex >= 0 && m_DisplayModeIndex < kMaxDisplayModes
                                           ? m_DisplayModeIndex : 0];
    DisplayMode savedMode = mode;
    // Each eye draws at half the panel width; a 1920 by 1080 panel gives 960 by 1080 per eye.
    mode.width = panelWidth / 2;
    mode.height = panelHeight;
    for (int eye = 0; eye < kNumOculusEyes; ++eye)
    {
        D3DXMATRIX view, projection;
        SetOculusEyeMatrices(eye, &view, &projection, savedView, savedProjection);
        device->SetTransform(D3DTS_VIEW, &view);
        device->SetTransform(D3DTS_PROJECTION, &projection);
        g_matView = view;
        g_matProjection = projection;
        RenderHDRFrameForEye(device, eye);
    }
    mode = savedMode;
    g_matView = savedView;
    g_matProjection = savedProjection;
    device->SetTransform(D3DTS_VIEW, &savedView);
    device->SetTransform(D3DTS_PROJECTION, &savedProjection);
}

bool CGameEngine::PresentFrame()
{
    IDirect3DDevice9* device = m_D3D.m_pDevice;
    // The headset path runs when the DK2 setting lies strictly between 0 and 1, or when it is at
    // least 1 and custom distortion is below 1.
    bool headsetPresents = (gv_use_oculus_vr_dk2 > 0.0f && gv_use_oculus_vr_dk2 < 1.0f) ||
                           (gv_use_oculus_vr_dk2 >= 1.0f && gv_oculus_do_custom_distortion < 1.0f);
    if (headsetPresents)
    {
        device->EndScene();
        g_bInScene = 0;
        // Without a headset that takes it, the frame still reaches the screen.
        if (RenderFrameOculus())
            return true;
    }
    else
    {
        device->EndScene();
        g_bInScene = 0;
    }
    // The host window is stored as an integer and turned back into a window handle for Present.
    HWND host = reinterpret_cast<HWND>(static_cast<uintptr_t>(g_HostWindow));
    HRESULT hr = device->Present(nullptr, nullptr, host, nullptr);
    // A lost device starts a reset and the frame still counts as presented; any other failure
    // returns false.
    if (hr == D3DERR_DEVICELOST)
    {
        m_Console.Printf("Performing Lost D3DDevice Reset...");
        m_D3D.ResetDevice(false);
    }
    else if (FAILED(hr))
    {
        m_Console.Printf("ERROR! FAILED D3DDEVICE->Present()! (not D3DERR_DEVICELOST)!");
        return false;
    }
    return true;
}

void CGameEngine::UpdateFrameStatistics()
{
    // The total adds the vertex counts of the render groups to the two triangle counters as they
    // are, every frame.
    m_TriangleTotal = m_TriangleCounters[0] + m_TriangleCounters[1];
    for (int i = 0; i < m_RenderGroupCount && i < kMaxRenderGroups; ++i)
        m_TriangleTotal += static_cast<int32_t>(m_RenderGroups[i].m_NumVertices);
    double now = GetTimerTime();
    // Inside the interval only the triangle total is refreshed; counters and rates stay as they
    // were.
    if (now - m_LastStatisticsTime < kStatisticsIntervalMs)
        return;
    m_RendersPerSecond = m_RenderedFrames;
    m_UpdatesPerSecond = m_UpdatedFrames;
    m_RenderedFrames = 0;
    m_UpdatedFrames = 0;
    m_LastStatisticsTime = now;
    // The first sample seeds the average; after that it moves a tenth of the way, so 60 and a new
    // 50 give 59 (5 + 54).
    if (m_SmoothedRendersPerSecond == 0)
        m_SmoothedRendersPerSecond = m_RendersPerSecond;
    m_SmoothedRendersPerSecond = static_cast<int32_t>(m_RendersPerSecond * 0.1 + m_SmoothedRendersPerSecond * 0.9);
}

// Copies the live timings into the displayed set once per copy interval and records the gap since
// the previous call as the frame's duration.
void CGameEngine::SampleTimingDiagnostics()
{
    double now = GetTimerTime();
    if (now - s_LastTimingCopy > kTimingCopyIntervalMs)
    {
        s_LastTimingCopy = now;
        s_LastFrameDuration = now - s_LastTimingCall;
        // A zero gap is replaced by a tiny one so the total shown is never exactly zero.
        if (s_LastFrameDuration == 0.0)
            s_LastFrameDuration = 0.00001;
        for (int i = 0; i < kTimingValueCount; ++i)
            s_DisplayedTiming[i] = g_TimingValues[i];
    }
    // Updated on every call, so the copied duration is the single gap before the copy, not an
    // average.
    s_LastTimingCall = now;
}

void CGameEngine::DrawTimingDiagnostics(float x, float y)
{
    ID3DXFont* font = m_D3D.m_pFont ? m_D3D.m_pFont->m_pFont : nullptr;
    if (!font)
        return;
    const double* t = s_DisplayedTiming;
    double total = s_LastFrameDuration;
    double render = t[kTimeRender];
    // Whatever part of the total is not render or update time counts as system time, held at zero
    // if the two exceed the total.
    double rest = total - render - t[kTimeUpdate];
    rest = rest < 0.0 ? 0.0 : rest;
    char text[512];
    DrawTimingBlock(font, x, y, "Engine Timing Diagnostics\n"
                                "------------------------------------------------------------------------");
    snprintf(text, sizeof(text),
             "Engine Render Time %0.3fms (%0.3f%%)\nEngine Update Time %0.3fms (%0.3f%%)\n"
             "Operating System & Misc Time %0.4fms (%0.3f%%)\nTOTAL = %0.3fms",
             render, TimingShare(render, total), t[kTimeUpdate], TimingShare(t[kTimeUpdate], total), rest,
             TimingShare(rest, total), total);
    // The blocks are 26 units apart; the pairs below show their percentages against the render
    // time, not the frame total.
    DrawTimingBlock(font, x, y + 26.0f, text);
    struct Pair { const char* format; int first; int second; float offset; };
    const Pair kPairs[] = {
        { "GUI Render Time %0.3fms (%0.2f%%)\nPost-Process Render Time %0.3fms (%0.2f%%)", kTimeGUIRender,
          kTimePostProcessRender, 78.0f },
        { "Ground/Sky Render Time %0.3fms (%0.2f%%)\nWater Render Time %0.3fms (%0.2f%%)", kTimeGroundSkyRender,
          kTimeWaterRender, 104.0f },
        { "Post-Process Gen Time %0.3fms (%0.2f%%)\nLighting&Shadowing Gen Time %0.3fms (%0.2f%%)",
          kTimePostProcessGen, kTimeLightingShadowGen, 130.0f },
        { "Imposter Render Time %0.3fms (%0.2f%%)\nParticle Render Time %0.3fms (%0.2f%%)", kTimeImposterRender,
          kTimeParticleRender, 156.0f },
        { "Robot Render Time %0.3fms (%0.2f%%)\nObject/Prop Render Time %0.3fms (%0.2f%%)", kTimeRobotRender,
          kTimeObjectPropRender, 182.0f },
    };
    for (const Pair& pair : kPairs)
    {
        snprintf(text, sizeof(text), pair.format, t[pair.first], TimingShare(t[pair.first], render), t[pair.second],
                 TimingShare(t[pair.second], render));
        DrawTimingBlock(font, x, y + pair.offset, text);
    }
}

// Builds the view from the engine's angles and position, with headset orientation added when a
// headset is on, and hands it to the device.
void CGameEngine::UpdateViewMatrices()
{
    m_D3D.SetupProjection();
    IDirect3DDevice9* device = m_D3D.m_pDevice;
    float pitch = m_vViewAngles.x, yaw = m_vViewAngles.y, roll = m_vViewAngles.z;
    // Head orientation index 0 adds to yaw and 1 to pitch, while index 2 is subtracted from roll.
    if (HeadsetOn())
    {
        pitch += g_HeadOrientation[1];
        roll -= g_HeadOrientation[2];
        yaw += g_HeadOrientation[0];
    }
    D3DXMATRIX rotationX, rotationZ, rotationY;
    D3DXMatrixRotationX(&rotationX, static_cast<float>(pitch * kDegreesToRadians));
    D3DXMatrixRotationZ(&rotationZ, static_cast<float>(roll * kDegreesToRadians));
    D3DXMatrixRotationY(&rotationY, static_cast<float>(yaw * kDegreesToRadians));
    D3DXMatrixTranslation(&g_ViewTranslation, m_vViewPosition.x, m_vViewPosition.y, m_vViewPosition.z);
    g_ViewerPosition = m_vViewPosition;
    // Each step multiplies the view from the left, as the device's
    // MultiplyTransform does: the translation acts first, the pitch last.
    g_matView = g_ViewTranslation * rotationY * rotationZ * rotationX;
    // Without a device the globals still hold the new view, but g_matProjection is not refreshed.
    if (!device)
        return;
    // Reading the view back after setting it keeps g_matView equal to what the device holds, and
    // the projection that SetupProjection set is read back the same way.
    device->SetTransform(D3DTS_VIEW, &g_matView);
    device->GetTransform(D3DTS_VIEW, &g_matView);
    device->GetTransform(D3DTS_PROJECTION, &g_matProjection);
}
