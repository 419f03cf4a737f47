// How a flat body moves: velocities written without waking the body, the in-line linear and angular impulses
// (which act only on a moving body that is neither movement-disabled nor of infinite mass, the angular one through
// the body-axes inverse inertia as a row vector, unscaled), and every motion call that stands for a class call,
// against that call on a twin body.
#include "flat/FlatBodyChecks.h"
#include "flat/FlatShapeChecks.h"
#include "kq/dynamics/ImpulseFunctions.h"
#include "kq/kqflat.h"

namespace
{
using FlatTest::Marked;
using FlatTest::SameBits;
using KQ::DynamicObject;
using KQ::Vec3;

// A box of mass 2, turned and moving, with a next frame of its own and forces accumulated: every motion call has
// something to change.
void SetUpMovingBox(DynamicObject& body, FlatTest::MovingMark& moving)
{
    body.InitialiseAsABox(KQ::AABB(Vec3(0.25f, 0.0f, 0.0f), Vec3(0.5f, 1.0f, 1.5f)));
    body.SetMass(2.0f);
    body.SetFrame(KQ::MFrame(KQ::EulerAngles(0.3f, -0.2f, 0.6f).GetAsMat33(), Vec3(1.0f, 2.0f, 3.0f)));
    body.m_nextFrame = KQ::MFrame(KQ::EulerAngles(0.35f, -0.1f, 0.5f).GetAsMat33(), Vec3(1.1f, 2.0f, 2.9f));
    body.m_v3LinearVelocity = Vec3(1.0f, -2.0f, 0.5f);
    body.m_v3AngularVelocity = Vec3(0.2f, 0.1f, -0.3f);
    body.m_v3Force = Vec3(3.0f, 0.0f, 1.0f);
    body.m_v3Torque = Vec3(0.0f, 0.5f, 0.0f);
    moving.Mark(body);
}

class MovingTwins : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetUpMovingBox(m_flat, m_flatMark);
        SetUpMovingBox(m_class, m_classMark);
    }
    void TearDown() override
    {
        FlatTest::MovingMark::Unmark(m_flat);
        FlatTest::MovingMark::Unmark(m_class);
    }

    DynamicObject m_flat, m_class;
    FlatTest::MovingMark m_flatMark, m_classMark;
};

const Vec3 k_v3Impulse = Marked(0.5f, -1.0f, 2.0f);
const Vec3 k_v3Position = Marked(1.5f, 2.5f, 2.0f);

struct TwinCase
{
    const char* pName;
    void (*pFlat)(DynamicObject*);
    void (*pClass)(DynamicObject&);
};

const TwinCase k_twinCases[] =
{
    { "ApplyImpulse", [](DynamicObject* b) { DynamicObjectApplyImpulse(b, 0.5f, -1.0f, 2.0f, 1.5f, 2.5f, 2.0f); },
      [](DynamicObject& b) { b.ApplyImpulse(Vec3(0.5f, -1.0f, 2.0f), Vec3(1.5f, 2.5f, 2.0f)); } },
    { "V3ApplyImpulse", [](DynamicObject* b) { DynamicObjectV3ApplyImpulse(b, &k_v3Impulse, &k_v3Position); },
      [](DynamicObject& b) { b.ApplyImpulse(k_v3Impulse, k_v3Position); } },
    { "AccumulateForceAndTorque",
      [](DynamicObject* b) { DynamicObjectAccumulateForceAndTorque(b, 0.5f, -1.0f, 2.0f, 1.5f, 2.5f, 2.0f); },
      [](DynamicObject& b) { b.AccumulateForceAndTorque(Vec3(0.5f, -1.0f, 2.0f), Vec3(1.5f, 2.5f, 2.0f)); } },
    { "V3AccumulateForceAndTorque",
      [](DynamicObject* b) { DynamicObjectV3AccumulateForceAndTorque(b, &k_v3Impulse, &k_v3Position); },
      [](DynamicObject& b) { b.AccumulateForceAndTorque(k_v3Impulse, k_v3Position); } },
    { "AccumulateLinearForce", [](DynamicObject* b) { DynamicObjectAccumulateLinearForce(b, 0.5f, -1.0f, 2.0f); },
      [](DynamicObject& b) { b.AccumulateLinearForce(Vec3(0.5f, -1.0f, 2.0f)); } },
    { "V3AccumulateLinearForce", [](DynamicObject* b) { DynamicObjectV3AccumulateLinearForce(b, &k_v3Impulse); },
      [](DynamicObject& b) { b.AccumulateLinearForce(k_v3Impulse); } },
    { "AccumulateGravity", [](DynamicObject* b) { DynamicObjectAccumulateGravity(b); },
      [](DynamicObject& b) { b.AccumulateGravity(); } },
    { "ApplyForceAndTorqueToVelocities",
      [](DynamicObject* b) { DynamicObjectApplyForceAndTorqueToVelocities(b, 0.1f); },
      [](DynamicObject& b) { b.ApplyForceAndTorqueToVelocities(0.1f); } },
    { "ClearForceAndTorque", [](DynamicObject* b) { DynamicObjectClearForceAndTorque(b); },
      [](DynamicObject& b) { b.ClearForceAndTorque(); } },
    { "AssertForceAndTorqueCleared", [](DynamicObject* b) { DynamicObjectAssertForceAndTorqueCleared(b); },
      [](DynamicObject&) {} },
    { "ApplyVelocityFromNextFrame", [](DynamicObject* b) { DynamicObjectApplyVelocityFromNextFrame(b, 0.1f); },
      [](DynamicObject& b) { b.ApplyVelocityFromNextFrame(0.1f); } },
    { "ApplyNextFrame", [](DynamicObject* b) { DynamicObjectApplyNextFrame(b); },
      [](DynamicObject& b) { b.ApplyNextFrame(); } },
    { "UpdateWorldSpaceInertialTensor", [](DynamicObject* b) { DynamicObjectUpdateWorldSpaceInertialTensor(b); },
      [](DynamicObject& b) { b.UpdateWorldSpaceInertialTensor(); } },
    { "SetToMoving", [](DynamicObject* b) { DynamicObjectSetToMoving(b, 5); },
      [](DynamicObject& b) { b.SetToMoving(1); } },
    { "SetToResting", [](DynamicObject* b) { DynamicObjectSetToResting(b); },
      [](DynamicObject& b) { b.SetToResting(); } },
};
} // namespace

TEST_F(MovingTwins, EachMotionCallIsTheClassCall)
{
    for (const TwinCase& c : k_twinCases)
    {
        SCOPED_TRACE(c.pName);
        c.pFlat(&m_flat);
        c.pClass(m_class);
        EXPECT_TRUE(FlatTest::SameMotion(m_class, m_flat));
    }
}

TEST_F(MovingTwins, TheVelocityAtAPointIsTheClassAnswer)
{
    const Vec3 expected = m_class.GetVelocityAtWorldPosition(k_v3Position);
    FlatTest::Registers::Mark();
    float x, y, z;
    DynamicObjectGetVelocityAtWorldPosition(&m_flat, 1.5f, 2.5f, 2.0f, &x, &y, &z);
    EXPECT_TRUE(SameBits(expected, Vec3(x, y, z)));
    EXPECT_TRUE(SameBits(expected, gV3));
    Vec3 out = Marked(9.0f, 9.0f, 9.0f);
    DynamicObjectV3GetVelocityAtWorldPosition(&m_flat, &k_v3Position, &out);
    EXPECT_TRUE(SameBits(expected, out));
}

// The setters write the velocity (plain: fourth float 0; V3: whole) and leave the flags and the moving list.
TEST(FlatBodyMotion, VelocitySettersDoNotWakeTheBody)
{
    DynamicObject body;
    body.InitialiseAsABox(KQ::AABB(Vec3(), Vec3(1, 1, 1)));
    const unsigned int flags = body.m_nFlags;
    DynamicObjectSetLinearVelocity(&body, 1.0f, 2.0f, 3.0f);
    DynamicObjectSetAngularVelocity(&body, -1.0f, -2.0f, -3.0f);
    EXPECT_TRUE(SameBits(Vec3(1.0f, 2.0f, 3.0f), body.m_v3LinearVelocity));
    EXPECT_TRUE(SameBits(Vec3(-1.0f, -2.0f, -3.0f), body.m_v3AngularVelocity));
    EXPECT_EQ(flags, body.m_nFlags);
    EXPECT_EQ(0, DynamicObjectIsInMovingList(&body));

    const Vec3 linear = Marked(4.0f, 5.0f, 6.0f), angular = Marked(7.0f, 8.0f, 9.0f);
    DynamicObjectV3SetLinearVelocity(&body, &linear);
    DynamicObjectV3SetAngularVelocity(&body, &angular);
    Vec3 out;
    DynamicObjectV3GetLinearVelocity(&body, &out);
    EXPECT_TRUE(SameBits(linear, out));
    DynamicObjectV3GetAngularVelocity(&body, &out);
    EXPECT_TRUE(SameBits(angular, out));
    float x, y, z;
    DynamicObjectGetLinearVelocity(&body, &x, &y, &z);
    EXPECT_TRUE(x == 4.0f && y == 5.0f && z == 6.0f && SameBits(linear, gV3));
    DynamicObjectGetAngularVelocity(&body, &x, &y, &z);
    EXPECT_TRUE(x == 7.0f && y == 8.0f && z == 9.0f && SameBits(angular, gV3));
    EXPECT_EQ(flags, body.m_nFlags);
}

// A velocity with an infinite or NaN component is refused by all four setters: the body keeps the velocity it had,
// which a step would otherwise carry into its frame (a sphere set falling at -infinity left the world's numbers).
TEST(FlatBodyMotion, VelocitySettersRefuseWhatIsNotFinite)
{
    const float infinity = HUGE_VALF, nan = nanf("");
    const Vec3 bad[] = { Vec3(0.0f, -infinity, 0.0f), Vec3(infinity, 1.0f, 1.0f), Vec3(1.0f, 1.0f, nan),
                         Vec3(nan, nan, nan) };
    DynamicObject body;
    body.InitialiseAsABox(KQ::AABB(Vec3(), Vec3(1, 1, 1)));
    const Vec3 linear(1.0f, 2.0f, 3.0f), angular(-1.0f, -2.0f, -3.0f);
    body.m_v3LinearVelocity = linear;
    body.m_v3AngularVelocity = angular;
    for (const Vec3& v : bad)
    {
        DynamicObjectSetLinearVelocity(&body, v.x, v.y, v.z);
        DynamicObjectSetAngularVelocity(&body, v.x, v.y, v.z);
        DynamicObjectV3SetLinearVelocity(&body, &v);
        DynamicObjectV3SetAngularVelocity(&body, &v);
        EXPECT_TRUE(SameBits(linear, body.m_v3LinearVelocity)) << v.x << " " << v.y << " " << v.z;
        EXPECT_TRUE(SameBits(angular, body.m_v3AngularVelocity)) << v.x << " " << v.y << " " << v.z;
    }
    DynamicObjectSetLinearVelocity(nullptr, 1.0f, 2.0f, 3.0f);
    DynamicObjectV3SetAngularVelocity(nullptr, nullptr);
}

// Only a body in the moving list that is neither movement-disabled nor of infinite mass takes the in-line impulses.
TEST(FlatBodyMotion, TheInLineImpulsesActOnlyOnAFreeMovingBody)
{
    const struct
    {
        const char* pName;
        bool bMoving;
        unsigned int nFlags;
        bool bActs;
    } states[] = {
        { "moving", true, 0u, true },
        { "outside the moving list", false, 0u, false },
        { "movement-disabled", true, DynamicObject::DYNAMIC_OBJECT_FLAG_MOVEMENT_DISABLED, false },
        { "of infinite mass", true, DynamicObject::DYNAMIC_OBJECT_FLAG_INFINITE_MASS, false },
        { "moving with other flags", true, DynamicObject::DYNAMIC_OBJECT_FLAG_GHOST, true },
    };
    for (const auto& state : states)
    {
        SCOPED_TRACE(state.pName);
        DynamicObject body;
        body.InitialiseAsABox(KQ::AABB(Vec3(), Vec3(1, 1, 1)));
        body.SetMass(2.0f);
        body.m_m33InverseBodyInertia = FlatTest::Rows(1, 0, 0, 0, 2, 0, 0, 0, 3);
        body.m_nFlags |= state.nFlags;
        FlatTest::MovingMark moving;
        if (state.bMoving)
            moving.Mark(body);
        const Vec3 j = Marked(2.0f, 0.0f, 0.0f);
        DynamicObjectApplyLinearImpulse(&body, 2.0f, 0.0f, 0.0f);
        DynamicObjectV3ApplyLinearImpulse(&body, &j);
        DynamicObjectApplyAngularImpulse(&body, 1.0f, 0.0f, 0.0f);
        DynamicObjectV3ApplyAngularImpulse(&body, &j);
        const float linear = state.bActs ? 2.0f : 0.0f;     // two impulses of 2 on a mass of 2
        const float angular = state.bActs ? 3.0f : 0.0f;    // 1 and 2 about x, inverse inertia 1
        EXPECT_TRUE(SameBits(Vec3(linear, 0.0f, 0.0f), body.m_v3LinearVelocity));
        EXPECT_TRUE(SameBits(Vec3(angular, 0.0f, 0.0f), body.m_v3AngularVelocity));
        FlatTest::MovingMark::Unmark(body);
        body.m_nFlags = 0;
    }
}

// The angular impulse multiplies the inverse inertia in body axes as a row vector, whatever the body's rotation,
// and the angular impulse scale is not applied: L = (1, 1, 0) against rows (1, 2, 3), (4, 5, 6), (7, 8, 10) gives
// the sum of the first two rows, (5, 7, 9) (a column vector would give (3, 9, 15)).
TEST(FlatBodyMotion, TheAngularImpulseIsARowVectorThroughTheBodyAxesInverseInertia)
{
    KQ::g_fAngularImpulseScale = 0.5f;
    DynamicObject body;
    body.InitialiseAsABox(KQ::AABB(Vec3(), Vec3(1, 1, 1)));
    FlatTest::MovingMark moving;
    moving.Mark(body);
    body.SetFrame(KQ::MFrame(KQ::EulerAngles(0.0f, 1.5707964f, 0.0f).GetAsMat33(), Vec3()));
    body.m_m33InverseBodyInertia = FlatTest::Rows(1, 0, 0, 0, 2, 0, 0, 0, 3);
    DynamicObjectApplyAngularImpulse(&body, 1.0f, 0.0f, 0.0f);
    EXPECT_TRUE(SameBits(Vec3(1.0f, 0.0f, 0.0f), body.m_v3AngularVelocity));

    body.m_v3AngularVelocity = Marked(0.0f, 0.0f, 0.0f);
    body.m_m33InverseBodyInertia = FlatTest::Rows(1, 2, 3, 4, 5, 6, 7, 8, 10);
    DynamicObjectApplyAngularImpulse(&body, 1.0f, 1.0f, 0.0f);
    EXPECT_TRUE(SameBits(Marked(5.0f, 7.0f, 9.0f), body.m_v3AngularVelocity));     // in place: the fourth stays
    FlatTest::MovingMark::Unmark(body);
}
