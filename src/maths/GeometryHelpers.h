// GeometryHelpers.h
//
// The small pieces that Geometry.cpp and GeometrySwept.cpp both build on: the unit-range test and clamp of a
// parameter, and the parameter at which one line comes nearest to another.
#pragma once
#include "kq/maths/Vec3.h"

namespace KQ
{
// Written so that NaN is not within the range: a non-finite parameter or time never becomes a hit.
inline bool IsWithinUnitRange(float t)
{
    return t >= 0.0f && t <= 1.0f;
}

inline float ClampToUnitRange(float t)
{
    if (t < 0.0f)
        return 0.0f;
    if (t > 1.0f)
        return 1.0f;
    return t;
}

// The parameter s at which the line a0 + dA·s comes nearest to the line through b0 along dB, given their common
// normal n = dA × dB, which the caller has found long enough: a crosses there the plane through b0 that holds dB
// and n (the divisor is -|n|² in exact arithmetic).
inline float NearestParameterToLine(const Vec3& a0, const Vec3& dA, const Vec3& b0, const Vec3& dB, const Vec3& n)
{
    const Vec3 plane = Cross(n, dB);
    return Dot(plane, b0 - a0) / Dot(plane, dA);
}
} // namespace KQ
