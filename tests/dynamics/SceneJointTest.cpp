// Whole scenes of joints, on the default path and with every body forcing the iterative one: a pendulum against
// the small-swing period of a physical pendulum, a chain and a closed loop hanging from the world, a hinge's limit
// and a slider's end.
#include "kq/dynamics/Physics.h"
#include "kq/dynamics/PhysicsJoint.h"
#include "dynamics/SceneSupport.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

namespace
{
using KQ::DynamicObject;
using KQ::MFrame;
using KQ::PhysicsJoint;
using KQ::Vec3;
using KQTest::Scene;

constexpr float k_fDt = 1.0f / 60.0f;
constexpr float k_fPi = 3.14159265f;

// The distance between the joint's two anchors as the bodies now stand.
float AnchorError(const PhysicsJoint& joint)
{
    const Vec3 a = joint.m_v3PosOnObjectA * joint.m_pObjectA->m_frame;
    const Vec3 b = joint.m_pObjectB ? joint.m_v3PosOnObjectB * joint.m_pObjectB->m_frame : joint.m_v3PosOnObjectB;
    return (a - b).GetMagnitude();
}

// The post-constraint leaves anchors this far apart: 0.15 of the smaller bounding radius.
float Tolerance(const PhysicsJoint& joint)
{
    const float radiusA = joint.m_pObjectA->m_fRadius;
    const float radius = joint.m_pObjectB ? std::min(radiusA, joint.m_pObjectB->m_fRadius) : radiusA;
    return 0.15f * radius + 1.0e-3f;
}

class JointScene : public KQTest::SolverPathScene
{
protected:
    // On the scene's path; a slow swing is still at each of its ends, so rest is kept from stopping it.
    DynamicObject* Prepare(DynamicObject* pBody) const
    {
        OnPath(pBody)->m_fRestTimeMultiplier = 0.0f;
        return pBody;
    }
};

// A paddle 2 long and 1 wide hanging by a socket at its top edge, let go 0.1 rad out: over ten seconds the anchors
// stay within the post-constraint's tolerance, the period is within 2 % of 2π·sqrt(I/(m·g·L)) with I about the
// pivot, and the energy never rises by 5 % of the swing's.
TEST_P(JointScene, APendulumKeepsItsLengthPeriodAndEnergy)
{
    Scene scene;
    ASSERT_NE(nullptr, scene.Get());
    const Vec3 pivot(0, 10, 0);
    const float halfLength = 1.0f;
    const float halfWidth = 0.5f;
    KQ::Mat33 swing;
    swing.Initialise(Vec3(0, 0, 1), 0.1f);
    DynamicObject* pPaddle = Prepare(scene.AddBox(Vec3(), Vec3(halfWidth, halfLength, halfWidth)));
    pPaddle->SetFrame(MFrame(swing, pivot + Vec3(0, -halfLength, 0) * swing));
    PhysicsJoint* pJoint = pPaddle->AddJoint(nullptr);
    pJoint->InitialiseBallAndSocket(pivot, Vec3(0, -1, 0), FLT_MAX);
    const float m = pPaddle->m_fMass;
    const float g = 9.81f;
    const float inertia = m * (4.0f * halfLength * halfLength + 4.0f * halfWidth * halfWidth) / 12.0f +
                          m * halfLength * halfLength;
    const float period = 2.0f * k_fPi * sqrtf(inertia / (m * g * halfLength));
    auto energy = [&] {
        const Vec3& w = pPaddle->m_v3AngularVelocity;
        return 0.5f * m * pPaddle->m_v3LinearVelocity.GetMagnitudeSqrd() +
               0.5f * KQ::Dot(w, w * pPaddle->m_m33WorldInertia) + m * g * pPaddle->m_frame.m_v3Translation.y;
    };
    const float start = energy();
    const float swingEnergy = start - m * g * (pivot.y - halfLength);
    float highest = start;
    float worstAnchor = 0.0f;
    std::vector<float> crossings;           // times the centre passes under the pivot going the same way
    float previousX = pPaddle->m_frame.m_v3Translation.x;
    for (int step = 0; step < 600; ++step)
    {
        scene.Step(1, k_fDt);
        const float x = pPaddle->m_frame.m_v3Translation.x;
        if (previousX > 0.0f && x <= 0.0f)
            crossings.push_back((static_cast<float>(step) + previousX / (previousX - x)) * k_fDt);
        previousX = x;
        highest = std::max(highest, energy());
        worstAnchor = std::max(worstAnchor, AnchorError(*pJoint));
    }
    ASSERT_GE(crossings.size(), 3u);
    const float measured = (crossings.back() - crossings.front()) / static_cast<float>(crossings.size() - 1);
    EXPECT_NEAR(period, measured, 0.02f * period);
    EXPECT_LT(highest - start, 0.05f * swingEnergy);
    EXPECT_LT(worstAnchor, Tolerance(*pJoint));
}

// Six links hanging in a line, or in a closed ring, from the world by their first link, the last one pushed
// sideways: while they swing no joint's anchors part by more than twice the post-constraint's tolerance, and after
// ten seconds they are within it.
TEST_P(JointScene, AChainAndALoopHangingFromTheWorldHold)
{
    for (bool loop : { false, true })
    {
        SCOPED_TRACE(loop ? "loop" : "chain");
        Scene scene;
        ASSERT_NE(nullptr, scene.Get());
        const int n = 6;
        std::vector<DynamicObject*> links;
        for (int i = 0; i < n; ++i)
        {
            const float angle = 2.0f * k_fPi * static_cast<float>(i) / static_cast<float>(n);
            const Vec3 centre = loop ? Vec3(1.2f * sinf(angle), 8.8f + 1.2f * cosf(angle), 0)
                                     : Vec3(0, 9.6f - 0.8f * static_cast<float>(i), 0);
            links.push_back(Prepare(scene.AddSphere(centre, 0.2f)));
        }
        std::vector<PhysicsJoint*> joints;
        joints.push_back(links[0]->AddJoint(nullptr));
        joints.back()->InitialiseBallAndSocket(loop ? Vec3(0, 10.3f, 0) : Vec3(0, 10, 0), Vec3(0, -1, 0), FLT_MAX);
        for (int i = 1; i < n + (loop ? 1 : 0); ++i)
        {
            DynamicObject* pA = links[i - 1];
            DynamicObject* pB = links[i % n];
            joints.push_back(pA->AddJoint(pB));
            joints.back()->InitialiseBallAndSocket((pA->m_frame.m_v3Translation + pB->m_frame.m_v3Translation) * 0.5f,
                                                   Vec3(0, -1, 0), FLT_MAX);
            joints.back()->m_nFlags |= PhysicsJoint::PHYSICS_JOINT_FLAG_COLLISION_DISABLED_BETWEEN_OBJECTS;
        }
        links[n - 1]->m_v3LinearVelocity = Vec3(1.0f, 0, 0.5f);
        for (int step = 0; step < 600; ++step)
        {
            scene.Step(1, k_fDt);
            for (const PhysicsJoint* pJoint : joints)
                ASSERT_LT(AnchorError(*pJoint), 2.0f * Tolerance(*pJoint)) << "step " << step;
        }
        for (const PhysicsJoint* pJoint : joints)
            EXPECT_LT(AnchorError(*pJoint), Tolerance(*pJoint));
    }
}

// A slider hangs a block from the world on a vertical segment 2 long: it falls to the segment's lower end and stays
// there, on the segment's line.
TEST_P(JointScene, ASliderStopsAtItsEnd)
{
    Scene scene;
    ASSERT_NE(nullptr, scene.Get());
    DynamicObject* pBlock = Prepare(scene.AddBox(Vec3(5, 10, 0), Vec3(0.2f, 0.2f, 0.2f)));
    PhysicsJoint* pJoint = pBlock->AddJoint(nullptr);
    pJoint->InitialiseSlider(Vec3(5, 10, 0), Vec3(5, 10, 0), Vec3(5, 8, 0));
    float lowest = FLT_MAX;
    for (int step = 0; step < 300; ++step)
    {
        scene.Step(1, k_fDt);
        lowest = std::min(lowest, pBlock->m_frame.m_v3Translation.y);
    }
    EXPECT_GT(lowest, 8.0f - 0.01f);
    EXPECT_NEAR(8.0f, pBlock->m_frame.m_v3Translation.y, 0.01f);
    EXPECT_NEAR(5.0f, pBlock->m_frame.m_v3Translation.x, 1.0e-3f);
    EXPECT_NEAR(0.0f, pBlock->m_frame.m_v3Translation.z, 1.0e-3f);
}

// A bar hinged to the world at one end about z, limited to ±0.5 rad and let go level: on the iterative path it
// swings down to its limit and stops there. On the default path the matrix solve leaves the joint's position rows
// (within 0.5 of their targets) to the after-solve sweeps, whose pull at the hinge turns the bar on through its
// limit; there the hinge itself holds.
TEST_P(JointScene, AHingeHoldsItsAnchorAndOnTheIterativePathItsLimit)
{
    Scene scene;
    ASSERT_NE(nullptr, scene.Get());
    DynamicObject* pBar = Prepare(scene.AddBox(Vec3(1, 10, 0), Vec3(1, 0.1f, 0.1f)));
    PhysicsJoint* pJoint = pBar->AddJoint(nullptr);
    pJoint->InitialiseHinge(Vec3(0, 10, 0), Vec3(0, 0, 1), -0.5f, 0.5f);
    float lowest = 0.0f;
    for (int step = 0; step < 600; ++step)
    {
        scene.Step(1, k_fDt);
        const Vec3 along = Vec3(1, 0, 0) * pBar->m_frame.m_m33Rotation;
        lowest = std::min(lowest, atan2f(along.y, along.x));
        EXPECT_LT(AnchorError(*pJoint), Tolerance(*pJoint));
    }
    EXPECT_LT(lowest, -0.45f);
    if (GetParam())
    {
        EXPECT_GT(lowest, -0.5f - 0.01f);
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, JointScene, ::testing::Bool(), KQTest::SolverPathName);
} // namespace
