// The start of a step: dissolving last step's groups, carrying movement across their pairs, and keeping or giving
// back each pair, with the kept contacts reset and regrouped before any pair test.
#include "kq/dynamics/CollisionGroupMgr.h"
#include "dynamics/PairWorld.h"
#include <gtest/gtest.h>

namespace
{
using KQ::Collision;
using KQ::CollisionGroup;
using KQ::DynamicObject;
using KQ::DynamicObjectPair;
using KQ::Vec3;
using KQTest::PairWorld;

constexpr unsigned int k_nRestCandidate = DynamicObject::DYNAMIC_OBJECT_FLAG_REST_CANDIDATE;
constexpr unsigned int k_nPending = DynamicObjectPair::DYNAMIC_OBJECT_PAIR_FLAG_PENDING;

enum Fate
{
    RELEASED,
    REGROUPED,
    PENDING_WITH_CONTACTS,
    PENDING_WITHOUT_CONTACTS
};

struct KeepCase
{
    const char* pName;
    bool bMovingA, bMovingB;
    bool bCandidateA, bCandidateB;
    bool bInvalidated, bGhostB, bContacts, bOnlyDiscarded;
    Fate fate;
};
const KeepCase k_keepCases[] = {
    { "both still, A moving: kept", true, false, true, true, false, false, true, false, REGROUPED },
    { "both still, both moving: kept", true, true, true, true, false, false, true, false, REGROUPED },
    { "neither holds a node", false, false, true, true, false, false, true, false, RELEASED },
    { "A not a rest candidate", true, true, false, true, false, false, true, false, RELEASED },
    { "B not a rest candidate", true, false, true, false, false, false, true, false, RELEASED },
    { "invalidated", true, true, true, true, true, false, true, false, RELEASED },
    { "still with a ghost: pending with its contacts", true, false, true, true, false, true, true, false,
      PENDING_WITH_CONTACTS },
    { "still without contacts: tested again", true, true, true, true, false, false, false, false,
      PENDING_WITHOUT_CONTACTS },
    { "still with only discarded contacts", true, true, true, true, false, false, true, true, RELEASED },
};

// The pair was tested last step (it sits in the processed list, grouped or not); Clear(true) decides its fate.
TEST(CollisionGroupClear, KeepsExactlyThePairsOfStillBodies)
{
    for (const KeepCase& c : k_keepCases)
    {
        SCOPED_TRACE(c.pName);
        PairWorld world;
        DynamicObject* pA = world.AddBody(c.bMovingA);
        DynamicObject* pB = world.AddBody(c.bMovingB);
        if (c.bGhostB)
            pB->m_nFlags |= DynamicObject::DYNAMIC_OBJECT_FLAG_GHOST;
        DynamicObjectPair* pPair = world.Pair(*pA, *pB);
        if (c.bContacts)
            world.AddContact(*pPair, Vec3(), Vec3(0, 1, 0), 1, c.bOnlyDiscarded ? KQ::COLLISION_FLAG_DISCARD : 0u);
        world.EndFinding();
        if (!c.bCandidateA)
            pA->m_nFlags &= ~k_nRestCandidate;
        if (!c.bCandidateB)
            pB->m_nFlags &= ~k_nRestCandidate;
        if (c.bInvalidated)
            pA->InvalidateCollisions();
        world.m_mgr.Clear(true);

        const bool bReleased = c.fate == RELEASED;
        EXPECT_EQ(bReleased ? 0 : 1, pA->m_nNumPairs);
        EXPECT_EQ(bReleased ? 0 : 1, pB->m_nNumPairs);
        if (!bReleased)
        {
            EXPECT_EQ(c.fate == REGROUPED, pPair->m_pCollisionGroup != nullptr);
            EXPECT_EQ(c.fate != REGROUPED, (pPair->m_nFlags & k_nPending) != 0);
            EXPECT_EQ(c.fate != PENDING_WITHOUT_CONTACTS, pPair->m_pCollisionList != nullptr);
        }
        EXPECT_TRUE(world.Processed().empty());
        EXPECT_TRUE(world.CheckManager());
    }
}

// Regrouping starts the kept contacts afresh: no impulse, no cached responses, no rigid friction or solver marks,
// and still sticking; points chained behind a contact keep their values; discarded contacts are gone. The group
// counts contacts, not points, until the next build.
TEST(CollisionGroupClear, RegroupingResetsTheFirstPointsAndFreesDiscardedContacts)
{
    PairWorld world;
    DynamicObject* pA = world.AddBody();
    DynamicObject* pB = world.AddBody(false);
    DynamicObjectPair* pPair = world.Pair(*pA, *pB);
    Collision* pKept = world.AddContact(*pPair, Vec3(), Vec3(0, 1, 0), 2);
    Collision* pSecond = world.AddContact(*pPair);
    world.AddContact(*pPair, Vec3(), Vec3(0, 1, 0), 3, KQ::COLLISION_FLAG_DISCARD);
    world.EndFinding();
    for (Collision* pPoint = pKept; pPoint; pPoint = pPoint->pNext)
    {
        pPoint->fImpulse = 4.0f;
        pPoint->fAngularResponseA[2] = 1.0f;
        pPoint->fNormalResponseA = 2.0f;
        pPoint->fAngularResponseB[0] = 3.0f;
        pPoint->fNormalResponseB = 5.0f;
        pPoint->nFlags |= KQ::COLLISION_FLAG_RIGID_FRICTION | 0x200u | 0x400u | KQ::COLLISION_FLAG_STICKING;
    }
    world.m_mgr.Clear(true);

    ASSERT_NE(nullptr, pPair->m_pCollisionGroup);
    EXPECT_EQ((std::vector<Collision*>{ pSecond, pKept }), PairWorld::Contacts(*pPair));
    EXPECT_EQ(0.0f, pKept->fImpulse);
    EXPECT_EQ(0.0f, pKept->fAngularResponseA[2]);
    EXPECT_EQ(0.0f, pKept->fNormalResponseA);
    EXPECT_EQ(0.0f, pKept->fAngularResponseB[0]);
    EXPECT_EQ(0.0f, pKept->fNormalResponseB);
    EXPECT_EQ(0u, pKept->nFlags & (KQ::COLLISION_FLAG_RIGID_FRICTION | 0x200u | 0x400u));
    EXPECT_TRUE(pKept->nFlags & KQ::COLLISION_FLAG_STICKING);
    EXPECT_EQ(4.0f, pKept->pNext->fImpulse);
    EXPECT_TRUE(pKept->pNext->nFlags & KQ::COLLISION_FLAG_RIGID_FRICTION);
    EXPECT_EQ(2, pPair->m_pCollisionGroup->m_nNumCollisions);     // two contacts, four points
    EXPECT_EQ(4, world.m_mgr.m_nNumCollisionsInUse);
    EXPECT_TRUE(world.CheckManager());
}

// Dissolving queues every pair; one with contacts between non-ghosts carries movement to each side that can move.
struct PropagationCase
{
    const char* pName;
    bool bContacts, bGhostB, bDisabledB;
    bool bReachesB, bReachesA;
};
const PropagationCase k_propagationCases[] = {
    { "both ways", true, false, false, true, true },
    { "not to a movement-disabled body", true, false, true, false, true },
    { "not across a ghost", true, true, false, false, false },
    { "not without contacts", false, false, false, false, false },
};

// Two bodies grouped by one pair, then changed as the row says.
DynamicObjectPair* GroupedPair(PairWorld& world, const PropagationCase& c)
{
    DynamicObject* pA = world.AddBody();
    DynamicObject* pB = world.AddBody();
    DynamicObjectPair* pPair = world.Pair(*pA, *pB);
    world.AddContact(*pPair);
    world.EndFinding();
    EXPECT_NE(nullptr, pPair->m_pCollisionGroup);
    if (!c.bContacts)
        world.m_mgr.FreePairCollisions(*pPair);
    if (c.bGhostB)
        pB->m_nFlags |= DynamicObject::DYNAMIC_OBJECT_FLAG_GHOST;
    if (c.bDisabledB)
        pB->m_nFlags |= DynamicObject::DYNAMIC_OBJECT_FLAG_MOVEMENT_DISABLED;
    return pPair;
}

TEST(CollisionGroupClear, DissolvingAGroupCarriesMovementAndQueuesEveryPair)
{
    for (const PropagationCase& c : k_propagationCases)
    {
        SCOPED_TRACE(c.pName);
        PairWorld world;
        const DynamicObjectPair* pPair = GroupedPair(world, c);
        DynamicObject* pA = pPair->m_pObjectA;
        DynamicObject* pB = pPair->m_pObjectB;
        pA->m_fMovement = 100.0f;
        pB->m_fMovement = 0.0f;
        world.m_mgr.Clear(false);               // without keep the queued pairs go back afterwards
        EXPECT_EQ(c.bReachesB, pB->m_fMovement > 0.0f);
        EXPECT_EQ(100.0f, pA->m_fMovement);     // the smaller never lowers the larger
        EXPECT_TRUE(world.Groups().empty());
        EXPECT_EQ(0, pA->m_nNumPairs);
        EXPECT_EQ(1, pA->m_nRefCount);
        EXPECT_EQ(nullptr, pB->m_pCollisionGroup);
        EXPECT_TRUE(world.CheckManager());

        // From B to A, the pair kept.
        PairWorld kept;
        const DynamicObjectPair* pKept = GroupedPair(kept, c);
        pKept->m_pObjectB->m_fMovement = 100.0f;
        pKept->m_pObjectA->m_fMovement = 0.0f;
        kept.m_mgr.Clear(true);
        EXPECT_EQ(c.bReachesA, pKept->m_pObjectA->m_fMovement > 0.0f);
        EXPECT_EQ(1, pKept->m_pObjectA->m_nNumPairs);
        EXPECT_TRUE(kept.CheckManager());
    }
}

// Pairs still pending when the step starts (made since the last pass) are not lost: they wait in the processed list
// for the next build, not pending, and Finalise gives them back.
TEST(CollisionGroupClear, APairPendingAtTheStartOfAStepMovesToTheProcessedList)
{
    PairWorld world;
    DynamicObject* pA = world.AddBody();
    DynamicObjectPair* pTested = world.Pair(*pA, *world.AddBody());
    world.AddContact(*pTested);
    world.EndFinding();
    DynamicObjectPair* pLate = world.Pair(*pA, *world.AddBody());
    world.AddContact(*pLate);
    world.m_mgr.Clear(true);
    EXPECT_EQ((std::vector<DynamicObjectPair*>{ pLate }), world.Processed());
    EXPECT_FALSE(pLate->m_nFlags & k_nPending);
    EXPECT_NE(nullptr, pTested->m_pCollisionGroup);
    EXPECT_TRUE(world.CheckManager());
    world.m_mgr.BuildGroups();
    EXPECT_EQ(pTested->m_pCollisionGroup, pLate->m_pCollisionGroup);
    EXPECT_TRUE(world.CheckManager());
}

// A resting ghost stays pending with its contacts, reported by the step and never solved: it is in no group after
// Clear(true), and the next build leaves it out as well.
TEST(CollisionGroupClear, AStillGhostPairIsNeverRegrouped)
{
    PairWorld world;
    DynamicObject* pBody = world.AddBody();
    DynamicObject* pGhost = world.AddGhost();
    DynamicObjectPair* pPair = world.Pair(*pBody, *pGhost);
    Collision contact;
    world.m_mgr.AddCollisionToPair(*pPair, contact);       // as the world stores ghost contacts
    for (int step = 0; step < 3; ++step)
    {
        world.EndFinding();
        EXPECT_EQ(nullptr, pPair->m_pCollisionGroup);
        EXPECT_EQ((std::vector<DynamicObjectPair*>{ pPair }), world.Processed());
        world.m_mgr.Clear(true);
        EXPECT_EQ(nullptr, pPair->m_pCollisionGroup);
        EXPECT_TRUE(pPair->m_nFlags & k_nPending);
        EXPECT_EQ(1u, PairWorld::Contacts(*pPair).size());
        EXPECT_EQ(1, pBody->m_nRefCount);
        EXPECT_TRUE(world.CheckManager());
    }
}

// When RegroupPair finds no group (a refused merge, or no group or member node left), the pair stays pending with
// its contacts reset and BuildGroups tries again.
TEST(CollisionGroupClear, AKeptPairThatFindsNoGroupStaysPendingAndIsGroupedLater)
{
    KQTest::PairLimits limits;
    limits.nMaxNumCollisions = 8;
    PairWorld world(limits);
    std::vector<DynamicObjectPair*> pairs;
    for (int i = 0; i < 5; ++i)             // five separate pairs need ten member nodes
    {
        pairs.push_back(world.Pair(*world.AddBody(), *world.AddBody()));
        world.AddContact(*pairs.back());
    }
    world.EndFinding();
    ASSERT_EQ(4u, world.Groups().size());
    ASSERT_EQ(1u, world.Processed().size());
    for (DynamicObjectPair* pPair : pairs)
        pPair->m_pCollisionList->m_data.fImpulse = 1.0f;
    world.m_mgr.Clear(true);
    EXPECT_EQ(4u, world.Groups().size());
    ASSERT_EQ(1u, world.Pending().size());
    DynamicObjectPair* pWaiting = world.Pending()[0];
    EXPECT_EQ(0.0f, pWaiting->m_pCollisionList->m_data.fImpulse);
    EXPECT_TRUE(world.CheckManager());
    // Another pair's bodies come to rest; the waiting pair takes the group and nodes freed at the next start.
    DynamicObjectPair* pResting = &world.Groups()[0]->m_pPairList->m_data;
    world.SetMoving(*pResting->m_pObjectA, false);
    world.SetMoving(*pResting->m_pObjectB, false);
    world.EndFinding();
    world.m_mgr.Clear(true);
    EXPECT_NE(nullptr, pWaiting->m_pCollisionGroup);
    EXPECT_TRUE(world.CheckManager());
}
} // namespace
