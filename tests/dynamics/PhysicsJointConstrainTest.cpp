// The joints' positional helpers: PostConstrainJoint moves the body that the sweep direction and the anchor mark
// choose, by t times the anchors' separation beyond the tolerance, and nothing else; the configuration move leaves
// two bodies moving relative to each other with exactly the turn and drift that reach the configuration in dt.
#include "kq/dynamics/Physics.h"
#include "kq/dynamics/PhysicsJoint.h"
#include "kq/dynamics/PhysicsSolver.h"
#include "dynamics/BodyTestSupport.h"
#include "dynamics/TestWorld.h"
#include "support/Near.h"
#include <gtest/gtest.h>
#include <cfloat>
#include <cmath>
#include <functional>

namespace
{
using KQ::DynamicObject;
using KQ::MFrame;
using KQ::PhysicsJoint;
using KQ::Vec3;
using Joint = PhysicsJoint;

// Two moving spheres, A at the origin and B at (2, 0, 0), with a socket at (1, 0, 0) that B has since drifted from.
class PostConstrainTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(nullptr, m_world.Get());
        m_pA = m_world.AddSphere(Vec3(0, 0, 0), true);
        m_pB = m_world.AddSphere(Vec3(2, 0, 0), true);
        m_pJoint = m_pA->AddJoint(m_pB);
        ASSERT_NE(nullptr, m_pJoint);
        m_pJoint->InitialiseBallAndSocket(Vec3(1, 0, 0), Vec3(1, 0, 0), FLT_MAX);
        m_pB->SetPosition(Vec3(2.5f, 0.3f, 0));
    }
    float Separation() const
    {
        const Vec3 anchorB = m_pJoint->m_pObjectB ? m_pJoint->m_v3PosOnObjectB * m_pB->m_frame
                                                  : m_pJoint->m_v3PosOnObjectB;
        return (m_pJoint->m_v3PosOnObjectA * m_pA->m_frame - anchorB).GetMagnitude();
    }
    float Tolerance() const { return 0.15f * std::fmin(m_pA->m_fRadius, m_pB->m_fRadius); }

    KQTest::TestWorld m_world;
    DynamicObject* m_pA = nullptr;
    DynamicObject* m_pB = nullptr;
    PhysicsJoint* m_pJoint = nullptr;
};

struct PostCase
{
    const char* pName;
    bool bForward;
    unsigned int nJointFlags;       // beyond the set-up's
    char cMoved;                    // 'A', 'B' or '-'
};

const PostCase k_postCases[] = {
    { "forward: A", true, 0, 'A' },
    { "forward, anchored at A: B", true, Joint::PHYSICS_JOINT_FLAG_ANCHOR_A, 'B' },
    { "backward: B", false, 0, 'B' },
    { "backward, anchored at A: A", false, Joint::PHYSICS_JOINT_FLAG_ANCHOR_A, 'A' },
    { "A solid", true, Joint::PHYSICS_JOINT_FLAG_OBJECT_A_SOLID, '-' },
    { "B solid", false, Joint::PHYSICS_JOINT_FLAG_OBJECT_B_SOLID, '-' },
    { "broken", true, Joint::PHYSICS_JOINT_FLAG_BROKEN, '-' },
};

// The moved body shifts along the separation by t(|e| - tol) and takes its centre of mass along; the other body,
// both velocities and the next frames stay.
TEST_F(PostConstrainTest, TheChosenBodyMovesByTheSeparationBeyondTheTolerance)
{
    const float t = 0.75f;
    const float before = Separation();
    ASSERT_GT(before, Tolerance());
    m_pA->m_v3LinearVelocity = Vec3(1, 2, 3);
    const MFrame frameA = m_pA->m_frame;
    const MFrame frameB = m_pB->m_frame;
    const MFrame nextA = m_pA->m_nextFrame;
    const unsigned short flags = m_pJoint->m_nFlags;
    for (const PostCase& c : k_postCases)
    {
        SCOPED_TRACE(c.pName);
        m_pA->SetFrame(frameA);
        m_pB->SetFrame(frameB);
        m_pJoint->m_nFlags = static_cast<unsigned short>(flags | c.nJointFlags);
        const Vec3 e = m_pJoint->m_v3PosOnObjectA * frameA - m_pJoint->m_v3PosOnObjectB * frameB;
        const Vec3 shift = GetNormalised(e) * (t * (before - Tolerance()));
        m_pA->m_nextFrame = nextA;
        m_world->PostConstrainJoint(*m_pJoint, c.bForward, t);
        const Vec3 movedA = c.cMoved == 'A' ? -shift : Vec3();
        const Vec3 movedB = c.cMoved == 'B' ? shift : Vec3();
        EXPECT_TRUE(KQTest::Vec3Near(frameA.m_v3Translation + movedA, m_pA->m_frame.m_v3Translation, 1e-5f));
        EXPECT_TRUE(KQTest::Vec3Near(frameB.m_v3Translation + movedB, m_pB->m_frame.m_v3Translation, 1e-5f));
        EXPECT_TRUE(KQTest::Vec3Near(m_pB->m_v3CenterOffset * m_pB->m_frame, m_pB->m_v3CenterOfMass, 1e-5f));
        EXPECT_TRUE(KQTest::Vec3Near(m_pA->m_v3CenterOffset * m_pA->m_frame, m_pA->m_v3CenterOfMass, 1e-5f));
        EXPECT_NEAR(c.cMoved == '-' ? before : before - t * (before - Tolerance()), Separation(), 1e-5f);
        EXPECT_TRUE(KQTest::Vec3Near(Vec3(1, 2, 3), m_pA->m_v3LinearVelocity, 0.0f));
        EXPECT_TRUE(KQTest::FrameNear(nextA, m_pA->m_nextFrame, 0.0f));
    }
}

struct StillCase
{
    const char* pName;
    std::function<void()> setUp;
    float fT;
    bool bForward;          // the sweep that would move A
};

// Nothing moves: at t = 0, within the tolerance, for a body that may not move, and for the joints whose anchors
// are not the joint's points (the slider's, and the zero anchors of the rotation and vector constraints).
TEST_F(PostConstrainTest, NothingMovesWhereThereIsNothingToPull)
{
    const StillCase cases[] = {
        { "t = 0, forward", [] {}, 0.0f, true },
        { "t = 0, backward", [] {}, 0.0f, false },
        { "within the tolerance", [this] { m_pB->SetPosition(Vec3(2.05f, 0.05f, 0)); },
          1.0f, true },
        { "A of infinite mass", [this] { m_pA->SetInfiniteMass(true); }, 1.0f, true },
        { "B resting", [this] { m_pB->SetToResting(); }, 1.0f, false },
        { "slider", [this] {
              m_pJoint->InitialiseSlider(Vec3(0, 3, 0), Vec3(0, 0, 0), Vec3(1, 0, 0));
          }, 1.0f, true },
        { "rotation constraint", [this] {
              m_pJoint->InitialiseRotationConstraint(KQ::k_m33Identity, KQ::EulerAngles(), KQ::EulerAngles());
          }, 1.0f, true },
        { "vector constraint", [this] {
              m_pJoint->InitialiseVectorConstraint(Vec3(0, 1, 0), 0.0f);
          }, 1.0f, true },
    };
    for (const StillCase& c : cases)
    {
        SCOPED_TRACE(c.pName);
        SetUp();
        c.setUp();
        const MFrame frameA = m_pA->m_frame;
        const MFrame frameB = m_pB->m_frame;
        const Vec3 centreA = m_pA->m_v3CenterOfMass;
        m_world->PostConstrainJoint(*m_pJoint, c.bForward, c.fT);
        EXPECT_TRUE(KQTest::FrameNear(frameA, m_pA->m_frame, 0.0f));
        EXPECT_TRUE(KQTest::FrameNear(frameB, m_pB->m_frame, 0.0f));
        EXPECT_TRUE(KQTest::Vec3Near(centreA, m_pA->m_v3CenterOfMass, 0.0f));
    }
}

// Held to a world point, A is moved by either sweep that chooses it, and nothing happens when the sweep chooses the
// missing body B.
TEST_F(PostConstrainTest, AJointToTheWorldMovesOnlyA)
{
    PhysicsJoint* pJoint = m_pA->AddJoint(nullptr);
    ASSERT_NE(nullptr, pJoint);
    pJoint->InitialiseBallAndSocket(Vec3(0, 1, 0), Vec3(0, 1, 0), FLT_MAX);
    m_pA->SetPosition(Vec3(0, -1, 0));
    const float tolerance = 0.15f * m_pA->m_fRadius;
    m_world->PostConstrainJoint(*pJoint, false, 1.0f);
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(0, -1, 0), m_pA->m_frame.m_v3Translation, 0.0f));
    m_world->PostConstrainJoint(*pJoint, true, 1.0f);
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(0, -tolerance, 0), m_pA->m_frame.m_v3Translation, 1e-5f));
}

// ---- The configuration move ---------------------------------------------------------------------------------------

// Two moving bodies already in motion; B is to take frameB's place relative to A, which here is a turn of 0.3 about
// z and a rise of 0.5, over dt = 0.5: the relative turn rate must become 0.6 about z and B's centre must drift at
// (0, 1, 0) against A's motion at it.
class ConfigurationMoveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(nullptr, m_world.Get());
        m_pA = m_world.AddSphere(Vec3(0, 0, 0), true, 0.5f);
        m_pB = m_world.AddSphere(Vec3(3, 0, 0), true, 0.8f);
        ASSERT_NE(nullptr, m_world->m_pSolver);
        m_pA->m_v3LinearVelocity = Vec3(0.2f, -0.1f, 0.3f);
        m_pA->m_v3AngularVelocity = Vec3(0.1f, 0.2f, -0.05f);
        m_pB->m_v3LinearVelocity = Vec3(-0.4f, 0.0f, 0.1f);
        m_pB->m_v3AngularVelocity = Vec3(0.0f, -0.3f, 0.2f);
    }
    // B's motion against A: the relative turn rate, and B's centre's velocity less A's motion at that point.
    void Relative(Vec3& spin, Vec3& drift) const
    {
        spin = m_pB->m_v3AngularVelocity - m_pA->m_v3AngularVelocity;
        drift = m_pB->m_v3LinearVelocity - m_pA->GetVelocityAtWorldPosition(m_pB->m_v3CenterOfMass);
    }

    KQTest::TestWorld m_world;
    DynamicObject* m_pA = nullptr;
    DynamicObject* m_pB = nullptr;
    const MFrame m_frameA{ KQ::k_m33Identity, Vec3(0, 0, 0) };
    const MFrame m_frameB{ KQTest::Turn(Vec3(0, 0, 1), 0.3f), Vec3(3, 0.5f, 0) };
};

TEST_F(ConfigurationMoveTest, BodiesLeaveWithTheRelativeMotionThatReachesTheConfiguration)
{
    const Vec3 ca = m_pA->m_v3CenterOfMass;
    const Vec3 cb = m_pB->m_v3CenterOfMass;
    // Each of the six rows at its point along its direction: the relative speed gained is its target.
    const Vec3 dcom = GetNormalised(cb - ca);
    const Vec3 u1 = GetNormalised(Cross(dcom, Vec3(0, 1, 0)));
    const Vec3 u2 = Cross(dcom, u1);
    const Vec3 points[6] = { cb, cb - u1, cb, cb, ca, ca };
    const Vec3 directions[6] = { u1, u2, -u2, dcom, u1, u2 };
    const Vec3 spin(0, 0, 0.6f);
    const Vec3 drift(0, 1, 0);
    float before[6];
    float targets[6];
    for (int i = 0; i < 6; ++i)
    {
        const Vec3 relative = m_pB->GetVelocityAtWorldPosition(points[i]) - m_pA->GetVelocityAtWorldPosition(points[i]);
        before[i] = Dot(relative, directions[i]);
        targets[i] = Dot(Cross(spin, points[i] - cb) + drift, directions[i]) - before[i];
    }
    m_world->ApplyImpulseToMoveObjectsIntoConfiguration(m_pA, m_pB, m_frameA, m_frameB, 0.5f);
    for (int i = 0; i < 6; ++i)
    {
        SCOPED_TRACE(i);
        const Vec3 relative = m_pB->GetVelocityAtWorldPosition(points[i]) - m_pA->GetVelocityAtWorldPosition(points[i]);
        EXPECT_NEAR(targets[i], Dot(relative, directions[i]) - before[i], 1e-4f);
    }
    Vec3 gotSpin;
    Vec3 gotDrift;
    Relative(gotSpin, gotDrift);
    EXPECT_TRUE(KQTest::Vec3Near(spin, gotSpin, 1e-4f));
    EXPECT_TRUE(KQTest::Vec3Near(drift, gotDrift, 1e-4f));
}

TEST_F(ConfigurationMoveTest, NothingIsAppliedWithoutAStepBodiesApartOrASolver)
{
    const Vec3 va = m_pA->m_v3LinearVelocity;
    const Vec3 wb = m_pB->m_v3AngularVelocity;
    auto unchanged = [&]() {
        EXPECT_TRUE(KQTest::Vec3Near(va, m_pA->m_v3LinearVelocity, 0.0f));
        EXPECT_TRUE(KQTest::Vec3Near(wb, m_pB->m_v3AngularVelocity, 0.0f));
    };
    for (float dt : { 0.0f, -1.0f, std::nanf("") })
    {
        SCOPED_TRACE(dt);
        m_world->ApplyImpulseToMoveObjectsIntoConfiguration(m_pA, m_pB, m_frameA, m_frameB, dt);
        unchanged();
    }
    m_world->ApplyImpulseToMoveObjectsIntoConfiguration(nullptr, m_pB, m_frameA, m_frameB, 0.5f);
    m_world->ApplyImpulseToMoveObjectsIntoConfiguration(m_pA, nullptr, m_frameA, m_frameB, 0.5f);
    unchanged();
    {
        SCOPED_TRACE("centres coincide");
        const MFrame frameB = m_pB->m_frame;
        m_pB->SetPosition(Vec3(0, 0, 0));
        m_world->ApplyImpulseToMoveObjectsIntoConfiguration(m_pA, m_pB, m_frameA, m_frameB, 0.5f);
        unchanged();
        m_pB->SetFrame(frameB);
    }
    {
        SCOPED_TRACE("no solver");
        KQ::PhysicsSolver* pSolver = m_world->m_pSolver;
        m_world->m_pSolver = nullptr;
        m_world->ApplyImpulseToMoveObjectsIntoConfiguration(m_pA, m_pB, m_frameA, m_frameB, 0.5f);
        m_world->m_pSolver = pSolver;
        unchanged();
    }
}
} // namespace
