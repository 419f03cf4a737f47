// The whole step on small scenes: the order in which it calls bodies and callbacks with the pass marker, steps
// that only count, the world box, rest of a body nothing touches, a world without its solver or group manager, the
// world-wide scales, and removals from inside every callback.
#include "kq/dynamics/Physics.h"
#include "kq/dynamics/CollisionGroupMgr.h"
#include "kq/dynamics/Globals.h"
#include "kq/dynamics/ImpulseFunctions.h"
#include "kq/dynamics/PhysicsJoint.h"
#include "dynamics/SceneSupport.h"
#include "dynamics/TestWorld.h"
#include "maths/Construct.h"
#include "support/Near.h"
#include <gtest/gtest.h>
#include <cfloat>
#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <functional>
#include <vector>

namespace
{
using KQ::Collision;
using KQ::DynamicObject;
using KQ::Physics;
using KQ::Vec3;
using KQTest::Scene;

// What the step called, with the pass marker at the call.
struct Event
{
    char cKind;             // 'U' Update, 'V' ApplyVelocityToNextFrame, 'c' pre-process, 'p' post-process,
                            // 'r' resting, 'm' moving, 'b' broken joint
    const void* pWho;       // the body, or the contact's body A, or the joint
    int nPass;
};

struct EventLog
{
    static inline std::vector<Event> s_events;
    static inline Physics* s_pPhysics = nullptr;
    static inline std::function<void(const Event&)> s_action;   // run inside every call

    static void Install(Physics& physics)
    {
        s_events.clear();
        s_action = nullptr;
        s_pPhysics = &physics;
        physics.m_pPreProcessCollisionCallBack = [](Collision& c) { return Record('c', c.pObjectA), true; };
        physics.m_pPostProcessCollisionCallBack = [](Collision& c) { Record('p', c.pObjectA); };
        physics.m_pOnRestingCallBack = [](DynamicObject* pBody, void*) { Record('r', pBody); };
        physics.m_pOnMovingCallBack = [](DynamicObject* pBody, void*) { Record('m', pBody); };
        physics.m_pOnBrokenJointCallBack = [](KQ::PhysicsJoint* pJoint, float) { Record('b', pJoint); };
    }
    static void Record(char kind, const void* pWho)
    {
        s_events.push_back({ kind, pWho, s_pPhysics->m_pGlobals->m_nPass });
        if (s_action)
            s_action(s_events.back());
    }
    static std::vector<Event> Of(char kind)
    {
        std::vector<Event> events;
        std::copy_if(s_events.begin(), s_events.end(), std::back_inserter(events),
                     [&](const Event& e) { return e.cKind == kind; });
        return events;
    }
};

// A sphere that logs the world's calls of its two per-step operations; its own Update predicts through the second,
// which is not the world's call and is not logged.
class ProbeBody : public DynamicObject
{
public:
    void Update(float dt) override
    {
        EventLog::Record('U', this);
        m_bInUpdate = true;
        DynamicObject::Update(dt);
        m_bInUpdate = false;
    }
    void ApplyVelocityToNextFrame(float dt) override
    {
        if (!m_bInUpdate)
            EventLog::Record('V', this);
        DynamicObject::ApplyVelocityToNextFrame(dt);
    }
    bool m_bInUpdate = false;
};

class Step : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(nullptr, m_scene.Get());
        EventLog::Install(*m_scene);
    }
    void TearDown() override
    {
        EventLog::s_action = nullptr;
        KQ::Physics::DestroyInstance();
        for (ProbeBody* pBody : m_probes)
            pBody->Release();
    }

    ProbeBody* Probe(const Vec3& position, bool moving = true)
    {
        ProbeBody* pBody = KQ::ConstructNew<ProbeBody>();
        m_probes.push_back(pBody);
        pBody->InitialiseAsASphere(Vec3(), 0.5f);
        pBody->SetPosition(position);
        m_scene->AddDynamicObject(pBody, moving);
        return pBody;
    }

    int StoredContacts() const
    {
        int count = 0;
        const KQ::CollisionGroupMgr& mgr = *m_scene->m_pCollisionGroupMgr;
        auto countPairs = [&](const KQ::DynamicObjectPairRecord* pPair) {
            for (; pPair; pPair = pPair->m_pNext)
            {
                for (const KQ::CollisionRecord* pRecord = pPair->m_data.m_pCollisionList; pRecord;
                     pRecord = pRecord->m_pNext)
                    ++count;
            }
        };
        for (const KQ::CollisionGroupRecord* pGroup = mgr.m_pActiveGroupList; pGroup; pGroup = pGroup->m_pNext)
            countPairs(pGroup->m_data.m_pPairList);
        countPairs(mgr.m_processedPairList.m_pHead);
        return count;
    }

    static int IndexOfFirst(char kind, int pass)
    {
        for (size_t i = 0; i < EventLog::s_events.size(); ++i)
        {
            if (EventLog::s_events[i].cKind == kind && EventLog::s_events[i].nPass == pass)
                return static_cast<int>(i);
        }
        return -1;
    }

    Scene m_scene;
    std::vector<ProbeBody*> m_probes;
};

// One step of a ball landing on a ground beside one falling freely, with a third asked to rest and a fourth whose
// updates are disabled. The pre-update (pass -1) rests or updates each body in list order; each pass takes in its
// contacts before any body carries its velocities, the grouped ball before the free ones; the end processing
// (pass -1) hears each stored contact once.
TEST_F(Step, RunsItsPhasesInOrderWithThePassMarker)
{
    m_scene.AddMesh(Scene::GroundMesh(20, 4));
    ProbeBody* pLanding = Probe(Vec3(0, 0.505f, 0));
    ProbeBody* pFalling = Probe(Vec3(5, 5, 0));
    ProbeBody* pResting = Probe(Vec3(-5, 5, 0));
    ProbeBody* pDisabled = Probe(Vec3(5, 8, 5));
    pLanding->m_v3LinearVelocity = Vec3(0, -1.0f, 0);
    pResting->m_nFlags |= DynamicObject::DYNAMIC_OBJECT_FLAG_REST_REQUESTED;
    pDisabled->m_nFlags |= DynamicObject::DYNAMIC_OBJECT_FLAG_UPDATE_DISABLED;
    EventLog::s_events.clear();
    m_scene->Update(1.0f / 60.0f);
    ASSERT_NE(nullptr, pLanding->m_pCollisionGroup);
    const std::vector<Event>& events = EventLog::s_events;
    // The pre-update, in list order, before anything of the passes.
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ('U', events[0].cKind);
    EXPECT_EQ(pLanding, events[0].pWho);
    EXPECT_EQ('U', events[1].cKind);
    EXPECT_EQ(pFalling, events[1].pWho);
    EXPECT_EQ('r', events[2].cKind);
    EXPECT_EQ(pResting, events[2].pWho);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(-1, events[i].nPass);
    EXPECT_TRUE(EventLog::Of('U').size() == 2u);
    // Each pass: contacts in, then the grouped ball, then the free bodies.
    for (int pass = 0; pass < 2; ++pass)
    {
        SCOPED_TRACE(pass);
        std::vector<const void*> carried;
        for (const Event& e : EventLog::Of('V'))
        {
            if (e.nPass == pass)
                carried.push_back(e.pWho);
        }
        EXPECT_EQ((std::vector<const void*>{ pLanding, pFalling, pDisabled }), carried);
        const int firstCarry = IndexOfFirst('V', pass);
        for (size_t i = 0; i < events.size(); ++i)
        {
            if (events[i].cKind == 'c' && events[i].nPass == pass)
            {
                EXPECT_LT(static_cast<int>(i), firstCarry);
            }
        }
    }
    EXPECT_GE(IndexOfFirst('c', 0), 3);
    // The end processing: last, at pass -1, once per stored contact.
    const std::vector<Event> heard = EventLog::Of('p');
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(StoredContacts(), static_cast<int>(heard.size()));
    const int firstHeard = IndexOfFirst('p', -1);
    EXPECT_EQ(events.size() - heard.size(), static_cast<size_t>(firstHeard));
    EXPECT_EQ(-1, m_scene->m_pGlobals->m_nPass);
}

// Steps that are not positive numbers of at most 1e6 seconds only count (a step of 4e37 s overflowed every
// prediction); the counter wraps from its largest value and the step goes on.
TEST_F(Step, ABadStepOnlyCountsAndTheCounterWraps)
{
    m_scene.AddMesh(Scene::GroundMesh(20, 4));
    ProbeBody* pBall = Probe(Vec3(0, 2, 0));
    pBall->m_v3LinearVelocity = Vec3(1, 0, 0);
    m_scene.Step(3);
    const uint64_t before = m_scene.Hash();
    const unsigned int frames = m_scene->m_nFrameCounter;
    EventLog::s_events.clear();
    const float bad[] = { 0.0f, -1.0f, NAN, INFINITY, -INFINITY, 1.0000001e6f, 4.32e37f, FLT_MAX };
    for (float dt : bad)
        m_scene->Update(dt);
    EXPECT_EQ(frames + 8u, m_scene->m_nFrameCounter);
    EXPECT_EQ(before, m_scene.Hash());
    EXPECT_TRUE(EventLog::s_events.empty());
    EXPECT_TRUE(std::isfinite(pBall->m_frame.m_v3Translation.y));
    m_scene->m_nFrameCounter = UINT_MAX;
    m_scene->Update(1.0f / 60.0f);
    EXPECT_EQ(0u, m_scene->m_nFrameCounter);
    EXPECT_NE(before, m_scene.Hash());
}

// The longest step is taken, and leaves a falling, turning body finite (it leaves the world box and rests).
TEST_F(Step, TheLongestStepLeavesTheBodiesFinite)
{
    m_scene.AddMesh(Scene::GroundMesh(20, 4));
    ProbeBody* pBall = Probe(Vec3(0, 2, 0));
    pBall->m_v3LinearVelocity = Vec3(1000, 0, 0);
    pBall->m_v3AngularVelocity = Vec3(0, 50, 0);
    const unsigned int frames = m_scene->m_nFrameCounter;
    for (int step = 0; step < 3; ++step)
    {
        m_scene->Update(1.0e6f);
        EXPECT_TRUE(std::isfinite(pBall->m_frame.m_v3Translation.GetMagnitude())) << step;
        for (int row = 0; row < 3; ++row)
            EXPECT_TRUE(std::isfinite(pBall->m_frame.m_m33Rotation[row].GetMagnitude())) << step;
        EXPECT_TRUE(std::isfinite(pBall->m_v3LinearVelocity.GetMagnitude())) << step;
        EXPECT_TRUE(std::isfinite(pBall->m_v3AngularVelocity.GetMagnitude())) << step;
    }
    EXPECT_EQ(frames + 3u, m_scene->m_nFrameCounter);
    EXPECT_FALSE(EventLog::Of('r').empty());
}

// A body whose box centre has left the world box at the end of a step stops in the next, with its resting callback
// then.
TEST_F(Step, ABodyLeavingTheWorldBoxStops)
{
    ProbeBody* pBall = Probe(Vec3(98.5f, 0, 0));
    pBall->m_v3LinearVelocity = Vec3(60.0f, 0, 0);
    bool left = false;
    for (int step = 0; step < 6 && EventLog::Of('r').empty(); ++step)
    {
        m_scene->Update(1.0f / 60.0f);
        ASSERT_EQ(left, !EventLog::Of('r').empty()) << "step " << step;
        left = pBall->m_worldAABB.m_v3Centre.x > 100.0f;
    }
    ASSERT_EQ(1u, EventLog::Of('r').size());
    EXPECT_EQ(pBall, EventLog::Of('r')[0].pWho);
    EXPECT_EQ(nullptr, pBall->m_pMovingListNode);
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(), pBall->m_v3LinearVelocity, 0.0f));
}

// A still body in the air that nothing touches asks for rest after more than 0.6 s (the third step of 0.25 s) and
// is put at rest at the start of the next.
TEST_F(Step, AStillBodyNothingTouchesComesToRest)
{
    ProbeBody* pBall = Probe(Vec3(0, 50, 0));
    pBall->m_nFlags |= DynamicObject::DYNAMIC_OBJECT_FLAG_UPDATE_DISABLED;
    for (int step = 1; step <= 3; ++step)
    {
        m_scene->Update(0.25f);
        EXPECT_EQ(step == 3, (pBall->m_nFlags & DynamicObject::DYNAMIC_OBJECT_FLAG_REST_REQUESTED) != 0);
        EXPECT_TRUE(EventLog::Of('r').empty());
    }
    m_scene->Update(0.25f);
    EXPECT_EQ(1u, EventLog::Of('r').size());
    EXPECT_EQ(nullptr, pBall->m_pMovingListNode);
}

// Without its solver the world solves every group iteratively; without a group manager a step only counts.
TEST_F(Step, AWorldWithoutASolverOrAGroupManagerStillSteps)
{
    m_scene.AddMesh(Scene::GroundMesh(20, 4));
    ProbeBody* pBall = Probe(Vec3(0, 1, 0));
    KQ::PhysicsSolver* pSolver = m_scene->m_pSolver;
    m_scene->m_pSolver = nullptr;
    m_scene.Step(120);
    m_scene->m_pSolver = pSolver;
    EXPECT_EQ(0u, m_scene->m_solverPathCounts.m_nMatrix);
    EXPECT_GT(m_scene->m_solverPathCounts.m_nFallback, 0u);
    EXPECT_NEAR(0.5f, pBall->m_frame.m_v3Translation.y, 0.05f);
    KQ::CollisionGroupMgr* pMgr = m_scene->m_pCollisionGroupMgr;
    m_scene->m_pCollisionGroupMgr = nullptr;
    pBall->SetPosition(Vec3(0, 3, 0));
    pBall->SetToMoving(1);
    const uint64_t before = m_scene.Hash();
    m_scene.Step(5);
    EXPECT_EQ(before, m_scene.Hash());
    m_scene->m_pCollisionGroupMgr = pMgr;
}

// The step leaves both world-wide scales at 1.0, on either path.
TEST_F(Step, LeavesTheWorldWideScalesAtOne)
{
    m_scene.AddMesh(Scene::GroundMesh(20, 4));
    for (int i = 0; i < 3; ++i)
    {
        ProbeBody* pBall = Probe(Vec3(0, 0.5f + static_cast<float>(i), 0));
        if (i == 1)
            pBall->m_nFlags |= DynamicObject::DYNAMIC_OBJECT_FLAG_FORCE_FAST_SOLVER;
    }
    for (int step = 0; step < 30; ++step)
    {
        m_scene->Update(1.0f / 60.0f);
        EXPECT_EQ(1.0f, KQ::g_fAngularImpulseScale);
        EXPECT_EQ(1.0f, KQ::g_fTargetSpeedCorrectionScale);
    }
    EXPECT_GT(m_scene->m_solverPathCounts.m_nFast, 0u);
}

// A body removed from inside each callback, and from a body's own Update, stays in the world for the rest of the
// step and has left it when the step returns.
TEST(StepRemoval, ABodyRemovedInsideACallbackLeavesBeforeTheStepReturns)
{
    const char kinds[] = { 'U', 'V', 'c', 'p', 'r', 'm', 'b' };
    for (char kind : kinds)
    {
        SCOPED_TRACE(kind);
        Scene scene;
        ASSERT_NE(nullptr, scene.Get());
        EventLog::Install(*scene);
        scene.AddMesh(Scene::GroundMesh(20, 4));
        std::vector<ProbeBody*> probes;
        auto probe = [&](const Vec3& position) {
            probes.push_back(KQ::ConstructNew<ProbeBody>());
            probes.back()->InitialiseAsASphere(Vec3(), 0.5f);
            probes.back()->SetPosition(position);
            scene->AddDynamicObject(probes.back(), true);
            return probes.back();
        };
        ProbeBody* pVictim = probe(Vec3(0, 0.499f, 0));
        ProbeBody* pOther = probe(Vec3(2, 0.499f, 0));
        if (kind == 'r')
            pOther->m_nFlags |= DynamicObject::DYNAMIC_OBJECT_FLAG_REST_REQUESTED;
        // A resting body that a body's Update wakes, for the moving callback; a joint too weak to hold, for the
        // broken-joint callback.
        ProbeBody* pSleeper = probe(Vec3(-3, 0.499f, 0));
        scene->SetDynamicObjectAtRest(pSleeper);
        KQ::PhysicsJoint* pJoint = pOther->AddJoint(nullptr);
        pJoint->InitialiseBallAndSocket(Vec3(2, 1.0f, 0), Vec3(0, -1, 0), FLT_MAX);
        if (kind == 'b')
        {
            pJoint->m_nFlags |= KQ::PhysicsJoint::PHYSICS_JOINT_FLAG_BREAKABLE;
            pJoint->m_fBreakForce = 1.0e-6f;
        }
        bool removed = false;
        EventLog::s_action = [&](const Event& e) {
            if (kind == 'm' && e.cKind == 'U' && !pSleeper->m_pMovingListNode)
                pSleeper->SetToMoving(1);
            if (e.cKind != kind || removed)
                return;
            scene->RemoveDynamicObject(pVictim);
            removed = true;
            EXPECT_TRUE(pVictim->m_bInWorld);
        };
        scene->Update(1.0f / 60.0f);
        EventLog::s_action = nullptr;
        EXPECT_TRUE(removed);
        EXPECT_FALSE(pVictim->m_bInWorld);
        const std::vector<DynamicObject*> bodies = KQTest::WorldBodies(*scene);
        EXPECT_EQ(bodies.end(), std::find(bodies.begin(), bodies.end(), pVictim));
        scene.Step(5);
        for (ProbeBody* pProbe : probes)
        {
            scene->RemoveDynamicObject(pProbe);
            pProbe->Release();
        }
    }
}
} // namespace
