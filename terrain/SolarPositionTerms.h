// terrain/SolarPositionTerms.h
//
// The published periodic terms of the precise solar position: the Earth's
// heliocentric longitude (six series), latitude (two) and radius vector
// (five), each a table of rows A, B, C summed as A cos(B + C t) with t the
// Julian ephemeris millennium; and the nutation terms, each a row of five
// multipliers of the arguments X0..X4 with its coefficients a, b, c, d.
// Read only by terrain/SolarPosition.cpp.
#pragma once

struct SolarPeriodicTerm
{
    double a, b, c;
};

struct SolarTermSeries
{
    const SolarPeriodicTerm* terms;
    int                      count;
};

const int kEarthLongitudeSeries = 6;
const int kEarthLatitudeSeries  = 2;
const int kEarthRadiusSeries    = 5;
const int kNutationTerms        = 63;

extern const SolarTermSeries kEarthLongitudeTerms[kEarthLongitudeSeries];
extern const SolarTermSeries kEarthLatitudeTerms[kEarthLatitudeSeries];
extern const SolarTermSeries kEarthRadiusTerms[kEarthRadiusSeries];

struct NutationTerm
{
    int    y[5];                    // multipliers of X0..X4
    double a, b, c, d;              // longitude (a + b T) sin, obliquity (c + d T) cos; 0.0001 arc seconds
};

extern const NutationTerm kNutation[kNutationTerms];
