// Geometry: the thresholds' bits, the Hermite cubic, closest points on segments, the cone and the 2-D box test.
// Closest points are checked against a double-precision search, the box test against clipping in double.
#include "support/Near.h"
#include "kq/maths/Geometry.h"
#include "maths/GeometryReference.h"
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>

namespace
{
using KQ::Geometry;
using KQ::Vec2;
using KQ::Vec3;

std::uint32_t Bits(float f)
{
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

const Vec3 k_v3Marker(123.0f, -456.0f, 789.0f);    // an output a call must leave alone keeps this

using GeometryReference::D3;
using GeometryReference::DistanceToSegment;
using GeometryReference::RandomVec3;
using GeometryReference::SegmentDistance;
using GeometryReference::ToD3;
} // namespace

TEST(Geometry, ThresholdsHaveTheirBits)
{
    static_assert(Geometry::k_fDegenerate == 0x1.a36e2ep-14f, "1e-4");
    static_assert(Geometry::k_fEdgeQuadratic == 0x1.4f8b58p-17f, "1e-5");
    static_assert(Geometry::k_fEdgeLinear == 0x1.0624dcp-10f, "just below 0.001");
    static_assert(Geometry::k_fEdgeDivisor == 0x1.5798eep-27f, "1e-8");
    static_assert(Geometry::k_fCapsuleOffset == 0x1.5798ecp-27f, "just below 1e-8");
    static_assert(Geometry::k_fSmallestNormal == 0x1p-126f, "the smallest normal float");
    EXPECT_EQ(0x38D1B717u, Bits(Geometry::k_fDegenerate));
    EXPECT_EQ(0x3727C5ACu, Bits(Geometry::k_fEdgeQuadratic));
    EXPECT_EQ(0x3A83126Eu, Bits(Geometry::k_fEdgeLinear));
    EXPECT_EQ(Bits(0.001f) - 1u, Bits(Geometry::k_fEdgeLinear));
    EXPECT_EQ(0x322BCC77u, Bits(Geometry::k_fEdgeDivisor));
    EXPECT_EQ(0x322BCC76u, Bits(Geometry::k_fCapsuleOffset));
    EXPECT_EQ(0x00800000u, Bits(Geometry::k_fSmallestNormal));
}

TEST(Geometry, CubicMatchesItsEndValuesAndSlopes)
{
    EXPECT_EQ(0.5f, Geometry::CubicInterpolate(0.0f, 1.0f, 0.0f, 0.0f, 0.5f));
    EXPECT_EQ(1.5f, Geometry::CubicInterpolateGradient(0.0f, 1.0f, 0.0f, 0.0f, 0.5f));
    struct Ends { float p0, p1, g0, g1; };
    const Ends k_ends[] = { { 0.84f, 1.1500001f, 0.90999997f, -0.025999999f }, { -3, 2, 5, -7 }, { 1, 1, 0, 0 } };
    for (const Ends& c : k_ends)
    {
        EXPECT_EQ(c.p0, Geometry::CubicInterpolate(c.p0, c.p1, c.g0, c.g1, 0.0f));
        EXPECT_NEAR(c.p1, Geometry::CubicInterpolate(c.p0, c.p1, c.g0, c.g1, 1.0f), 1.0e-5f);
        EXPECT_EQ(c.g0, Geometry::CubicInterpolateGradient(c.p0, c.p1, c.g0, c.g1, 0.0f));
        EXPECT_NEAR(c.g1, Geometry::CubicInterpolateGradient(c.p0, c.p1, c.g0, c.g1, 1.0f), 1.0e-5f);
        // The gradient is the derivative: compare with a central difference in double of the same cubic.
        for (float t = -0.5f; t <= 1.5f; t += 0.125f)
        {
            const double p0 = c.p0, p1 = c.p1, g0 = c.g0, g1 = c.g1, x = t;
            const double a = g0 + g1 + 2.0 * (p0 - p1);
            const double b = p1 - p0 - g0 - a;
            auto cubic = [&](double y) { return p0 + g0 * y + b * y * y + a * y * y * y; };
            EXPECT_NEAR(cubic(x), Geometry::CubicInterpolate(c.p0, c.p1, c.g0, c.g1, t), 1.0e-4);
            EXPECT_NEAR((cubic(x + 1e-6) - cubic(x - 1e-6)) / 2e-6,
                        Geometry::CubicInterpolateGradient(c.p0, c.p1, c.g0, c.g1, t), 1.0e-4);
        }
    }
    // The vector form is the scalar form on each component, with the fourth float 0.
    Vec3 g0(5, 0, 1);
    g0.w = 9.0f;
    const Vec3 v = Geometry::CubicInterpolate(Vec3(-3, 0, 1), Vec3(2, 1, 1), g0, Vec3(-7, 0, 0), 0.3f);
    EXPECT_EQ(Geometry::CubicInterpolate(-3, 2, 5, -7, 0.3f), v.x);
    EXPECT_EQ(Geometry::CubicInterpolate(0, 1, 0, 0, 0.3f), v.y);
    EXPECT_EQ(Geometry::CubicInterpolate(1, 1, 1, 0, 0.3f), v.z);
    EXPECT_EQ(0.0f, v.w);
}

TEST(Geometry, ClosestPointOnASegmentIsLimitedToItsEnds)
{
    struct Case { const char* pName; Vec3 point; Vec3 expected; bool bInside; };
    const Vec3 start(0, 0, 0), end(2, 0, 0);
    const Case k_cases[] =
    {
        { "beyond the end",       { 5, 1, 0 },     { 2, 0, 0 },   false },
        { "before the start",     { -1, 3, 0 },    { 0, 0, 0 },   false },
        { "above the middle",     { 0.5f, 0, 7 },  { 0.5f, 0, 0 }, true },
        { "on the start",         { 0, 0, 0 },     { 0, 0, 0 },   true },
        { "level with the end",   { 2, -4, 0 },    { 2, 0, 0 },   true },
    };
    for (const Case& c : k_cases)
    {
        SCOPED_TRACE(c.pName);
        EXPECT_TRUE(KQTest::Vec3Near(c.expected, Geometry::FindClosestPointOnLine(c.point, start, end), 0.0f));
        const float distanceSqrd = KQ::DistanceSqrd(c.point, c.expected);
        EXPECT_EQ(distanceSqrd, Geometry::FindShortestDistanceToLineSqrd(c.point, start, end));
        EXPECT_EQ(sqrtf(distanceSqrd), Geometry::FindShortestDistanceToLine(c.point, start, end));
        Vec3 out = k_v3Marker;
        EXPECT_EQ(c.bInside, Geometry::FindClosestPointOnLineUnClamped(c.point, start, end, out));
        EXPECT_TRUE(KQTest::Vec3Near(c.bInside ? c.expected : k_v3Marker, out, 0.0f));
    }
}

// A segment of zero length has one point: the clamped forms give it, the unclamped form has no inside to report.
TEST(Geometry, ASegmentOfZeroLengthIsItsPoint)
{
    const Vec3 p(1, 2, 3);
    const Vec3 q(4, 6, 3);
    EXPECT_TRUE(KQTest::Vec3Near(p, Geometry::FindClosestPointOnLine(q, p, p), 0.0f));
    EXPECT_EQ(25.0f, Geometry::FindShortestDistanceToLineSqrd(q, p, p));
    EXPECT_EQ(5.0f, Geometry::FindShortestDistanceToLine(q, p, p));
    Vec3 out = k_v3Marker;
    EXPECT_FALSE(Geometry::FindClosestPointOnLineUnClamped(q, p, p, out));
    EXPECT_FALSE(Geometry::FindClosestPointOnLineUnClamped(p, p, p, out));
    EXPECT_TRUE(KQTest::Vec3Near(k_v3Marker, out, 0.0f));
}

TEST(Geometry, ClosestPointsOfTwoSegmentsMatchHandComputedPairs)
{
    struct Case { const char* pName; Vec3 a0, a1, b0, b1, expectedA, expectedB; };
    const Case k_cases[] =
    {
        { "crossing at different heights", { -1, 0, 0 }, { 1, 0, 0 }, { 0, -1, 1 }, { 0, 1, 1 },
          { 0, 0, 0 }, { 0, 0, 1 } },
        { "parallel, overlapping: middle of the overlap", { 0, 0, 0 }, { 4, 0, 0 }, { 1, 1, 0 }, { 6, 1, 0 },
          { 2.5f, 0, 0 }, { 2.5f, 1, 0 } },
        { "parallel, b turned the other way", { 0, 0, 0 }, { 4, 0, 0 }, { 6, 1, 0 }, { 1, 1, 0 },
          { 2.5f, 0, 0 }, { 2.5f, 1, 0 } },
        { "parallel, a wholly before b", { 0, 0, 0 }, { 1, 0, 0 }, { 3, 1, 0 }, { 5, 1, 0 },
          { 1, 0, 0 }, { 3, 1, 0 } },
        { "parallel, a wholly beyond b", { 6, 0, 0 }, { 8, 0, 0 }, { 3, 1, 0 }, { 5, 1, 0 },
          { 6, 0, 0 }, { 5, 1, 0 } },
        { "b's nearest point is clamped to its end", { -1, 0, 0 }, { 1, 0, 0 }, { 3, -1, 2 }, { 3, 1, 2 },
          { 1, 0, 0 }, { 3, 0, 2 } },
        { "both clamped to ends", { 0, 0, 0 }, { 1, 0, 0 }, { 2, 1, 0 }, { 2, 3, 0 }, { 1, 0, 0 }, { 2, 1, 0 } },
        // A segment of zero length beside the middle of a long one: its nearest point is in the middle.
        { "b a point beside the middle of a", { -5, 0, 0 }, { 5, 0, 0 }, { 0, 1, 0 }, { 0, 1, 0 },
          { 0, 0, 0 }, { 0, 1, 0 } },
        { "b a point beyond a's end", { -5, 0, 0 }, { 5, 0, 0 }, { 7, 1, 0 }, { 7, 1, 0 },
          { 5, 0, 0 }, { 7, 1, 0 } },
        { "a a point beside the middle of b", { 0, 1, 0 }, { 0, 1, 0 }, { -5, 0, 0 }, { 5, 0, 0 },
          { 0, 1, 0 }, { 0, 0, 0 } },
        // Short segments take the parallel branch at any angle; a's point still lies on a.
        { "short and crossed, apart along x", { 0, 0, 0 }, { 0.05f, 0, 0 }, { 0.2f, -0.05f, 0 },
          { 0.2f, 0.05f, 0 }, { 0.05f, 0, 0 }, { 0.2f, 0, 0 } },
    };
    for (const Case& c : k_cases)
    {
        SCOPED_TRACE(c.pName);
        Vec3 outA = k_v3Marker, outB = k_v3Marker;
        Geometry::FindClosestPointOnLineToLine(c.a0, c.a1, c.b0, c.b1, outA, outB);
        EXPECT_TRUE(KQTest::Vec3Near(c.expectedA, outA, 1.0e-6f));
        EXPECT_TRUE(KQTest::Vec3Near(c.expectedB, outB, 1.0e-6f));
    }
}

// Random pairs in three regimes: unit segments (mostly the general case), a point-like second segment and short
// segments, which count as parallel at any angle. Both results must lie on their segments and never be nearer than
// the reference; outside the parallel branch, and for a point, their distance is the reference distance.
TEST(Geometry, ClosestPointsOfTwoSegmentsLieOnThemAtTheReferenceDistance)
{
    struct Regime { const char* pName; float fLengthA, fLengthB; int nMinParallel; };
    const Regime k_regimes[] =
    {
        { "unit segments", 1.0f, 1.0f, 0 },
        { "a long, b a point", 1.0f, 0.0f, 20000 },
        { "short segments", 0.1f, 0.1f, 10000 },
    };
    std::mt19937 rng(104);
    for (const Regime& regime : k_regimes)
    {
        SCOPED_TRACE(regime.pName);
        int parallel = 0, approximate = 0;
        for (int trial = 0; trial < 20000; ++trial)
        {
            const Vec3 a0 = RandomVec3(rng, 1.0f);
            const Vec3 a1 = a0 + RandomVec3(rng, regime.fLengthA);
            const Vec3 b0 = a0 + RandomVec3(rng, 2.0f * regime.fLengthA);
            const Vec3 b1 = b0 + RandomVec3(rng, regime.fLengthB);
            const Vec3 n = KQ::Cross(a1 - a0, b1 - b0);
            const bool parallelBranch = KQ::Dot(n, n) < Geometry::k_fDegenerate;
            parallel += parallelBranch;
            Vec3 outA, outB;
            Geometry::FindClosestPointOnLineToLine(a0, a1, b0, b1, outA, outB);
            ASSERT_LT(DistanceToSegment(ToD3(outA), ToD3(a0), ToD3(a1)), 1.0e-5) << "trial " << trial;
            ASSERT_LT(DistanceToSegment(ToD3(outB), ToD3(b0), ToD3(b1)), 1.0e-5) << "trial " << trial;
            const double reference = SegmentDistance(ToD3(a0), ToD3(a1), ToD3(b0), ToD3(b1));
            const double found = GeometryReference::Distance(ToD3(outA), ToD3(outB));
            ASSERT_GT(found, reference - 1.0e-5) << "trial " << trial;
            if (!parallelBranch || regime.fLengthB == 0.0f)
                ASSERT_NEAR(reference, found, 1.0e-4) << "trial " << trial;
            else
                approximate += found > reference + 1.0e-3;
        }
        EXPECT_GE(parallel, regime.nMinParallel);
        // Short segments at an angle: the middle of the overlap is only near the nearest pair. Bound how often.
        EXPECT_LT(approximate, parallel / 5 + 1);
    }
}

TEST(Geometry, UnclampedClosestPointsOfTwoSegmentsReportOnlyInsidePairs)
{
    struct Case
    {
        const char* pName;
        Vec3 a0, a1, b0, b1;
        bool bResult, bWritesA;
        Vec3 expectedA, expectedB;
    };
    const Vec3 m = k_v3Marker;
    const Case k_cases[] =
    {
        { "crossing inside both", { -1, 0, 0 }, { 1, 0, 0 }, { 0, -1, 1 }, { 0, 1, 1 }, true, true,
          { 0, 0, 0 }, { 0, 0, 1 } },
        { "parallel", { 0, 0, 0 }, { 4, 0, 0 }, { 1, 1, 0 }, { 6, 1, 0 }, false, false, m, m },
        { "a's point beyond a", { -1, 0, 0 }, { 1, 0, 0 }, { 3, -1, 2 }, { 3, 1, 2 }, false, false, m, m },
        { "b's point beyond b: a written", { -1, 0, 0 }, { 1, 0, 0 }, { 0, 1, 1 }, { 0, 3, 1 }, false, true,
          { 0, 0, 0 }, m },
        // |dB|² just under the threshold: a long a still passes the parallel test, then b is too short.
        { "b too short: a written", { -100, 0, 0 }, { 100, 0, 0 }, { 0, 0, 1 }, { 0, 0.0099f, 1 }, false, true,
          { 0, 0, 0 }, m },
    };
    for (const Case& c : k_cases)
    {
        SCOPED_TRACE(c.pName);
        Vec3 outA = m, outB = m;
        EXPECT_EQ(c.bResult, Geometry::FindClosestPointOnLineToLineUnClamped(c.a0, c.a1, c.b0, c.b1, outA, outB));
        EXPECT_TRUE(KQTest::Vec3Near(c.expectedA, outA, 1.0e-6f));
        EXPECT_TRUE(KQTest::Vec3Near(c.expectedB, outB, 1.0e-6f));
    }
    // outA may be b0 itself: b's point is still found from b0 as it was.
    Vec3 b0(0, -1, 1), outB;
    ASSERT_TRUE(Geometry::FindClosestPointOnLineToLineUnClamped(Vec3(-1, 0, 0), Vec3(1, 0, 0), b0, Vec3(0, 1, 1), b0,
                                                                outB));
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(0, 0, 0), b0, 1.0e-6f));
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(0, 0, 1), outB, 1.0e-6f));
}

// The parallel test compares |dA × dB|² with 1e-4; the parallel branch then compares the plain |dB| with 1e-4.
TEST(Geometry, TheParallelTestsOfTwoSegmentsSitAtTheirBits)
{
    // a of length L across b of length 1: |dA × dB|² = L². under is the largest L with L² below the threshold.
    float under = 0.01f;
    while (under * under >= Geometry::k_fDegenerate)
        under = nextafterf(under, 0.0f);
    while (nextafterf(under, 1.0f) * nextafterf(under, 1.0f) < Geometry::k_fDegenerate)
        under = nextafterf(under, 1.0f);
    const float over = nextafterf(under, 1.0f);
    const Vec3 b0(-0.5f, 0, 0), b1(0.5f, 0, 0);
    Vec3 outA = k_v3Marker, outB = k_v3Marker;
    EXPECT_FALSE(Geometry::FindClosestPointOnLineToLineUnClamped(Vec3(0, -0.5f * under, 1), Vec3(0, 0.5f * under, 1),
                                                                 b0, b1, outA, outB));
    EXPECT_TRUE(KQTest::Vec3Near(k_v3Marker, outA, 0.0f));
    EXPECT_TRUE(Geometry::FindClosestPointOnLineToLineUnClamped(Vec3(0, -0.5f * over, 1), Vec3(0, 0.5f * over, 1),
                                                                b0, b1, outA, outB));
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(0, 0, 0), outB, 1.0e-6f));

    // Parallel, a before b: a b shorter than 1e-4 is taken at its middle, a longer one at its near end.
    const Vec3 a0(0, 0, 0), a1(1, 0, 0);
    Geometry::FindClosestPointOnLineToLine(a0, a1, Vec3(3, 1, 0), Vec3(3.0f + 0.99e-4f, 1, 0), outA, outB);
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(3.0f + 0.495e-4f, 1, 0), outB, 1.0e-6f));
    Geometry::FindClosestPointOnLineToLine(a0, a1, Vec3(3, 1, 0), Vec3(3.0f + 1.01e-4f, 1, 0), outA, outB);
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(3, 1, 0), outB, 0.0f));
    EXPECT_TRUE(KQTest::Vec3Near(a1, outA, 0.0f));
}

TEST(Geometry, PointAgainstConeIncludesItsSurfaceOnly)
{
    struct Case { const char* pName; Vec3 point; bool bInside; };
    const Vec3 apex(0, 2, 0), base(0, 0, 0);    // radius 1 at the base, 0.5 half way
    const Case k_cases[] =
    {
        { "on the axis",               { 0, 1, 0 },        true },
        { "the apex",                  { 0, 2, 0 },        true },
        { "beyond the apex",           { 0, 2.01f, 0 },    false },
        { "past the base plane",       { 0, -0.01f, 0 },   false },
        { "on the base rim",           { 1, 0, 0 },        true },
        { "on the surface half way",   { 0, 1, 0.5f },     true },
        { "just outside half way",     { 0.51f, 1, 0 },    false },
        { "outside the base disc",     { 0, 0, 1.01f },    false },
    };
    for (const Case& c : k_cases)
    {
        SCOPED_TRACE(c.pName);
        EXPECT_EQ(c.bInside, Geometry::TestPointAgainstCone(c.point, apex, base, 1.0f));
    }
    EXPECT_FALSE(Geometry::TestPointAgainstCone(apex, apex, apex, 1.0f));    // no axis, no cone
}

namespace
{
// Liang-Barsky clipping in double: whether the segment meets the closed box.
bool ClipsBox(const Vec2& p0, const Vec2& p1, const Vec2& centre, const Vec2& half, double grow)
{
    double low = 0.0, high = 1.0;
    const double start[2] = { p0.x, p0.y }, end[2] = { p1.x, p1.y };
    const double middle[2] = { centre.x, centre.y }, extent[2] = { half.x, half.y };
    const double delta[2] = { end[0] - start[0], end[1] - start[1] };
    const double boxMin[2] = { middle[0] - extent[0] - grow, middle[1] - extent[1] - grow };
    const double boxMax[2] = { middle[0] + extent[0] + grow, middle[1] + extent[1] + grow };
    for (int i = 0; i < 2; ++i)
    {
        if (delta[i] == 0.0)
        {
            if (start[i] < boxMin[i] || start[i] > boxMax[i])
                return false;
            continue;
        }
        double t0 = (boxMin[i] - start[i]) / delta[i], t1 = (boxMax[i] - start[i]) / delta[i];
        if (t0 > t1)
            std::swap(t0, t1);
        low = std::max(low, t0);
        high = std::min(high, t1);
    }
    return low <= high;
}
} // namespace

TEST(Geometry, SegmentAgainstBoxMatchesClipping)
{
    struct Case { const char* pName; Vec2 p0, p1; bool bMeets; };
    const Vec2 centre(1, 1), half(1, 0.5f);     // x in [0, 2], y in [0.5, 1.5]
    const Case k_cases[] =
    {
        { "through the middle",           { -1, 1 },   { 3, 1 },     true },
        { "wholly inside",                { 0.5f, 1 }, { 1.5f, 1.2f }, true },
        { "both beyond max x",            { 2.5f, 0 }, { 3, 2 },     false },
        { "both below min y",             { -1, 0 },   { 3, 0.4f },  false },
        { "diagonal past a corner",       { 1.5f, 2.5f }, { 3, 1 },  false },
        { "diagonal through a corner",    { 1.5f, 2 }, { 2.5f, 1 },  true },
        { "touching an edge",             { -1, 1.5f }, { 3, 1.5f }, true },
        { "zero length inside",           { 1, 1 },    { 1, 1 },     false },
    };
    for (const Case& c : k_cases)
    {
        SCOPED_TRACE(c.pName);
        EXPECT_EQ(c.bMeets, Geometry::LineIntersectsBox(c.p0, c.p1, centre, half));
    }
    // The length is the root of the squared length: 1e-20 survives (its square is subnormal), 1e-25 squares to 0
    // and counts as no segment, below the smallest normal float.
    const Vec2 origin(0, 0), unit(1, 1);
    EXPECT_TRUE(Geometry::LineIntersectsBox(origin, Vec2(1.0e-20f, 0), origin, unit));
    EXPECT_FALSE(Geometry::LineIntersectsBox(origin, Vec2(1.0e-25f, 0), origin, unit));

    std::mt19937 rng(2);
    std::uniform_real_distribution<float> coordinate(-3.0f, 3.0f), size(0.05f, 2.0f);
    int meets = 0, decided = 0;
    for (int trial = 0; trial < 20000; ++trial)
    {
        const Vec2 p0(coordinate(rng), coordinate(rng)), p1(coordinate(rng), coordinate(rng));
        const Vec2 boxCentre(coordinate(rng), coordinate(rng)), boxHalf(size(rng), size(rng));
        const bool outer = ClipsBox(p0, p1, boxCentre, boxHalf, 1.0e-4);
        if (outer != ClipsBox(p0, p1, boxCentre, boxHalf, -1.0e-4))
            continue;                           // grazing: float and double may differ
        ++decided;
        meets += outer;
        ASSERT_EQ(outer, Geometry::LineIntersectsBox(p0, p1, boxCentre, boxHalf)) << "trial " << trial;
    }
    EXPECT_GT(decided, 19000);
    EXPECT_GT(meets, 2000);
}
