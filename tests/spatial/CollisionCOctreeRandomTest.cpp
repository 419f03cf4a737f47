// The compressed octree against brute force: random objects from the finest cells to a good part of the world,
// random boxes and segments; and churn, with the structure checked and a whole-world query after every step.
#include "spatial/COctreeTestObject.h"
#include <algorithm>
#include <memory>
#include <random>

namespace
{
using KQ::AABB;
using KQ::Vec3;
using KQTest::COctreeTestObject;

struct World { const char* pName; Vec3 v3Centre; float fSize; };
const World k_worlds[] =
{
    { "default world",     Vec3(0, 0, 0), 2000.0f },
    { "small world",       Vec3(0, 0, 0), 10.0f },
};

// Draws boxes, points and segments in units of the world's size around its centre.
class Sampler
{
public:
    Sampler(const World& world, unsigned seed) : m_world(world), m_random(seed) {}

    float Uniform(float low, float high) { return std::uniform_real_distribution<float>(low, high)(m_random); }
    float LogUniform(float low, float high) { return low * powf(high / low, Uniform(0.0f, 1.0f)); }
    bool Chance(float p) { return Uniform(0.0f, 1.0f) < p; }

    // A point within `reach` world sizes of the centre on every axis.
    Vec3 Point(float reach)
    {
        const float r = reach * m_world.fSize;
        return m_world.v3Centre + Vec3(Uniform(-r, r), Uniform(-r, r), Uniform(-r, r));
    }

    AABB Box(float reach, float smallest, float largest)
    {
        const float size = m_world.fSize;
        Vec3 half(LogUniform(smallest, largest), LogUniform(smallest, largest), LogUniform(smallest, largest));
        if (Chance(0.5f))
            half = Vec3(half.x, half.x, half.x);
        return AABB(Point(reach), half * size);
    }

    // Random directions and lengths, some along an axis and some of no length.
    void Segment(float reach, Vec3& start, Vec3& end)
    {
        start = Point(reach);
        Vec3 direction(Uniform(-1, 1), Uniform(-1, 1), Uniform(-1, 1));
        const float kind = Uniform(0.0f, 1.0f);
        if (kind < 0.15f)
            direction = Vec3(kind < 0.05f ? 1.0f : 0.0f, kind >= 0.05f && kind < 0.1f ? 1.0f : 0.0f,
                             kind >= 0.1f ? 1.0f : 0.0f) * (Chance(0.5f) ? 1.0f : -1.0f);
        const float length = kind > 0.97f ? 0.0f : LogUniform(1.0e-4f, 1.5f) * m_world.fSize;
        end = start + GetNormalised(direction) * length;
    }

    const World& m_world;
    std::mt19937 m_random;
};

std::vector<int> Sorted(std::vector<int> ids)
{
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Every object the query truly meets is reported, and nothing is reported twice.
::testing::AssertionResult ReportsEveryOverlapOnce(const std::vector<int>& reported, const std::vector<int>& meeting)
{
    std::vector<int> sorted = Sorted(reported);
    if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end())
        return ::testing::AssertionFailure() << "an object is reported twice";
    for (int id : meeting)
    {
        if (!std::binary_search(sorted.begin(), sorted.end(), id))
            return ::testing::AssertionFailure() << "object " << id << " meets the query but is not reported";
    }
    return ::testing::AssertionSuccess();
}

TEST(CollisionCOctreeRandom, ReportsEveryTrueOverlapOnce)
{
    for (const World& world : k_worlds)
    {
        SCOPED_TRACE(world.pName);
        Sampler sampler(world, 1234);
        KQ::CollisionCOctree index;
        ASSERT_TRUE(index.Initialise(world.v3Centre, world.fSize));
        std::vector<std::unique_ptr<COctreeTestObject>> objects;
        std::vector<COctreeTestObject*> lenders;
        for (int id = 0; id < 400; ++id)
        {
            objects.emplace_back(new COctreeTestObject(id, sampler.Box(0.45f, 1.0e-5f, 0.2f)));
            lenders.push_back(objects.back().get());
            index.InitialiseSpaceDivisionObject(*lenders.back());
            index.Add(*lenders.back());
        }
        ASSERT_TRUE(KQTest::CheckCOctree(index, lenders));
        int boxHits = 0, segmentHits = 0;
        for (int query = 0; query < 1500; ++query)
        {
            const AABB box = sampler.Box(0.45f, 1.0e-5f, 0.3f);
            std::vector<int> meeting;
            for (COctreeTestObject* pObject : lenders)
            {
                if (KQTest::BoxesMeet(box, pObject->m_worldBox))
                    meeting.push_back(pObject->m_nId);
            }
            boxHits += static_cast<int>(meeting.size());
            ASSERT_TRUE(ReportsEveryOverlapOnce(KQTest::QueryBox(index, box), meeting)) << "box query " << query;

            Vec3 start, end;
            sampler.Segment(0.45f, start, end);
            meeting.clear();
            for (COctreeTestObject* pObject : lenders)
            {
                if (KQTest::SegmentMeetsBox(start, end, pObject->m_worldBox))
                    meeting.push_back(pObject->m_nId);
            }
            segmentHits += static_cast<int>(meeting.size());
            ASSERT_TRUE(ReportsEveryOverlapOnce(KQTest::QuerySegment(index, start, end), meeting))
                << "segment query " << query;
        }
        EXPECT_GT(boxHits, 2500) << "too few overlaps to mean something";
        EXPECT_GT(segmentHits, 600);
        for (COctreeTestObject* pObject : lenders)
        {
            index.Remove(*pObject);
            index.FinaliseSpaceDivisionObject(*pObject);
        }
    }
}

// Objects come and go (their memory with them), move, and leave the world; after every step the structure is
// checked and a query over everything reports exactly the filed objects.
TEST(CollisionCOctreeRandom, ChurnKeepsTheTreeSoundAndEveryObjectFindable)
{
    for (const World& world : k_worlds)
    {
        SCOPED_TRACE(world.pName);
        Sampler sampler(world, 99);
        KQ::CollisionCOctree index;
        ASSERT_TRUE(index.Initialise(world.v3Centre, world.fSize));
        const AABB everything(world.v3Centre, Vec3(1, 1, 1) * world.fSize);
        std::vector<std::unique_ptr<COctreeTestObject>> slots(48);
        int nextId = 0, refiled = 0, finalisedInUse = 0;
        for (int step = 0; step < 3000; ++step)
        {
            std::unique_ptr<COctreeTestObject>& pSlot = slots[sampler.m_random() % slots.size()];
            const float action = sampler.Uniform(0.0f, 1.0f);
            if (!pSlot)
            {
                pSlot.reset(new COctreeTestObject(nextId++, sampler.Box(0.45f, 1.0e-5f, 0.2f)));
                index.InitialiseSpaceDivisionObject(*pSlot);
                if (action < 0.8f)
                    index.Add(*pSlot);
            }
            else if (action < 0.55f)
            {
                // Move: a small step keeps the cell now and then, a jump changes it.
                refiled += pSlot->IsFiled();
                if (sampler.Chance(0.3f))
                    pSlot->m_worldBox.m_v3Centre += Vec3(1, 1, 1) * (1.0e-7f * world.fSize);
                else
                    pSlot->m_worldBox = sampler.Box(0.45f, 1.0e-5f, 0.2f);
                index.Add(*pSlot);
            }
            else if (action < 0.8f)
            {
                index.Remove(*pSlot);
            }
            else
            {
                finalisedInUse += !(pSlot->GetSpare()->m_nFlags & KQ::CollisionCOctree::k_nFlagOutOfTree);
                if (sampler.Chance(0.8f))
                    index.Remove(*pSlot);
                index.FinaliseSpaceDivisionObject(*pSlot);
                pSlot.reset();
            }
            std::vector<COctreeTestObject*> lenders;
            std::vector<int> filed;
            for (auto& pObject : slots)
            {
                if (!pObject)
                    continue;
                lenders.push_back(pObject.get());
                if (pObject->IsFiled())
                    filed.push_back(pObject->m_nId);
            }
            ASSERT_TRUE(KQTest::CheckCOctree(index, lenders)) << "step " << step;
            ASSERT_EQ(Sorted(filed), Sorted(KQTest::QueryBox(index, everything))) << "step " << step;
        }
        EXPECT_GT(refiled, 500);
        EXPECT_GT(finalisedInUse, 20) << "too few objects left while the tree used their spare node";
        for (auto& pObject : slots)
        {
            if (pObject)
                index.FinaliseSpaceDivisionObject(*pObject);
        }
        EXPECT_EQ(nullptr, index.m_pRoot);
        EXPECT_EQ(nullptr, index.m_pSpareList);
    }
}
} // namespace
