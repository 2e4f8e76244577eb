// The program's answers to what the entity drawing passes read of the frame,
// and the frame's character pass: the scene record of the character render
// pass filled from the same state before the pass runs.
#include "entities/EntityDrawing.h"
#include "entities/EntityHud.h"
#include "models/CharacterRenderPass.h"
#include "models/MS3DAnimatedModel.h"

#include "engine/D3DFont.h"
#include "engine/ConsoleVariables.h"
#include "engine/Direct3D.h"
#include "engine/EngineTimer.h"
#include "engine/Oculus.h"
#include "engine/GameEngine.h"
#include "entities/EntityCombatServices.h"
#include "entities/PlayerView.h"
#include "models/TextureBank.h"
#include "render/Camera.h"
#include "render/HDRFrame.h"
#include "render/HDRFrameHooks.h"
#include "render/Lights.h"
#include "render/ParticleRing.h"
#include "render/ProjectiveTextures.h"
#include "render/VisibilityCells.h"
#include "terrain/Sky.h"
#include "terrain/TerrainShadowMap.h"
#include "ui/GUI.h"
#include "ui/HelpPopups.h"
#include "ui/Scoreboard.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/D3DXMath.h"
#include "world/ControlModes.h"

#include <cmath>

namespace
{
    const double kCausticsFrameMs = 33.0;

    IDirect3DTexture9* CurrentCaustics(double now)
    {
        const int frame = static_cast<int>(now / kCausticsFrameMs) % kCausticsTextures;
        return g_Engine.m_pCausticsTextures[frame < 0 ? 0 : frame];
    }

    D3DXVECTOR3 SunDirection()
    {
        const D3DXVECTOR3& sun = g_Sky.m_SunPosition;   // the sun lies in its negated direction
        const float length = std::sqrt(sun.x * sun.x + sun.y * sun.y + sun.z * sun.z);
        return length > 0.0f ? D3DXVECTOR3(sun.x / length, sun.y / length, sun.z / length)
                             : D3DXVECTOR3(0.0f, -1.0f, 0.0f);
    }

    void ReadEntityScene(EntityPassScene* s)
    {
        const double now = GetTimerTime();
        s->cameraPosition = g_ViewerPosition;
        s->view = g_matView;
        s->projection = g_matProjection;
        s->underWater = g_bCameraUnderwater != 0;
        s->ambient = g_Sky.m_Lighting.ambient;
        s->specularColour = D3DXVECTOR4(g_Sky.m_Lighting.specular.r, g_Sky.m_Lighting.specular.g,
                                        g_Sky.m_Lighting.specular.b, g_Sky.m_Lighting.specular.a);
        s->fogCutoff = g_Sky.m_Lighting.fogDistance;
        s->snowBlend = g_Sky.m_World.snowAmount;
        s->sunDirection = SunDirection();
        s->hourOfDay = static_cast<float>(g_Sky.m_World.hour);
        s->daylight = g_Sky.m_World.daySkyFade;
        s->timeMs = now;
        s->paused = g_Engine.m_Paused;
        s->indoorLevel = g_Sky.m_IsIndoorLevel;
        s->firstPersonCamera = g_bFirstPersonCamera != 0;
        s->cinematicCamera = g_bCinematicCamera != 0;
        s->aiming = g_HDRFrameInputs.aiming;
        s->scope = g_ZoomFlag != 0;
        s->controlled = g_pControlledEntity;
        s->defaultTexture = g_Engine.m_TextureBank.m_pDefaultTexture;
        s->caustics = CurrentCaustics(now);
        s->microDetail = g_Engine.m_pEngineTextures[kTexMicroDetail];
        s->cubeMap = g_Engine.m_pEnvironmentCubeMap;
        // The near shadow map and the sun's view it was drawn with: the
        // entities cast into it with that view and read it with the same.
        s->nearShadow = g_pNearShadowMap;
        s->sunShadowViewProjection = g_NearLightViewProjection;
        s->terrainSelfShadow = EntityPassDrawsTerrainSelfShadow();
        s->fogOfWar = g_Engine.m_pProjectedLightingTexture;
    }
}

constexpr EntityDrawingServices kGameEntityDrawingServices = { &ReadEntityScene };
constinit EntityDrawingServices g_EntityDrawingServices = kGameEntityDrawingServices;

// The HUD draws with the GUI's fonts and the engine's sprite; boxes and
// panels are the one-texel reference texture stretched and tinted, icons the
// cells of the HUD's icon sheet, tinted.
namespace
{
    const float kIconCell = 64.0f;
    const int   kIconSheetCells = 8;

    CD3DFont* HudFont(int32_t font)
    {
        return font == HUD_FONT_SECOND ? g_Engine.m_GUI.textFont : g_Engine.m_GUI.hudFont;
    }

    void HudDrawText(int32_t font, float x, float y, D3DCOLOR colour, const char* text)
    {
        if (CD3DFont* f = HudFont(font))
            f->DrawText(x, y, colour, text);
    }

    void HudTextExtent(int32_t font, const char* text, int* width, int* height)
    {
        if (CD3DFont* f = HudFont(font))
            f->GetTextExtent(text, width, height);
    }

    void HudDrawSprite(int32_t /*sprite*/, float x, float y, float width, float height, D3DCOLOR colour)
    {
        const D3DXVECTOR2 scale(width, height), position(x, y);
        g_Engine.DrawSprite(&scale, g_pReferenceTexture, nullptr, nullptr, 0.0f, &position, colour);
    }

    // A cell of the icon sheet at `scale`; inset, without the cell's outer
    // ring of texels. Without the sheet, a tinted square of the cell's size.
    void HudDrawIcon(int32_t cell, float x, float y, float scale, D3DCOLOR colour, bool inset)
    {
        const float size = kIconCell * scale - (inset ? 2.0f : 0.0f);
        if (g_pHudIconSheet == nullptr || cell < 0 || cell >= kIconSheetCells)
            return HudDrawSprite(HUD_SPRITE_SOLID, x, y, size, size, colour);
        const int32_t side = static_cast<int32_t>(kIconCell), left = cell * side, edge = inset ? 1 : 0;
        const RECT source = { left + edge, edge, left + side - edge, side - edge };
        const D3DXVECTOR2 scaling(scale, scale), position(x, y);
        g_Engine.DrawSprite(&scaling, g_pHudIconSheet, &source, nullptr, 0.0f, &position, colour);
    }

    bool HudProject(const D3DXVECTOR3& world, D3DXVECTOR3* screen)
    {
        IDirect3DDevice9* device = g_pD3DDevice;
        if (!device)
            return false;
        D3DVIEWPORT9 viewport = {};
        device->GetViewport(&viewport);
        const D3DXMATRIX identity = IdentityMatrix();
        D3DXVec3Project(screen, &world, &viewport, &g_matProjection, &g_matView, &identity);
        return screen->x >= viewport.X && screen->x < viewport.X + viewport.Width && screen->y >= viewport.Y &&
               screen->y < viewport.Y + viewport.Height && screen->z >= 0.0f && screen->z <= 1.0f;
    }

    bool HudInFront(const D3DXVECTOR3& p)
    {
        const D3DXPLANE& plane = g_Engine.m_ViewPlane;
        return plane.a * -p.x + plane.b * -p.y + plane.c * -p.z + plane.d < 0.0f;
    }

    void HudScreenSize(float* width, float* height)
    {
        *width = static_cast<float>(g_Engine.m_D3D.m_ViewportWidth);
        *height = static_cast<float>(g_Engine.m_D3D.m_ViewportHeight);
    }

    float       HudCameraYaw() { return g_Engine.m_vViewAngles.y; }
    D3DXVECTOR3 HudCameraPosition() { return g_ViewerPosition; }
    bool        HudHidden() { return g_EntityCombatServices.m_pfnIsHUDHidden(); }
    bool        HudHeadset() { return IsVRActive(); }
    bool        HudScoreboard() { return g_bShowScoreboard != 0; }
    int32_t     HudPulse() { return static_cast<int32_t>(GetTimerTime() / 40.0) % 32; }
    void        HudHelpPopups(uint8_t pass) { UpdateHelpPopups(&g_Engine, pass); }
}

constexpr HudDrawingServices kGameHudDrawingServices = {
    &HudDrawText, &HudTextExtent, &HudDrawSprite, &HudDrawIcon, &HudProject, &HudInFront, &HudScreenSize,
    &HudCameraYaw, &HudCameraPosition, &HudHidden, &HudHeadset, &HudScoreboard, &HudPulse, &HudHelpPopups,
};
constinit HudDrawingServices g_HudDrawingServices = kGameHudDrawingServices;

// The character render pass of the frame: its scene from the entity passes'
// scene and the interior light table, then the pass.
void RenderCharacterPassForFrame()
{
    EntityPassScene entity;
    ReadEntityScene(&entity);
    CharacterPassScene& s = g_CharacterPassScene;
    s.m_bUnderWater = entity.underWater ? 1 : 0;
    s.m_bInsideBuilding = g_ViewerCell >= 0 ? 1 : 0;
    s.m_bWarRoom = g_HDRFrameInputs.warRoom ? 1 : 0;
    s.m_bInteriorRendering = entity.indoorLevel ? 1 : 0;
    s.m_View = entity.view;
    s.m_Projection = entity.projection;
    s.m_vCameraPosition = entity.cameraPosition;
    s.m_vSunDirection = entity.sunDirection;
    s.m_fSunFactor = entity.daylight;
    s.m_pReferenceTexture = entity.defaultTexture;
    s.m_pTerrainShadowTexture = entity.terrainShadow;
    s.m_pNearShadowTexture = entity.nearShadow;
    s.m_pCubeMap = entity.cubeMap;
    for (int i = 0; i < kMaxInteriorLights && i < kMaxLights; ++i)
    {
        const LightRecord& light = g_LightRecords[i];
        CharacterPassLight& to = s.m_Lights[i];
        to.m_bActive = i < g_LightCount && light.active ? 1 : 0;
        to.m_Owner = light.entity;
        to.m_vPosition = light.position;
        to.m_Orientation = light.matrix;
        to.m_bLightShaft = light.flareFlag;
    }
    RenderGPUCharacters();
}

// The instanced crowd humans read the same camera as the entity passes; a
// shot sounds through the sound engine and leaves a spark in the particle
// ring. The scene has no transient lights yet, so a shot lights nothing.
namespace
{
    const D3DXVECTOR3 kShotSparkColour(1.0f, 0.25f, 0.2f);
    const float       kShotSparkDecay = 0.9f;

    void ReadAnimatedHumanScene(AnimatedHumanScene* s)
    {
        EntityPassScene entity;
        ReadEntityScene(&entity);
        s->view = entity.view;
        s->projection = entity.projection;
        s->shadowViewProjection = entity.sunShadowViewProjection;
        s->cameraPosition = entity.cameraPosition;
        s->colourMap = entity.defaultTexture;
        s->fogOfWar = entity.fogOfWar;
        s->lowShaderQuality = gv_o_shader_quality == 0.0f;
        s->humansEnabled = gv_o_humans != 0.0f;
    }

    void PlayShotCue(const char* cue, const D3DXVECTOR3& position) { g_Engine.m_XAudio.Play3DCue(cue, &position); }

    void AddShotSpark(const D3DXVECTOR3& p)
    {
        AddParticleRingEntry(g_ParticleRing, p.x, p.y, p.z, kShotSparkColour.x, kShotSparkColour.y,
                             kShotSparkColour.z, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, kShotSparkDecay, 0, 0.0f,
                             RingFollow{});
    }
}

constexpr AnimatedHumanServices kGameAnimatedHumanServices = { &ReadAnimatedHumanScene, &PlayShotCue, &AddShotSpark,
                                                               nullptr };
[[maybe_unused]] const bool g_AnimatedHumanServicesFilled =
    (g_AnimatedHumanServices = kGameAnimatedHumanServices, true);
