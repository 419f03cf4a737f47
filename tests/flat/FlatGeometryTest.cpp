// The flat geometry functions: the cubic and its gradient against each other, closest points against a
// brute-force scan of the segment, the flat argument order (segment first), and results that alias an input.
#include "flat/FlatTestValues.h"
#include <type_traits>

using FlatTest::Marked;
using FlatTest::SameBits;

// A hand-worked case comes first, then 200 random cubics. Each is checked at both ends for value
// and slope, and at an inner t for agreement between the two functions.
TEST(FlatGeometry, CubicPassesItsEndsWithItsTangentsAndTheGradientIsItsSlope)
{
    // With ends 0 and 1 and flat tangents the cubic is 3t^2 - 2t^3, which at 0.5 gives 0.75 - 0.25
    // = 0.5. Its slope 6t - 6t^2 gives 3 - 1.5 = 1.5.
    EXPECT_FLOAT_EQ(0.5f, KQ_CubicInterpolate(0.0f, 1.0f, 0.0f, 0.0f, 0.5f));
    EXPECT_FLOAT_EQ(1.5f, KQ_CubicInterpolateGradient(0.0f, 1.0f, 0.0f, 0.0f, 0.5f));

    FlatTest::Random random;
    for (int i = 0; i < 200; ++i)
    {
        SCOPED_TRACE(i);
        const float p0 = random.Uniform(-5.0f, 5.0f), p1 = random.Uniform(-5.0f, 5.0f);
        const float g0 = random.Uniform(-5.0f, 5.0f), g1 = random.Uniform(-5.0f, 5.0f);
        // At t = 0 the terms in t vanish, so the near end gets the tighter bound. The far end at t
        // = 1 may carry rounding from several terms and is allowed ten times as much.
        ASSERT_NEAR(p0, KQ_CubicInterpolate(p0, p1, g0, g1, 0.0f), 1e-5f);
        ASSERT_NEAR(p1, KQ_CubicInterpolate(p0, p1, g0, g1, 1.0f), 1e-4f);
        ASSERT_NEAR(g0, KQ_CubicInterpolateGradient(p0, p1, g0, g1, 0.0f), 1e-5f);
        ASSERT_NEAR(g1, KQ_CubicInterpolateGradient(p0, p1, g0, g1, 1.0f), 1e-4f);
        // The gradient against a central difference of the value, in double to keep the difference clean.
        const float t = random.Uniform(0.1f, 0.9f);
        // t stays in 0.1 to 0.9, so both samples lie inside the curve. The third derivative is at
        // most 12 * 10 + 6 * 10 = 180, which makes the error of the difference itself about 180 *
        // 1e-6 / 6 = 3e-5. The rest of the 0.05 allowed below is for float rounding, which the
        // division by 0.002 magnifies 500 times.
        const double h = 1e-3;
        const double slope = (static_cast<double>(KQ_CubicInterpolate(p0, p1, g0, g1, t + 1e-3f)) -
                              static_cast<double>(KQ_CubicInterpolate(p0, p1, g0, g1, t - 1e-3f))) / (2.0 * h);
        ASSERT_NEAR(slope, static_cast<double>(KQ_CubicInterpolateGradient(p0, p1, g0, g1, t)), 0.05);
    }

    // The vector form is the scalar form on each component, written whole with a fourth float of 0.
    const KQ::Vec3 p0 = Marked(0.0f, 1.0f, -2.0f), p1 = Marked(1.0f, 3.0f, 2.0f);
    const KQ::Vec3 g0 = Marked(0.0f, -1.0f, 4.0f), g1 = Marked(0.0f, 2.0f, 0.5f);
    // Filled with 9s, so that a component the call fails to write shows in the bit comparison.
    KQ::Vec3 out = Marked(9.0f, 9.0f, 9.0f);
    KQ_CubicInterpolateVec3(&p0, &p1, &g0, &g1, 0.25f, &out);
    // The comparison is of bits, so the vector form has to round just as the scalar form does,
    // with no tolerance between them.
    EXPECT_TRUE(SameBits(KQ::Vec3(KQ_CubicInterpolate(0.0f, 1.0f, 0.0f, 0.0f, 0.25f),
                                  KQ_CubicInterpolate(1.0f, 3.0f, -1.0f, 2.0f, 0.25f),
                                  KQ_CubicInterpolate(-2.0f, 2.0f, 4.0f, 0.5f, 0.25f)), out));
}

// The segment comes first and the point third; the nearest point is checked against a scan along the segment.
TEST(FlatGeometry, ClosestPointOnASegmentTakesTheSegmentFirst)
{
    const KQ::Vec3 a = Marked(0.0f, 0.0f, 0.0f), b = Marked(2.0f, 0.0f, 0.0f);
    // The first point projects to x = 5, which is 2.5 lengths along the segment and so past its
    // end. The second projects to x = 1, half way along.
    const KQ::Vec3 beyond = Marked(5.0f, 1.0f, 0.0f), above = Marked(1.0f, 3.0f, 0.0f);
    KQ::Vec3 out = Marked(9.0f, 9.0f, 9.0f);
    KQ_FindClosestPointOnLine(&a, &b, &beyond, &out);
    EXPECT_TRUE(SameBits(KQ::Vec3(2.0f, 0.0f, 0.0f), out));
    // The clamped nearest point is the end (2, 0, 0), so the squared distance is 3 * 3 + 1 * 1 =
    // 10.
    EXPECT_FLOAT_EQ(10.0f, KQ_FindShortestDistanceToLineSqrd(&a, &b, &beyond));
    EXPECT_FLOAT_EQ(sqrtf(10.0f), KQ_FindShortestDistanceToLine(&a, &b, &beyond));

    out = Marked(9.0f, 9.0f, 9.0f);
    // The unclamped form reports 0 when the projection falls outside the segment, here at 2.5
    // lengths. It does not fall back to the end point as the clamped form does.
    EXPECT_EQ(0, KQ_FindClosestPointOnLineUnClamped(&a, &b, &beyond, &out));
    EXPECT_TRUE(SameBits(Marked(9.0f, 9.0f, 9.0f), out));         // nothing written
    EXPECT_EQ(1, KQ_FindClosestPointOnLineUnClamped(&a, &b, &above, &out));
    EXPECT_TRUE(KQTest::Vec3Near(KQ::Vec3(1.0f, 0.0f, 0.0f), out, 1e-6f));

    FlatTest::Random random;
    for (int i = 0; i < 200; ++i)
    {
        SCOPED_TRACE(i);
        const KQ::Vec3 s0 = random.Vector(-5.0f, 5.0f), s1 = random.Vector(-5.0f, 5.0f);
        const KQ::Vec3 p = random.Vector(-8.0f, 8.0f);
        // Starts above any squared distance these ranges can give, so the first sample replaces
        // it.
        float nearestSqrd = 1e30f;
        for (int step = 0; step <= 1000; ++step)
            nearestSqrd = std::min(nearestSqrd, KQ::DistanceSqrd(p, s0 + (s1 - s0) * (step / 1000.0f)));
        const float distanceSqrd = KQ_FindShortestDistanceToLineSqrd(&s0, &s1, &p);
        // A sample can't be nearer than the true nearest point, so the function may exceed the
        // scan only by rounding.
        ASSERT_LE(distanceSqrd, nearestSqrd * (1.0f + 1e-5f) + 1e-6f);
        // The scan may miss the true point by half a step. The longest segment is about 17.3, so
        // half a step is about 0.0087, and it adds at most 0.0087 squared, about 7.5e-5, to the
        // squared distance. That is within the fixed 1e-4 allowed here.
        ASSERT_GE(distanceSqrd, nearestSqrd - 0.01f * sqrtf(nearestSqrd) - 1e-4f);
        KQ::Vec3 closest;
        KQ_FindClosestPointOnLine(&s0, &s1, &p, &closest);
        // Ties the point function to the distance function: the distance measured from the
        // returned point has to be the one reported.
        ASSERT_NEAR(distanceSqrd, KQ::DistanceSqrd(p, closest), 1e-3f);
    }
}

TEST(FlatGeometry, ClosestPointsOfTwoSegments)
{
    // The first segment runs along x at height z = 0 and the second along y at z = 1. They cross
    // over the origin, so the nearest points are the two middles.
    const KQ::Vec3 a0 = Marked(-1.0f, 0.0f, 0.0f), a1 = Marked(1.0f, 0.0f, 0.0f);
    const KQ::Vec3 b0 = Marked(0.0f, -1.0f, 1.0f), b1 = Marked(0.0f, 1.0f, 1.0f);
    KQ::Vec3 onA = Marked(9.0f, 9.0f, 9.0f), onB = Marked(9.0f, 9.0f, 9.0f);
    KQ_FindClosestPointOnLineToLine(&a0, &a1, &b0, &b1, &onA, &onB);
    EXPECT_TRUE(KQTest::Vec3Near(KQ::Vec3(0.0f, 0.0f, 0.0f), onA, 1e-6f));
    EXPECT_TRUE(KQTest::Vec3Near(KQ::Vec3(0.0f, 0.0f, 1.0f), onB, 1e-6f));

    // Parallel and overlapping: the middle of the overlap.
    const KQ::Vec3 c0 = Marked(0.0f, 0.0f, 0.0f), c1 = Marked(4.0f, 0.0f, 0.0f);
    // Along x the segments cover 0 to 4 and 1 to 6, so they share 1 to 4, and the middle is 2.5 on
    // both.
    const KQ::Vec3 d0 = Marked(1.0f, 1.0f, 0.0f), d1 = Marked(6.0f, 1.0f, 0.0f);
    KQ_FindClosestPointOnLineToLine(&c0, &c1, &d0, &d1, &onA, &onB);
    EXPECT_TRUE(KQTest::Vec3Near(KQ::Vec3(2.5f, 0.0f, 0.0f), onA, 1e-6f));
    EXPECT_TRUE(KQTest::Vec3Near(KQ::Vec3(2.5f, 1.0f, 0.0f), onB, 1e-6f));

    // The unclamped form returns an int, exactly 1 or 0; parallel segments write nothing.
    static_assert(std::is_same<int, decltype(KQ_FindClosestPointOnLineToLineUnClamped(&a0, &a1, &b0, &b1, &onA,
                                                                                      &onB))>::value,
                  "a flat boolean result is an int");
    EXPECT_EQ(1, KQ_FindClosestPointOnLineToLineUnClamped(&a0, &a1, &b0, &b1, &onA, &onB));
    EXPECT_TRUE(KQTest::Vec3Near(KQ::Vec3(0.0f, 0.0f, 0.0f), onA, 1e-6f));
    EXPECT_TRUE(KQTest::Vec3Near(KQ::Vec3(0.0f, 0.0f, 1.0f), onB, 1e-6f));
    // The marks are put back because the earlier calls wrote to both results. Without this the
    // check that nothing is written would compare against old points.
    onA = Marked(9.0f, 9.0f, 9.0f);
    onB = Marked(9.0f, 9.0f, 9.0f);
    EXPECT_EQ(0, KQ_FindClosestPointOnLineToLineUnClamped(&c0, &c1, &d0, &d1, &onA, &onB));
    EXPECT_TRUE(SameBits(Marked(9.0f, 9.0f, 9.0f), onA));
    EXPECT_TRUE(SameBits(Marked(9.0f, 9.0f, 9.0f), onB));
    const KQ::Vec3 e0 = Marked(3.0f, -1.0f, 1.0f), e1 = Marked(3.0f, 1.0f, 1.0f);   // beyond the end of a
    // The second line meets the first at x = 3, which is (3 + 1) / 2 = 2 lengths along a segment
    // of length 2, so the result is 0.
    EXPECT_EQ(0, KQ_FindClosestPointOnLineToLineUnClamped(&a0, &a1, &e0, &e1, &onA, &onB));
}

// Results aimed at inputs: the inputs are read before the geometry functions write. The segments cross near their
// middles, so the unclamped forms find and write their points too.
TEST(FlatGeometry, ResultsThatAliasAnInputEqualUnaliasedOnes)
{
    const KQ::Vec3 in[4] = { Marked(-1.0f, 0.5f, 0.0f), Marked(1.0f, 0.0f, 0.2f), Marked(0.0f, -1.0f, 1.0f),
                             Marked(0.3f, 1.0f, 1.0f) };
    KQ::Vec3 onA, onB;
    // These two asserts establish that the chosen inputs do produce points. A form that wrote
    // nothing would leave marks in the expected values and inputs in the aliased ones, and the
    // comparison would mean nothing.
    ASSERT_EQ(1, KQ_FindClosestPointOnLineToLineUnClamped(&in[0], &in[1], &in[2], &in[3], &onA, &onB));
    ASSERT_EQ(1, KQ_FindClosestPointOnLineUnClamped(&in[0], &in[1], &in[2], &onA));
    using Form = void (*)(const KQ::Vec3*, const KQ::Vec3*, const KQ::Vec3*, const KQ::Vec3*, KQ::Vec3*, KQ::Vec3*);
    // The lambda drops the int result of the unclamped form, so that both forms fit one function
    // pointer type and share the loops below.
    for (Form closest : { Form(KQ_FindClosestPointOnLineToLine),
                          Form([](const KQ::Vec3* a0, const KQ::Vec3* a1, const KQ::Vec3* b0, const KQ::Vec3* b1,
                                  KQ::Vec3* onA, KQ::Vec3* onB) {
                              KQ_FindClosestPointOnLineToLineUnClamped(a0, a1, b0, b1, onA, onB); }) })
    {
        // The reference results go to storage apart from the inputs.
        KQ::Vec3 expectedA = Marked(9, 9, 9), expectedB = Marked(9, 9, 9);
        closest(&in[0], &in[1], &in[2], &in[3], &expectedA, &expectedB);
        for (int first = 0; first < 4; ++first)
        {
            for (int second = 0; second < 4; ++second)
            {
                // The two results need separate places, or the second write would cover the first.
                // That leaves 4 * 3 = 12 ordered pairs for each form.
                if (first == second)
                    continue;
                // Copied afresh for each pair, since the previous call overwrote two of its
                // inputs.
                KQ::Vec3 v[4] = { in[0], in[1], in[2], in[3] };
                closest(&v[0], &v[1], &v[2], &v[3], &v[first], &v[second]);
                // A form that stored its first result before it had finished reading the inputs
                // would compute the second from changed data and differ here.
                EXPECT_TRUE(SameBits(expectedA, v[first])) << first << ", " << second;
                EXPECT_TRUE(SameBits(expectedB, v[second])) << first << ", " << second;
            }
        }
    }
    KQ::Vec3 expected = Marked(9, 9, 9);
    KQ_FindClosestPointOnLineUnClamped(&in[0], &in[1], &in[2], &expected);
    for (int aliased = 0; aliased < 3; ++aliased)
    {
        // The same check for the form with one result, aimed in turn at the segment's start, its
        // end and the point.
        KQ::Vec3 v[3] = { in[0], in[1], in[2] };
        KQ_FindClosestPointOnLineUnClamped(&v[0], &v[1], &v[2], &v[aliased]);
        EXPECT_TRUE(SameBits(expected, v[aliased])) << aliased;
    }
}
