// The arithmetic of a car sub-step without a world: the steer angle, the gear and drive torque, one wheel's tyre and
// suspension forces, its drive torque and spin, and the wrap of its rolling angle.
#include "vehicles/CarSubStep.h"
#include "vehicles/CarTestSupport.h"
#include "support/Near.h"
#include <gtest/gtest.h>
#include <cmath>

namespace
{
using KQ::CarTemplate;
using KQ::DynamicObjectCar;
using KQ::Vec3;

// ---- steer angle ------------------------------------------------------------------------------------------------

struct SteerCase
{
    const char* pName;
    float fSteering;
    bool bAssist;
    float fForward;         // car-space velocity at the probe point along forward
    float fLateral;         // and along up × forward
    double dAngle;
};

// With the assist the input scales the offset plus the slide angle atan2(lateral, forward), or gives 0 when the car
// already slides the way the wheels would turn it.
const SteerCase k_steerCases[] = {
    { "full lock without assist", 1.0f, false, 10.0f, 0.0f, 0.75 },
    { "full opposite lock without assist", -1.0f, false, 10.0f, 0.0f, -0.75 },
    { "within the limit", 0.3f, false, 10.0f, 3.0f, 0.3 },
    { "assist straight ahead", 1.0f, true, 10.0f, 0.0f, 0.22 },
    { "assist straight ahead, other way", -1.0f, true, 10.0f, 0.0f, -0.22 },
    { "assist below 1 m/s is off", 1.0f, true, 0.999f, 0.5f, 0.75 },
    { "assist at exactly 1 m/s", 1.0f, true, 1.0f, 0.0f, 0.22 },
    { "assist sliding towards the axle", 1.0f, true, 10.0f, 2.0f, 0.22 + std::atan2(2.0, 10.0) },
    { "assist reversing: both parts flip", 1.0f, true, -10.0f, -2.0f, 0.22 + std::atan2(2.0, 10.0) },
    { "assist sliding away past the offset", 1.0f, true, 10.0f, -3.0f, 0.0 },
    { "assist, other way, sliding past the offset", -1.0f, true, 10.0f, 3.0f, 0.0 },
    { "assist, other way, sliding away", -0.5f, true, 10.0f, -1.0f, -0.5 * (0.22 + std::atan2(1.0, 10.0)) },
    { "assist clamps to the limit", 2.0f, true, 10.0f, 2.0f, 0.75 },
    { "assist with no input", 0.0f, true, 10.0f, 2.0f, 0.0 },
};

TEST(CarSteerAngle, FollowsTheInputTheLimitAndTheAssist)
{
    for (const SteerCase& c : k_steerCases)
    {
        SCOPED_TRACE(c.pName);
        EXPECT_NEAR(c.dAngle, KQ::GetCarSteerAngle(c.fSteering, c.bAssist, c.fForward, c.fLateral), 2.0e-6);
    }
}

// ---- gears and drive torque -----------------------------------------------------------------------------------

float ConstantTorque(float)
{
    return 100.0f;
}

// The wheel torque of a gear at a mean wheel spin, from the standard curve: efficiency × r × T(spin × r).
float ExpectedWheelTorque(float ratio, float spin)
{
    const float r = ratio * 4.4f;
    return 0.7f * r * CarTemplate::StandardTorqueCurve(spin * r);
}

class CarDriveTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_kit.IsBuilt()); }
    DynamicObjectCar& Car() { return *m_kit.m_car; }
    void Controls(float accelerator, float brake, int gear)
    {
        Car().UpdateControls(0.0f, accelerator, brake, 0.0f, false, 0.0f, gear);
    }
    KQTest::CarKit m_kit;
};

TEST_F(CarDriveTest, TheGearboxTakesFirstGearFromRestWithTheAccelerator)
{
    Controls(1.0f, 0.0f, -1);
    const KQ::CarDrive drive = KQ::GetCarDrive(Car(), 0.0f);
    EXPECT_FALSE(drive.bManual);
    EXPECT_EQ(2, drive.nGear);
    EXPECT_EQ(1.0f, drive.fThrottle);
    EXPECT_EQ(0.0f, drive.fBrake);
    EXPECT_FLOAT_EQ(ExpectedWheelTorque(2.66f, 0.0f), drive.fDriveTorque);
    EXPECT_EQ(0.0f, drive.fEngineAngularVelocity);
}

// Below the threshold of 0.5 (less accelerator than brake) the brake pedal drives backwards and the curve is read at
// 0, where the standard curve gives 394.
TEST_F(CarDriveTest, TheGearboxReversesWithTheBrakeFromRest)
{
    Controls(0.25f, 1.0f, -1);
    const KQ::CarDrive drive = KQ::GetCarDrive(Car(), 0.4f);
    EXPECT_EQ(0, drive.nGear);
    EXPECT_EQ(1.0f, drive.fThrottle);
    EXPECT_EQ(-0.25f, drive.fBrake);
    const float r = -2.9f * 4.4f;
    EXPECT_FLOAT_EQ(0.7f * r * 394.0f * 1.0f, drive.fDriveTorque);
    EXPECT_FLOAT_EQ(0.4f * r, drive.fEngineAngularVelocity);
    // Rolling backwards the mean spin is negative, and the curve still reads 0.
    const KQ::CarDrive back = KQ::GetCarDrive(Car(), -30.0f);
    EXPECT_EQ(0, back.nGear);
    EXPECT_FLOAT_EQ(0.7f * r * 394.0f, back.fDriveTorque);
}

TEST_F(CarDriveTest, TheShiftThresholdDependsOnWhichPedalIsFurtherDown)
{
    struct Case
    {
        const char* pName;
        float fAccelerator, fBrake, fSpin;
        int nGear;
    };
    const Case cases[] = {
        { "braking while rolling forwards", 0.0f, 1.0f, 0.5f, 2 },
        { "braking just below the threshold", 0.0f, 1.0f, 0.49f, 0 },
        { "equal pedals, rolling back slowly", 0.5f, 0.5f, -0.5f, 2 },
        { "equal pedals, rolling back faster", 0.5f, 0.5f, -0.51f, 0 },
        { "no pedal, at rest", 0.0f, 0.0f, 0.0f, 2 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pName);
        Controls(c.fAccelerator, c.fBrake, -1);
        EXPECT_EQ(c.nGear, KQ::GetCarDrive(Car(), c.fSpin).nGear);
    }
}

// The gearbox picks the gear of largest wheel torque, found here by trying every gear from first upwards.
TEST_F(CarDriveTest, TheGearboxPicksTheGearOfLargestTorque)
{
    Controls(1.0f, 0.0f, -1);
    const float ratios[] = { 2.66f, 1.78f, 1.3f, 1.0f, 0.74f, 0.5f };
    int hits = 0;
    for (float spin = 0.0f; spin < 200.0f; spin += 2.5f)
    {
        SCOPED_TRACE(spin);
        int bestGear = 2;
        float best = ExpectedWheelTorque(ratios[0], spin);
        for (int k = 1; k < 6; ++k)
        {
            const float torque = ExpectedWheelTorque(ratios[k], spin);
            if (torque > best)
            {
                best = torque;
                bestGear = k + 2;
            }
        }
        const KQ::CarDrive drive = KQ::GetCarDrive(Car(), spin);
        EXPECT_EQ(bestGear, drive.nGear);
        EXPECT_FLOAT_EQ(best, drive.fDriveTorque);
        EXPECT_FLOAT_EQ(spin * ratios[bestGear - 2] * 4.4f, drive.fEngineAngularVelocity);
        hits += bestGear > 2;
    }
    EXPECT_GT(hits, 40);            // most speeds pick a gear above first
}

TEST_F(CarDriveTest, AnEqualTorqueKeepsTheLowerGear)
{
    Car().m_pTorqueCurve = &ConstantTorque;
    Car().m_gearRatios[3] = 2.66f;  // gear 3 as strong as first
    Controls(1.0f, 0.0f, -1);
    EXPECT_EQ(2, KQ::GetCarDrive(Car(), 10.0f).nGear);
    Car().m_gearRatios[4] = 3.0f;
    EXPECT_EQ(4, KQ::GetCarDrive(Car(), 10.0f).nGear);
}

TEST_F(CarDriveTest, AManualGearDrivesWithItsRatio)
{
    Controls(0.5f, 0.25f, 3);
    const KQ::CarDrive drive = KQ::GetCarDrive(Car(), 20.0f);
    EXPECT_TRUE(drive.bManual);
    EXPECT_EQ(3, drive.nGear);
    EXPECT_EQ(0.25f, drive.fBrake);
    EXPECT_FLOAT_EQ(0.5f * ExpectedWheelTorque(1.78f, 20.0f), drive.fDriveTorque);
}

// Neutral, and any gear the car does not have, give no torque and leave the engine speed as it was.
TEST_F(CarDriveTest, NeutralAndGearsOutsideTheRatiosDriveNothing)
{
    for (int gear : { 1, 8, 12, -5, -2 })
    {
        SCOPED_TRACE(gear);
        Car().m_fEngineAngularVelocity = 123.0f;
        Controls(1.0f, 0.0f, gear);
        const KQ::CarDrive drive = KQ::GetCarDrive(Car(), 20.0f);
        EXPECT_EQ(gear, drive.nGear);
        EXPECT_EQ(0.0f, drive.fDriveTorque);
        EXPECT_EQ(123.0f, drive.fEngineAngularVelocity);
    }
}

TEST_F(CarDriveTest, ANullTorqueCurveGivesNoTorque)
{
    Car().m_pTorqueCurve = nullptr;
    Controls(1.0f, 0.0f, -1);
    const KQ::CarDrive drive = KQ::GetCarDrive(Car(), 20.0f);
    EXPECT_EQ(0.0f, drive.fDriveTorque);
    EXPECT_EQ(2, drive.nGear);      // every gear gives 0: none is strictly better
    EXPECT_FLOAT_EQ(20.0f * 2.66f * 4.4f, drive.fEngineAngularVelocity);
}

// ---- tyre and suspension forces ---------------------------------------------------------------------------------

float HugeTraction(float)
{
    return 1000.0f;
}

// A wheel on flat ground (normal +y) facing +z, so the axle and the side direction n × forward are +x.
class TyreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_wheel = DynamicObjectCar::Wheel();        // every field zero
        m_wheel.m_fRadius = 0.35f;
        m_wheel.m_fSuspensionSpringConstant = 40000.0f;
        m_wheel.m_fSuspensionDampingConstant = 9000.0f;
        m_wheel.m_pSlipRatioCurve = &CarTemplate::StandardSlipRatioToNormalisedTraction;
        m_wheel.m_pSlipAngleCurve = &CarTemplate::StandardSlipAngleToLateralForce;
        m_contact.v3Normal = Vec3(0, 1, 0);
        m_contact.v3Forward = Vec3(0, 0, 1);
        m_contact.v3Axle = Vec3(1, 0, 0);
        m_contact.fDepth = 0.9f;
    }
    KQ::CarTyreForces Forces(float tractionControl = 0.0f)
    {
        return KQ::GetCarTyreForces(m_wheel, m_contact, tractionControl);
    }
    DynamicObjectCar::Wheel m_wheel;
    KQ::CarTyreContact m_contact;
};

TEST_F(TyreTest, AtRestTheSpringAloneCarries)
{
    const KQ::CarTyreForces forces = Forces();
    EXPECT_FALSE(forces.bSkipped);
    EXPECT_NEAR(0.1f * 40000.0f, forces.fSuspension, 0.01f);
    EXPECT_EQ(0.0f, forces.fSlipRatio);
    EXPECT_EQ(0.0f, forces.fLongitudinal);
    EXPECT_EQ(0.0f, forces.fLateral);
    EXPECT_EQ(1.0f, forces.fCamber);
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(), forces.v3TyreForce, 0.0f));
}

TEST_F(TyreTest, TheDamperReadsTheNormalSpeedClampedToOne)
{
    m_contact.v3Velocity = Vec3(0.0f, -0.5f, 0.0f);
    EXPECT_NEAR(4000.0f + 0.5f * 9000.0f, Forces().fSuspension, 0.01f);
    m_contact.v3Velocity = Vec3(0.0f, -3.0f, 0.0f);
    EXPECT_NEAR(4000.0f + 9000.0f, Forces().fSuspension, 0.01f);
    // Rebounding fast with little compression the wheel does not press: no force and no reaction.
    m_wheel.m_fPitchVelocity = 50.0f;
    m_contact.v3Velocity = Vec3(0.0f, 3.0f, 10.0f);
    const KQ::CarTyreForces lifted = Forces();
    EXPECT_NEAR(4000.0f - 9000.0f, lifted.fSuspension, 0.01f);
    EXPECT_NE(0.0f, lifted.fLongitudinal);
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(), lifted.v3TyreForce, 0.0f));
    EXPECT_EQ(0.0f, lifted.fReaction);
}

// Slip ratio (rim speed - ground speed) / |ground speed|; beyond 0.132 traction control pulls it towards ±0.12.
TEST_F(TyreTest, TheSlipRatioAndTractionControl)
{
    struct Case
    {
        const char* pName;
        float fRimSpeed, fGroundSpeed, fTractionControl, fSlip;
    };
    const Case cases[] = {
        { "small slip", 11.0f, 10.0f, 1.0f, 0.1f },
        { "wheel spin, no control", 20.0f, 10.0f, 0.0f, 1.0f },
        { "wheel spin, full control", 20.0f, 10.0f, 1.0f, 0.12f },
        { "wheel spin, half control", 20.0f, 10.0f, 0.5f, 0.56f },
        { "locked, full control", 0.0f, 10.0f, 1.0f, -0.12f },
        { "locked rolling backwards", 0.0f, -10.0f, 0.0f, 1.0f },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pName);
        m_wheel.m_fPitchVelocity = c.fRimSpeed / m_wheel.m_fRadius;
        m_contact.v3Velocity = Vec3(0.0f, 0.0f, c.fGroundSpeed);
        const KQ::CarTyreForces forces = Forces(c.fTractionControl);
        EXPECT_NEAR(c.fSlip, forces.fSlipRatio, 2.0e-6f);
        EXPECT_FLOAT_EQ(CarTemplate::StandardSlipRatioToNormalisedTraction(forces.fSlipRatio), forces.fLongitudinal);
        // The force drives the way the rim outruns the ground, scaled by the load.
        EXPECT_TRUE(KQTest::Vec3Near(Vec3(0, 0, forces.fLongitudinal * forces.fSuspension), forces.v3TyreForce,
                                     1.0e-2f));
        EXPECT_FLOAT_EQ(forces.fLongitudinal * forces.fSuspension * 0.35f, forces.fReaction);
    }
}

TEST_F(TyreTest, AtLowSpeedTheForceFollowsTheSpeedDifference)
{
    m_wheel.m_fPitchVelocity = 2.0f;            // rim 0.7 m/s
    m_contact.v3Velocity = Vec3(0.0f, 0.0f, 0.1f);
    const KQ::CarTyreForces forces = Forces();
    EXPECT_EQ(0.0f, forces.fSlipRatio);
    EXPECT_NEAR((0.7f - 0.1f) * 0.02f, forces.fLongitudinal, 1.0e-7f);
}

TEST_F(TyreTest, TheLongitudinalForceIsLimited)
{
    m_wheel.m_pSlipRatioCurve = &HugeTraction;
    m_contact.v3Velocity = Vec3(0.0f, 0.0f, 10.0f);
    EXPECT_EQ(200.0f, Forces().fLongitudinal);
    m_wheel.m_pSlipRatioCurve = nullptr;        // no curve: no traction
    EXPECT_EQ(0.0f, Forces().fLongitudinal);
    m_wheel.m_pSlipAngleCurve = nullptr;
    m_contact.v3Velocity = Vec3(3.0f, 0.0f, 10.0f);
    EXPECT_EQ(0.0f, Forces().fLateral);
}

// Sliding along +x (the side direction) the slip angle is negative and the curve pushes back along -x.
TEST_F(TyreTest, TheSideForceOpposesTheSlide)
{
    m_wheel.m_fPitchVelocity = 10.0f / 0.35f;
    m_contact.v3Velocity = Vec3(3.0f, 0.0f, 10.0f);
    const KQ::CarTyreForces forces = Forces();
    const float angle = -std::atan2(3.0f, 10.0f);
    EXPECT_FLOAT_EQ(CarTemplate::StandardSlipAngleToLateralForce(angle, forces.fSlipRatio), forces.fLateral);
    EXPECT_LT(forces.fLateral, 0.0f);
    EXPECT_LT(forces.v3TyreForce.x, 0.0f);
    EXPECT_NEAR(forces.fLateral * forces.fSuspension, forces.v3TyreForce.x, 1.0e-2f);
    // Slow sideways creep: -2 × the side speed.
    m_contact.v3Velocity = Vec3(0.3f, 0.0f, 0.2f);
    EXPECT_NEAR(-0.6f, Forces().fLateral, 1.0e-6f);
}

TEST_F(TyreTest, ATiltedAxleLosesSideForce)
{
    const float tilt = 0.5235988f;      // 30 degrees: axle · normal = 0.5
    m_contact.v3Axle = Vec3(std::cos(tilt), std::sin(tilt), 0.0f);
    m_contact.v3Velocity = Vec3(3.0f, 0.0f, 10.0f);
    const KQ::CarTyreForces forces = Forces();
    EXPECT_NEAR(0.5f, forces.fCamber, 1.0e-6f);
    EXPECT_NEAR(forces.fLateral * 0.5f * forces.fSuspension, forces.v3TyreForce.x, 1.0e-2f);
}

TEST_F(TyreTest, ADegenerateForwardAxleIsSkipped)
{
    m_contact.v3Forward = Vec3(0.0f, 0.0f, 0.0009f);
    EXPECT_TRUE(Forces().bSkipped);
    m_contact.v3Forward = Vec3(0.0f, 0.0f, 0.002f);     // short but usable: normalised
    m_contact.v3Velocity = Vec3(0.0f, 0.0f, 10.0f);
    const KQ::CarTyreForces forces = Forces();
    EXPECT_FALSE(forces.bSkipped);
    EXPECT_NEAR(-1.0f, forces.fSlipRatio, 1.0e-6f);
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(0, 0, 1), forces.v3Direction, 1.0e-6f));
}

// ---- drive torque and spin ---------------------------------------------------------------------------------------

TEST_F(TyreTest, OnlyDrivingWheelsTakeTheDriveAndTheDifferentialsPull)
{
    EXPECT_EQ(0.0f, KQ::GetCarWheelDriveTorque(m_wheel, 100.0f, 0.0f, 0.0f, 10.0f));
    m_wheel.m_nWheelFlags = KQ::CAR_TEMPLATE_WHEEL_FLAG_DRIVING;
    m_wheel.m_fPitchVelocity = 8.0f;
    EXPECT_NEAR(100.0f + 0.4f, KQ::GetCarWheelDriveTorque(m_wheel, 100.0f, 0.5f, 0.12f, 10.0f), 1.0e-4f);
    // Beyond the cut threshold traction control takes its share of the drive.
    EXPECT_NEAR(50.0f + 0.4f, KQ::GetCarWheelDriveTorque(m_wheel, 100.0f, 0.5f, -0.13f, 10.0f), 1.0e-4f);
    m_wheel.m_fPitchVelocity = 12.0f;
    EXPECT_NEAR(100.0f - 0.4f, KQ::GetCarWheelDriveTorque(m_wheel, 100.0f, 1.0f, 0.1f, 10.0f), 1.0e-4f);
}

class SpinTest : public TyreTest
{
protected:
    void SetUp() override
    {
        TyreTest::SetUp();
        m_wheel.m_fBrakeTorque = 4000.0f;
        m_wheel.m_fInverseInertia = 1.0f / 4.1f;
        m_wheel.m_nWheelFlags = KQ::CAR_TEMPLATE_WHEEL_FLAG_HAND_BRAKE;
    }
    float Spin(float spin, float torque, float brake, float handBrake, bool manual)
    {
        m_wheel.m_fPitchVelocity = spin;
        return KQ::GetNextCarWheelSpin(m_wheel, torque, m_fH, brake, handBrake, manual);
    }
    const float m_fH = 1.0f / 300.0f;
    const float m_fBrakeStep = 4000.0f * (1.0f / 300.0f) / 4.1f;     // 3.25 rad/s per sub-step at full brake
};

TEST_F(SpinTest, TorqueSpinsTheWheelUpToTheLimit)
{
    EXPECT_NEAR(10.0f + 410.0f * m_fH / 4.1f, Spin(10.0f, 410.0f, 0.0f, 0.0f, false), 1.0e-5f);
    EXPECT_EQ(10000.0f, Spin(9999.0f, 1.0e6f, 0.0f, 0.0f, false));
    EXPECT_EQ(-10000.0f, Spin(-9999.0f, -1.0e6f, 0.0f, 0.0f, false));
    EXPECT_EQ(10000.0f, Spin(20000.0f, 0.0f, 0.0f, 0.0f, false));   // a wheel beyond the limit is held at it
    m_wheel.m_fRollResistance = 4.1f;
    EXPECT_NEAR(10.0f - 10.0f * m_fH, Spin(10.0f, 0.0f, 0.0f, 0.0f, false), 1.0e-5f);
}

TEST_F(SpinTest, TheHandBrakeStopsAWheelAtZero)
{
    EXPECT_NEAR(10.0f - 2.0f * m_fBrakeStep, Spin(10.0f, 0.0f, 0.0f, 1.0f, false), 1.0e-4f);
    EXPECT_EQ(0.0f, Spin(2.0f, 0.0f, 0.0f, 1.0f, false));
    EXPECT_EQ(0.0f, Spin(-2.0f, 0.0f, 0.0f, 1.0f, false));
    EXPECT_EQ(0.0f, Spin(0.0f, 100.0f, 0.0f, 1.0f, false));          // held against the drive at rest
    m_wheel.m_nWheelFlags = 0;                                       // not a hand-brake wheel
    EXPECT_NEAR(2.0f, Spin(2.0f, 0.0f, 0.0f, 1.0f, false), 1.0e-6f);
}

// In a manual gear the foot brake acts against the spin whichever way the wheel turns, and stops it at 0.
TEST_F(SpinTest, AManualFootBrakeStopsTheWheelEitherWay)
{
    EXPECT_NEAR(10.0f - m_fBrakeStep, Spin(10.0f, 0.0f, 1.0f, 0.0f, true), 1.0e-4f);
    EXPECT_NEAR(-10.0f + m_fBrakeStep, Spin(-10.0f, 0.0f, 1.0f, 0.0f, true), 1.0e-4f);
    EXPECT_EQ(0.0f, Spin(-2.0f, 0.0f, 1.0f, 0.0f, true));
    EXPECT_EQ(0.0f, Spin(2.0f, 0.0f, 1.0f, 0.0f, true));
    EXPECT_EQ(0.0f, Spin(-0.0f, 0.0f, 1.0f, 0.0f, true));
    // A wheel rolling back braked sub-step after sub-step comes to rest and stays there.
    float spin = -14.3f;
    for (int i = 0; i < 20; ++i)
    {
        spin = Spin(spin, 0.0f, 0.5f, 0.0f, true);
        ASSERT_LE(spin, 0.0f);
    }
    EXPECT_EQ(0.0f, spin);
}

// The gearbox's brake value is signed: reversing with the accelerator down pushes the spin forwards, and there is
// no hold.
TEST_F(SpinTest, TheGearboxBrakeIsSigned)
{
    EXPECT_NEAR(-10.0f + m_fBrakeStep, Spin(-10.0f, 0.0f, -1.0f, 0.0f, false), 1.0e-4f);
    EXPECT_NEAR(1.0f + m_fBrakeStep, Spin(1.0f, 0.0f, -1.0f, 0.0f, false), 1.0e-4f);
    EXPECT_NEAR(1.0f - m_fBrakeStep, Spin(1.0f, 0.0f, 1.0f, 0.0f, false), 1.0e-4f);   // through 0, not held
}

// ---- rolling angle ---------------------------------------------------------------------------------------------

TEST(CarWheelPitch, WrapsByWholeTurnsIntoHalfATurnOfZero)
{
    const float pitches[] = { 0.0f, 1.0f, -3.0f, 3.14159f, -3.14159f, 3.2f, -3.2f, 6.3f, 10.0f, -10.0f,
                              100.0f, -1000.5f, 33333.0f };
    for (float pitch : pitches)
    {
        SCOPED_TRACE(pitch);
        const float wrapped = KQ::WrapCarWheelPitch(pitch);
        EXPECT_LE(wrapped, KQ::k_fPI);
        EXPECT_GE(wrapped, -KQ::k_fPI);
        const double turns =
            (static_cast<double>(pitch) - static_cast<double>(wrapped)) / static_cast<double>(KQ::k_f2PI);
        EXPECT_NEAR(std::round(turns), turns, 1.0e-4);
        if (std::fabs(pitch) <= KQ::k_fPI)
        {
            EXPECT_EQ(pitch, wrapped);
        }
    }
    EXPECT_EQ(3.2f - KQ::k_f2PI, KQ::WrapCarWheelPitch(3.2f));    // one turn as a single subtraction gives
}
} // namespace
