// The host's callbacks set through the flat setters, on boxes dropped onto the ground and onto each other and on a
// breakable joint, stepped with PhysicsUpdate: each is called with its user pointer, a false pre-process result lets
// a box fall through, a false dynamic-against-dynamic result skips the pair, the post-process walk of a contact's
// points ends at null, and PhysicsUpdate and PhysicsDestroyInstance from a callback change nothing.
#include "flat/FlatWorldChecks.h"
#include "kq/dynamics/PhysicsJoint.h"
#include "kq/dynamics/StaticObject.h"
#include <vector>

namespace
{
using FlatTest::HeldBody;
using KQ::Collision;
using KQ::DynamicObject;
using KQ::Vec3;

constexpr float k_fDt = 1.0f / 60.0f;

// What the callbacks heard; cleared by each test's fixture.
struct Heard
{
    static inline std::vector<std::pair<DynamicObject*, void*>> s_moving, s_resting;
    static inline std::vector<std::pair<DynamicObject*, DynamicObject*>> s_pairs;
    static inline std::vector<KQ::PhysicsJoint*> s_broken;
    static inline std::vector<float> s_brokenImpulses;
    static inline int s_nPreProcess = 0, s_nPostProcess = 0, s_nPostPoints = 0;
    static inline bool s_bPreProcessResult = true;
    static inline std::pair<DynamicObject*, DynamicObject*> s_refusedPair{ nullptr, nullptr };  // either order
    static inline bool s_bReenter = false;      // the post-process callback steps and destroys the world
    static inline unsigned int s_nFramesSeenInCallBack = 0;
    static inline bool s_bAddGround = false;    // the post-process callback adds a second ground, once
    static inline KQ::StaticObject* s_pLateGround = nullptr;
    static inline int s_nProxyInWorldInCallBack = -1;

    static void Clear()
    {
        s_moving.clear();
        s_resting.clear();
        s_pairs.clear();
        s_broken.clear();
        s_brokenImpulses.clear();
        s_nPreProcess = s_nPostProcess = s_nPostPoints = 0;
        s_bPreProcessResult = true;
        s_refusedPair = { nullptr, nullptr };
        s_bReenter = false;
        s_nFramesSeenInCallBack = 0;
        s_bAddGround = false;
        s_pLateGround = nullptr;
        s_nProxyInWorldInCallBack = -1;
    }

    static void OnMoving(DynamicObject* pBody, void* pUser) { s_moving.push_back({ pBody, pUser }); }
    static void OnResting(DynamicObject* pBody, void* pUser) { s_resting.push_back({ pBody, pUser }); }
    static bool OnPair(DynamicObject& first, DynamicObject& second)
    {
        s_pairs.push_back({ &first, &second });
        return !IsPair(first, second, s_refusedPair.first, s_refusedPair.second);
    }
    static bool IsPair(DynamicObject& first, DynamicObject& second, DynamicObject* pA, DynamicObject* pB)
    {
        return (&first == pA && &second == pB) || (&first == pB && &second == pA);
    }
    static bool HeardPair(DynamicObject* pA, DynamicObject* pB)
    {
        for (const auto& pair : s_pairs)
        {
            if (IsPair(*pair.first, *pair.second, pA, pB))
                return true;
        }
        return false;
    }
    static bool OnPreProcess(Collision& c)
    {
        ++s_nPreProcess;
        EXPECT_EQ(1, PreCollisionIsObjectA(&c));
        return s_bPreProcessResult;
    }
    static void OnPostProcess(Collision& c)
    {
        ++s_nPostProcess;
        int points = 0;
        for (Collision* pPoint = &c; pPoint; pPoint = PhysicsPostCollisionGetNext(pPoint))
        {
            ++points;
            EXPECT_EQ(c.pObjectA, PostCollisionGetObjectA(pPoint));
            ASSERT_LT(points, 100);
        }
        s_nPostPoints += points;
        if (s_bReenter)
        {
            KQ::Physics* const pWorld = pPhysics;
            const unsigned int frame = pWorld->m_nFrameCounter;
            PhysicsUpdate(k_fDt);
            PhysicsDestroyInstance();
            EXPECT_EQ(pWorld, pPhysics);
            EXPECT_EQ(pWorld, KQ::Physics::s_pPhysics);
            EXPECT_EQ(frame, pWorld->m_nFrameCounter);
            s_nFramesSeenInCallBack = frame;
        }
        if (s_bAddGround && s_pLateGround == nullptr)
        {
            s_pLateGround = PhysicsAddStaticGround(-1.0f);
            ASSERT_NE(nullptr, s_pLateGround);
            s_nProxyInWorldInCallBack = s_pLateGround->m_pDynamicObject->m_bInWorld;
        }
    }
    static void OnBroken(KQ::PhysicsJoint* pJoint, float impulse)
    {
        s_broken.push_back(pJoint);
        s_brokenImpulses.push_back(impulse);
    }
};

int s_movingUser, s_restingUser;

class FlatCallBacks : public FlatTest::FlatWorldTest
{
protected:
    void SetUp() override
    {
        FlatWorldTest::SetUp();
        Heard::Clear();
        PhysicsSetOnMovingCallBack(Heard::OnMoving, &s_movingUser);
        PhysicsSetOnRestingCallBack(Heard::OnResting, &s_restingUser);
        PhysicsSetDynamicVsDynamicCollisionTestCallBack(Heard::OnPair);
        PhysicsSetPreProcessCollisionCallBack(Heard::OnPreProcess);
        PhysicsSetPostProcessCollisionCallBack(Heard::OnPostProcess);
        PhysicsSetOnBrokenJointCallBack(Heard::OnBroken);
        m_pGround = PhysicsAddStaticGround(50.0f);
        ASSERT_NE(nullptr, m_pGround);
    }
    void TearDown() override
    {
        FlatWorldTest::TearDown();
        StaticObjectRelease(&m_pGround);
    }

    static void Step(int steps)
    {
        for (int i = 0; i < steps; ++i)
            PhysicsUpdate(k_fDt);
    }

    KQ::StaticObject* m_pGround = nullptr;      // the host's reference
};
} // namespace

// The setters store the functions and user pointers in the world's fields, null included.
TEST_F(FlatCallBacks, TheSettersStoreIntoTheWorld)
{
    EXPECT_EQ(Heard::OnMoving, pPhysics->m_pOnMovingCallBack);
    EXPECT_EQ(&s_movingUser, pPhysics->m_pOnMovingUserData);
    EXPECT_EQ(Heard::OnResting, pPhysics->m_pOnRestingCallBack);
    EXPECT_EQ(&s_restingUser, pPhysics->m_pOnRestingUserData);
    EXPECT_EQ(Heard::OnPair, pPhysics->m_pDynamicVsDynamicCollisionTestCallBack);
    EXPECT_EQ(Heard::OnPreProcess, pPhysics->m_pPreProcessCollisionCallBack);
    EXPECT_EQ(Heard::OnPostProcess, pPhysics->m_pPostProcessCollisionCallBack);
    EXPECT_EQ(Heard::OnBroken, pPhysics->m_pOnBrokenJointCallBack);
    PhysicsSetOnMovingCallBack(nullptr, nullptr);
    PhysicsSetPreProcessCollisionCallBack(nullptr);
    EXPECT_EQ(nullptr, pPhysics->m_pOnMovingCallBack);
    EXPECT_EQ(nullptr, pPhysics->m_pOnMovingUserData);
    EXPECT_EQ(nullptr, pPhysics->m_pPreProcessCollisionCallBack);
}

// A box dropped onto the ground moves, touches (pre- and post-process), and comes to rest on it, each callback with
// its own user pointer.
TEST_F(FlatCallBacks, ADroppedBoxIsHeardMovingTouchingAndResting)
{
    HeldBody box(FlatTest::NewBox(Vec3(0.0f, 1.0f, 0.0f)));
    ASSERT_TRUE(box);
    PhysicsAddDynamicObject(box.Get(), 1);
    ASSERT_EQ(1u, Heard::s_moving.size());
    EXPECT_EQ(box.Get(), Heard::s_moving[0].first);
    EXPECT_EQ(&s_movingUser, Heard::s_moving[0].second);
    Step(600);
    EXPECT_GT(Heard::s_nPreProcess, 0);
    EXPECT_GT(Heard::s_nPostProcess, 0);
    EXPECT_GE(Heard::s_nPostPoints, Heard::s_nPostProcess);
    EXPECT_NEAR(0.5f, box->m_frame.m_v3Translation.y, 0.05f);
    ASSERT_FALSE(Heard::s_resting.empty());
    EXPECT_EQ(box.Get(), Heard::s_resting.back().first);
    EXPECT_EQ(&s_restingUser, Heard::s_resting.back().second);
}

// Dropping every contact lets the box fall through the ground.
TEST_F(FlatCallBacks, AFalsePreProcessResultLetsTheBoxFallThrough)
{
    Heard::s_bPreProcessResult = false;
    HeldBody box(FlatTest::NewBox(Vec3(0.0f, 1.0f, 0.0f)));
    ASSERT_TRUE(box);
    PhysicsAddDynamicObject(box.Get(), 1);
    Step(60);
    EXPECT_GT(Heard::s_nPreProcess, 0);
    EXPECT_EQ(0, Heard::s_nPostProcess);        // nothing was stored
    EXPECT_LT(box->m_frame.m_v3Translation.y, -1.0f);
}

// Two boxes, one above the other: their pair is offered to the host, the body with the larger object number first;
// refused, the upper box sinks through the lower one to the ground.
TEST_F(FlatCallBacks, AFalsePairResultSkipsThePair)
{
    for (bool refused : { false, true })
    {
        SCOPED_TRACE(refused);
        Heard::s_pairs.clear();
        HeldBody lower(FlatTest::NewBox(Vec3(0.0f, 0.5f, 0.0f)));
        HeldBody upper(FlatTest::NewBox(Vec3(0.0f, 1.6f, 0.0f)));
        ASSERT_TRUE(lower && upper);
        if (refused)
            Heard::s_refusedPair = { lower.Get(), upper.Get() };
        PhysicsAddDynamicObject(lower.Get(), 1);
        PhysicsAddDynamicObject(upper.Get(), 1);
        Step(240);
        EXPECT_TRUE(Heard::HeardPair(lower.Get(), upper.Get()));
        for (const auto& pair : Heard::s_pairs)
            EXPECT_GT(pair.first->m_nObjectNumber, pair.second->m_nObjectNumber);
        EXPECT_NEAR(refused ? 0.5f : 1.5f, upper->m_frame.m_v3Translation.y, 0.1f);
        PhysicsRemoveDynamicObject(lower.Get());
        PhysicsRemoveDynamicObject(upper.Get());
    }
}

// A box hung from the world by a breakable joint that its weight overloads: the joint breaks once, the callback
// hearing the joint and an impulse above the break force, and the box falls.
TEST_F(FlatCallBacks, AnOverloadedJointBreaksAndIsHeard)
{
    HeldBody box(FlatTest::NewBox(Vec3(0.0f, 5.0f, 0.0f)));
    ASSERT_TRUE(box);
    KQ::PhysicsJoint* pJoint = box->AddJoint(nullptr);
    ASSERT_NE(nullptr, pJoint);
    pJoint->InitialiseBallAndSocket(Vec3(0.0f, 5.5f, 0.0f), Vec3(0.0f, -1.0f, 0.0f), 3.0f);
    pJoint->m_nFlags = KQ::PhysicsJoint::PHYSICS_JOINT_FLAG_BREAKABLE;
    pJoint->m_fBreakForce = 0.01f;
    PhysicsAddDynamicObject(box.Get(), 1);
    Step(30);
    ASSERT_EQ(1u, Heard::s_broken.size());
    EXPECT_EQ(pJoint, Heard::s_broken[0]);
    EXPECT_GT(Heard::s_brokenImpulses[0], 0.01f);
    EXPECT_TRUE(pJoint->m_nFlags & KQ::PhysicsJoint::PHYSICS_JOINT_FLAG_BROKEN);
    EXPECT_LT(box->m_frame.m_v3Translation.y, 4.9f);
}

// Stepping or destroying the world from a callback does nothing while the step runs; the step itself goes on and
// the world stays in pPhysics.
TEST_F(FlatCallBacks, UpdateAndDestroyFromACallBackChangeNothing)
{
    HeldBody box(FlatTest::NewBox(Vec3(0.0f, 0.49f, 0.0f)));
    ASSERT_TRUE(box);
    PhysicsAddDynamicObject(box.Get(), 1);
    Heard::s_bReenter = true;
    KQ::Physics* const pWorld = pPhysics;
    const unsigned int frame = pWorld->m_nFrameCounter;
    Step(3);
    EXPECT_GT(Heard::s_nPostProcess, 0);
    EXPECT_EQ(pWorld, pPhysics);
    EXPECT_EQ(pWorld, KQ::Physics::s_pPhysics);
    EXPECT_EQ(frame + 3, pWorld->m_nFrameCounter);
    EXPECT_EQ(1, PhysicsObjectAddedToPhysics(box.Get()));
}

// A ground added from a callback, while the step runs: the world takes the object at once and its proxy when the step
// ends, so the ground is returned, and found by rays after the step.
TEST_F(FlatCallBacks, AGroundAddedFromACallBackJoinsWhenTheStepEnds)
{
    HeldBody box(FlatTest::NewBox(Vec3(0.0f, 0.49f, 0.0f)));
    ASSERT_TRUE(box);
    PhysicsAddDynamicObject(box.Get(), 1);
    Heard::s_bAddGround = true;
    Step(1);
    ASSERT_NE(nullptr, Heard::s_pLateGround);
    EXPECT_EQ(0, Heard::s_nProxyInWorldInCallBack);
    EXPECT_EQ(1, PhysicsObjectAddedToPhysics(Heard::s_pLateGround));
    EXPECT_EQ(1, Heard::s_pLateGround->m_pDynamicObject->m_bInWorld);
    EXPECT_TRUE(PhysicsTestRayForCollision(900.0f, 10.0f, 900.0f, 0.0f, -1.0f, 0.0f, 20.0f, 0x2) &
                KQ::COLLISION_FLAG_OCCURRED);
    StaticObjectRelease(&Heard::s_pLateGround);
}
