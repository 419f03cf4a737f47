// The flat box maths: the union and the fit to a point against brute-force minima and maxima, the intersection
// and containment tests against interval checks on exact boxes, and the fourth-float rule of each function.
#include "flat/FlatTestValues.h"
#include <algorithm>

using FlatTest::Marked;
using FlatTest::SameBits;
using FlatTest::SameValues;

namespace
{
// Takes the centre first and the half extents second, so Box(0, 0, 0, 1, 1, 1) is 2 wide and spans
// -1 to 1 on each axis.
KQ::AABB Box(float cx, float cy, float cz, float ex, float ey, float ez)
{
    return KQ::AABB(KQ::Vec3(cx, cy, cz), KQ::Vec3(ex, ey, ez));
}

// Lo and Hi turn the stored centre and half extent into the ends of one axis; the expected results
// below are built on them. They are exact for the whole-number boxes and may round for the random
// fractional ones.
float Lo(const KQ::AABB& box, int i) { return box.m_v3Centre[i] - box.m_v3HalfExtent[i]; }
float Hi(const KQ::AABB& box, int i) { return box.m_v3Centre[i] + box.m_v3HalfExtent[i]; }

// A box with whole-number centre and half extent: every corner and comparison below is exact.
KQ::AABB WholeBox(FlatTest::Random& random, int minExtent, int maxExtent)
{
    // C++ leaves the order of the six draws open, so the same random sequence need not give the
    // same box everywhere; the tests rely only on the ranges. A minExtent of 0 lets in boxes that
    // are flat on an axis.
    return Box(static_cast<float>(random.Integer(-4, 4)), static_cast<float>(random.Integer(-4, 4)),
               static_cast<float>(random.Integer(-4, 4)), static_cast<float>(random.Integer(minExtent, maxExtent)),
               static_cast<float>(random.Integer(minExtent, maxExtent)),
               static_cast<float>(random.Integer(minExtent, maxExtent)));
}

::testing::AssertionResult Spans(const KQ::AABB& box, const float lo[3], const float hi[3], float tolerance)
{
    // Checking both ends pins down both members: a wrong centre moves the two ends the same way, a
    // wrong half extent moves them apart or together.
    for (int i = 0; i < 3; ++i)
    {
        if (!KQTest::FloatNear(lo[i], Lo(box, i), tolerance) || !KQTest::FloatNear(hi[i], Hi(box, i), tolerance))
            return ::testing::AssertionFailure() << "axis " << i << ": expected [" << lo[i] << ", " << hi[i]
                                                 << "], got [" << Lo(box, i) << ", " << Hi(box, i) << "]";
    }
    return ::testing::AssertionSuccess();
}
} // namespace

TEST(FlatAABB, AddSpansTheExtremesOfBothBoxes)
{
    FlatTest::Random random;
    for (int i = 0; i < 500; ++i)
    {
        SCOPED_TRACE(i);
        // Half extents are drawn from 0 up, so that Lo never exceeds Hi. The mark in the fourth
        // floats shows later whether a function kept them or wrote its own.
        const KQ::AABB a = Marked(KQ::AABB(random.Vector(-50.0f, 50.0f), random.Vector(0.0f, 20.0f)));
        const KQ::AABB b = Marked(KQ::AABB(random.Vector(-50.0f, 50.0f), random.Vector(0.0f, 20.0f)));
        float lo[3], hi[3];
        for (int axis = 0; axis < 3; ++axis)
        {
            // The union's ends, taken per axis: [-1, 1] and [2, 4] give [-1, 4], which a box must
            // store as centre 1.5 and half extent 2.5.
            lo[axis] = std::min(Lo(a, axis), Lo(b, axis));
            hi[axis] = std::max(Hi(a, axis), Hi(b, axis));
        }
        KQ::AABB sum = a;
        AABBAdd(&sum, &b);
        // Ends can reach 70 in size, where neighbouring floats lie about 7.6e-6 apart, so going
        // through centre and half extent cannot be expected to return them exactly.
        ASSERT_TRUE(Spans(sum, lo, hi, 2e-5f));
        ASSERT_TRUE(FlatTest::FourthFloatsAre(FlatTest::k_fSentinel, sum));
        // The destination starts with unrelated nines and marks, so any member left unwritten
        // shows up.
        KQ::AABB sumFrom = Marked(Box(9, 9, 9, 9, 9, 9));
        AABBAddFrom(&sumFrom, &a, &b);
        // Values only, because the fourth floats differ by design: the in-place form keeps the
        // mark, the From form writes 0.
        ASSERT_TRUE(SameValues(sum, sumFrom));
        ASSERT_TRUE(FlatTest::FourthFloatsAre(0.0f, sumFrom));
        // The destination is also the second source, so the function must finish reading it before
        // it writes.
        KQ::AABB aliased = b;
        AABBAddFrom(&aliased, &a, &aliased);
        ASSERT_TRUE(SameBits(sumFrom, aliased));
    }

    // These numbers and their ends (x runs from -1.5 to 4.5, for instance) are exact in binary, so
    // the union can be compared bit for bit.
    const KQ::AABB box = Marked(Box(1.5f, -2.0f, 0.25f, 3.0f, 0.5f, 7.0f));
    KQ::AABB doubled = box;
    AABBAdd(&doubled, &doubled);
    EXPECT_TRUE(SameBits(box, doubled));
    // Lies within the box on every axis, for example y from -2.25 to -1.75 inside -2.5 to -1.5, so
    // the union must be the box again.
    const KQ::AABB inner = Marked(Box(1.0f, -2.0f, 0.0f, 1.0f, 0.25f, 1.0f));
    KQ::AABB outer = box;
    AABBAdd(&outer, &inner);
    EXPECT_TRUE(SameBits(box, outer));
}

TEST(FlatAABB, ExpandToFitSpansTheBoxAndThePoint)
{
    FlatTest::Random random;
    for (int i = 0; i < 500; ++i)
    {
        SCOPED_TRACE(i);
        const KQ::AABB box = Marked(KQ::AABB(random.Vector(-50.0f, 50.0f), random.Vector(0.0f, 20.0f)));
        // The range is wider than the boxes can reach (70), so points fall beyond the ends as well
        // as between them.
        const KQ::Vec3 p = Marked(random.Vector(-80.0f, 80.0f));
        float lo[3], hi[3];
        for (int axis = 0; axis < 3; ++axis)
        {
            lo[axis] = std::min(Lo(box, axis), p[axis]);
            hi[axis] = std::max(Hi(box, axis), p[axis]);
        }
        KQ::AABB fitted = box;
        AABBExpandToFit(&fitted, &p);
        ASSERT_TRUE(Spans(fitted, lo, hi, 2e-5f));
        ASSERT_TRUE(FlatTest::FourthFloatsAre(FlatTest::k_fSentinel, fitted));
    }

    // A point inside changes nothing; the box's own centre, passed as the point, too.
    KQ::AABB box = Marked(Box(1, 2, 3, 4, 5, 6));
    // The box spans -3 to 5, -3 to 7 and -3 to 9, so this point is inside on all three axes.
    const KQ::Vec3 inside = Marked(2.0f, 0.0f, 8.0f);
    AABBExpandToFit(&box, &inside);
    EXPECT_TRUE(SameBits(Marked(Box(1, 2, 3, 4, 5, 6)), box));
    AABBExpandToFit(&box, &box.m_v3Centre);
    EXPECT_TRUE(SameBits(Marked(Box(1, 2, 3, 4, 5, 6)), box));
}

// Touching boxes intersect, a gap of any size separates; checked against closed intervals on exact boxes.
TEST(FlatAABB, IntersectionTestsAgreeWithIntervalOverlap)
{
    const KQ::AABB unit = Marked(Box(0, 0, 0, 1, 1, 1));
    // Starts at x = 1, exactly where the unit box ends; the next one starts at about 1.0001.
    const KQ::AABB touching = Marked(Box(2, 0, 0, 1, 1, 1));
    const KQ::AABB apart = Marked(Box(2.0001f, 0, 0, 1, 1, 1));
    EXPECT_EQ(1, AABBIntersecs(&unit, &touching));
    EXPECT_EQ(0, AABBIntersecs(&unit, &apart));
    const KQ::Vec3 corner = Marked(1.0f, -1.0f, 1.0f);
    const KQ::Vec3 beyond = Marked(1.0f, -1.0001f, 1.0f);
    EXPECT_EQ(1, AABBIntersecsPoint(&unit, &corner));
    EXPECT_EQ(0, AABBIntersecsPoint(&unit, &beyond));

    FlatTest::Random random;
    // Counts of the positive cases, so that the loop cannot pass on misses alone.
    int overlapping = 0, containing = 0;
    for (int i = 0; i < 2000; ++i)
    {
        const KQ::AABB a = WholeBox(random, 0, 4), b = WholeBox(random, 0, 4);
        const KQ::Vec3 p(static_cast<float>(random.Integer(-6, 6)), static_cast<float>(random.Integer(-6, 6)),
                         static_cast<float>(random.Integer(-6, 6)));
        bool overlap = true, contains = true;
        for (int axis = 0; axis < 3; ++axis)
        {
            // Two closed intervals overlap when each starts no later than the other ends; [0, 2]
            // and [2, 3] do. One separated axis is enough to part the boxes.
            overlap = overlap && Lo(a, axis) <= Hi(b, axis) && Lo(b, axis) <= Hi(a, axis);
            contains = contains && Lo(a, axis) <= p[axis] && p[axis] <= Hi(a, axis);
        }
        overlapping += overlap;
        containing += contains;
        ASSERT_EQ(overlap ? 1 : 0, AABBIntersecs(&a, &b)) << "trial " << i;
        ASSERT_EQ(contains ? 1 : 0, AABBIntersecsPoint(&a, &p)) << "trial " << i;
    }
    EXPECT_GT(overlapping, 200);
    EXPECT_GT(containing, 50);
}

TEST(FlatAABB, IsInsideTellsWhetherTheFirstBoxLiesInTheSecond)
{
    const KQ::AABB outer = Box(0, 0, 0, 2, 3, 4);
    // The outer box spans -2 to 2, -3 to 3 and -4 to 4. A shared face counts as inside: centre 1
    // with half extent 1 ends at x = 2. Centre 1.5 ends at 2.5 and is out.
    const struct
    {
        const char* pName;
        KQ::AABB inner;
        int nExpected;
    } cases[] = {
        { "itself", outer, 1 },
        { "smaller, centred", Box(0, 0, 0, 1, 1, 1), 1 },
        { "sharing the +x face", Box(1, 0, 0, 1, 1, 1), 1 },
        { "sharing the -z face", Box(0, 0, -3, 1, 1, 1), 1 },
        { "through the +x face", Box(1.5f, 0, 0, 1, 1, 1), 0 },
        { "through the -x face", Box(-1.5f, 0, 0, 1, 1, 1), 0 },
        { "through the -y face", Box(0, -2.5f, 0, 1, 1, 1), 0 },
        { "through the +z face", Box(0, 0, 3.5f, 1, 1, 1), 0 },
        { "larger", Box(0, 0, 0, 3, 3, 4), 0 },
        { "apart", Box(10, 0, 0, 1, 1, 1), 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.nExpected, AABBIsInside(&c.inner, &outer)) << c.pName;

    // Against the corners, on exact boxes: inside exactly when both ends lie within the outer box on every axis.
    FlatTest::Random random;
    int inside = 0;
    for (int i = 0; i < 4000; ++i)
    {
        // The second box gets the larger extents, so that containment comes up often enough for
        // the count checked after the loop.
        const KQ::AABB a = WholeBox(random, 0, 3), b = WholeBox(random, 2, 6);
        bool expected = true;
        for (int axis = 0; axis < 3; ++axis)
            expected = expected && Lo(b, axis) <= Lo(a, axis) && Hi(a, axis) <= Hi(b, axis);
        inside += expected;
        ASSERT_EQ(expected ? 1 : 0, AABBIsInside(&a, &b)) << "trial " << i;
    }
    EXPECT_GT(inside, 400);
}

TEST(FlatAABB, ScaleRotateAndFitWithTheFourthFloatRule)
{
    const KQ::AABB box = Marked(Box(1, 2, 3, 1, 2, 3));

    KQ::AABB scaled = box;
    AABBScale(&scaled, 2.0f);                           // the half extent only, written with fourth float 0
    // The centre must keep even its mark, while the half extent is compared with a plain, unmarked
    // vector.
    EXPECT_TRUE(SameBits(box.m_v3Centre, scaled.m_v3Centre));
    EXPECT_TRUE(SameBits(KQ::Vec3(2, 4, 6), scaled.m_v3HalfExtent));
    KQ::AABB scaledFrom = Marked(Box(9, 9, 9, 9, 9, 9));
    AABBScaleFrom(&scaledFrom, &box, 2.0f);             // the centre copied whole
    EXPECT_TRUE(SameBits(scaled, scaledFrom));

    // A quarter turn about z swaps the x and y extents and carries the centre.
    KQ::MFrame quarter;
    // The angle is only the nearest float to a quarter turn, hence the tolerances on the rotated
    // box.
    MFrameInitialiseRotationAxis(&quarter, 2, 1.5707964f);
    quarter.m_v3Translation = KQ::Vec3(10, 0, 0);
    KQ::AABB rotated = box;
    AABBRotate(&rotated, &quarter);
    // The turn takes (1, 2) to (-2, 1), and the translation adds 10 to x. Half extents have no
    // sign: (1, 2) becomes (2, 1), not (-2, 1).
    EXPECT_TRUE(KQTest::Vec3Near(KQ::Vec3(8, 1, 3), rotated.m_v3Centre, 1e-5f));
    EXPECT_TRUE(KQTest::Vec3Near(KQ::Vec3(2, 1, 3), rotated.m_v3HalfExtent, 1e-5f));
    EXPECT_TRUE(FlatTest::FourthFloatsAre(0.0f, rotated));
    KQ::AABB rotatedFrom = Marked(Box(9, 9, 9, 9, 9, 9));
    AABBRotateFrom(&rotatedFrom, &box, &quarter);
    EXPECT_TRUE(SameBits(rotated, rotatedFrom));
    // The operator must agree with the flat functions to the last bit, not just within the
    // tolerance.
    EXPECT_TRUE(SameBits(box * quarter, rotated));

    // Fitting two points keeps the box's fourth floats; a point may be the box's own centre.
    KQ::AABB fitted = box;
    const KQ::Vec3 far = Marked(-3.0f, 6.0f, 3.0f);
    // From (1, 2, 3) to (-3, 6, 3) gives centre (-1, 4, 3) and half extent (2, 2, 0); equal z
    // values leave a flat box. Writing the centre before both points are used would spoil the half
    // extent.
    AABBInitialiseToFit2Points(&fitted, &fitted.m_v3Centre, &far);
    EXPECT_TRUE(SameBits(Marked(Box(-1, 4, 3, 2, 2, 0)), fitted));
}

TEST(FlatAABB, SwapAndInitialiseCopyWholeVectors)
{
    const KQ::AABB first = Marked(Box(1, 2, 3, 4, 5, 6));
    KQ::AABB second = Box(7, 8, 9, 1, 1, 1);
    // A fourth float other than 0 shows whether the swap carries it along.
    second.m_v3Centre.w = 8.0f;
    const KQ::AABB secondBefore = second;
    KQ::AABB a = first;
    AABBSwap(&a, &second);
    EXPECT_TRUE(SameBits(secondBefore, a));
    // The two directions differ: a receives the fourth float of 8, while second is expected to
    // match an unmarked box although first was marked.
    EXPECT_TRUE(SameBits(Box(1, 2, 3, 4, 5, 6), second));

    KQ::AABB box = Marked(Box(9, 9, 9, 9, 9, 9));
    AABBInitialise(&box, &first.m_v3Centre, &first.m_v3HalfExtent);
    EXPECT_TRUE(SameBits(first, box));
    AABBInitialise(&box, &box.m_v3HalfExtent, &box.m_v3Centre);    // each read before either is written
    // The box held first's vectors, so they must now have changed places: centre (4, 5, 6), half
    // extent (1, 2, 3). Writing the centre too early would leave (4, 5, 6) in both.
    EXPECT_TRUE(SameBits(KQ::AABB(first.m_v3HalfExtent, first.m_v3Centre), box));
}
