// The step's work on the moving list, driven phase by phase on a set-up world: bodies put at rest at the start of a
// step (asked to, or outside the world box) or advanced through their Update, and the rest test of bodies in no
// group on its strict thresholds.
#include "kq/dynamics/Physics.h"
#include "kq/dynamics/Globals.h"
#include "dynamics/TestWorld.h"
#include "maths/Construct.h"
#include "support/Near.h"
#include <gtest/gtest.h>
#include <cmath>

namespace
{
using KQ::DynamicObject;
using KQ::Physics;
using KQ::Vec3;
using KQTest::CallbackLog;
using KQTest::TestWorld;

constexpr unsigned int k_nRequested = DynamicObject::DYNAMIC_OBJECT_FLAG_REST_REQUESTED;
constexpr unsigned int k_nCandidate = DynamicObject::DYNAMIC_OBJECT_FLAG_REST_CANDIDATE;
constexpr unsigned int k_nUpdateDisabled = DynamicObject::DYNAMIC_OBJECT_FLAG_UPDATE_DISABLED;

// A sphere that counts the world's calls of its Update.
class CountingBody : public DynamicObject
{
public:
    void Update(float dt) override
    {
        ++m_nUpdates;
        DynamicObject::Update(dt);
    }
    int m_nUpdates = 0;
};

class MovingListStep : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(nullptr, m_world.Get());
        m_log.Install(*m_world);
    }
    void TearDown() override
    {
        for (CountingBody* pBody : m_bodies)
            pBody->Release();
    }

    CountingBody* Add(const Vec3& position, unsigned int flags = 0)
    {
        CountingBody* pBody = KQ::ConstructNew<CountingBody>();
        m_bodies.push_back(pBody);
        pBody->InitialiseAsASphere(Vec3(), 0.5f);
        pBody->SetPosition(position);
        m_world->AddDynamicObject(pBody, true);
        pBody->m_nFlags |= flags;
        return pBody;
    }

    CallbackLog m_log;          // before the world, which calls it back while it is destroyed
    TestWorld m_world;
    std::vector<CountingBody*> m_bodies;
};

// A body asked to rest, and one whose box centre has left the world box, stop at once with their resting callback;
// the others are advanced: Update called unless disabled, the impulse sum cleared, the velocities saved.
TEST_F(MovingListStep, ThePreUpdateRestsOrAdvancesEveryMovingBody)
{
    CountingBody* pAsked = Add(Vec3(0, 0, 0));
    CountingBody* pOutside = Add(Vec3(99.9f, 0, 0));
    CountingBody* pDisabled = Add(Vec3(0, 5, 0), k_nUpdateDisabled);
    CountingBody* pPlain = Add(Vec3(0, 10, 0));
    pAsked->m_nFlags |= k_nRequested;
    pOutside->SetPosition(Vec3(100.1f, 0, 0));       // its box centre beyond the half extent of 100
    for (CountingBody* pBody : m_bodies)
    {
        pBody->m_v3LinearVelocity = Vec3(1, 2, 3);
        pBody->m_fImpulseSum = 4.0f;
        pBody->m_fMovement = 5.0f;
    }
    m_log.m_events.clear();
    const float dt = 0.1f;
    m_world->m_pGlobals->m_fDt = dt;
    m_world->PreUpdateObjects(dt);
    EXPECT_EQ((std::vector<CallbackLog::Event>{ { 'r', pAsked }, { 'r', pOutside } }), m_log.m_events);
    for (CountingBody* pBody : { pAsked, pOutside })
    {
        EXPECT_EQ(nullptr, pBody->m_pMovingListNode);
        EXPECT_TRUE(KQTest::Vec3Near(Vec3(), pBody->m_v3LinearVelocity, 0.0f));
        EXPECT_TRUE(KQTest::Vec3Near(Vec3(), pBody->m_v3PreviousLinearVelocity, 0.0f));
        EXPECT_EQ(0.0f, pBody->m_fMovement);
        EXPECT_EQ(0, pBody->m_nUpdates);
        EXPECT_TRUE(KQTest::FrameNear(pBody->m_frame, pBody->m_nextFrame, 0.0f));
    }
    EXPECT_EQ((std::vector<DynamicObject*>{ pDisabled, pPlain }), KQTest::MovingBodies(*m_world));
    EXPECT_EQ(0, pDisabled->m_nUpdates);
    EXPECT_EQ(1, pPlain->m_nUpdates);
    // Gravity only through Update: the disabled body keeps its velocity.
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(1, 2, 3), pDisabled->m_v3LinearVelocity, 0.0f));
    EXPECT_NEAR(2.0f - 9.81f * dt, pPlain->m_v3LinearVelocity.y, 1.0e-5f);
    for (CountingBody* pBody : { pDisabled, pPlain })
    {
        EXPECT_EQ(0.0f, pBody->m_fImpulseSum);
        EXPECT_TRUE(KQTest::Vec3Near(pBody->m_v3LinearVelocity, pBody->m_v3PreviousLinearVelocity, 0.0f));
        EXPECT_GT(pBody->m_fMovement, 0.0f);
    }
}

// Bodies in no group carry their velocities into the next frame in each pass, and only the final pass makes it
// current; a body in a group is left to its group.
TEST_F(MovingListStep, UngroupedBodiesMoveOnlyInTheFinalPass)
{
    CountingBody* pBody = Add(Vec3(0, 10, 0), k_nUpdateDisabled);
    pBody->m_v3LinearVelocity = Vec3(2, 0, 0);
    const float dt = 0.5f;
    m_world->PostUpdateUnGroupedObjects(dt, false);
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(0, 10, 0), pBody->m_frame.m_v3Translation, 0.0f));
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(1, 10, 0), pBody->m_nextFrame.m_v3Translation, 1.0e-5f));
    m_world->PostUpdateUnGroupedObjects(dt, true);
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(1, 10, 0), pBody->m_frame.m_v3Translation, 1.0e-5f));
    EXPECT_EQ(0.0f, pBody->m_fRestTimer);           // 2 units a second is not still
}

// The ungrouped rest test: T = 0.010391111·g·m² with m the rest multiplier; still when slow now (|v|² < 0.005·T and
// |w|² < 0.002·m²) or settled on average (|a|² < 0.001·dt²·T and |b|² < 0.0004·dt²·m²). Still adds m·dt to the
// timer; anything else restarts it. Both clear the rest candidate mark.
TEST_F(MovingListStep, TheUngroupedRestTestRunsOnStrictThresholds)
{
    const float g = 9.81f;
    const float dt = 0.1f;
    const float T = 0.010391111f * g;
    const float slow = sqrtf(0.005f * T);
    struct RestCase { const char* pName; Vec3 v3Linear; Vec3 v3Angular; Vec3 v3Rotation; float fMultiplier;
                      float fTimer; };
    const RestCase cases[] =
    {
        { "at rest", Vec3(), Vec3(), Vec3(), 1.0f, dt },
        { "just below the linear bound", Vec3(0.999f * slow, 0, 0), Vec3(), Vec3(), 1.0f, dt },
        { "above it but settled on average", Vec3(1.3f * slow, 0, 0), Vec3(), Vec3(), 1.0f, dt },
        { "well above it", Vec3(0, 20.0f * slow, 0), Vec3(), Vec3(), 1.0f, 0.0f },
        { "turning, still on average", Vec3(), Vec3(0, 0.05f, 0), Vec3(), 1.0f, dt },
        { "turning, and turned on average", Vec3(), Vec3(0, 0.05f, 0), Vec3(0, 0.1f, 0), 1.0f, 0.0f },
        { "multiplier 2", Vec3(1.9f * slow, 0, 0), Vec3(), Vec3(), 2.0f, 2.0f * dt },
    };
    for (const RestCase& c : cases)
    {
        SCOPED_TRACE(c.pName);
        CountingBody* pBody = Add(Vec3(0, 10, 0), k_nUpdateDisabled | k_nCandidate);
        pBody->m_v3LinearVelocity = c.v3Linear;
        pBody->m_v3AngularVelocity = c.v3Angular;
        pBody->m_v3AccumulatedRotation = c.v3Rotation;
        pBody->m_fRestTimeMultiplier = c.fMultiplier;
        pBody->m_fRestTimer = 0.25f;
        const float expectedTimer = c.fTimer == 0.0f ? 0.0f : 0.25f + c.fTimer;
        m_world->PostUpdateUnGroupedObjects(dt, true);
        EXPECT_FLOAT_EQ(expectedTimer, pBody->m_fRestTimer);
        EXPECT_FALSE(pBody->m_nFlags & k_nCandidate);
        EXPECT_FALSE(pBody->m_nFlags & k_nRequested);
        m_world->RemoveDynamicObject(pBody);
    }
}

// More than 0.6 s of stillness asks for rest, strictly: three steps of 0.2 s reach exactly 0.6 and do not, three of
// 0.25 s do after the third.
TEST_F(MovingListStep, StillnessBeyondSixTenthsOfASecondAsksForRest)
{
    for (float dt : { 0.2f, 0.25f })
    {
        SCOPED_TRACE(dt);
        CountingBody* pBody = Add(Vec3(0, 10, 0), k_nUpdateDisabled);
        for (int step = 1; step <= 3; ++step)
        {
            m_world->PostUpdateUnGroupedObjects(dt, true);
            EXPECT_EQ(step == 3 && dt > 0.2f, (pBody->m_nFlags & k_nRequested) != 0) << "step " << step;
        }
        m_world->RemoveDynamicObject(pBody);
    }
}
} // namespace
