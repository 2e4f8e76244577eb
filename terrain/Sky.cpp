/*
 * Loads the sky's images into the engine's render groups, turns the ramp images into lighting
 * colours, places the dome each frame, drifts two cloud layers and times lightning flashes.
 * SetWeatherCondition applies a preset: the environment preset, then the indoor preset over it,
 * then the dynamic sky when time of day runs and start-up is done. LoadSkyColorRamps fills
 * g_SkyColorRamps once, and UpdateSkyLightingColors reads those tables into m_Lighting.
 * AddSkyDomeToRenderGroups is the per-frame path: strip column, fixed meshes, sun, clouds, then
 * lightning. Every method reads m_World, so the caller fills it before each call.
 */
#include "terrain/Sky.h"
#include "terrain/SkyClock.h"
#include "engine/ConsoleVariables.h"
#include "engine/EngineTimer.h"
#include "engine/EngineCore.h"
#include "models/VX_Model.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/D3DXMath.h"
#include "platform/system/Random.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

CSky g_Sky;
SkyColorRamps g_SkyColorRamps;

namespace
{
    const D3DCOLOR kSkyColourKey = 0xFFFF00FF;    // opaque magenta
    const char* const kNightClouds = "data\\textures\\environment\\Night_Clouds.tga";
    const char* const kIndoorClouds = "data\\textures\\environment\\Indoor_Clouds.tga";
    const char* const kDynamicSky = "data\\textures\\environment\\sky_Dynamic.tga";
    // The clock SetWeatherCondition writes back into m_World when dynamic time of day is off.
    const int kHeldHour = 16;
    const int kHeldMinute = 15;

    const float kSunDistance = -125.0f;
    const float kSunLightDistance = -20025.0f;
    // Caps one frame's drift so a long stall turns the clouds at most 1000 ms x 0.01 = 10 degrees.
    const double kMaxDriftStep = 1000.0;          // ms
    const float kDriftRate = 0.01f;               // degrees per ms
    const double kFlashInterval = 1250.0;         // ms at world speed 1
    const double kFlashFade = 500.0;
    const int kFlashVariants = 12;

    // The dome's mesh groups.
    const int kMeshSkyStrip = 0, kMeshStormClouds = 2, kMeshSkyDome = 6, kMeshWorldBorder = 7;
    const int kMeshDriftingClouds = 8, kMeshScrollingClouds = 9, kMeshPlaceholder = 10;

    float DegreesToRadians(float degrees) { return degrees * 3.14159265358979f / 180.0f; }

    D3DXMATRIX TurnAboutVertical(float degrees)
    {
        D3DXMATRIX matrix = IdentityMatrix();
        SetMatrixRotationXYZ(&matrix, 0.0f, DegreesToRadians(degrees), 0.0f);
        return matrix;
    }

    // Writes u into all three S coordinates of each triangle in the strip mesh group, so the whole
    // strip samples one image column; indices outside the model's triangle array are skipped.
    void WriteDayFraction(CModel* model, float u)
    {
        const ModelGroup& group = model->m_pGroups[kMeshSkyStrip];
        for (int i = 0; i < group.m_NumTriangles; ++i)
        {
            const int32_t index = group.m_pTriangleIndices[i];
            if (index < 0 || index >= model->m_NumTriangles)
                continue;
            ModelTriangle& triangle = model->m_pTriangles[index];
            triangle.m_S[0] = triangle.m_S[1] = triangle.m_S[2] = u;
        }
    }
}

// The storm-cloud group is taken as the index right after the sky group, not from its own named
// slot; the placeholder uses the dynamic reference group.
SkyRenderGroups GetSkyRenderGroups(const CEngineCore& engine)
{
    const int32_t* named = engine.m_NamedRenderGroups;
    return { named[kGroupSky], named[kGroupSky] + 1, named[kGroupArenaSky], named[kGroupNightClouds],
             named[kGroupWorldBorder], named[kGroupScrollingClouds], named[kGroupClouds],
             named[kGroupDynamicReference1000] };
}

// Worked examples: 12:00 gives 720/1440 - 0.25 = 0.25; 03:00 gives 0.125 - 0.25 = -0.125, wrapped
// to 0.875.
float SkyDayFraction(int hour, int minute)
{
    float u = (hour * 60 + minute) / 1440.0f - 0.25f;
    return u < 0.0f ? u + 1.0f : u;
}

CSky::CSky()
    : m_EnvironmentSetting(ENVIRONMENT_DEFAULT), m_IsIndoorLevel(false), m_DynamicTimeOfDay(true),
      m_ActivateStorm(0.0f), m_World{}, m_Lighting(InitialSkyLighting()), m_SunPosition(), m_SunLightPosition(),
      m_CloudAngles{ 0.0f, 0.0f }, m_LastDriftTime(0.0), m_LastFlashTime(0.0), m_LightningBlend(0.0f),
      m_FlashVariant(0.0f)
{
}

float CSky::StormAmount() const
{
    return std::max({ m_World.rainAmount, m_World.weatherType5Amount, m_World.snowAmount });
}

// An index outside the engine's group table is only logged. Otherwise the old texture is released
// and the pointer cleared first, so a failed load leaves the group with no texture rather than a
// released one.
void CSky::LoadGroupTexture(CEngineCore& engine, int32_t group, const char* path)
{
    if (group < 0 || group >= engine.m_RenderGroupCount)
    {
        g_Console.Printf("CSky::[No render group for '%s']", path);
        return;
    }
    RenderGroup& target = engine.m_RenderGroups[group];
    if (target.m_pTexture)
        target.m_pTexture->Release();
    target.m_pTexture = nullptr;
    // A device reset reloads the group from this path, so it keeps the preset's image.
    snprintf(target.m_TexturePath, sizeof(target.m_TexturePath), "%s", path);
    engine.m_Package.LoadTexture(path, &target.m_pTexture, D3DX_DEFAULT, D3DPOOL_MANAGED, kSkyColourKey);
}

// The order of the steps decides which image wins. The indoor preset overwrites the environment
// preset's lighting and images. Then, with dynamic time of day after start-up, the dynamic sky and
// the night clouds replace both, even indoors. With dynamic time off, the colours are left as the
// preset set them and only the clock is held.
void CSky::SetWeatherCondition(CEngineCore& engine)
{
    if (!m_World.worldEditor)
        g_Console.Printf("SETTING WEATHER CONDITION (%d)", m_EnvironmentSetting);
    const WeatherPreset& preset = GetWeatherPreset(m_EnvironmentSetting);
    ApplyWeatherPreset(preset, &m_Lighting);
    const SkyRenderGroups groups = GetSkyRenderGroups(engine);
    LoadGroupTexture(engine, groups.skyDome, preset.skyTexture);
    LoadGroupTexture(engine, groups.nightClouds, kNightClouds);

    if (m_IsIndoorLevel)
    {
        ApplyWeatherPreset(GetIndoorPreset(), &m_Lighting);
        LoadGroupTexture(engine, groups.skyDome, GetIndoorPreset().skyTexture);
        LoadGroupTexture(engine, groups.nightClouds, kIndoorClouds);
        g_Console.Printf("SETTING INDOOR LIGHTING...");
    }

    if (!m_DynamicTimeOfDay)
    {
        m_World.hour = kHeldHour;
        m_World.minute = kHeldMinute;
    }
    else
    {
        UpdateSkyLightingColors();
        if (m_World.startedUp)
        {
            LoadGroupTexture(engine, groups.skyDome, kDynamicSky);
            LoadGroupTexture(engine, groups.nightClouds, kNightClouds);
        }
    }
    m_ActivateStorm = 0.0f;
    g_Console.Printf("World Fog Distance: %0.2f", m_Lighting.fogDistance);
}

void CSky::UpdateSkyLightingColors()
{
    // Indoors the colours stay as the indoor preset left them; the ramps are never applied.
    if (m_IsIndoorLevel)
        return;
    const SkyLightingInputs inputs = { m_SunPosition, m_World.hour, m_World.daySkyFade, StormAmount(),
                                       gv_skyambient_lerp };
    ComputeSkyLightingColors(g_SkyColorRamps, inputs, &m_Lighting);
}

namespace
{
    struct RampSource
    {
        IDirect3DTexture9* texture;
        const char*        name;
        D3DXCOLOR*         table;
        int32_t            rows;
    };

    // Missing textures, formats other than A8R8G8B8 and failed locks each leave the table as it
    // was. The short-circuit order takes the lock only after the format check passes, so each
    // early return has nothing to unlock.
    void CopyRamp(const RampSource& ramp)
    {
        if (!ramp.texture)
        {
            g_Console.Printf("CSky::[Colour ramp '%s' not loaded; its table stays as it was]", ramp.name);
            return;
        }
        D3DSURFACE_DESC desc = {};
        D3DLOCKED_RECT locked = {};
        if (FAILED(ramp.texture->GetLevelDesc(0, &desc)) || desc.Format != D3DFMT_A8R8G8B8 ||
            FAILED(ramp.texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY)))
        {
            g_Console.Printf("CSky::[Colour ramp '%s' cannot be read as A8R8G8B8]", ramp.name);
            return;
        }
        CopyRampTexels(static_cast<const uint8_t*>(locked.pBits), locked.Pitch, static_cast<int32_t>(desc.Width),
                       static_cast<int32_t>(desc.Height), ramp.table, ramp.rows);
        ramp.texture->UnlockRect(0);
    }
}

void CSky::LoadSkyColorRamps(const SkyRampTextures& textures)
{
    SkyColorRamps& ramps = g_SkyColorRamps;
    const RampSource sources[] = {
        { textures.sky, "linear_SkyColor.tga", &ramps.sky[0][0], kSkyColorRampRows },
        { textures.ambient, "linear_AmbientColor.tga", &ramps.ambient[0][0], kAmbientColorRampRows },
        { textures.fog, "linear_AmbientColor.tga", &ramps.fog[0][0], kAmbientColorRampRows },
        { textures.cloud, "CloudColor.tga", &ramps.cloud[0][0], kCloudColorRampRows },
    };
    for (const RampSource& source : sources)
        CopyRamp(source);
}

// The dome needs at least 11 mesh groups because mesh 10 is the highest one placed. A null or
// empty dome is skipped without a log.
void CSky::AddSkyDomeToRenderGroups(CEngineCore& engine, CModel* dome, float x, float y, float z, float scale)
{
    if (!dome || dome->m_NumGroups <= 0)
        return;
    if (dome->m_NumGroups <= kMeshPlaceholder)
    {
        g_Console.Printf("CSky::[The sky dome has %d mesh groups, %d needed]", dome->m_NumGroups,
                         kMeshPlaceholder + 1);
        return;
    }
    const SkyRenderGroups groups = GetSkyRenderGroups(engine);
    // The strip uses the integer minute, while the sun below uses the running minute, truncated
    // and clamped to 0..59.
    WriteDayFraction(dome, SkyDayFraction(m_World.hour, m_World.minute));
    PlaceDomeGroups(dome, groups, x, y, z, scale);

    const int hour = std::clamp(m_World.hour, 0, 23);
    const int minute = std::clamp(static_cast<int>(m_World.fractionalMinute), 0, 59);
    g_SkyClock.UpdateSunPosition(hour, minute);
    const D3DXVECTOR3 sun = g_SkyClock.GetSunDirection(kSunDistance);
    // The sun is moved by the same (-x, -y, -z) offset as the dome meshes; the light position is
    // not offset.
    m_SunPosition = D3DXVECTOR3(sun.x - x, sun.y - y, sun.z - z);
    m_SunLightPosition = g_SkyClock.GetSunDirection(kSunLightDistance);

    PlaceCloudLayers(dome, groups, x, y, z, scale);
    // When any of these conditions fails, the lightning blend and variant keep their last values.
    if (!m_World.paused && !m_World.windowOpen && m_World.worldStarted && m_DynamicTimeOfDay)
        UpdateLightning(GetTimerTime(), gv_worldspeed);
}

void CSky::PlaceDomeGroups(CModel* dome, const SkyRenderGroups& groups, float x, float y, float z, float scale)
{
    struct Placement
    {
        int32_t mesh;
        int32_t group;
    };
    const Placement placements[] = {
        { kMeshSkyStrip, groups.skyStrip },       { kMeshSkyDome, groups.skyDome },
        { kMeshPlaceholder, groups.placeholder }, { kMeshWorldBorder, groups.worldBorder },
        { kMeshScrollingClouds, groups.scrollingClouds },
    };
    // The fixed meshes get no rotation and an untinted white colour.
    const D3DXMATRIX still = IdentityMatrix();
    const D3DXCOLOR white(1.0f, 1.0f, 1.0f, 1.0f);
    for (const Placement& placement : placements)
        AddToRenderGroup(placement.group, dome, -x, -y, -z, scale, scale, scale, placement.mesh, still,
                         white);
}

void CSky::PlaceCloudLayers(CModel* dome, const SkyRenderGroups& groups, float x, float y, float z, float scale)
{
    const double now = GetTimerTime();
    // The step is computed and m_LastDriftTime advanced even while paused, so unpausing does not
    // release the paused time as one jump.
    const double step = std::min(now - m_LastDriftTime, kMaxDriftStep);
    if (!m_World.paused)
        m_CloudAngles[0] += static_cast<float>(step) * kDriftRate;
    m_LastDriftTime = now;
    // The drifting layer turns at half the angle's rate: 10 degrees of angle shows as 5.
    AddToRenderGroup(groups.driftingClouds, dome, -x, -y, -z, scale, scale, scale, kMeshDriftingClouds,
                     TurnAboutVertical(m_CloudAngles[0] * 0.5f), m_Lighting.cloud);
    if (!m_DynamicTimeOfDay)
        return;

    const D3DXCOLOR& ambient = m_Lighting.ambient;
    // The grey level is 220 x the mean ambient, floored at 100. For example, a mean of 0.3 gives
    // 66, raised to 100, and full white gives 220. Alpha is rain x 210, so rain 0.5 gives 105;
    // both fit a byte for amounts in 0..1.
    const int grey = std::max(static_cast<int>((ambient.r + ambient.g + ambient.b) / 3.0f * 220.0f), 100);
    const int alpha = static_cast<int>(m_World.rainAmount * 210.0f);
    const uint8_t g8 = static_cast<uint8_t>(grey), a8 = static_cast<uint8_t>(alpha);
    const D3DXCOLOR storm(g8 / 255.0f, g8 / 255.0f, g8 / 255.0f, a8 / 255.0f);
    // The storm angle only advances with dynamic time of day, because the return above skips this
    // line otherwise.
    if (!m_World.paused)
        m_CloudAngles[1] += static_cast<float>(step) * kDriftRate;
    AddToRenderGroup(groups.stormClouds, dome, -x, -y, -z, scale, scale, scale, kMeshStormClouds,
                     TurnAboutVertical(m_CloudAngles[1]), storm);
}

// Worked example at world speed 1: 250 ms after a flash the blend is 1 - 250/500 = 0.5, and from
// 500 ms it clamps to 0. The blend uses the time since the previous flash before any reset, so a
// new flash reads near 1 only from the following call.
void CSky::UpdateLightning(double now, float worldSpeed)
{
    const double since = now - m_LastFlashTime;
    const double fade = kFlashFade * worldSpeed;
    // A stopped world (speed 0) has no fade: the flash is full only at its start.
    const double blend = fade > 0.0 ? 1.0 - since / fade : (since > 0.0 ? 0.0 : 1.0);
    m_LightningBlend = std::clamp(static_cast<float>(blend), 0.0f, 1.0f);
    // Both the interval and the fade scale with world speed: at speed 2 a flash comes every 2500
    // ms. At speed 0, any elapsed time starts a new flash.
    if (since > kFlashInterval * worldSpeed)
    {
        m_LastFlashTime = now;
        m_FlashVariant = static_cast<float>(sys::rand() % kFlashVariants);
    }
}

void CSky::ReleaseSkyResources()
{
    // The sky holds no device object of its own: its images live in the
    // render groups and the ramp textures in the engine, and both are freed
    // with them. The ramp tables are copies and stay valid across a reset.
}
