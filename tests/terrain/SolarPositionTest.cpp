// The precise solar position: the algorithm's published validation case with
// its intermediate values, the input checks in their order, a day without
// sunrise, the compact core against the full calculation, and the sunrise
// and sunset of the sky clock's observer, with the wrapper's status kept
// apart from its times.
#include "terrain/SolarPosition.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    // The published example: 17 October 2003, 12:30:30 local time, Golden, Colorado.
    SolarPositionInput PublishedCase()
    {
        // Starts from a zeroed struct, so every output field reads zero until a calculation writes
        // it; only the input fields are set below.
        SolarPositionInput s = {};
        s.year = 2003;
        s.month = 10;
        s.day = 17;
        s.hour = 12;
        s.minute = 30;
        s.second = 30.0;
        // Time zone, deltaUt1 and deltaT are the published case's own values; the input checks
        // below reject a deltaUt1 of 1 or -1 and a deltaT of 8001.
        s.timeZone = -7.0;
        s.deltaUt1 = 0.0;
        s.deltaT = 67.0;
        s.longitude = -105.1786;
        s.latitude = 39.742476;
        s.elevation = 1830.14;
        s.pressure = 820.0;
        s.temperature = 11.0;
        // Slope and azimuthRotation feed the incidence angle; the cases below show the slope is
        // checked only for the functions that compute incidence.
        s.slope = 30.0;
        s.azimuthRotation = -10.0;
        s.atmosphericRefraction = 0.5667;
        s.function = SOLAR_ALL;
        return s;
    }

    // Turns the fractional local hours returned for sunrise, transit and sunset into seconds, so
    // the 1.0 tolerance below means one second.
    double SecondsOfDay(double hours) { return hours * 3600.0; }
}

TEST(SolarPosition, ThePublishedExampleGivesThePublishedValues)
{
    SolarPositionInput s = PublishedCase();
    // ASSERT rather than EXPECT: a refused input leaves the outputs untouched, as a later test
    // shows, so the comparisons would mean nothing.
    ASSERT_EQ(CalculateSolarPosition(&s), SOLAR_INPUT_OK);
    // Each tolerance matches the number of decimals given for that value, so the test fails on the
    // last published digit.
    EXPECT_NEAR(s.julianDay, 2452930.312847, 1e-6);
    EXPECT_NEAR(s.earthLongitude, 24.0182616917, 1e-9);
    EXPECT_NEAR(s.earthLatitude, -0.0001011219, 1e-10);
    EXPECT_NEAR(s.earthRadius, 0.9965422974, 1e-10);
    EXPECT_NEAR(s.hourAngle, 11.105902, 1e-6);
    EXPECT_NEAR(s.nutationLongitude, -0.00399840, 1e-8);
    EXPECT_NEAR(s.nutationObliquity, 0.00166657, 1e-8);
    EXPECT_NEAR(s.trueObliquity, 23.440465, 1e-6);
    EXPECT_NEAR(s.zenith, 50.111622, 1e-6);
    EXPECT_NEAR(s.azimuth, 194.340241, 1e-6);
    // The astronomers' azimuth is the other azimuth less 180 degrees: 194.340241 - 180 =
    // 14.340241.
    EXPECT_NEAR(s.azimuthAstronomers, 14.340241, 1e-6);
    EXPECT_NEAR(s.incidence, 25.187000, 1e-6);
    // Sunrise 06:12:43, transit 11:46:04, sunset 17:20:19 local time.
    EXPECT_NEAR(SecondsOfDay(s.sunrise), 6 * 3600 + 12 * 60 + 43, 1.0);
    EXPECT_NEAR(SecondsOfDay(s.sunTransit), 11 * 3600 + 46 * 60 + 4, 1.0);
    EXPECT_NEAR(SecondsOfDay(s.sunset), 17 * 3600 + 20 * 60 + 19, 1.0);
}

TEST(SolarPosition, InputChecksReportTheFirstFailingFieldInTheirOrder)
{
    // Each case names itself for the failure message, edits a copy of the published case and gives
    // the status validation must return.
    struct Case
    {
        const char* what;
        void (*change)(SolarPositionInput*);
        int32_t expected;
    };
    // Cases that break two fields at once pin the check order, because only the field checked
    // first is reported: year 6001 with month 13 gives SOLAR_BAD_YEAR. Hour 24 passes only as
    // exactly 24:00:00.
    const Case cases[] = {
        { "24:00:00 is accepted", [](SolarPositionInput* s) { s->hour = 24; s->minute = 0; s->second = 0; },
          SOLAR_INPUT_OK },
        { "24:01 fails on the minute", [](SolarPositionInput* s) { s->hour = 24; s->minute = 1; s->second = 0; },
          SOLAR_BAD_MINUTE },
        { "24:00:01 fails on the second", [](SolarPositionInput* s) { s->hour = 24; s->minute = 0; s->second = 1; },
          SOLAR_BAD_SECOND },
        { "latitude 91 fails before the elevation",
          [](SolarPositionInput* s) { s->latitude = 91; s->elevation = -7000000; }, SOLAR_BAD_LATITUDE },
        { "a bad elevation alone", [](SolarPositionInput* s) { s->elevation = -7000000; }, SOLAR_BAD_ELEVATION },
        { "function 0 does not check the slope",
          [](SolarPositionInput* s) { s->function = SOLAR_ZENITH_AZIMUTH; s->slope = 400; }, SOLAR_INPUT_OK },
        { "function 2 does not check the slope",
          [](SolarPositionInput* s) { s->function = SOLAR_WITH_RISE_SET; s->slope = 400; }, SOLAR_INPUT_OK },
        { "function 1 checks the slope",
          [](SolarPositionInput* s) { s->function = SOLAR_WITH_INCIDENCE; s->slope = 400; }, SOLAR_BAD_SLOPE },
        { "function 3 checks the rotation", [](SolarPositionInput* s) { s->azimuthRotation = -361; },
          SOLAR_BAD_AZIMUTH_ROTATION },
        { "year before month", [](SolarPositionInput* s) { s->year = 6001; s->month = 13; }, SOLAR_BAD_YEAR },
        { "day 0", [](SolarPositionInput* s) { s->day = 0; }, SOLAR_BAD_DAY },
        { "hour 25", [](SolarPositionInput* s) { s->hour = 25; }, SOLAR_BAD_HOUR },
        { "second 60", [](SolarPositionInput* s) { s->second = 60; }, SOLAR_BAD_SECOND },
        { "pressure before temperature", [](SolarPositionInput* s) { s->pressure = -1; s->temperature = -300; },
          SOLAR_BAD_PRESSURE },
        { "temperature -273", [](SolarPositionInput* s) { s->temperature = -273; }, SOLAR_BAD_TEMPERATURE },
        { "UT1 - UTC of 1", [](SolarPositionInput* s) { s->deltaUt1 = 1; }, SOLAR_BAD_DELTA_UT1 },
        { "UT1 - UTC before delta T", [](SolarPositionInput* s) { s->deltaUt1 = -1; s->deltaT = 9000; },
          SOLAR_BAD_DELTA_UT1 },
        { "delta T", [](SolarPositionInput* s) { s->deltaT = 8001; }, SOLAR_BAD_DELTA_T },
        { "time zone", [](SolarPositionInput* s) { s->timeZone = 18.5; }, SOLAR_BAD_TIME_ZONE },
        { "longitude", [](SolarPositionInput* s) { s->longitude = -180.5; }, SOLAR_BAD_LONGITUDE },
        { "refraction before elevation", [](SolarPositionInput* s) { s->atmosphericRefraction = 6; s->elevation = -7e6; },
          SOLAR_BAD_REFRACTION },
    };
    for (const Case& c : cases)
    {
        // A fresh copy each time keeps one case's edits out of the next.
        SolarPositionInput s = PublishedCase();
        c.change(&s);
        // Validation is tested on its own, without running the calculation; c.what labels any
        // failure.
        EXPECT_EQ(ValidateSolarPositionInput(s), c.expected) << c.what;
    }
}

TEST(SolarPosition, ARefusedInputWritesNoOutput)
{
    SolarPositionInput s = PublishedCase();
    s.latitude = 91.0;
    // Zenith and sunrise are preloaded with values no calculation gives, so finding them unchanged
    // shows a refused input returns before writing any output.
    s.zenith = 1234.0;
    s.sunrise = 5.0;
    EXPECT_EQ(CalculateSolarPosition(&s), SOLAR_BAD_LATITUDE);
    EXPECT_EQ(s.zenith, 1234.0);
    EXPECT_EQ(s.sunrise, 5.0);
}

TEST(SolarPosition, APolarDayHasNoSunriseTransitOrSet)
{
    // At latitude 80 on 21 June the sun stays above the horizon all day, so there is no rising or
    // setting to report.
    SolarPositionInput s = PublishedCase();
    s.latitude = 80.0;
    s.month = 6;
    s.day = 21;
    ASSERT_EQ(CalculateSolarPosition(&s), SOLAR_INPUT_OK);
    // All three event fields, transit included, get the kNoSunEvent marker.
    EXPECT_EQ(s.sunrise, kNoSunEvent);
    EXPECT_EQ(s.sunTransit, kNoSunEvent);
    EXPECT_EQ(s.sunset, kNoSunEvent);
    EXPECT_LT(s.zenith, 90.0);   // the position itself is still given
}

TEST(SolarPosition, TheCompactCoreAgreesWithTheFullCalculationWithoutRefraction)
{
    // The full calculation with refraction switched off is the reference the compact core must
    // meet.
    SolarPositionInput full = PublishedCase();
    full.pressure = 0.0;   // no refraction correction
    ASSERT_EQ(CalculateSolarPosition(&full), SOLAR_INPUT_OK);
    // The compact input carries the published case's date, time, deltaT, time zone, longitude,
    // latitude and elevation, but no pressure or temperature, which is why the reference turns
    // refraction off.
    const SunPositionDateTime input = { 2003, 10, 5, 17, 12, 30, 30, 999, 67.0, -7.0, -105.1786, 39.742476, 1830.14 };
    SunPositionAngles angles = {};
    ComputeSunPositionDetailed(input, &angles);
    // Agreement is required to 1e-4 degrees in both azimuth and zenith.
    EXPECT_NEAR(angles.azimuth, full.azimuth, 1e-4);
    EXPECT_NEAR(angles.zenith, full.zenith, 1e-4);
    EXPECT_GT(angles.zenith, 50.111622f);   // the refracted sun stands higher
}

TEST(SolarPosition, TheClockObserversSunriseAndSunsetAreTheSameAllDay)
{
    // New York on 15 May 2015, on standard time (-5): the sun rises at 4:39
    // and sets at 19:05 whatever the clock says; the position follows the clock.
    struct Row
    {
        int    hour, minute;
        bool   sunUp;
        // Bounds in degrees; near midnight the expected band starts at 0.
        double azimuthMin, azimuthMax;
    };
    // 4:30 is before the 4:39 sunrise and 19:30 after the 19:05 sunset, so both count as down; the
    // azimuth bands climb through the day.
    const Row rows[] = {
        { 0, 0, false, 0, 10 },      { 4, 30, false, 40, 80 }, { 5, 0, true, 50, 80 },
        { 9, 0, true, 90, 140 },     { 12, 0, true, 160, 200 }, { 16, 0, true, 230, 270 },
        { 19, 0, true, 280, 310 },   { 19, 30, false, 285, 320 }, { 23, 59, false, 0, 10 },
    };
    for (const Row& row : rows)
    {
        // Only the clock time is passed, so sunrise and sunset must not move with it while zenith
        // and azimuth do.
        const SunTimesForClock t = GetSunTimesForClock(row.hour, row.minute);
        ASSERT_EQ(t.status, SOLAR_INPUT_OK);
        ASSERT_TRUE(t.hasSunrise);
        ASSERT_TRUE(t.hasSunset);
        EXPECT_EQ(t.sunrise.hour, 4);
        EXPECT_EQ(t.sunrise.minute, 39);
        EXPECT_EQ(t.sunset.hour, 19);
        EXPECT_EQ(t.sunset.minute, 5);
        // A zenith under 90.8333 degrees is what this test counts as the sun being up.
        EXPECT_EQ(t.zenith < 90.8333, row.sunUp) << row.hour << ":" << row.minute << " zenith " << t.zenith;
        EXPECT_GE(t.azimuth, row.azimuthMin) << row.hour << ":" << row.minute;
        EXPECT_LE(t.azimuth, row.azimuthMax) << row.hour << ":" << row.minute;
    }
}

TEST(SolarPosition, TheClockWrapperKeepsItsStatusApartFromItsTimes)
{
    // Hour 25 is refused: the status carries the failure and both has flags stay false, so no time
    // reads as valid.
    const SunTimesForClock bad = GetSunTimesForClock(25, 0);
    EXPECT_EQ(bad.status, SOLAR_BAD_HOUR);
    EXPECT_FALSE(bad.hasSunrise);
    EXPECT_FALSE(bad.hasSunset);

    // A result whose sunset minute equals a code is still a result.
    const SunTimesForClock good = GetSunTimesForClock(12, 0);
    EXPECT_EQ(good.status, SOLAR_INPUT_OK);
    // At noon the sunset minute, 5, equals SOLAR_BAD_MINUTE's value; a caller must read status,
    // not the time fields, to tell a failure from a result.
    EXPECT_EQ(good.sunset.minute, SOLAR_BAD_MINUTE);
}

TEST(SolarPosition, ADayWithoutSunriseIsReportedAsNoneNotAsATime)
{
    SolarPositionInput s = PublishedCase();
    s.latitude = 80.0;
    s.month = 6;
    s.day = 21;
    // GetSunTimes takes a whole input struct, here the polar day used above, instead of a clock
    // time.
    const SunTimesForClock t = GetSunTimes(s);
    EXPECT_EQ(t.status, SOLAR_INPUT_OK);
    EXPECT_FALSE(t.hasSunrise);
    EXPECT_FALSE(t.hasSunset);
    // With no event the time fields stay zero rather than holding kNoSunEvent, so only the has
    // flags say whether a time exists.
    EXPECT_EQ(t.sunrise.hour, 0);
    EXPECT_EQ(t.sunset.minute, 0);
}
