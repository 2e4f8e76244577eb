/*
 * Turns a clock hour and minute on a fixed date into the sun's azimuth and zenith angle, and
 * derives a daylight-sky model from them. UpdateSunPosition computes the Julian day with
 * ComputeJulianDay and stores it and the decimal hour in single precision. It then feeds the
 * stored values into the seasonal and hour-angle formulas; GetSunAngles and GetSunDirection read
 * the stored angles back. SetSkyObserver stores its arguments, reruns UpdateSunPosition, then
 * fills the sun vector, zenith values and coefficient sets from the new zenith angle and the
 * turbidity, which PerezSkyValue reads with m_SunZenith.
 */
#include "terrain/SkyClock.h"

#include <algorithm>
#include <cmath>

CSkyClock g_SkyClock;

namespace
{
    const double kPi = 3.14159265358979323846;
    // The observer's latitude in radians, as the formulas use it.
    const double kLatitudeRadians = 0.7105980910182679;
    // Equals kObserverLongitude; only the solar-time term reads it, against m_StandardMeridian.
    const double kLongitudeDegrees = -74.00597;

    // Evaluates each row as a cubic in theta by Horner's rule, then combines the three results as
    // a quadratic in turbidity. At theta 0 only each row's last entry counts; for the x rows and
    // turbidity 2 that gives 2 x 0.00394 + 0.25886 = 0.26674.
    float Chromaticity(const float rows[3][4], float theta, float turbidity)
    {
        float weighted[3];
        for (int i = 0; i < 3; ++i)
            weighted[i] = ((rows[i][0] * theta + rows[i][1]) * theta + rows[i][2]) * theta + rows[i][3];
        return turbidity * turbidity * weighted[0] + turbidity * weighted[1] + weighted[2];
    }

    // The three rows are the turbidity-squared, turbidity and constant terms read by Chromaticity,
    // each holding its theta coefficients from the cube down.
    const float kZenithXRows[3][4] = {
        { 0.00165f, -0.00375f, 0.00209f, 0.0f },
        { -0.02903f, 0.06377f, -0.03202f, 0.00394f },
        { 0.11693f, -0.21196f, 0.06052f, 0.25886f },
    };
    const float kZenithYRows[3][4] = {
        { 0.00275f, -0.00610f, 0.00317f, 0.0f },
        { -0.04214f, 0.08970f, -0.04153f, 0.00516f },
        { 0.15346f, -0.26756f, 0.06670f, 0.26688f },
    };

    // The first factor depends only on the view's zenith angle theta, the second only on its angle
    // gamma from the sun; the distribution is their product.
    float PerezDistribution(const PerezCoefficients& c, float theta, float gamma)
    {
        const float cosGamma = std::cos(gamma);
        return (1.0f + c.A * std::exp(c.B / std::cos(theta))) *
               (1.0f + c.C * std::exp(c.D * gamma) + c.E * cosGamma * cosGamma);
    }
}

// Example: 15 May 2015, 12:00:30 at zone -5 gives 2458497 + 183 + 15 + 17.0083 / 24 - 1524.5 =
// 2457171.2087, and the Gregorian step with a = 20 subtracts 13, returning 2457158.2087. The zone
// is subtracted from the hour, so zone -5 moves the time five hours later.
double ComputeJulianDay(int month, int year, int day, int hour, int minute, int second, double timeZone)
{
    if (month <= 2)
    {
        --year;
        month += 12;
    }
    double julianDay = std::floor(365.25 * (year + 4716)) + std::floor(30.6001 * (month + 1)) + day +
                       ((second / 60.0 + minute) / 60.0 + hour - timeZone) / 24.0 - 1524.5;
    if (julianDay > 2299160.0)
    {
        const double a = std::floor(year / 100.0);
        julianDay += 2.0 - a + std::floor(a / 4.0);
    }
    return julianDay;
}

CSkyClock::CSkyClock()
    : m_Latitude(kObserverLatitude), m_Longitude(kObserverLongitude), m_StandardMeridian(0.0f),
      m_JulianDay(0.0f), m_DecimalHour(0.0f), m_SunAzimuth(0.0f), m_SunZenith(0.0f), m_Turbidity(0.0f),
      m_SunVector{ 0.0f, 0.0f, 0.0f }, m_ZenithLuminance(0.0f), m_ZenithX(0.0f), m_ZenithY(0.0f),
      m_PerezY{}, m_PerezX{}, m_PerezYChroma{}
{
}

void CSkyClock::UpdateSunPosition(int hour, int minute)
{
    m_Latitude = kObserverLatitude;
    m_Longitude = kObserverLongitude;
    const double julianDay = ComputeJulianDay(kObserverDate.month, kObserverDate.year, kObserverDate.day, hour,
                                              minute, 30, kObserverTimeZone);
    // A float near 2.46 million resolves only to 0.25, so the stored day, and the seasonal terms
    // read from it, move in quarter-day steps.
    m_JulianDay = static_cast<float>(julianDay);
    m_DecimalHour = static_cast<float>(hour + minute / 60.0);

    // The seasonal terms read the stored (single-precision) day.
    const double jd = m_JulianDay;
    const double solarTime = m_DecimalHour + 0.17 * std::sin(4.0 * kPi * (jd - 80.0) / 373.0) -
                             0.129 * std::sin(2.0 * kPi * (jd - 8.0) / 355.0) +
                             (m_StandardMeridian - kLongitudeDegrees) / 15.0;
    const double declination = 0.4093 * std::sin(2.0 * kPi * (jd - 81.0) / 368.0);
    // Solar time becomes an angle at 15 degrees per hour; because the zenith formula subtracts the
    // cos(t) term, t = pi (solar time 12) gives the smallest zenith angle, |phi - declination|.
    const double t = solarTime * kPi / 12.0;
    const double phi = kLatitudeRadians;
    m_SunZenith = static_cast<float>(
        kPi / 2.0 - std::asin(std::sin(phi) * std::sin(declination) -
                              std::cos(phi) * std::cos(declination) * std::cos(t)));
    m_SunAzimuth = static_cast<float>(
        -std::atan2(-std::cos(declination) * std::sin(t),
                    -(std::sin(phi) * std::cos(declination) * std::cos(t) + std::cos(phi) * std::sin(declination))));
}

D3DXVECTOR3 CSkyClock::GetSunDirection(float distance) const
{
    return D3DXVECTOR3(distance * std::cos(m_SunAzimuth) * std::sin(m_SunZenith),
                       distance * std::sin(m_SunAzimuth) * std::sin(m_SunZenith), distance * std::cos(m_SunZenith));
}

// Recomputes the sun for the given time first, so the returned angles always match the stored
// fields.
SkySunAngles CSkyClock::GetSunAngles(int hour, int minute)
{
    UpdateSunPosition(hour, minute);
    return { m_SunAzimuth, m_SunZenith };
}

SkySunAngles CSkyClock::GetSunAnglesClamped(int hour, int minute)
{
    // Example: 25:-3 is read as 23:00.
    return GetSunAngles(std::clamp(hour, 0, 23), std::clamp(minute, 0, 59));
}

void CSkyClock::SetSkyObserver(float latitude, float longitude, float timeZone, float julianDay, float decimalHour,
                               float turbidity, int clockHour, int clockMinute)
{
    m_Latitude = latitude;
    m_Longitude = longitude;
    m_JulianDay = julianDay;
    m_DecimalHour = decimalHour;
    m_Turbidity = turbidity;
    m_StandardMeridian = timeZone * 15.0f;
    // This overwrites m_JulianDay and m_DecimalHour with the values for the clock time, so the
    // julianDay and decimalHour arguments do not outlast the call. The sun vector and the model
    // below must come after it because they read the new zenith and azimuth.
    UpdateSunPosition(clockHour, clockMinute);

    const float theta = m_SunZenith;
    const float T = turbidity;
    m_SunVector[0] = std::sin(theta) * std::cos(m_SunAzimuth);
    m_SunVector[1] = std::sin(theta) * std::sin(m_SunAzimuth);
    m_SunVector[2] = std::cos(theta);

    // chi scales with (pi - 2 theta), so with the sun on the horizon tan(chi) is 0 and the
    // luminance is (2.4192 - 0.2155 T) x 1000; for T = 2 that is 1988.2.
    const float chi = (4.0f / 9.0f - T / 120.0f) * (static_cast<float>(kPi) - 2.0f * theta);
    m_ZenithLuminance = ((4.0453f * T - 4.9710f) * std::tan(chi) - 0.2155f * T + 2.4192f) * 1000.0f;
    m_ZenithX = Chromaticity(kZenithXRows, theta, T);
    m_ZenithY = Chromaticity(kZenithYRows, theta, T);

    m_PerezY = { 0.17872f * T - 1.46303f, -0.3554f * T + 0.42749f, -0.02266f * T + 5.32505f,
                 0.12064f * T - 2.57705f, -0.06696f * T + 0.37027f };
    m_PerezX = { -0.01925f * T - 0.25922f, -0.06651f * T + 0.00081f, -0.00041f * T + 0.21247f,
                 -0.06409f * T - 0.89887f, -0.00325f * T + 0.04517f };
    m_PerezYChroma = { -0.01669f * T - 0.26078f, -0.09495f * T + 0.00921f, -0.00792f * T + 0.21023f,
                       -0.04405f * T - 1.65369f, -0.01092f * T + 0.05291f };
}

float CSkyClock::PerezSkyValue(const PerezCoefficients& coefficients, float theta, float gamma,
                               float zenithValue) const
{
    // Dividing by the distribution at the zenith (theta 0, gamma the sun's zenith angle) makes the
    // result equal zenithValue when looking straight up.
    return zenithValue * PerezDistribution(coefficients, theta, gamma) /
           PerezDistribution(coefficients, 0.0f, m_SunZenith);
}
