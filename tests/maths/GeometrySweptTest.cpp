// Geometry's swept tests: hand-computed sweeps, rejections at the edges of the step and at the thresholds, outputs
// left alone on a miss, and random sweeps against a fine time sweep of the true contact in double precision.
#include "support/Near.h"
#include "kq/maths/Geometry.h"
#include "maths/GeometryReference.h"
#include <cmath>
#include <cstdio>
#include <random>

namespace
{
using namespace GeometryReference;
using KQ::Geometry;
using KQ::Vec3;

const Vec3 k_v3Marker(123.0f, -456.0f, 789.0f);

// The outputs of one swept call, preset to markers so that a miss can be seen to leave them alone.
struct Sweep
{
    float fTime = -7.0f;
    Vec3 v3Point = k_v3Marker;
    Vec3 v3Normal = k_v3Marker;

    ::testing::AssertionResult Untouched() const
    {
        if (fTime == -7.0f && v3Point.x == k_v3Marker.x && v3Point.y == k_v3Marker.y && v3Point.z == k_v3Marker.z &&
            v3Normal.x == k_v3Marker.x && v3Normal.y == k_v3Marker.y && v3Normal.z == k_v3Marker.z)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "a miss wrote its outputs";
    }
};

struct Expected
{
    bool bHit;
    float fTime;
    Vec3 v3Point, v3Normal;
};

void CheckSweep(bool hit, const Sweep& sweep, const Expected& expected)
{
    ASSERT_EQ(expected.bHit, hit);
    if (!hit)
    {
        EXPECT_TRUE(sweep.Untouched());
        return;
    }
    EXPECT_NEAR(expected.fTime, sweep.fTime, 1.0e-6f);
    EXPECT_TRUE(KQTest::Vec3Near(expected.v3Point, sweep.v3Point, 1.0e-5f));
    EXPECT_TRUE(KQTest::Vec3Near(expected.v3Normal, sweep.v3Normal, 1.0e-6f));
}

const Expected k_miss = { false, 0.0f, {}, {} };
} // namespace

TEST(GeometrySwept, PointAgainstSphereMatchesHandComputedSweeps)
{
    struct Case { const char* pName; Vec3 p0, p1; Expected expected; };
    const Vec3 step(0.0099f, 0, 0);             // |d|² just under 1e-4
    const Case k_cases[] =
    {
        { "through the centre", { -3, 0, 0 }, { 3, 0, 0 }, { true, 1.0f / 3.0f, { -1, 0, 0 }, { -1, 0, 0 } } },
        { "grazing at y = 0.6", { -3, 0.6f, 0 }, { 1, 0.6f, 0 }, { true, 0.55f, { -0.8f, 0.6f, 0 },
                                                                       { -0.8f, 0.6f, 0 } } },
        { "starting at the centre", { 0, 0, 0 }, { 3, 0, 0 }, k_miss },
        { "starting on the surface", { -1, 0, 0 }, { 3, 0, 0 }, { true, 0.0f, { -1, 0, 0 }, { -1, 0, 0 } } },
        { "passing by", { -3, 1.01f, 0 }, { 3, 1.01f, 0 }, k_miss },
        { "stopping short", { -3, 0, 0 }, { -1.01f, 0, 0 }, k_miss },
        { "arriving at the end", { -3, 0, 0 }, { -1, 0, 0 }, { true, 1.0f, { -1, 0, 0 }, { -1, 0, 0 } } },
        { "too short a step onto the surface", Vec3(-1, 0, 0) - step, { -1, 0, 0 }, k_miss },
    };
    for (const Case& c : k_cases)
    {
        SCOPED_TRACE(c.pName);
        Sweep s;
        const bool hit = Geometry::TestPointMovementAgainstSphere(c.p0, c.p1, KQ::k_v3Zero, 1.0f, s.fTime, s.v3Point,
                                                                  s.v3Normal);
        CheckSweep(hit, s, c.expected);
    }
    // A step of 0.0101 (|d|² just over 1e-4) across the surface is long enough.
    Sweep s;
    ASSERT_TRUE(Geometry::TestPointMovementAgainstSphere(Vec3(-1.005f, 0, 0), Vec3(-0.9949f, 0, 0), KQ::k_v3Zero,
                                                         1.0f, s.fTime, s.v3Point, s.v3Normal));
    EXPECT_NEAR(0.005f / 0.0101f, s.fTime, 1.0e-3f);
}

TEST(GeometrySwept, PointAgainstSphereFindsTheFirstTouchOfRandomPaths)
{
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> radii(0.1f, 1.5f);
    int hits = 0;
    for (int trial = 0; trial < 5000; ++trial)
    {
        const Vec3 p0 = RandomVec3(rng, 3.0f), p1 = RandomVec3(rng, 3.0f), centre = RandomVec3(rng, 1.0f);
        const float radius = radii(rng);
        const double r = radius;
        const D3 a = ToD3(p0), b = ToD3(p1), c = ToD3(centre);
        if (Dot(b - a, b - a) < 2.0e-4)
            continue;                           // below the step the function ignores
        const double first = FirstFall([&](double t) { return Distance(Lerp(a, b, t), c) - r; }, 2000);
        Sweep s;
        const bool hit = Geometry::TestPointMovementAgainstSphere(p0, p1, centre, radius, s.fTime, s.v3Point,
                                                                  s.v3Normal);
        if (first < 0.0)
        {
            EXPECT_FALSE(hit && Distance(Lerp(a, b, s.fTime), c) < r - 1.0e-3) << "trial " << trial;
            continue;
        }
        if (first < 1.0e-3 || first > 1.0 - 1.0e-3)
            continue;                           // at the ends of the step float and double may part
        ++hits;
        ASSERT_TRUE(hit) << "trial " << trial;
        EXPECT_NEAR(first, s.fTime, 1.0e-4) << "trial " << trial;
        EXPECT_NEAR(r, Distance(ToD3(s.v3Point), c), 1.0e-4) << "trial " << trial;
        EXPECT_NEAR(0.0, Length(ToD3(s.v3Point - centre) * (1.0 / r) - ToD3(s.v3Normal)), 1.0e-4);
    }
    EXPECT_GT(hits, 500);
}

TEST(GeometrySwept, SphereAgainstSegmentMatchesHandComputedSweeps)
{
    struct Case { const char* pName; Vec3 c0, c1, l0, l1; Expected expected; };
    const Vec3 l0(0, -2, 0), l1(0, 2, 0);
    const Case k_cases[] =
    {
        // A unit sphere crossing the segment square on hits at 1/3, touching the segment's middle.
        { "square on", { -3, 0, 0 }, { 3, 0, 0 }, l0, l1, { true, 1.0f / 3.0f, { 0, 0, 0 }, { -1, 0, 0 } } },
        { "square on, passing above", { -3, 0, 0.6f }, { 1, 0, 0.6f }, l0, l1,
          { true, 0.55f, { 0, 0, 0 }, { -0.8f, 0, 0.6f } } },
        // At 45° to the segment the touch moves back along it: w = √2, h falls by cos·w/|e| = 1/4.
        { "at 45 degrees", { -3, -3, 0 }, { 3, 3, 0 }, l0, l1,
          { true, 0.5f - 1.0f / 6.0f, { 0, -1, 0 }, { -1, 0, 0 } } },
        { "touching beyond the end", { -3, 2.5f, 0 }, { 3, 2.5f, 0 }, l0, l1, k_miss },
        { "moving along the segment", { 0.5f, -3, 0 }, { 0.5f, 3, 0 }, l0, l1, k_miss },
        { "starting on the segment", { 0.5f, 0, 0 }, { 3, 0, 0 }, l0, l1, k_miss },
        { "stopping short", { -3, 0, 0 }, { -1.01f, 0, 0 }, l0, l1, k_miss },
        { "segment shorter than 0.01", { -3, 0, 0 }, { 3, 0, 0 }, { 0, 0, 0 }, { 0, 0.0099f, 0 }, k_miss },
        // |d × e|² just under 1e-4 for a perpendicular crossing: 0.0099 · 1.
        { "movement too short", { -1.0049f, 0, 0 }, { -0.995f, 0, 0 }, { 0, -0.5f, 0 }, { 0, 0.5f, 0 }, k_miss },
    };
    for (const Case& c : k_cases)
    {
        SCOPED_TRACE(c.pName);
        Sweep s;
        const bool hit = Geometry::TestSphereMovementAgainstLine(c.c0, c.c1, c.l0, c.l1, 1.0f, s.fTime, s.v3Point,
                                                                 s.v3Normal);
        CheckSweep(hit, s, c.expected);
    }
    // A movement of 0.0101 across it (|d × e|² just over 1e-4) is long enough.
    Sweep s;
    ASSERT_TRUE(Geometry::TestSphereMovementAgainstLine(Vec3(-1.0051f, 0, 0), Vec3(-0.995f, 0, 0), Vec3(0, -0.5f, 0),
                                                        Vec3(0, 0.5f, 0), 1.0f, s.fTime, s.v3Point, s.v3Normal));
    EXPECT_NEAR(0.0051f / 0.0101f, s.fTime, 1.0e-3f);
}

// Nearly parallel to the segment, the cosine between path and segment rounds to 1 or beyond, and the distance
// back to the first touch becomes infinite or NaN: that must be a miss, never a hit with a NaN time.
TEST(GeometrySwept, SphereMovingAlmostAlongASegmentGetsNoNaNHit)
{
    const Vec3 c0(-3.84309101f, 3.70242786f, 5.77733994f), c1(2.83891726f, -2.80632591f, -4.33670616f);
    const Vec3 l0(-0.088830173f, 0.446930408f, 0.956445813f), l1(8.91343975f, -8.3222332f, -12.6685305f);
    const Vec3 n = KQ::Cross(c1 - c0, l1 - l0);
    ASSERT_GE(KQ::Dot(n, n), Geometry::k_fDegenerate);      // it passes the parallel test
    Sweep s;
    EXPECT_FALSE(Geometry::TestSphereMovementAgainstLine(c0, c1, l0, l1, 1.0f, s.fTime, s.v3Point, s.v3Normal));
    EXPECT_TRUE(s.Untouched());
}

TEST(GeometrySwept, SphereAgainstSegmentFindsTheFirstTouchOfRandomPaths)
{
    std::mt19937 rng(12);
    std::uniform_real_distribution<float> radii(0.1f, 1.0f);
    int hits = 0;
    for (int trial = 0; trial < 5000; ++trial)
    {
        // Aimed so that the centre passes near the segment's middle half way through the step.
        const Vec3 l0 = RandomVec3(rng, 1.0f), l1 = RandomVec3(rng, 1.0f);
        const Vec3 c0 = RandomVec3(rng, 3.0f);
        const Vec3 c1 = c0 + ((l0 + l1) * 0.5f + RandomVec3(rng, 1.0f) - c0) * 2.0f;
        const float radius = radii(rng);
        const double r = radius;
        const D3 a = ToD3(c0), b = ToD3(c1), e0 = ToD3(l0), e1 = ToD3(l1);
        // The first touch of the infinite line; the function reports it when its foot lies on the segment.
        auto gap = [&](double t)
        {
            const D3 centre = Lerp(a, b, t);
            return Distance(centre, Lerp(e0, e1, Projection(centre, e0, e1))) - r;
        };
        const double first = FirstFall(gap, 2000);
        Sweep s;
        const bool hit = Geometry::TestSphereMovementAgainstLine(c0, c1, l0, l1, radius, s.fTime, s.v3Point,
                                                                 s.v3Normal);
        if (hit)
        {
            // Wherever it reports, the touch is real: the sphere at that time touches the segment at the point.
            const D3 centre = Lerp(a, b, s.fTime);
            EXPECT_NEAR(r, Distance(centre, ToD3(s.v3Point)), 1.0e-3) << "trial " << trial;
            EXPECT_LT(DistanceToSegment(ToD3(s.v3Point), e0, e1), 1.0e-5) << "trial " << trial;
            EXPECT_NEAR(0.0, Length((centre - ToD3(s.v3Point)) * (1.0 / r) - ToD3(s.v3Normal)), 1.0e-3);
        }
        if (first < 1.0e-3 || first > 1.0 - 1.0e-3)
            continue;
        const D3 centre = Lerp(a, b, first);
        const double foot = Projection(centre, e0, e1);
        const double sine = Length(Cross(b - a, e1 - e0)) / (Length(b - a) * Length(e1 - e0));
        const D3 n = Cross(b - a, e1 - e0);
        const bool belowThresholds = Dot(n, n) < 2.0e-4 || Dot(e1 - e0, e1 - e0) < 2.0e-4;
        if (foot < 1.0e-3 || foot > 1.0 - 1.0e-3 || sine < 0.05 || belowThresholds)
            continue;
        ++hits;
        ASSERT_TRUE(hit) << "trial " << trial;
        EXPECT_NEAR(first, s.fTime, 1.0e-4) << "trial " << trial;
    }
    EXPECT_GT(hits, 1000);
}

TEST(GeometrySwept, SegmentAgainstSphereFollowsTheSegmentsNearestPoint)
{
    struct Case { const char* pName; Vec3 a0, a1, b0, b1; Expected expected; };
    const Case k_cases[] =
    {
        { "translating across", { -1, -3, 0 }, { 1, -3, 0 }, { -1, 3, 0 }, { 1, 3, 0 },
          { true, 1.0f / 3.0f, { 0, -1, 0 }, { 0, -1, 0 } } },
        { "a point-like segment", { 0, -3, 0 }, { 0, -3, 0 }, { 0, 3, 0 }, { 0, 3, 0 },
          { true, 1.0f / 3.0f, { 0, -1, 0 }, { 0, -1, 0 } } },
        // The nearest point moves from (1.01, -3, 0) to (1.01, 3, 0): an end of the segment sweeps past.
        { "the end passing by", { 1.01f, -3, 0 }, { 3, -3, 0 }, { 1.01f, 3, 0 }, { 3, 3, 0 }, k_miss },
        { "turning about the point nearest", { -1, -1, 0 }, { 1, 1, 0 }, { -1, 1, 0 }, { 1, -1, 0 }, k_miss },
        { "starting inside", { -1, 0.5f, 0 }, { 1, 0.5f, 0 }, { -1, 3, 0 }, { 1, 3, 0 }, k_miss },
    };
    for (const Case& c : k_cases)
    {
        SCOPED_TRACE(c.pName);
        Sweep s;
        const bool hit = Geometry::TestLineMovementAgainstSphere(c.a0, c.a1, c.b0, c.b1, KQ::k_v3Zero, 1.0f, s.fTime,
                                                                 s.v3Point, s.v3Normal);
        CheckSweep(hit, s, c.expected);
    }
}

TEST(GeometrySwept, EdgeAgainstEdgeMatchesHandComputedSweeps)
{
    struct Case { const char* pName; Vec3 p0, p1, q0, q1, e0, e1; Expected expected; };
    const Vec3 p0(-1, -1, 1), p1(1, -1, 1), q0(-1, -1, -1), q1(1, -1, -1);
    const Vec3 e0(0, -2, 0), e1(0, 2, 0);
    const Vec3 s0(-1, -1, 1), s1(1, -1, -1), t0(-1, 1, -1), t1(1, 1, 1);
    const Vec3 f0(-0.8f, -0.8f, 0.25f), f1(0.8f, 0.8f, 0.25f);
    const float k_fThird = 0.57735027f;         // 1/√3
    const Case k_cases[] =
    {
        { "dropping across", p0, p1, q0, q1, e0, e1, { true, 0.5f, { 0, -1, 1 }, { 0, 0, 1 } } },
        { "rising across", q0, q1, p0, p1, e0, e1, { true, 0.5f, { 0, -1, -1 }, { 0, 0, -1 } } },
        { "fixed edge reversed", p0, p1, q0, q1, e1, e0, { true, 0.5f, { 0, -1, 1 }, { 0, 0, 1 } } },
        { "stopping just short", p0, p1, Vec3(-1, -1, 0.001f), Vec3(1, -1, 0.001f), e0, e1, k_miss },
        { "arriving at the end", p0, p1, Vec3(-1, -1, 0), Vec3(1, -1, 0), e0, e1,
          { true, 1.0f, { 0, -1, 1 }, { 0, 0, 1 } } },
        { "passing beyond the fixed edge's end", p0, p1, q0, q1, Vec3(0, -0.99f, 0), Vec3(0, 2, 0), k_miss },
        { "passing beyond the moving edge's end", Vec3(0.01f, -1, 1), Vec3(2, -1, 1), Vec3(0.01f, -1, -1),
          Vec3(2, -1, -1), e0, e1, k_miss },
        { "parallel edges", Vec3(0, -1, 1), Vec3(0, 1, 1), Vec3(0, -1, -1), Vec3(0, 1, -1), e0, e1, k_miss },
        { "not moving", p0, p1, p0, p1, e0, e1, k_miss },
        // A small, slow crossing: |S| = 4·0.01·4·|m_z| falls just under the linear threshold (0.0009999999) when
        // the edge moves 0.0062, and just over it when it moves 0.0064.
        { "moving 0.0062: under the linear threshold", Vec3(-0.005f, -1, 0.0031f), Vec3(0.005f, 1, 0.0031f),
          Vec3(-0.005f, -1, -0.0031f), Vec3(0.005f, 1, -0.0031f), e0, e1, k_miss },
        { "moving 0.0064: over the linear threshold", Vec3(-0.005f, -1, 0.0032f), Vec3(0.005f, 1, 0.0032f),
          Vec3(-0.005f, -1, -0.0032f), Vec3(0.005f, 1, -0.0032f), e0, e1,
          { true, 0.5f, { 0, 0, 0.0032f }, { 0, 0, 1 } } },
        // Edges almost parallel, a long movement keeping |S| over its threshold: |e × u| = 8ε is just under 1e-5
        // for ε = 1.2e-6 and just over for ε = 1.3e-6.
        { "|e × u| just under 1e-5", Vec3(-1.2e-6f, -1, 15), Vec3(1.2e-6f, 1, 15), Vec3(-1.2e-6f, -1, -15),
          Vec3(1.2e-6f, 1, -15), e0, e1, k_miss },
        { "|e × u| just over 1e-5", Vec3(-1.3e-6f, -1, 15), Vec3(1.3e-6f, 1, 15), Vec3(-1.3e-6f, -1, -15),
          Vec3(1.3e-6f, 1, -15), e0, e1, { true, 0.5f, { 0, 0, 15 }, { 0, 0, 1 } } },
        // The saddle z = xy, swept by an edge that turns while it moves, meets the line x = y at z = 1/4 twice:
        // at (-0.5, -0.5) with σ = τ = 1/4 and at (0.5, 0.5) with σ = τ = 3/4. Swept the other way, the second
        // crossing comes first (τ = 1/4); and with the fixed edge cut short of (-0.5, -0.5) only it remains.
        { "saddle, two crossings", s0, s1, t0, t1, f0, f1,
          { true, 0.25f, { -0.5f, -1, 0.5f }, { k_fThird, -k_fThird, k_fThird } } },
        { "saddle swept back: the earlier crossing", t0, t1, s0, s1, f0, f1,
          { true, 0.25f, { 0.5f, 1, 0.5f }, { -k_fThird, k_fThird, k_fThird } } },
        { "saddle, only the second crossing on the edge", s0, s1, t0, t1, Vec3(-0.4f, -0.4f, 0.25f), f1,
          { true, 0.75f, { 0.5f, -1, -0.5f }, { k_fThird, -k_fThird, k_fThird } } },
        { "saddle swept back, only the first crossing on the edge", t0, t1, s0, s1, f0, Vec3(0.4f, 0.4f, 0.25f),
          { true, 0.75f, { -0.5f, 1, -0.5f }, { -k_fThird, k_fThird, k_fThird } } },
    };
    for (const Case& c : k_cases)
    {
        SCOPED_TRACE(c.pName);
        Sweep s;
        const bool hit = Geometry::TestEdgeMovementAgainstEdge(c.p0, c.p1, c.q0, c.q1, c.e0, c.e1, s.fTime,
                                                               s.v3Point, s.v3Normal);
        CheckSweep(hit, s, c.expected);
    }
}

namespace
{
// The true crossings of an edge moving from p0-p1 to q0-q1 against the fixed edge e0-e1, in double: the lines are
// coplanar where the triple product of the moving edge, the fixed edge and the gap between them changes sign
// (found by a fine sweep in time and bisection); there the two lines meet, and the crossing is real when it lies
// within both edges.
struct EdgeCrossingReference
{
    int nCrossings = 0;
    double fTime = -1.0, fSigma = -1.0, fLambda = -1.0;   // the first crossing within both edges
    bool bClear = false;                                  // that crossing lies well inside the step and both edges
};

EdgeCrossingReference FindEdgeCrossing(const Vec3& p0, const Vec3& p1, const Vec3& q0, const Vec3& q1,
                                       const Vec3& e0, const Vec3& e1)
{
    const D3 a0 = ToD3(p0), a1 = ToD3(p1), b0 = ToD3(q0), b1 = ToD3(q1), f0 = ToD3(e0), f1 = ToD3(e1);
    auto volume = [&](double t)
    {
        const D3 start = Lerp(a0, b0, t), end = Lerp(a1, b1, t);
        return Dot(Cross(end - start, f1 - f0), f0 - start);
    };
    EdgeCrossingReference result;
    const int samples = 512;
    double previous = volume(0.0);
    for (int i = 1; i <= samples && result.fTime < 0.0; ++i)
    {
        double low = double(i - 1) / samples, high = double(i) / samples;
        const double next = volume(high);
        const bool lowPositive = previous > 0.0;
        previous = next;
        if ((next > 0.0) == lowPositive)
            continue;
        for (int j = 0; j < 60; ++j)
            ((volume(0.5 * (low + high)) > 0.0) == lowPositive ? low : high) = 0.5 * (low + high);
        const double t = 0.5 * (low + high);
        // Where the coplanar lines meet: the parameters of their nearest points.
        const D3 start = Lerp(a0, b0, t), direction = Lerp(a1, b1, t) - start, fixed = f1 - f0;
        const D3 n = Cross(direction, fixed);
        const double nn = Dot(n, n);
        if (nn < 1.0e-12)
            continue;
        const D3 gap = f0 - start;
        const double sigma = Dot(Cross(gap, fixed), n) / nn;
        const double lambda = Dot(Cross(gap, direction), n) / nn;
        if (sigma < 0.0 || sigma > 1.0 || lambda < 0.0 || lambda > 1.0)
            continue;
        ++result.nCrossings;
        result.fTime = t;
        result.fSigma = sigma;
        result.fLambda = lambda;
        const double margin = 0.01;
        const double sine = std::sqrt(nn) / (Length(direction) * Length(fixed));
        result.bClear = t > margin && t < 1.0 - margin && sigma > margin && sigma < 1.0 - margin &&
                        lambda > margin && lambda < 1.0 - margin && sine > 0.05;
    }
    return result;
}
} // namespace

// Random edges that move over the step, turning freely or translating with a small turn (as bodies mostly do).
// Every reported crossing is real, and every clear true crossing is reported, at its first time.
TEST(GeometrySwept, EdgeAgainstEdgeFindsEveryCrossingOfRandomSweeps)
{
    struct Regime { const char* pName; float fTranslation, fTurn; };
    const Regime k_regimes[] = { { "turning", 0.0f, 1.0f }, { "translating", 0.5f, 0.05f } };
    std::mt19937 rng(1104);
    for (const Regime& regime : k_regimes)
    {
        SCOPED_TRACE(regime.pName);
        int clear = 0, lost = 0, late = 0, reported = 0;
        for (int trial = 0; trial < 20000; ++trial)
        {
            const Vec3 p0 = RandomVec3(rng, 1.0f), p1 = RandomVec3(rng, 1.0f);
            const Vec3 move = RandomVec3(rng, regime.fTranslation);
            const Vec3 q0 = p0 + move + RandomVec3(rng, regime.fTurn);
            const Vec3 q1 = p1 + move + RandomVec3(rng, regime.fTurn);
            const Vec3 e0 = RandomVec3(rng, 1.0f), e1 = RandomVec3(rng, 1.0f);
            Sweep s;
            const bool hit = Geometry::TestEdgeMovementAgainstEdge(p0, p1, q0, q1, e0, e1, s.fTime, s.v3Point,
                                                                   s.v3Normal);
            if (hit)
            {
                ++reported;
                // The point is on the moving edge's start pose; carried along its path to the time, it meets the
                // fixed edge.
                const D3 a0 = ToD3(p0), a1 = ToD3(p1);
                const double sigma = Projection(ToD3(s.v3Point), a0, a1);
                ASSERT_LT(DistanceToSegment(ToD3(s.v3Point), a0, a1), 1.0e-5) << "trial " << trial;
                const D3 moved = Lerp(Lerp(a0, ToD3(q0), s.fTime), Lerp(a1, ToD3(q1), s.fTime), sigma);
                EXPECT_LT(DistanceToSegment(moved, ToD3(e0), ToD3(e1)), 1.0e-3) << "trial " << trial;
                // The normal is a unit perpendicular to both edges, against the movement of the crossing point.
                const D3 normal = ToD3(s.v3Normal);
                EXPECT_NEAR(1.0, Length(normal), 1.0e-5);
                EXPECT_NEAR(0.0, Dot(normal, ToD3(e1 - e0)) / Length(ToD3(e1 - e0)), 1.0e-4);
                EXPECT_NEAR(0.0, Dot(normal, ToD3(p1 - p0)) / Length(ToD3(p1 - p0)), 1.0e-4);
                const D3 endPoint = Lerp(ToD3(q0), ToD3(q1), sigma);
                EXPECT_GE(Dot(normal, Lerp(a0, a1, sigma) - endPoint), -1.0e-6) << "trial " << trial;
            }
            const EdgeCrossingReference reference = FindEdgeCrossing(p0, p1, q0, q1, e0, e1);
            if (!reference.bClear)
                continue;
            ++clear;
            if (!hit)
                ++lost;
            else if (std::fabs(double(s.fTime) - reference.fTime) > 1.0e-3)
                ++late;
        }
        std::printf("edge sweeps, %s: %d reported, %d clear true crossings, %d lost, %d reported at a later "
                    "crossing\n", regime.pName, reported, clear, lost, late);
        EXPECT_GT(clear, 1000);
        EXPECT_EQ(0, lost);
        EXPECT_EQ(0, late);
    }
}

TEST(GeometrySwept, SegmentAgainstCapsuleMatchesHandComputedSweeps)
{
    struct Case { const char* pName; Vec3 p0, p1, q0, q1; Expected expected; };
    const Case k_cases[] =
    {
        // The segment drops from y = 3 to y = -1 onto a capsule of radius 1 along z: it touches at y = 1, half way.
        // The point lies on the segment moved towards the axis by the radius, in its start pose.
        { "dropping onto the side", { -1, 3, 0 }, { 1, 3, 0 }, { -1, -1, 0 }, { 1, -1, 0 },
          { true, 0.5f, { 0, 2, 0 }, { 0, 1, 0 } } },
        { "dropping at an angle", { -1, 3, -1 }, { 1, 3, 1 }, { -1, -1, -1 }, { 1, -1, 1 },
          { true, 0.5f, { 0, 2, 0 }, { 0, 1, 0 } } },
        { "rising from below", { -1, -3, 0 }, { 1, -3, 0 }, { -1, 1, 0 }, { 1, 1, 0 },
          { true, 0.5f, { 0, -2, 0 }, { 0, -1, 0 } } },
        { "stopping short", { -1, 3, 0 }, { 1, 3, 0 }, { -1, 1.01f, 0 }, { 1, 1.01f, 0 }, k_miss },
        { "passing beyond the axis's end", { -1, 3, 2.5f }, { 1, 3, 2.5f }, { -1, -1, 2.5f }, { 1, -1, 2.5f },
          k_miss },
        { "moving away", { -1, 2, 0 }, { 1, 2, 0 }, { -1, 3, 0 }, { 1, 3, 0 }, k_miss },
        // Parallel to the axis and on its line at the start: no direction to offset along.
        { "on the axis's line", { 0, 0, 3 }, { 0, 0, 4 }, { 1, 0, 3 }, { 1, 0, 4 }, k_miss },
        // Turning to end parallel to the axis: the end's offset direction is the one from the axis to q0.
        { "ending parallel to the axis", { -1, 3, 0 }, { 1, 3, 0 }, { 0, -1, -1 }, { 0, -1, 1 },
          { true, 0.5f, { 0, 2, 0 }, { 0, 1, 0 } } },
        // Ending parallel to the axis and on its line: the end's offset direction vanishes, and nothing is hit.
        { "ending on the axis's line", { -1, 3, 3 }, { 1, 3, 3 }, { 0, 0, 3 }, { 0, 0, 4 }, k_miss },
    };
    const Vec3 a(0, 0, -2), b(0, 0, 2);
    for (const Case& c : k_cases)
    {
        SCOPED_TRACE(c.pName);
        Sweep s;
        const bool hit = Geometry::TestLineMovementAgainstCapsule(c.p0, c.p1, c.q0, c.q1, a, b, 1.0f, s.fTime,
                                                                  s.v3Point, s.v3Normal);
        CheckSweep(hit, s, c.expected);
    }
}

// Random segments translating past random capsules. A translated segment keeps its offset direction, so the first
// touch of the capsule's side is found exactly: where the distance between segment and axis first falls to the
// radius with both nearest points inside.
TEST(GeometrySwept, SegmentAgainstCapsuleFindsTheFirstTouchOfRandomTranslations)
{
    std::mt19937 rng(1105);
    std::uniform_real_distribution<float> radii(0.1f, 0.8f);
    int touches = 0;
    for (int trial = 0; trial < 2000; ++trial)
    {
        // Aimed so that the segment's middle passes near the axis's middle half way through the step.
        const Vec3 p0 = RandomVec3(rng, 2.0f), p1 = p0 + RandomVec3(rng, 1.5f);
        const Vec3 a = RandomVec3(rng, 1.0f), b = RandomVec3(rng, 1.0f);
        const Vec3 target = (a + b) * 0.5f + RandomVec3(rng, 0.5f);
        const Vec3 move = (target - (p0 + p1) * 0.5f) * 2.0f;
        const Vec3 q0 = p0 + move, q1 = p1 + move;
        const float radius = radii(rng);
        const double r = radius;
        const D3 a0 = ToD3(p0), a1 = ToD3(p1), v = ToD3(move), axis0 = ToD3(a), axis1 = ToD3(b);
        auto gap = [&](double t) { return SegmentDistance(a0 + v * t, a1 + v * t, axis0, axis1) - r; };
        const double first = FirstFall(gap, 200);
        Sweep s;
        const bool hit = Geometry::TestLineMovementAgainstCapsule(p0, p1, q0, q1, a, b, radius, s.fTime, s.v3Point,
                                                                  s.v3Normal);
        if (first < 1.0e-3 || first > 1.0 - 1.0e-3)
            continue;
        // Keep touches of the side by the segment's inside: both nearest points well within their segments.
        double sigma = 0.0;
        SegmentDistance(a0 + v * first, a1 + v * first, axis0, axis1, &sigma);
        const D3 touch = Lerp(a0 + v * first, a1 + v * first, sigma);
        const double along = Projection(touch, axis0, axis1);
        const double sine = Length(Cross(a1 - a0, axis1 - axis0)) / (Length(a1 - a0) * Length(axis1 - axis0));
        if (sigma < 0.01 || sigma > 0.99 || along < 0.01 || along > 0.99 || sine < 0.05)
            continue;
        ++touches;
        ASSERT_TRUE(hit) << "trial " << trial;
        EXPECT_NEAR(first, s.fTime, 1.0e-4) << "trial " << trial;
        // The point, carried to the time of contact, lies on the axis; the normal points from the axis to the touch.
        EXPECT_LT(DistanceToSegment(ToD3(s.v3Point) + v * s.fTime, axis0, axis1), 1.0e-3) << "trial " << trial;
        const D3 outward = touch - Lerp(axis0, axis1, along);
        EXPECT_NEAR(0.0, Length(outward * (1.0 / Length(outward)) - ToD3(s.v3Normal)), 1.0e-3) << "trial " << trial;
    }
    EXPECT_GT(touches, 300);
}
