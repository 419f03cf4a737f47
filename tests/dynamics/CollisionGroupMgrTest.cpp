// The collision group manager's pools, contact records and pair lists: sizes and refused blocks, the order of every
// list, the tails through every unlink, and giving everything back.
#include "kq/dynamics/CollisionGroupMgr.h"
#include "dynamics/PairWorld.h"
#include "support/RefusedBlocks.h"
#include <gtest/gtest.h>

namespace
{
using KQ::Collision;
using KQ::DynamicObject;
using KQ::DynamicObjectPair;
using KQTest::PairWorld;

constexpr unsigned int k_nPending = DynamicObjectPair::DYNAMIC_OBJECT_PAIR_FLAG_PENDING;

KQTest::PairLimits Limits(int collisions, int pairs)
{
    KQTest::PairLimits limits;
    limits.nMaxNumCollisions = collisions;
    limits.nMaxNumObjectPairs = pairs;
    return limits;
}

// ---- Pools --------------------------------------------------------------------------------------------------------

TEST(CollisionGroupMgrPools, TheContactLimitSizesThreePoolsAndThePairLimitOne)
{
    PairWorld world(Limits(5, 3));
    EXPECT_EQ(5, world.FreeCollisions());
    EXPECT_EQ(5, world.FreeMemberNodes());
    EXPECT_EQ(5, world.FreeGroups());
    EXPECT_EQ(3, world.FreePairs());
    EXPECT_EQ(5, world.m_mgr.m_nNumSortRecords);
    EXPECT_EQ(0, world.m_mgr.m_nNumCollisionsInUse);
    // The merge limit is the argument; the pools follow the globals.
    world.m_mgr.Initialise(&world.m_world.m_globals, 9);
    EXPECT_EQ(9, world.m_mgr.m_nMaxNumCollisions);
    EXPECT_EQ(5, world.FreeCollisions());
}

// Initialise asks for the contact, member-node, group and pair pools and the sort scratch, in this order. Refusing
// from the n-th block on leaves those pools empty and the manager still safe to drive.
TEST(CollisionGroupMgrPools, ARefusedBlockLeavesThatPoolEmpty)
{
    for (int granted = 0; granted <= 5; ++granted)
    {
        SCOPED_TRACE(granted);
        PairWorld world(Limits(4, 4));
        {
            KQTest::RefusedBlocks refused(granted);
            world.Rebuild();
        }
        EXPECT_EQ(granted > 0 ? 4 : 0, world.FreeCollisions());
        EXPECT_EQ(granted > 1 ? 4 : 0, world.FreeMemberNodes());
        EXPECT_EQ(granted > 2 ? 4 : 0, world.FreeGroups());
        EXPECT_EQ(granted > 3 ? 4 : 0, world.FreePairs());
        EXPECT_EQ(granted > 4 ? 4 : 0, world.m_mgr.m_nNumSortRecords);
        DynamicObject* pA = world.AddBody();
        DynamicObject* pB = world.AddBody();
        DynamicObjectPair* pPair = world.Pair(*pA, *pB);
        EXPECT_EQ(granted > 3, pPair != nullptr);
        if (pPair)
        {
            world.AddContact(*pPair, KQ::Vec3(), KQ::Vec3(0, 1, 0), 1);
            world.EndFinding();
            for (KQ::CollisionGroup* pGroup : world.Groups())
                pGroup->SortForSolver(false, 1);
            world.m_mgr.Clear(true);
        }
        EXPECT_TRUE(world.CheckManager());
    }
}

// Set up again with pairs out: they are given back first, so the bodies' lists never point into the new pools.
TEST(CollisionGroupMgrPools, InitialiseAgainGivesBackEveryPairFirst)
{
    PairWorld world;
    DynamicObject* pA = world.AddBody();
    DynamicObject* pB = world.AddBody();
    world.AddContact(*world.Pair(*pA, *pB));
    world.EndFinding();
    ASSERT_EQ(2, pA->m_nRefCount);
    world.Rebuild();
    EXPECT_EQ(0, pA->m_nNumPairs);
    EXPECT_EQ(nullptr, pB->m_pPairList);
    EXPECT_EQ(1, pA->m_nRefCount);
    EXPECT_EQ(nullptr, pA->m_pCollisionGroup);
    EXPECT_TRUE(world.CheckManager());
}

TEST(CollisionGroupMgrPools, FinaliseGivesBackPairsInEveryListWithTheirContacts)
{
    PairWorld world;
    DynamicObject* pBodies[6];
    for (DynamicObject*& pBody : pBodies)
        pBody = world.AddBody();
    world.AddContact(*world.Pair(*pBodies[0], *pBodies[1]), KQ::Vec3(), KQ::Vec3(0, 1, 0), 3);
    world.AddContact(*world.Pair(*pBodies[2], *pBodies[3]));
    world.EndFinding();                              // a group each
    world.Pair(*pBodies[4], *pBodies[5]);
    world.m_mgr.PopPendingPair();                           // processed, without contacts
    world.Pair(*pBodies[0], *pBodies[5]);                   // pending
    ASSERT_EQ(2u, world.Groups().size());
    world.Finalise();
    for (DynamicObject* pBody : pBodies)
    {
        EXPECT_EQ(0, pBody->m_nNumPairs);
        EXPECT_EQ(nullptr, pBody->m_pPairList);
        EXPECT_EQ(nullptr, pBody->m_pCollisionGroup);
        EXPECT_EQ(1, pBody->m_nRefCount);
    }
    EXPECT_EQ(0, world.m_mgr.m_nNumCollisionsInUse);
    EXPECT_EQ(nullptr, world.m_mgr.m_pActiveGroupList);
    EXPECT_TRUE(world.Pending().empty());
    EXPECT_TRUE(world.Processed().empty());
    EXPECT_EQ(64, world.FreePairs());
}

// ---- Contacts -----------------------------------------------------------------------------------------------------

TEST(CollisionGroupMgrContacts, AddCollisionStoresACopyAtTheHeadWithItsChainCut)
{
    PairWorld world;
    DynamicObjectPair* pPair = world.Pair(*world.AddBody(), *world.AddBody());
    Collision source;
    Collision elsewhere;
    source.pNext = &elsewhere;
    source.fIntersectingDepth = 1.0f;
    Collision* pFirst = world.m_mgr.AddCollision(*pPair, source);
    source.fIntersectingDepth = 2.0f;
    Collision* pSecond = world.m_mgr.AddCollisionToPair(*pPair, source);
    ASSERT_TRUE(pFirst && pSecond);
    EXPECT_EQ(nullptr, pFirst->pNext);
    EXPECT_EQ(1.0f, pFirst->fIntersectingDepth);
    EXPECT_EQ((std::vector<Collision*>{ pSecond, pFirst }), PairWorld::Contacts(*pPair));
    EXPECT_EQ(2, world.m_mgr.m_nNumCollisionsInUse);
    EXPECT_TRUE(world.CheckManager());
}

TEST(CollisionGroupMgrContacts, AChainedPointGoesRightAfterTheOneGiven)
{
    PairWorld world;
    DynamicObjectPair* pPair = world.Pair(*world.AddBody(), *world.AddBody());
    Collision point;
    point.fTime = 0.0f;
    Collision* pHead = world.m_mgr.AddCollision(*pPair, point);
    point.fTime = 1.0f;
    world.m_mgr.AddChainedCollision(*pHead, point);
    point.fTime = 2.0f;
    world.m_mgr.AddChainedCollision(*pHead, point);         // before the first chained point
    point.fTime = 3.0f;
    world.m_mgr.AddChainedCollision(*pHead->pNext->pNext, point);   // at the end
    std::vector<float> times;
    for (const Collision* p = pHead; p; p = p->pNext)
        times.push_back(p->fTime);
    EXPECT_EQ((std::vector<float>{ 0.0f, 2.0f, 1.0f, 3.0f }), times);
    EXPECT_EQ(4, world.m_mgr.m_nNumCollisionsInUse);
    EXPECT_EQ(1u, PairWorld::Contacts(*pPair).size());      // one stored contact, four points

    Collision a, b;
    KQ::CollisionGroupMgr_Collision_SetNext(&a, &b);
    EXPECT_EQ(&b, a.pNext);
    EXPECT_EQ(nullptr, b.pNext);
    EXPECT_TRUE(world.CheckManager());
}

TEST(CollisionGroupMgrContacts, AFullPoolStoresNothingAndFreeingGivesEveryPointBack)
{
    PairWorld world(Limits(3, 4));
    DynamicObjectPair* pPair = world.Pair(*world.AddBody(), *world.AddBody());
    Collision* pHead = world.AddContact(*pPair, KQ::Vec3(), KQ::Vec3(0, 1, 0), 1);
    ASSERT_NE(nullptr, world.AddContact(*pPair));
    EXPECT_EQ(nullptr, world.AddContact(*pPair));
    world.m_mgr.AddChainedCollision(*pHead, Collision());
    EXPECT_EQ(3, world.m_mgr.m_nNumCollisionsInUse);
    EXPECT_EQ(2u, PairWorld::Contacts(*pPair).size());
    world.m_mgr.FreePairCollisions(*pPair);
    EXPECT_EQ(nullptr, pPair->m_pCollisionList);
    EXPECT_EQ(0, world.m_mgr.m_nNumCollisionsInUse);
    EXPECT_EQ(3, world.FreeCollisions());
    world.m_mgr.FreeCollisionChain(nullptr);
    EXPECT_TRUE(world.CheckManager());
}

// ---- Pair lists ---------------------------------------------------------------------------------------------------

TEST(CollisionGroupMgrPairs, AllocPairHandsOutClearedRecordsUntilThePoolIsEmpty)
{
    PairWorld world(Limits(4, 2));
    DynamicObjectPair* pFirst = world.m_mgr.AllocPair();
    ASSERT_NE(nullptr, pFirst);
    EXPECT_EQ(0u, pFirst->m_nFlags);
    EXPECT_EQ(nullptr, pFirst->m_pCollisionList);
    EXPECT_EQ(nullptr, pFirst->m_pCollisionGroup);
    EXPECT_NE(nullptr, world.m_mgr.AllocPair());
    EXPECT_EQ(nullptr, world.m_mgr.AllocPair());
    // A record given back is cleared again when handed out next. This one is in no list and names no body.
    pFirst->m_nFlags = 0xFFu;
    world.m_mgr.ReleasePair(*pFirst);
    DynamicObject* pA = world.AddBody();
    DynamicObject* pB = world.AddBody();
    DynamicObjectPair* pAgain = pA->CreatePair(*pB);
    ASSERT_EQ(pFirst, pAgain);
    EXPECT_EQ(k_nPending, pAgain->m_nFlags);
}

// Mesh pairs are tested first: a pair whose body A is on a polygon mesh goes to the head of the queue.
TEST(CollisionGroupMgrPairs, OnlyAPairWithAMeshAsBodyAGoesToTheHeadOfTheQueue)
{
    PairWorld world;
    DynamicObject* pMesh = world.AddMeshBody();
    DynamicObject* pA = world.AddBody();
    DynamicObject* pB = world.AddBody();
    DynamicObjectPair* pFirst = world.Pair(*pA, *pB);
    DynamicObjectPair* pMeshB = world.Pair(*pA, *pMesh);       // the mesh as B: queued at the tail
    DynamicObjectPair* pMeshA = world.Pair(*pMesh, *pB);
    EXPECT_EQ((std::vector<DynamicObjectPair*>{ pMeshA, pFirst, pMeshB }), world.Pending());
    EXPECT_EQ(pMeshA, world.m_mgr.GetFirstPendingPair());
    EXPECT_TRUE(world.CheckManager());
}

TEST(CollisionGroupMgrPairs, PopPendingPairMovesTheFirstToTheHeadOfTheProcessedList)
{
    PairWorld world;
    DynamicObject* pA = world.AddBody();
    DynamicObjectPair* pFirst = world.Pair(*pA, *world.AddBody());
    DynamicObjectPair* pSecond = world.Pair(*pA, *world.AddBody());
    EXPECT_EQ(pFirst, world.m_mgr.PopPendingPair());
    EXPECT_FALSE(pFirst->m_nFlags & k_nPending);
    EXPECT_EQ(pSecond, world.m_mgr.PopPendingPair());
    EXPECT_EQ(nullptr, world.m_mgr.PopPendingPair());
    EXPECT_EQ(nullptr, world.m_mgr.GetFirstPendingPair());
    EXPECT_EQ((std::vector<DynamicObjectPair*>{ pSecond, pFirst }), world.Processed());
    EXPECT_TRUE(world.CheckManager());
}

// The pair leaves from the head, the middle or the tail of either queue, or from a group; each time the queue's
// tail must still be its last pair (checked by CheckManager), and a later append must land behind it.
enum Where
{
    PENDING_HEAD,
    PENDING_MIDDLE,
    PENDING_TAIL,
    PROCESSED_HEAD,
    PROCESSED_TAIL,
    GROUPED
};
struct UnlinkCase
{
    const char* pName;
    Where where;
};
const UnlinkCase k_unlinkCases[] = {
    { "pending head", PENDING_HEAD },     { "pending middle", PENDING_MIDDLE }, { "pending tail", PENDING_TAIL },
    { "processed head", PROCESSED_HEAD }, { "processed tail", PROCESSED_TAIL }, { "grouped", GROUPED },
};

class PairListTest : public ::testing::Test
{
protected:
    // In a manager set up afresh: three pending pairs, or three processed ones (popped in order: the first ends at
    // the tail), or one grouped.
    DynamicObjectPair* Place(Where where)
    {
        m_world.Finalise();
        m_world.Rebuild();
        DynamicObject* pA = m_world.AddBody();
        DynamicObjectPair* pPairs[3];
        for (DynamicObjectPair*& pPair : pPairs)
            pPair = m_world.Pair(*pA, *m_world.AddBody());
        switch (where)
        {
        case PENDING_HEAD: return pPairs[0];
        case PENDING_MIDDLE: return pPairs[1];
        case PENDING_TAIL: return pPairs[2];
        case PROCESSED_HEAD: m_world.PopAll(); return pPairs[2];
        case PROCESSED_TAIL: m_world.PopAll(); return pPairs[0];
        case GROUPED:
            m_world.AddContact(*pPairs[1]);
            m_world.EndFinding();
            return pPairs[1];
        }
        return nullptr;
    }

    PairWorld m_world;
};

TEST_F(PairListTest, RequeuePairTakesThePairFromAnyListToTheTailOfTheQueue)
{
    for (const UnlinkCase& c : k_unlinkCases)
    {
        SCOPED_TRACE(c.pName);
        DynamicObjectPair* pPair = Place(c.where);
        m_world.m_mgr.RequeuePair(*pPair);
        EXPECT_EQ(nullptr, pPair->m_pCollisionGroup);
        EXPECT_EQ(pPair, m_world.Pending().back());
        EXPECT_TRUE(m_world.CheckManager());
        m_world.PopAll();                           // popping to the end leaves the tails right as well
        EXPECT_TRUE(m_world.CheckManager());
    }
}

TEST_F(PairListTest, ReleasePairTakesThePairFromAnyListAndBothBodies)
{
    for (const UnlinkCase& c : k_unlinkCases)
    {
        SCOPED_TRACE(c.pName);
        DynamicObjectPair* pPair = Place(c.where);
        DynamicObject* pA = pPair->m_pObjectA;
        DynamicObject* pB = pPair->m_pObjectB;
        m_world.AddContact(*pPair, KQ::Vec3(), KQ::Vec3(0, 1, 0), 2);
        m_world.m_mgr.ReleasePair(*pPair);
        EXPECT_EQ(nullptr, pA->GetPair(*pB, false));
        EXPECT_EQ(0, pB->m_nNumPairs);
        EXPECT_TRUE(m_world.CheckManager());
        DynamicObjectPair* pLater = m_world.Pair(*pA, *m_world.AddBody());
        EXPECT_EQ(pLater, m_world.Pending().back());
        EXPECT_TRUE(m_world.CheckManager());
    }
}
} // namespace
