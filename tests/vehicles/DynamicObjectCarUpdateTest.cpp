// One car step at a time, with the line records written here as the world would leave them: steps it does not take,
// the steering of the wheels, the wheels placed on their hits, the suspension impulse, the body a wheel stands on
// woken and pressed, down force only on the ground, the rolling angle, and a car in no world.
#include "vehicles/CarScene.h"
#include "support/Near.h"
#include <gtest/gtest.h>
#include <cmath>
#include <limits>

namespace
{
using KQ::DynamicObjectCar;
using KQ::Mat33;
using KQ::Vec3;
using KQTest::CarScene;

constexpr float k_fDt = 1.0f / 60.0f;

// The car level at rest with every line hitting the ground at depth d: the scene's car placed so, then probed.
void RestAtDepth(CarScene& scene, float depth)
{
    scene.PlaceOnGround(depth);
    scene.Car().m_v3LinearVelocity = Vec3();
    scene.Car().m_v3AngularVelocity = Vec3();
    scene.ProbeGround();
}

Mat33 TurnAboutY(float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return Mat33(Vec3(c, 0, -s), Vec3(0, 1, 0), Vec3(s, 0, c));
}
} // namespace

TEST(CarUpdate, AStepThatIsNotPositiveAndFiniteChangesNothing)
{
    CarScene scene;
    ASSERT_TRUE(scene.IsReady());
    DynamicObjectCar& car = scene.Car();
    RestAtDepth(scene, 0.9f);
    car.m_v3LinearVelocity = Vec3(0, 0, 3);
    car.m_wheels[0].m_fPitchVelocity = 5.0f;
    const KQ::MFrame frame = car.m_frame;
    for (float dt : { 0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        SCOPED_TRACE(dt);
        car.Update(dt);
        EXPECT_TRUE(KQTest::FrameNear(frame, car.m_frame, 0.0f));
        EXPECT_TRUE(KQTest::Vec3Near(Vec3(0, 0, 3), car.m_v3LinearVelocity, 0.0f));
        EXPECT_EQ(5.0f, car.m_wheels[0].m_fPitchVelocity);
        EXPECT_GT(car.m_lineIntersections[0].m_fIntersectionDepth, 0.0f);
    }
}

// Positive steering turns the front wheels' forward axis (+z) towards their axle (+x); the rear wheels stay straight.
TEST(CarUpdate, SteeringTurnsTheSteeringWheelsOnly)
{
    struct Case
    {
        const char* pName;
        float fSteering;
        bool bAssist;
        float fSpeed;
        float fAngle;
    };
    const Case cases[] = {
        { "half a radian", 0.5f, false, 0.0f, 0.5f },
        { "beyond the limit", 1.0f, false, 0.0f, 0.75f },
        { "the other way", -0.3f, false, 0.0f, -0.3f },
        { "assist straight ahead at 10 m/s", 1.0f, true, 10.0f, 0.22f },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pName);
        CarScene scene;
        ASSERT_TRUE(scene.IsReady());
        scene.PlaceOnGround(50.0f);
        DynamicObjectCar& car = scene.Car();
        car.m_v3LinearVelocity = Vec3(0, 0, c.fSpeed);
        car.UpdateControls(c.fSteering, 0.0f, 0.0f, 0.0f, c.bAssist, 0.0f, 1);
        car.Update(k_fDt);
        const Mat33 steered = TurnAboutY(c.fAngle);
        for (int i = 0; i < car.m_wheels.GetCount(); ++i)
        {
            SCOPED_TRACE(i);
            const DynamicObjectCar::Wheel& wheel = car.m_wheels[i];
            const bool steers = (wheel.m_nWheelFlags & KQ::CAR_TEMPLATE_WHEEL_FLAG_STEERING) != 0;
            EXPECT_TRUE(KQTest::Mat33Near(steers ? steered : KQ::k_m33Identity, wheel.m_m33SteeredRotation, 1.0e-6f));
            EXPECT_TRUE(KQTest::Mat33Near(wheel.m_m33SteeredRotation, wheel.m_localFrame.m_m33Rotation, 1.0e-6f));
            EXPECT_TRUE(KQTest::Mat33Near(KQ::k_m33Identity, wheel.m_m33DefaultRotation, 0.0f));
            if (steers && c.fAngle > 0.0f)
            {
                EXPECT_GT(wheel.m_m33SteeredRotation[2].x, 0.0f);
            }
        }
    }
}

TEST(CarUpdate, ANewCamberIsTakenAtTheNextStep)
{
    CarScene scene;
    ASSERT_TRUE(scene.IsReady());
    scene.PlaceOnGround(50.0f);
    DynamicObjectCar::Wheel& wheel = scene.Car().m_wheels[2];
    wheel.m_fCamberAngle = 0.2f;
    scene.Car().Update(k_fDt);
    EXPECT_TRUE(KQTest::Mat33Near(KQ::k_m33Identity, wheel.m_m33DefaultRotation, 0.0f));    // not asked for
    wheel.m_nWheelFlags |= KQ::CAR_WHEEL_FLAG_REBUILD_ROTATION;
    scene.Car().Update(k_fDt);
    EXPECT_NEAR(std::sin(0.2f), wheel.m_m33DefaultRotation[0].y, 1.0e-6f);
    EXPECT_EQ(0, wheel.m_nWheelFlags & KQ::CAR_WHEEL_FLAG_REBUILD_ROTATION);
}

// At rest on its hits the springs push with (1 - d)·k over the step, and each wheel sits one radius above its hit.
TEST(CarUpdate, TouchingWheelsSitOnTheirHitsAndRecordTheSpringImpulse)
{
    CarScene scene;
    ASSERT_TRUE(scene.IsReady());
    const float depth = 0.9f;
    RestAtDepth(scene, depth);
    DynamicObjectCar& car = scene.Car();
    car.Update(k_fDt);
    for (int i = 0; i < car.m_wheels.GetCount(); ++i)
    {
        SCOPED_TRACE(i);
        const DynamicObjectCar::Wheel& wheel = car.m_wheels[i];
        const KQ::CarTemplate::Wheel description = KQTest::CarWheel(i);
        EXPECT_EQ(1, wheel.m_bCollision);
        EXPECT_EQ(-1, wheel.m_nCollisionAttribute);      // the ground is no body of the world
        const Vec3 hit(description.m_v3SuspensionTop.x, -depth, description.m_v3SuspensionTop.z);
        EXPECT_TRUE(KQTest::Vec3Near(hit + Vec3(0.0f, 0.35f, 0.0f), wheel.m_localFrame.m_v3Translation, 2.0e-3f));
        const float spring = (1.0f - depth) * 40000.0f * k_fDt;
        EXPECT_NEAR(spring, wheel.m_v3SuspensionImpulse.y, 0.05f * spring);
        EXPECT_NEAR(0.0f, wheel.m_v3SuspensionImpulse.x, 1.0e-6f);
        EXPECT_EQ(-1.0f, car.m_lineIntersections[i].m_fIntersectionDepth);  // read once, then cleared
    }
    // The next step has no records: the wheels have left the ground and keep where they were drawn.
    const Vec3 drawn = car.m_wheels[0].m_localFrame.m_v3Translation;
    car.Update(k_fDt);
    EXPECT_EQ(0, car.m_wheels[0].m_bCollision);
    EXPECT_TRUE(KQTest::Vec3Near(drawn, car.m_wheels[0].m_localFrame.m_v3Translation, 0.0f));
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(), car.m_wheels[0].m_v3SuspensionImpulse, 0.0f));
}

// A resting body under a wheel is woken and pressed down by the suspension impulse, scaled by its mass against
// the car's: min(1, 10·m/M).
TEST(CarUpdate, ARestingBodyUnderAWheelIsWokenAndPressed)
{
    CarScene scene;
    ASSERT_TRUE(scene.IsReady());
    KQ::DynamicObject* pPlatform = scene.Bodies().AddSphere(Vec3(0.8f, -1.5f, 1.3f), 0.5f, false);
    ASSERT_NE(nullptr, pPlatform);
    ASSERT_EQ(nullptr, pPlatform->m_pMovingListNode);
    DynamicObjectCar& car = scene.Car();
    RestAtDepth(scene, 0.9f);
    const KQ::DynamicObject::LineIntersection ground = car.m_lineIntersections[0];
    car.AddLineCollision(0, pPlatform, nullptr, 7, 0.89f, ground.m_v3Position, ground.m_v3Normal);   // nearer
    car.Update(k_fDt);
    EXPECT_NE(nullptr, pPlatform->m_pMovingListNode);
    EXPECT_EQ(7, car.m_wheels[0].m_nCollisionAttribute);
    const float share = std::fmin(1.0f, 10.0f * pPlatform->m_fMass / car.m_fMass);
    const float expected = -share * car.m_wheels[0].m_v3SuspensionImpulse.y * pPlatform->m_fInverseMass;
    EXPECT_LT(pPlatform->m_v3LinearVelocity.y, 0.0f);
    EXPECT_NEAR(expected, pPlatform->m_v3LinearVelocity.y, 0.01f * std::fabs(expected));
}

TEST(CarUpdate, AFixedBodyUnderAWheelIsNotPushedButNamesTheSurface)
{
    CarScene scene;
    ASSERT_TRUE(scene.IsReady());
    KQ::DynamicObject* pBlock = scene.Bodies().AddSphere(Vec3(0.8f, -1.5f, 1.3f), 0.5f, false);
    ASSERT_NE(nullptr, pBlock);
    pBlock->SetMovementDisabled(true);
    RestAtDepth(scene, 0.9f);
    const KQ::DynamicObject::LineIntersection ground = scene.Car().m_lineIntersections[0];
    scene.Car().AddLineCollision(0, pBlock, nullptr, 3, 0.89f, ground.m_v3Position, ground.m_v3Normal);
    scene.Car().Update(k_fDt);
    EXPECT_EQ(nullptr, pBlock->m_pMovingListNode);
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(), pBlock->m_v3LinearVelocity, 0.0f));
    EXPECT_EQ(3, scene.Car().m_wheels[0].m_nCollisionAttribute);
}

// Down force presses the car only while a wheel touches: two cars alike but for it differ by -D·|v|²·up over the
// step.
// The dampers are off, since they would answer the extra fall within the step.
TEST(CarUpdate, DownForceActsOnlyOnTheGround)
{
    float fall[2][2];                   // [touching][down force on]
    for (int touching = 0; touching < 2; ++touching)
    {
        for (int on = 0; on < 2; ++on)
        {
            CarScene scene;
            ASSERT_TRUE(scene.IsReady());
            RestAtDepth(scene, 0.9f);
            if (!touching)
                scene.Car().ClearLineIntersections();
            scene.Car().m_fDownForce = on ? 4.0f : 0.0f;
            for (int i = 0; i < scene.Car().m_wheels.GetCount(); ++i)
                scene.Car().m_wheels[i].m_fSuspensionDampingConstant = 0.0f;
            scene.SetRolling(20.0f);
            scene.Car().Update(k_fDt);
            fall[touching][on] = scene.Car().m_v3LinearVelocity.y;
        }
    }
    EXPECT_EQ(fall[0][0], fall[0][1]);
    const float expected = -4.0f * 400.0f / 1500.0f * k_fDt;
    EXPECT_NEAR(expected, fall[1][1] - fall[1][0], 0.05f * std::fabs(expected));
}

// The rolling angle advances by the spin over the step and stays within half a turn; the wheel is drawn turned by
// it about its axle.
TEST(CarUpdate, TheWheelRollsByItsSpin)
{
    CarScene scene;
    ASSERT_TRUE(scene.IsReady());
    scene.PlaceOnGround(50.0f);
    DynamicObjectCar& car = scene.Car();
    for (int i = 0; i < car.m_wheels.GetCount(); ++i)
        car.m_wheels[i].m_fPitchVelocity = 100.0f;
    car.Update(k_fDt);
    const DynamicObjectCar::Wheel& wheel = car.m_wheels[1];
    EXPECT_FLOAT_EQ(100.0f * k_fDt, wheel.m_fPitch);
    for (int i = 0; i < 10; ++i)
    {
        car.Update(k_fDt);
        ASSERT_LE(std::fabs(wheel.m_fPitch), KQ::k_fPI);
    }
    // Turning by the angle about x carries the wheel's up axis to (0, cos, sin).
    const Vec3 up = Vec3(0, 1, 0) * wheel.m_localFrame.m_m33Rotation;
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(0, std::cos(wheel.m_fPitch), std::sin(wheel.m_fPitch)), up, 1.0e-5f));
}

// Outside a world there is no gravity and no moving list: the step moves nothing and reads its records all the same.
TEST(CarUpdate, ACarInNoWorldStaysWhereItIs)
{
    KQTest::CarKit kit;
    ASSERT_TRUE(kit.IsBuilt());
    DynamicObjectCar& car = *kit.m_car;
    car.SetPosition(Vec3(0, 0.9f, 0));
    car.AddLineCollision(0, nullptr, nullptr, 0, 0.9f, Vec3(0.8f, -0.9f, 1.3f), Vec3(0, 1, 0));
    car.UpdateControls(0.0f, 1.0f, 0.0f, 0.0f, false, 1.0f, -1);
    car.Update(k_fDt);
    EXPECT_TRUE(KQTest::FrameNear(KQ::MFrame(KQ::k_m33Identity, Vec3(0, 0.9f, 0)), car.m_frame, 1.0e-6f));
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(), car.m_v3LinearVelocity, 0.0f));
    EXPECT_EQ(1, car.m_wheels[0].m_bCollision);
    EXPECT_EQ(2, car.m_nGear);
}

// A body the wheels stand on takes back the tyres' pull along the ground, scaled by min(1, 10·m/M) and shared out
// over the wheels: without drag its change of momentum along the ground is that share of the car's, reversed.
TEST(CarUpdate, ABodyUnderTheWheelsTakesBackAShareOfTheirPull)
{
    CarScene scene;
    ASSERT_TRUE(scene.IsReady());
    // A thin platform under the car, 36 kg: it takes 10 × 36 / 1500 of the pull, a quarter from each wheel.
    KQ::DynamicObject* pPlatform = scene.Bodies().AddBox(Vec3(0.0f, -0.05f, 0.0f), Vec3(3.0f, 0.05f, 3.0f), true);
    ASSERT_NE(nullptr, pPlatform);
    ASSERT_NE(nullptr, pPlatform->m_pMovingListNode);
    DynamicObjectCar& car = scene.Car();
    car.m_fAirResistance = 0.0f;
    RestAtDepth(scene, 0.9f);
    car.ClearLineIntersections();
    scene.ProbeGround(pPlatform, 0);
    scene.SetRolling(10.0f);
    car.m_v3LinearVelocity.x = 1.0f;                // sliding sideways too
    for (int i = 0; i < car.m_wheels.GetCount(); ++i)
        car.m_wheels[i].m_fPitchVelocity = 0.0f;    // locked
    car.UpdateControls(0.0f, 0.0f, 1.0f, 0.0f, false, 1.0f, 1);
    const Vec3 carBefore = car.m_v3LinearVelocity * car.m_fMass;
    car.Update(k_fDt);
    const Vec3 carChange = car.m_v3LinearVelocity * car.m_fMass - carBefore;
    const Vec3 ballChange = pPlatform->m_v3LinearVelocity * pPlatform->m_fMass;
    const float share = std::fmin(1.0f, 10.0f * pPlatform->m_fMass / car.m_fMass) * 0.25f;
    EXPECT_NEAR(0.06f, share, 1.0e-4f);
    EXPECT_LT(carChange.z, -1000.0f);               // the locked wheels brake the car hard
    EXPECT_LT(carChange.x, -10.0f);
    EXPECT_NEAR(-share * carChange.z, ballChange.z, 1.0e-3f * std::fabs(share * carChange.z));
    EXPECT_NEAR(-share * carChange.x, ballChange.x, 1.0e-3f * std::fabs(share * carChange.z));
}
