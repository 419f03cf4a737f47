// One tank line's force and one idle track's decay, worked out by hand for each case: the spring and its clamped
// damper, the traction against the track speed and its reaction on the track, the side force at low and high slide,
// the limits of 2/h, and the lines that give nothing.
#include "vehicles/TankSubStep.h"
#include "kq/vehicles/DynamicObjectTank.h"
#include "support/Near.h"
#include <gtest/gtest.h>
#include <cmath>

namespace
{
using KQ::Vec3;

constexpr float k_fH = KQ::DynamicObjectTank::k_fSubStepLength;
constexpr float k_fPi = 3.14159265f;
} // namespace

TEST(TankSubStep, AnIdleTrackDecaysTowardsZeroAndStopsThere)
{
    struct Case
    {
        float fSpeed, fH, fExpected;
    };
    const Case cases[] = {
        { 2.0f, 0.01f, 1.7f }, { -2.0f, 0.01f, -1.7f }, { 0.2f, 0.01f, 0.0f }, { -0.2f, 0.01f, 0.0f },
        { 0.0f, 0.01f, 0.0f }, { 1.0f, 1.0f / 60.0f, 0.5f }, { 1.0e-7f, k_fH, 0.0f },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.fSpeed);
        EXPECT_NEAR(c.fExpected, KQ::DecayTrackSpeed(c.fSpeed, c.fH), 1.0e-6f);
        if (c.fExpected == 0.0f)
        {
            EXPECT_EQ(0.0f, KQ::DecayTrackSpeed(c.fSpeed, c.fH));
        }
    }
}

// The tank level on level ground: normal +y, forward +z, so the side direction n × forward is +x. A line at depth d
// springs with F = (1 - d)·9000 - 7200·clamp(v_n, -1, 1); its traction is min(2/h, 1.5·F)·(S - sign(v_f)) along
// forward, its side force -min(2/h, F)·a along +x, with a = atan2(v_side, |v_f|) when |v_t|² > 0.05, else the sign
// of v_side; the track speed loses 0.033333335·T·h.
TEST(TankSubStep, ALineSpringsPullsAndHoldsAsItsFormulasSay)
{
    struct Case
    {
        const char* pName;
        Vec3 v3Velocity;
        float fDepth, fTrackSpeed, fH;
        float fLoad, fGain, fSideGain, fSlide, fSign;   // F, the traction and side gains, a, and sign(v_f)
    };
    const float atQuarter = std::atan2(1.0f, 1.0f);
    const Case cases[] = {
        { "at rest", Vec3(0, 0, 0), 0.98f, 0.0f, k_fH, 180.0f, 270.0f, 180.0f, 1.0f, 1.0f },
        { "at rest, the track running", Vec3(0, 0, 0), 0.98f, 2.0f, k_fH, 180.0f, 270.0f, 180.0f, 1.0f, 1.0f },
        { "creeping back, sliding left", Vec3(-0.1f, 0, -0.01f), 0.98f, 0.5f, k_fH, 180.0f, 270.0f, 180.0f, -1.0f,
          -1.0f },
        { "sinking slowly", Vec3(0, -0.01f, 0), 0.98f, 0.0f, k_fH, 252.0f, 378.0f, 252.0f, 1.0f, 1.0f },
        { "rising slowly", Vec3(0, 0.01f, 0), 0.98f, 0.0f, k_fH, 108.0f, 162.0f, 108.0f, 1.0f, 1.0f },
        { "falling fast: the damper holds at 7200", Vec3(0, -3.0f, 0), 0.9f, 0.0f, 0.05f, 8100.0f, 40.0f, 40.0f, 1.0f,
          1.0f },
        { "deep: both gains at 2/h", Vec3(0, 0, 0), 0.1f, 1.0f, k_fH, 8100.0f, 2.0f / k_fH, 2.0f / k_fH, 1.0f, 1.0f },
        { "driving and sliding", Vec3(1.0f, 0, 1.0f), 0.98f, 1.5f, k_fH, 180.0f, 270.0f, 180.0f, atQuarter, 1.0f },
        { "reversing and sliding", Vec3(-2.0f, 0, -2.0f), 0.98f, -1.5f, k_fH, 180.0f, 270.0f, 180.0f, -atQuarter,
          -1.0f },
        { "sideways only", Vec3(1.0f, 0, 0), 0.98f, 0.0f, k_fH, 180.0f, 270.0f, 180.0f, 0.5f * k_fPi, 1.0f },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pName);
        KQ::TankLineContact contact;
        contact.v3Velocity = c.v3Velocity;
        contact.v3Normal = Vec3(0, 1, 0);
        contact.v3Forward = Vec3(0, 0, 1);
        contact.fDepth = c.fDepth;
        float trackSpeed = c.fTrackSpeed;
        Vec3 force;
        ASSERT_TRUE(KQ::GetTankLineForce(contact, c.fH, trackSpeed, force));
        const float traction = c.fGain * (c.fTrackSpeed - c.fSign);
        const float tolerance = 1.0e-4f * (c.fLoad + c.fGain);
        EXPECT_NEAR(c.fLoad, force.y, tolerance);
        EXPECT_NEAR(traction, force.z, tolerance);
        EXPECT_NEAR(-c.fSideGain * c.fSlide, force.x, tolerance);
        EXPECT_NEAR(c.fTrackSpeed - 0.033333335f * traction * c.fH, trackSpeed, 1.0e-5f);
    }
}

// The directions follow the tank and the ground: a tank turned a quarter about y on a ground tilted about z pulls
// along its own forward axis laid in the world, and springs along the ground's normal.
TEST(TankSubStep, TheForceFollowsTheForwardAxisAndTheNormal)
{
    const float tilt = 0.3f;
    KQ::TankLineContact contact;
    contact.v3Velocity = Vec3();
    contact.v3Normal = Vec3(-std::sin(tilt), std::cos(tilt), 0.0f);
    contact.v3Forward = Vec3(2.0f, 0.0f, 0.0f);         // not normalised: the direction is
    contact.fDepth = 0.5f;
    float trackSpeed = 3.0f;
    Vec3 force;
    ASSERT_TRUE(KQ::GetTankLineForce(contact, k_fH, trackSpeed, force));
    const float load = 4500.0f;
    const float gain = 2.0f / k_fH;
    const Vec3 side = KQ::Cross(contact.v3Normal, Vec3(1, 0, 0));
    const Vec3 expected = Vec3(1, 0, 0) * (gain * (3.0f - 1.0f)) + contact.v3Normal * load + side * -gain;
    EXPECT_TRUE(KQTest::Vec3Near(expected, force, 1.0e-2f));
}

// A line whose spring does not press, or whose forward axis gives no direction, gives nothing and leaves the track.
TEST(TankSubStep, ALineThatDoesNotPressGivesNothing)
{
    struct Case
    {
        const char* pName;
        Vec3 v3Velocity, v3Forward;
        float fDepth;
    };
    const Case cases[] = {
        { "at full depth", Vec3(), Vec3(0, 0, 1), 1.0f },
        { "beyond the line", Vec3(), Vec3(0, 0, 1), 1.5f },
        { "rising fast: the damper takes it all", Vec3(0, 2.0f, 0), Vec3(0, 0, 1), 0.5f },
        { "rising just so: F = 0", Vec3(0, 0.625f, 0), Vec3(0, 0, 1), 0.5f },
        { "no forward axis", Vec3(), Vec3(0, 0, 0.0009f), 0.5f },
        { "a depth that is not a number", Vec3(), Vec3(0, 0, 1), std::nanf("") },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pName);
        KQ::TankLineContact contact;
        contact.v3Velocity = c.v3Velocity;
        contact.v3Normal = Vec3(0, 1, 0);
        contact.v3Forward = c.v3Forward;
        contact.fDepth = c.fDepth;
        float trackSpeed = 1.25f;
        Vec3 force(7, 7, 7);
        EXPECT_FALSE(KQ::GetTankLineForce(contact, k_fH, trackSpeed, force));
        EXPECT_EQ(1.25f, trackSpeed);
        EXPECT_TRUE(KQTest::Vec3Near(Vec3(7, 7, 7), force, 0.0f));
    }
}
