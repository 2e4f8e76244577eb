// terrain/Sky.h
//
// The sky: the weather and lighting presets, the time-of-day colours from the
// ramp images, the sky dome put into its render groups every frame with the
// sun, the two drifting cloud layers, and the lightning flashes. It keeps the
// one live lighting state (terrain/SkyLighting.h) that every landscape and
// entity renderer reads, and the sun positions: SunPosition (the sky clock's
// direction at distance -125, moved with the dome by (-x, -y, -z); its
// second component is the sun height the ramps read) and SunLightPosition
// (the direction at -20025, the light position the terrain, water and cloud
// shaders use).
//
// The sky does not reach into the world: what it reads of it (the world
// clock, the day-sky fade, the weather amounts, whether the game is paused,
// a window is open, a world has started) is handed in through m_World by
// the engine before each call, and the clock that a preset holds at 16:15
// is handed back there. The settings (the environment preset, indoor,
// dynamic time of day) are the world state's, copied in the same way. The
// engine's render groups and package come through its core; the ramp
// textures and the dome model the program's engine object keeps are handed
// in with the calls that read them.
//
// Render groups (engine/RenderGroup.h) and the dome's mesh groups:
//   mesh 0  -> the sky strip group ("sky.tga"); its triangles' U is the day
//              fraction, so the strip image is sampled at the column for the
//              time of day (0 at 06:00, 0.25 at noon, 0.5 at 18:00, 0.75 at
//              midnight);
//   mesh 6  -> the sky dome group (the preset's sky texture);
//   mesh 10 -> the placeholder group ("Reference.bmp");
//   mesh 7  -> the world-border group;   mesh 9 -> the scrolling-cloud group;
//   mesh 8  -> the drifting-cloud group, tinted with the cloud colour and
//              turned by half the first cloud angle;
//   mesh 2  -> the group made right after the sky strip ("clouds.tga"), the
//              storm-cloud layer, only with dynamic time of day.
// All are placed at (-x, -y, -z) with the given scale.
//
// Lightning: with a world started, no window open, not paused and dynamic
// time of day, a flash starts every 1250 x gv_worldspeed ms (a variant
// 0..11 drawn from the program's random generator) and its blend fades over
// 500 x gv_worldspeed ms.
//
// Threads: main thread only; one global instance, g_Sky.
#pragma once

#include "terrain/SkyLighting.h"

#include <cstdint>

class CEngineCore;
class CModel;

// What the sky reads of the world and the game's flow each frame.
struct SkyWorldInputs
{
    int32_t hour;                 // world clock, 0..23
    int32_t minute;               // 0..59
    double  fractionalMinute;     // the running minute with its fraction
    float   daySkyFade;           // 0 night .. 1 day
    float   rainAmount;           // dynamic weather amounts, 0..1
    float   snowAmount;
    float   weatherType5Amount;
    bool    paused;
    bool    windowOpen;           // an interface window is open
    bool    worldStarted;
    bool    startedUp;            // the engine's start-up has finished
    bool    worldEditor;          // the world-editor flag
};

// The render groups the sky draws into, as indices into the engine's table.
struct SkyRenderGroups
{
    int32_t skyStrip;
    int32_t stormClouds;          // the group made right after the sky strip
    int32_t skyDome;
    int32_t nightClouds;
    int32_t worldBorder;
    int32_t scrollingClouds;
    int32_t driftingClouds;
    int32_t placeholder;
};

SkyRenderGroups GetSkyRenderGroups(const CEngineCore& engine);

// The loaded ramp images the tables are read from (empty slots keep their
// tables): the sky colour, the ambient colour, its second copy for the fog,
// and the cloud colour.
struct SkyRampTextures
{
    IDirect3DTexture9* sky;
    IDirect3DTexture9* ambient;
    IDirect3DTexture9* fog;
    IDirect3DTexture9* cloud;
};

// (hour x 60 + minute) / 1440 - 0.25, plus 1 when negative: 0 at 06:00.
float SkyDayFraction(int hour, int minute);

class CSky
{
public:
    CSky();

    void SetWeatherCondition(CEngineCore& engine);
    void UpdateSkyLightingColors();
    void LoadSkyColorRamps(const SkyRampTextures& textures);
    void AddSkyDomeToRenderGroups(CEngineCore& engine, CModel* dome, float x, float y, float z, float scale);
    void ReleaseSkyResources();

    // The flash timing at engine time now (ms); part of the dome's frame.
    void UpdateLightning(double now, float worldSpeed);

    float StormAmount() const;    // the largest of the rain, type-5 and snow amounts

    // Settings.
    int32_t        m_EnvironmentSetting;    // EnvironmentPreset; 0 at start
    bool           m_IsIndoorLevel;
    bool           m_DynamicTimeOfDay;      // true at start
    float          m_ActivateStorm;         // the editor's storm switch, 0 or 1

    SkyWorldInputs m_World;
    SkyLighting    m_Lighting;
    D3DXVECTOR3    m_SunPosition;
    D3DXVECTOR3    m_SunLightPosition;

    // Drift.
    float          m_CloudAngles[2];        // degrees
    double         m_LastDriftTime;         // ms

    // Lightning.
    double         m_LastFlashTime;         // ms
    float          m_LightningBlend;        // 0..1
    float          m_FlashVariant;          // 0..11

private:
    void LoadGroupTexture(CEngineCore& engine, int32_t group, const char* path);
    void PlaceDomeGroups(CModel* dome, const SkyRenderGroups& groups, float x, float y, float z, float scale);
    void PlaceCloudLayers(CModel* dome, const SkyRenderGroups& groups, float x, float y, float z, float scale);
};

extern CSky g_Sky;

// The ramp tables, filled once at start-up from the ramp images.
extern SkyColorRamps g_SkyColorRamps;
