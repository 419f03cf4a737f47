// Joint rows as the host's pre-process callback sees them: how many chains, in which order, with which types,
// normals, depths and times, for every joint type in a known configuration; no rows for a broken joint or a body out
// of the world. Where a row's normal carries a sign of its own, it is checked against the motion it causes: an
// impulse along it, from rest, must turn B's joint axes back towards the bound the row guards.
#include "kq/dynamics/Physics.h"
#include "kq/dynamics/PhysicsJoint.h"
#include "dynamics/BodyTestSupport.h"
#include "dynamics/CollisionFindingSupport.h"
#include "dynamics/TestWorld.h"
#include "support/Near.h"
#include <gtest/gtest.h>
#include <cfloat>
#include <cmath>

namespace
{
using KQ::Collision;
using KQ::DynamicObject;
using KQ::EulerAngles;
using KQ::Mat33;
using KQ::MFrame;
using KQ::PhysicsJoint;
using KQ::Vec3;
using KQTest::TypeOf;
using Chains = std::vector<std::vector<Collision>>;

constexpr unsigned int k_nPositionFlags =
    KQ::COLLISION_FLAG_BILATERAL | KQ::COLLISION_FLAG_NO_FRICTION | KQ::COLLISION_FLAG_JOINT;

// Two spheres in the moving list of a set-up world, A at the origin and B at (2, 0, 0), and a joint of A to B.
class JointRowsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(nullptr, m_world.Get());
        m_pA = m_world.AddSphere(Vec3(0, 0, 0), true);
        m_pB = m_world.AddSphere(Vec3(2, 0, 0), true);
        ASSERT_NE(nullptr, m_pB->m_pMovingListNode);
    }
    PhysicsJoint& NewJoint(bool toWorld = false)
    {
        PhysicsJoint* pJoint = m_pA->AddJoint(toWorld ? nullptr : m_pB);
        EXPECT_NE(nullptr, pJoint);
        return *pJoint;
    }
    Chains Rows(PhysicsJoint& joint)
    {
        KQTest::OfferLog log(*m_world);
        m_world->DoJointCollision(joint);
        return log.m_chains;
    }
    float Lever() const { return 20.0f * std::fmin(m_pA->m_fRadius, m_pB->m_fRadius); }
    void TurnB(const Vec3& axis, float angle)
    {
        m_pB->SetFrame(MFrame(KQTest::Turn(axis, angle), m_pB->m_frame.m_v3Translation));
    }
    // B's turn rate against A when the row's impulse acts on both from rest: A pushed along the normal at the row's
    // point, B against it. Velocities are left as they were.
    Vec3 RelativeSpin(const Collision& row)
    {
        for (DynamicObject* pBody : { m_pA, m_pB })
        {
            pBody->m_v3LinearVelocity = Vec3();
            pBody->m_v3AngularVelocity = Vec3();
        }
        m_pA->ApplyImpulse(row.v3Normal, row.v3Position);
        m_pB->ApplyImpulse(-row.v3Normal, row.v3Position);
        const Vec3 spin = m_pB->m_v3AngularVelocity - m_pA->m_v3AngularVelocity;
        for (DynamicObject* pBody : { m_pA, m_pB })
        {
            pBody->m_v3LinearVelocity = Vec3();
            pBody->m_v3AngularVelocity = Vec3();
        }
        return spin;
    }
    // How B's joint y axis (its frame's row 1 here) moves against A's under the row's impulse.
    Vec3 AxisMotion(const Collision& row) { return Cross(RelativeSpin(row), m_pB->m_frame.m_m33Rotation[1]); }

    KQTest::TestWorld m_world;
    DynamicObject* m_pA = nullptr;
    DynamicObject* m_pB = nullptr;
};

void ExpectPositionChain(const std::vector<Collision>& chain, const Vec3& pA, const Vec3& pB)
{
    ASSERT_GE(chain.size(), 3u);
    const Vec3 normals[3] = { KQ::k_v3UnitX, KQ::k_v3UnitY, KQ::k_v3UnitZ };
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(KQ::COLLISION_TYPE_JOINT, TypeOf(chain[i]));
        EXPECT_EQ(k_nPositionFlags, chain[i].nFlags & k_nPositionFlags);
        EXPECT_TRUE(KQTest::Vec3Near(normals[i], chain[i].v3Normal, 0.0f));
        EXPECT_TRUE(KQTest::Vec3Near(pA, chain[i].v3Position, 1e-5f));
        EXPECT_NEAR(Dot(pB - pA, normals[i]), chain[i].fIntersectingDepth, 1e-5f);
    }
}

// ---- Anchors --------------------------------------------------------------------------------------------------------

TEST_F(JointRowsTest, AnUnlimitedSocketGivesThreePositionRows)
{
    PhysicsJoint& joint = NewJoint();
    joint.InitialiseBallAndSocket(Vec3(1, 0.1f, 0), Vec3(1, 0, 0), FLT_MAX);
    m_pB->SetPosition(Vec3(2.3f, 0.2f, -0.1f));
    const Chains chains = Rows(joint);
    ASSERT_EQ(1u, chains.size());
    ASSERT_EQ(3u, chains[0].size());
    ExpectPositionChain(chains[0], Vec3(1, 0.1f, 0), Vec3(1.3f, 0.3f, -0.1f));
    for (const Collision& row : chains[0])
    {
        EXPECT_EQ(reinterpret_cast<KQ::CollisionObject*>(&joint), row.pCollisionObjectA);
        EXPECT_EQ(m_pA, row.pObjectA);
        EXPECT_EQ(m_pB, row.pObjectB);
    }
}

TEST_F(JointRowsTest, AJointToTheWorldIsHeldToTheWorldsFixedBodyAtAWorldPoint)
{
    PhysicsJoint& joint = NewJoint(true);
    joint.InitialiseBallAndSocket(Vec3(0.5f, 0, 0), Vec3(1, 0, 0), FLT_MAX);
    m_pA->SetPosition(Vec3(0.1f, 0, 0.2f));
    const Chains chains = Rows(joint);
    ASSERT_EQ(1u, chains.size());
    ExpectPositionChain(chains[0], Vec3(0.6f, 0, 0.2f), Vec3(0.5f, 0, 0));
    EXPECT_EQ(m_world->m_pWorldObject, chains[0][0].pObjectB);
    EXPECT_NE(0u, chains[0][0].nFlags & KQ::COLLISION_FLAG_B_IMMOVABLE);
}

// The frame stamp is written first, so that no other body's turn tries the joint again in the step.
TEST_F(JointRowsTest, NoRowsForABrokenJointOrABodyOutOfTheWorld)
{
    for (const char* pCase : { "broken", "B removed", "A removed" })
    {
        SCOPED_TRACE(pCase);
        KQTest::TestWorld& world = m_world;
        DynamicObject* pA = world.AddSphere(Vec3(10, 0, 0), true);
        DynamicObject* pB = world.AddSphere(Vec3(12, 0, 0), true);
        PhysicsJoint* pJoint = pA->AddJoint(pB);
        ASSERT_NE(nullptr, pJoint);
        pJoint->InitialiseBallAndSocket(Vec3(11, 0, 0), Vec3(1, 0, 0), FLT_MAX);
        if (pCase[0] == 'b')
            pJoint->m_nFlags |= PhysicsJoint::PHYSICS_JOINT_FLAG_BROKEN;
        else
            world->RemoveDynamicObject(pCase[0] == 'B' ? pB : pA);
        ++world->m_nFrameCounter;
        KQTest::OfferLog log(*world);
        world->DoJointCollisions(pCase[0] == 'A' ? *pB : *pA);
        EXPECT_TRUE(log.m_chains.empty());
        EXPECT_EQ(static_cast<int>(world->m_nFrameCounter), pJoint->m_nFrameStamp);
        EXPECT_EQ(nullptr, pA->GetPair(*pB, false));
        pA->RemoveJoint(pJoint);
    }
}

// ---- Slider ---------------------------------------------------------------------------------------------------------

struct SliderCase
{
    const char* pName;
    float fStart;           // x of the segment's ends in the world, B at (2, 0, 0) unturned
    float fEnd;
    float fNextA;           // x of A's predicted origin
    bool bEndRow;
    Vec3 v3EndNormal;
    float fEndDepth;
    float fEndTime;
};

// Anchor A at (0, 0.2, 0); the segment along +x in y = 0: across it, the error is 0.2 along -y.
const SliderCase k_sliderCases[] = {
    { "before the start", 0.5f, 1.5f, 0.0f, true, Vec3(1, 0, 0), 0.5f, 0.0f },
    { "beyond the end", -1.5f, -0.5f, 0.0f, true, Vec3(-1, 0, 0), 0.5f, 0.0f },
    { "within and staying", -0.5f, 0.5f, 0.1f, false, Vec3(), 0.0f, 0.0f },
    { "about to leave by the end", -0.8f, 0.2f, 0.5f, true, Vec3(-1, 0, 0), 0.0f, 0.4f },
    { "about to leave by the start", -0.2f, 0.8f, -0.5f, true, Vec3(1, 0, 0), 0.0f, 0.4f },
};

TEST_F(JointRowsTest, ASliderGivesAnEndRowFirstThenTwoRowsAcrossItsSegment)
{
    for (const SliderCase& c : k_sliderCases)
    {
        SCOPED_TRACE(c.pName);
        PhysicsJoint& joint = NewJoint();
        m_pA->SetPosition(Vec3(0, 0.2f, 0));
        joint.InitialiseSlider(Vec3(0, 0.2f, 0), Vec3(c.fStart, 0, 0), Vec3(c.fEnd, 0, 0));
        m_pA->m_nextFrame.m_v3Translation = Vec3(c.fNextA, 0.2f, 0);
        const Chains chains = Rows(joint);
        ASSERT_EQ(c.bEndRow ? 2u : 1u, chains.size());
        if (c.bEndRow)
        {
            ASSERT_EQ(1u, chains[0].size());
            const Collision& end = chains[0][0];
            EXPECT_EQ(KQ::COLLISION_TYPE_JOINT_LIMIT, TypeOf(end));
            EXPECT_TRUE(KQTest::Vec3Near(c.v3EndNormal, end.v3Normal, 1e-6f));
            EXPECT_NEAR(c.fEndDepth, end.fIntersectingDepth, 1e-6f);
            EXPECT_NEAR(c.fEndTime, end.fTime, 1e-5f);
        }
        const std::vector<Collision>& across = chains.back();
        ASSERT_EQ(2u, across.size());
        Vec3 error;
        for (const Collision& row : across)
        {
            EXPECT_EQ(KQ::COLLISION_TYPE_JOINT, TypeOf(row));
            EXPECT_NEAR(0.0f, row.v3Normal.x, 1e-6f);
            EXPECT_NEAR(1.0f, row.v3Normal.GetMagnitude(), 1e-6f);
            error += row.v3Normal * row.fIntersectingDepth;
        }
        EXPECT_NEAR(0.0f, Dot(across[0].v3Normal, across[1].v3Normal), 1e-6f);
        EXPECT_TRUE(KQTest::Vec3Near(Vec3(0, -0.2f, 0), error, 1e-6f));
        m_pA->RemoveJoint(&joint);
        m_pA->m_nextFrame = m_pA->m_frame;
    }
}

// A segment without length has no direction: A's anchor is held to its one point.
TEST_F(JointRowsTest, ASliderWithoutLengthHoldsTheAnchorAtItsPoint)
{
    PhysicsJoint& joint = NewJoint();
    joint.InitialiseSlider(Vec3(0.5f, 0, 0), Vec3(1.5f, 0.25f, 0), Vec3(1.5f, 0.25f, 0));
    const Chains chains = Rows(joint);
    ASSERT_EQ(1u, chains.size());
    ASSERT_EQ(3u, chains[0].size());
    ExpectPositionChain(chains[0], Vec3(0.5f, 0, 0), Vec3(1.5f, 0.25f, 0));
}

// ---- Cones ----------------------------------------------------------------------------------------------------------

struct ConeCase
{
    const char* pName;
    bool bVector;
    float fMaxAngle;
    float fBend;            // B turned about z by this
    int nRows;
    float fDepthSign;       // of the first row: +1 violated, -1 slack, 0 zero
};

const ConeCase k_coneCases[] = {
    { "socket within its cone", false, 0.4f, 0.2f, 1, -1.0f },
    { "socket beyond its cone", false, 0.4f, 0.6f, 1, 1.0f },
    { "socket straight: no cone row", false, 0.4f, 0.0f, 0, 0.0f },
    { "socket without bend allowed, bent", false, 0.0f, 0.5f, 2, 1.0f },
    { "socket without bend allowed, bent right round", false, 0.0f, 3.14159265f, 2, 0.0f },
    { "vector at rest with a cone", true, 0.3f, 0.0f, 0, 0.0f },
    { "vector bent within its cone", true, 0.3f, 0.2f, 1, -1.0f },
    { "vector bent beyond its cone", true, 0.3f, 0.5f, 1, 1.0f },
    { "vector locked, at rest", true, 0.0f, 0.0f, 2, 0.0f },
    { "vector locked, bent", true, 0.0f, 0.5f, 2, 1.0f },
};

// The cone rows come one by one, before the position rows (none for a vector constraint), and are finite whatever
// the bend; the first row's depth is positive exactly when the bend passes the cone.
TEST_F(JointRowsTest, ConeRowsMeasureTheBendAgainstTheCone)
{
    for (const ConeCase& c : k_coneCases)
    {
        SCOPED_TRACE(c.pName);
        PhysicsJoint& joint = NewJoint();
        TurnB(Vec3(0, 0, 1), 0.0f);
        if (c.bVector)
            joint.InitialiseVectorConstraint(Vec3(0, 1, 0), c.fMaxAngle);
        else
            joint.InitialiseBallAndSocket(Vec3(1, 0, 0), Vec3(0, 1, 0), c.fMaxAngle);
        TurnB(Vec3(0, 0, 1), c.fBend);
        const Chains chains = Rows(joint);
        const size_t positionChains = c.bVector ? 0u : 1u;
        ASSERT_EQ(static_cast<size_t>(c.nRows) + positionChains, chains.size());
        for (int i = 0; i < c.nRows; ++i)
        {
            ASSERT_EQ(1u, chains[i].size());
            const Collision& row = chains[i][0];
            EXPECT_TRUE(std::isfinite(row.fIntersectingDepth));
            EXPECT_TRUE(std::isfinite(row.v3Normal.x) && std::isfinite(row.v3Normal.y) &&
                        std::isfinite(row.v3Normal.z));
            EXPECT_TRUE(std::isfinite(row.v3Position.x) && std::isfinite(row.v3Position.y) &&
                        std::isfinite(row.v3Position.z));
            EXPECT_GT(row.v3Normal.GetMagnitude(), 0.5f);
            const unsigned int type = TypeOf(row);
            if (!c.bVector)
                EXPECT_EQ(KQ::COLLISION_TYPE_JOINT_LIMIT, type);
            else
                EXPECT_EQ(c.fMaxAngle == 0.0f ? KQ::COLLISION_TYPE_JOINT_ANGULAR : KQ::COLLISION_TYPE_JOINT_ANGULAR_LIMIT,
                          type);
        }
        if (c.nRows > 0)
        {
            const float depth = chains[0][0].fIntersectingDepth;
            if (c.fDepthSign != 0.0f)
            {
                EXPECT_GT(c.fDepthSign * depth, 0.0f);
            }
            else
            {
                EXPECT_EQ(0.0f, depth);
            }
        }
        m_pA->RemoveJoint(&joint);
    }
}

// ---- Rotation and Euler constraints -------------------------------------------------------------------------------

// A hinge about y: the z and x angles are fixed, so their equality rows follow the position rows in one chain; the
// y angle's two limit rows come first, one by one.
TEST_F(JointRowsTest, AnEulerAngleWithEqualBoundsIsAnEqualityRowInThePositionChain)
{
    PhysicsJoint& joint = NewJoint();
    joint.InitialiseHinge(Vec3(1, 0, 0), Vec3(0, 1, 0), -0.5f, 0.5f);
    ASSERT_EQ(PhysicsJoint::PHYSICS_JOINT_TYPE_EULER_CONSTRAINT, joint.m_nType);
    TurnB(Vec3(0, 1, 0), 0.2f);
    const Chains chains = Rows(joint);
    ASSERT_EQ(3u, chains.size());
    for (int i = 0; i < 2; ++i)
    {
        ASSERT_EQ(1u, chains[i].size());
        EXPECT_EQ(KQ::COLLISION_TYPE_JOINT_LIMIT, TypeOf(chains[i][0]));
        EXPECT_LT(chains[i][0].fIntersectingDepth, 0.0f);      // within the bounds
    }
    const std::vector<Collision>& chain = chains[2];
    ASSERT_EQ(5u, chain.size());
    ExpectPositionChain(chain, Vec3(1, 0, 0), joint.m_v3PosOnObjectB * m_pB->m_frame);
    for (int i = 3; i < 5; ++i)
    {
        EXPECT_EQ(KQ::COLLISION_TYPE_JOINT, TypeOf(chain[i]));
        EXPECT_EQ(k_nPositionFlags, chain[i].nFlags & k_nPositionFlags);
        EXPECT_NEAR(0.0f, chain[i].fIntersectingDepth, 1e-4f);  // a turn about the hinge moves neither fixed angle
    }
}

TEST_F(JointRowsTest, AFixedRotationConstraintGivesOnlyThreeBilateralAngularRows)
{
    PhysicsJoint& joint = NewJoint();
    joint.InitialiseRotationConstraint(KQ::k_m33Identity, EulerAngles(), EulerAngles());
    TurnB(Vec3(1, 1, 0), 0.1f);
    const Chains chains = Rows(joint);
    ASSERT_EQ(1u, chains.size());
    ASSERT_EQ(3u, chains[0].size());
    const unsigned int flags =
        KQ::COLLISION_FLAG_ANGULAR_ONLY | KQ::COLLISION_FLAG_BILATERAL | KQ::COLLISION_FLAG_NO_FRICTION;
    for (const Collision& row : chains[0])
    {
        EXPECT_EQ(KQ::COLLISION_TYPE_JOINT_ANGULAR, TypeOf(row));
        EXPECT_EQ(flags, row.nFlags & flags);
        EXPECT_EQ(0u, row.nFlags & KQ::COLLISION_FLAG_JOINT);
    }
}

// Limit rows on each turned axis: the row that its bound's passing makes violated turns B back.
TEST_F(JointRowsTest, AnEulerLimitRowPassedTurnsTheJointBack)
{
    PhysicsJoint& joint = NewJoint();
    joint.InitialiseHinge(Vec3(1, 0, 0), Vec3(0, 1, 0), -0.5f, 0.5f);
    for (float angle : { 0.8f, -0.8f })
    {
        SCOPED_TRACE(angle);
        TurnB(Vec3(0, 1, 0), angle);
        const Chains chains = Rows(joint);
        int violated = 0;
        for (const std::vector<Collision>& chain : chains)
        {
            if (chain.size() != 1 || !(chain[0].fIntersectingDepth > 0.0f))
                continue;
            ++violated;
            EXPECT_LT(angle * Dot(RelativeSpin(chain[0]), Vec3(0, 1, 0)), 0.0f);
        }
        EXPECT_EQ(1, violated);
    }
}

// ---- Limited and square sockets ---------------------------------------------------------------------------------

// Straight, the swing has no direction: a row each way along B's x and z axes. Each row's impulse moves B's axis
// away from the side its normal points to, and the +axis rows carry depth -max, the -axis rows +max.
TEST_F(JointRowsTest, AStraightLimitedSocketGivesFourSwingRowsThatEachTurnBBack)
{
    PhysicsJoint& joint = NewJoint();
    joint.InitialiseLimitedBallAndSocket(Vec3(1, 0, 0), KQ::k_m33Identity, 3.14159265f, 0.4f);
    const Chains chains = Rows(joint);
    const float angular = Lever() * KQ::k_f2PI;
    ASSERT_EQ(7u, chains.size());           // four swing rows, two twist rows, the position chain
    const Vec3 axes[4] = { KQ::k_v3UnitX, -KQ::k_v3UnitX, KQ::k_v3UnitZ, -KQ::k_v3UnitZ };
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        ASSERT_EQ(1u, chains[i].size());
        const Collision& row = chains[i][0];
        EXPECT_EQ(KQ::COLLISION_TYPE_JOINT_LIMIT, TypeOf(row));
        EXPECT_TRUE(KQTest::Vec3Near(axes[i], row.v3Normal, 1e-6f));
        EXPECT_NEAR(i % 2 == 0 ? -0.4f * angular : 0.4f * angular, row.fIntersectingDepth, 1e-3f);
        EXPECT_TRUE(KQTest::Vec3Near(Vec3(1, Lever(), 0), row.v3Position, 1e-4f));
        EXPECT_LT(Dot(AxisMotion(row), row.v3Normal), 0.0f);
    }
    ASSERT_EQ(3u, chains[6].size());
}

// Swung past its cone towards some direction, one swing row whose impulse turns B's axis back towards A's.
TEST_F(JointRowsTest, ASwungLimitedSocketsSwingRowTurnsBBackIntoItsCone)
{
    for (const Vec3& axis : { Vec3(0, 0, 1), Vec3(1, 0, 0), Vec3(-1, 0, 2) })
    {
        SCOPED_TRACE(axis.x + 10 * axis.z);
        PhysicsJoint& joint = NewJoint();
        joint.InitialiseLimitedBallAndSocket(Vec3(1, 0, 0), KQ::k_m33Identity, 3.14159265f, 0.4f);
        TurnB(axis, 0.6f);
        const Chains chains = Rows(joint);
        ASSERT_EQ(4u, chains.size());       // swing, two twist rows, the position chain
        const Collision& swing = chains[0][0];
        EXPECT_NEAR(0.2f * Lever() * KQ::k_f2PI, swing.fIntersectingDepth, 1e-2f);
        const Vec3 away = m_pB->m_frame.m_m33Rotation[1] - Vec3(0, 1, 0);
        EXPECT_LT(Dot(AxisMotion(swing), away), 0.0f);
        m_pA->RemoveJoint(&joint);
        TurnB(axis, 0.0f);
    }
}

// Both twist rows of each socket turn B about its axis against the way the row's bound was passed: a row along
// +x of B turns it back about -y, one along -x about +y.
TEST_F(JointRowsTest, TwistRowsTurnBAboutItsAxisTowardsTheirBounds)
{
    for (bool square : { false, true })
    {
        SCOPED_TRACE(square ? "square socket" : "limited socket");
        PhysicsJoint& joint = NewJoint();
        if (square)
            joint.InitialiseSquareSocket(Vec3(1, 0, 0), KQ::k_m33Identity, -0.5f, 0.5f, -0.5f, 0.5f, -0.5f, 0.5f);
        else
            joint.InitialiseLimitedBallAndSocket(Vec3(1, 0, 0), KQ::k_m33Identity, 3.14159265f, 0.4f);
        for (float twist : { 0.8f, -0.8f })
        {
            SCOPED_TRACE(twist);
            TurnB(Vec3(0, 1, 0), twist);
            int twistRows = 0;
            for (const std::vector<Collision>& chain : Rows(joint))
            {
                if (chain.size() != 1 || Dot(chain[0].v3Position - Vec3(1, 0, 0), Vec3(0, 0, 1)) < 0.5f * Lever())
                    continue;   // not a twist row, which stands at B's z axis tip
                ++twistRows;
                const float along = Dot(chain[0].v3Normal, m_pB->m_frame.m_m33Rotation[0]);
                ASSERT_NEAR(1.0f, std::fabs(along), 1e-5f);
                EXPECT_LT(along * Dot(RelativeSpin(chain[0]), m_pB->m_frame.m_m33Rotation[1]), 0.0f);
                if (square)
                {
                    // The one row of the bound passed, turning the twist back towards 0.
                    EXPECT_GT(chain[0].fIntersectingDepth, 0.0f);
                    EXPECT_LT(twist * Dot(RelativeSpin(chain[0]), Vec3(0, 1, 0)), 0.0f);
                }
            }
            EXPECT_EQ(square ? 1 : 2, twistRows);
        }
        m_pA->RemoveJoint(&joint);
        TurnB(Vec3(0, 1, 0), 0.0f);
    }
}

// Every plane is slack while B's axis is inside the pyramid; tilted beyond a corner, that corner's plane (the fourth
// for -x and -z) is violated and its impulse turns B's axis back towards A's.
TEST_F(JointRowsTest, SquareSocketPlanesPointIntoThePyramid)
{
    PhysicsJoint& joint = NewJoint();
    joint.InitialiseSquareSocket(Vec3(1, 0, 0), KQ::k_m33Identity, -0.3f, 0.3f, -1.0f, 1.0f, -0.3f, 0.3f);
    const Chains rest = Rows(joint);
    ASSERT_EQ(5u, rest.size());             // four planes, no twist row, the position chain
    for (int i = 0; i < 4; ++i)
        EXPECT_LT(rest[i][0].fIntersectingDepth, 0.0f) << "plane " << i;

    struct Tilt
    {
        Vec3 v3Axis;        // B turned about it by 0.8: its y axis tips towards the corner
        int nPlane;
    };
    // Turning about +x tips y towards +z, about -z tips it towards +x: the planes guard the corners (+x, +z),
    // (+x, -z), (-x, +z) and (-x, -z) in turn.
    const Tilt tilts[4] = { { Vec3(1, 0, -1), 0 }, { Vec3(-1, 0, -1), 1 }, { Vec3(1, 0, 1), 2 }, { Vec3(-1, 0, 1), 3 } };
    for (const Tilt& tilt : tilts)
    {
        SCOPED_TRACE(tilt.nPlane);
        TurnB(tilt.v3Axis, 0.8f);
        const Chains chains = Rows(joint);
        ASSERT_GE(chains.size(), 5u);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(i == tilt.nPlane, chains[i][0].fIntersectingDepth > 0.0f) << "plane " << i;
        const Vec3 away = m_pB->m_frame.m_m33Rotation[1] - Vec3(0, 1, 0);
        EXPECT_LT(Dot(AxisMotion(chains[tilt.nPlane][0]), away), 0.0f);
    }
}
} // namespace
