// VehicleMaths.h
//
// The two small functions every vehicle's arithmetic leans on: a clamp, and a sign that follows the sign bit.
#pragma once
#include <math.h>

namespace KQ
{
inline float Clamp(float x, float low, float high)
{
    return x < low ? low : (x > high ? high : x);
}

// +1 or -1 by the sign bit, so that -0 counts as negative and a speed of exactly 0 still has a direction.
inline float SignOf(float x)
{
    return signbit(x) ? -1.0f : 1.0f;
}
} // namespace KQ
