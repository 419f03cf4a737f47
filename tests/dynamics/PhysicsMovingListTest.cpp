// The moving list: entry and exit with their callbacks, the victims a forced entry puts at rest in a full pool,
// entry during a collision pass, and the wake-up of a box.
#include "kq/dynamics/Physics.h"
#include "kq/dynamics/CollisionGroup.h"
#include "kq/dynamics/CollisionGroupMgr.h"
#include "kq/dynamics/DynamicObject.h"
#include "kq/dynamics/DynamicObjectPair.h"
#include "kq/dynamics/Globals.h"
#include "dynamics/TestWorld.h"
#include "support/Near.h"
#include <gtest/gtest.h>

namespace
{
using KQ::DynamicObject;
using KQ::Physics;
using KQ::Vec3;
using KQTest::CallbackLog;
using KQTest::TestWorld;

typedef std::vector<CallbackLog::Event> Events;
constexpr unsigned int k_nCandidate = DynamicObject::DYNAMIC_OBJECT_FLAG_REST_CANDIDATE;

// A pool of three nodes, full with three moving bodies far apart, and a resting body that wants to enter.
class FullPool : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(nullptr, m_world.Get());
        m_world->SetMaxNumMovingObjects(3);
        m_world->SetupSimulation();
        for (int i = 0; i < 3; ++i)
            m_pMoving[i] = m_world.AddSphere(Vec3(10.0f * i, 0, 0), true);
        m_pEntering = m_world.AddSphere(Vec3(0, 20, 0), false);
        m_log.Install(*m_world);
    }

    CallbackLog m_log;
    TestWorld m_world;
    DynamicObject* m_pMoving[3] = {};
    DynamicObject* m_pEntering = nullptr;
};

// Candidates with impulse sums 3 and 5: the second rests (its callback), then the body enters (its callback).
TEST_F(FullPool, AForcedEntryPutsTheCandidateWithTheLargestImpulseSumAtRest)
{
    m_pMoving[0]->m_nFlags |= k_nCandidate;
    m_pMoving[0]->m_fImpulseSum = 3.0f;
    m_pMoving[2]->m_nFlags |= k_nCandidate;
    m_pMoving[2]->m_fImpulseSum = 5.0f;
    m_pMoving[1]->m_fImpulseSum = 50.0f;       // not a candidate
    m_pEntering->SetToMoving(1);
    EXPECT_EQ((Events{ { 'r', m_pMoving[2] }, { 'm', m_pEntering } }), m_log.m_events);
    EXPECT_EQ((std::vector<DynamicObject*>{ m_pMoving[0], m_pMoving[1], m_pEntering }),
              KQTest::MovingBodies(*m_world));
    // Equal sums: the first in list order.
    m_log.m_events.clear();
    m_pMoving[1]->m_nFlags |= k_nCandidate;
    m_pMoving[1]->m_fImpulseSum = 3.0f;
    m_pMoving[2]->SetToMoving(1);
    EXPECT_EQ((Events{ { 'r', m_pMoving[0] }, { 'm', m_pMoving[2] } }), m_log.m_events);
}

// Without candidates: the body with contacts that moves least; a slower body without contacts is never chosen.
TEST_F(FullPool, WithoutCandidatesTheBodyWithContactsThatMovesLeastIsTheVictim)
{
    ASSERT_NE(nullptr, m_world.Touch(*m_pMoving[1], *m_pMoving[2]));
    m_pMoving[0]->m_v3LinearVelocity = Vec3();                 // no contacts: never a victim
    m_pMoving[1]->m_v3LinearVelocity = Vec3(0, 0, 2);          // 4
    m_pMoving[1]->m_v3AngularVelocity = Vec3(1, 0, 0);         // + 1
    m_pMoving[2]->m_v3AngularVelocity = Vec3(0, 2, 1);         // 5: equal, later in the list
    m_pEntering->SetToMoving(1);
    EXPECT_EQ((Events{ { 'r', m_pMoving[1] }, { 'm', m_pEntering } }), m_log.m_events);
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(), m_pMoving[1]->m_v3LinearVelocity, 0.0f));
}

TEST_F(FullPool, WithoutAVictimOrWithoutForceTheEntryChangesNothing)
{
    m_pEntering->SetToMoving(1);
    m_pMoving[0]->m_nFlags |= k_nCandidate;
    m_pEntering->SetToMoving(0);
    EXPECT_TRUE(m_log.m_events.empty());
    EXPECT_EQ(nullptr, m_pEntering->m_pMovingListNode);
    EXPECT_EQ(3u, KQTest::MovingBodies(*m_world).size());
    // Movement-disabled bodies never enter.
    m_pEntering->SetMovementDisabled(true);
    m_world->AddDynamicObjectToMovingList(m_pEntering, 1);
    EXPECT_EQ(nullptr, m_pEntering->m_pMovingListNode);
}

// ---- Entry and exit ------------------------------------------------------------------------------------------------

class MovingListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(nullptr, m_world.Get());
        m_log.Install(*m_world);
    }

    CallbackLog m_log;
    TestWorld m_world;
};

TEST_F(MovingListTest, AnEntryHoldsANodeAtTheTailAndClearsTheRestState)
{
    DynamicObject* pFirst = m_world.AddSphere(Vec3(0, 0, 0), true);
    DynamicObject* pBody = m_world.AddSphere(Vec3(5, 0, 0), false);
    pBody->m_nFlags |=
        DynamicObject::DYNAMIC_OBJECT_FLAG_REST_REQUESTED | DynamicObject::DYNAMIC_OBJECT_FLAG_LAYER_FROZEN;
    pBody->m_fRestTimer = 0.4f;
    m_log.m_events.clear();
    m_world->SetDynamicObjectIsMoving(pBody, 0);
    ASSERT_NE(nullptr, pBody->m_pMovingListNode);
    EXPECT_EQ(pBody, pBody->m_pMovingListNode->m_data);
    EXPECT_EQ((std::vector<DynamicObject*>{ pFirst, pBody }), KQTest::MovingBodies(*m_world));
    EXPECT_EQ(m_world->m_movingList.m_pTail, pBody->m_pMovingListNode);
    EXPECT_EQ(DynamicObject::DYNAMIC_OBJECT_FLAG_IN_MOVING_LIST,
              pBody->m_nFlags & (DynamicObject::DYNAMIC_OBJECT_FLAG_IN_MOVING_LIST |
                                 DynamicObject::DYNAMIC_OBJECT_FLAG_REST_REQUESTED | k_nCandidate |
                                 DynamicObject::DYNAMIC_OBJECT_FLAG_LAYER_FROZEN));
    EXPECT_EQ(0.0f, pBody->m_fRestTimer);
    EXPECT_EQ((Events{ { 'm', pBody } }), m_log.m_events);
    // A body holding a node only restarts its rest timer.
    pBody->m_fRestTimer = 0.3f;
    pBody->m_nFlags |= k_nCandidate;
    pBody->SetToMoving(1);
    EXPECT_EQ(0.0f, pBody->m_fRestTimer);
    EXPECT_FALSE(pBody->m_nFlags & k_nCandidate);
    EXPECT_EQ(1u, m_log.m_events.size());
}

TEST_F(MovingListTest, AnExitZeroesTheMotionAndGivesTheNodeToTheNextEntry)
{
    DynamicObject* pBody = m_world.AddSphere(Vec3(0, 0, 0), true);
    DynamicObject* pOther = m_world.AddSphere(Vec3(5, 0, 0), false);
    DynamicObject* pLast = m_world.AddSphere(Vec3(-5, 0, 0), true);
    KQ::Physics::MovingListNode* pNode = pBody->m_pMovingListNode;
    pBody->m_v3LinearVelocity = Vec3(1, 2, 3);
    pBody->m_v3AngularVelocity = Vec3(0, 1, 0);
    pBody->m_nextFrame.m_v3Translation = Vec3(0, 1, 0);
    pBody->m_fMovement = 7.0f;
    pBody->SetCenterOffset(Vec3(0.5f, 0, 0));
    m_log.m_events.clear();
    pBody->SetToResting();
    EXPECT_EQ(nullptr, pBody->m_pMovingListNode);
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(), pBody->m_v3LinearVelocity, 0.0f));
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(), pBody->m_v3AngularVelocity, 0.0f));
    EXPECT_TRUE(KQTest::FrameNear(pBody->m_frame, pBody->m_nextFrame, 0.0f));
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(0.5f, 0, 0), pBody->m_v3NextCenterOfMass, 0.0f));
    EXPECT_EQ(7.0f, pBody->m_fMovement);
    EXPECT_EQ(DynamicObject::DYNAMIC_OBJECT_FLAG_REST_REQUESTED | k_nCandidate,
              pBody->m_nFlags & (DynamicObject::DYNAMIC_OBJECT_FLAG_IN_MOVING_LIST |
                                 DynamicObject::DYNAMIC_OBJECT_FLAG_REST_REQUESTED | k_nCandidate));
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(0, 0, 0), pBody->m_worldAABB.m_v3Centre, 1.0e-6f));
    EXPECT_EQ((std::vector<DynamicObject*>{ pLast }), KQTest::MovingBodies(*m_world));
    EXPECT_EQ((Events{ { 'r', pBody } }), m_log.m_events);
    pBody->SetToResting();              // already at rest: nothing
    EXPECT_EQ(1u, m_log.m_events.size());
    pOther->SetToMoving(0);
    EXPECT_EQ(pNode, pOther->m_pMovingListNode);
    EXPECT_EQ(m_world->m_movingList.m_pTail, pNode);
}

// Removing the tail keeps the tail right; a body outside this world is refused by every entry.
TEST_F(MovingListTest, TheListStaysConsistentThroughExitsAnywhereInIt)
{
    DynamicObject* pBodies[4];
    for (int i = 0; i < 4; ++i)
        pBodies[i] = m_world.AddSphere(Vec3(3.0f * i, 0, 0), true);
    pBodies[3]->SetToResting();
    EXPECT_EQ(pBodies[2]->m_pMovingListNode, m_world->m_movingList.m_pTail);
    pBodies[0]->SetToResting();
    EXPECT_EQ(pBodies[1]->m_pMovingListNode, m_world->m_movingList.m_pHead);
    pBodies[3]->SetToMoving(0);
    pBodies[0]->SetToMoving(0);
    EXPECT_EQ((std::vector<DynamicObject*>{ pBodies[1], pBodies[2], pBodies[3], pBodies[0] }),
              KQTest::MovingBodies(*m_world));
    pBodies[1]->SetToResting();
    pBodies[2]->SetToResting();
    pBodies[3]->SetToResting();
    pBodies[0]->SetToResting();
    EXPECT_EQ(nullptr, m_world->m_movingList.m_pHead);
    EXPECT_EQ(nullptr, m_world->m_movingList.m_pTail);
    DynamicObject* pOutside = m_world.NewSphere(Vec3());
    pOutside->SetToMoving(1);
    m_world->AddDynamicObjectToMovingList(pOutside, 1);
    EXPECT_EQ(nullptr, pOutside->m_pMovingListNode);
}

// During a collision pass an entering body's grouped pairs are tested again; outside the passes they stay put.
TEST_F(MovingListTest, AnEntryDuringACollisionPassRequeuesItsGroupedPairs)
{
    KQ::CollisionGroupMgr& mgr = *m_world->m_pCollisionGroupMgr;
    for (int pass : { -1, 0 })
    {
        SCOPED_TRACE(pass);
        DynamicObject* pA = m_world.AddSphere(Vec3(20.0f * pass, 0, 0), true);
        DynamicObject* pB = m_world.AddSphere(Vec3(20.0f * pass, 0.9f, 0), true);
        KQ::DynamicObjectPair* pPair = m_world.Touch(*pA, *pB);
        ASSERT_NE(nullptr, pPair);
        ASSERT_EQ(pPair, mgr.PopPendingPair());
        mgr.BuildGroups();
        ASSERT_NE(nullptr, pPair->m_pCollisionGroup);
        pA->SetToResting();
        m_world->m_pGlobals->m_nPass = pass;
        pA->SetToMoving(1);
        m_world->m_pGlobals->m_nPass = -1;
        EXPECT_EQ(pass < 0, pPair->m_pCollisionGroup != nullptr);
        EXPECT_EQ(pass >= 0, (pPair->m_nFlags & KQ::DynamicObjectPair::DYNAMIC_OBJECT_PAIR_FLAG_PENDING) != 0);
        mgr.Clear(false);
    }
}

// ---- Wake-up --------------------------------------------------------------------------------------------------------

// Every resting body the index reports is woken, by a forced entry; moving ones are left, far ones not reported.
TEST_F(MovingListTest, AWakeUpEntersEveryRestingBodyTheIndexReports)
{
    DynamicObject* pNear = m_world.AddSphere(Vec3(1, 0, 0), false);
    DynamicObject* pMoving = m_world.AddSphere(Vec3(-1, 0, 0), true);
    DynamicObject* pFar = m_world.AddSphere(Vec3(60, 60, 60), false);
    m_log.m_events.clear();
    m_world->WakeUpAllIntersectingObjects(KQ::AABB(Vec3(), Vec3(2, 2, 2)));
    EXPECT_NE(nullptr, pNear->m_pMovingListNode);
    EXPECT_EQ(nullptr, pFar->m_pMovingListNode);
    EXPECT_EQ((Events{ { 'm', pNear } }), m_log.m_events);
    EXPECT_EQ(2, pNear->m_nRefCount);           // the list's reference given back
    EXPECT_EQ(2, pMoving->m_nRefCount);
    // Not during a collision pass, not for a box that is not a number.
    pNear->SetToResting();
    m_world->m_pGlobals->m_nPass = 1;
    m_world->WakeUpAllIntersectingObjects(KQ::AABB(Vec3(), Vec3(2, 2, 2)));
    m_world->m_pGlobals->m_nPass = -1;
    m_world->WakeUpAllIntersectingObjects(KQ::AABB(Vec3(NAN, 0, 0), Vec3(2, 2, 2)));
    EXPECT_EQ(nullptr, pNear->m_pMovingListNode);
}

// A moving callback of the wake-up removes a body the wake-up has yet to reach: the removal waits for the wake-up,
// and the body it woke meanwhile leaves without keeping a node.
TEST_F(MovingListTest, AWakeUpsCallbackMayRemoveABodyStillOnItsList)
{
    DynamicObject* pFirst = m_world.AddSphere(Vec3(1, 0, 0), false);
    DynamicObject* pSecond = m_world.AddSphere(Vec3(-1, 0, 0), false);
    DynamicObject* pRemoved = nullptr;
    m_log.m_action = [&](char kind, DynamicObject* pBody) {
        if (kind == 'm' && !pRemoved)
        {
            pRemoved = pBody == pFirst ? pSecond : pFirst;
            m_world->RemoveDynamicObject(pRemoved);
        }
    };
    m_world->WakeUpAllIntersectingObjects(KQ::AABB(Vec3(), Vec3(3, 3, 3)));
    m_log.m_action = nullptr;
    ASSERT_NE(nullptr, pRemoved);
    DynamicObject* pKept = pRemoved == pFirst ? pSecond : pFirst;
    EXPECT_EQ(0, pRemoved->m_bInWorld);
    EXPECT_EQ(1, pRemoved->m_nRefCount);
    EXPECT_EQ(nullptr, pRemoved->m_pMovingListNode);
    EXPECT_EQ(std::vector<DynamicObject*>{ pKept }, KQTest::MovingBodies(*m_world));
    EXPECT_EQ((Events{ { 'm', pKept }, { 'm', pRemoved }, { 'r', pRemoved } }), m_log.m_events);
}

// A wake-up or box query from a wake-up's own callback would rethread its list: it does nothing.
TEST_F(MovingListTest, AWakeUpNestedInAWakeUpDoesNothing)
{
    DynamicObject* pFirst = m_world.AddSphere(Vec3(1, 0, 0), false);
    DynamicObject* pOther = m_world.AddSphere(Vec3(40, 0, 0), false);
    int reported = 0;
    m_log.m_action = [&](char kind, DynamicObject*) {
        if (kind != 'm')
            return;
        m_world->WakeUpAllIntersectingObjects(KQ::AABB(Vec3(40, 0, 0), Vec3(2, 2, 2)));
        m_world->ForAllIntersectingObjects(KQ::AABB(Vec3(40, 0, 0), Vec3(2, 2, 2)),
                                           [](DynamicObject&, void* pCount) {
                                               ++*static_cast<int*>(pCount);
                                               return true;
                                           },
                                           &reported);
    };
    m_world->WakeUpAllIntersectingObjects(KQ::AABB(Vec3(), Vec3(2, 2, 2)));
    m_log.m_action = nullptr;
    EXPECT_NE(nullptr, pFirst->m_pMovingListNode);
    EXPECT_EQ(nullptr, pOther->m_pMovingListNode);
    EXPECT_EQ(0, reported);
    m_world->WakeUpAllIntersectingObjects(KQ::AABB(Vec3(40, 0, 0), Vec3(2, 2, 2)));
    EXPECT_NE(nullptr, pOther->m_pMovingListNode);
}
} // namespace
