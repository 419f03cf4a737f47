// Every spatial index of the factory table against a brute-force scan, over a table of worlds and budgets: random
// objects from below the finest cell to a large share of the world (some outside it), random boxes and segments;
// every object whose box truly meets the query is reported, none twice, and nothing that is not filed. Churn keeps
// a whole-world query equal to the filed set and the index's own checker satisfied after every step.
#include "spatial/IndexConformanceHarness.h"
#include "support/KQTest.h"
#include <gtest/gtest.h>
#include <math.h>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <tuple>

namespace
{
using KQ::AABB;
using KQ::Vec3;
using KQTest::ExpectSound;
using KQTest::Harness;
using KQTest::Scenario;
using KQTest::Tally;
using KQTest::TestObject;

const AABB k_defaultWorld(Vec3(0, 0, 0), Vec3(1000, 1000, 1000));
const Scenario k_scenarios[] = {
    {"DefaultWorld", k_defaultWorld, 1.0f, 262144, true},
    {"OffCentreWorld", AABB(Vec3(300, -50, 1200), Vec3(500, 200, 800)), 0.5f, 262144, false},
    {"ZeroMinimumSize", k_defaultWorld, 0.0f, 262144, true},
    {"CoarseCells", k_defaultWorld, 1000.0f, 262144, false},
    {"SmallBudget", k_defaultWorld, 1.0f, 4096, false},
    {"TinyBudget", k_defaultWorld, 1.0f, 100, false},
    {"NoBudget", k_defaultWorld, 1.0f, 0, false},
    {"FlatWorld", AABB(Vec3(0, 0, 0), Vec3(1000, 0, 1000)), 1.0f, 262144, false},
};

// Random boxes and segments spread over the world and a fifth beyond each face; sizes spread evenly in log scale.
class Generator
{
public:
    Generator(const AABB& world, unsigned seed) : m_random(seed), m_world(world)
    {
        m_fScale = fmaxf(world.m_v3HalfExtent.x, fmaxf(world.m_v3HalfExtent.y, world.m_v3HalfExtent.z));
        for (Vec3& spot : m_av3Spots)
            spot = UniformPoint();
    }

    float Uniform(float low, float high) { return std::uniform_real_distribution<float>(low, high)(m_random); }
    float LogUniform(float low, float high) { return expf(Uniform(logf(low), logf(high))); }
    bool Chance(float p) { return Uniform(0.0f, 1.0f) < p; }

    Vec3 UniformPoint()
    {
        Vec3 p;
        for (int i = 0; i < 3; ++i)
        {
            const float spread = 1.2f * fmaxf(m_world.m_v3HalfExtent[i], 0.1f * m_fScale);
            p[i] = m_world.m_v3Centre[i] + Uniform(-spread, spread);
        }
        return p;
    }

    // Half of the points gather round eight spots, so that boxes meet often enough to test something.
    Vec3 Point()
    {
        if (!Chance(0.5f))
            return UniformPoint();
        const Vec3& spot = m_av3Spots[static_cast<int>(Uniform(0.0f, 7.999f))];
        const float spread = 0.03f * m_fScale;
        return spot + Vec3(Uniform(-spread, spread), Uniform(-spread, spread), Uniform(-spread, spread));
    }

    Vec3 HalfExtent(float low, float high, float zeroChance)
    {
        if (Chance(zeroChance))
            return Vec3();
        if (Chance(0.5f))
        {
            const float e = LogUniform(low, high);
            return Vec3(e, e, e);
        }
        return Vec3(LogUniform(low, high), LogUniform(low, high), LogUniform(low, high));
    }

    // Mostly from below the finest cell to a twentieth of the world, one in ten up to nearly a third of it.
    AABB ObjectBox()
    {
        const float largest = Chance(0.1f) ? 0.3f : 0.05f;
        return AABB(Point(), HalfExtent(1.0e-3f * m_fScale, largest * m_fScale, 0.03f));
    }
    AABB QueryBox() { return AABB(Point(), HalfExtent(1.0e-4f * m_fScale, 0.3f * m_fScale, 0.1f)); }

    void Segment(Vec3& start, Vec3& end)
    {
        start = Point();
        Vec3 direction(Uniform(-1, 1), Uniform(-1, 1), Uniform(-1, 1));
        const float kind = Uniform(0.0f, 1.0f);
        if (kind < 0.15f)
        {
            const int axis = static_cast<int>(Uniform(0.0f, 2.999f));
            direction = Vec3();
            direction[axis] = Chance(0.5f) ? 1.0f : -1.0f;
        }
        else if (kind < 0.25f)
        {
            direction[static_cast<int>(Uniform(0.0f, 2.999f))] = 1.0e-7f;   // within a thousandth on that axis
        }
        const float length = kind < 0.3f ? 0.0f : LogUniform(1.0e-6f * m_fScale, 2.5f * m_fScale);
        end = start + direction * length;
    }

    AABB WholeWorld() const { return AABB(m_world.m_v3Centre, Vec3(10, 10, 10) * m_fScale); }

private:
    std::mt19937 m_random;
    AABB m_world;
    float m_fScale;
    Vec3 m_av3Spots[8];
};

void RunQueries(Harness& harness, Generator& generator, int count, Tally& boxes, Tally& segments)
{
    for (int q = 0; q < count; ++q)
    {
        const AABB box = generator.QueryBox();
        KQTest::Reported reported;
        harness.m_pIndex->ForAllIntersections(box, KQTest::Reported::CallBack, &reported);
        boxes.Add(harness, reported, [&](const AABB& b) { return KQTest::BoxesOverlap(box, b); });

        Vec3 start, end;
        generator.Segment(start, end);
        KQTest::Reported onSegment;
        harness.m_pIndex->ForAllIntersectionsWithLineSegment(start, end, KQTest::Reported::CallBack, &onSegment);
        segments.Add(harness, onSegment, [&](const AABB& b) { return KQTest::SegmentMeetsBox(start, end, b); });
    }
}

std::set<const KQ::SpaceDivisionObject*> WholeWorldQuery(const Harness& harness, const AABB& box, int& reportedCount)
{
    KQTest::Reported reported;
    harness.m_pIndex->ForAllIntersections(box, KQTest::Reported::CallBack, &reported);
    reportedCount = static_cast<int>(reported.candidates.size());
    return std::set<const KQ::SpaceDivisionObject*>(reported.candidates.begin(), reported.candidates.end());
}

class IndexConformance : public ::testing::TestWithParam<std::tuple<KQTest::IndexFactory, Scenario>>
{
protected:
    const KQTest::IndexFactory& Factory() const { return std::get<0>(GetParam()); }
    const Scenario& World() const { return std::get<1>(GetParam()); }
};

TEST_P(IndexConformance, QueriesReportEveryTrueOverlapOnce)
{
    Harness harness(Factory(), World());
    ASSERT_NE(nullptr, harness.m_pIndex);
    Generator generator(World().worldBox, 1234u);
    for (int n = 0; n < 800; ++n)
    {
        // One object in eight is "rotated": its world box is half again as large as its shape's own box.
        const bool rotated = generator.Chance(0.125f);
        harness.Enter(harness.Make(generator.ObjectBox(), rotated ? 0.66f : 1.0f));
    }
    ASSERT_EQ("", harness.Check());

    Tally boxes, segments;
    RunQueries(harness, generator, 400, boxes, segments);
    ExpectSound(boxes, "boxes");
    ExpectSound(segments, "segments");
    EXPECT_GT(boxes.nTrue, 2000);                   // enough true overlaps for the trial to mean something
    EXPECT_GT(segments.nTrue, 1000);
    if (World().bSelective)
    {
        // Candidates, not everything, although a two-axis grid reports every object larger than a cell.
        EXPECT_LT(boxes.nCandidates, 400 * 800 * 3 / 4);
        EXPECT_LT(segments.nCandidates, 400 * 800 * 3 / 4);
    }
}

TEST_P(IndexConformance, ChurnKeepsExactlyTheFiledSet)
{
    Harness harness(Factory(), World());
    ASSERT_NE(nullptr, harness.m_pIndex);
    Generator generator(World().worldBox, 99u);
    std::vector<TestObject*> outside;               // made, not filed
    Tally boxes, segments;
    int adds = 0, moves = 0, removes = 0;
    for (int step = 0; step < 1500; ++step)
    {
        const float kind = generator.Uniform(0.0f, 1.0f);
        std::vector<const KQ::SpaceDivisionObject*> filed(harness.m_filed.begin(), harness.m_filed.end());
        if (filed.empty() || (kind < 0.4f && filed.size() < 300))
        {
            TestObject* pObject = nullptr;
            if (!outside.empty() && generator.Chance(0.5f))
            {
                pObject = outside.back();
                outside.pop_back();
                pObject->SetBox(generator.ObjectBox());
            }
            else
            {
                pObject = &harness.Make(generator.ObjectBox());
            }
            harness.Enter(*pObject);
            ++adds;
        }
        else
        {
            TestObject& object = const_cast<TestObject&>(static_cast<const TestObject&>(
                *filed[static_cast<size_t>(generator.Uniform(0.0f, 0.999f) * static_cast<float>(filed.size()))]));
            if (kind < 0.75f)
            {
                // Mostly small moves, as bodies make; now and then a jump or a change of size.
                AABB box = object.m_worldBox;
                if (generator.Chance(0.7f))
                    box.m_v3Centre += Vec3(generator.Uniform(-2, 2), generator.Uniform(-2, 2), generator.Uniform(-2, 2));
                else
                    box = generator.ObjectBox();
                if (generator.Chance(0.1f))
                    harness.m_pIndex->Add(object);  // filed again without a Remove: still filed once
                else
                    harness.Move(object, box);
                ++moves;
            }
            else
            {
                harness.Leave(object);
                harness.m_pIndex->Remove(object);   // a second Remove changes nothing
                EXPECT_FALSE(object.IsFiled());
                outside.push_back(&object);
                ++removes;
            }
        }
        const std::string problem = harness.Check();
        ASSERT_EQ("", problem) << "after step " << step;
        int reportedCount = 0;
        ASSERT_EQ(harness.m_filed, WholeWorldQuery(harness, generator.WholeWorld(), reportedCount)) << "step " << step;
        ASSERT_EQ(static_cast<int>(harness.m_filed.size()), reportedCount) << "step " << step;
        if (step % 50 == 49)
            RunQueries(harness, generator, 20, boxes, segments);
    }
    ExpectSound(boxes, "boxes during churn");
    ExpectSound(segments, "segments during churn");
    EXPECT_GT(removes, 200);
    EXPECT_GT(moves, 300);
    EXPECT_GT(adds, 300);

    // Emptied, the index reports nothing and holds nothing.
    for (auto& pObject : harness.m_objects)
        harness.Leave(*pObject);
    EXPECT_EQ("", harness.Check());
    int reportedCount = 0;
    EXPECT_TRUE(WholeWorldQuery(harness, AABB(Vec3(), Vec3(INFINITY, INFINITY, INFINITY)), reportedCount).empty());
}

// NaN, infinite and huge coordinates in objects and queries: nothing crashes, nothing is reported twice or made
// up, every true overlap (NaN meets nothing) is still reported, and a query of infinite extent reports everything.
TEST_P(IndexConformance, NonFiniteAndHugeCoordinatesAreSafe)
{
    const float nan = NAN, inf = INFINITY, huge = 1.0e30f;
    const float values[] = {nan, inf, -inf, huge, -huge, 3.0e9f, 0.0f, 5.0f};
    Harness harness(Factory(), World());
    ASSERT_NE(nullptr, harness.m_pIndex);
    Generator generator(World().worldBox, 7u);
    for (int n = 0; n < 100; ++n)
        harness.Enter(harness.Make(generator.ObjectBox()));
    std::vector<AABB> strangeBoxes;
    for (float value : values)
    {
        for (int axis = 0; axis < 3; ++axis)
        {
            AABB centred = generator.ObjectBox();
            centred.m_v3Centre[axis] = value;
            AABB sized = generator.ObjectBox();
            sized.m_v3HalfExtent[axis] = fabsf(value);
            strangeBoxes.push_back(centred);
            strangeBoxes.push_back(sized);
        }
    }
    for (const AABB& box : strangeBoxes)
        harness.Enter(harness.Make(box));
    ASSERT_EQ("", harness.Check());

    Tally boxes, segments;
    for (const AABB& box : strangeBoxes)
    {
        KQTest::Reported reported;
        harness.m_pIndex->ForAllIntersections(box, KQTest::Reported::CallBack, &reported);
        boxes.Add(harness, reported, [&](const AABB& b) { return KQTest::BoxesOverlap(box, b); });
        for (const Vec3& end : {box.m_v3HalfExtent, generator.Point()})
        {
            KQTest::Reported onSegment;
            harness.m_pIndex->ForAllIntersectionsWithLineSegment(box.m_v3Centre, end, KQTest::Reported::CallBack,
                                                                 &onSegment);
            segments.Add(harness, onSegment, [&](const AABB& b) { return KQTest::SegmentMeetsBox(box.m_v3Centre, end, b); });
        }
    }
    ExpectSound(boxes, "strange boxes");
    ExpectSound(segments, "strange segments");
    EXPECT_GT(boxes.nTrue, 40);

    int reportedCount = 0;
    EXPECT_EQ(harness.m_filed, WholeWorldQuery(harness, AABB(Vec3(), Vec3(inf, inf, inf)), reportedCount));
    EXPECT_EQ(static_cast<int>(harness.m_filed.size()), reportedCount);

    // Moved back inside the world, the strange objects are found like any other.
    for (auto& pObject : harness.m_objects)
        harness.Move(*pObject, generator.ObjectBox());
    EXPECT_EQ("", harness.Check());
    Tally after, afterSegments;
    RunQueries(harness, generator, 100, after, afterSegments);
    ExpectSound(after, "after moving back");
    ExpectSound(afterSegments, "segments after moving back");
}

// The filing contract: an empty index reports nothing, Remove of an object never filed changes nothing, Add of a
// filed object leaves it filed once, and Remove leaves both links null.
TEST_P(IndexConformance, KeepsTheFilingContract)
{
    Harness harness(Factory(), World());
    ASSERT_NE(nullptr, harness.m_pIndex);
    KQTest::Reported reported;
    harness.m_pIndex->ForAllIntersections(AABB(Vec3(), Vec3(INFINITY, INFINITY, INFINITY)), KQTest::Reported::CallBack,
                                          &reported);
    harness.m_pIndex->ForAllIntersectionsWithLineSegment(Vec3(-1e4f, -1e4f, -1e4f), Vec3(1e4f, 1e4f, 1e4f),
                                                         KQTest::Reported::CallBack, &reported);
    EXPECT_TRUE(reported.candidates.empty());

    TestObject& a = harness.Make(AABB(Vec3(1, 2, 3), Vec3(0.5f, 0.5f, 0.5f)));
    TestObject& b = harness.Make(AABB(Vec3(1, 2, 3), Vec3(0.5f, 0.5f, 0.5f)));
    TestObject& never = harness.Make(AABB(Vec3(1, 2, 3), Vec3(0.5f, 0.5f, 0.5f)));
    harness.Enter(a);
    harness.Enter(b);
    harness.m_pIndex->Remove(never);
    EXPECT_EQ(nullptr, never.m_ppSpaceDivisionPrevious);
    EXPECT_EQ(nullptr, never.m_pSpaceDivisionNext);
    EXPECT_EQ("", harness.Check());
    harness.m_pIndex->Add(a);
    harness.m_pIndex->Add(a);
    EXPECT_EQ("", harness.Check());
    EXPECT_EQ(0u, a.m_nSpaceDivisionMarker);

    harness.Leave(a);
    EXPECT_EQ(nullptr, a.m_ppSpaceDivisionPrevious);
    EXPECT_EQ(nullptr, a.m_pSpaceDivisionNext);
    EXPECT_EQ("", harness.Check());
    KQTest::Reported afterRemove;
    harness.m_pIndex->ForAllIntersections(b.m_worldBox, KQTest::Reported::CallBack, &afterRemove);
    EXPECT_EQ(std::vector<const KQ::SpaceDivisionObject*>{&b}, afterRemove.candidates);
}

std::string ParamName(const ::testing::TestParamInfo<IndexConformance::ParamType>& info)
{
    return std::string(std::get<0>(info.param).pName) + "_" + std::get<1>(info.param).pName;
}

INSTANTIATE_TEST_SUITE_P(AllIndexes, IndexConformance,
                         ::testing::Combine(::testing::ValuesIn(KQTest::GetIndexFactories()),
                                            ::testing::ValuesIn(k_scenarios)),
                         ParamName);
} // namespace
