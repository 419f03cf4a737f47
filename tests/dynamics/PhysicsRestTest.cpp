// The rest test of a collision group: support counts, the still and deep still tests on their thresholds, the
// rest timer, damping, the rest at once of a deep still body, and the rest of a whole group. Groups are built by the
// group manager from a pair of two moving bodies and contacts made here; thresholds are worked out from the test's
// formulas by hand in each case.
#include "kq/dynamics/Physics.h"
#include "kq/dynamics/CollisionGroup.h"
#include "kq/dynamics/CollisionGroupMgr.h"
#include "kq/dynamics/DynamicObject.h"
#include "kq/dynamics/DynamicObjectPair.h"
#include "dynamics/TestWorld.h"
#include "support/Near.h"
#include <gtest/gtest.h>
#include <cmath>

namespace
{
using KQ::Collision;
using KQ::DynamicObject;
using KQ::Physics;
using KQ::Vec3;
using KQTest::CallbackLog;
using KQTest::TestWorld;

constexpr unsigned int k_nCandidate = DynamicObject::DYNAMIC_OBJECT_FLAG_REST_CANDIDATE;
constexpr unsigned int k_nRequested = DynamicObject::DYNAMIC_OBJECT_FLAG_REST_REQUESTED;
constexpr float k_fDt = 0.1f;

// Gravity (0, -10, 0); A above B, both moving, with radius 1 and rest multiplier 1, so that with no supports the
// thresholds are T = 100·0.010391111·dt·60 and M = 1.
class RestTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(nullptr, m_world.Get());
        m_world->SetGravity(Vec3(0, -10, 0));
        m_pA = m_world.AddSphere(Vec3(0, 1, 0), true);
        m_pB = m_world.AddSphere(Vec3(0, 0, 0), true);
        for (DynamicObject* pBody : { m_pA, m_pB })
        {
            pBody->m_fRadius = 1.0f;
            pBody->m_fMovement = 1.0e9f;        // never rests at once unless a test says so
        }
        m_log.Install(*m_world);
    }

    // The group of A and B with one stored contact per normal, each with the flags.
    KQ::CollisionGroup& Group(std::initializer_list<Vec3> normals, unsigned int flags)
    {
        KQ::CollisionGroupMgr& mgr = *m_world->m_pCollisionGroupMgr;
        KQ::DynamicObjectPair* pPair = m_pA->CreatePair(*m_pB);
        EXPECT_EQ(pPair, mgr.PopPendingPair());
        for (const Vec3& normal : normals)
            m_world.AddContact(*pPair, normal, flags);
        mgr.BuildGroups();
        EXPECT_NE(nullptr, m_pA->m_pCollisionGroup);
        EXPECT_EQ(m_pA->m_pCollisionGroup, m_pB->m_pCollisionGroup);
        return *m_pA->m_pCollisionGroup;
    }

    static float BaseT() { return 100.0f * 0.010391111f * k_fDt * 60.0f; }

    CallbackLog m_log;
    TestWorld m_world;
    DynamicObject* m_pA = nullptr;
    DynamicObject* m_pB = nullptr;
};

// Sticky contacts support the body above (normal from B up to A); one leaning far from gravity supports both.
TEST_F(RestTest, StickyContactsCountSupportsForTheBodyAbove)
{
    struct SupportCase { const char* pName; Vec3 v3Normal; unsigned int nFlags; int nA; int nB; };
    const SupportCase cases[] =
    {
        { "sticking, A on B", Vec3(0, 1, 0), KQ::COLLISION_FLAG_STICKING, 1, 0 },
        { "rigid friction, B on A", Vec3(0, -1, 0), KQ::COLLISION_FLAG_RIGID_FRICTION, 0, 1 },
        { "side by side", Vec3(1, 0, 0), KQ::COLLISION_FLAG_STICKING, 1, 1 },
        { "not sticky", Vec3(0, 1, 0), 0, 0, 0 },
    };
    for (const SupportCase& c : cases)
    {
        SCOPED_TRACE(c.pName);
        m_pA->m_nFlags |= k_nCandidate;
        m_world->CheckRestConditions(k_fDt, Group({ c.v3Normal }, c.nFlags));
        EXPECT_EQ(c.nA, m_pA->m_nSupportCount);
        EXPECT_EQ(c.nB, m_pB->m_nSupportCount);
        m_world->m_pCollisionGroupMgr->Clear(false);
    }
    // Neither side a candidate: nothing is counted.
    m_pA->m_nFlags &= ~k_nCandidate;
    m_pB->m_nFlags &= ~k_nCandidate;
    m_world->CheckRestConditions(k_fDt, Group({ Vec3(0, 1, 0) }, KQ::COLLISION_FLAG_STICKING));
    EXPECT_EQ(0, m_pA->m_nSupportCount);
}

// The still test on its linear threshold 0.005·T, the angular one 0.002·M, and the accumulated movement: a body
// below them accumulates m·dt of rest time, one above restarts it and stops being a candidate.
TEST_F(RestTest, TheStillTestRunsOnStrictThresholds)
{
    const float T = BaseT();
    struct StillCase { const char* pName; Vec3 v3Linear; Vec3 v3Angular; Vec3 v3Accumulated; bool bStill; };
    const float justBelow = sqrtf(0.005f * T) * 0.999f;
    const float justAbove = sqrtf(0.005f * T) * 1.001f;
    const StillCase cases[] =
    {
        { "at rest", Vec3(), Vec3(), Vec3(), true },
        { "just below", Vec3(justBelow, 0, 0), Vec3(), Vec3(1, 0, 0), true },
        { "just above, moved", Vec3(0, justAbove, 0), Vec3(), Vec3(1, 0, 0), false },
        { "turning", Vec3(), Vec3(0, 0, sqrtf(0.002f) * 1.01f), Vec3(1, 0, 0), false },
        { "fast but not moving on average", Vec3(0, 0, justAbove), Vec3(), Vec3(), true },
    };
    for (const StillCase& c : cases)
    {
        SCOPED_TRACE(c.pName);
        KQ::CollisionGroup& group = Group({ Vec3(1, 0, 0) }, 0);
        m_pA->m_fRestTimer = 0.2f;
        m_pA->m_nFlags |= k_nCandidate;
        m_pA->m_nFlags |= DynamicObject::DYNAMIC_OBJECT_FLAG_ALL_DAMPING_DISABLED;
        m_pA->m_v3LinearVelocity = c.v3Linear;
        m_pA->m_v3AngularVelocity = c.v3Angular;
        // The accumulated movement is first filtered towards v·dt: set it so that it stays put.
        m_pA->m_v3AccumulatedMovement = c.v3Accumulated;
        m_pA->m_v3AccumulatedRotation = Vec3();
        m_world->CheckRestConditions(k_fDt, group);
        EXPECT_NEAR(c.bStill ? 0.3f : 0.0f, m_pA->m_fRestTimer, 1.0e-6f);
        EXPECT_FALSE(m_pA->m_nFlags & k_nCandidate);
        m_world->m_pCollisionGroupMgr->Clear(false);
    }
}

// Three supporting sticky contacts make the thresholds three times larger and the timer five times faster.
TEST_F(RestTest, ThreeSupportsTripleTheThresholdsAndQuintupleTheTimer)
{
    const float T = BaseT();
    const float speed = sqrtf(0.005f * T * 2.0f);       // above the plain threshold, below three times it
    for (int supports : { 2, 3 })
    {
        SCOPED_TRACE(supports);
        KQ::CollisionGroup& group =
            supports == 3 ? Group({ Vec3(0, 1, 0), Vec3(0, 1, 0), Vec3(0, 1, 0) }, KQ::COLLISION_FLAG_STICKING)
                          : Group({ Vec3(0, 1, 0), Vec3(0, 1, 0) }, KQ::COLLISION_FLAG_STICKING);
        m_pA->m_nFlags |= k_nCandidate | DynamicObject::DYNAMIC_OBJECT_FLAG_ALL_DAMPING_DISABLED;
        m_pA->m_fRestTimer = 0.0f;
        m_pA->m_v3LinearVelocity = Vec3(speed, 0, 0);
        m_pA->m_v3AccumulatedMovement = Vec3(10, 0, 0);
        m_world->CheckRestConditions(k_fDt, group);
        EXPECT_EQ(supports, m_pA->m_nSupportCount);
        EXPECT_NEAR(supports == 3 ? 5.0f * k_fDt : 0.0f, m_pA->m_fRestTimer, 1.0e-6f);
        m_world->m_pCollisionGroupMgr->Clear(false);
    }
}

// Past 0.6 s a very still body becomes a candidate with zero velocities; a still one that is not deep is damped.
TEST_F(RestTest, PastTheRestTimeADeepStillBodyIsStoppedAndAnotherDamped)
{
    const float T = BaseT();
    const float e = expf(-3.0f * k_fDt);
    struct DeepCase { const char* pName; float fSpeed; unsigned int nFlags; bool bDeep; Vec3 v3After; };
    const float deepSpeed = sqrtf(0.2f * 0.005f * T) * 0.9f;
    const float stillSpeed = sqrtf(0.005f * T) * 0.9f;
    const DeepCase cases[] =
    {
        { "deep", deepSpeed, 0, true, Vec3() },
        { "still, damped", stillSpeed, 0, false, Vec3(stillSpeed * e, 0, 0) },
        { "still, damping disabled", stillSpeed, DynamicObject::DYNAMIC_OBJECT_FLAG_ALL_DAMPING_DISABLED, false,
          Vec3(stillSpeed, 0, 0) },
    };
    for (const DeepCase& c : cases)
    {
        SCOPED_TRACE(c.pName);
        KQ::CollisionGroup& group = Group({ Vec3(1, 0, 0) }, 0);
        m_pA->m_nFlags = (m_pA->m_nFlags & ~DynamicObject::DYNAMIC_OBJECT_FLAG_ALL_DAMPING_DISABLED) | c.nFlags;
        m_pA->m_fRestTimer = 0.55f;
        m_pA->m_v3LinearVelocity = Vec3(c.fSpeed, 0, 0);
        m_pA->m_v3AccumulatedMovement = Vec3(10, 0, 0);
        m_world->CheckRestConditions(k_fDt, group);
        EXPECT_NEAR(0.65f, m_pA->m_fRestTimer, 1.0e-6f);
        EXPECT_EQ(c.bDeep, (m_pA->m_nFlags & k_nCandidate) != 0);
        EXPECT_TRUE(KQTest::Vec3Near(c.v3After, m_pA->m_v3LinearVelocity, 1.0e-7f));
        EXPECT_NE(nullptr, m_pA->m_pMovingListNode);     // movement far above half the mass: no rest at once
        m_world->m_pCollisionGroupMgr->Clear(false);
    }
}

// With movement propagation on and a movement measure below half the mass, a deep still member rests at once.
TEST_F(RestTest, ADeepStillBodyThatBarelyMovesRestsDuringTheTest)
{
    KQ::CollisionGroup& group = Group({ Vec3(1, 0, 0) }, 0);
    m_pA->m_fRestTimer = 0.7f;
    m_pA->m_fMovement = 0.4f * m_pA->m_fMass;
    m_log.m_events.clear();
    m_world->CheckRestConditions(k_fDt, group);
    EXPECT_EQ(nullptr, m_pA->m_pMovingListNode);
    EXPECT_EQ((std::vector<CallbackLog::Event>{ { 'r', m_pA } }), m_log.m_events);
    m_world->m_pCollisionGroupMgr->Clear(false);
    // Without propagation the same body keeps moving.
    m_pA->SetToMoving(1);
    m_world->m_nFlags &= ~Physics::PHYSICS_FLAG_MOVEMENT_PROPAGATION;
    KQ::CollisionGroup& again = Group({ Vec3(1, 0, 0) }, 0);
    m_pA->m_fRestTimer = 0.7f;
    m_world->CheckRestConditions(k_fDt, again);
    EXPECT_NE(nullptr, m_pA->m_pMovingListNode);
    EXPECT_TRUE(m_pA->m_nFlags & k_nCandidate);
}

// A group whose contacts all join two candidates (as they stand on entry) and whose members all pass with timers
// above 0.6 is asked to rest; one member whose timer is not above 0.6 keeps the whole group going.
TEST_F(RestTest, AGroupRestsOnlyWhenEveryMemberAndContactDoes)
{
    struct GroupCase { const char* pName; float fTimerB; bool bCandidateB; bool bRests; };
    const GroupCase cases[] =
    {
        { "all past the rest time", 0.6f, true, true },
        { "B reaches exactly 0.6", 0.5f, true, false },
        { "B no candidate on entry", 0.6f, false, false },
    };
    for (const GroupCase& c : cases)
    {
        SCOPED_TRACE(c.pName);
        KQ::CollisionGroup& group = Group({ Vec3(0, 1, 0) }, KQ::COLLISION_FLAG_STICKING);
        m_pA->m_nFlags |= k_nCandidate;
        m_pB->m_nFlags = c.bCandidateB ? (m_pB->m_nFlags | k_nCandidate) : (m_pB->m_nFlags & ~k_nCandidate);
        m_pA->m_fRestTimer = 0.6f;
        m_pB->m_fRestTimer = c.fTimerB;
        m_world->CheckRestConditions(k_fDt, group);
        EXPECT_EQ(c.bRests, (m_pA->m_nFlags & k_nRequested) != 0);
        EXPECT_EQ(c.bRests, (m_pB->m_nFlags & k_nRequested) != 0);
        m_pA->m_nFlags &= ~k_nRequested;
        m_pB->m_nFlags &= ~k_nRequested;
        m_world->m_pCollisionGroupMgr->Clear(false);
    }
}
} // namespace
