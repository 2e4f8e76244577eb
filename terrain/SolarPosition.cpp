/*
 * Computes the sun's position for a date, time and observer through a chain of steps sharing one
 * SolarPositionInput record, each filling fields the next reads. CalculateSolarPosition validates,
 * works on a copy, computes the Julian day, the geocentric then topocentric sun, the refracted
 * zenith and azimuths. When the function code asks, it adds incidence and rise, transit and set
 * times, and writes the copy back only on success. CalculateSunRiseTransitSet reruns the
 * geocentric step for three days and interpolates. GetSunTimesForClock and GetSunTimes wrap this
 * for the game clock.
 */
#include "terrain/SolarPosition.h"
#include "terrain/SolarPositionTerms.h"

#include <cmath>

namespace
{
    const double kPi = 3.14159265358979323846;
    const double kSunRadius = 0.26667;          // degrees
    // Indices into the three-element arrays of CalculateSunRiseTransitSet.
    const int kRise = 0, kTransit = 1, kSet = 2;

    double Radians(double degrees) { return degrees * kPi / 180.0; }
    double Degrees(double radians) { return radians * 180.0 / kPi; }

    // Wraps into [0, 360) through the fractional part of degrees / 360: -30 gives 330 and 725
    // gives 5.
    double LimitDegrees(double degrees)
    {
        degrees /= 360.0;
        double limited = 360.0 * (degrees - std::floor(degrees));
        return limited < 0.0 ? limited + 360.0 : limited;
    }

    // The same wrap with a period of 180: 200 gives 20.
    double LimitDegrees180(double degrees)
    {
        degrees /= 180.0;
        double limited = 180.0 * (degrees - std::floor(degrees));
        return limited < 0.0 ? limited + 180.0 : limited;
    }

    // Wraps into [0, 360) first and then folds the upper half down, so 270 gives -90 while 180
    // stays 180.
    double LimitDegrees180pm(double degrees)
    {
        degrees /= 360.0;
        double limited = 360.0 * (degrees - std::floor(degrees));
        if (limited < -180.0)
            limited += 360.0;
        else if (limited > 180.0)
            limited -= 360.0;
        return limited;
    }

    // Fractional part in [0, 1): 1.25 gives 0.25 and -0.25 gives 0.75.
    double LimitZeroToOne(double value)
    {
        double limited = value - std::floor(value);
        return limited < 0.0 ? limited + 1.0 : limited;
    }

    // Removes a whole day of 1440 minutes when a wrapped angle has pushed the value past 20
    // minutes either way: 1435 gives -5.
    double LimitMinutes(double minutes)
    {
        if (minutes < -20.0)
            return minutes + 1440.0;
        if (minutes > 20.0)
            return minutes - 1440.0;
        return minutes;
    }

    // The same calendar formula as ComputeJulianDay, except that fractional seconds plus deltaUt1
    // enter the day fraction. Only Gregorian dates reach the century correction, and their years
    // are positive, so trunc and floor agree there.
    double JulianDay(int year, int month, int day, int hour, int minute, double second, double deltaUt1,
                     double timeZone)
    {
        const double dayDecimal = day + (hour - timeZone + (minute + (second + deltaUt1) / 60.0) / 60.0) / 24.0;
        if (month < 3)
        {
            month += 12;
            --year;
        }
        double julianDay = std::floor(365.25 * (year + 4716.0)) + std::floor(30.6001 * (month + 1)) + dayDecimal -
                           1524.5;
        if (julianDay > 2299160.0)
        {
            const double a = std::trunc(year / 100.0);
            julianDay += 2.0 - a + std::trunc(a / 4.0);
        }
        return julianDay;
    }

    // sum over the series i of (sum A cos(B + C t)) t^i, in 1e-8 units.
    double EarthValue(const SolarTermSeries* series, int count, double millennium)
    {
        double total = 0.0;
        for (int i = 0; i < count; ++i)
        {
            double sum = 0.0;
            for (int j = 0; j < series[i].count; ++j)
            {
                const SolarPeriodicTerm& term = series[i].terms[j];
                sum += term.a * std::cos(term.b + term.c * millennium);
            }
            // Series i is weighted by millennium to the power i; pow(0, 0) is 1, so at millennium
            // 0 only series 0 contributes.
            total += sum * std::pow(millennium, i);
        }
        return total / 1.0e8;
    }

    // Horner form of a x^3 + b x^2 + c x + d.
    double ThirdOrder(double a, double b, double c, double d, double x)
    {
        return ((a * x + b) * x + c) * x + d;
    }

    // Reads x0 to x4, so GeocentricSun must set them before calling this. Each term's argument is
    // the dot product of those five angles with the term's multipliers, taken in degrees, and both
    // sums are scaled by 1 / 36000000.
    void Nutation(SolarPositionInput* s)
    {
        const double t = s->julianEphemerisCentury;
        const double x[5] = { s->x0, s->x1, s->x2, s->x3, s->x4 };
        double sumPsi = 0.0, sumEpsilon = 0.0;
        for (const NutationTerm& term : kNutation)
        {
            double argument = 0.0;
            for (int j = 0; j < 5; ++j)
                argument += x[j] * term.y[j];
            sumPsi += (term.a + term.b * t) * std::sin(Radians(argument));
            sumEpsilon += (term.c + term.d * t) * std::cos(Radians(argument));
        }
        s->nutationLongitude = sumPsi / 36000000.0;
        s->nutationObliquity = sumEpsilon / 36000000.0;
    }

    // A tenth-degree polynomial in u = millennium / 10, evaluated by nesting; the caller divides
    // the result by 3600 before adding the nutation in obliquity.
    double MeanObliquity(double millennium)
    {
        const double u = millennium / 10.0;
        return 84381.448 +
               u * (-4680.93 +
                    u * (-1.55 +
                         u * (1999.25 +
                              u * (-51.38 + u * (-249.67 + u * (-39.05 + u * (7.12 + u * (27.87 + u * (5.79 + u * 2.45)))))))));
    }

    // Steps 3 to 11: from the Julian day to the geocentric right ascension and
    // declination.
    void GeocentricSun(SolarPositionInput* s)
    {
        // deltaT, in seconds, moves only the ephemeris day, which drives the heliocentric series
        // and the nutation; the sidereal time below uses the plain Julian day and century.
        s->julianCentury = (s->julianDay - 2451545.0) / 36525.0;
        s->julianEphemerisDay = s->julianDay + s->deltaT / 86400.0;
        s->julianEphemerisCentury = (s->julianEphemerisDay - 2451545.0) / 36525.0;
        s->julianEphemerisMillennium = s->julianEphemerisCentury / 10.0;
        const double jme = s->julianEphemerisMillennium;

        s->earthLongitude = LimitDegrees(Degrees(EarthValue(kEarthLongitudeTerms, kEarthLongitudeSeries, jme)));
        s->earthLatitude = Degrees(EarthValue(kEarthLatitudeTerms, kEarthLatitudeSeries, jme));
        s->earthRadius = EarthValue(kEarthRadiusTerms, kEarthRadiusSeries, jme);
        // The sun is seen in the direction opposite the Earth's heliocentric one, hence the 180
        // degrees and the negated latitude.
        s->geocentricLongitude = LimitDegrees(s->earthLongitude + 180.0);
        s->geocentricLatitude = -s->earthLatitude;

        const double jce = s->julianEphemerisCentury;
        s->x0 = ThirdOrder(1.0 / 189474.0, -0.0019142, 445267.11148, 297.85036, jce);
        s->x1 = ThirdOrder(-1.0 / 300000.0, -0.0001603, 35999.05034, 357.52772, jce);
        s->x2 = ThirdOrder(1.0 / 56250.0, 0.0086972, 477198.867398, 134.96298, jce);
        s->x3 = ThirdOrder(1.0 / 327270.0, -0.0036825, 483202.017538, 93.27191, jce);
        s->x4 = ThirdOrder(1.0 / 450000.0, 0.0020708, -1934.136261, 125.04452, jce);
        Nutation(s);

        s->meanObliquity = MeanObliquity(jme);
        s->trueObliquity = s->nutationObliquity + s->meanObliquity / 3600.0;
        s->aberration = -20.4898 / (3600.0 * s->earthRadius);
        s->apparentSunLongitude = s->geocentricLongitude + s->nutationLongitude + s->aberration;

        const double jc = s->julianCentury;
        s->greenwichMeanSiderealTime = LimitDegrees(280.46061837 + 360.98564736629 * (s->julianDay - 2451545.0) +
                                                    jc * jc * (0.000387933 - jc / 38710000.0));
        s->greenwichApparentSiderealTime =
            s->greenwichMeanSiderealTime + s->nutationLongitude * std::cos(Radians(s->trueObliquity));

        const double lambda = Radians(s->apparentSunLongitude);
        const double epsilon = Radians(s->trueObliquity);
        const double beta = Radians(s->geocentricLatitude);
        // atan2 keeps the quadrant and LimitDegrees puts the right ascension in [0, 360); the
        // declination needs no wrap because asin already lies in [-90, 90].
        s->rightAscension = LimitDegrees(
            Degrees(std::atan2(std::sin(lambda) * std::cos(epsilon) - std::tan(beta) * std::sin(epsilon),
                               std::cos(lambda))));
        s->declination = Degrees(std::asin(std::sin(beta) * std::cos(epsilon) +
                                           std::cos(beta) * std::sin(epsilon) * std::sin(lambda)));
    }

    // Steps 12 to 16: hour angle, parallax, topocentric elevation without
    // refraction.
    void TopocentricSun(SolarPositionInput* s)
    {
        // Longitude is added, so it counts positive to the east; the hour angle is wrapped into
        // [0, 360).
        s->hourAngle = LimitDegrees(s->greenwichApparentSiderealTime + s->longitude - s->rightAscension);
        s->equatorialParallax = 8.794 / (3600.0 * s->earthRadius);

        const double latitude = Radians(s->latitude);
        const double xi = Radians(s->equatorialParallax);
        const double hourAngle = Radians(s->hourAngle);
        const double delta = Radians(s->declination);
        const double u = std::atan(0.99664719 * std::tan(latitude));
        const double y = 0.99664719 * std::sin(u) + s->elevation * std::sin(latitude) / 6378140.0;
        const double x = std::cos(u) + s->elevation * std::cos(latitude) / 6378140.0;
        const double deltaAlpha =
            std::atan2(-x * std::sin(xi) * std::sin(hourAngle), std::cos(delta) - x * std::sin(xi) * std::cos(hourAngle));
        s->topocentricDeclination =
            Degrees(std::atan2((std::sin(delta) - y * std::sin(xi)) * std::cos(deltaAlpha),
                               std::cos(delta) - x * std::sin(xi) * std::cos(hourAngle)));
        s->parallaxRightAscension = Degrees(deltaAlpha);
        s->topocentricRightAscension = s->rightAscension + s->parallaxRightAscension;
        s->topocentricHourAngle = s->hourAngle - s->parallaxRightAscension;

        const double deltaPrime = Radians(s->topocentricDeclination);
        s->elevationUncorrected =
            Degrees(std::asin(std::sin(latitude) * std::sin(deltaPrime) +
                              std::cos(latitude) * std::cos(deltaPrime) * std::cos(Radians(s->topocentricHourAngle))));
    }

    double RefractionCorrection(const SolarPositionInput& s)
    {
        const double e0 = s.elevationUncorrected;
        // Below -(sun radius + refraction) degrees, -0.83337 with the clock's 0.5667 refraction,
        // the sun counts as set and gets no correction. Above it, the correction grows with
        // pressure and shrinks as temperature rises.
        if (e0 < -(kSunRadius + s.atmosphericRefraction))
            return 0.0;
        return (s.pressure / 1010.0) * (283.0 / (273.0 + s.temperature)) * 1.02 /
               (60.0 * std::tan(Radians(e0 + 10.3 / (e0 + 5.11))));
    }

    // Step 18 from the topocentric hour angle and declination.
    void Azimuths(SolarPositionInput* s)
    {
        const double h = Radians(s->topocentricHourAngle);
        const double latitude = Radians(s->latitude);
        // Adding 180 and wrapping turns the astronomers' azimuth into the stored one: 350 becomes
        // 170.
        s->azimuthAstronomers = LimitDegrees(Degrees(std::atan2(
            std::sin(h), std::cos(h) * std::sin(latitude) - std::tan(Radians(s->topocentricDeclination)) * std::cos(latitude))));
        s->azimuth = LimitDegrees(s->azimuthAstronomers + 180.0);
    }

    double IncidenceAngle(const SolarPositionInput& s)
    {
        // Needs zenith and azimuthAstronomers, so it runs only after both are set; slope 0 reduces
        // the result to the zenith angle itself.
        const double zenith = Radians(s.zenith);
        const double slope = Radians(s.slope);
        return Degrees(std::acos(std::cos(zenith) * std::cos(slope) +
                                 std::sin(slope) * std::sin(zenith) *
                                     std::cos(Radians(s.azimuthAstronomers - s.azimuthRotation))));
    }

    double EquationOfTime(const SolarPositionInput& s)
    {
        const double jme = s.julianEphemerisMillennium;
        const double meanLongitude = LimitDegrees(
            280.4664567 +
            jme * (360007.6982779 + jme * (0.03032028 + jme * (1.0 / 49931.0 + jme * (-1.0 / 15300.0 + jme * (-1.0 / 2000000.0))))));
        // Four minutes per degree turns the angle difference into minutes before LimitMinutes
        // removes any whole-day wrap.
        return LimitMinutes(4.0 * (meanLongitude - 0.0057183 - s.rightAscension +
                                   s.nutationLongitude * std::cos(Radians(s.trueObliquity))));
    }

    // SOLAR_ALL turns on both optional parts.
    bool WantsIncidence(int32_t function) { return function == SOLAR_WITH_INCIDENCE || function == SOLAR_ALL; }
    bool WantsRiseSet(int32_t function) { return function == SOLAR_WITH_RISE_SET || function == SOLAR_ALL; }
}

int32_t ValidateSolarPositionInput(const SolarPositionInput& r)
{
    // Checks run in this order and the first failure's code is returned; the negated comparisons
    // below make a NaN fail its range too.
    if (r.year < -2000 || r.year > 6000) return SOLAR_BAD_YEAR;
    if (r.month < 1 || r.month > 12) return SOLAR_BAD_MONTH;
    if (r.day < 1 || r.day > 31) return SOLAR_BAD_DAY;
    if (r.hour < 0 || r.hour > 24) return SOLAR_BAD_HOUR;
    if (r.minute < 0 || r.minute > 59) return SOLAR_BAD_MINUTE;
    if (!(r.second >= 0.0 && r.second < 60.0)) return SOLAR_BAD_SECOND;
    if (!(r.pressure >= 0.0 && r.pressure <= 5000.0)) return SOLAR_BAD_PRESSURE;
    if (!(r.temperature > -273.0 && r.temperature <= 6000.0)) return SOLAR_BAD_TEMPERATURE;
    if (!(r.deltaUt1 > -1.0 && r.deltaUt1 < 1.0)) return SOLAR_BAD_DELTA_UT1;
    // Hour 24 passes the range check above, but only as exactly 24:00:00.
    if (r.hour == 24 && r.minute > 0) return SOLAR_BAD_MINUTE;
    if (r.hour == 24 && r.second > 0.0) return SOLAR_BAD_SECOND;
    if (!(std::fabs(r.deltaT) <= 8000.0)) return SOLAR_BAD_DELTA_T;
    if (!(std::fabs(r.timeZone) <= 18.0)) return SOLAR_BAD_TIME_ZONE;
    if (!(std::fabs(r.longitude) <= 180.0)) return SOLAR_BAD_LONGITUDE;
    if (!(std::fabs(r.latitude) <= 90.0)) return SOLAR_BAD_LATITUDE;
    if (!(std::fabs(r.atmosphericRefraction) <= 5.0)) return SOLAR_BAD_REFRACTION;
    if (!(r.elevation >= -6500000.0)) return SOLAR_BAD_ELEVATION;
    // Slope and rotation are checked only when the incidence angle will be computed.
    if (WantsIncidence(r.function))
    {
        if (!(std::fabs(r.slope) <= 360.0)) return SOLAR_BAD_SLOPE;
        if (!(std::fabs(r.azimuthRotation) <= 360.0)) return SOLAR_BAD_AZIMUTH_ROTATION;
    }
    return SOLAR_INPUT_OK;
}

int32_t CalculateSolarPosition(SolarPositionInput* record)
{
    const int32_t code = ValidateSolarPositionInput(*record);
    if (code != SOLAR_INPUT_OK)
        return code;
    // On a validation failure the caller's record comes back unchanged; on success every field is
    // replaced by the copy's, inputs included.
    SolarPositionInput s = *record;
    s.julianDay = JulianDay(s.year, s.month, s.day, s.hour, s.minute, s.second, s.deltaUt1, s.timeZone);
    GeocentricSun(&s);
    TopocentricSun(&s);
    // Refraction reads elevationUncorrected, so it must follow TopocentricSun, and the zenith must
    // be set before IncidenceAngle reads it.
    s.refractionCorrection = RefractionCorrection(s);
    s.topocentricElevation = s.elevationUncorrected + s.refractionCorrection;
    s.zenith = 90.0 - s.topocentricElevation;
    Azimuths(&s);
    if (WantsIncidence(s.function))
        s.incidence = IncidenceAngle(s);
    if (WantsRiseSet(s.function))
    {
        // The equation of time is filled only on this path.
        s.equationOfTime = EquationOfTime(s);
        CalculateSunRiseTransitSet(&s);
    }
    *record = s;
    return SOLAR_INPUT_OK;
}

namespace
{
    // Quadratic interpolation through the values of the day before, the day and the day after at
    // day fraction n, returning values[1] at n = 0. A difference of 2 or more, as when right
    // ascension wraps past 360, is cut to its fractional part: -358.9 becomes 0.1.
    double InterpolateRts(const double values[3], double n)
    {
        double a = values[1] - values[0];
        double b = values[2] - values[1];
        if (std::fabs(a) >= 2.0)
            a = LimitZeroToOne(a);
        if (std::fabs(b) >= 2.0)
            b = LimitZeroToOne(b);
        return values[1] + n * (a + b + (b - a) * n) / 2.0;
    }

    double SunAltitude(double latitude, double declination, double hourAngle)
    {
        const double phi = Radians(latitude);
        const double delta = Radians(declination);
        return Degrees(std::asin(std::sin(phi) * std::sin(delta) +
                                 std::cos(phi) * std::cos(delta) * std::cos(Radians(hourAngle))));
    }

    // The hour angle at which the sun's centre stands at h0Prime; -99999 when
    // it never does that day.
    double RiseSetHourAngle(double latitude, double declination, double h0Prime)
    {
        const double phi = Radians(latitude);
        const double delta = Radians(declination);
        const double argument = (std::sin(Radians(h0Prime)) - std::sin(phi) * std::sin(delta)) /
                                (std::cos(phi) * std::cos(delta));
        // Outside [-1, 1] the sun stays above or below h0Prime all day; otherwise acos lies in [0,
        // 180] and the wrap maps an exact 180 to 0.
        if (std::fabs(argument) > 1.0)
            return kNoSunEvent;
        return LimitDegrees180(Degrees(std::acos(argument)));
    }

    double LocalHours(double dayFraction, double timeZone)
    {
        // Shifts a UT day fraction by the zone and wraps it into one day: 0.9 at zone -5 gives
        // 0.6917, that is 16.6 hours.
        return 24.0 * LimitZeroToOne(dayFraction + timeZone / 24.0);
    }
}

void CalculateSunRiseTransitSet(SolarPositionInput* s)
{
    // The altitude of the sun's centre at rise and set: -(0.26667 + refraction) degrees, -0.83337
    // for the clock's 0.5667.
    const double h0Prime = -(kSunRadius + s->atmosphericRefraction);

    // The sun at 0 h UT of the date, and on the days before and after.
    SolarPositionInput day = *s;
    // The copy keeps the caller's observer; its Julian day moves to 0 h UT of the date, and deltaT
    // 0 makes the ephemeris day equal the Julian day in GeocentricSun.
    day.julianDay = JulianDay(s->year, s->month, s->day, 0, 0, 0.0, 0.0, 0.0);
    day.deltaT = 0.0;
    GeocentricSun(&day);
    const double siderealTime = day.greenwichApparentSiderealTime;
    double alpha[3], delta[3];
    // Stepping back one day first lets the loop fill indices 0, 1 and 2 with the day before, the
    // date and the day after; the sidereal time stays the one for the date.
    day.julianDay -= 1.0;
    for (int i = 0; i < 3; ++i)
    {
        GeocentricSun(&day);
        alpha[i] = day.rightAscension;
        delta[i] = day.declination;
        day.julianDay += 1.0;
    }

    double m[3];
    // Transit as a fraction of the UT day, before wrapping; rise and set are placed h0 / 360
    // before and after it.
    m[kTransit] = (alpha[1] - s->longitude - siderealTime) / 360.0;
    const double h0 = RiseSetHourAngle(s->latitude, delta[1], h0Prime);
    // A real hour angle is never negative, so only the no-event sentinel lands here; all six
    // outputs get the sentinel, while equationOfTime keeps its value.
    if (h0 < 0.0)
    {
        s->sunriseHourAngle = s->sunsetHourAngle = s->transitAltitude = kNoSunEvent;
        s->sunTransit = s->sunrise = s->sunset = kNoSunEvent;
        return;
    }
    m[kRise] = LimitZeroToOne(m[kTransit] - h0 / 360.0);
    m[kSet] = LimitZeroToOne(m[kTransit] + h0 / 360.0);
    m[kTransit] = LimitZeroToOne(m[kTransit]);

    double hPrime[3], deltaPrime[3], altitude[3];
    for (int i = 0; i < 3; ++i)
    {
        // Sidereal time advances 360.985647 degrees per day, and the interpolation reads the
        // fraction n shifted by deltaT seconds.
        const double nu = siderealTime + 360.985647 * m[i];
        const double n = m[i] + s->deltaT / 86400.0;
        const double alphaPrime = InterpolateRts(alpha, n);
        deltaPrime[i] = InterpolateRts(delta, n);
        hPrime[i] = LimitDegrees180pm(nu + s->longitude - alphaPrime);
        altitude[i] = SunAltitude(s->latitude, deltaPrime[i], hPrime[i]);
    }
    s->sunriseHourAngle = hPrime[kRise];
    s->sunsetHourAngle = hPrime[kSet];
    s->transitAltitude = altitude[kTransit];

    const double phi = Radians(s->latitude);
    // Corrects each event's day fraction by the altitude error at it, divided by how fast altitude
    // changes with hour angle there.
    auto event = [&](int i) {
        return m[i] + (altitude[i] - h0Prime) /
                          (360.0 * std::cos(Radians(deltaPrime[i])) * std::cos(phi) * std::sin(Radians(hPrime[i])));
    };
    // The transit is corrected by its local hour angle alone; all three times come out as local
    // hours in [0, 24).
    s->sunTransit = LocalHours(m[kTransit] - hPrime[kTransit] / 360.0, s->timeZone);
    s->sunrise = LocalHours(event(kRise), s->timeZone);
    s->sunset = LocalHours(event(kSet), s->timeZone);
}

namespace
{
    // Truncates both parts: 5.575 hours gives 5:34, since 34.5 minutes becomes 34.
    SolarClockTime ClockTimeOf(double hours)
    {
        const int32_t hour = static_cast<int32_t>(hours);
        return { hour, static_cast<int32_t>((hours - hour) * 60.0) };
    }
}

SunTimesForClock GetSunTimesForClock(int32_t hour, int32_t minute)
{
    // The date, observer, zone and 30 seconds equal the sky clock's values, so this is the precise
    // counterpart of its sun for the same clock time. Pressure and temperature act only through
    // refraction, slope and rotation only through the incidence angle.
    SolarPositionInput s = {};
    s.year = 2015;
    s.month = 5;
    s.day = 15;
    s.hour = hour;
    s.minute = minute;
    s.second = 30.0;
    s.deltaUt1 = 0.0;
    s.deltaT = 67.0;
    s.timeZone = -5.0;
    s.longitude = -74.00597;
    s.latitude = 40.71427;
    s.elevation = 0.0;
    s.pressure = 820.0;
    s.temperature = 11.0;
    s.slope = 30.0;
    s.azimuthRotation = -10.0;
    s.atmosphericRefraction = 0.5667;
    return GetSunTimes(s);
}

SunTimesForClock GetSunTimes(SolarPositionInput s)
{
    // The function code is forced to SOLAR_ALL so rise and set are always computed; on a
    // validation error only status is set and every other field stays zero.
    s.function = SOLAR_ALL;
    SunTimesForClock result = {};
    result.status = CalculateSolarPosition(&s);
    if (result.status != SOLAR_INPUT_OK)
        return result;
    result.azimuth = s.azimuth;
    result.zenith = s.zenith;
    // The sentinel is compared exactly; CalculateSunRiseTransitSet stores it unchanged.
    result.hasSunrise = s.sunrise != kNoSunEvent;
    result.hasSunset = s.sunset != kNoSunEvent;
    if (result.hasSunrise)
        result.sunrise = ClockTimeOf(s.sunrise);
    if (result.hasSunset)
        result.sunset = ClockTimeOf(s.sunset);
    return result;
}

void ComputeSunPositionDetailed(const SunPositionDateTime& input, SunPositionAngles* angles)
{
    // No validation runs here and every field not set stays zero; the zenith comes from the
    // elevation without refraction, so near the horizon it differs from CalculateSolarPosition's.
    SolarPositionInput s = {};
    s.deltaT = input.deltaT;
    s.timeZone = input.timeZone;
    s.longitude = input.longitude;
    s.latitude = input.latitude;
    s.elevation = input.elevation;
    s.julianDay = JulianDay(input.year, input.month, input.day, input.hour, input.minute, input.second, 0.0,
                            input.timeZone);
    GeocentricSun(&s);
    TopocentricSun(&s);
    s.zenith = 90.0 - s.elevationUncorrected;
    Azimuths(&s);
    angles->azimuth = static_cast<float>(s.azimuth);
    angles->zenith = static_cast<float>(s.zenith);
}
