// terrain/SkyClock.h
//
// The sky clock turns the world clock's hour and minute into the sun's
// azimuth and zenith angle, and from those into the direction vector that
// the sky and the lights use (terrain/Sky.h). The observer (New York) and the
// calendar date (15 May 2015) are fixed, so the sun's path depends on the
// clock alone. The formulas are the simple sun-position model of Preetham,
// Shirley and Smits ("A Practical Analytic Model for Daylight"), fed with the
// full Julian day; the precise algorithm is terrain/SolarPosition.h.
//
// Two properties of the day cycle are kept on purpose and are visible to
// every caller:
//   - the standard meridian is 0 until SetSkyObserver runs, so the solar time
//     runs (0 + 74.00597) / 15 = 4.93 hours ahead of the clock and the sun
//     stands highest at about 7:00;
//   - GetSunDirection puts the zenith angle's cosine in the third component;
//     the second (which the sky reads as the world's up axis) is the
//     horizontal sin(azimuth) sin(zenith).
//
// The class also holds the daylight-sky model of the same paper (zenith
// luminance and chromaticities, distribution coefficients, and PerezSkyValue),
// which SetSkyObserver computes; nothing draws with it yet.
//
// Threads: main thread only; one global instance, g_SkyClock.
#pragma once

#include "platform/d3d9/D3D9Types.h"

#include <cstdint>

struct SkyObserverDate
{
    int32_t year, month, day;
};

// The fixed date of the sky's sun path.
const SkyObserverDate kObserverDate = { 2015, 5, 15 };
const float  kObserverLatitude  = 40.71427f;       // degrees
const float  kObserverLongitude = -74.00597f;      // degrees east
const double kObserverTimeZone  = -5.0;            // hours

// Meeus's calendar formula; January and February count as months 13 and 14
// of the year before, and dates after 4 October 1582 are Gregorian.
double ComputeJulianDay(int month, int year, int day, int hour, int minute, int second, double timeZone);

struct SkySunAngles
{
    float azimuth;                   // radians
    float zenith;                    // radians
};

// One channel's distribution coefficients of the daylight model.
struct PerezCoefficients
{
    float A, B, C, D, E;
};

class CSkyClock
{
public:
    CSkyClock();

    // Julian day, decimal hour, sun azimuth and zenith for hour:minute:30 of
    // the fixed date. The sky calls it every frame.
    void         UpdateSunPosition(int hour, int minute);
    // distance x (cos az sin zen, sin az sin zen, cos zen); a negative
    // distance points away from the sun.
    D3DXVECTOR3  GetSunDirection(float distance) const;
    SkySunAngles GetSunAngles(int hour, int minute);
    SkySunAngles GetSunAnglesClamped(int hour, int minute);   // hour to 0..23, minute to 0..59
    // Stores the observer and turbidity, sets the standard meridian to
    // timeZone x 15, updates the sun for the world clock's hour and minute
    // (given by the caller) and computes the daylight model.
    void         SetSkyObserver(float latitude, float longitude, float timeZone, float julianDay,
                                float decimalHour, float turbidity, int clockHour, int clockMinute);
    // zenithValue x F(theta, gamma) / F(0, sun zenith), F the model's
    // distribution for the coefficients.
    float        PerezSkyValue(const PerezCoefficients& coefficients, float theta, float gamma,
                               float zenithValue) const;

    float   m_Latitude;              // degrees, reported only
    float   m_Longitude;             // degrees, reported only
    float   m_StandardMeridian;      // degrees; 0 until SetSkyObserver
    float   m_JulianDay;             // of the last update
    float   m_DecimalHour;           // of the last update
    float   m_SunAzimuth;            // radians
    float   m_SunZenith;             // radians

    // The daylight model, set by SetSkyObserver.
    float   m_Turbidity;
    float   m_SunVector[3];
    float   m_ZenithLuminance;       // Yz
    float   m_ZenithX;               // xz
    float   m_ZenithY;               // yz
    PerezCoefficients m_PerezY, m_PerezX, m_PerezYChroma;   // for Y, x and y
};

extern CSkyClock g_SkyClock;
