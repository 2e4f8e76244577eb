// The engine's sky methods: the world's clock, daylight and weather go into
// the sky before each call, and the clock a preset holds comes back.
#include "engine/GameEngine.h"
#include "terrain/Sky.h"
#include "world/GameWorld.h"
#include "world/SavedWorldState.h"
#include "world/Weather.h"

namespace
{
    // Copies the world clock, daylight, rain, snow and fog amounts, the pause flag, whether the
    // engine is running, and the saved environment and indoor flags into the sky. Each engine sky
    // method that reads them calls this first, so the sky sees the current values.
    void FillSkyInputs(const CGameEngine& engine)
    {
        SkyWorldInputs& in = g_Sky.m_World;
        in.hour = g_GameWorld.m_Hour;
        in.minute = g_GameWorld.m_Minute;
        in.fractionalMinute = g_GameWorld.m_MinuteAccumulator;   // the minute with its fraction already
        in.daySkyFade = g_DaylightFactor;
        in.rainAmount = g_WeatherIntensities.m_Rain;
        in.snowAmount = g_WeatherIntensities.m_Snow;
        // The sky's fifth weather amount is fed from the fog intensity.
        in.weatherType5Amount = g_WeatherIntensities.m_Fog;
        in.paused = engine.m_Paused;
        in.startedUp = engine.m_EngineState == ENGINE_STATE_RUNNING;
        g_Sky.m_EnvironmentSetting = g_SavedWorldState.EnvironmentSetting;
        g_Sky.m_IsIndoorLevel = g_SavedWorldState.IsIndoorLevel;
    }
}

void CGameEngine::SetWeatherCondition()
{
    FillSkyInputs(*this);
    g_Sky.SetWeatherCondition(*this);
    // The sky may set the hour and minute, for instance from a preset, so both are copied back
    // into the world clock. The minute accumulator is not written back.
    g_GameWorld.m_Hour = g_Sky.m_World.hour;
    g_GameWorld.m_Minute = g_Sky.m_World.minute;
}

void CGameEngine::UpdateSkyLightingColors()
{
    FillSkyInputs(*this);
    g_Sky.UpdateSkyLightingColors();
}

void CGameEngine::LoadSkyColorRamps()
{
    // The four ramps go in the order the sky takes them, so all four textures must be loaded
    // before this call. EnterGameDeviceResources loads them just before it calls this.
    g_Sky.LoadSkyColorRamps({ m_pSkyColorTexture, m_pAmbientColorTexture, m_pEngineTextures[kTexAmbientColorSecond],
                              m_pCloudColorTexture });
}
void CGameEngine::ReleaseSkyResources() { g_Sky.ReleaseSkyResources(); }

void CGameEngine::AddSkyDomeToRenderGroups(float x, float y, float z, float scale)
{
    FillSkyInputs(*this);
    g_Sky.AddSkyDomeToRenderGroups(*this, m_pSkyDome, x, y, z, scale);
}
