// A body's side of its pairs: making and finding them, which list GetPair walks, invalidating, stamping, giving
// them back, and freeing the contacts of resting ones.
#include "kq/dynamics/DynamicObject.h"
#include "kq/dynamics/DynamicObjectPair.h"
#include "kq/dynamics/PhysicsJoint.h"
#include "dynamics/PairWorld.h"
#include "support/Held.h"
#include <gtest/gtest.h>

namespace
{
using KQ::DynamicObject;
using KQ::DynamicObjectPair;
using KQTest::PairWorld;

constexpr unsigned int k_nInvalidated = DynamicObjectPair::DYNAMIC_OBJECT_PAIR_FLAG_INVALIDATED;

TEST(DynamicObjectPairs, GetPairFindsThePairInEitherOrderAndMakesOneOnlyWhenAsked)
{
    PairWorld world;
    DynamicObject* pA = world.AddBody();
    DynamicObject* pB = world.AddBody();
    // Asking with false is a pure lookup: no pair is made, no count changes and nothing is queued
    // as pending.
    EXPECT_EQ(nullptr, pA->GetPair(*pB, false));
    EXPECT_EQ(0, pA->m_nNumPairs);
    EXPECT_TRUE(world.Pending().empty());

    DynamicObjectPair* pPair = pA->GetPair(*pB, true);
    ASSERT_NE(nullptr, pPair);
    // The body that makes the call becomes A and its argument B. The roles are fixed when the pair
    // is made; a later request from the other side returns the same pair with the same roles.
    EXPECT_EQ(pA, pPair->m_pObjectA);
    EXPECT_EQ(pB, pPair->m_pObjectB);
    EXPECT_EQ(1, pA->m_nNumPairs);
    EXPECT_EQ(1, pB->m_nNumPairs);
    EXPECT_EQ(pPair, pA->GetPair(*pB, true));
    EXPECT_EQ(pPair, pB->GetPair(*pA, false));
    EXPECT_EQ(pPair, pB->GetPair(*pA, true));
    EXPECT_EQ(1, pA->m_nNumPairs);
    ASSERT_EQ(1u, world.Pending().size());      // made pending, once
    EXPECT_TRUE(world.CheckManager());
}

// New nodes go to the head of each body's list.
TEST(DynamicObjectPairs, CreatePairLinksANodeAtTheHeadOfBothLists)
{
    PairWorld world;
    DynamicObject* pA = world.AddBody();
    DynamicObject* pB = world.AddBody();
    DynamicObject* pC = world.AddBody();
    DynamicObjectPair* pAB = pA->CreatePair(*pB);
    DynamicObjectPair* pCA = pC->CreatePair(*pA);
    ASSERT_TRUE(pAB && pCA);
    // A pair carries two nodes, one for the list of each of its bodies. Body A is the argument in
    // the second call, so its list starts with that pair's B node and goes on to the A node of the
    // older pair. Code that walks a list cannot assume which of the two it holds.
    EXPECT_EQ(&pCA->m_nodeB, pA->m_pPairList);
    EXPECT_EQ(&pAB->m_nodeA, pA->m_pPairList->m_pNext);
    EXPECT_EQ(&pAB->m_nodeB, pB->m_pPairList);
    EXPECT_EQ(&pCA->m_nodeA, pC->m_pPairList);
    EXPECT_EQ(2, pA->m_nNumPairs);
    EXPECT_TRUE(world.CheckManager());
}

// A pair record linked into one body's list only shows which list GetPair walked: the other body's exactly when its
// count is strictly smaller.
struct WalkCase
{
    const char* pName;
    int nCountA, nCountB;       // the pair counts the two bodies claim
    bool bLinkedInA;            // the record sits in A's list, else in B's
    bool bFound;
};
// Where the linked list is not the one walked, the lookup misses the pair. With real pairs this
// cannot happen, because both lists hold a node for it, and the choice only saves steps.
const WalkCase k_walkCases[] = {
    { "B strictly shorter, linked in B", 3, 1, false, true },
    { "B strictly shorter, linked in A", 3, 1, true, false },
    { "equal counts walk A, linked in A", 2, 2, true, true },
    { "equal counts walk A, linked in B", 2, 2, false, false },
    { "A shorter, linked in A", 1, 3, true, true },
    { "A shorter, linked in B", 1, 3, false, false },
};

TEST(DynamicObjectPairs, GetPairWalksTheShorterListAndTheCallersOnATie)
{
    for (const WalkCase& c : k_walkCases)
    {
        SCOPED_TRACE(c.pName);
        KQTest::Held<DynamicObject> a(DynamicObject::CreateNew());
        KQTest::Held<DynamicObject> b(DynamicObject::CreateNew());
        // The record is built by hand, outside any manager, because a pair made in the normal way
        // would sit in both lists and be found whichever one was walked.
        DynamicObjectPair pair = {};
        pair.m_pObjectA = a.Get();
        pair.m_pObjectB = b.Get();
        KQ::DynamicObjectPairNode& node = c.bLinkedInA ? pair.m_nodeA : pair.m_nodeB;
        DynamicObject& holder = c.bLinkedInA ? *a : *b;
        node.m_pPair = &pair;
        // The back link points at the pointer that leads to the node, which for the first node is
        // the list head itself.
        node.m_ppPrevious = &holder.m_pPairList;
        holder.m_pPairList = &node;
        // The counts are claims that do not match the lists, which hold one node or none. They
        // steer the choice of the list alone; the walk ends at the end of the list.
        a->m_nNumPairs = c.nCountA;
        b->m_nNumPairs = c.nCountB;
        EXPECT_EQ(c.bFound ? &pair : nullptr, a->GetPair(*b, false));
        // The record dies before the two bodies, as it was declared after them. It has to be
        // unlinked and the counts set to zero here, or the bodies would be released with a list
        // that leads to a dead record.
        holder.m_pPairList = nullptr;
        a->m_nNumPairs = 0;
        b->m_nNumPairs = 0;
    }
}

TEST(DynamicObjectPairs, InvalidateCollisionsMarksEveryPairOfTheBodyAndNoOther)
{
    PairWorld world;
    DynamicObject* pA = world.AddBody();
    DynamicObject* pB = world.AddBody();
    DynamicObject* pC = world.AddBody();
    DynamicObject* pD = world.AddBody();
    DynamicObjectPair* pAB = world.Pair(*pA, *pB);
    // Here the body is the B side, while in the other two it is the A side, so marking must work
    // for both roles. The pair of C and D shares partners with it but not the body itself, and
    // stays unmarked.
    DynamicObjectPair* pCA = world.Pair(*pC, *pA);
    DynamicObjectPair* pAD = world.Pair(*pA, *pD);
    DynamicObjectPair* pCD = world.Pair(*pC, *pD);
    pA->InvalidateCollisions();
    for (DynamicObjectPair* pPair : { pAB, pCA, pAD })
        EXPECT_TRUE(pPair->m_nFlags & k_nInvalidated);
    EXPECT_FALSE(pCD->m_nFlags & k_nInvalidated);
    EXPECT_TRUE(pAB->m_nFlags & DynamicObjectPair::DYNAMIC_OBJECT_PAIR_FLAG_PENDING);    // the rest stays
}

// Through the body operations that invalidate: a moved body keeps none of its pairs' contacts into the next step.
TEST(DynamicObjectPairs, MovingABodyInvalidatesItsPairs)
{
    PairWorld world;
    DynamicObject* pA = world.AddBody();
    DynamicObject* pB = world.AddBody();
    DynamicObjectPair* pPair = world.Pair(*pA, *pB);
    // The moved body is the B side of the pair, so the mark does not depend on the body that asked
    // for the pair.
    pB->SetPosition(KQ::Vec3(0, 3, 0));
    EXPECT_TRUE(pPair->m_nFlags & k_nInvalidated);
}

TEST(DynamicObjectPairs, StampPairedObjectsReachesEveryPartnerAndTheBodyItself)
{
    PairWorld world;
    DynamicObject* pA = world.AddBody();
    DynamicObject* pB = world.AddBody();
    DynamicObject* pC = world.AddBody();
    DynamicObject* pStranger = world.AddBody();
    world.Pair(*pA, *pB);
    world.Pair(*pC, *pA);
    // The stranger is linked to B alone, two steps from A. The stamp goes to direct partners and
    // is not passed on, so this body keeps its 0.
    world.Pair(*pB, *pStranger);
    pA->StampPairedObjects(7);
    EXPECT_EQ(7, pA->m_nQueryStamp);
    EXPECT_EQ(7, pB->m_nQueryStamp);
    EXPECT_EQ(7, pC->m_nQueryStamp);
    EXPECT_EQ(0, pStranger->m_nQueryStamp);
}

TEST(DynamicObjectPairs, NoPairIsMadeWithoutAManagerOrWhenThePairPoolIsEmpty)
{
    KQTest::Held<DynamicObject> a(DynamicObject::CreateNew());
    KQTest::Held<DynamicObject> b(DynamicObject::CreateNew());
    // Pairs come from the manager of the world a body is in. With no world a request for a new one
    // yields null, so callers must expect null even when they ask for it to be made.
    EXPECT_EQ(nullptr, a->CreatePair(*b));      // in no world
    EXPECT_EQ(nullptr, a->GetPair(*b, true));
    a->ReleaseAllPairs();
    a->FreeRestingPairCollisions();
    EXPECT_EQ(0, a->m_nNumPairs);

    KQTest::PairLimits limits;
    // Two pairs use up the pool, and the third request, between B and C, has to fail.
    limits.nMaxNumObjectPairs = 2;
    PairWorld world(limits);
    DynamicObject* pA = world.AddBody();
    DynamicObject* pB = world.AddBody();
    DynamicObject* pC = world.AddBody();
    ASSERT_NE(nullptr, world.Pair(*pA, *pB));
    ASSERT_NE(nullptr, world.Pair(*pA, *pC));
    EXPECT_EQ(nullptr, pB->CreatePair(*pC));
    EXPECT_EQ(nullptr, pB->GetPair(*pC, true));
    // Both counts are still 1, from the pairs with A. A failed request leaves neither a node nor a
    // raised count on either body.
    EXPECT_EQ(1, pB->m_nNumPairs);
    EXPECT_EQ(1, pC->m_nNumPairs);
    EXPECT_TRUE(world.CheckManager());
}

// Each partner loses its node and one from its count; the contacts go back to the pool.
TEST(DynamicObjectPairs, ReleaseAllPairsGivesBackEveryPairWhereverItIs)
{
    PairWorld world;
    DynamicObject* pA = world.AddBody();
    DynamicObject* pB = world.AddBody();
    DynamicObject* pC = world.AddBody();
    DynamicObject* pD = world.AddBody();
    world.AddContact(*world.Pair(*pA, *pB), KQ::Vec3(), KQ::Vec3(0, 1, 0), 2);
    world.AddContact(*world.Pair(*pC, *pA));
    // Ending the search moves the pairs made so far out of the pending state and into a group. The
    // pair made after it stays pending, so the release has to take pairs out of both places.
    world.EndFinding();                  // two pairs in a group
    world.Pair(*pD, *pA);                       // one pending
    // This pair does not involve A and must survive, which is why B and C end with a count of 1
    // and D with 0.
    world.Pair(*pB, *pC);
    ASSERT_EQ(3, pA->m_nNumPairs);
    pA->ReleaseAllPairs();
    EXPECT_EQ(0, pA->m_nNumPairs);
    EXPECT_EQ(nullptr, pA->m_pPairList);
    EXPECT_EQ(1, pB->m_nNumPairs);
    EXPECT_EQ(1, pC->m_nNumPairs);
    EXPECT_EQ(0, pD->m_nNumPairs);
    EXPECT_EQ(0, world.m_mgr.m_nNumCollisionsInUse);
    EXPECT_TRUE(world.CheckManager());
}

TEST(DynamicObjectPairs, FreeRestingPairCollisionsFreesOnlyPairsOfTwoRestingBodies)
{
    PairWorld world;
    DynamicObject* pA = world.AddBody();
    DynamicObject* pRequested = world.AddBody();
    DynamicObject* pCandidate = world.AddBody();
    DynamicObject* pAwake = world.AddBody();
    // Either flag makes a body count as resting. A and the first partner have only the request,
    // the second partner keeps the candidate flag that a new body starts with, and the last one
    // loses it and counts as awake.
    pA->m_nFlags |= DynamicObject::DYNAMIC_OBJECT_FLAG_REST_REQUESTED;
    pA->m_nFlags &= ~DynamicObject::DYNAMIC_OBJECT_FLAG_REST_CANDIDATE;
    pRequested->m_nFlags = (pRequested->m_nFlags & ~DynamicObject::DYNAMIC_OBJECT_FLAG_REST_CANDIDATE) |
                           DynamicObject::DYNAMIC_OBJECT_FLAG_REST_REQUESTED;
    pAwake->m_nFlags &= ~DynamicObject::DYNAMIC_OBJECT_FLAG_REST_CANDIDATE;
    DynamicObjectPair* pWithRequested = world.Pair(*pA, *pRequested);
    // This pair is made from the partner's side, so A is its B body and the check for rest has to
    // look at the right one of the two.
    DynamicObjectPair* pWithCandidate = world.Pair(*pCandidate, *pA);
    DynamicObjectPair* pWithAwake = world.Pair(*pA, *pAwake);
    for (DynamicObjectPair* pPair : { pWithRequested, pWithCandidate, pWithAwake })
        world.AddContact(*pPair, KQ::Vec3(), KQ::Vec3(0, 1, 0), 1);
    pA->FreeRestingPairCollisions();
    EXPECT_EQ(nullptr, pWithRequested->m_pCollisionList);
    EXPECT_EQ(nullptr, pWithCandidate->m_pCollisionList);
    EXPECT_NE(nullptr, pWithAwake->m_pCollisionList);
    // The records still in use belong to the pair with the awake body, as the other two lists are
    // empty. Its contacts are needed because that body can still move.
    EXPECT_EQ(2, world.m_mgr.m_nNumCollisionsInUse);
    EXPECT_EQ(3, pA->m_nNumPairs);              // the pairs stay
    EXPECT_TRUE(world.CheckManager());
}

TEST(DynamicObjectPairs, OnPairReleasedCountsOneDownAndMovementChangesLeavePairsAlone)
{
    PairWorld world;
    DynamicObject* pA = world.AddBody();
    DynamicObject* pB = world.AddBody();
    DynamicObjectPair* pPair = world.Pair(*pA, *pB);
    // A change between moving and resting keeps the pair and its counts as they are.
    pA->UpdatePairsForMovementStatusChange();
    EXPECT_EQ(1, pA->m_nNumPairs);
    EXPECT_EQ(pPair, pA->GetPair(*pB, false));
    // The release goes through the manager and not through a body, and still both bodies lose
    // their node and one from their count.
    world.m_mgr.ReleasePair(*pPair);
    EXPECT_EQ(0, pA->m_nNumPairs);
    EXPECT_EQ(0, pB->m_nNumPairs);
    EXPECT_EQ(nullptr, pA->GetPair(*pB, false));
    EXPECT_TRUE(world.CheckManager());
}
} // namespace

// Which joint operations invalidate whose pairs: AddJoint only the owner's, a set-up both bodies', RemoveJoint
// through its owner both bodies' and through another body nobody's.
TEST(DynamicObjectPairs, JointOperationsInvalidateThePairsOfTheBodiesTheyChange)
{
    struct Case
    {
        const char* pName;
        bool bOwnerPair;                // the pair of A with its third body is invalidated
        bool bPartnerPair;              // the pair of B with its third body is invalidated
    };
    // The order of the rows matters: the loop below picks the operation by the row's index.
    const Case k_cases[] = {
        { "AddJoint", true, false },
        { "set-up", true, true },
        { "RemoveJoint through the owner", true, true },
        { "RemoveJoint through another body", false, false },
    };
    for (int c = 0; c < 4; ++c)
    {
        SCOPED_TRACE(k_cases[c].pName);
        PairWorld world;
        DynamicObject* pA = world.AddBody();
        DynamicObject* pB = world.AddBody(true, KQ::Vec3(3, 0, 0));
        DynamicObject* pOther = world.AddBody(true, KQ::Vec3(0, 3, 0));
        // Each body gets a pair with the same third body, so the marks show separately whose pairs
        // an operation reached.
        DynamicObjectPair* pAOther = world.Pair(*pA, *pOther);
        DynamicObjectPair* pBOther = world.Pair(*pB, *pOther);
        KQ::PhysicsJoint* pJoint = pA->AddJoint(pB);
        ASSERT_NE(nullptr, pJoint);
        // AddJoint runs in all four cases and has already marked the owner's pair. The marks are
        // wiped for the later operations, so that what is read at the end comes from them; the
        // first case keeps the marks, as they are its result.
        if (c > 0)
        {
            pAOther->m_nFlags &= ~k_nInvalidated;
            pBOther->m_nFlags &= ~k_nInvalidated;
        }
        if (c == 1)
            pJoint->InitialiseBallAndSocket(KQ::Vec3(1.5f, 0, 0), KQ::Vec3(1, 0, 0), 0.0f);
        else if (c == 2)
            pA->RemoveJoint(pJoint);
        else if (c == 3)
            pB->RemoveJoint(pJoint);
        EXPECT_EQ(k_cases[c].bOwnerPair, (pAOther->m_nFlags & k_nInvalidated) != 0);
        EXPECT_EQ(k_cases[c].bPartnerPair, (pBOther->m_nFlags & k_nInvalidated) != 0);
    }
}
