// FlatMinMax.h
//
// The branch-free minimum and maximum of the flat interface, from the sum and the distance of the two values:
// KQ_FastMin and KQ_FastMax return them, and the box union and fit to a point are built on them, so that the
// three give the same roundings.
#pragma once
#include <math.h>

namespace KQ
{
namespace Flat
{
inline float FastMin(float a, float b) { return ((a + b) - fabsf(b - a)) * 0.5f; }
inline float FastMax(float a, float b) { return 0.5f * (fabsf(b - a) + (b + a)); }
} // namespace Flat
} // namespace KQ
