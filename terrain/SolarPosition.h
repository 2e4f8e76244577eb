// terrain/SolarPosition.h
//
// The precise solar position: the Solar Position Algorithm of Reda and
// Andreas (the version whose input carries UT1 - UTC), beside the sky clock's
// simple sun model (terrain/SkyClock.h). Given a civil date and time, the
// observer's place and the air, it gives the sun's topocentric zenith angle
// and azimuths, the incidence on a tilted surface, the equation of time, and
// the local times of sunrise, transit and sunset.
//
// Two forms: CalculateSolarPosition, the whole calculation with its input
// checks; ComputeSunPositionDetailed, the compact core that gives only the
// azimuth and zenith (no refraction, UT1 - UTC taken as 0).
// GetSunTimesForClock runs the whole calculation for the sky clock's fixed
// observer and date.
//
// Failures: an input out of range is refused with its code (the order of the
// checks is fixed, so the first failing field is the one reported), and no
// output is written. A day on which the sun neither rises nor sets (polar day
// or night) is not a failure: the rise, transit and set fields then hold
// kNoSunEvent, and GetSunTimesForClock says "none" through its flags instead
// of turning that marker into a time.
//
// Threads: none of its own; pure functions over the record they are given.
#pragma once

#include <cstdint>

// What CalculateSolarPosition computes beside the zenith and azimuth.
enum SolarFunction : int32_t
{
    SOLAR_ZENITH_AZIMUTH     = 0,   // zenith and azimuths only
    SOLAR_WITH_INCIDENCE     = 1,   // and the surface incidence angle
    SOLAR_WITH_RISE_SET      = 2,   // and sunrise, transit and sunset
    SOLAR_ALL                = 3,
};

// The input checks' codes, in the numbers the callers see; 0 is accepted.
enum SolarInputCode : int32_t
{
    SOLAR_INPUT_OK          = 0,
    SOLAR_BAD_YEAR          = 1,
    SOLAR_BAD_MONTH         = 2,
    SOLAR_BAD_DAY           = 3,
    SOLAR_BAD_HOUR          = 4,
    SOLAR_BAD_MINUTE        = 5,
    SOLAR_BAD_SECOND        = 6,
    SOLAR_BAD_DELTA_T       = 7,
    SOLAR_BAD_TIME_ZONE     = 8,
    SOLAR_BAD_LONGITUDE     = 9,
    SOLAR_BAD_LATITUDE      = 10,
    SOLAR_BAD_ELEVATION     = 11,
    SOLAR_BAD_PRESSURE      = 12,
    SOLAR_BAD_TEMPERATURE   = 13,
    SOLAR_BAD_SLOPE         = 14,
    SOLAR_BAD_AZIMUTH_ROTATION = 15,
    SOLAR_BAD_REFRACTION    = 16,
    SOLAR_BAD_DELTA_UT1     = 17,
};

// Written into the rise, transit and set fields when the sun stays above or
// below the horizon all day.
const double kNoSunEvent = -99999.0;

struct SolarPositionInput
{
    // Inputs.
    int32_t year;                   // -2000..6000
    int32_t month;                  // 1..12
    int32_t day;                    // 1..31
    int32_t hour;                   // 0..24 (24 only as 24:00:00)
    int32_t minute;                 // 0..59
    double  second;                 // 0 to below 60
    double  deltaUt1;               // UT1 - UTC, seconds, strictly between -1 and 1
    double  deltaT;                 // TT - UT, seconds, magnitude at most 8000
    double  timeZone;               // hours, magnitude at most 18
    double  longitude;              // degrees east, magnitude at most 180
    double  latitude;               // degrees, magnitude at most 90
    double  elevation;              // metres, at least -6,500,000
    double  pressure;               // millibars, 0..5000
    double  temperature;            // degrees C, above -273, at most 6000
    double  slope;                  // surface slope, degrees, magnitude at most 360
    double  azimuthRotation;        // surface azimuth rotation, degrees, magnitude at most 360
    double  atmosphericRefraction;  // at sunrise and sunset, degrees, magnitude at most 5
    int32_t function;               // SolarFunction

    // Intermediate values.
    double julianDay, julianCentury, julianEphemerisDay, julianEphemerisCentury, julianEphemerisMillennium;
    double earthLongitude;          // L, degrees
    double earthLatitude;           // B, degrees
    double earthRadius;             // R, astronomical units
    double geocentricLongitude;     // theta, degrees
    double geocentricLatitude;      // beta, degrees
    double x0, x1, x2, x3, x4;      // mean elongation, anomalies, argument of latitude, node; degrees
    double nutationLongitude;       // delta psi, degrees
    double nutationObliquity;       // delta epsilon, degrees
    double meanObliquity;           // epsilon0, arc seconds
    double trueObliquity;           // epsilon, degrees
    double aberration;              // delta tau, degrees
    double apparentSunLongitude;    // lambda, degrees
    double greenwichMeanSiderealTime;       // nu0, degrees
    double greenwichApparentSiderealTime;   // nu, degrees
    double rightAscension;          // alpha, degrees
    double declination;             // delta, degrees
    double hourAngle;               // H, degrees
    double equatorialParallax;      // xi, degrees
    double parallaxRightAscension;  // delta alpha, degrees
    double topocentricDeclination;  // delta prime, degrees
    double topocentricRightAscension;   // alpha prime, degrees
    double topocentricHourAngle;    // H prime, degrees
    double elevationUncorrected;    // e0, degrees
    double refractionCorrection;    // delta e, degrees
    double topocentricElevation;    // e, degrees
    double sunriseHourAngle, sunsetHourAngle, transitAltitude;   // degrees, or kNoSunEvent

    // Results.
    double zenith;                  // topocentric zenith angle, degrees
    double azimuthAstronomers;      // westward from south, degrees
    double azimuth;                 // eastward from north (navigators'), degrees
    double incidence;               // surface incidence angle, degrees
    double equationOfTime;          // minutes
    double sunrise;                 // local hours, or kNoSunEvent
    double sunTransit;              // local hours, or kNoSunEvent
    double sunset;                  // local hours, or kNoSunEvent
};

// The first failing check's code, or SOLAR_INPUT_OK.
int32_t ValidateSolarPositionInput(const SolarPositionInput& record);

// Fills the outputs for the record's function; returns SOLAR_INPUT_OK, or the
// validation code with the outputs left as they were.
int32_t CalculateSolarPosition(SolarPositionInput* record);

// Sunrise, transit and sunset (and their hour angles) for the record's date;
// needs the Julian day and equation of time of a calculation already run.
void CalculateSunRiseTransitSet(SolarPositionInput* record);

// A time of day, for the wrapper's sunrise and sunset.
struct SolarClockTime
{
    int32_t hour;
    int32_t minute;
};

// What GetSunTimesForClock found. status is the validation code; the other
// fields are meaningful only when it is SOLAR_INPUT_OK. hasSunrise and
// hasSunset are false on a day without that event, and the time is then 0:00.
struct SunTimesForClock
{
    int32_t        status;
    double         azimuth;         // navigators', degrees
    double         zenith;          // degrees
    bool           hasSunrise;
    SolarClockTime sunrise;
    bool           hasSunset;
    SolarClockTime sunset;
};

// The whole calculation for any record, its rise and set turned into clock
// times; the record's function is taken as SOLAR_ALL.
SunTimesForClock GetSunTimes(SolarPositionInput record);

// The whole calculation for the sky clock's observer (New York, time zone -5)
// on its fixed date at hour:minute:30.
SunTimesForClock GetSunTimesForClock(int32_t hour, int32_t minute);

// The compact core's input: a date-time of 16-bit fields (the day of week
// and the milliseconds are not used), then the place.
struct SunPositionDateTime
{
    uint16_t year, month, dayOfWeek, day, hour, minute, second, milliseconds;
    double   deltaT;                // seconds
    double   timeZone;              // hours
    double   longitude, latitude;   // degrees
    double   elevation;             // metres
};

struct SunPositionAngles
{
    float azimuth;                  // degrees east from north
    float zenith;                   // topocentric, degrees, without refraction
};

void ComputeSunPositionDetailed(const SunPositionDateTime& input, SunPositionAngles* angles);
