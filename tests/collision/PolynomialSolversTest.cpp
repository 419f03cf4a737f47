// The quadratic, cubic and quartic solvers, checked against polynomials built from known roots. The quartic's
// second attempt (the smallest resolvent root, polished, with a tolerance on L and O) is measured against the first
// attempt alone, which is what the quartic would do without it.
#include "kq/collision/PolynomialSolvers.h"
#include "collision/EarlierCylinderRules.h"
#include "collision/SeededRandom.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdio>
#include <math.h>

namespace
{
using KQTest::SolveQuarticFirstAttempt;

// The monic quartic with the four given roots, its coefficients worked out in double.
struct Quartic
{
    float a, b, c, d;

    explicit Quartic(const double* x)
    {
        a = static_cast<float>(-(x[0] + x[1] + x[2] + x[3]));
        b = static_cast<float>(x[0] * x[1] + x[0] * x[2] + x[0] * x[3] + x[1] * x[2] + x[1] * x[3] + x[2] * x[3]);
        c = static_cast<float>(-(x[0] * x[1] * x[2] + x[0] * x[1] * x[3] + x[0] * x[2] * x[3] + x[1] * x[2] * x[3]));
        d = static_cast<float>(x[0] * x[1] * x[2] * x[3]);
    }
};

// Whether the four roots found are the expected ones, in any order, within tolerance.
bool MatchesRoots(const float* found, const double* expected, double tolerance)
{
    float sorted[4];
    std::copy(found, found + 4, sorted);
    std::sort(sorted, sorted + 4);
    double wanted[4];
    std::copy(expected, expected + 4, wanted);
    std::sort(wanted, wanted + 4);
    for (int i = 0; i < 4; ++i)
    {
        if (!(fabs(static_cast<double>(sorted[i]) - wanted[i]) <= tolerance))
            return false;
    }
    return true;
}

} // namespace

TEST(CollisionShared_SolveQuadratic, GivesBothRootsAscendingOrZeroes)
{
    float roots[2] = { 7.0f, 7.0f };
    EXPECT_EQ(2, KQ::CollisionShared_SolveQuadratic(-3.0f, 2.0f, roots));        // (x - 1)(x - 2)
    EXPECT_EQ(1.0f, roots[0]);
    EXPECT_EQ(2.0f, roots[1]);
    EXPECT_EQ(2, KQ::CollisionShared_SolveQuadratic(-4.0f, 4.0f, roots));        // a zero discriminant
    EXPECT_EQ(2.0f, roots[0]);
    EXPECT_EQ(2.0f, roots[1]);
    roots[0] = roots[1] = 7.0f;
    EXPECT_EQ(0, KQ::CollisionShared_SolveQuadratic(0.0f, 1.0f, roots));         // x² + 1
    EXPECT_EQ(0.0f, roots[0]);
    EXPECT_EQ(0.0f, roots[1]);
    roots[0] = roots[1] = 7.0f;
    EXPECT_EQ(0, KQ::CollisionShared_SolveQuadratic(NAN, 1.0f, roots));          // no roots of NaN
    EXPECT_EQ(0.0f, roots[0]);
    EXPECT_EQ(0.0f, roots[1]);
}

TEST(CollisionShared_SolveCubic, PicksTheLargestRootForNegativeAAndTheSmallestOtherwise)
{
    struct CubicCase
    {
        const char* pName;
        float a, b, c;
        float fRoot;
    };
    const CubicCase cases[] =
    {
        { "(x - 1)(x - 2)(x - 3): a < 0, largest", -6.0f, 11.0f, -6.0f, 3.0f },
        { "(x + 1)(x + 2)(x + 3): a > 0, smallest", 6.0f, 11.0f, 6.0f, -3.0f },
        { "(x - 1)(x - 2)(x + 3): a = 0, smallest", 0.0f, -7.0f, 6.0f, -3.0f },
        { "x³ - 8: one real root", 0.0f, 0.0f, -8.0f, 2.0f },
        { "x³ + 3x² + 3x + 1: a triple root", 3.0f, 3.0f, 1.0f, -1.0f },
        { "|a| beyond √FLT_MAX: -a at once", 2.0e19f, 1.0f, 1.0f, -2.0e19f },
        { "|b| beyond, b > 0: -c/b", 1.0f, 4.0e19f, 8.0e19f, -2.0f },
        { "|b| beyond, b < 0: -√(-b)", 1.0f, -4.0e20f, 1.0f, -2.0e10f },
        { "|c| beyond: the cube root of -c", 1.0f, 1.0f, -8.0e21f, 2.0e7f },
    };
    for (const CubicCase& c : cases)
    {
        SCOPED_TRACE(c.pName);
        EXPECT_NEAR(c.fRoot, KQ::CollisionShared_SolveCubic(c.a, c.b, c.c), 2.0e-4f * fmaxf(1.0f, fabsf(c.fRoot)));
    }
}

TEST(CollisionShared_SolveQuartic, FindsFourSimpleRootsInTwoAscendingPairs)
{
    float roots[4];
    ASSERT_EQ(4, KQ::CollisionShared_SolveQuartic(-10.0f, 35.0f, -50.0f, 24.0f, roots));   // (x-1)(x-2)(x-3)(x-4)
    const double expected[4] = { 1.0, 2.0, 3.0, 4.0 };
    EXPECT_TRUE(MatchesRoots(roots, expected, 1.0e-4));
    EXPECT_LE(roots[0], roots[1]);
    EXPECT_LE(roots[2], roots[3]);
}

TEST(CollisionShared_SolveQuartic, WithRootsOnlyInTheSecondQuadraticPutsThemFirst)
{
    // (x² + 1)(x - 1)(x - 2): the first quadratic, x² + 1, has no roots.
    float roots[4] = { 9.0f, 9.0f, 9.0f, 9.0f };
    ASSERT_EQ(2, KQ::CollisionShared_SolveQuartic(-3.0f, 3.0f, -3.0f, 2.0f, roots));
    EXPECT_NEAR(1.0f, roots[0], 1.0e-5f);
    EXPECT_NEAR(2.0f, roots[1], 1.0e-5f);
    EXPECT_EQ(9.0f, roots[2]);
    EXPECT_EQ(9.0f, roots[3]);
}

// A resolvent root that leaves L or O negative gives no real factorisation, and the array stays as it was.
TEST(FactoriseQuartic, LeavesTheRootsAloneWhenLOrOIsNegative)
{
    float roots[4] = { 9.0f, 9.0f, 9.0f, 9.0f };
    EXPECT_EQ(-1, KQ::FactoriseQuartic(0.0f, 0.0f, 0.0f, 1.0f, 2.0f, false, roots));     // L = -2
    EXPECT_EQ(-1, KQ::FactoriseQuartic(0.0f, 0.0f, 0.0f, 1.0f, 0.0f, false, roots));     // O = -1
    EXPECT_EQ(-1, KQ::FactoriseQuartic(0.0f, 0.0f, 0.0f, 1.0f, 0.0f, true, roots));      // far beyond the tolerance
    for (float root : roots)
        EXPECT_EQ(9.0f, root);
    // Within the tolerance O counts as 0: x⁴ + 1 = (x² + √2·x + 1)(x² - √2·x + 1).
    EXPECT_EQ(0, KQ::FactoriseQuartic(0.0f, 0.0f, 0.0f, 1.0f, -1.9999999f, true, roots));
    EXPECT_EQ(0.0f, roots[0]);
}

// x⁴ + 1 has no real roots. The first attempt's resolvent root, -1.9999999, leaves O at -1.2e-7 and the array
// alone; the second attempt factorises it into two quadratics without roots and hands nothing over.
TEST(CollisionShared_SolveQuartic, FindsNoRootsOfXToTheFourthPlusOne)
{
    float first[4] = { 9.0f, 9.0f, 9.0f, 9.0f };
    EXPECT_EQ(0, SolveQuarticFirstAttempt(0.0f, 0.0f, 0.0f, 1.0f, first));
    for (float root : first)
        EXPECT_EQ(9.0f, root);
    float roots[4] = { 9.0f, 9.0f, 9.0f, 9.0f };
    EXPECT_EQ(0, KQ::CollisionShared_SolveQuartic(0.0f, 0.0f, 0.0f, 1.0f, roots));
    for (float root : roots)
        EXPECT_EQ(9.0f, root);
}

// Quartics in x² alone: for b < 0 the cubic solver returns the largest resolvent root, for which L is 0 in exact
// arithmetic and rounds below it, so the first attempt loses every root.
TEST(CollisionShared_SolveQuartic, FindsEveryRootOfQuarticsInXSquared)
{
    struct BiquadraticCase
    {
        const char* pName;
        double p, q;            // roots ±p and ±q; q = 0 stands for roots ±p and ±i
        bool bLostAtFirst;
    };
    const BiquadraticCase cases[] =
    {
        { "x⁴ - 5x² + 4", 1.0, 2.0, true },
        { "x⁴ - 1.25x² + 0.25", 0.5, 1.0, true },
        { "x⁴ - 4.25x² + 1", 0.5, 2.0, true },
        { "x⁴ - 17x² + 16", 1.0, 4.0, true },
        // L rounds up instead: the first attempt finds these, and the solver keeps its result.
        { "x⁴ - 10x² + 9", 1.0, 3.0, false },
        { "x⁴ - 13x² + 36", 2.0, 3.0, false },
    };
    for (const BiquadraticCase& c : cases)
    {
        SCOPED_TRACE(c.pName);
        const double x[4] = { -c.p, c.p, -c.q, c.q };
        const Quartic quartic(x);
        float roots[4];
        EXPECT_EQ(c.bLostAtFirst ? 0 : 4, SolveQuarticFirstAttempt(quartic.a, quartic.b, quartic.c, quartic.d, roots));
        ASSERT_EQ(4, KQ::CollisionShared_SolveQuartic(quartic.a, quartic.b, quartic.c, quartic.d, roots));
        EXPECT_TRUE(MatchesRoots(roots, x, 1.0e-3));
    }
    // Two real roots, ±1, and ±2i: x⁴ + 3x² - 4 has a single real resolvent root.
    float roots[4];
    ASSERT_EQ(2, KQ::CollisionShared_SolveQuartic(0.0f, 3.0f, 0.0f, -4.0f, roots));
    EXPECT_NEAR(-1.0f, fminf(roots[0], roots[1]), 1.0e-5f);
    EXPECT_NEAR(1.0f, fmaxf(roots[0], roots[1]), 1.0e-5f);
}

// Random roots ±p, ±q with p, q in [0.1, 3) at least 0.2 apart (closer pairs are near double roots, which single
// precision splits poorly or not at all): the first attempt alone loses most of them, the solver none. Roots come within
// 1% of their size: where L rounds a little above 0 on the first attempt, its result, kept as it is, is off by
// about √L.
TEST(CollisionShared_SolveQuartic, MeasuredOnRandomQuarticsInXSquared)
{
    KQTest::SeededRandom random(2024u);
    int trials = 0, lostFirst = 0, lost = 0;
    while (trials < 5000)
    {
        const double p = random.Range(0.1f, 3.0f), q = random.Range(0.1f, 3.0f);
        if (fabs(p - q) < 0.2)
            continue;
        ++trials;
        const double x[4] = { -p, p, -q, q };
        const Quartic quartic(x);
        float roots[4];
        lostFirst += SolveQuarticFirstAttempt(quartic.a, quartic.b, quartic.c, quartic.d, roots) != 4 ? 1 : 0;
        const int count = KQ::CollisionShared_SolveQuartic(quartic.a, quartic.b, quartic.c, quartic.d, roots);
        lost += count != 4 ? 1 : 0;
        // L that rounds a little above 0 on the first attempt gives T ≈ √L, about 1e-3 of the roots' size.
        EXPECT_TRUE(count != 4 || MatchesRoots(roots, x, 1.0e-2 * fmax(p, q)));
    }
    printf("[ measured ] quartics in x²: %d, first attempt alone loses %d (%.1f%%), the solver %d\n", trials, lostFirst,
           100.0 * lostFirst / trials, lost);
    EXPECT_GT(lostFirst, trials / 2);
    EXPECT_EQ(0, lost);
}

// Four random roots in [-3, 3) at least 0.1 apart. Where the first attempt finds the roots the result is the same
// to the bit; the second attempt recovers most of what the first loses.
TEST(CollisionShared_SolveQuartic, MeasuredOnRandomQuarticsWithFourRoots)
{
    KQTest::SeededRandom random(99u);
    int trials = 0, lostFirst = 0, lost = 0, changed = 0;
    while (trials < 20000)
    {
        double x[4];
        for (double& root : x)
            root = random.Range(-3.0f, 3.0f);
        double sorted[4];
        std::copy(x, x + 4, sorted);
        std::sort(sorted, sorted + 4);
        if (sorted[1] - sorted[0] < 0.1 || sorted[2] - sorted[1] < 0.1 || sorted[3] - sorted[2] < 0.1)
            continue;
        ++trials;
        const Quartic quartic(x);
        float first[4], roots[4];
        const int countFirst = SolveQuarticFirstAttempt(quartic.a, quartic.b, quartic.c, quartic.d, first);
        const int count = KQ::CollisionShared_SolveQuartic(quartic.a, quartic.b, quartic.c, quartic.d, roots);
        lostFirst += countFirst != 4 ? 1 : 0;
        lost += count != 4 ? 1 : 0;
        if (countFirst == 4 && !(count == 4 && std::equal(first, first + 4, roots)))
            ++changed;
    }
    printf("[ measured ] quartics with four roots: %d, first attempt alone loses %d (%.3f%%), the solver %d (%.3f%%)\n",
           trials, lostFirst, 100.0 * lostFirst / trials, lost, 100.0 * lost / trials);
    EXPECT_EQ(0, changed);
    EXPECT_LT(lost * 5, lostFirst);
    EXPECT_LT(lost, trials / 2000);
}
