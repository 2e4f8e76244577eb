// When the strategy view's fog of war can be seen: the fog's value outside
// the reveal is 1 - 0.8275 x the world's daylight, and the daylight comes
// from the sky clock's sun through the world's sun plane, with the program's
// own services. The sun path as it stands puts the daylight's peak near the
// clock's midnight, so a round at the setup's default 10:30 AM has no
// daylight and no dimming, while one at 10:30 PM is dimmed to 44 of 255.
#include "render/FogOfWar.h"
#include "terrain/SkyClock.h"
#include "world/GameWorld.h"

#include <gtest/gtest.h>

TEST(FogOfWarDaylight, TheFogDimsOnlyWhileTheSunPathGivesDaylight)
{
    const CSkyClock savedClock = g_SkyClock;
    const float savedDaylight = g_DaylightFactor;
    const uint8_t savedNight = g_GameWorld.m_bNight;
    const int32_t savedHour = g_GameWorld.m_Hour, savedMinute = g_GameWorld.m_Minute;
    const double savedAccumulator = g_GameWorld.m_MinuteAccumulator;

    FogOfWarInputs strategy;
    strategy.strategyView = true;
    struct Case { int hour, minute; float daylight; uint32_t fogRed; };
    const Case cases[] = {
        { 10, 30, 0.0f, 255 },   // the setup screen's default start
        { 12, 0, 0.0f, 255 },
        { 16, 15, 0.0f, 255 },   // the held clock without a dynamic time of day
        { 22, 30, 1.0f, 44 },
        { 2, 0, 1.0f, 44 },
    };
    for (const Case& c : cases)
    {
        g_SkyClock.UpdateSunPosition(c.hour, c.minute);
        UpdateSunPlane(&g_GameWorld);
        strategy.daylight = g_DaylightFactor;
        EXPECT_NEAR(g_DaylightFactor, c.daylight, 1e-3) << c.hour << ":" << c.minute;
        EXPECT_NEAR((FogOfWarClearColour(strategy) >> 16) & 0xFF, c.fogRed, 1u) << c.hour << ":" << c.minute;
    }

    g_SkyClock = savedClock;
    g_DaylightFactor = savedDaylight;
    g_GameWorld.m_bNight = savedNight;
    g_GameWorld.m_Hour = savedHour;
    g_GameWorld.m_Minute = savedMinute;
    g_GameWorld.m_MinuteAccumulator = savedAccumulator;
}
