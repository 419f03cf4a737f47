// The segment against the outer upper quarter of a torus: a worked case, the parts of the torus that do not count,
// the early outs, and random segments against a sampled reference.
#include "kq/collision/QuarterTorus.h"
#include "collision/EarlierCylinderRules.h"
#include "collision/SeededRandom.h"
#include "support/Near.h"
#include <gtest/gtest.h>
#include <cstdio>

namespace
{
using KQ::Vec3;

const Vec3 k_v3Centre(0.0f, 1.0f, 0.0f);
const Vec3 k_v3Axis(0.0f, 1.0f, 0.0f);
constexpr float k_fRing = 1.0f;
constexpr float k_fTube = 0.5f;

bool HitTorus(const Vec3& start, const Vec3& end, float& fraction, Vec3& position, Vec3& normal)
{
    return KQ::CollisionShared_LineVsQuarterTorus(start, end, k_v3Centre, k_v3Axis, k_fRing, k_fTube, fraction,
                                                  position, normal);
}

// Where a point lies against the torus around k_v3Centre: inside its tube, and within the quarter that counts
// (at or above the ring's plane, outside the ring's radius).
struct TorusPlace
{
    bool bInTube;
    bool bInQuarter;

    explicit TorusPlace(const Vec3& point)
    {
        const Vec3 offset = point - k_v3Centre;
        const float z = KQ::Dot(offset, k_v3Axis);
        const float rho = (offset - k_v3Axis * z).GetMagnitude();
        bInTube = (rho - k_fRing) * (rho - k_fRing) + z * z < k_fTube * k_fTube;
        bInQuarter = z >= 0.0f && rho > k_fRing;
    }
};

} // namespace

TEST(CollisionShared_LineVsQuarterTorus, FindsTheWorkedHit)
{
    float fraction;
    Vec3 position, normal;
    ASSERT_TRUE(HitTorus(Vec3(1.2f, 3.0f, 0.0f), Vec3(1.2f, 0.0f, 0.0f), fraction, position, normal));
    EXPECT_NEAR(0.5139141f, fraction, 1.0e-6f);
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(1.2f, 1.4582576f, 0.0f), position, 2.0e-6f));
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(0.4f, 0.9165151f, 0.0f), normal, 2.0e-6f));
}

TEST(CollisionShared_LineVsQuarterTorus, CountsOnlyTheOuterUpperQuarter)
{
    float fraction = -1.0f;
    Vec3 position, normal;
    // Up into the tube below the ring's plane, ending inside it above the plane: that entry does not count.
    EXPECT_FALSE(HitTorus(Vec3(1.2f, -1.0f, 0.0f), Vec3(1.2f, 1.2f, 0.0f), fraction, position, normal));
    EXPECT_EQ(1.0f, fraction);
    // Down through the inner half of the tube only (ρ < R): nothing, and fraction is left at 1.
    fraction = -1.0f;
    EXPECT_FALSE(HitTorus(Vec3(0.8f, 3.0f, 0.0f), Vec3(0.8f, 1.2f, 0.0f), fraction, position, normal));
    EXPECT_EQ(1.0f, fraction);
    // A segment that ends before reaching the tube.
    fraction = -1.0f;
    EXPECT_FALSE(HitTorus(Vec3(1.2f, 3.0f, 0.0f), Vec3(1.2f, 1.8f, 0.0f), fraction, position, normal));
    EXPECT_EQ(1.0f, fraction);
}

TEST(CollisionShared_LineVsQuarterTorus, WritesNothingForSegmentsOutOfReachOrBelowTheRing)
{
    float fraction = -1.0f;
    Vec3 position(7, 7, 7), normal(7, 7, 7);
    EXPECT_FALSE(HitTorus(Vec3(1.6f, 3.0f, 0.0f), Vec3(1.6f, -3.0f, 0.0f), fraction, position, normal));  // R + r away
    EXPECT_FALSE(HitTorus(Vec3(1.2f, 0.9f, -2.0f), Vec3(1.2f, 0.9f, 2.0f), fraction, position, normal));  // below
    EXPECT_FALSE(HitTorus(Vec3(1.2f, 3.0f, 0.0f), Vec3(1.2f, 3.001f, 0.0f), fraction, position, normal)); // too short
    EXPECT_EQ(-1.0f, fraction);
    EXPECT_EQ(7.0f, position.x);
    EXPECT_EQ(7.0f, normal.x);
}

// Random segments whose first entry into the torus's tube lies in the quarter, found by sampling: the test must hit
// each at the sampled fraction, on the tube, with the tube's outward normal. The early outs once used turn away a
// good share of them.
TEST(CollisionShared_LineVsQuarterTorus, HitsEverySegmentThatEntersTheQuarterFirst)
{
    constexpr int k_nSamples = 2000;
    KQTest::SeededRandom random(12345u);
    int trials = 0, rejectedBefore = 0;
    while (trials < 400)
    {
        const Vec3 start(random.Range(-2.5f, 2.5f), random.Range(1.0f, 3.0f), random.Range(-2.5f, 2.5f));
        const Vec3 end(random.Range(-2.5f, 2.5f), random.Range(-0.5f, 2.0f), random.Range(-2.5f, 2.5f));
        if (TorusPlace(start).bInTube)
            continue;
        // The first sample inside the tube, refined by bisection against the one before it.
        const auto at = [&](float fraction) { return start + (end - start) * fraction; };
        int first = 1;
        while (first <= k_nSamples && !TorusPlace(at(static_cast<float>(first) / k_nSamples)).bInTube)
            ++first;
        if (first > k_nSamples)
            continue;
        float outside = static_cast<float>(first - 1) / k_nSamples, inside = static_cast<float>(first) / k_nSamples;
        for (int i = 0; i < 20; ++i)
        {
            const float mid = 0.5f * (outside + inside);
            (TorusPlace(at(mid)).bInTube ? inside : outside) = mid;
        }
        const Vec3 entry = at(inside);
        const Vec3 entryOffset = entry - k_v3Centre;
        const float height = KQ::Dot(entryOffset, k_v3Axis);
        // Entries within a hair of the quarter's flat edges are left out: there the sampling decides, not the test.
        if (!TorusPlace(entry).bInQuarter || height < 1.0e-3f ||
            (entryOffset - k_v3Axis * height).GetMagnitude() < k_fRing + 1.0e-3f)
            continue;
        ++trials;
        if (KQTest::IsTurnedAwayByTheRingPointInThePlane(start, end, k_v3Centre, k_v3Axis, k_fRing, k_fTube))
            ++rejectedBefore;
        float fraction;
        Vec3 position, normal;
        ASSERT_TRUE(HitTorus(start, end, fraction, position, normal));
        EXPECT_NEAR(inside, fraction, 2.0e-4f);
        EXPECT_TRUE(KQTest::Vec3Near(entry, position, 2.0e-3f));
        const Vec3 offset = position - k_v3Centre;
        const Vec3 across = offset - k_v3Axis * KQ::Dot(offset, k_v3Axis);
        const Vec3 ringPoint = k_v3Centre + across * (k_fRing / across.GetMagnitude());
        EXPECT_TRUE(KQTest::Vec3Near(KQ::GetNormalised(position - ringPoint), normal, 1.0e-3f));
    }
    printf("[ measured ] segments entering the quarter first: %d, turned away by the ring point in the plane: %d "
           "(%.1f%%), missed now: 0\n", trials, rejectedBefore, 100.0 * rejectedBefore / trials);
    EXPECT_GT(rejectedBefore, trials / 10);
}
