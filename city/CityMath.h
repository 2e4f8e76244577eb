// city/CityMath.h
//
// Small maths helpers beside the city code: rotation matrices from angles in
// degrees, a matrix product, the turn of a transform about the vertical axis
// (the traffic lights use it), and a value-noise pair (an integer hash noise
// and a cosine interpolation).
//
// Matrices are Direct3D's: row vectors (a point transforms as p x M), the
// translation in the last row. Degrees become radians through the
// single-precision factor kCityDegreesToRadians. The rotation setters write
// only their four elements and expect the rest of the matrix to be the
// identity already. Stateless; any thread.
#pragma once

#include "platform/d3d9/D3D9Types.h"

const float kCityDegreesToRadians = 0.0174532924f;

// _22 = cos, _23 = sin, _32 = -sin, _33 = cos.
void SetRotationXDegrees(D3DXMATRIX* matrix, float degrees);
// _11 = cos, _13 = -sin, _31 = sin, _33 = cos.
void SetRotationYDegrees(D3DXMATRIX* matrix, float degrees);
// _11 = cos, _12 = sin, _21 = -sin, _22 = cos.
void SetRotationZDegrees(D3DXMATRIX* matrix, float degrees);

// out = a x b; out may be a or b.
void MultiplyMatrices(D3DXMATRIX* out, const D3DXMATRIX& a, const D3DXMATRIX& b);

// Turns the transform about the vertical axis by -degrees: matrix becomes
// RotationY(-degrees) x matrix.
void RotateTransformY(D3DXMATRIX* matrix, float degrees);

// A value in [-1, 1], fully determined by the integer part of x + 57 y + 57.
float IntegerNoise2D(double x, double y);

// a at t = 0, b at t = 1, eased by a half cosine wave in between.
double CosineInterpolate(double a, double b, double t);
