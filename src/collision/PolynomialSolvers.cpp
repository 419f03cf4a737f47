// PolynomialSolvers.cpp
#include "kq/collision/PolynomialSolvers.h"
#include "kq/collision/PairTest.h"
#include "collision/QuarticSteps.h"
#include <math.h>

namespace KQ
{
namespace
{
constexpr float k_fThird = 0.33333334f;
// L and O negative by less than this share of their scale are rounding of a root that makes them 0.
constexpr float k_fFactorTolerance = 1.0e-5f;

// The real cube root with the sign of x, as e^(ln|x|/3); 0 for 0.
float SignedCubeRoot(float x)
{
    if (x == 0.0f)
        return 0.0f;
    const float root = expf(logf(fabsf(x)) * k_fThird);
    return x < 0.0f ? -root : root;
}

// The root of x³ + b·x + c when b or c dwarfs the cubic term: -c/b when b is positive, else -√(-b).
float RootOfDominantTerms(float b, float c)
{
    return b > 0.0f ? -c / b : -sqrtf(-b);
}

float ZeroIfSlightlyNegative(float value, float scale)
{
    return value < 0.0f && value > -k_fFactorTolerance * scale ? 0.0f : value;
}

// One Newton step on the resolvent x³ + b·x² + p·x + q from g; g itself where the slope vanishes or the step is not
// finite.
float PolishResolventRoot(float b, float p, float q, float g)
{
    const float value = ((g + b) * g + p) * g + q;
    const float slope = (3.0f * g + 2.0f * b) * g + p;
    if (slope == 0.0f)
        return g;
    const float step = value / slope;
    return isfinite(step) ? g - step : g;
}
} // namespace

float SolveCubicRoot(float a, float b, float c, CubicRootChoice choice)
{
    // Coefficients whose squares would overflow give the root that the dominant terms leave.
    if (fabsf(a) > k_fSqrtFloatMax)
        return -a;
    if (fabsf(b) > k_fSqrtFloatMax)
        return RootOfDominantTerms(b, c);
    if (fabsf(c) > k_fSqrtFloatMax)
        return -SignedCubeRoot(c);
    const float f = a * k_fThird;
    if (f * f > k_fSqrtFloatMax)
        return -a;
    // x = t - f reduces the cubic to t³ + 3g·t + q.
    const float q = (2.0f * f * f - b) * f + c;
    if (fabsf(q) > k_fSqrtFloatMax)
        return -a;
    const float g = b * k_fThird - f * f;
    const float twoG = 2.0f * g;
    if (fabsf(twoG) > k_fSqrtFloatMax || twoG * twoG > k_fSqrtFloatMax)
        return a != 0.0f ? -b / a : RootOfDominantTerms(b, c);
    // h is four times the discriminant of the reduced cubic.
    const float h = twoG * twoG * g + q * q;
    if (h >= 0.0f)
    {
        // One real root, by Cardano, the cube root taken of the sum that does not cancel.
        const float root = sqrtf(h);
        const float m = q > 0.0f ? (-q - root) * 0.5f : (root - q) * 0.5f;
        const float u = SignedCubeRoot(m);
        const float w = u != 0.0f ? -g / u : 0.0f;
        return u + w - f;
    }
    // Three real roots (g < 0): the trigonometric form.
    const float l = sqrtf(-g);
    float p = q / (2.0f * g * l);
    if (p > 1.0f)
        p = 1.0f;
    else if (p < -1.0f)
        p = -1.0f;
    const float m = cosf(acosf(p) * k_fThird);
    if (choice == CUBIC_ROOT_BY_SIGN && a < 0.0f)
        return 2.0f * l * m - f;
    return l * (-m - k_fSqrt3 * sqrtf(fmaxf(0.0f, 1.0f - m * m))) - f;
}

int FactoriseQuartic(float a, float b, float c, float d, float g, bool tolerant, float* roots)
{
    // The quartic is (x² + C·x + E1)(x² + W·x + E2) with C, W = a/2 ± √L and E1, E2 = -g/2 ± √O.
    float L = a * a * 0.25f - b - g;
    float O = 0.25f * g * g - d;
    if (tolerant)
    {
        L = ZeroIfSlightlyNegative(L, fabsf(a * a * 0.25f) + fabsf(b) + fabsf(g));
        O = ZeroIfSlightlyNegative(O, 0.25f * g * g + fabsf(d));
    }
    if (L < 0.0f || O < 0.0f)
        return -1;
    const float U = -(0.25f * a * g + 0.5f * c);
    // T = √L and V = √O with T·V = U; the one of them that would cancel is found from the other through U.
    float T, V;
    const int negatives = (a < 0.0f ? 1 : 0) + (b < 0.0f ? 1 : 0) + (c < 0.0f ? 1 : 0);
    const bool general = a != 0.0f && b != 0.0f && c != 0.0f && negatives % 2 == 1;
    if (!general && b < 0.0f && g < 0.0f && L > 0.0f)
    {
        T = sqrtf(L);
        V = U / T;
    }
    else if (!general && d < 0.0f && O > 0.0f)
    {
        V = sqrtf(O);
        T = U / V;
    }
    else
    {
        T = sqrtf(L);
        V = sqrtf(O);
        if (U < 0.0f)
            V = -V;
    }
    // C·W = b + g: the coefficient that would cancel comes from the one that does not.
    float C = 0.5f * a + T;
    float W = 0.5f * a - T;
    if (T != 0.0f && ((b > 0.0f && g > 0.0f) || (b < 0.0f && g < 0.0f)))
    {
        if (a > 0.0f)
            W = (b + g) / C;
        else
            C = (b + g) / W;
    }
    // E1·E2 = d likewise.
    float E1, E2;
    if (g == 0.0f && V == 0.0f)
    {
        E1 = 0.0f;
        E2 = 0.0f;
    }
    else if ((V > 0.0f && g < 0.0f) || (V < 0.0f && g > 0.0f))
    {
        E1 = V - 0.5f * g;
        E2 = d / E1;
    }
    else
    {
        E2 = -0.5f * g - V;
        E1 = d / E2;
    }
    const int first = CollisionShared_SolveQuadratic(C, E1, roots);
    const int second = CollisionShared_SolveQuadratic(W, E2, roots + first);
    return first + second;
}

int CollisionShared_SolveQuadratic(float a, float b, float* roots)
{
    const float discriminant = a * a - 4.0f * b;
    if (!(discriminant >= 0.0f))
    {
        roots[0] = 0.0f;
        roots[1] = 0.0f;
        return 0;
    }
    const float root = sqrtf(discriminant);
    roots[0] = (-a - root) * 0.5f;
    roots[1] = (root - a) * 0.5f;
    return 2;
}

float CollisionShared_SolveCubic(float a, float b, float c)
{
    return SolveCubicRoot(a, b, c, CUBIC_ROOT_BY_SIGN);
}

int CollisionShared_SolveQuartic(float a, float b, float c, float d, float* roots)
{
    const float p = a * c - 4.0f * d;
    const float q = (a * a - 4.0f * b) * d + c * c;
    const int count = FactoriseQuartic(a, b, c, d, CollisionShared_SolveCubic(b, p, q), false, roots);
    if (count >= 0)
        return count;
    // The first root chosen leaves L or O just below 0 whenever it makes them 0 in exact arithmetic, as it does
    // for every quartic in x² alone (b < 0 picks the largest resolvent root, for which L is 0): such quartics
    // would lose all their roots. The smallest resolvent root, polished, gives another factorisation, with a
    // tolerance for what rounding leaves.
    // The retry works in its own array and hands over only the roots it finds, so that a quartic without real
    // roots leaves the caller's array as the first attempt does.
    const float g = PolishResolventRoot(b, p, q, SolveCubicRoot(b, p, q, CUBIC_ROOT_SMALLEST));
    float retriedRoots[4];
    const int retried = FactoriseQuartic(a, b, c, d, g, true, retriedRoots);
    for (int i = 0; i < retried; ++i)
        roots[i] = retriedRoots[i];
    return retried < 0 ? 0 : retried;
}
} // namespace KQ
