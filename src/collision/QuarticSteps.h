// QuarticSteps.h
//
// The two steps of the quartic solver on their own: the resolvent cubic's root, and the factorisation of the
// quartic into two quadratics on a given resolvent root. The solver runs them in order; the tests call them
// singly to measure what the second attempt of the solver (the smallest resolvent root) adds.
#pragma once

namespace KQ
{
// Which real root of a cubic with three of them: the one the cubic solver returns (the largest when a < 0, the
// smallest otherwise), or always the smallest.
enum CubicRootChoice
{
    CUBIC_ROOT_BY_SIGN,
    CUBIC_ROOT_SMALLEST
};

float SolveCubicRoot(float a, float b, float c, CubicRootChoice choice);

// Factorises x⁴ + a·x³ + b·x² + c·x + d on the resolvent root g and solves both quadratics into roots; returns
// their root count, or -1, with roots untouched, when g gives no real factorisation (a negative L or O). Tolerant:
// an L or O negative by less than 1e-5 of its scale counts as 0, for a root that rounding left a little off.
int FactoriseQuartic(float a, float b, float c, float d, float g, bool tolerant, float* roots);
} // namespace KQ
