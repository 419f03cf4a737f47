// The helpers the shapes share: the box of a run of points or boxes, which must hold every one of them to the last
// bit whatever the rounding, and pass over coordinates that are not numbers wherever they stand; and the
// normalisation that keeps a zero vector zero.
#include "collision/ShapeMaths.h"
#include "support/Near.h"
#include <cfloat>
#include <cmath>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace
{
using KQ::Vec3;

bool Holds(const KQ::AABB& box, const Vec3& point)
{
    for (int i = 0; i < 3; ++i)
    {
        if (box.m_v3Centre[i] - box.m_v3HalfExtent[i] > point[i] || box.m_v3Centre[i] + box.m_v3HalfExtent[i] < point[i])
            return false;
    }
    return true;
}
} // namespace

// Checked against the corners themselves: every point lies inside the box with no tolerance, and no half extent
// is wider than (high - low)/2 by more than a few units in the last place. About a fifth of the axes need
// the widening, so the trials reach it often.
TEST(Bounds, TheBoxHoldsEveryPointAndIsTight)
{
    std::mt19937 random(5);
    std::uniform_real_distribution<float> coordinate(-100.0f, 100.0f);
    int widened = 0;
    for (int trial = 0; trial < 2000; ++trial)
    {
        std::vector<Vec3> points;
        for (int i = 0; i < 2 + trial % 7; ++i)
            points.emplace_back(coordinate(random), coordinate(random), coordinate(random));
        const KQ::Bounds bounds(points.data(), static_cast<int>(points.size()));
        const KQ::AABB box = bounds.GetBox();
        for (const Vec3& p : points)
            ASSERT_TRUE(Holds(box, p)) << "trial " << trial;
        for (int i = 0; i < 3; ++i)
        {
            const float halfExtent = box.m_v3HalfExtent[i];
            const float rounded = (bounds.m_v3High[i] - bounds.m_v3Low[i]) * 0.5f;
            const float ulp = std::nextafter(rounded, HUGE_VALF) - rounded;
            EXPECT_LE(halfExtent, rounded + 4.0f * ulp) << "trial " << trial;
            widened += halfExtent > rounded ? 1 : 0;
        }
    }
    EXPECT_GT(widened, 2000 * 3 / 20);
}

// A box added counts by its corners; the union of boxes holds each of them.
TEST(Bounds, BoxesAddByTheirCorners)
{
    KQ::Bounds bounds(KQ::AABB(Vec3(1, 2, 3), Vec3(1, 1, 1)));
    bounds.Add(KQ::AABB(Vec3(-2, 2, 3), Vec3(0.5f, 3, 0)));
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(-2.5f, -1, 2), bounds.m_v3Low, 0.0f));
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(2, 5, 4), bounds.m_v3High, 0.0f));
    const KQ::AABB box = bounds.GetBox();
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(-0.25f, 2, 3), box.m_v3Centre, 0.0f));
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(2.25f, 3, 1), box.m_v3HalfExtent, 0.0f));
}

// Corners an ulp apart far from the origin are held at once, and an inside-out box far wider than the largest
// float (two spheres of radius -2.85e38) comes back as it is; widening it an ulp at a time never ended.
TEST(Bounds, FarCornersAndInsideOutBoxesEndAtOnce)
{
    const float far = 1.0e30f;
    KQ::Bounds near(Vec3(far, -far, far));
    near.Add(Vec3(std::nextafter(far, HUGE_VALF), std::nextafter(-far, -HUGE_VALF), far));
    const KQ::AABB box = near.GetBox();
    EXPECT_TRUE(Holds(box, near.m_v3Low));
    EXPECT_TRUE(Holds(box, near.m_v3High));
    for (int i = 0; i < 2; ++i)
        EXPECT_LE(box.m_v3HalfExtent[i], std::nextafter(far, HUGE_VALF) - far) << i;

    KQ::Bounds insideOut(KQ::AABB(Vec3(0, 0, 1), Vec3(-2.85e38f, -2.85e38f, -1)));
    insideOut.Add(KQ::AABB(Vec3(0, 0, 1), Vec3(-2.85e38f, -2.85e38f, -1)));
    const KQ::AABB out = insideOut.GetBox();
    EXPECT_EQ(-2.85e38f, out.m_v3HalfExtent.x);
    EXPECT_EQ(-2.85e38f, out.m_v3HalfExtent.y);
    EXPECT_EQ(-1.0f, out.m_v3HalfExtent.z);
    EXPECT_EQ(1.0f, out.m_v3Centre.z);
}

// Corners farther apart than the largest float give a finite box that holds them both: the half extent as
// (high - low)/2 overflowed, and the box came out with an infinite centre.
TEST(Bounds, CornersFartherApartThanTheLargestFloatGiveAFiniteBox)
{
    const std::vector<std::pair<Vec3, Vec3>> cases = {
        { Vec3(-3.0e38f, 0, 0), Vec3(3.0e38f, 1, 1) },
        { Vec3(-FLT_MAX, -FLT_MAX, -FLT_MAX), Vec3(FLT_MAX, FLT_MAX, FLT_MAX) },
        { Vec3(-2.0e38f, -1.0e38f, 5), Vec3(1.9e38f, 3.0e38f, 5) },
    };
    for (const auto& corners : cases)
    {
        KQ::Bounds bounds(corners.first);
        bounds.Add(corners.second);
        const KQ::AABB box = bounds.GetBox();
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_TRUE(std::isfinite(box.m_v3Centre[i]) && std::isfinite(box.m_v3HalfExtent[i])) << i;
            EXPECT_LE(box.m_v3Centre[i] - box.m_v3HalfExtent[i], corners.first[i]) << i;
            EXPECT_GE(box.m_v3Centre[i] + box.m_v3HalfExtent[i], corners.second[i]) << i;
        }
    }
}

// As with fminf and fmaxf, a coordinate that is not a number is passed over, first, in the middle or last alike.
TEST(Bounds, ACoordinateThatIsNotANumberIsPassedOverWhereverItStands)
{
    const float nan = std::nanf("");
    const Vec3 a(1, -2, 3);
    const Vec3 b(-1, 4, 0);
    const Vec3 odd(nan, 7, nan);
    const std::vector<std::vector<Vec3>> orders = { { odd, a, b }, { a, odd, b }, { a, b, odd } };
    for (const std::vector<Vec3>& order : orders)
    {
        const KQ::Bounds bounds(order.data(), 3);
        EXPECT_TRUE(KQTest::Vec3Near(Vec3(-1, -2, 0), bounds.m_v3Low, 0.0f));
        EXPECT_TRUE(KQTest::Vec3Near(Vec3(1, 7, 3), bounds.m_v3High, 0.0f));
    }
}

TEST(GetNormalisedOrZero, KeepsZeroAndNormalisesTheRest)
{
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(), KQ::GetNormalisedOrZero(Vec3()), 0.0f));
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(0.6f, 0, -0.8f), KQ::GetNormalisedOrZero(Vec3(3, 0, -4)), 1.0e-7f));
}
