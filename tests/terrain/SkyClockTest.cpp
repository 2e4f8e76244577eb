// The sky clock: the Julian day on calendar cases, the clamped angle getter,
// the sun direction's axes and sign, where the day's highest sun falls with
// the standard meridian at 0 and with the observer's meridian, and the
// daylight model's normalisation.
#include "terrain/SkyClock.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    struct JulianCase
    {
        int         month, year, day, hour, minute, second;
        double      timeZone;
        double      expected;
        const char* what;
    };

    const JulianCase kJulianCases[] = {
        { 1, 2000, 1, 12, 0, 0, 0.0, 2451545.0, "the epoch J2000" },
        { 1, 1987, 27, 0, 0, 0, 0.0, 2446822.5, "a January date counts as month 13" },
        { 2, 2000, 29, 0, 0, 0, 0.0, 2451603.5, "a leap day counts as month 14" },
        { 3, 2000, 1, 0, 0, 0, 0.0, 2451604.5, "the day after the leap day" },
        { 12, 1600, 31, 0, 0, 0, 0.0, 2305812.5, "a Gregorian century leap year" },
        { 10, 1582, 4, 0, 0, 0, 0.0, 2299159.5, "the last Julian-calendar day" },
        { 5, 2015, 15, 12, 0, 0, -5.0, 2457158.2083333, "noon at time zone -5 is 17:00 UT" },
        { 5, 2015, 15, 0, 0, 30, 0.0, 2457157.5 + 30.0 / 86400.0, "seconds count" },
    };
}

TEST(SkyClock, JulianDayFollowsTheCalendar)
{
    for (const JulianCase& c : kJulianCases)
        EXPECT_NEAR(ComputeJulianDay(c.month, c.year, c.day, c.hour, c.minute, c.second, c.timeZone), c.expected,
                    1e-6)
            << c.what;
}

TEST(SkyClock, ClampedAnglesAreTheAnglesOfTheNearestValidTime)
{
    struct ClampCase
    {
        int hour, minute, clampedHour, clampedMinute;
    };
    const ClampCase cases[] = { { 30, 75, 23, 59 }, { -4, -1, 0, 0 }, { 12, 75, 12, 59 }, { 8, 20, 8, 20 } };
    CSkyClock clock;
    for (const ClampCase& c : cases)
    {
        const SkySunAngles clamped = clock.GetSunAnglesClamped(c.hour, c.minute);
        const SkySunAngles direct = clock.GetSunAngles(c.clampedHour, c.clampedMinute);
        EXPECT_FLOAT_EQ(clamped.azimuth, direct.azimuth) << c.hour << ":" << c.minute;
        EXPECT_FLOAT_EQ(clamped.zenith, direct.zenith) << c.hour << ":" << c.minute;
    }
    // 23:59 is not midnight: the clamp did not wrap.
    EXPECT_NE(clock.GetSunAnglesClamped(30, 75).zenith, clock.GetSunAngles(0, 0).zenith);
}

TEST(SkyClock, TheSunDirectionCarriesTheZenithInItsThirdComponent)
{
    CSkyClock clock;
    clock.UpdateSunPosition(9, 40);
    const D3DXVECTOR3 toward = clock.GetSunDirection(1.0f);
    const D3DXVECTOR3 away = clock.GetSunDirection(-125.0f);
    EXPECT_NEAR(toward.z, std::cos(clock.m_SunZenith), 1e-6);
    EXPECT_NEAR(toward.y, std::sin(clock.m_SunAzimuth) * std::sin(clock.m_SunZenith), 1e-6);
    EXPECT_NEAR(std::sqrt(away.x * away.x + away.y * away.y + away.z * away.z), 125.0f, 1e-3);
    EXPECT_NEAR(away.x, -125.0f * toward.x, 1e-3);
    EXPECT_NEAR(away.y, -125.0f * toward.y, 1e-3);
    EXPECT_NEAR(away.z, -125.0f * toward.z, 1e-3);
}

namespace
{
    // The clock minute (of the whole day) at which the zenith angle is least.
    int HighestSunMinute(CSkyClock& clock)
    {
        int best = 0;
        float least = 10.0f;
        for (int minute = 0; minute < 24 * 60; ++minute)
        {
            clock.UpdateSunPosition(minute / 60, minute % 60);
            if (clock.m_SunZenith < least)
            {
                least = clock.m_SunZenith;
                best = minute;
            }
        }
        return best;
    }
}

TEST(SkyClock, WithTheMeridianAtZeroTheSunPeaksAboutFiveHoursEarly)
{
    CSkyClock clock;
    EXPECT_EQ(clock.m_StandardMeridian, 0.0f);
    const int early = HighestSunMinute(clock);
    EXPECT_GT(early, 6 * 60 + 30);
    EXPECT_LT(early, 7 * 60 + 30);

    // With the observer's own meridian (time zone -5) noon is near 12:00.
    clock.SetSkyObserver(40.71427f, -74.00597f, -5.0f, 0.0f, 0.0f, 2.0f, 12, 0);
    EXPECT_EQ(clock.m_StandardMeridian, -75.0f);
    const int noon = HighestSunMinute(clock);
    EXPECT_GT(noon, 11 * 60 + 30);
    EXPECT_LT(noon, 12 * 60 + 30);
    EXPECT_NEAR((noon - early) / 60.0, 75.0 / 15.0, 0.1);
}

TEST(SkyClock, SetSkyObserverRewritesTheObserverAndNormalisesTheDaylightModel)
{
    CSkyClock clock;
    clock.SetSkyObserver(10.0f, 20.0f, 1.0f, 123.0f, 4.5f, 3.0f, 10, 30);
    // The sun update that it runs puts back the fixed observer and date.
    EXPECT_FLOAT_EQ(clock.m_Latitude, kObserverLatitude);
    EXPECT_FLOAT_EQ(clock.m_Longitude, kObserverLongitude);
    EXPECT_FLOAT_EQ(clock.m_DecimalHour, 10.5f);
    EXPECT_FLOAT_EQ(clock.m_Turbidity, 3.0f);
    const float length = std::sqrt(clock.m_SunVector[0] * clock.m_SunVector[0] +
                                   clock.m_SunVector[1] * clock.m_SunVector[1] +
                                   clock.m_SunVector[2] * clock.m_SunVector[2]);
    EXPECT_NEAR(length, 1.0f, 1e-5);
    EXPECT_GT(clock.m_ZenithLuminance, 0.0f);
    EXPECT_GT(clock.m_ZenithX, 0.2f);
    EXPECT_LT(clock.m_ZenithX, 0.4f);
    // Looking at the zenith, the model gives the zenith value itself.
    for (const PerezCoefficients* c : { &clock.m_PerezY, &clock.m_PerezX, &clock.m_PerezYChroma })
        EXPECT_NEAR(clock.PerezSkyValue(*c, 0.0f, clock.m_SunZenith, 7.0f), 7.0f, 1e-4);
    // Toward the sun the sky is brighter than at the same height away from it.
    EXPECT_GT(clock.PerezSkyValue(clock.m_PerezY, 1.2f, 0.1f, 1.0f),
              clock.PerezSkyValue(clock.m_PerezY, 1.2f, 2.5f, 1.0f));
}
