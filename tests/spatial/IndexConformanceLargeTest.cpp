// Every spatial index of the factory table with objects larger than the world's cube: centred in it, on each of its
// six faces and beyond each, in a world far from the origin. Each such object must be reported to every box and
// segment that meets it, wherever along its reach the query lies, inside the world or far outside it.
#include "spatial/IndexConformanceHarness.h"
#include <gtest/gtest.h>
#include <math.h>
#include <random>
#include <set>
#include <tuple>

namespace
{
using KQ::AABB;
using KQ::Vec3;
using KQTest::Harness;
using KQTest::Scenario;
using KQTest::Tally;

const float k_fWorldHalf = 1000.0f;
const AABB k_farWorld(Vec3(52000.0f, -31000.0f, 87000.0f), Vec3(k_fWorldHalf, k_fWorldHalf, k_fWorldHalf));
const Scenario k_farScenarios[] = {
    {"FarWorld", k_farWorld, 1.0f, 262144, true},
    {"FarWorldSmallBudget", k_farWorld, 1.0f, 4096, false},
};

// Where a large object's centre lies along the axis of a face, in world half extents from the world's centre:
// inside, on the face, just beyond it and far beyond it.
const float k_afFaceOffsets[] = {0.5f, 1.0f, 1.5f, 4.0f};
// Half extents of the large objects, in world half extents: every one is larger than the cube.
const float k_afLargeHalves[] = {1.05f, 1.6f, 2.6f, 6.0f};

class LargeObjects : public ::testing::TestWithParam<std::tuple<KQTest::IndexFactory, Scenario>>
{
protected:
    LargeObjects() : m_random(4321u) {}

    float Uniform(float low, float high) { return std::uniform_real_distribution<float>(low, high)(m_random); }

    Vec3 WorldPoint(const Vec3& offsetInHalves) const
    {
        return k_farWorld.m_v3Centre + offsetInHalves * k_fWorldHalf;
    }

    Vec3 PointIn(const AABB& box)
    {
        Vec3 p;
        for (int i = 0; i < 3; ++i)
            p[i] = box.m_v3Centre[i] + Uniform(-1.0f, 1.0f) * box.m_v3HalfExtent[i];
        return p;
    }

    // A large object centred at `offset` (world half extents) along `axis`, off-centre on the other two axes;
    // cubes and flatter boxes alternate.
    AABB LargeBox(int axis, float offset, float half, bool cube)
    {
        Vec3 centre(Uniform(-0.8f, 0.8f), Uniform(-0.8f, 0.8f), Uniform(-0.8f, 0.8f));
        centre[axis] = offset;
        Vec3 extent = Vec3(half, half, half) * k_fWorldHalf;
        if (!cube)
            extent[(axis + 1) % 3] *= 0.2f;
        return AABB(WorldPoint(centre), extent);
    }

    void Query(Harness& harness, const AABB& box, const Vec3& start, const Vec3& end)
    {
        KQTest::Reported inBox;
        harness.m_pIndex->ForAllIntersections(box, KQTest::Reported::CallBack, &inBox);
        m_boxes.Add(harness, inBox, [&](const AABB& b) { return KQTest::BoxesOverlap(box, b); });
        KQTest::Reported onSegment;
        harness.m_pIndex->ForAllIntersectionsWithLineSegment(start, end, KQTest::Reported::CallBack, &onSegment);
        m_segments.Add(harness, onSegment, [&](const AABB& b) { return KQTest::SegmentMeetsBox(start, end, b); });
    }

    // A small box around a point and a segment through it, along an axis or in any direction.
    void QueryAround(Harness& harness, const Vec3& point)
    {
        const float boxHalf = k_fWorldHalf * expf(Uniform(logf(1.0e-6f), logf(5.0e-3f)));
        Vec3 direction(Uniform(-1, 1), Uniform(-1, 1), Uniform(-1, 1));
        if (Uniform(0.0f, 1.0f) < 0.4f)
        {
            direction = Vec3();
            direction[static_cast<int>(Uniform(0.0f, 2.999f))] = 1.0f;
        }
        const Vec3 reach = direction * (k_fWorldHalf * expf(Uniform(logf(1.0e-5f), logf(0.5f))));
        Query(harness, AABB(point, Vec3(boxHalf, boxHalf, boxHalf)), point - reach, point + reach);
    }

    std::mt19937 m_random;
    Tally m_boxes, m_segments;
};

TEST_P(LargeObjects, AreReportedToEveryQueryAlongTheirReach)
{
    Harness harness(std::get<0>(GetParam()), std::get<1>(GetParam()));
    ASSERT_NE(nullptr, harness.m_pIndex);
    std::vector<AABB> large;
    for (int axis = 0; axis < 3; ++axis)
    {
        for (float side : {-1.0f, 1.0f})
        {
            for (float offset : k_afFaceOffsets)
            {
                for (float half : k_afLargeHalves)
                    large.push_back(LargeBox(axis, side * offset, half, large.size() % 2 == 0));
            }
        }
    }
    for (float half : k_afLargeHalves)
        large.push_back(LargeBox(0, 0.0f, half, true));
    // One in three is "rotated": its shape's own box is smaller than its world box.
    for (size_t i = 0; i < large.size(); ++i)
        harness.Enter(harness.Make(large[i], i % 3 == 2 ? 0.66f : 1.0f));
    // Ordinary objects around them, so that the index has cells and branches to walk past.
    for (int n = 0; n < 150; ++n)
    {
        const float half = k_fWorldHalf * expf(Uniform(logf(1.0e-3f), logf(0.1f)));
        harness.Enter(harness.Make(AABB(WorldPoint(Vec3(Uniform(-1.3f, 1.3f), Uniform(-1.3f, 1.3f),
                                                        Uniform(-1.3f, 1.3f))),
                                        Vec3(half, half * 0.5f, half))));
    }
    ASSERT_EQ("", harness.Check());

    // Probes inside every large object, most of them far from its centre and many outside the world.
    for (const AABB& box : large)
    {
        for (int probe = 0; probe < 6; ++probe)
            QueryAround(harness, PointIn(box));
    }
    // And queries anywhere within eight world half extents of the centre.
    for (int query = 0; query < 300; ++query)
        QueryAround(harness, WorldPoint(Vec3(Uniform(-8, 8), Uniform(-8, 8), Uniform(-8, 8))));

    KQTest::ExpectSound(m_boxes, "boxes");
    KQTest::ExpectSound(m_segments, "segments");
    EXPECT_GT(m_boxes.nTrue, 6 * static_cast<int>(large.size()));  // every probe meets at least its own object
    EXPECT_GT(m_segments.nTrue, 6 * static_cast<int>(large.size()));
}

// Objects grow beyond the cube and shrink back, leave and come again: after every step the index's own checker is
// satisfied and a query over everything reports exactly the filed objects, once each.
TEST_P(LargeObjects, GrowingAndShrinkingKeepsEveryObjectFiledOnce)
{
    Harness harness(std::get<0>(GetParam()), std::get<1>(GetParam()));
    ASSERT_NE(nullptr, harness.m_pIndex);
    auto randomBox = [&]()
    {
        if (Uniform(0.0f, 1.0f) < 0.4f)
            return LargeBox(static_cast<int>(Uniform(0.0f, 2.999f)), Uniform(-4.0f, 4.0f), Uniform(1.01f, 6.0f),
                            Uniform(0.0f, 1.0f) < 0.5f);
        const float half = k_fWorldHalf * expf(Uniform(logf(1.0e-3f), logf(0.3f)));
        return AABB(WorldPoint(Vec3(Uniform(-1.3f, 1.3f), Uniform(-1.3f, 1.3f), Uniform(-1.3f, 1.3f))),
                    Vec3(half, half, half));
    };
    for (int n = 0; n < 60; ++n)
        harness.Enter(harness.Make(randomBox()));
    const AABB everything(k_farWorld.m_v3Centre, Vec3(1, 1, 1) * (100.0f * k_fWorldHalf));
    int grown = 0, shrunk = 0;
    for (int step = 0; step < 400; ++step)
    {
        KQTest::TestObject& object = *harness.m_objects[static_cast<size_t>(Uniform(0.0f, 59.999f))];
        const float action = Uniform(0.0f, 1.0f);
        const bool wasLarge = object.m_worldBox.m_v3HalfExtent.x > k_fWorldHalf;
        if (!harness.m_filed.count(&object))
        {
            object.SetBox(randomBox());
            harness.Enter(object);
        }
        else if (action < 0.7f)
        {
            harness.Move(object, randomBox());
        }
        else if (action < 0.8f)
        {
            object.SetBox(randomBox());
            harness.m_pIndex->Add(object);          // filed again without a Remove: still filed once
        }
        else
        {
            harness.Leave(object);
        }
        const bool isLarge = object.m_worldBox.m_v3HalfExtent.x > k_fWorldHalf;
        grown += !wasLarge && isLarge && harness.m_filed.count(&object);
        shrunk += wasLarge && !isLarge && harness.m_filed.count(&object);
        ASSERT_EQ("", harness.Check()) << "after step " << step;
        KQTest::Reported reported;
        harness.m_pIndex->ForAllIntersections(everything, KQTest::Reported::CallBack, &reported);
        ASSERT_EQ(harness.m_filed.size(), reported.candidates.size()) << "step " << step;
        ASSERT_EQ(harness.m_filed, std::set<const KQ::SpaceDivisionObject*>(reported.candidates.begin(),
                                                                            reported.candidates.end()))
            << "step " << step;
        if (step % 20 == 19)
        {
            for (int probe = 0; probe < 10; ++probe)
                QueryAround(harness, PointIn(object.m_worldBox));
        }
    }
    KQTest::ExpectSound(m_boxes, "boxes during churn");
    KQTest::ExpectSound(m_segments, "segments during churn");
    EXPECT_GT(grown, 40);
    EXPECT_GT(shrunk, 40);
}

std::string ParamName(const ::testing::TestParamInfo<LargeObjects::ParamType>& info)
{
    return std::string(std::get<0>(info.param).pName) + "_" + std::get<1>(info.param).pName;
}

INSTANTIATE_TEST_SUITE_P(AllIndexes, LargeObjects,
                         ::testing::Combine(::testing::ValuesIn(KQTest::GetIndexFactories()),
                                            ::testing::ValuesIn(k_farScenarios)),
                         ParamName);
} // namespace
