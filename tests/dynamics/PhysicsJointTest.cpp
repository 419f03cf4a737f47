// Joint set-ups: the type, flags, angles and fields each of the 24 writes and those it leaves; the limits of the
// limited and square sockets and the hinge; world data carried into turned, moved bodies and back; joints to the
// world.
#include "dynamics/JointTestSupport.h"
#include "support/Near.h"
#include <cmath>
#include <limits>
#include <random>

namespace
{
using KQ::EulerAngles;
using KQ::Mat33;
using KQ::MFrame;
using KQ::Vec3;
using Joint = KQ::PhysicsJoint;

// World data shared by the cases.
const Vec3 k_v3Anchor(0.5f, 1.5f, -2.0f);
// Its squares sum to 1 (0.2304 + 0.36 + 0.4096). The length matters in the hinge cases, where the
// axis is stored as given in row 1 of the frame. No two components have the same size, so an
// exchanged pair would show.
const Vec3 k_v3Direction(0.48f, -0.6f, 0.64f);        // unit
const Vec3 k_v3AnchorA(0.25f, -0.75f, 1.0f);          // body-space data of the Ex and ResetAsType forms
const Vec3 k_v3AnchorB(-1.0f, 0.5f, 0.125f);
const Vec3 k_v3DirectionB(0.0f, 0.6f, -0.8f);
// Ends of the slider's segment. They differ in x, y and z, so the segment has a length and
// swapping the ends changes all three coordinates.
const Vec3 k_v3End0(2.0f, 0.0f, -1.0f);
const Vec3 k_v3End1(3.0f, 1.0f, -1.5f);
const EulerAngles k_minAngles(-0.3f, -0.2f, -0.1f);
const EulerAngles k_maxAngles(0.4f, 0.5f, 0.6f);
constexpr float k_fMaxAngle = 0.4f;

// Turned about all three axes, so it lines up with none of them and a product taken in the wrong
// order or with a missing transpose gives other rows. The same inputs are used at each call, which
// is why later tests can compare a stored frame with a fresh JointFrame() exactly.
Mat33 JointFrame()
{
    Mat33 frame;
    frame.Initialise(EulerAngles(0.3f, -0.7f, 1.1f));
    return frame;
}

// The rotation the Ex forms are handed for body A. Those forms take the rotation as an argument,
// so the caller has to pass the one that belongs to the body.
Mat33 RotationA()
{
    return KQTest::TurnedFrameA().m_m33Rotation;
}

Mat33 RotationB()
{
    return KQTest::TurnedFrameB().m_m33Rotation;
}

// A joint whose every field holds a value no set-up writes, with all seven flags set (broken and breakable too).
void FillWithSentinels(Joint& joint)
{
    joint.m_v3PosOnObjectA = Vec3(101.0f, 102.0f, 103.0f);
    joint.m_v3PosOnObjectB = Vec3(104.0f, 105.0f, 106.0f);
    joint.m_v3DirectionOnObjectA = Vec3(107.0f, 108.0f, 109.0f);
    joint.m_v3DirectionOnObjectB = Vec3(110.0f, 111.0f, 112.0f);
    // Twice and three times the identity are no rotations and differ from each other, so a side
    // that was written, or copied from the other side, stands out.
    joint.m_m33JointOrientationA = Mat33(Vec3(2.0f, 0.0f, 0.0f), Vec3(0.0f, 2.0f, 0.0f), Vec3(0.0f, 0.0f, 2.0f));
    joint.m_m33JointOrientationB = Mat33(Vec3(3.0f, 0.0f, 0.0f), Vec3(0.0f, 3.0f, 0.0f), Vec3(0.0f, 0.0f, 3.0f));
    joint.m_minAngles = EulerAngles(-7.0f, -8.0f, -9.0f);
    joint.m_maxAngles = EulerAngles(7.0f, 8.0f, 9.0f);
    // Not zero on purpose: most set-ups must clear these angles and the sliders must keep them,
    // and only a value other than zero tells the two apart.
    joint.m_currentAngles = EulerAngles(0.1f, 0.2f, 0.3f);
    joint.m_nType = 99;
    // All seven low bits, so a set-up that clears just some of the flags leaves a remainder and
    // fails the comparison with 0.
    joint.m_nFlags = 0x7F;
    joint.m_fMaxAngle = 9.0f;
    // The break force, the frame stamp and the user pointer have no bit in Field: they must come
    // through each set-up in the table unchanged.
    joint.m_fBreakForce = 8.0f;
    joint.m_nFrameStamp = 7;
    // Static, so its address stays valid after this function returns and is the same for all
    // joints filled here. The pointer is compared, the int is not used.
    static int s_userData;
    joint.m_pUserData = &s_userData;
}

// One bit per thing a set-up may write, combined with |. ORIENTATIONS and ANGLE_LIMITS each stand
// for a pair of members. The type, the flags and the current angles have no bit because
// ExpectedAfter gives them known values instead of copying them.
enum Field : unsigned
{
    POS_A = 0x1,
    POS_B = 0x2,
    DIR_A = 0x4,
    DIR_B = 0x8,
    ORIENTATIONS = 0x10,
    ANGLE_LIMITS = 0x20,
    MAX_ANGLE = 0x40
};
// Also used for the vector constraint, which has no anchor of its own but still writes both
// positions: it belongs here because they are overwritten, not left.
constexpr unsigned k_nSocketFields = POS_A | POS_B | DIR_A | DIR_B | MAX_ANGLE;
// The rotation constraint shares this mask for the same reason: it sets both anchors to zero. The
// hinge is here too, since it ends up as an Euler constraint.
constexpr unsigned k_nFramedFields = POS_A | POS_B | ORIENTATIONS | ANGLE_LIMITS;
// DIR_A is in the mask although a slider has no direction: the second end of its segment is kept
// in that member. DIR_B and the largest angle are not touched.
constexpr unsigned k_nSliderFields = POS_A | POS_B | DIR_A;

struct SetUpCase
{
    const char* pName;
    // A plain function pointer, so the lambdas in the table can capture nothing and take their
    // data from the constants and helper functions above.
    void (*pSetUp)(Joint&);
    Joint::Type eType;
    unsigned nFields;           // the fields the set-up writes; every other one must keep its value
    // True for the three slider rows, where m_currentAngles must keep the sentinel's value; with
    // false it must come back as zero.
    bool bKeepsAngles;
};

// Three rows for each of eight kinds of joint: the form taking world data, the Ex form and the
// reset form, 24 in all. A set-up added to the joint is covered by the field test once it has a
// row here with the right mask. The hinge rows expect the Euler type, as a hinge has none of its
// own.
const SetUpCase k_setUpCases[] = {
    { "InitialiseBallAndSocket",
      [](Joint& j) { j.InitialiseBallAndSocket(k_v3Anchor, k_v3Direction, k_fMaxAngle); },
      Joint::PHYSICS_JOINT_TYPE_SOCKET, k_nSocketFields, false },
    { "InitialiseBallAndSocketEx",
      [](Joint& j)
      { j.InitialiseBallAndSocketEx(k_v3AnchorA, k_v3AnchorB, k_v3Direction, k_v3DirectionB, k_fMaxAngle); },
      Joint::PHYSICS_JOINT_TYPE_SOCKET, k_nSocketFields, false },
    { "ResetAsTypeSocket",
      [](Joint& j) { j.ResetAsTypeSocket(k_v3AnchorA, k_v3AnchorB, k_v3Direction, k_v3DirectionB, k_fMaxAngle); },
      Joint::PHYSICS_JOINT_TYPE_SOCKET, k_nSocketFields, false },
    { "InitialiseLimitedBallAndSocket",
      [](Joint& j) { j.InitialiseLimitedBallAndSocket(k_v3Anchor, JointFrame(), 0.3f, 0.5f); },
      Joint::PHYSICS_JOINT_TYPE_LIMITED_SOCKET, k_nFramedFields, false },
    { "InitialiseLimitedBallAndSocketEx",
      [](Joint& j)
      {
          j.InitialiseLimitedBallAndSocketEx(k_v3AnchorA, k_v3AnchorB, JointFrame(), RotationA(), RotationB(), 0.3f,
                                             0.5f);
      },
      Joint::PHYSICS_JOINT_TYPE_LIMITED_SOCKET, k_nFramedFields, false },
    { "ResetAsTypeLimitedSocket",
      [](Joint& j) { j.ResetAsTypeLimitedSocket(k_v3AnchorA, k_v3AnchorB, JointFrame(), 0.3f, 0.5f); },
      Joint::PHYSICS_JOINT_TYPE_LIMITED_SOCKET, k_nFramedFields, false },
    { "InitialiseSquareSocket",
      [](Joint& j) { j.InitialiseSquareSocket(k_v3Anchor, JointFrame(), -0.1f, 0.2f, -0.3f, 0.4f, -0.5f, 0.6f); },
      Joint::PHYSICS_JOINT_TYPE_SQUARE_SOCKET, k_nFramedFields, false },
    { "InitialiseSquareSocketEx",
      [](Joint& j)
      {
          // The bounds come in pairs, minimum before maximum, one pair per angle: -0.1 to 0.2,
          // -0.3 to 0.4, -0.5 to 0.6. All lie further out than a hundredth, so the set-up has no
          // reason to open them.
          j.InitialiseSquareSocketEx(k_v3AnchorA, k_v3AnchorB, JointFrame(), RotationA(), RotationB(), -0.1f, 0.2f,
                                     -0.3f, 0.4f, -0.5f, 0.6f);
      },
      Joint::PHYSICS_JOINT_TYPE_SQUARE_SOCKET, k_nFramedFields, false },
    { "ResetAsTypeSquareSocket",
      [](Joint& j)
      { j.ResetAsTypeSquareSocket(k_v3AnchorA, k_v3AnchorB, JointFrame(), -0.1f, 0.2f, -0.3f, 0.4f, -0.5f, 0.6f); },
      Joint::PHYSICS_JOINT_TYPE_SQUARE_SOCKET, k_nFramedFields, false },
    { "InitialiseSlider", [](Joint& j) { j.InitialiseSlider(k_v3Anchor, k_v3End0, k_v3End1); },
      Joint::PHYSICS_JOINT_TYPE_SLIDER, k_nSliderFields, true },
    { "InitialiseSliderEx", [](Joint& j) { j.InitialiseSliderEx(k_v3AnchorA, k_v3End0, k_v3End1); },
      Joint::PHYSICS_JOINT_TYPE_SLIDER, k_nSliderFields, true },
    { "ResetAsTypeSlider", [](Joint& j) { j.ResetAsTypeSlider(k_v3AnchorA, k_v3End0, k_v3End1); },
      Joint::PHYSICS_JOINT_TYPE_SLIDER, k_nSliderFields, true },
    { "InitialiseRotationConstraint",
      [](Joint& j) { j.InitialiseRotationConstraint(JointFrame(), k_minAngles, k_maxAngles); },
      Joint::PHYSICS_JOINT_TYPE_ROTATION_CONSTRAINT, k_nFramedFields, false },
    { "InitialiseRotationConstraintEx",
      [](Joint& j)
      { j.InitialiseRotationConstraintEx(JointFrame(), RotationA(), RotationB(), k_minAngles, k_maxAngles); },
      Joint::PHYSICS_JOINT_TYPE_ROTATION_CONSTRAINT, k_nFramedFields, false },
    { "ResetAsTypeRotationConstraint",
      [](Joint& j) { j.ResetAsTypeRotationConstraint(JointFrame(), k_minAngles, k_maxAngles); },
      Joint::PHYSICS_JOINT_TYPE_ROTATION_CONSTRAINT, k_nFramedFields, false },
    { "InitialiseVectorConstraint", [](Joint& j) { j.InitialiseVectorConstraint(k_v3Direction, k_fMaxAngle); },
      Joint::PHYSICS_JOINT_TYPE_VECTOR_CONSTRAINT, k_nSocketFields, false },
    { "InitialiseVectorConstraintEx",
      [](Joint& j) { j.InitialiseVectorConstraintEx(k_v3Direction, k_v3DirectionB, k_fMaxAngle); },
      Joint::PHYSICS_JOINT_TYPE_VECTOR_CONSTRAINT, k_nSocketFields, false },
    { "ResetAsTypeVectorConstraint",
      [](Joint& j) { j.ResetAsTypeVectorConstraint(k_v3Direction, k_v3DirectionB, k_fMaxAngle); },
      Joint::PHYSICS_JOINT_TYPE_VECTOR_CONSTRAINT, k_nSocketFields, false },
    { "InitialiseEulerConstraint",
      [](Joint& j) { j.InitialiseEulerConstraint(k_v3Anchor, JointFrame(), k_minAngles, k_maxAngles); },
      Joint::PHYSICS_JOINT_TYPE_EULER_CONSTRAINT, k_nFramedFields, false },
    { "InitialiseEulerConstraintEx",
      [](Joint& j)
      {
          j.InitialiseEulerConstraintEx(k_v3AnchorA, k_v3AnchorB, JointFrame(), RotationA(), RotationB(), k_minAngles,
                                        k_maxAngles);
      },
      Joint::PHYSICS_JOINT_TYPE_EULER_CONSTRAINT, k_nFramedFields, false },
    { "Reset", [](Joint& j) { j.Reset(k_v3AnchorA, k_v3AnchorB, JointFrame(), k_minAngles, k_maxAngles); },
      Joint::PHYSICS_JOINT_TYPE_EULER_CONSTRAINT, k_nFramedFields, false },
    { "InitialiseHinge", [](Joint& j) { j.InitialiseHinge(k_v3Anchor, k_v3Direction, -0.5f, 1.0f); },
      Joint::PHYSICS_JOINT_TYPE_EULER_CONSTRAINT, k_nFramedFields, false },
    { "InitialiseHingeEx",
      [](Joint& j)
      {
          // The two directions are not parallel: their cross product is (0.096, 0.384, 0.288). The
          // frame is therefore built from them and is not the identity that parallel vectors give.
          j.InitialiseHingeEx(k_v3AnchorA, k_v3AnchorB, k_v3Direction, k_v3DirectionB, RotationA(), RotationB(), -0.5f,
                              1.0f);
      },
      Joint::PHYSICS_JOINT_TYPE_EULER_CONSTRAINT, k_nFramedFields, false },
    { "ResetAsTypeHinge",
      [](Joint& j) { j.ResetAsTypeHinge(k_v3AnchorA, k_v3AnchorB, k_v3Direction, k_v3DirectionB, -0.5f, 1.0f); },
      Joint::PHYSICS_JOINT_TYPE_EULER_CONSTRAINT, k_nFramedFields, false },
};

// The sentinel joint with what the case may write taken from the result: equal to the result exactly when the
// set-up left every other field alone.
Joint ExpectedAfter(const SetUpCase& c, const Joint& sentinel, const Joint& result)
{
    // Starts from the sentinel, so a field that no line below touches is required to be unchanged.
    Joint expected = sentinel;
    // A field in the mask takes the result's own value and so matches whatever was written. This
    // comparison is about what must stay alone; the values themselves are checked in the later
    // tests.
    if (c.nFields & POS_A)
        expected.m_v3PosOnObjectA = result.m_v3PosOnObjectA;
    if (c.nFields & POS_B)
        expected.m_v3PosOnObjectB = result.m_v3PosOnObjectB;
    if (c.nFields & DIR_A)
        expected.m_v3DirectionOnObjectA = result.m_v3DirectionOnObjectA;
    if (c.nFields & DIR_B)
        expected.m_v3DirectionOnObjectB = result.m_v3DirectionOnObjectB;
    if (c.nFields & ORIENTATIONS)
    {
        expected.m_m33JointOrientationA = result.m_m33JointOrientationA;
        expected.m_m33JointOrientationB = result.m_m33JointOrientationB;
    }
    if (c.nFields & ANGLE_LIMITS)
    {
        expected.m_minAngles = result.m_minAngles;
        expected.m_maxAngles = result.m_maxAngles;
    }
    if (c.nFields & MAX_ANGLE)
        expected.m_fMaxAngle = result.m_fMaxAngle;
    // Zero is demanded here, not copied from the result, so a set-up that forgets to clear the
    // angles fails with the sentinel's 0.1, 0.2, 0.3.
    if (!c.bKeepsAngles)
        expected.m_currentAngles = EulerAngles();
    // The type and the flags are also stated outright: a type left at 99, or any of the 0x7F flag
    // bits still set, makes the joints differ.
    expected.m_nType = static_cast<unsigned short>(c.eType);
    expected.m_nFlags = 0;
    return expected;
}

using JointSetUps = KQTest::TurnedBodies;

// On a joint between two bodies and on one to the world, each from a state no set-up writes.
TEST_F(JointSetUps, EachRetypesClearsEveryFlagAndLeavesWhatItDoesNotName)
{
    // The cast gives both list entries the same pointer type. With a bare nullptr the loop could
    // not deduce one element type for the list.
    for (KQ::DynamicObject* pObjectB : { &m_bodyB, static_cast<KQ::DynamicObject*>(nullptr) })
    {
        for (const SetUpCase& c : k_setUpCases)
        {
            SCOPED_TRACE(::testing::Message() << c.pName << (pObjectB ? " between bodies" : " to the world"));
            Joint joint;
            // Must come before the sentinels, since a fresh joint gets values of its own.
            // FillWithSentinels leaves the two body pointers alone, so the set-up still sees the
            // bodies given here.
            joint.Initialise(&m_bodyA, pObjectB);
            FillWithSentinels(joint);
            // Copied before the set-up runs; it is the record of what every untouched field has to
            // hold afterwards.
            const Joint sentinel = joint;
            c.pSetUp(joint);
            EXPECT_TRUE(KQTest::SameJoint(ExpectedAfter(c, sentinel, joint), joint));
        }
    }
}

TEST_F(JointSetUps, AFreshJointIsBrokenUntilASetUpAndASetUpClearsBreakable)
{
    Joint* pJoint = m_bodyA.AddJoint(&m_bodyB);
    ASSERT_NE(nullptr, pJoint);
    // The type of a fresh joint already reads as a socket, so it does not tell whether a set-up
    // has been made. The broken flag does, and it is the only flag set.
    EXPECT_EQ(Joint::PHYSICS_JOINT_FLAG_BROKEN, pJoint->m_nFlags);
    EXPECT_EQ(Joint::PHYSICS_JOINT_TYPE_SOCKET, pJoint->m_nType);
    EXPECT_TRUE(KQTest::SameRows(KQ::k_m33Identity, pJoint->m_m33JointOrientationA));
    EXPECT_TRUE(KQTest::SameRows(KQ::k_m33Identity, pJoint->m_m33JointOrientationB));
    // Added with |=, so the joint is broken and breakable at once, and the 0 expected after the
    // set-up shows that both bits went.
    pJoint->m_nFlags |= Joint::PHYSICS_JOINT_FLAG_BREAKABLE;
    pJoint->m_fBreakForce = 5.0f;
    pJoint->InitialiseBallAndSocket(k_v3Anchor, k_v3Direction, k_fMaxAngle);
    EXPECT_EQ(0, pJoint->m_nFlags);
    // The force outlives the set-up while the breakable flag does not: code that sets a joint up
    // again and wants it breakable has to raise the flag afterwards, but need not give the force
    // again.
    EXPECT_EQ(5.0f, pJoint->m_fBreakForce);
}

TEST_F(JointSetUps, ALimitedSocketTakesItsLimitsFromTwoFloats)
{
    Joint joint;
    joint.Initialise(&m_bodyA, &m_bodyB);
    joint.InitialiseLimitedBallAndSocket(k_v3Anchor, JointFrame(), 0.3f, 0.5f);
    // The second float, 0.5, becomes the range of the first angle, -0.5 to 0.5. The first float,
    // 0.3, goes unchanged into the second slot of the minimum, whose maximum is 0. That slot holds
    // a single limit, then, and must not be read as a range from minimum to maximum.
    EXPECT_TRUE(KQTest::SameAngles(EulerAngles(-0.5f, 0.3f, 0.0f), joint.m_minAngles));
    EXPECT_TRUE(KQTest::SameAngles(EulerAngles(0.5f, 0.0f, 0.0f), joint.m_maxAngles));
}

// Each limit on each axis: a minimum above -0.01 or a maximum below 0.01 is opened to it, any other is kept.
TEST_F(JointSetUps, ASquareSocketOpensEveryLimitToAtLeastAHundredth)
{
    struct LimitCase
    {
        const char* pName;
        float fMin, fMax, fStoredMin, fStoredMax;
    };
    // The stored minimum is the lower of fMin and -0.01, the stored maximum the higher of fMax and
    // 0.01. In the last case the minimum 0.2 becomes -0.01 and the maximum -0.2 becomes 0.01: the
    // two ends are treated apart and not exchanged, and the result always has zero strictly
    // inside.
    const LimitCase cases[] = {
        { "zero both ways", 0.0f, 0.0f, -0.01f, 0.01f },
        { "wide open", -0.5f, 0.7f, -0.5f, 0.7f },
        { "exactly a hundredth", -0.01f, 0.01f, -0.01f, 0.01f },
        { "just inside", -0.009f, 0.009f, -0.01f, 0.01f },
        { "both on one side", 0.2f, -0.2f, -0.01f, 0.01f },
    };
    for (const LimitCase& c : cases)
    {
        SCOPED_TRACE(c.pName);
        Joint joint;
        joint.Initialise(&m_bodyA, &m_bodyB);
        // The same pair on all three angles, so one expected number per side covers them all.
        joint.InitialiseSquareSocket(k_v3Anchor, JointFrame(), c.fMin, c.fMax, c.fMin, c.fMax, c.fMin, c.fMax);
        EXPECT_TRUE(KQTest::SameAngles(EulerAngles(c.fStoredMin, c.fStoredMin, c.fStoredMin), joint.m_minAngles));
        EXPECT_TRUE(KQTest::SameAngles(EulerAngles(c.fStoredMax, c.fStoredMax, c.fStoredMax), joint.m_maxAngles));
        // Here wide limits stand next to the tested ones, which shows that a limit is opened
        // without regard to its neighbour and lands in its own slot. With the zero case the
        // minimum must be (-0.01, -1, -0.01) and the maximum (1, 0.01, 0.01).
        joint.ResetAsTypeSquareSocket(k_v3AnchorA, k_v3AnchorB, JointFrame(), c.fMin, 1.0f, -1.0f, c.fMax, c.fMin,
                                      c.fMax);
        EXPECT_TRUE(KQTest::SameAngles(EulerAngles(c.fStoredMin, -1.0f, c.fStoredMin), joint.m_minAngles));
        EXPECT_TRUE(KQTest::SameAngles(EulerAngles(1.0f, c.fStoredMax, c.fStoredMax), joint.m_maxAngles));
    }
}

// The body-space values carried back with the bodies' frames give the world data again.
TEST_F(JointSetUps, WorldFormsOnTurnedMovedBodiesMapBackToTheWorldData)
{
    const MFrame frameA = KQTest::TurnedFrameA();
    const MFrame frameB = KQTest::TurnedFrameB();
    const Mat33& rotationA = frameA.m_m33Rotation;
    const Mat33& rotationB = frameB.m_m33Rotation;
    const Mat33 frame = JointFrame();
    // Going into a body's space and back again rounds twice, so these comparisons need a margin.
    // Values that are merely stored are compared exactly elsewhere.
    constexpr float k_fTolerance = 1.0e-5f;
    // One joint serves all the set-ups below, so each must overwrite what the one before it left.
    Joint joint;
    joint.Initialise(&m_bodyA, &m_bodyB);

    joint.InitialiseBallAndSocket(k_v3Anchor, k_v3Direction, k_fMaxAngle);
    EXPECT_TRUE(KQTest::Vec3Near(k_v3Anchor, joint.m_v3PosOnObjectA * frameA, k_fTolerance));
    EXPECT_TRUE(KQTest::Vec3Near(k_v3Anchor, joint.m_v3PosOnObjectB * frameB, k_fTolerance));
    EXPECT_TRUE(KQTest::Vec3Near(k_v3Direction, joint.m_v3DirectionOnObjectA * rotationA, k_fTolerance));
    // B's direction is stored negated. The two directions of a socket point opposite ways when the
    // joint is straight, and code that measures the bend has to allow for that sign.
    EXPECT_TRUE(KQTest::Vec3Near(-k_v3Direction, joint.m_v3DirectionOnObjectB * rotationB, k_fTolerance));
    EXPECT_EQ(k_fMaxAngle, joint.m_fMaxAngle);

    // The four set-ups with an anchor and a frame.
    const struct
    {
        const char* pName;
        void (*pSetUp)(Joint&);
    } framed[] = {
        { "limited socket", [](Joint& j) { j.InitialiseLimitedBallAndSocket(k_v3Anchor, JointFrame(), 0.3f, 0.5f); } },
        { "square socket",
          [](Joint& j) { j.InitialiseSquareSocket(k_v3Anchor, JointFrame(), -1, 1, -1, 1, -1, 1); } },
        { "Euler constraint",
          [](Joint& j) { j.InitialiseEulerConstraint(k_v3Anchor, JointFrame(), k_minAngles, k_maxAngles); } },
    };
    for (const auto& c : framed)
    {
        SCOPED_TRACE(c.pName);
        c.pSetUp(joint);
        EXPECT_TRUE(KQTest::Vec3Near(k_v3Anchor, joint.m_v3PosOnObjectA * frameA, k_fTolerance));
        EXPECT_TRUE(KQTest::Vec3Near(k_v3Anchor, joint.m_v3PosOnObjectB * frameB, k_fTolerance));
        // The stored matrix is the frame times the transpose of the body's rotation, so
        // multiplying by that rotation gives the frame back. Both sides come back to the same
        // frame, which means the joint starts with no turn between its two halves.
        EXPECT_TRUE(KQTest::Mat33Near(frame, joint.m_m33JointOrientationA * rotationA, k_fTolerance));
        EXPECT_TRUE(KQTest::Mat33Near(frame, joint.m_m33JointOrientationB * rotationB, k_fTolerance));
    }

    // The hinge's world frame turns about the axis: row 1 carried back is the axis.
    joint.InitialiseHinge(k_v3Anchor, k_v3Direction, -0.5f, 1.0f);
    EXPECT_TRUE(KQTest::Vec3Near(k_v3Anchor, joint.m_v3PosOnObjectA * frameA, k_fTolerance));
    EXPECT_TRUE(KQTest::Vec3Near(k_v3Anchor, joint.m_v3PosOnObjectB * frameB, k_fTolerance));
    // The axis is row 1 on both sides, so a turn about it leaves the two rows together.
    EXPECT_TRUE(KQTest::Vec3Near(k_v3Direction, joint.m_m33JointOrientationA[1] * rotationA, k_fTolerance));
    EXPECT_TRUE(KQTest::Vec3Near(k_v3Direction, joint.m_m33JointOrientationB[1] * rotationB, k_fTolerance));

    joint.InitialiseSlider(k_v3Anchor, k_v3End0, k_v3End1);
    EXPECT_TRUE(KQTest::Vec3Near(k_v3Anchor, joint.m_v3PosOnObjectA * frameA, k_fTolerance));
    EXPECT_TRUE(KQTest::Vec3Near(k_v3End0, joint.m_v3PosOnObjectB * frameB, k_fTolerance));
    // The second end is a point in B's space, despite the member it is kept in. It has to be
    // carried back with B's whole frame, translation included; using A's frame or the rotation
    // alone would give another point.
    EXPECT_TRUE(KQTest::Vec3Near(k_v3End1, joint.m_v3DirectionOnObjectA * frameB, k_fTolerance));

    joint.InitialiseRotationConstraint(frame, k_minAngles, k_maxAngles);
    EXPECT_TRUE(KQTest::Mat33Near(frame, joint.m_m33JointOrientationA * rotationA, k_fTolerance));
    EXPECT_TRUE(KQTest::Mat33Near(frame, joint.m_m33JointOrientationB * rotationB, k_fTolerance));
    // The slider before this wrote both anchors, so exact zeros show that the rotation constraint
    // clears them instead of leaving old points behind.
    EXPECT_TRUE(KQTest::SameXYZ(Vec3(), joint.m_v3PosOnObjectA));
    EXPECT_TRUE(KQTest::SameXYZ(Vec3(), joint.m_v3PosOnObjectB));

    joint.InitialiseVectorConstraint(k_v3Direction, k_fMaxAngle);
    EXPECT_TRUE(KQTest::Vec3Near(k_v3Direction, joint.m_v3DirectionOnObjectA * rotationA, k_fTolerance));
    // Unlike a socket's, this direction has the same sign on both sides: the two coincide when
    // nothing is bent.
    EXPECT_TRUE(KQTest::Vec3Near(k_v3Direction, joint.m_v3DirectionOnObjectB * rotationB, k_fTolerance));
    EXPECT_TRUE(KQTest::SameXYZ(Vec3(), joint.m_v3PosOnObjectA));
}

// With no body B the B side is the world's: the world values themselves, the frame as given.
TEST_F(JointSetUps, AJointToTheWorldKeepsWorldValuesOnItsSecondSide)
{
    Joint joint;
    joint.Initialise(&m_bodyA, nullptr);
    joint.InitialiseBallAndSocket(k_v3Anchor, k_v3Direction, k_fMaxAngle);
    // Exact, because with no body on this side there is nothing to transform and so nothing to
    // round. The A side still goes through its body and needs the tolerance.
    EXPECT_TRUE(KQTest::SameXYZ(k_v3Anchor, joint.m_v3PosOnObjectB));
    EXPECT_TRUE(KQTest::SameXYZ(-k_v3Direction, joint.m_v3DirectionOnObjectB));
    EXPECT_TRUE(KQTest::Vec3Near(k_v3Anchor, joint.m_v3PosOnObjectA * KQTest::TurnedFrameA(), 1.0e-5f));

    joint.InitialiseEulerConstraint(k_v3Anchor, JointFrame(), k_minAngles, k_maxAngles);
    EXPECT_TRUE(KQTest::SameXYZ(k_v3Anchor, joint.m_v3PosOnObjectB));
    EXPECT_TRUE(KQTest::SameRows(JointFrame(), joint.m_m33JointOrientationB));

    joint.InitialiseSlider(k_v3Anchor, k_v3End0, k_v3End1);
    EXPECT_TRUE(KQTest::SameXYZ(k_v3End0, joint.m_v3PosOnObjectB));
    // The second end follows the B side, so for a joint to the world it too is the world point as
    // given, although the member is named for A.
    EXPECT_TRUE(KQTest::SameXYZ(k_v3End1, joint.m_v3DirectionOnObjectA));

    joint.InitialiseVectorConstraint(k_v3Direction, k_fMaxAngle);
    EXPECT_TRUE(KQTest::SameXYZ(k_v3Direction, joint.m_v3DirectionOnObjectB));
}

// Ex forms store M·Rᵀ for the rotations passed, ResetAsType forms the matrix itself on both sides; both keep the
// body-space anchors as given.
TEST_F(JointSetUps, ExFormsTurnTheFrameIntoEachBodyAndResetFormsStoreItAsGiven)
{
    const Mat33 frame = JointFrame();
    Joint joint;
    joint.Initialise(&m_bodyA, &m_bodyB);
    joint.InitialiseEulerConstraintEx(k_v3AnchorA, k_v3AnchorB, frame, RotationA(), RotationB(), k_minAngles,
                                      k_maxAngles);
    Mat33 expectedA, expectedB;
    // The expected matrices come from a multiplication by the transpose as well, which is why they
    // can be compared with the stored ones exactly.
    Mat33::MulByTranspose(frame, RotationA(), expectedA);
    Mat33::MulByTranspose(frame, RotationB(), expectedB);
    EXPECT_TRUE(KQTest::SameRows(expectedA, joint.m_m33JointOrientationA));
    EXPECT_TRUE(KQTest::SameRows(expectedB, joint.m_m33JointOrientationB));
    EXPECT_TRUE(KQTest::SameXYZ(k_v3AnchorA, joint.m_v3PosOnObjectA));
    EXPECT_TRUE(KQTest::SameXYZ(k_v3AnchorB, joint.m_v3PosOnObjectB));

    // The joint still holds the turned frames of the Ex form, so finding the plain frame on both
    // sides shows that the reset form wrote them again.
    joint.ResetAsTypeLimitedSocket(k_v3AnchorA, k_v3AnchorB, frame, 0.3f, 0.5f);
    EXPECT_TRUE(KQTest::SameRows(frame, joint.m_m33JointOrientationA));
    EXPECT_TRUE(KQTest::SameRows(frame, joint.m_m33JointOrientationB));
    EXPECT_TRUE(KQTest::SameXYZ(k_v3AnchorA, joint.m_v3PosOnObjectA));
    EXPECT_TRUE(KQTest::SameXYZ(k_v3AnchorB, joint.m_v3PosOnObjectB));
}

// Row 1 is the axis as given; row 0 is normal to it and to the coordinate axis of its smallest component (z giving
// way on ties, to y when |x| > |y|, else to x), so it has no part along that axis; row 2 completes the frame.
TEST_F(JointSetUps, AHingeFrameHasTheseRows)
{
    constexpr float r2 = 0.70710678f;      // 1/√2
    constexpr float r5 = 0.44721360f;      // 1/√5
    // Take (2, -1, 0.5): z is the smallest in size, so row 0 is the axis crossed with z, (-1, -2,
    // 0), divided by √5. Row 2 is row 0 crossed with the axis, (-r5, 0.5·r5, 5·r5). For (1, 0, 0)
    // y and z tie at 0; z gives way, and as x is larger than y the cross is with y, giving (0, 0,
    // 1).
    const struct
    {
        const char* pName;
        Vec3 v3Axis;
        // Row 0 has unit length but row 2 has the length of the axis: (1, 1, 0) gives (0, 0,
        // 2·r2), which is √2 long. For an axis that is not a unit vector the frame is therefore no
        // rotation.
        Mat33 m33Rows;
    } cases[] = {
        { "about x, crossing y", Vec3(1, 0, 0), Mat33(Vec3(0, 0, 1), Vec3(1, 0, 0), Vec3(0, 1, 0)) },
        { "about y, crossing x", Vec3(0, 1, 0), Mat33(Vec3(0, 0, -1), Vec3(0, 1, 0), Vec3(1, 0, 0)) },
        { "about z, crossing x", Vec3(0, 0, 1), Mat33(Vec3(0, 1, 0), Vec3(0, 0, 1), Vec3(1, 0, 0)) },
        { "(1, 1, 0) crossing z", Vec3(1, 1, 0), Mat33(Vec3(r2, -r2, 0), Vec3(1, 1, 0), Vec3(0, 0, 2 * r2)) },
        { "(1, 1, 1) crossing x", Vec3(1, 1, 1), Mat33(Vec3(0, r2, -r2), Vec3(1, 1, 1), Vec3(2 * r2, -r2, -r2)) },
        { "(1, 0, 1) crossing y", Vec3(1, 0, 1), Mat33(Vec3(-r2, 0, r2), Vec3(1, 0, 1), Vec3(0, 2 * r2, 0)) },
        { "(0, 1, 1) crossing x", Vec3(0, 1, 1), Mat33(Vec3(0, r2, -r2), Vec3(0, 1, 1), Vec3(2 * r2, 0, 0)) },
        { "(2, -1, 0.5) crossing z", Vec3(2, -1, 0.5f),
          Mat33(Vec3(-r5, -2 * r5, 0), Vec3(2, -1, 0.5f), Vec3(-r5, 0.5f * r5, 5 * r5)) },
    };
    KQ::DynamicObject placed;                       // at the identity, so the stored frame is the world frame
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pName);
        Joint joint;
        joint.Initialise(&placed, nullptr);
        joint.InitialiseHinge(k_v3Anchor, c.v3Axis, -0.5f, 1.0f);
        EXPECT_TRUE(KQTest::Mat33Near(c.m33Rows, joint.m_m33JointOrientationA, 1.0e-6f));
        // With A at the identity and no B, neither side changes the frame, so both copies must be
        // identical to the last bit.
        EXPECT_TRUE(KQTest::SameRows(joint.m_m33JointOrientationA, joint.m_m33JointOrientationB));
        EXPECT_TRUE(KQTest::SameXYZ(c.v3Axis, joint.m_m33JointOrientationA[1]));
        // The limits go to the second angle, the turn about row 1. The other two have 0 as both
        // bounds, which fixes them and leaves the hinge its one freedom.
        EXPECT_TRUE(KQTest::SameAngles(EulerAngles(0.0f, -0.5f, 0.0f), joint.m_minAngles));
        EXPECT_TRUE(KQTest::SameAngles(EulerAngles(0.0f, 1.0f, 0.0f), joint.m_maxAngles));
        EXPECT_EQ(Joint::PHYSICS_JOINT_TYPE_EULER_CONSTRAINT, joint.m_nType);
    }
}

// Random unit axes, fixed seed: every frame is a rotation whose row 1 is the axis; a longer axis is kept as given.
TEST_F(JointSetUps, AHingeAboutAnyUnitAxisIsARotationAboutIt)
{
    // The seed fixes the generator's sequence, but the standard leaves the distribution's
    // arithmetic to the library. The drawn axes can differ between platforms, so nothing below
    // relies on particular ones.
    std::mt19937 random(16);
    std::uniform_real_distribution<float> coordinate(-1.0f, 1.0f);
    KQ::DynamicObject placed;
    int frames = 0;
    for (int trial = 0; trial < 200; ++trial)
    {
        const Vec3 raw(coordinate(random), coordinate(random), coordinate(random));
        // A very short vector has a poorly defined direction. Few are dropped: the ball of radius
        // 0.1 takes up about a two-thousandth of the cube.
        if (raw.GetMagnitude() < 0.1f)
            continue;
        const Vec3 axis = KQ::GetNormalised(raw);
        Joint joint;
        joint.Initialise(&placed, nullptr);
        joint.InitialiseHinge(k_v3Anchor, axis, 0.0f, 0.0f);
        const Mat33& frame = joint.m_m33JointOrientationA;
        ASSERT_TRUE(KQTest::IsRotation(frame, 1.0e-5f)) << "axis " << axis.x << ", " << axis.y << ", " << axis.z;
        ASSERT_TRUE(KQTest::SameXYZ(axis, frame[1]));
        ++frames;
    }
    // Guards against the loop passing because it tested next to nothing; about 200 axes are
    // expected.
    EXPECT_GT(frames, 180);

    Joint joint;
    joint.Initialise(&placed, nullptr);
    // Twice the z axis: row 1 keeps the length 2, while row 0, the cross with x, is brought back
    // to unit length as (0, 1, 0).
    joint.InitialiseHinge(k_v3Anchor, Vec3(0.0f, 0.0f, 2.0f), 0.0f, 0.0f);
    EXPECT_TRUE(KQTest::SameXYZ(Vec3(0.0f, 0.0f, 2.0f), joint.m_m33JointOrientationA[1]));
    EXPECT_TRUE(KQTest::SameXYZ(Vec3(0.0f, 1.0f, 0.0f), joint.m_m33JointOrientationA[0]));
}

// Without a frame to build, the joint is left exactly as it was (broken, if it was fresh) rather than given rows
// that are not numbers.
TEST_F(JointSetUps, AHingeAxisThatGivesNoFrameLeavesTheJointAsItWas)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    // In the last case 3.0e38 is still a finite float, under the limit of about 3.4e38, but its
    // square is not. Looking at the axis alone would let it through, so the refusal has to rest on
    // what is computed from it.
    const struct
    {
        const char* pName;
        Vec3 v3Axis;
    } cases[] = {
        { "zero", Vec3() },
        { "not a number", Vec3(nan, 0.0f, 1.0f) },
        { "infinite", Vec3(0.0f, infinity, 0.0f) },
        { "so long the cross product overflows", Vec3(3.0e38f, 3.0e38f, 0.0f) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pName);
        Joint joint;
        joint.Initialise(&m_bodyA, &m_bodyB);
        // With all flags set and no field at a default, even a partial write shows, such as flags
        // cleared before the axis was found unusable.
        FillWithSentinels(joint);
        const Joint before = joint;
        joint.InitialiseHinge(k_v3Anchor, c.v3Axis, -0.5f, 1.0f);
        EXPECT_TRUE(KQTest::SameJoint(before, joint));
    }
}

// Rows made of NaN would spread into both bodies: every store refuses data that are not finite, including what the
// world forms make of points so large that carrying them into a turned body overflows.
TEST_F(JointSetUps, DataThatAreNotFiniteLeaveTheJointAsItWas)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    // Finite as it stands, but its length is about 5.2e38, beyond the range of a float. Turning it
    // can put more of that length on one axis than a float holds, so the overflow arises inside
    // the set-up and not in the argument.
    const Vec3 huge(3.0e38f, 3.0e38f, 3.0e38f);
    const struct
    {
        const char* pName;
        // Both values are passed in because a captureless lambda cannot reach the loop's
        // variables. A case leaves the parameter it does not use unnamed.
        void (*pSetUp)(Joint& j, float bad, const Vec3& huge);
    } cases[] = {
        { "ball and socket: anchor", [](Joint& j, float bad, const Vec3&) {
              j.InitialiseBallAndSocket(Vec3(bad, 0, 0), k_v3Direction, k_fMaxAngle); } },
        { "ball and socket: largest angle", [](Joint& j, float bad, const Vec3&) {
              j.InitialiseBallAndSocket(k_v3Anchor, k_v3Direction, bad); } },
        { "ball and socket: an anchor that overflows in the bodies", [](Joint& j, float, const Vec3& huge) {
              j.InitialiseBallAndSocket(huge, k_v3Direction, k_fMaxAngle); } },
        { "limited socket: limit", [](Joint& j, float bad, const Vec3&) {
              j.InitialiseLimitedBallAndSocket(k_v3Anchor, JointFrame(), bad, 0.3f); } },
        // Either limit alone may be opened to a hundredth, which is finite: both are given.
        { "square socket: limits", [](Joint& j, float bad, const Vec3&) {
              // Positive infinity as a minimum is opened to -0.01, but as a maximum it stays
              // infinite; negative infinity does the reverse. Giving the value at both ends makes
              // sure one that is not finite is left to be refused.
              j.InitialiseSquareSocket(k_v3Anchor, JointFrame(), -0.2f, 0.2f, bad, bad, -0.2f, 0.2f); } },
        { "slider: end", [](Joint& j, float bad, const Vec3&) {
              j.InitialiseSlider(k_v3Anchor, k_v3AnchorA, Vec3(0, 0, bad)); } },
        { "rotation constraint: frame", [](Joint& j, float bad, const Vec3&) {
              j.InitialiseRotationConstraint(Mat33(Vec3(1, 0, 0), Vec3(0, bad, 0), Vec3(0, 0, 1)), k_minAngles,
                                             k_maxAngles); } },
        { "vector constraint: direction", [](Joint& j, float bad, const Vec3&) {
              j.InitialiseVectorConstraint(Vec3(bad, 1, 0), k_fMaxAngle); } },
        { "Euler constraint: limit", [](Joint& j, float bad, const Vec3&) {
              j.InitialiseEulerConstraint(k_v3Anchor, JointFrame(), k_minAngles, EulerAngles(0.1f, bad, 0.1f)); } },
        { "hinge: limit", [](Joint& j, float bad, const Vec3&) {
              // The axis is good here and yields a frame, so this case shows that the limits are
              // checked too before anything is stored.
              j.InitialiseHinge(k_v3Anchor, k_v3Direction, -0.5f, bad); } },
    };
    for (const auto& c : cases)
    {
        // NaN fails every ordered comparison and the infinities pass those of opposite sign, so a
        // range check written for one of the three may miss the others.
        for (float bad : { nan, infinity, -infinity })
        {
            SCOPED_TRACE(::testing::Message() << c.pName << " " << bad);
            Joint joint;
            joint.Initialise(&m_bodyA, &m_bodyB);
            FillWithSentinels(joint);
            const Joint before = joint;
            c.pSetUp(joint, bad, huge);
            EXPECT_TRUE(KQTest::SameJoint(before, joint));
        }
    }
}

// Row 0 along u × v, row 2 v as given, row 1 completing them; parallel vectors give the identity.
TEST_F(JointSetUps, HingeExAndResetBuildTheFrameFromTwoVectors)
{
    const Vec3 u(1.0f, 0.0f, 0.0f);
    const Vec3 v(0.0f, 2.0f, 0.0f);
    Joint joint;
    joint.Initialise(&m_bodyA, &m_bodyB);
    // u × v is (0, 0, 2), made unit length for row 0. Row 2 is v with its length 2, and row 1 is
    // row 2 crossed with row 0, (2, 0, 0). The lengths of the vectors passed thus carry into the
    // frame; only unit vectors at right angles give a rotation.
    joint.ResetAsTypeHinge(k_v3AnchorA, k_v3AnchorB, u, v, -0.5f, 1.0f);
    EXPECT_TRUE(KQTest::Mat33Near(Mat33(Vec3(0, 0, 1), Vec3(2, 0, 0), Vec3(0, 2, 0)), joint.m_m33JointOrientationA,
                                  0.0f));
    EXPECT_TRUE(KQTest::SameRows(joint.m_m33JointOrientationA, joint.m_m33JointOrientationB));
    EXPECT_TRUE(KQTest::SameAngles(EulerAngles(0.0f, -0.5f, 0.0f), joint.m_minAngles));
    EXPECT_EQ(Joint::PHYSICS_JOINT_TYPE_EULER_CONSTRAINT, joint.m_nType);

    joint.InitialiseHingeEx(k_v3AnchorA, k_v3AnchorB, u, v, RotationA(), RotationB(), -0.5f, 1.0f);
    Mat33 expectedA;
    Mat33::MulByTranspose(Mat33(Vec3(0, 0, 1), Vec3(2, 0, 0), Vec3(0, 2, 0)), RotationA(), expectedA);
    // The reset form could be compared with no tolerance; this one has gone through a
    // multiplication by the body's rotation and needs a small one.
    EXPECT_TRUE(KQTest::Mat33Near(expectedA, joint.m_m33JointOrientationA, 1.0e-6f));

    // Parallel vectors have no cross product to build on. Where InitialiseHinge leaves the joint
    // alone in such a case, this form stores the identity, replacing the turned frame left by the
    // call before.
    joint.ResetAsTypeHinge(k_v3AnchorA, k_v3AnchorB, u, u * 3.0f, -0.5f, 1.0f);
    EXPECT_TRUE(KQTest::SameRows(KQ::k_m33Identity, joint.m_m33JointOrientationA));
    // Nearly parallel counts as parallel: the cross product here is (0, 0, 5e-7), which is not
    // zero but too short to be used as a direction.
    joint.ResetAsTypeHinge(k_v3AnchorA, k_v3AnchorB, u, Vec3(1.0f, 5.0e-7f, 0.0f), -0.5f, 1.0f);
    EXPECT_TRUE(KQTest::SameRows(KQ::k_m33Identity, joint.m_m33JointOrientationA));
}

TEST(PhysicsJoint, FinaliseLetsGoOfTheBodiesAnchorsAndAngles)
{
    KQ::DynamicObject bodyA, bodyB;
    Joint joint;
    joint.Initialise(&bodyA, &bodyB);
    joint.ResetAsTypeSocket(k_v3AnchorA, k_v3AnchorB, k_v3Direction, k_v3DirectionB, k_fMaxAngle);
    // The set-up has just cleared these angles, so they are given values again; otherwise the
    // zeros expected after Finalise would prove nothing.
    joint.m_currentAngles = EulerAngles(0.1f, 0.2f, 0.3f);
    joint.Finalise();
    EXPECT_EQ(nullptr, joint.m_pObjectA);
    EXPECT_EQ(nullptr, joint.m_pObjectB);
    EXPECT_TRUE(KQTest::SameXYZ(Vec3(), joint.m_v3PosOnObjectA));
    EXPECT_TRUE(KQTest::SameXYZ(Vec3(), joint.m_v3PosOnObjectB));
    EXPECT_TRUE(KQTest::SameAngles(EulerAngles(), joint.m_currentAngles));
    // Finalise is not a full reset: the old directions can still be read afterwards, so they say
    // nothing about whether the joint is in use. The body pointers do.
    EXPECT_TRUE(KQTest::SameXYZ(k_v3Direction, joint.m_v3DirectionOnObjectA));     // directions stay
}
} // namespace
