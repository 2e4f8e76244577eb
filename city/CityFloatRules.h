// city/CityFloatRules.h
//
// The floating-point rules of the city code. Server and clients build the
// same city from the same plan and seed only when every float operation
// rounds the same way on every machine, so city sources are compiled without
// contracting a multiply and an add into one fused operation (which rounds
// once instead of twice) and without fast-maths reordering. Every city source
// includes this header first; the build must not add -ffast-math for them.
// Float-specified arithmetic is written in float, with float literals, so
// that no step is widened to double behind the reader's back.
#pragma once

#if defined(__clang__)
#pragma STDC FP_CONTRACT OFF
#endif

#if defined(__FAST_MATH__)
#error "the city must not be built with fast maths: its results would differ between machines"
#endif
