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
using KQTest::COctreeSampler;
using KQTest::ReportsEveryOverlapOnce;
using KQTest::Sorted;

typedef KQTest::COctreeWorld World;
const World k_worlds[] =
{
    { "default world",           Vec3(0, 0, 0), 2000.0f },
    { "small world",             Vec3(0, 0, 0), 10.0f },
    { "world off the origin",    Vec3(3000.0f, -2000.0f, 500.0f), 2000.0f },
};

// Objects from below one integer unit (size/2^30) to a fifth of the world, some of them outside it.
AABB RandomObject(COctreeSampler& sampler)
{
    return sampler.Box(sampler.Chance(0.1f) ? 0.7f : 0.45f, sampler.Chance(0.05f) ? 1.0e-11f : 1.0e-5f, 0.2f);
}

TEST(CollisionCOctreeRandom, ReportsEveryTrueOverlapOnce)
{
    for (const World& world : k_worlds)
    {
        SCOPED_TRACE(world.pName);
        COctreeSampler sampler(world, 1234);
        KQ::CollisionCOctree index;
        ASSERT_TRUE(index.Initialise(world.v3Centre, world.fSize));
        KQTest::COctreePopulation population(index);
        for (int id = 0; id < 400; ++id)
            population.Add(RandomObject(sampler));
        const std::vector<COctreeTestObject*>& lenders = population.m_all;
        ASSERT_TRUE(KQTest::CheckCOctree(index, lenders));
        int boxHits = 0, segmentHits = 0;
        for (int query = 0; query < 1500; ++query)
        {
            const AABB box = sampler.Box(0.6f, 1.0e-5f, 0.3f);
            const std::vector<int> inBox = KQTest::MeetingBox(lenders, box);
            boxHits += static_cast<int>(inBox.size());
            ASSERT_TRUE(ReportsEveryOverlapOnce(KQTest::QueryBox(index, box), inBox)) << "box query " << query;

            Vec3 start, end;
            sampler.Segment(0.6f, start, end);
            const std::vector<int> onSegment = KQTest::MeetingSegment(lenders, start, end);
            segmentHits += static_cast<int>(onSegment.size());
            ASSERT_TRUE(ReportsEveryOverlapOnce(KQTest::QuerySegment(index, start, end), onSegment))
                << "segment query " << query;
        }
        EXPECT_GT(boxHits, 1500) << "too few overlaps to mean something";
        EXPECT_GT(segmentHits, 600);
    }
}

// Objects come and go (their memory with them), move, and leave the world; after every step the structure is
// checked and a query over everything reports exactly the filed objects.
TEST(CollisionCOctreeRandom, ChurnKeepsTheTreeSoundAndEveryObjectFindable)
{
    for (const World& world : k_worlds)
    {
        SCOPED_TRACE(world.pName);
        COctreeSampler sampler(world, 99);
        KQ::CollisionCOctree index;
        ASSERT_TRUE(index.Initialise(world.v3Centre, world.fSize));
        const AABB everything(world.v3Centre, Vec3(1, 1, 1) * (100.0f * world.fSize));
        std::vector<std::unique_ptr<COctreeTestObject>> slots(48);
        int nextId = 0, refiled = 0, finalisedInUse = 0;
        for (int step = 0; step < 3000; ++step)
        {
            std::unique_ptr<COctreeTestObject>& pSlot = slots[sampler.m_random() % slots.size()];
            const float action = sampler.Uniform(0.0f, 1.0f);
            if (!pSlot)
            {
                pSlot.reset(new COctreeTestObject(nextId++, RandomObject(sampler)));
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
                    pSlot->m_worldBox = RandomObject(sampler);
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
