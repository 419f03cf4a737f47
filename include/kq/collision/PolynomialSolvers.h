// PolynomialSolvers.h
//
// Single-precision solvers for the monic quadratic, cubic and quartic that the cylinder tests meet where a sphere
// or a segment touches the curved rim of a cap. Each works on the coefficients below the leading 1 and keeps no
// state; root arrays belong to the caller.
#pragma once
#include "kq/Export.h"

namespace KQ
{
// x² + a·x + b = 0. Writes both roots, smaller first, and returns 2 when the discriminant is not negative (a zero
// one gives two equal roots); otherwise writes 0 and 0 and returns 0, as it does for a NaN discriminant.
KQ_API int CollisionShared_SolveQuadratic(float a, float b, float* roots);

// One real root of x³ + a·x² + b·x + c = 0. With three real roots, the largest when a < 0 and the smallest
// otherwise. Coefficients too large to square in float give the root of the dominant terms instead.
KQ_API float CollisionShared_SolveCubic(float a, float b, float c);

// x⁴ + a·x³ + b·x² + c·x + d = 0 by Ferrari's factorisation into two quadratics, arranged to avoid cancellation.
// Returns 0, 2 or 4: the roots of the first quadratic, then those of the second, each pair ascending but the four
// not sorted as a whole. When neither resolvent root tried gives a real factorisation the array is left alone;
// otherwise both quadratics write their pairs (0 and 0 for one without roots), the second after the first's roots.
KQ_API int CollisionShared_SolveQuartic(float a, float b, float c, float d, float* roots);
} // namespace KQ
