// How a body moves: the update with gravity, the prediction with its limits and damping, frames turned into
// velocities and back, extrapolation, impulses and forces, and the movement bookkeeping.
#include "kq/dynamics/DynamicObject.h"
#include "kq/dynamics/ImpulseFunctions.h"
#include "dynamics/BodyTestSupport.h"
#include "dynamics/TestWorld.h"
#include "support/Held.h"
#include "support/Near.h"
#include <gtest/gtest.h>
#include <cfloat>
#include <cmath>

namespace
{
using KQ::DynamicObject;
using KQTest::Held;
using KQTest::Turn;

constexpr float k_fPi = 3.14159265f;
// The flag turns off only the damping of the turn. The speed limits still hold with it, so tests
// that read an angular velocity back exactly set it and stay below 50 rad/s.
constexpr unsigned int k_nNoDamping = DynamicObject::DYNAMIC_OBJECT_FLAG_ALL_DAMPING_DISABLED;

// A sphere body off its own origin, so that the centre of mass and the frame's translation differ.
class MotionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The fixture holds its own reference to the body until TearDown, which runs after the
        // test function has returned. A world made as a local in a test is therefore gone before
        // the body is released.
        m_body = DynamicObject::CreateNew();
        // A centre offset of (0.5, 0, 0) makes a mix-up of centre and translation visible: at an
        // identity rotation the two differ by half a unit in x, and under other rotations by the
        // turned offset.
        m_body->InitialiseAsASphere(KQ::Vec3(0.5f, 0.0f, 0.0f), 1.0f);
    }
    void TearDown() override { m_body->Release(); }

    DynamicObject* m_body = nullptr;
};

// ---- Update and the prediction -----------------------------------------------------------------------------------

// With v_n = v0 + n·g·dt after n steps, the centre reaches c0 + v0·n·dt + g·dt²·n(n+1)/2.
TEST_F(MotionTest, FreeFallFollowsTheSumOfTheSteps)
{
    KQTest::TestWorld world;
    ASSERT_NE(nullptr, world.Get());
    // The second argument decides whether the body starts on the moving list. It is false here, so
    // the body counts as resting, yet Update still adds gravity to its velocity and predicts.
    // Being at rest gates impulses and accumulated forces, not this path.
    world->AddDynamicObject(m_body, false);
    m_body->m_fGravityMult = 2.0f;
    const KQ::Vec3 c0(1, 50, -2);
    const KQ::Vec3 v0(3, 4, 0);
    // The frame is given by its translation, so the offset is taken off first to bring the centre
    // of mass, not the body's origin, to c0. The plain subtraction is enough because the rotation
    // is the identity.
    m_body->SetFrame(KQ::MFrame(KQ::k_m33Identity, c0 - m_body->m_v3CenterOffset));
    m_body->m_v3LinearVelocity = v0;
    const float dt = 1.0f / 60.0f;
    const int n = 60;
    for (int i = 0; i < n; ++i)
    {
        // Update changes the velocity and writes the next frame but leaves the current one.
        // Without ApplyNextFrame after it, the following step would start from the same place
        // again.
        m_body->Update(dt);
        m_body->ApplyNextFrame();
    }
    const KQ::Vec3 g(0.0f, -9.81f * 2.0f, 0.0f);
    // The velocity gains gravity before the position moves, hence n(n+1)/2 and not n²/2. With 60
    // steps of 1/60 s the gravity factor is 3600⁻¹·1830 = 0.50833, so y ends at 50 + 4 -
    // 19.62·0.50833 = 44.03 and the vertical velocity at 4 - 19.62 = -15.62.
    const KQ::Vec3 expected = c0 + v0 * (n * dt) + g * (dt * dt * n * (n + 1) * 0.5f);
    EXPECT_TRUE(KQTest::Vec3Near(expected, m_body->m_v3CenterOfMass, 1.0e-4f));
    EXPECT_TRUE(KQTest::Vec3Near(expected - m_body->m_v3CenterOffset, m_body->m_frame.m_v3Translation, 1.0e-4f));
    EXPECT_TRUE(KQTest::Vec3Near(v0 + g * (n * dt), m_body->m_v3LinearVelocity, 1.0e-4f));
}

TEST_F(MotionTest, OutsideAnyWorldUpdateAddsNoGravityAndStillPredicts)
{
    m_body->SetFrame(KQ::MFrame(KQ::k_m33Identity, KQ::Vec3(0, 10, 0)));
    m_body->m_v3LinearVelocity = KQ::Vec3(1, 0, 0);
    // With no world there is no gravity to read, so the velocity must stay exactly (1, 0, 0). The
    // prediction needs no world and moves the frame by 1·0.5 in x.
    m_body->Update(0.5f);
    EXPECT_TRUE(KQTest::Vec3Near(KQ::Vec3(1, 0, 0), m_body->m_v3LinearVelocity, 0.0f));
    EXPECT_TRUE(KQTest::Vec3Near(KQ::Vec3(0.5f, 10, 0), m_body->m_nextFrame.m_v3Translation, 1.0e-6f));
    // The force path has the same rule: outside a world the gravity adds nothing to the
    // accumulator.
    m_body->AccumulateGravity();
    EXPECT_TRUE(KQTest::Vec3Near(KQ::Vec3(), m_body->m_v3Force, 0.0f));
}

// A step longer than the fastest body's move can be is as bad as an infinite one; the prediction also refuses it
// backwards.
TEST_F(MotionTest, ANonFiniteOrOverlongStepChangesNothing)
{
    m_body->m_v3LinearVelocity = KQ::Vec3(1, 2, 3);
    m_body->m_v3AngularVelocity = KQ::Vec3(0, 0, 1);
    // This translation is a marker that no prediction from the body's own state would produce, so
    // a single write to the next frame by a refused step would show.
    m_body->m_nextFrame.m_v3Translation = KQ::Vec3(7, 7, 7);
    // At the limit of 1000 units/s a step of 3.5e35 s would cover 3.5e38 units, past the largest
    // float of about 3.4028e38. The step is finite but the distance is not.
    for (float dt : { NAN, INFINITY, 3.5e35f })
    {
        m_body->Update(dt);
        m_body->IntegrateToNextFrame(dt);
        m_body->IntegrateToNextFrame(-dt);
        EXPECT_TRUE(KQTest::Vec3Near(KQ::Vec3(1, 2, 3), m_body->m_v3LinearVelocity, 0.0f));
        EXPECT_TRUE(KQTest::Vec3Near(KQ::Vec3(0, 0, 1), m_body->m_v3AngularVelocity, 0.0f));
        EXPECT_TRUE(KQTest::Vec3Near(KQ::Vec3(7, 7, 7), m_body->m_nextFrame.m_v3Translation, 0.0f));
    }
}

// Right-handed about +z: the body's x axis turns towards +y.
TEST_F(MotionTest, ATurnAboutZCarriesXTowardsY)
{
    // With damping on, the 2 rad/s would come back as 1.996 and the last check of this test would
    // fail.
    m_body->m_nFlags |= k_nNoDamping;
    m_body->SetFrame(KQ::MFrame(KQ::k_m33Identity, KQ::Vec3()));
    m_body->m_v3AngularVelocity = KQ::Vec3(0, 0, 2);
    m_body->IntegrateToNextFrame(0.1f);
    // Points are row vectors: dividing by a frame takes a world point into the body, multiplying
    // by one takes it back out. So this is where the body's point now at (1, 0, 0) lies after the
    // step. It is 0.5 from the centre and turns by 0.2 rad, to about (0.990, 0.099, 0).
    const KQ::Vec3 moved = KQ::Vec3(1, 0, 0) / m_body->m_frame * m_body->m_nextFrame;
    // The body turns about its centre of mass (0.5, 0, 0), which does not move.
    const KQ::Vec3 expected = KQ::Vec3(0.5f, 0, 0) + KQ::Vec3(cosf(0.2f), sinf(0.2f), 0) * 0.5f;
    EXPECT_TRUE(KQTest::Vec3Near(expected, moved, 1.0e-6f));
    EXPECT_TRUE(KQTest::Vec3Near(KQ::Vec3(0.5f, 0, 0), m_body->m_v3NextCenterOfMass, 0.0f));
    EXPECT_TRUE(KQTest::Vec3Near(KQ::Vec3(0, 0, 2), m_body->m_v3AngularVelocity, 1.0e-6f));
}

TEST_F(MotionTest, ThePredictionLimitsAndDampsTheSpeeds)
{
    // The predicted speeds are those the body itself holds after the call: the prediction writes
    // the limited and damped values back into the velocity fields, and does not merely use them
    // for the next frame.
    struct SpeedCase
    {
        const char* pName;
        unsigned int nFlags;
        KQ::Vec3 v3Linear, v3Angular;
        KQ::Vec3 v3PredictedLinear, v3PredictedAngular;
    };
    // The limit comes before the damping: 100 rad/s is cut to 50 and then damped to 49.9. Linear
    // speed is limited but not damped, so 2000 becomes exactly 1000. A speed on two equal axes is
    // shared out by direction, 50/√2 = 35.355 and 1000/√2 = 707.107, and a speed right at its
    // limit stays as it is.
    const SpeedCase cases[] =
    {
        { "100 rad/s", 0, {}, { 0, 100, 0 }, {}, { 0, 50 * 0.998f, 0 } },
        { "100 rad/s undamped", k_nNoDamping, {}, { 0, 0, -100 }, {}, { 0, 0, -50 } },
        { "exactly 50 rad/s is kept", k_nNoDamping, {}, { 30, 40, 0 }, {}, { 30, 40, 0 } },
        { "1e30 rad/s, whose square overflows", k_nNoDamping, {}, { 0, 1.0e30f, 1.0e30f }, {},
          { 0, 35.355339f, 35.355339f } },
        { "2000 units/s", 0, { 0, 0, 2000 }, {}, { 0, 0, 1000 }, {} },
        { "the largest float in units/s", 0, { -3.4028235e38f, 0, 3.4028235e38f }, {}, { -707.10678f, 0, 707.10678f },
          {} },
        { "exactly 1000 units/s is kept", 0, { 600, 0, 800 }, {}, { 600, 0, 800 }, {} },
        { "damped by 0.998", 0, {}, { 1, 0, 0 }, {}, { 0.998f, 0, 0 } },
        { "rotation disabled", DynamicObject::DYNAMIC_OBJECT_FLAG_ROTATION_DISABLED, { 1, 0, 0 }, { 5, 5, 5 },
          { 1, 0, 0 }, {} },
        // Speeds whose squares overflow keep their direction: an infinite component weighs 1, the others 0.
        { "an infinite fall", 0, { 0, -INFINITY, 0 }, {}, { 0, -1000, 0 }, {} },
        { "infinite on two axes", 0, { INFINITY, 2, -INFINITY }, {}, { 707.10678f, 0, -707.10678f }, {} },
        { "a square past the largest float", 0, { 3.0e20f, 4.0e20f, 0 }, {}, { 600, 800, 0 }, {} },
        { "an infinite turn", k_nNoDamping, {}, { 0, 0, -INFINITY }, {}, { 0, 0, -50 } },
    };
    for (const SpeedCase& c : cases)
    {
        SCOPED_TRACE(c.pName);
        // A tilted start keeps world axes and body axes apart, so a velocity handled in the wrong
        // axes would not pass by luck. Placing the body again for each case also undoes what the
        // last one left.
        m_body->SetFrame(KQ::MFrame(Turn(KQ::Vec3(1, 1, 0), 0.3f), KQ::Vec3(1, 2, 3)));
        m_body->m_nFlags = c.nFlags;
        m_body->m_v3LinearVelocity = c.v3Linear;
        m_body->m_v3AngularVelocity = c.v3Angular;
        m_body->IntegrateToNextFrame(0.01f);
        EXPECT_TRUE(KQTest::Vec3Near(c.v3PredictedLinear, m_body->m_v3LinearVelocity, 1.0e-3f));
        // The angular velocity is read back in the current body's axes, where the prediction keeps it.
        const KQ::Vec3 inBody = m_body->m_v3AngularVelocity / m_body->m_nextFrame.m_m33Rotation *
                                m_body->m_frame.m_m33Rotation;
        EXPECT_TRUE(KQTest::Vec3Near(c.v3PredictedAngular, inBody, 1.0e-3f));
        // The centre moves by the velocity after the limit, not by the one asked for. In the 2000
        // units/s case that is 1000·0.01 = 10 units and not 20.
        EXPECT_TRUE(KQTest::Vec3Near(m_body->m_v3CenterOfMass + m_body->m_v3LinearVelocity * 0.01f,
                                     m_body->m_v3NextCenterOfMass, 1.0e-4f));
    }
    m_body->m_nFlags = 0;
}

TEST_F(MotionTest, WithRotationDisabledOrASlowTurnTheRotationStays)
{
    const KQ::Mat33 rotation = Turn(KQ::Vec3(0, 1, 1), 1.0f);
    // The first speed is large and is stopped by the flag. The second has no flag against it but
    // is too slow to count as a turn, and the prediction skips the rotation for it.
    const float speeds[] = { 5.0f, 0.99e-5f };
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        m_body->SetFrame(KQ::MFrame(rotation, KQ::Vec3()));
        m_body->m_nFlags = i == 0 ? DynamicObject::DYNAMIC_OBJECT_FLAG_ROTATION_DISABLED : k_nNoDamping;
        m_body->m_v3AngularVelocity = KQ::Vec3(speeds[i], 0, 0);
        m_body->m_v3LinearVelocity = KQ::Vec3(0, 0, 1);
        m_body->IntegrateToNextFrame(1.0f);
        // The tolerance is zero because a turn of 0.99e-5 rad would change the matrix by roughly
        // that much, which a looser check would let through. The rotation has to be carried over
        // unchanged.
        EXPECT_TRUE(KQTest::Mat33Near(rotation, m_body->m_nextFrame.m_m33Rotation, 0.0f));
        // Leaving the rotation alone must not stop the body: its centre still moves by one unit in
        // z.
        EXPECT_TRUE(KQTest::Vec3Near(m_body->m_v3CenterOfMass + KQ::Vec3(0, 0, 1), m_body->m_v3NextCenterOfMass,
                                     0.0f));
    }
    m_body->m_nFlags = 0;
}

// Bit 4 moved the centre offset but nothing placed the body, so its world centre is still 0: the prediction keeps
// that centre and puts the frame's translation at -offset.
TEST_F(MotionTest, AnUnplacedBodyPredictedShiftsByMinusTheOffset)
{
    // A new body has no velocity, so the half second adds nothing and what remains is the placing
    // of the frame around the centre.
    m_body->IntegrateToNextFrame(0.5f);
    EXPECT_TRUE(KQTest::Vec3Near(KQ::Vec3(), m_body->m_v3NextCenterOfMass, 0.0f));
    EXPECT_TRUE(KQTest::Vec3Near(KQ::Vec3(-0.5f, 0, 0), m_body->m_nextFrame.m_v3Translation, 0.0f));
}

TEST_F(MotionTest, ApplyNextFrameMakesTheNextFrameCurrentAndOrthonormal)
{
    const KQ::MFrame start(Turn(KQ::Vec3(1, 0, 0), 0.4f), KQ::Vec3(1, 1, 1));
    m_body->SetFrame(start);
    KQ::Mat33 skewed = Turn(KQ::Vec3(0, 1, 0), 0.7f);
    // The two changes break both properties of a rotation: the first row gets a length of 1.01,
    // and the second is no longer of unit length at a right angle to the others.
    skewed[0] *= 1.01f;
    skewed[1] += KQ::Vec3(0.01f, 0, 0.02f);
    m_body->m_nextFrame = KQ::MFrame(skewed, KQ::Vec3(4, 5, 6));
    // This centre does not match the translation (4, 5, 6) on purpose. Frame and centre are stored
    // separately, and applying copies each one as it stands without deriving one from the other.
    m_body->m_v3NextCenterOfMass = KQ::Vec3(9, 9, 9);
    m_body->ApplyNextFrame();
    EXPECT_TRUE(KQTest::FrameNear(start, m_body->m_previousFrame, 0.0f));
    EXPECT_TRUE(KQTest::IsRotation(m_body->m_frame.m_m33Rotation, 1.0e-6f));
    // The first row keeps its direction and only its length is mended, so the correction starts
    // from row 0 and the other rows are fitted to it.
    EXPECT_TRUE(KQTest::Vec3Near(GetNormalised(skewed[0]), m_body->m_frame.m_m33Rotation[0], 1.0e-6f));
    EXPECT_TRUE(KQTest::Vec3Near(KQ::Vec3(4, 5, 6), m_body->m_frame.m_v3Translation, 0.0f));
    EXPECT_TRUE(KQTest::Vec3Near(KQ::Vec3(9, 9, 9), m_body->m_v3CenterOfMass, 0.0f));
    KQ::Mat33 product;
    // The world inertia and its inverse are two stored matrices that must describe the same
    // rotation. Their product is the identity only while they are kept in step.
    KQ::Mat33::Mul(m_body->m_m33WorldInertia, m_body->m_m33InverseWorldInertia, product);
    EXPECT_TRUE(KQTest::Mat33Near(KQ::k_m33Identity, product, 1.0e-5f));
    m_body->UpdateGraphics(0.0f, 0.0f);
    EXPECT_TRUE(KQTest::FrameNear(m_body->m_frame, m_body->m_graphicsFrame, 0.0f));
}

// ---- Velocities from frames ----------------------------------------------------------------------------------------

// The velocities that reach a frame, predicted without damping, reach it: a round trip through both directions.
TEST_F(MotionTest, VelocitiesFromARandomNextFrameReproduceItInOnePrediction)
{
    // Damping would shorten the turn made by the prediction, and it would then fall short of the
    // target by more than the tolerance.
    m_body->m_nFlags = k_nNoDamping;
    KQTest::RandomMotion numbers(2024u);
    const float dt = 0.1f;
    int trials = 0;
    for (int trial = 0; trial < 200; ++trial)
    {
        SCOPED_TRACE(trial);
        m_body->SetFrame(KQ::MFrame(numbers.Rotation(3.0f), numbers.InBox(10.0f)));
        const KQ::MFrame target(numbers.Rotation(2.5f) * m_body->m_frame.m_m33Rotation,
                                m_body->m_frame.m_v3Translation + numbers.InBox(20.0f));
        // This call only sets the velocities that cover the way to the target in dt. The move
        // itself is left to IntegrateToNextFrame, which must be given the same dt for the two to
        // cancel out.
        m_body->SetVelocitiesToMoveToFrame(target, dt);
        if (m_body->m_v3AngularVelocity.GetMagnitude() >= DynamicObject::k_fMaxAngularSpeed)
            continue;               // beyond the speed limit the prediction clamps
        ++trials;
        m_body->IntegrateToNextFrame(dt);
        EXPECT_TRUE(KQTest::FrameNear(target, m_body->m_nextFrame, 1.0e-4f));
    }
    // Trials over the speed limit are skipped, so the test could pass with hardly a comparison
    // made. This demands that at least 151 of the 200 were really compared.
    EXPECT_GT(trials, 150);
    m_body->m_nFlags = 0;
}

TEST_F(MotionTest, AGivenNextFrameOneUnitUpInHalfASecondIsTwoUpAndNoPrediction)
{
    // With this flag the flow runs the other way: the caller supplies the next frame, and Update
    // works out the velocities from the difference to the current one.
    m_body->m_nFlags |= DynamicObject::DYNAMIC_OBJECT_FLAG_FIND_VELOCITY_FROM_NEXT_FRAME;
    m_body->SetFrame(KQ::MFrame(KQ::k_m33Identity, KQ::Vec3(0, 3, 0)));
    m_body->m_nextFrame.m_v3Translation = KQ::Vec3(0, 4, 0);
    // The next centre is a field of its own and does not follow from writing the next frame, so a
    // caller who moves one has to move the other by the same amount.
    m_body->m_v3NextCenterOfMass = m_body->m_v3CenterOfMass + KQ::Vec3(0, 1, 0);
    KQTest::TestWorld world;
    ASSERT_NE(nullptr, world.Get());
    // The world has gravity, yet the result is exactly 1 / 0.5 = 2 upwards. Velocities found from
    // a given frame take no gravity on top.
    world->AddDynamicObject(m_body, false);
    m_body->Update(0.5f);
    EXPECT_TRUE(KQTest::Vec3Near(KQ::Vec3(0, 2, 0), m_body->m_v3LinearVelocity, 1.0e-6f));
    EXPECT_TRUE(KQTest::Vec3Near(KQ::Vec3(), m_body->m_v3AngularVelocity, 1.0e-6f));
    EXPECT_TRUE(KQTest::Vec3Near(KQ::Vec3(0, 4, 0), m_body->m_nextFrame.m_v3Translation, 0.0f));
    m_body->ApplyVelocityToNextFrame(0.5f);
    EXPECT_TRUE(KQTest::Vec3Near(KQ::Vec3(0, 4, 0), m_body->m_nextFrame.m_v3Translation, 0.0f));
}

TEST_F(MotionTest, StepsThatAreNotPositiveGiveNoVelocities)
{
    m_body->SetFrame(KQ::MFrame(KQ::k_m33Identity, KQ::Vec3()));
    // The centre is now at (0.5, 0, 0) and the next one half a unit further. If the step were not
    // checked, -0.5 s would give -1 in x and 0 s an infinite speed, in place of the marker
    // velocity (0, 7, 0).
    m_body->m_v3NextCenterOfMass = KQ::Vec3(1, 0, 0);
    m_body->m_v3LinearVelocity = KQ::Vec3(0, 7, 0);
    const KQ::MFrame there(Turn(KQ::k_v3UnitX, 1.0f), KQ::Vec3(10, 0, 0));
    for (float dt : { 0.0f, -0.5f, NAN })
    {
        m_body->ApplyVelocityFromNextFrame(dt);
        m_body->SetVelocitiesToMoveToFrame(there, dt);
        // The target is 10 units away, so a call that got past the step check would either place
        // the body there or steer it towards it. Both frames are checked below and must still be
        // at the origin.
        m_body->Extrapolate(there, there, KQ::Vec3(), KQ::Vec3(), dt, 0.1f);
        EXPECT_TRUE(KQTest::Vec3Near(KQ::Vec3(0, 7, 0), m_body->m_v3LinearVelocity, 0.0f));
        EXPECT_TRUE(KQTest::Vec3Near(KQ::Vec3(), m_body->m_frame.m_v3Translation, 0.0f));
        EXPECT_TRUE(KQTest::Vec3Near(KQ::Vec3(), m_body->m_nextFrame.m_v3Translation, 0.0f));
    }
    // The same through Update, for a body whose velocities come from a given next frame.
    m_body->m_nFlags |= DynamicObject::DYNAMIC_OBJECT_FLAG_FIND_VELOCITY_FROM_NEXT_FRAME;
    m_body->Update(0.0f);
    EXPECT_TRUE(KQTest::Vec3Near(KQ::Vec3(0, 7, 0), m_body->m_v3LinearVelocity, 0.0f));
    m_body->m_nFlags &= ~DynamicObject::DYNAMIC_OBJECT_FLAG_FIND_VELOCITY_FROM_NEXT_FRAME;
    // Here the step is good and the frame is not: one NaN in the rotation is enough to have the
    // whole target refused, the linear part included.
    KQ::Mat33 broken = KQ::k_m33Identity;
    broken[2][0] = NAN;
    m_body->SetVelocitiesToMoveToFrame(KQ::MFrame(broken, KQ::Vec3()), 0.5f);
    EXPECT_TRUE(KQTest::Vec3Near(KQ::Vec3(0, 7, 0), m_body->m_v3LinearVelocity, 0.0f));
}

// ---- Extrapolation -------------------------------------------------------------------------------------------------

TEST_F(MotionTest, ExtrapolatingAStillStateGivesNoVelocity)
{
    const KQ::MFrame frame(Turn(KQ::Vec3(1, 2, 3), 0.5f), KQ::Vec3(1, 2, 3));
    m_body->SetFrame(frame);
    // The old velocity must be replaced, not added to or blended with the new one, or part of the
    // 5 would be left in the result.
    m_body->m_v3LinearVelocity = KQ::Vec3(5, 5, 5);
    m_body->Extrapolate(frame, frame, KQ::Vec3(), KQ::Vec3(), 0.1f, 0.0f);
    EXPECT_TRUE(KQTest::Vec3Near(KQ::Vec3(), m_body->m_v3LinearVelocity, 1.0e-5f));
    EXPECT_TRUE(KQTest::Vec3Near(KQ::Vec3(), m_body->m_v3AngularVelocity, 1.0e-5f));
}

// Steady motion at velocity V turning at rate a about z: lead L seconds after frame1 the state is V·L further and
// turned a·L further, so from frame1 the body is sent at V·L/dt and turned at a·L/dt.
TEST_F(MotionTest, ExtrapolatingSteadyMotionLeadsAlongIt)
{
    m_body->m_nFlags = k_nNoDamping;
    const float dt = 0.1f, lead = 0.05f, rate = 2.0f;
    const KQ::Vec3 velocity(3, 0, -1);
    const KQ::MFrame frame0(KQ::k_m33Identity, KQ::Vec3(1, 1, 1));
    // The second frame lies 2·0.1 = 0.2 rad further about z, so the pair of frames shows the same
    // rate of turn that the result is checked against.
    const KQ::Mat33 rotation1 = Turn(KQ::k_v3UnitZ, rate * dt);
    // The velocity is that of the centre of mass, so the path is laid out for the centre: from
    // (1.5, 1, 1) it gets to (1.8, 1, 0.9) in one dt.
    const KQ::Vec3 p1 = m_body->m_v3CenterOffset * frame0 + velocity * dt;
    // The translation is worked back from the centre, since centre = offset·rotation +
    // translation. Using p1 itself would put the centre off by the turned offset.
    const KQ::MFrame frame1(rotation1, p1 - m_body->m_v3CenterOffset * rotation1);
    m_body->SetFrame(frame1);
    m_body->Extrapolate(frame0, frame1, velocity, velocity, dt, lead);
    // The lead is half of dt, so the body gets half the velocity, (1.5, 0, -0.5), and below half
    // the turn, 1 rad/s. It needs a whole dt to cover what the motion covers in 0.05 s.
    EXPECT_TRUE(KQTest::Vec3Near(velocity * (lead / dt), m_body->m_v3LinearVelocity, 1.0e-4f));
    EXPECT_TRUE(KQTest::Vec3Near(KQ::Vec3(0, 0, rate * lead / dt), m_body->m_v3AngularVelocity, 1.0e-3f));
    // And it predicted with them.
    EXPECT_TRUE(KQTest::Vec3Near(p1 + velocity * lead, m_body->m_v3NextCenterOfMass, 1.0e-4f));
    m_body->m_nFlags = 0;
}

TEST_F(MotionTest, ExtrapolatingFarAwayPlacesTheBodyAtOnce)
{
    const float dt = 0.1f;
    const KQ::Mat33 rotation = Turn(KQ::k_v3UnitY, 1.0f);
    // The body still stands at the origin, 500 units away. Steering there within 0.1 s would take
    // 5000 units/s, five times the limit, so the body is placed instead.
    const KQ::MFrame remote(rotation, KQ::Vec3(500, 0, 0));
    const KQ::Vec3 velocity1(1, 0, 0);
    m_body->m_v3AngularVelocity = KQ::Vec3(1, 1, 1);
    m_body->Extrapolate(remote, remote, velocity1, velocity1, dt, 0.0f);
    // r = velocity1·dt, P = P1 - r + r = P1 at tau 1.
    const KQ::Vec3 p = m_body->m_v3CenterOffset * remote;
    EXPECT_TRUE(KQTest::Vec3Near(p, m_body->m_v3CenterOfMass, 1.0e-4f));
    EXPECT_TRUE(KQTest::Mat33Near(rotation, m_body->m_frame.m_m33Rotation, 0.0f));
    // A placed body takes over the reported velocity itself, not distance over time, and its old
    // turn of (1, 1, 1) is cleared.
    EXPECT_TRUE(KQTest::Vec3Near(velocity1, m_body->m_v3LinearVelocity, 0.0f));
    EXPECT_TRUE(KQTest::Vec3Near(KQ::Vec3(), m_body->m_v3AngularVelocity, 0.0f));
}

// The turn still to make is held to 1 rad more than the turn between the two frames (none here).
TEST_F(MotionTest, ExtrapolationLimitsTheTurnToMake)
{
    const float dt = 0.1f;
    const KQ::MFrame still(KQ::k_m33Identity, KQ::Vec3());
    const KQ::Mat33 turned = Turn(KQ::k_v3UnitX, 2.5f);
    // Turned 2.5 rad from the two frames, with its centre where theirs is: steered, not placed.
    m_body->SetFrame(KQ::MFrame(turned, m_body->m_v3CenterOffset * still - m_body->m_v3CenterOffset * turned));
    m_body->m_nFlags = k_nNoDamping;
    m_body->Extrapolate(still, still, KQ::Vec3(), KQ::Vec3(), dt, 0.0f);
    EXPECT_TRUE(KQTest::Vec3Near(KQ::Vec3(), m_body->m_v3LinearVelocity, 1.0e-5f));
    // The way back is -2.5 rad about x. The two frames do not turn at all, so 0 + 1 rad is
    // allowed, and 1 rad in 0.1 s makes 10 rad/s.
    EXPECT_TRUE(KQTest::Vec3Near(KQ::Vec3(-1.0f / dt, 0, 0), m_body->m_v3AngularVelocity, 1.0e-3f));
    m_body->m_nFlags = 0;
}

// ---- Impulses and forces -------------------------------------------------------------------------------------------

// The gate is the body's own state in a real world: a node of the moving list, and neither fixing flag.
TEST_F(MotionTest, AnImpulseMovesOnlyAFreeMovingBody)
{
    KQTest::TestWorld world;
    ASSERT_NE(nullptr, world.Get());
    world->AddDynamicObject(m_body, false);
    m_body->SetFrame(KQ::MFrame(Turn(KQ::Vec3(1, 1, 1), 0.8f), KQ::Vec3(0, 2, 0)));
    const KQ::Vec3 impulse(0, 0, 10);
    // The lever is (1, 0, 0) from the centre, so the impulse (0, 0, 10) has the moment (0, -10,
    // 0), and a body that is free to move gets both a push and a turn.
    const KQ::Vec3 point = m_body->m_v3CenterOfMass + KQ::Vec3(1, 0, 0);
    const unsigned int fixing =
        DynamicObject::DYNAMIC_OBJECT_FLAG_INFINITE_MASS | DynamicObject::DYNAMIC_OBJECT_FLAG_MOVEMENT_DISABLED;
    struct GateCase { const char* pName; bool bMoving; unsigned int nFlags; bool bMoves; };
    const GateCase cases[] =
    {
        { "resting", false, 0, false },
        { "moving", true, 0, true },
        { "infinite mass", true, DynamicObject::DYNAMIC_OBJECT_FLAG_INFINITE_MASS, false },
        { "movement disabled", true, DynamicObject::DYNAMIC_OBJECT_FLAG_MOVEMENT_DISABLED, false },
    };
    for (const GateCase& c : cases)
    {
        SCOPED_TRACE(c.pName);
        // The last case's flag has to go before the body changes between moving and resting, so
        // that each case reaches its state as a free body.
        m_body->m_nFlags &= ~fixing;
        if (c.bMoving)
            m_body->SetToMoving(1);
        else
            m_body->SetToResting();
        ASSERT_EQ(c.bMoving, m_body->m_pMovingListNode != nullptr);
        m_body->m_nFlags |= c.nFlags;       // set on a body already moving, so that it keeps its node
        // An impulse adds to the velocities, so both are cleared here for the comparison with the
        // change from one impulse alone.
        m_body->m_v3LinearVelocity = KQ::Vec3();
        m_body->m_v3AngularVelocity = KQ::Vec3();
        m_body->ApplyImpulse(impulse, point);
        const KQ::Vec3 linear = c.bMoves ? impulse * m_body->m_fInverseMass : KQ::Vec3();
        const KQ::Vec3 angular =
            c.bMoves ? Cross(KQ::Vec3(1, 0, 0), impulse) * m_body->m_m33InverseWorldInertia : KQ::Vec3();
        EXPECT_TRUE(KQTest::Vec3Near(linear, m_body->m_v3LinearVelocity, 1.0e-7f));
        EXPECT_TRUE(KQTest::Vec3Near(angular, m_body->m_v3AngularVelocity, 1.0e-7f));
    }
    // The angular part follows the world-wide scale; a non-finite impulse or point changes nothing.
    m_body->m_nFlags &= ~fixing;
    m_body->SetToMoving(1);
    m_body->m_v3AngularVelocity = KQ::Vec3();
    KQ::g_fAngularImpulseScale = 0.5f;
    m_body->ApplyImpulse(impulse, point);
    const KQ::Vec3 halved = Cross(KQ::Vec3(1, 0, 0), impulse) * m_body->m_m33InverseWorldInertia * 0.5f;
    EXPECT_TRUE(KQTest::Vec3Near(halved, m_body->m_v3AngularVelocity, 1.0e-7f));
    m_body->ApplyImpulse(KQ::Vec3(NAN, 0, 0), point);
    m_body->ApplyImpulse(impulse, KQ::Vec3(0, INFINITY, 0));
    EXPECT_TRUE(KQTest::Vec3Near(halved, m_body->m_v3AngularVelocity, 1.0e-7f));
}

// A push whose change of velocity overflows leaves NaN behind: an impulse of the largest float with a lever, a
// torque from a force at a point past the largest float. Neither changes the velocities; a finite one still does.
TEST_F(MotionTest, APushWhoseChangeOverflowsChangesNothing)
{
    KQTest::TestWorld world;
    ASSERT_NE(nullptr, world.Get());
    world->AddDynamicObject(m_body, true);
    // An impulse on a body off the moving list does nothing anyway, and the checks below would
    // then pass without the overflow being met.
    ASSERT_NE(nullptr, m_body->m_pMovingListNode);
    const KQ::Vec3 v(1, 2, 3);
    const KQ::Vec3 w(0, 0, 1);
    m_body->m_v3LinearVelocity = v;
    m_body->m_v3AngularVelocity = w;
    // The moment's z part is 6.3·(-FLT_MAX) and overflows to infinity; multiplied by a zero entry
    // of the inverse inertia that gives NaN.
    m_body->ApplyImpulse(KQ::Vec3(1.5f, -FLT_MAX, 2.8f), m_body->m_v3CenterOfMass + KQ::Vec3(6.3f, 2.2f, 0.0f));
    m_body->AccumulateForceAndTorque(KQ::Vec3(0, -2.1f, 6.3f), KQ::Vec3(2.6f, 0.0f, FLT_MAX));
    // The force itself is small and finite and only the torque overflows, yet the linear velocity
    // must stay too. The push is taken as a whole or not at all.
    m_body->ApplyForceAndTorqueToVelocities(2.0f);
    EXPECT_TRUE(KQTest::Vec3Near(v, m_body->m_v3LinearVelocity, 0.0f));
    EXPECT_TRUE(KQTest::Vec3Near(w, m_body->m_v3AngularVelocity, 0.0f));
    m_body->ClearForceAndTorque();
    // Applied at the centre the impulse has no lever, so one unit in y changes the linear velocity
    // by the inverse mass and leaves the turn alone.
    m_body->ApplyImpulse(KQ::Vec3(0, 1, 0), m_body->m_v3CenterOfMass);
    EXPECT_TRUE(KQTest::Vec3Near(v + KQ::Vec3(0, m_body->m_fInverseMass, 0), m_body->m_v3LinearVelocity, 1.0e-6f));
}

// A body takes only a frame of a rotation: rows of unit length at right angles, each to within a thousandth. Any
// other would come out of the next re-orthonormalisation as NaN, or turn the shape into something it is not.
TEST_F(MotionTest, AFrameWhoseRotationIsNoRotationChangesNothing)
{
    const KQ::MFrame placed(Turn(KQ::Vec3(1, 1, 0), 0.3f), KQ::Vec3(1, 2, 3));
    m_body->SetFrame(placed);
    const KQ::Vec3 t(4, 5, 6);
    // The thousandth decides each row. The shear leaves 0.1 between its first two rows and is
    // refused; the last case is off by 0.0001 in length and in angle and is taken. A component of
    // FLT_MAX makes the row's length overflow, which must count as a refusal as well.
    const struct
    {
        const char* pName;
        KQ::Mat33 m33Rotation;
        bool bTaken;
    } cases[] = {
        { "zero", KQ::Mat33(KQ::Vec3(), KQ::Vec3(), KQ::Vec3()), false },
        { "scaled by 2", KQ::Mat33(KQ::Vec3(2, 0, 0), KQ::Vec3(0, 2, 0), KQ::Vec3(0, 0, 2)), false },
        { "sheared", KQ::Mat33(KQ::Vec3(1, 0, 0), KQ::Vec3(0.1f, 1, 0), KQ::Vec3(0, 0, 1)), false },
        { "a row past the largest float", KQ::Mat33(KQ::Vec3(-1, -FLT_MAX, 4), KQ::Vec3(0, 1, 0), KQ::Vec3(0, 0, 1)),
          false },
        { "a row of NaN", KQ::Mat33(KQ::Vec3(1, 0, 0), KQ::Vec3(0, NAN, 0), KQ::Vec3(0, 0, 1)), false },
        { "a turn off by a ten-thousandth", KQ::Mat33(KQ::Vec3(1.0001f, 0, 0), KQ::Vec3(0, 1, 0.0001f),
                                                      KQ::Vec3(0, 0, 1)), true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pName);
        // An accepted frame would otherwise stay on for the next case, which expects to find the
        // body at this one.
        m_body->SetFrame(placed);
        m_body->SetFrame(KQ::MFrame(c.m33Rotation, t));
        // One arm is a temporary and the other a named frame, so the expression yields a new
        // frame; bound to a const reference, it lives to the end of the loop body.
        const KQ::MFrame& expected = c.bTaken ? KQ::MFrame(c.m33Rotation, t) : placed;
        // The zero tolerance also shows that an accepted frame is stored as given: the length of
        // 1.0001 is not corrected at this point. The next frame is set along with the current one.
        EXPECT_TRUE(KQTest::FrameNear(expected, m_body->m_frame, 0.0f));
        EXPECT_TRUE(KQTest::FrameNear(expected, m_body->m_nextFrame, 0.0f));
    }
}

TEST_F(MotionTest, ForcesAccumulateAndActOnlyOnAMovingBody)
{
    KQTest::TestWorld world;
    ASSERT_NE(nullptr, world.Get());
    world->SetGravity(KQ::Vec3(0, -10, 0));
    world->AddDynamicObject(m_body, false);
    m_body->SetFrame(KQ::MFrame(KQ::k_m33Identity, KQ::Vec3()));
    m_body->m_fGravityMult = 0.5f;
    m_body->AccumulateGravity();
    // Gravity is collected as a force, so it carries the mass: -10·0.5·m. It is collected for a
    // resting body too; being at rest matters only when forces are turned into velocities.
    EXPECT_TRUE(KQTest::Vec3Near(KQ::Vec3(0, -5 * m_body->m_fMass, 0), m_body->m_v3Force, 1.0e-3f));
    m_body->ClearForceAndTorque();
    const KQ::Vec3 at = m_body->m_v3CenterOfMass + KQ::Vec3(0, 2, 0);
    // The lever (0, 2, 0) and the force (3, 0, 0) give a torque of 0·0 - 2·3 = -6 about z. The
    // linear force added next has no point of action and leaves the torque as it is.
    m_body->AccumulateForceAndTorque(KQ::Vec3(3, 0, 0), at);
    m_body->AccumulateLinearForce(KQ::Vec3(0, 0, 1));
    EXPECT_TRUE(KQTest::Vec3Near(KQ::Vec3(3, 0, 1), m_body->m_v3Force, 0.0f));
    EXPECT_TRUE(KQTest::Vec3Near(KQ::Vec3(0, 0, -6), m_body->m_v3Torque, 0.0f));
    m_body->ApplyForceAndTorqueToVelocities(0.5f);
    EXPECT_TRUE(KQTest::Vec3Near(KQ::Vec3(), m_body->m_v3LinearVelocity, 0.0f));      // resting: nothing
    m_body->SetToMoving(1);
    // The forces collected while the body was resting survive the change to moving and act now.
    // Since applying does not empty the accumulators either, a second call would add the same
    // change again until they are cleared.
    m_body->ApplyForceAndTorqueToVelocities(0.5f);
    EXPECT_TRUE(KQTest::Vec3Near(KQ::Vec3(3, 0, 1) * (0.5f * m_body->m_fInverseMass), m_body->m_v3LinearVelocity,
                                 1.0e-7f));
    EXPECT_TRUE(KQTest::Vec3Near(KQ::Vec3(0, 0, -6) * m_body->m_m33InverseWorldInertia * 0.5f,
                                 m_body->m_v3AngularVelocity, 1.0e-7f));
    EXPECT_TRUE(KQTest::Vec3Near(KQ::Vec3(3, 0, 1), m_body->m_v3Force, 0.0f));        // the accumulators stay
    m_body->ClearForceAndTorque();
    EXPECT_TRUE(KQTest::Vec3Near(KQ::Vec3(), m_body->m_v3Force, 0.0f));
    EXPECT_TRUE(KQTest::Vec3Near(KQ::Vec3(), m_body->m_v3Torque, 0.0f));
}

TEST_F(MotionTest, TheVelocityAtAPointAddsTheTurn)
{
    m_body->SetFrame(KQ::MFrame(KQ::k_m33Identity, KQ::Vec3(0, 0, 0)));
    m_body->m_v3LinearVelocity = KQ::Vec3(1, 0, 0);
    m_body->m_v3AngularVelocity = KQ::Vec3(0, 0, 2);
    // The lever runs from the centre of mass (0.5, 0, 0) and is (1, 0, 0), so the turn adds (0, 0,
    // 2) × (1, 0, 0) = (0, 2, 0). Measured from the frame's translation it would wrongly be 3.
    EXPECT_TRUE(KQTest::Vec3Near(KQ::Vec3(1, 2, 0), m_body->GetVelocityAtWorldPosition(KQ::Vec3(1.5f, 0, 0)),
                                 0.0f));
}

// ---- Bookkeeping ---------------------------------------------------------------------------------------------------

TEST_F(MotionTest, SavedVelocitiesComeBack)
{
    m_body->m_v3LinearVelocity = KQ::Vec3(1, 2, 3);
    m_body->m_v3AngularVelocity = KQ::Vec3(4, 5, 6);
    m_body->UpdatePreviousVelocities();
    m_body->m_v3LinearVelocity = KQ::Vec3();
    m_body->m_v3AngularVelocity = KQ::Vec3();
    m_body->ResetToPreviousVelocities();
    EXPECT_TRUE(KQTest::Vec3Near(KQ::Vec3(1, 2, 3), m_body->m_v3LinearVelocity, 0.0f));
    EXPECT_TRUE(KQTest::Vec3Near(KQ::Vec3(4, 5, 6), m_body->m_v3AngularVelocity, 0.0f));
}

TEST_F(MotionTest, MovementMeasuresRiseFallAndPropagate)
{
    m_body->m_v3LinearVelocity = KQ::Vec3(0, 3, 4);     // |v| 5
    m_body->m_v3AngularVelocity = KQ::Vec3(1, 0, 0);    // |w| 1
    m_body->UpdateAccumulatedMovement(2.0f, 0.25f);
    // One step of 2 s at (0, 3, 4) is a way of (0, 6, 8), and a quarter of it is taken in,
    // starting from zero.
    EXPECT_TRUE(KQTest::Vec3Near(KQ::Vec3(0, 1.5f, 2), m_body->m_v3AccumulatedMovement, 1.0e-6f));
    // The level aimed at is 50 times the mass times the sum of both speeds, 5 + 1.
    const float target = 50.0f * m_body->m_fMass * 6.0f;
    m_body->UpdatePropagateMovement(1.0f, 0.5f);
    // A rising level follows the first argument, 1 here, and reaches the target at once; the 0.5
    // for falling plays no part. Once the body has stopped, the same 0.5 takes the level half of
    // the way down to zero.
    EXPECT_NEAR(target, m_body->m_fMovement, target * 1.0e-6f);
    m_body->m_v3LinearVelocity = KQ::Vec3();
    m_body->m_v3AngularVelocity = KQ::Vec3();
    m_body->UpdatePropagateMovement(1.0f, 0.0f);
    EXPECT_NEAR(target, m_body->m_fMovement, target * 1.0e-6f);        // fall 0 keeps it
    m_body->UpdatePropagateMovement(1.0f, 0.5f);
    EXPECT_NEAR(0.5f * target, m_body->m_fMovement, target * 1.0e-6f);

    Held<DynamicObject> other(DynamicObject::CreateNew());
    other->m_fMovement = 1.0f;
    m_body->PropagateMovementTo(*other);
    // The other body is lifted to a twentieth of this one's level. The value replaces its 1 and is
    // not added to it, and a partner that is already higher, as in the next check, is never
    // lowered.
    EXPECT_NEAR(0.05f * m_body->m_fMovement, other->m_fMovement, 1.0e-3f);
    other->m_fMovement = 1.0e9f;
    m_body->PropagateMovementTo(*other);
    EXPECT_EQ(1.0e9f, other->m_fMovement);
}
} // namespace
