// The end of a group's handling, on hand-built groups: next frames made current except for rest candidates, the
// iterative path's excess-impulse damping, and the order in which the group's joints are post-constrained, read
// from the marks it leaves on them.
#include "kq/dynamics/Physics.h"
#include "kq/dynamics/PhysicsJoint.h"
#include "dynamics/GroupTestSupport.h"
#include "dynamics/TestWorld.h"
#include "support/Near.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <memory>

namespace
{
using KQ::CollisionGroup;
using KQ::DynamicObject;
using KQ::PhysicsJoint;
using KQ::Vec3;
using KQTest::EndFinding;
using KQTest::TestWorld;
using KQTest::Touch;

constexpr unsigned short k_nOrdered = PhysicsJoint::PHYSICS_JOINT_FLAG_ORDERED;
constexpr unsigned short k_nAnchorA = PhysicsJoint::PHYSICS_JOINT_FLAG_ANCHOR_A;

// A body of mass m and radius r moving at v with an impulse sum P over the step dt is damped when
// e = (P - dt·g·m)/(s·m) - 0.5 > 0, s = |v|/r + 0.5·|w| + 0.02·r: v by exp(-1.5·min(e, 10)·dt), w by the 1.75 power.
TEST(GroupedBodies, TheIterativePathDampsExcessImpulse)
{
    struct DampCase { const char* pName; float fImpulseSum; bool bFast; bool bDisabled; };
    const DampCase cases[] =
    {
        { "excess on the iterative path", 40.0f, true, false },
        { "far in excess: capped at 10", 4000.0f, true, false },
        { "no excess", 0.01f, true, false },
        { "matrix path", 40.0f, false, false },
        { "damping disabled", 40.0f, true, true },
    };
    const float dt = 0.1f;
    for (const DampCase& c : cases)
    {
        SCOPED_TRACE(c.pName);
        TestWorld world;
        ASSERT_NE(nullptr, world.Get());
        DynamicObject* pGround = world.AddSphere(Vec3(0, 0, 0), false);
        DynamicObject* pBody = world.AddSphere(Vec3(0, 1, 0), true);
        Touch(*world, *pBody, *pGround, Vec3(0, 0.5f, 0), KQ::k_v3UnitY);
        EndFinding(*world, dt);
        CollisionGroup& group = *pBody->m_pCollisionGroup;
        group.m_bUseFastSolver = c.bFast ? 1 : 0;
        if (c.bDisabled)
            pBody->m_nFlags |= DynamicObject::DYNAMIC_OBJECT_FLAG_ALL_DAMPING_DISABLED;
        const Vec3 v(2, 0, 0);
        const Vec3 spin(0, 0, 4);
        pBody->m_v3LinearVelocity = v;
        pBody->m_v3AngularVelocity = spin;
        pBody->m_fImpulseSum = c.fImpulseSum;
        world->PostUpdateGroupedObjects(dt, true, group);
        // The prediction before the damping turns the spin down by its own factor, unless damping is off.
        const Vec3 w = c.bDisabled ? spin : spin * DynamicObject::k_fAngularDamping;
        const float r = pBody->m_fRadius;
        const float m = pBody->m_fMass;
        const float s = v.GetMagnitude() / r + 0.5f * w.GetMagnitude() + 0.02f * r;
        const float e = (c.fImpulseSum - dt * 9.81f * m) / (s * m) - 0.5f;
        const float x = (c.bFast && !c.bDisabled && e > 0.0f) ? -std::min(e, 10.0f) * dt : 0.0f;
        EXPECT_NEAR(v.x * std::exp(1.5f * x), pBody->m_v3LinearVelocity.x, 1.0e-4f);
        EXPECT_NEAR(w.z * std::exp(1.75f * x), pBody->m_v3AngularVelocity.z, 1.0e-4f);
    }
}

// The final pass makes the next frames current, except for a body its rest test stopped; the first pass does not.
TEST(GroupedBodies, OnlyTheFinalPassMakesTheNextFramesCurrent)
{
    TestWorld world;
    ASSERT_NE(nullptr, world.Get());
    DynamicObject* pGround = world.AddSphere(Vec3(0, 0, 0), false);
    DynamicObject* pMoving = world.AddSphere(Vec3(0, 1, 0), true);
    DynamicObject* pStopped = world.AddSphere(Vec3(3, 1, 0), true);
    Touch(*world, *pMoving, *pGround, Vec3(0, 0.5f, 0), KQ::k_v3UnitY);
    Touch(*world, *pStopped, *pMoving, Vec3(1.5f, 1, 0), KQ::k_v3UnitX);
    EndFinding(*world);
    CollisionGroup& group = *pMoving->m_pCollisionGroup;
    for (DynamicObject* pBody : { pMoving, pStopped })
        pBody->m_v3LinearVelocity = Vec3(0, 6, 0);
    world->PostUpdateGroupedObjects(0.5f, false, group);
    EXPECT_NEAR(1.0f, pMoving->m_frame.m_v3Translation.y, 1.0e-6f);
    EXPECT_NEAR(4.0f, pMoving->m_nextFrame.m_v3Translation.y, 1.0e-5f);
    pStopped->m_nFlags |= DynamicObject::DYNAMIC_OBJECT_FLAG_REST_CANDIDATE;
    world->PostUpdateGroupedObjects(0.5f, true, group);
    EXPECT_NEAR(4.0f, pMoving->m_frame.m_v3Translation.y, 1.0e-5f);
    EXPECT_NEAR(1.0f, pStopped->m_frame.m_v3Translation.y, 1.0e-6f);
}

// A chain hanging from the world, each joint owned by the body above: the joint to the world is the root and moves
// its body in the forward sweep; the next joint, through which the chain goes on below it, is marked to move its
// lower body B in the forward sweep, so that the sweep runs from the world outward. The last joint keeps its mark.
// A fourth joint, from the top link to the bottom one, closes a loop.
class HangingChain : public ::testing::Test
{
protected:
    void Build(bool loop, int room)
    {
        KQTest::WorldLimits limits;
        limits.nMaxNumCollisions = room;
        m_pWorld = std::make_unique<TestWorld>(KQ::Physics::SPACIAL_DIVISION_TYPE_OCTREE, limits);
        TestWorld& world = *m_pWorld;
        ASSERT_NE(nullptr, world.Get());
        for (int i = 0; i < 3; ++i)
            m_pLinks[i] = world.AddSphere(Vec3(0, -static_cast<float>(i), 0), true);
        m_pJoints[0] = m_pLinks[0]->AddJoint(nullptr);
        m_pJoints[1] = m_pLinks[0]->AddJoint(m_pLinks[1]);
        m_pJoints[2] = m_pLinks[1]->AddJoint(m_pLinks[2]);
        m_pJoints[3] = loop ? m_pLinks[0]->AddJoint(m_pLinks[2]) : nullptr;
        for (PhysicsJoint* pJoint : m_pJoints)
        {
            if (pJoint)
                pJoint->m_nFlags = 0;
        }
        m_pJoints[2]->m_nFlags = k_nAnchorA;
        Touch(*world, *m_pLinks[1], *m_pLinks[0], Vec3(0, -0.5f, 0), KQ::k_v3UnitY);
        Touch(*world, *m_pLinks[2], *m_pLinks[1], Vec3(0, -1.5f, 0), KQ::k_v3UnitY);
        EndFinding(*world);
        ASSERT_NE(nullptr, m_pLinks[0]->m_pCollisionGroup);
        world->PostUpdateGroupedObjects(1.0f / 60.0f, true, *m_pLinks[0]->m_pCollisionGroup);
    }

    std::unique_ptr<TestWorld> m_pWorld;
    DynamicObject* m_pLinks[3] = {};
    PhysicsJoint* m_pJoints[4] = {};
};

TEST_F(HangingChain, IsPostConstrainedFromTheWorldOutward)
{
    Build(false, 128);
    EXPECT_EQ(k_nOrdered, m_pJoints[0]->m_nFlags);
    EXPECT_EQ(k_nOrdered | k_nAnchorA, m_pJoints[1]->m_nFlags);
    EXPECT_EQ(k_nOrdered | k_nAnchorA, m_pJoints[2]->m_nFlags);
}

// The loop's joint is met from the top link, before the chain goes on; the order holds every joint once.
TEST_F(HangingChain, ALoopIsOrderedOnce)
{
    Build(true, 128);
    for (PhysicsJoint* pJoint : m_pJoints)
        EXPECT_TRUE(pJoint->m_nFlags & k_nOrdered);
    EXPECT_FALSE(m_pJoints[0]->m_nFlags & k_nAnchorA);
    EXPECT_TRUE(m_pJoints[1]->m_nFlags & k_nAnchorA);
}

// With room for as many joints as the contact pool holds contacts, three, the last joint the walk meets is left
// out, and the joints that could not append it keep their marks.
TEST_F(HangingChain, AJointThatFindsNoRoomIsLeftOut)
{
    Build(true, 3);
    EXPECT_EQ(k_nOrdered, m_pJoints[0]->m_nFlags);
    EXPECT_EQ(k_nOrdered, m_pJoints[1]->m_nFlags);
    EXPECT_EQ(k_nAnchorA, m_pJoints[2]->m_nFlags);
    EXPECT_EQ(k_nOrdered, m_pJoints[3]->m_nFlags);
}
} // namespace
