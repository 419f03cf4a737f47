// Breakable joints through whole steps: a ball hanging from the world by a socket, loaded straight down. One run
// measures the largest impulse its rows take in the first step; identical runs then hold at exactly that break
// force and break just below it, once, with one callback, for good.
#include "kq/dynamics/Physics.h"
#include "kq/dynamics/PhysicsJoint.h"
#include "kq/maths/RandFunc.h"
#include "dynamics/SceneSupport.h"
#include <gtest/gtest.h>
#include <cfloat>
#include <cmath>
#include <vector>

namespace
{
using KQ::Collision;
using KQ::DynamicObject;
using KQ::PhysicsJoint;
using KQ::Vec3;
using KQTest::Scene;

struct JointWatch
{
    static inline PhysicsJoint* s_pJoint = nullptr;
    static inline std::vector<float> s_rowImpulses;         // of the joint's position chain, last step heard
    static inline std::vector<float> s_broken;              // impulses the broken-joint callback was given

    static void Install(KQ::Physics& physics, PhysicsJoint* pJoint)
    {
        s_pJoint = pJoint;
        s_rowImpulses.clear();
        s_broken.clear();
        physics.m_pPostProcessCollisionCallBack = [](Collision& c) {
            if (!(c.nFlags & KQ::COLLISION_FLAG_JOINT) || reinterpret_cast<PhysicsJoint*>(c.pCollisionObjectA) != s_pJoint)
                return;
            s_rowImpulses.clear();
            for (const Collision* pRow = &c; pRow; pRow = pRow->pNext)
                s_rowImpulses.push_back(pRow->fImpulse);
        };
        physics.m_pOnBrokenJointCallBack = [](PhysicsJoint*, float impulse) { s_broken.push_back(impulse); };
    }

    static float Largest()
    {
        float largest = 0.0f;
        for (float impulse : s_rowImpulses)
            largest = std::max(largest, std::fabs(impulse));
        return largest;
    }
};

// The same scene every time: the random state reseeded, a ball hanging 1 below a socket to the world.
class HangingBall
{
public:
    explicit HangingBall(float breakForce)
    {
        KQ::RandFunc::KqRandSeed(3);
        m_pBall = m_scene.AddSphere(Vec3(0, 5, 0), 0.25f);
        m_pJoint = m_pBall->AddJoint(nullptr);
        m_pJoint->InitialiseBallAndSocket(Vec3(0, 6, 0), Vec3(0, -1, 0), FLT_MAX);
        if (breakForce > 0.0f)
        {
            m_pJoint->m_nFlags |= PhysicsJoint::PHYSICS_JOINT_FLAG_BREAKABLE;
            m_pJoint->m_fBreakForce = breakForce;
        }
        JointWatch::Install(*m_scene, m_pJoint);
    }

    bool IsBroken() const { return (m_pJoint->m_nFlags & PhysicsJoint::PHYSICS_JOINT_FLAG_BROKEN) != 0; }

    Scene m_scene;
    DynamicObject* m_pBall = nullptr;
    PhysicsJoint* m_pJoint = nullptr;
};

float FirstStepLoad()
{
    HangingBall run(0.0f);
    run.m_scene.Step(1);
    return JointWatch::Largest();
}

// The load sits on the chain's y row, stored behind its x row: a row a test of the first point never reads.
TEST(JointBreaking, TheLoadOfABallHangingStraightDownIsOnItsSecondRow)
{
    HangingBall run(0.0f);
    run.m_scene.Step(1);
    ASSERT_EQ(3u, JointWatch::s_rowImpulses.size());
    EXPECT_LT(std::fabs(JointWatch::s_rowImpulses[0]), 0.01f * JointWatch::Largest());
    // About the weight over the step, m·g·dt, in the step it first holds the ball.
    const float weight = run.m_pBall->m_fMass * 9.81f / 60.0f;
    EXPECT_NEAR(weight, JointWatch::Largest(), 0.5f * weight);
}

TEST(JointBreaking, AJointHoldsAtItsBreakForceAndBreaksJustBelowOnceForGood)
{
    const float load = FirstStepLoad();
    ASSERT_GT(load, 0.0f);
    {
        HangingBall held(load);
        held.m_scene.Step(1);
        EXPECT_EQ(load, JointWatch::Largest());         // the runs are the same to the bit
        EXPECT_FALSE(held.IsBroken());
        EXPECT_TRUE(JointWatch::s_broken.empty());
    }
    HangingBall broken(std::nextafter(load, 0.0f));
    broken.m_scene.Step(1);
    EXPECT_TRUE(broken.IsBroken());
    ASSERT_EQ(1u, JointWatch::s_broken.size());
    EXPECT_EQ(load, JointWatch::s_broken[0]);
    const float height = broken.m_pBall->m_frame.m_v3Translation.y;
    broken.m_scene.Step(30);
    EXPECT_TRUE(broken.IsBroken());
    EXPECT_EQ(1u, JointWatch::s_broken.size());
    EXPECT_LT(broken.m_pBall->m_frame.m_v3Translation.y, height - 0.5f);     // free, it falls
}
} // namespace
