// Flat joints: a body's joints made and removed through the flat calls; each of the fifteen set-ups against the
// class set-up on a joint between the same two turned bodies; every accessor over a hand-filled joint, with the
// registers each leaves; each flag setter changing only its bit; and the disabled limit.
#include "dynamics/JointTestSupport.h"
#include "flat/FlatHandleChecks.h"
#include "kq/kqflat.h"

namespace
{
using FlatTest::Marked;
using FlatTest::Registers;
using FlatTest::SameBits;
using KQ::EulerAngles;
using KQ::PhysicsJoint;
using KQ::Vec3;

// Builds the matrix that the class set-ups take, from the three angles that the flat set-ups take.
// Both sides of a case therefore start from the same numbers, and a flat call that converts its
// angles in another order gives a different joint.
KQ::Mat33 Orientation(float x, float y, float z)
{
    KQ::Mat33 m;
    m.Initialise(EulerAngles(x, y, z));
    return m;
}

// These hold the same numbers that the plain forms below pass one by one, so the plain and V3 rows
// of a set-up describe the same joint. The second has length 1 (0.36 + 0.64), as it serves as a
// direction. The fourth floats are marked, and both calls of a V3 row get the very same vectors.
const Vec3 k_v3P = Marked(0.5f, -1.0f, 2.0f);
const Vec3 k_v3Q = Marked(0.0f, 0.6f, 0.8f);
const Vec3 k_v3R = Marked(-2.0f, 1.0f, 0.25f);

// One set-up in two spellings: the flat call and the class call it has to equal. The lambdas in
// the table capture nothing, which is what lets them convert to these plain function pointers. A
// new set-up needs only a new row.
struct SetUpCase
{
    const char* pName;
    void (*pFlat)(PhysicsJoint*);
    void (*pClass)(PhysicsJoint&);
};

// Distinct values everywhere, so that an argument passed in the wrong place shows.
const SetUpCase k_setUpCases[] =
{
    { "ball and socket",
      [](PhysicsJoint* j) { PhysicsJointInitialiseBallAndSocket(j, 0.5f, -1, 2, 0, 0.6f, 0.8f, 0.4f); },
      [](PhysicsJoint& j) { j.InitialiseBallAndSocket(Vec3(0.5f, -1, 2), Vec3(0, 0.6f, 0.8f), 0.4f); } },
    { "ball and socket, V3", [](PhysicsJoint* j) { PhysicsJointV3InitialiseBallAndSocket(j, &k_v3P, &k_v3Q, 0.4f); },
      [](PhysicsJoint& j) { j.InitialiseBallAndSocket(k_v3P, k_v3Q, 0.4f); } },
    { "hinge", [](PhysicsJoint* j) { PhysicsJointInitialiseHinge(j, 0.5f, -1, 2, 0, 0.6f, 0.8f, -0.3f, 0.9f); },
      [](PhysicsJoint& j) { j.InitialiseHinge(Vec3(0.5f, -1, 2), Vec3(0, 0.6f, 0.8f), -0.3f, 0.9f); } },
    { "hinge, V3", [](PhysicsJoint* j) { PhysicsJointV3InitialiseHinge(j, &k_v3P, &k_v3Q, -0.3f, 0.9f); },
      [](PhysicsJoint& j) { j.InitialiseHinge(k_v3P, k_v3Q, -0.3f, 0.9f); } },
    { "limited ball and socket",
      [](PhysicsJoint* j) { PhysicsJointInitialiseLimitedBallAndSocket(j, 0.5f, -1, 2, 0.1f, 0.2f, 0.3f, 0.7f, 0.2f); },
      [](PhysicsJoint& j)
      { j.InitialiseLimitedBallAndSocket(Vec3(0.5f, -1, 2), Orientation(0.1f, 0.2f, 0.3f), 0.7f, 0.2f); } },
    { "limited ball and socket, V3",
      [](PhysicsJoint* j) { PhysicsJointV3InitialiseLimitedBallAndSocket(j, &k_v3P, 0.1f, 0.2f, 0.3f, 0.7f, 0.2f); },
      [](PhysicsJoint& j) { j.InitialiseLimitedBallAndSocket(k_v3P, Orientation(0.1f, 0.2f, 0.3f), 0.7f, 0.2f); } },
    { "square socket",
      [](PhysicsJoint* j)
      { PhysicsJointInitialiseSquareSocket(j, 0.5f, -1, 2, 0.1f, 0.2f, 0.3f, -0.1f, 0.2f, -0.3f, 0.4f, -0.5f, 0.6f); },
      [](PhysicsJoint& j)
      {
          // The six limits differ in size and alternate in sign, so swapping any two, or shifting
          // them by one place, changes the joint.
          j.InitialiseSquareSocket(Vec3(0.5f, -1, 2), Orientation(0.1f, 0.2f, 0.3f), -0.1f, 0.2f, -0.3f, 0.4f, -0.5f,
                                   0.6f);
      } },
    { "square socket, V3",
      [](PhysicsJoint* j)
      { PhysicsJointV3InitialiseSquareSocket(j, &k_v3P, 0.1f, 0.2f, 0.3f, -0.1f, 0.2f, -0.3f, 0.4f, -0.5f, 0.6f); },
      [](PhysicsJoint& j)
      { j.InitialiseSquareSocket(k_v3P, Orientation(0.1f, 0.2f, 0.3f), -0.1f, 0.2f, -0.3f, 0.4f, -0.5f, 0.6f); } },
    { "slider", [](PhysicsJoint* j) { PhysicsJointInitialiseSlider(j, 0.5f, -1, 2, 0, 0.6f, 0.8f, -2, 1, 0.25f); },
      [](PhysicsJoint& j) { j.InitialiseSlider(Vec3(0.5f, -1, 2), Vec3(0, 0.6f, 0.8f), Vec3(-2, 1, 0.25f)); } },
    { "slider, V3", [](PhysicsJoint* j) { PhysicsJointV3InitialiseSlider(j, &k_v3P, &k_v3Q, &k_v3R); },
      [](PhysicsJoint& j) { j.InitialiseSlider(k_v3P, k_v3Q, k_v3R); } },
    { "rotation constraint",
      [](PhysicsJoint* j)
      { PhysicsJointInitialiseRotationConstraint(j, 0.1f, 0.2f, 0.3f, -0.1f, -0.2f, -0.3f, 0.4f, 0.5f, 0.6f); },
      [](PhysicsJoint& j)
      {
          // The nine floats of the flat call split into an orientation and two sets of angles. No
          // position or direction vector is involved, which is why this set-up has one row here
          // and not a V3 row as well.
          j.InitialiseRotationConstraint(Orientation(0.1f, 0.2f, 0.3f), EulerAngles(-0.1f, -0.2f, -0.3f),
                                         EulerAngles(0.4f, 0.5f, 0.6f));
      } },
    { "vector constraint", [](PhysicsJoint* j) { PhysicsJointInitialiseVectorConstraint(j, 0, 0.6f, 0.8f, 0.4f); },
      [](PhysicsJoint& j) { j.InitialiseVectorConstraint(Vec3(0, 0.6f, 0.8f), 0.4f); } },
    { "vector constraint, V3", [](PhysicsJoint* j) { PhysicsJointV3InitialiseVectorConstraint(j, &k_v3Q, 0.4f); },
      [](PhysicsJoint& j) { j.InitialiseVectorConstraint(k_v3Q, 0.4f); } },
    { "Euler constraint",
      [](PhysicsJoint* j)
      {
          // The twelve floats go in threes: the position, the angles of the orientation, then the
          // two sets of limit angles. The orientation 0.1, 0.2, 0.3 and the first limits differ
          // only in sign, so a lost minus shows too.
          PhysicsJointInitialiseEulerConstraint(j, 0.5f, -1, 2, 0.1f, 0.2f, 0.3f, -0.1f, -0.2f, -0.3f, 0.4f, 0.5f,
                                                0.6f);
      },
      [](PhysicsJoint& j)
      {
          // The class form takes the orientation as a matrix but the limits as angles, so just the
          // first set of angles is converted here.
          j.InitialiseEulerConstraint(Vec3(0.5f, -1, 2), Orientation(0.1f, 0.2f, 0.3f),
                                      EulerAngles(-0.1f, -0.2f, -0.3f), EulerAngles(0.4f, 0.5f, 0.6f));
      } },
    { "Euler constraint, V3",
      [](PhysicsJoint* j)
      { PhysicsJointV3InitialiseEulerConstraint(j, &k_v3P, 0.1f, 0.2f, 0.3f, -0.1f, -0.2f, -0.3f, 0.4f, 0.5f, 0.6f); },
      [](PhysicsJoint& j)
      {
          // Only the position differs from the plain row: it comes from a vector with a marked
          // fourth float, while the nine angles stay the same.
          j.InitialiseEulerConstraint(k_v3P, Orientation(0.1f, 0.2f, 0.3f), EulerAngles(-0.1f, -0.2f, -0.3f),
                                      EulerAngles(0.4f, 0.5f, 0.6f));
      } },
};

// A test suite in this framework takes its name from its fixture class, so the alias gives these
// tests their own suite name while they use the shared fixture and its two bodies.
typedef KQTest::TurnedBodies FlatJoints;
} // namespace

// Follows joints through the lists of both bodies. A joint sits in the joint list of the body that
// made it, and the other body keeps it in its list of referencing joints, so a removal has to
// clear both ends.
TEST_F(FlatJoints, ABodyMakesAndRemovesItsJoints)
{
    // The body that makes the call becomes A and owns the joint, and the other becomes B.
    PhysicsJoint* joint = DynamicObjectAddJoint(&m_bodyA, &m_bodyB);
    ASSERT_NE(nullptr, joint);
    EXPECT_EQ(&m_bodyA, PhysicsJointGetObjectA(joint));
    EXPECT_EQ(&m_bodyB, PhysicsJointGetObjectB(joint));
    EXPECT_EQ(1, PhysicsJointIsBroken(joint));                  // broken until a set-up
    // A joint to the world is told apart by its null object B. That is why the plain call must
    // refuse a null body and not treat it as the world.
    PhysicsJoint* world = DynamicObjectAddWorldJoint(&m_bodyA);
    ASSERT_NE(nullptr, world);
    EXPECT_EQ(nullptr, PhysicsJointGetObjectB(world));
    EXPECT_EQ(nullptr, DynamicObjectAddJoint(&m_bodyA, nullptr));   // a missing body, not the world
    // A body can't be joined to itself. The refusals add nothing to the list, as the checks of its
    // head below rely on.
    EXPECT_EQ(nullptr, DynamicObjectAddJoint(&m_bodyA, &m_bodyA));

    DynamicObjectRemoveJoint(&m_bodyB, joint);                  // only its owner removes it
    // The first joint is still at the head although the world joint was made after it, so new
    // joints go in behind the older ones.
    EXPECT_EQ(joint, m_bodyA.m_jointList.m_pHead);
    // A null joint is ignored. The next call then removes the real one, which leaves the world
    // joint at the head.
    DynamicObjectRemoveJoint(&m_bodyA, nullptr);
    DynamicObjectRemoveJoint(&m_bodyA, joint);
    EXPECT_EQ(world, m_bodyA.m_jointList.m_pHead);
    // Removing the joint from its owner has also taken it out of the other body's list. A leftover
    // entry there would point at a removed joint.
    EXPECT_EQ(nullptr, m_bodyB.m_referencingJoints.m_pHead);
    // Made the other way round, so that the first body is now the B of a joint it doesn't own.
    // Only then can the next call show that it reaches joints held by another body.
    ASSERT_NE(nullptr, DynamicObjectAddJoint(&m_bodyB, &m_bodyA));
    DynamicObjectRemoveAllJoints(&m_bodyA);                     // its own, and those naming it as B
    // The world joint was the last in this list.
    EXPECT_EQ(nullptr, m_bodyA.m_jointList.m_pHead);
    // The joint owned by the second body is gone as well, because it named the first body.
    EXPECT_EQ(nullptr, m_bodyB.m_jointList.m_pHead);
}

// The flat set-up on one joint, the class set-up on a fresh joint between the same bodies: every field the same.
TEST_F(FlatJoints, EachSetUpIsTheClassSetUp)
{
    for (const SetUpCase& c : k_setUpCases)
    {
        SCOPED_TRACE(c.pName);
        // Each case starts from a new joint, so nothing set by the previous case can hide a field
        // that this set-up fails to write.
        PhysicsJoint* flat = DynamicObjectAddJoint(&m_bodyA, &m_bodyB);
        ASSERT_NE(nullptr, flat);
        // The set-ups give their result in the joint alone, so every register must hold the same
        // after the call as before it.
        const Registers before = Registers::Mark();
        c.pFlat(flat);
        EXPECT_TRUE(FlatTest::SameRegisters(before, Registers::Now()));
        // The fields are copied out while the joint exists, since the pointer must not be used
        // after the removal. Removing it before the second one is made also means both are created
        // with the bodies in the same state.
        const PhysicsJoint snapshot = *flat;
        m_bodyA.RemoveJoint(flat);
        PhysicsJoint* expected = m_bodyA.AddJoint(&m_bodyB);
        ASSERT_NE(nullptr, expected);
        c.pClass(*expected);
        // The class result is the reference. The bodies are turned, so a set-up that mixed up
        // world space and a body's own space would give different positions and directions here.
        EXPECT_TRUE(KQTest::SameJoint(*expected, snapshot));
        m_bodyA.RemoveJoint(expected);
        // The same arguments with no joint must simply return. The next case could not run if this
        // call used the pointer.
        c.pFlat(nullptr);
    }
}

TEST(FlatJointLimit, IsTheLargestFiniteFloat)
{
    // Compared as bits, so that no rounding can pass: the next pattern up, 0x7F800000, is already
    // infinity.
    EXPECT_EQ(0x7F7FFFFFu, FlatTest::BitsOf(JointLimitDisabled()));
}

namespace
{
// A joint whose every field holds its own marked value.
class FilledJoint : public ::testing::Test
{
protected:
    // Runs before each test on a new fixture, so a test may change the joint freely. The values
    // are written straight into the fields, without a set-up, which lets the getters be tested on
    // their own.
    void SetUp() override
    {
        m_joint.m_v3PosOnObjectA = Marked(1, 2, 3);
        m_joint.m_v3PosOnObjectB = Marked(4, 5, 6);
        m_joint.m_v3DirectionOnObjectA = Marked(7, 8, 9);
        m_joint.m_v3DirectionOnObjectB = Marked(10, 11, 12);
        // Built from known angles, so the getters that return angles can be checked against these
        // numbers and the ones that return a matrix against the field itself.
        m_joint.m_m33JointOrientationA = Marked(Orientation(0.1f, 0.2f, 0.3f));
        m_joint.m_m33JointOrientationB = Marked(Orientation(-0.4f, 0.5f, -0.6f));
        // The two sets are negatives of each other, so a getter that reads the wrong one fails on
        // every component.
        m_joint.m_minAngles = EulerAngles(-1, -2, -3);
        m_joint.m_maxAngles = EulerAngles(1, 2, 3);
        m_joint.m_nType = PhysicsJoint::PHYSICS_JOINT_TYPE_SLIDER;
        m_joint.m_fMaxAngle = 0.75f;
        m_joint.m_fBreakForce = 40.0f;
        // Object B is left unset, and the test of the scalar getters expects null for it.
        m_joint.m_pObjectA = &m_body;
    }

    // Declared before the joint that points at it, so it is destroyed after the joint.
    KQ::DynamicObject m_body;
    PhysicsJoint m_joint;
};

// One name for a vector, with its two getters and the field both must read. The pointer to member
// lets a single loop pick the right field of any joint.
struct VectorGetter
{
    const char* pName;
    void (*pPlain)(PhysicsJoint*, float*, float*, float*);
    void (*pV3)(PhysicsJoint*, Vec3*);
    Vec3 PhysicsJoint::*pField;
};

// Eight names read only four fields, because the joint types share storage. A slider keeps its two
// positions in the position on B and the direction on A, and each direction field also serves as
// both the centre direction and the limit normal. Changing what one field holds therefore affects
// every name listed with it.
const VectorGetter k_vectorGetters[] =
{
    { "PosOnObjectA", PhysicsJointGetPosOnObjectA, PhysicsJointV3GetPosOnObjectA, &PhysicsJoint::m_v3PosOnObjectA },
    { "PosOnObjectB", PhysicsJointGetPosOnObjectB, PhysicsJointV3GetPosOnObjectB, &PhysicsJoint::m_v3PosOnObjectB },
    { "SliderPos0", PhysicsJointGetSliderPos0, PhysicsJointV3GetSliderPos0, &PhysicsJoint::m_v3PosOnObjectB },
    { "SliderPos1", PhysicsJointGetSliderPos1, PhysicsJointV3GetSliderPos1, &PhysicsJoint::m_v3DirectionOnObjectA },
    { "CenterDirectionOnObjectA", PhysicsJointGetCenterDirectionOnObjectA, PhysicsJointV3GetCenterDirectionOnObjectA,
      &PhysicsJoint::m_v3DirectionOnObjectA },
    { "LimitNormalOnObjectA", PhysicsJointGetLimitNormalOnObjectA, PhysicsJointV3GetLimitNormalOnObjectA,
      &PhysicsJoint::m_v3DirectionOnObjectA },
    { "CenterDirectionOnObjectB", PhysicsJointGetCenterDirectionOnObjectB, PhysicsJointV3GetCenterDirectionOnObjectB,
      &PhysicsJoint::m_v3DirectionOnObjectB },
    { "LimitNormalOnObjectB", PhysicsJointGetLimitNormalOnObjectB, PhysicsJointV3GetLimitNormalOnObjectB,
      &PhysicsJoint::m_v3DirectionOnObjectB },
};

// A flag's setter and getter with the bit they share. The bit comes from the joint's own
// constants, so the table follows them if they are renumbered.
struct JointFlag
{
    const char* pName;
    void (*pSet)(PhysicsJoint*, int);
    int (*pGet)(PhysicsJoint*);
    unsigned int nBit;
};

// The setter and getter of a row are tested together, and a pair crossed over to another flag's
// bit fails because the whole word is compared.
const JointFlag k_jointFlags[] =
{
    { "object A solid", PhysicsJointSetObjectASolid, PhysicsJointIsObjectASolid,
      PhysicsJoint::PHYSICS_JOINT_FLAG_OBJECT_A_SOLID },
    { "object B solid", PhysicsJointSetObjectBSolid, PhysicsJointIsObjectBSolid,
      PhysicsJoint::PHYSICS_JOINT_FLAG_OBJECT_B_SOLID },
    { "collision disabled between objects", PhysicsJointSetCollisionDisabledBetweenObjects,
      PhysicsJointIsCollisionDisabledBetweenObjects,
      PhysicsJoint::PHYSICS_JOINT_FLAG_COLLISION_DISABLED_BETWEEN_OBJECTS },
    { "breakable", PhysicsJointSetBreakable, PhysicsJointIsBreakable, PhysicsJoint::PHYSICS_JOINT_FLAG_BREAKABLE },
    { "broken", PhysicsJointSetBroken, PhysicsJointIsBroken, PhysicsJoint::PHYSICS_JOINT_FLAG_BROKEN },
};
} // namespace

// Each name reads its own field whole: the plain form through gV3, the V3 form straight out.
TEST_F(FilledJoint, EachVectorGetterReadsItsField)
{
    for (const VectorGetter& g : k_vectorGetters)
    {
        SCOPED_TRACE(g.pName);
        // The member access binds tighter than the pointer to member, so this reads the field that
        // the row names from the fixture's joint.
        const Vec3& field = m_joint.*g.pField;
        // Called for its effect alone: it puts marks in the registers, so the field found in gV3
        // afterwards must come from this getter and not from an earlier pass.
        Registers::Mark();
        float x, y, z;
        g.pPlain(&m_joint, &x, &y, &z);
        // Exact equality is right here, as the values are copied and not computed.
        EXPECT_TRUE(x == field.x && y == field.y && z == field.z);
        // Comparing bits includes the fourth float, which the three plain results can't show.
        EXPECT_TRUE(SameBits(field, gV3));
        Vec3 out;
        g.pV3(&m_joint, &out);
        EXPECT_TRUE(SameBits(field, out));
    }
}

TEST_F(FilledJoint, ScalarAnglesAndOrientationsAreReadDirectly)
{
    // One mark covers all the calls down to the register check, so a single getter or setter that
    // wrote a register would fail it.
    const Registers before = Registers::Mark();
    EXPECT_EQ(PhysicsJoint::PHYSICS_JOINT_TYPE_SLIDER, PhysicsJointGetType(&m_joint));
    EXPECT_EQ(&m_body, PhysicsJointGetObjectA(&m_joint));
    EXPECT_EQ(nullptr, PhysicsJointGetObjectB(&m_joint));
    EXPECT_EQ(0.75f, PhysicsJointGetMaxAngle(&m_joint));
    // The new value differs from the 40 that the fixture stored, so the getter can't pass by
    // reading the old one.
    PhysicsJointSetBreakForce(&m_joint, 12.5f);
    EXPECT_EQ(12.5f, PhysicsJointGetBreakForce(&m_joint));
    // Only the address matters: the joint has to hand back the same pointer.
    static int s_data;
    PhysicsJointSetUserData(&m_joint, &s_data);
    EXPECT_EQ(&s_data, PhysicsJointGetUserData(&m_joint));

    float x, y, z;
    PhysicsJointGetMinAngles(&m_joint, &x, &y, &z);
    // These angles are stored as angles, so they come back exactly.
    EXPECT_TRUE(x == -1.0f && y == -2.0f && z == -3.0f);
    PhysicsJointGetMaxAngles(&m_joint, &x, &y, &z);
    EXPECT_TRUE(x == 1.0f && y == 2.0f && z == 3.0f);
    PhysicsJointGetJointOrientationA(&m_joint, &x, &y, &z);
    // The joint keeps a matrix, so the angles have to be worked out from it again. That rounds,
    // hence the tolerance, and angles this small come back as the same three numbers and not as
    // another set for the same turn.
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(0.1f, 0.2f, 0.3f), Vec3(x, y, z), 1e-5f));
    PhysicsJointGetJointOrientationB(&m_joint, &x, &y, &z);
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(-0.4f, 0.5f, -0.6f), Vec3(x, y, z), 1e-5f));
    EXPECT_TRUE(FlatTest::SameRegisters(before, Registers::Now()));     // none of these passes gV3

    KQ::Mat33 m;
    PhysicsJointMat33GetJointOrientationA(&m_joint, &m);
    // The matrix form copies the field whole, marked fourth floats included, so bits can be
    // compared.
    EXPECT_TRUE(SameBits(m_joint.m_m33JointOrientationA, m));
    PhysicsJointMat33GetJointOrientationB(&m_joint, &m);
    EXPECT_TRUE(SameBits(m_joint.m_m33JointOrientationB, m));
}

// Each setter sets and clears its own bit, from a word with every other bit set and from one with none.
TEST_F(FilledJoint, EachFlagSetterChangesOnlyItsBit)
{
    for (const JointFlag& f : k_jointFlags)
    {
        SCOPED_TRACE(f.pName);
        // The flag word has 16 bits. If a flag's bit were 0x4, the second starting word would be
        // 0xFFFB. The empty word catches a setter that sets too much, and the full one a setter
        // that clears too much.
        for (const unsigned int others : { 0u, 0xFFFFu & ~f.nBit })
        {
            m_joint.m_nFlags = static_cast<unsigned short>(others);
            // Any non-zero value must set the flag. -3 is used rather than 1 because a setter that
            // took only 1 as true, or merged the raw number into the word, would fail.
            f.pSet(&m_joint, -3);
            EXPECT_EQ(others | f.nBit, m_joint.m_nFlags);
            // The getter gives exactly 1 whichever bit the flag has, not the masked bit itself.
            EXPECT_EQ(1, f.pGet(&m_joint));
            f.pSet(&m_joint, 0);
            // Clearing brings back the starting word, so the pair of calls has left no trace in
            // the other bits.
            EXPECT_EQ(others, m_joint.m_nFlags);
            EXPECT_EQ(0, f.pGet(&m_joint));
        }
    }
}

namespace
{
// A valid argument for the V3 set-ups, so that the joint is the only thing missing in those calls.
const Vec3 k_v3Input = Marked(1.0f, 2.0f, 3.0f);
KQ::DynamicObject s_other;      // a valid user datum

// Each row is one call with a null joint. Set-ups and setters have no result to look at, so they
// return true, and what tests them is the check of registers and allocations around the call.
// Getters return whether their result is zero, and those that write through pointers start from a
// block of 7s, so an untouched result fails.
const FlatTest::NullCase k_nullJointCases[] =
{
    { "InitialiseBallAndSocket",
      [] { PhysicsJointInitialiseBallAndSocket(nullptr, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f); return true; } },
    { "V3InitialiseBallAndSocket",
      [] { PhysicsJointV3InitialiseBallAndSocket(nullptr, &k_v3Input, &k_v3Input, 1.0f); return true; } },
    { "InitialiseHinge",
      [] { PhysicsJointInitialiseHinge(nullptr, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f); return true; } },
    { "V3InitialiseHinge",
      [] { PhysicsJointV3InitialiseHinge(nullptr, &k_v3Input, &k_v3Input, 1.0f, 1.0f); return true; } },
    { "InitialiseLimitedBallAndSocket",
      []
      {
          // The arguments are all 1 here, since nothing should read them: their order is tested on
          // a real joint above.
          PhysicsJointInitialiseLimitedBallAndSocket(nullptr, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f);
          return true;
      } },
    { "V3InitialiseLimitedBallAndSocket",
      []
      {
          PhysicsJointV3InitialiseLimitedBallAndSocket(nullptr, &k_v3Input, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f);
          return true;
      } },
    { "InitialiseSquareSocket",
      []
      {
          PhysicsJointInitialiseSquareSocket(nullptr, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f,
                                             1.0f);
          return true;
      } },
    { "V3InitialiseSquareSocket",
      []
      {
          PhysicsJointV3InitialiseSquareSocket(nullptr, &k_v3Input, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f,
                                               1.0f);
          return true;
      } },
    { "InitialiseSlider",
      []
      {
          PhysicsJointInitialiseSlider(nullptr, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f);
          return true;
      } },
    { "V3InitialiseSlider",
      [] { PhysicsJointV3InitialiseSlider(nullptr, &k_v3Input, &k_v3Input, &k_v3Input); return true; } },
    { "InitialiseRotationConstraint",
      []
      {
          // Like the table of set-ups above, this one has no V3 row beside it.
          PhysicsJointInitialiseRotationConstraint(nullptr, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f);
          return true;
      } },
    { "InitialiseVectorConstraint",
      [] { PhysicsJointInitialiseVectorConstraint(nullptr, 1.0f, 1.0f, 1.0f, 1.0f); return true; } },
    { "V3InitialiseVectorConstraint",
      [] { PhysicsJointV3InitialiseVectorConstraint(nullptr, &k_v3Input, 1.0f); return true; } },
    { "InitialiseEulerConstraint",
      []
      {
          PhysicsJointInitialiseEulerConstraint(nullptr, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f,
                                                1.0f, 1.0f);
          return true;
      } },
    { "V3InitialiseEulerConstraint",
      []
      {
          PhysicsJointV3InitialiseEulerConstraint(nullptr, &k_v3Input, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f,
                                                  1.0f);
          return true;
      } },
    { "GetType", [] { return PhysicsJointGetType(nullptr) == 0; } },
    { "GetObjectA", [] { return PhysicsJointGetObjectA(nullptr) == nullptr; } },
    { "GetObjectB", [] { return PhysicsJointGetObjectB(nullptr) == nullptr; } },
    { "GetMaxAngle", [] { return PhysicsJointGetMaxAngle(nullptr) == 0.0f; } },
    { "GetBreakForce", [] { return PhysicsJointGetBreakForce(nullptr) == 0.0f; } },
    { "SetBreakForce", [] { PhysicsJointSetBreakForce(nullptr, 1.0f); return true; } },
    { "GetUserData", [] { return PhysicsJointGetUserData(nullptr) == nullptr; } },
    { "SetUserData", [] { PhysicsJointSetUserData(nullptr, &s_other); return true; } },
    { "GetMinAngles",
      [] { FlatTest::Out o; PhysicsJointGetMinAngles(nullptr, &o.x, &o.y, &o.z); return o.ZeroPlain(); } },
    { "GetMaxAngles",
      [] { FlatTest::Out o; PhysicsJointGetMaxAngles(nullptr, &o.x, &o.y, &o.z); return o.ZeroPlain(); } },
    { "GetJointOrientationA",
      [] { FlatTest::Out o; PhysicsJointGetJointOrientationA(nullptr, &o.x, &o.y, &o.z); return o.ZeroPlain(); } },
    { "GetJointOrientationB",
      [] { FlatTest::Out o; PhysicsJointGetJointOrientationB(nullptr, &o.x, &o.y, &o.z); return o.ZeroPlain(); } },
    { "Mat33GetJointOrientationA",
      [] { FlatTest::Out o; PhysicsJointMat33GetJointOrientationA(nullptr, &o.m33); return o.ZeroMat33(); } },
    { "Mat33GetJointOrientationB",
      [] { FlatTest::Out o; PhysicsJointMat33GetJointOrientationB(nullptr, &o.m33); return o.ZeroMat33(); } },
    { "GetPosOnObjectA",
      [] { FlatTest::Out o; PhysicsJointGetPosOnObjectA(nullptr, &o.x, &o.y, &o.z); return o.ZeroPlain(); } },
    { "V3GetPosOnObjectA", [] { FlatTest::Out o; PhysicsJointV3GetPosOnObjectA(nullptr, &o.v); return o.ZeroV3(); } },
    { "GetPosOnObjectB",
      [] { FlatTest::Out o; PhysicsJointGetPosOnObjectB(nullptr, &o.x, &o.y, &o.z); return o.ZeroPlain(); } },
    { "V3GetPosOnObjectB", [] { FlatTest::Out o; PhysicsJointV3GetPosOnObjectB(nullptr, &o.v); return o.ZeroV3(); } },
    { "GetSliderPos0",
      [] { FlatTest::Out o; PhysicsJointGetSliderPos0(nullptr, &o.x, &o.y, &o.z); return o.ZeroPlain(); } },
    { "V3GetSliderPos0", [] { FlatTest::Out o; PhysicsJointV3GetSliderPos0(nullptr, &o.v); return o.ZeroV3(); } },
    { "GetSliderPos1",
      [] { FlatTest::Out o; PhysicsJointGetSliderPos1(nullptr, &o.x, &o.y, &o.z); return o.ZeroPlain(); } },
    { "V3GetSliderPos1", [] { FlatTest::Out o; PhysicsJointV3GetSliderPos1(nullptr, &o.v); return o.ZeroV3(); } },
    { "GetCenterDirectionOnObjectA",
      []
      {
          // Made new inside each row, so zeros written by an earlier getter can't count for this
          // one.
          FlatTest::Out o;
          // On a real joint the plain getters pass through gV3. Without one they must write zeros
          // to the three floats and still leave gV3 alone, which the register check catches.
          PhysicsJointGetCenterDirectionOnObjectA(nullptr, &o.x, &o.y, &o.z);
          return o.ZeroPlain();
      } },
    { "V3GetCenterDirectionOnObjectA",
      [] { FlatTest::Out o; PhysicsJointV3GetCenterDirectionOnObjectA(nullptr, &o.v); return o.ZeroV3(); } },
    { "GetLimitNormalOnObjectA",
      [] { FlatTest::Out o; PhysicsJointGetLimitNormalOnObjectA(nullptr, &o.x, &o.y, &o.z); return o.ZeroPlain(); } },
    { "V3GetLimitNormalOnObjectA",
      [] { FlatTest::Out o; PhysicsJointV3GetLimitNormalOnObjectA(nullptr, &o.v); return o.ZeroV3(); } },
    { "GetCenterDirectionOnObjectB",
      []
      {
          FlatTest::Out o;
          PhysicsJointGetCenterDirectionOnObjectB(nullptr, &o.x, &o.y, &o.z);
          return o.ZeroPlain();
      } },
    { "V3GetCenterDirectionOnObjectB",
      [] { FlatTest::Out o; PhysicsJointV3GetCenterDirectionOnObjectB(nullptr, &o.v); return o.ZeroV3(); } },
    { "GetLimitNormalOnObjectB",
      [] { FlatTest::Out o; PhysicsJointGetLimitNormalOnObjectB(nullptr, &o.x, &o.y, &o.z); return o.ZeroPlain(); } },
    { "V3GetLimitNormalOnObjectB",
      [] { FlatTest::Out o; PhysicsJointV3GetLimitNormalOnObjectB(nullptr, &o.v); return o.ZeroV3(); } },
    { "SetObjectASolid", [] { PhysicsJointSetObjectASolid(nullptr, 0); return true; } },
    { "IsObjectASolid", [] { return PhysicsJointIsObjectASolid(nullptr) == 0; } },
    { "SetObjectBSolid", [] { PhysicsJointSetObjectBSolid(nullptr, 0); return true; } },
    { "IsObjectBSolid", [] { return PhysicsJointIsObjectBSolid(nullptr) == 0; } },
    { "SetCollisionDisabledBetweenObjects",
      [] { PhysicsJointSetCollisionDisabledBetweenObjects(nullptr, 0); return true; } },
    { "IsCollisionDisabledBetweenObjects", [] { return PhysicsJointIsCollisionDisabledBetweenObjects(nullptr) == 0; } },
    { "SetBreakable", [] { PhysicsJointSetBreakable(nullptr, 0); return true; } },
    { "IsBreakable", [] { return PhysicsJointIsBreakable(nullptr) == 0; } },
    { "SetBroken", [] { PhysicsJointSetBroken(nullptr, 0); return true; } },
    { "IsBroken", [] { return PhysicsJointIsBroken(nullptr) == 0; } },
};
} // namespace

// Needs no fixture, as no joint or body is made.
TEST(FlatJointHandles, ANullJointChangesNothingAndReportsZero)
{
    // Every row runs under its own name with the registers marked afresh, and the count of
    // allocations must not move either. The size of the table is deduced, so a row added above is
    // run without any change here.
    FlatTest::CheckNullCases(k_nullJointCases);
}
