// The car driving over many steps, on a mesh in a real world and on the plane with the world's step played alone,
// each expectation worked out here from the car's formulas: its weight on the springs, top speeds in a gear and with
// the gearbox, braking distance, free fall, holding on a slope, the turn of the steering, traction control from rest,
// and the faults mended: gears it does not have, wheels and records that do not pair up, braking in reverse,
// templates without torque; steps that take no memory; and, in the world, a body under a wheel woken and pressed and
// a resting car that new controls leave at rest.
#include "vehicles/CarScene.h"
#include "kq/collision/CollisionObjectLineList.h"
#include "support/KQTest.h"
#include "support/Near.h"
#include <gtest/gtest.h>
#include <cmath>
#include <vector>

namespace
{
using KQ::CarTemplate;
using KQ::DynamicObjectCar;
using KQ::Vec3;
using KQTest::CarScene;
using KQTest::Held;

constexpr float k_fDt = 1.0f / 60.0f;
constexpr float k_fGravity = 9.81f;
constexpr float k_fMass = 1500.0f;
constexpr float k_fRadius = 0.35f;

// The speed at which the drive of the gear, with no slip, meets the air drag: 0.7·r·T(v·r/0.35)/0.35 = 0.8514·v²
// for r = ratio × 4.4, found by bisection on the standard torque curve.
float TopSpeedInGear(float ratio)
{
    const float r = ratio * 4.4f;
    auto excess = [r](float v)
    { return 0.7f * r * CarTemplate::StandardTorqueCurve(v * r / k_fRadius) / k_fRadius - 0.8514f * v * v; };
    float low = 1.0f;
    float high = 200.0f;
    for (int i = 0; i < 60; ++i)
    {
        const float mid = 0.5f * (low + high);
        (excess(mid) > 0.0f ? low : high) = mid;
    }
    return low;
}

class CarSceneTest : public ::testing::TestWithParam<KQTest::CarGround>
{
};

void Drive(DynamicObjectCar& car, float accelerator, int gear, float brake = 0.0f, float handBrake = 0.0f)
{
    car.UpdateControls(0.0f, accelerator, brake, handBrake, false, 1.0f, gear);
}
} // namespace

TEST_P(CarSceneTest, AtRestTheSpringsCarryTheWeightAndTheCarStaysPut)
{
    CarScene scene(GetParam());
    ASSERT_TRUE(scene.IsReady());
    scene.Run(2.0f, k_fDt);
    const Vec3 settled = scene.Position();
    scene.Run(5.0f, k_fDt);
    EXPECT_NEAR(k_fMass * k_fGravity, scene.SpringForce(), 0.01f * k_fMass * k_fGravity);
    EXPECT_LT(KQ::Distance(settled, scene.Position()), 0.01f);
    // The mesh's polygons carry attribute 0; the plane is no body of the world and names none.
    const int attribute = GetParam() == KQTest::GROUND_MESH ? 0 : -1;
    for (int i = 0; i < scene.Car().m_wheels.GetCount(); ++i)
    {
        EXPECT_EQ(1, scene.Car().m_wheels[i].m_bCollision);
        EXPECT_EQ(attribute, scene.Car().m_wheels[i].m_nCollisionAttribute);
    }
}

TEST_P(CarSceneTest, FullThrottleInAGearReachesTheSpeedWhereDriveMeetsDrag)
{
    struct Case
    {
        int nGear;
        float fRatio;
        float fAbout;           // the speed the formula gives, as a check on the formula itself
    };
    const Case cases[] = { { 2, 2.66f, 24.7f }, { 3, 1.78f, 36.2f } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.nGear);
        const float expected = TopSpeedInGear(c.fRatio);
        EXPECT_NEAR(c.fAbout, expected, 0.1f);
        CarScene scene(GetParam());
        ASSERT_TRUE(scene.IsReady());
        scene.Run(0.5f, k_fDt);
        Drive(scene.Car(), 1.0f, c.nGear);
        scene.Run(20.0f, k_fDt);
        EXPECT_NEAR(expected, scene.ForwardSpeed(), 0.01f * expected);
        EXPECT_EQ(c.nGear, scene.Car().m_nGear);
    }
}

// The gearbox climbs through the gears; its top speed is the best of the gears' top speeds.
TEST_P(CarSceneTest, TheGearboxReachesTheBestTopSpeedOfTheGears)
{
    const float ratios[] = { 2.66f, 1.78f, 1.3f, 1.0f, 0.74f, 0.5f };
    float best = 0.0f;
    for (float ratio : ratios)
        best = std::fmax(best, TopSpeedInGear(ratio));
    EXPECT_NEAR(59.0f, best, 0.5f);
    CarScene scene(GetParam());
    ASSERT_TRUE(scene.IsReady());
    scene.Run(0.5f, k_fDt);
    Drive(scene.Car(), 1.0f, -1);
    scene.Run(90.0f, k_fDt);
    EXPECT_NEAR(best, scene.ForwardSpeed(), 0.03f * best);
    EXPECT_GT(scene.Car().m_nGear, 2);
}

// In neutral the brakes alone stop the car: a = Σ b·B / (r·(m + Σ I/r²)), the wheels' inertia braked with the car.
// The drag c·v² helps: m'·dv/dt = -(F + c·v²) with F = Σ b·B / r stops it in m'/(2c)·ln(1 + c·v0²/F).
TEST_P(CarSceneTest, TheFootBrakeStopsTheCarInTheDistanceItsTorqueGives)
{
    const float brake = 0.25f;
    const float inertiaMass = 4.0f * 4.1f / (k_fRadius * k_fRadius);
    const float deceleration = 4.0f * brake * 4000.0f / (k_fRadius * (k_fMass + inertiaMass));
    EXPECT_NEAR(7.0f, deceleration, 0.01f);
    const float v0 = 20.0f;
    CarScene scene(GetParam());
    ASSERT_TRUE(scene.IsReady());
    scene.Run(1.0f, k_fDt);
    scene.SetRolling(v0);
    const Vec3 start = scene.Position();
    Drive(scene.Car(), 0.0f, 1, brake);
    for (int i = 0; i < 600 && scene.ForwardSpeed() > 0.01f; ++i)
        scene.Step(k_fDt);
    const float withoutDrag = v0 * v0 / (2.0f * deceleration);
    const float braking = 4.0f * brake * 4000.0f / k_fRadius;
    const float expected = (k_fMass + inertiaMass) / (2.0f * 0.8514f) * std::log(1.0f + 0.8514f * v0 * v0 / braking);
    EXPECT_NEAR(withoutDrag, expected, 0.02f * withoutDrag);
    EXPECT_NEAR(expected, KQ::Distance(start, scene.Position()), 0.05f * expected);
    EXPECT_LT(std::fabs(scene.ForwardSpeed()), 0.05f);
}

// Clear of the ground only gravity acts: each step keeps all of its change of velocity, whatever the sub-step count.
TEST_P(CarSceneTest, ADroppedCarFallsAtG)
{
    for (float dt : { 1.0f / 60.0f, 1.0f / 30.0f, 1.0f / 200.0f })
    {
        SCOPED_TRACE(dt);
        CarScene scene(GetParam());
        ASSERT_TRUE(scene.IsReady());
        scene.PlaceOnGround(100.0f);
        scene.Run(1.0f, dt);
        EXPECT_NEAR(-k_fGravity * scene.Time(), scene.Car().m_v3LinearVelocity.y, 0.01f * k_fGravity);
        EXPECT_EQ(0, scene.Car().m_wheels[0].m_bCollision);
    }
}

// On a 10 degree slope the hand brake holds the rear wheels; the low-speed rule lets the car creep a little. The
// speed chatters from step to step, so the creep is measured second by second.
TEST_P(CarSceneTest, TheHandBrakeHoldsTheCarOnASlope)
{
    const float slope = 10.0f * 3.14159265f / 180.0f;
    CarScene scene(GetParam(), Vec3(0.0f, std::cos(slope), std::sin(slope)));
    ASSERT_TRUE(scene.IsReady());
    Drive(scene.Car(), 0.0f, -1, 0.0f, 1.0f);
    scene.Run(1.0f, k_fDt);
    const Vec3 start = scene.Position();
    for (int second = 0; second < 10; ++second)
    {
        SCOPED_TRACE(second);
        const Vec3 before = scene.Position();
        scene.Run(1.0f, k_fDt);
        EXPECT_LT(KQ::Distance(before, scene.Position()), 0.15f);
    }
    EXPECT_LT(KQ::Distance(start, scene.Position()), 1.0f);
    Drive(scene.Car(), 0.0f, -1);
    scene.Run(5.0f, k_fDt);
    EXPECT_GT(scene.ForwardSpeed(), 2.0f);
}

// Rolling without slip a steer angle a turns the car at ω = |v|·tan(a) / wheelbase, towards the axle. The body
// rocks on its springs while it turns, so the rate is the heading's change over the distance run.
TEST_P(CarSceneTest, SteeringTurnsTheCarAtTheRateOfItsWheelbase)
{
    const float steer = 0.05f;
    CarScene scene(GetParam());
    ASSERT_TRUE(scene.IsReady());
    scene.Run(1.0f, k_fDt);
    scene.SetRolling(15.0f);
    scene.Car().UpdateControls(steer, 0.0f, 0.0f, 0.0f, false, 1.0f, 1);
    scene.Run(1.0f, k_fDt);
    const DynamicObjectCar& car = scene.Car();
    auto heading = [&car]() { return std::atan2(car.m_frame.m_m33Rotation[2].x, car.m_frame.m_m33Rotation[2].z); };
    const float startHeading = heading();
    float distance = 0.0f;
    for (int i = 0; i < 120; ++i)
    {
        const Vec3 before = scene.Position();
        scene.Step(k_fDt);
        distance += KQ::Distance(before, scene.Position());
    }
    const float expected = std::tan(steer) / KQTest::k_fWheelbase;
    EXPECT_NEAR(expected, (heading() - startHeading) / distance, 0.1f * expected);
    EXPECT_GT(car.m_v3AngularVelocity.y, 0.0f);         // forward +z turns towards +x
}

// Gears the car does not have drive as neutral: full throttle leaves it standing, and the gear is the host's.
TEST_P(CarSceneTest, GearsOutsideTheRatiosLeaveTheCarStanding)
{
    for (int gear : { 12, -5 })
    {
        SCOPED_TRACE(gear);
        CarScene scene(GetParam());
        ASSERT_TRUE(scene.IsReady());
        scene.Run(1.0f, k_fDt);
        const Vec3 start = scene.Position();
        Drive(scene.Car(), 1.0f, gear);
        scene.Run(3.0f, k_fDt);
        EXPECT_EQ(gear, scene.Car().m_nGear);
        EXPECT_LT(KQ::Distance(start, scene.Position()), 0.01f);
        EXPECT_EQ(0.0f, scene.Car().m_fEngineAngularVelocity);
    }
}

// In a manual gear the foot brake acts against the spin: rolling back in reverse, the wheels lock and the car stops,
// instead of the brake spinning the wheels ever faster backwards.
TEST_P(CarSceneTest, BrakingWhileRollingBackInReverseStopsTheCar)
{
    CarScene scene(GetParam());
    ASSERT_TRUE(scene.IsReady());
    scene.Run(1.0f, k_fDt);
    scene.SetRolling(-5.0f);
    Drive(scene.Car(), 0.0f, 0, 1.0f);
    float fastestSpin = 0.0f;
    for (int i = 0; i < 180; ++i)
    {
        scene.Step(k_fDt);
        for (int w = 0; w < scene.Car().m_wheels.GetCount(); ++w)
            fastestSpin = std::fmax(fastestSpin, std::fabs(scene.Car().m_wheels[w].m_fPitchVelocity));
    }
    EXPECT_LE(fastestSpin, 5.0f / k_fRadius);
    const Vec3 before = scene.Position();
    scene.Run(1.0f, k_fDt);
    EXPECT_LT(KQ::Distance(before, scene.Position()), 0.1f);
}

// Without a torque curve the engine gives nothing, and the car stands however hard it is driven.
TEST_P(CarSceneTest, ACarFromAZeroedTemplateHasNoDrive)
{
    CarScene scene(GetParam(), Vec3(0, 1, 0),
                   [](CarTemplate& t)
                   {
                       t.Zero();
                       t.m_fMass = k_fMass;
                   });
    ASSERT_TRUE(scene.IsReady());
    EXPECT_EQ(nullptr, scene.Car().m_pTorqueCurve);
    scene.Run(1.0f, k_fDt);
    const Vec3 start = scene.Position();
    Drive(scene.Car(), 1.0f, -1);
    scene.Run(3.0f, k_fDt);
    EXPECT_LT(KQ::Distance(start, scene.Position()), 0.01f);
    EXPECT_EQ(0.0f, scene.Car().m_fEngineAngularVelocity);
}

// Wheels and records that do not pair up: a wheel added after the suspension lines were made, lines made twice, no
// lines, no wheels. The car drives on the wheels that have a record; a wheel without one never touches.
TEST_P(CarSceneTest, WheelsAndRecordsThatDoNotPairUpDriveOnThePairs)
{
    struct Case
    {
        const char* pName;
        void (*pPrepare)(CarTemplate&);
        int nWheels, nRecords;
        bool bStands;               // rests on its wheels; else on its body on the mesh, or falls past the plane
    };
    const Case cases[] = {
        { "a wheel after the lines", [](CarTemplate& t) { t.AddWheel(KQTest::CarWheel(1)); }, 5, 4, true },
        { "two wheels after the lines",
          [](CarTemplate& t)
          {
              t.AddWheel(KQTest::CarWheel(0));
              t.AddWheel(KQTest::CarWheel(2));
          },
          6, 4, true },
        { "lines made twice",
          [](CarTemplate& t)
          {
              t.AddWheel(KQTest::CarWheel(3));
              t.EndInitialise();
          },
          5, 5, true },
        { "wheels without lines",
          [](CarTemplate& t)
          {
              t.BeginInitialise();
              KQTest::AddCarBody(t);
              for (int i = 0; i < 4; ++i)
                  t.AddWheel(KQTest::CarWheel(i));
          },
          4, 0, false },
        { "no wheels",
          [](CarTemplate& t)
          {
              t.BeginInitialise();
              KQTest::AddCarBody(t);
          },
          0, 0, false },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pName);
        CarScene scene(GetParam(), Vec3(0, 1, 0), c.pPrepare);
        ASSERT_TRUE(scene.IsReady());
        const DynamicObjectCar& car = scene.Car();
        ASSERT_EQ(c.nWheels, car.m_wheels.GetCount());
        ASSERT_EQ(c.nRecords, car.m_lineIntersections.GetCount());
        scene.Run(1.0f, k_fDt);
        Drive(scene.Car(), 1.0f, -1);
        scene.Run(2.0f, k_fDt);
        for (int i = c.nRecords; i < c.nWheels; ++i)
            EXPECT_EQ(0, car.m_wheels[i].m_bCollision);
        if (c.bStands)
        {
            EXPECT_GT(scene.ForwardSpeed(), 5.0f);
        }
        else
        {
            EXPECT_LT(scene.Position().y, 0.1f);
            for (int i = 0; i < c.nWheels; ++i)
                EXPECT_EQ(0, car.m_wheels[i].m_bCollision);
        }
    }
}

// A shape with more lines than the car has wheels: the records beyond the wheels are hit and carried, and read by
// no wheel.
TEST_P(CarSceneTest, RecordsBeyondTheWheelsAreReadByNoWheel)
{
    CarScene scene(GetParam());
    ASSERT_TRUE(scene.IsReady());
    Held<KQ::CollisionObjectCombo> shape(KQ::CollisionObjectCombo::CreateNew());
    Held<KQ::CollisionObjectLineList> lines(KQ::CollisionObjectLineList::CreateNew());
    ASSERT_TRUE(shape && lines);
    shape->Initialise();
    std::vector<Vec3> points;
    for (int i = 0; i < 8; ++i)
    {
        const KQ::CarTemplate::Wheel wheel = KQTest::CarWheel(i & 3);
        points.push_back(wheel.m_v3SuspensionTop);
        points.push_back(wheel.m_v3SuspensionBottom);
    }
    lines->Initialise(points.data(), 8);
    KQ::CollisionObjectCombo* pOld = static_cast<KQ::CollisionObjectCombo*>(scene.Car().m_pCollisionObject);
    for (int i = 0; i < pOld->GetNumCollisionObjects(); ++i)
    {
        if (pOld->GetCollisionObject(i)->nCollisionObjectType != KQ::COLLISION_OBJECT_TYPE_LINE_LIST)
            shape->AddCollisionObject(pOld->GetCollisionObject(i));
    }
    shape->AddCollisionObject(lines.Get());
    scene.Car().SetCollisionObject(shape.Get(), 0);
    ASSERT_EQ(8, scene.Car().m_lineIntersections.GetCount());
    scene.Run(1.0f, k_fDt);
    Drive(scene.Car(), 1.0f, -1);
    scene.Run(2.0f, k_fDt);
    EXPECT_GT(scene.ForwardSpeed(), 5.0f);
}

TEST_P(CarSceneTest, AHundredStepsTakeNoMemory)
{
    CarScene scene(GetParam());
    ASSERT_TRUE(scene.IsReady());
    Drive(scene.Car(), 1.0f, -1);
    scene.Run(0.5f, k_fDt);
    const int before = KQTest::GetAllocCount();
    for (int i = 0; i < 100; ++i)
        scene.Step(k_fDt);
    EXPECT_EQ(before, KQTest::GetAllocCount());
}

// Without traction control the wheels spin up from standstill past the slip curve's reach (0 above a slip ratio of
// 6) and the car only crawls; with full traction control the slip is held near 0.12 and it pulls away.
TEST_P(CarSceneTest, TractionControlLetsTheCarPullAwayFromRest)
{
    float speed[2];
    for (int control = 0; control < 2; ++control)
    {
        CarScene scene(GetParam());
        ASSERT_TRUE(scene.IsReady());
        scene.Run(1.0f, k_fDt);
        const Vec3 start = scene.Position();
        scene.Car().UpdateControls(0.0f, 1.0f, 0.0f, 0.0f, false, static_cast<float>(control), -1);
        scene.Run(3.0f, k_fDt);
        speed[control] = KQ::Distance(start, scene.Position()) / 3.0f;
    }
    EXPECT_LT(speed[0], 0.5f);
    EXPECT_GT(speed[1], 5.0f);
}

namespace
{
// The normal impulse of the stored contacts between one body and the rest, summed by the post-process callback.
struct ContactImpulse
{
    static void OnContact(KQ::Collision& contact)
    {
        if (contact.pObjectA == s_pBody || contact.pObjectB == s_pBody)
            s_fSum += contact.fImpulse;
    }
    static KQ::DynamicObject* s_pBody;
    static float s_fSum;
};
KQ::DynamicObject* ContactImpulse::s_pBody = nullptr;
float ContactImpulse::s_fSum = 0.0f;
} // namespace

// A box resting on the mesh under a wheel is woken by the wheel that stands on it and pressed into the ground with
// the wheel's suspension impulse scaled by min(1, 10·m/M); the step after, the ground pushes back on it with far
// more than its weight.
TEST(CarOnMesh, ARestingBoxUnderAWheelIsWokenAndPressed)
{
    CarScene scene(KQTest::GROUND_MESH);
    ASSERT_TRUE(scene.IsReady());
    const Vec3 wheel = KQTest::CarWheel(0).m_v3SuspensionTop;
    KQ::DynamicObject* pBox = scene.Bodies().AddBox(Vec3(wheel.x, 0.2f, wheel.z), Vec3(0.2f, 0.2f, 0.2f), false);
    ASSERT_NE(nullptr, pBox);
    scene.Step(k_fDt);                  // the probe finds the box
    ASSERT_EQ(pBox, scene.Car().m_lineIntersections[0].m_pDynamicObject);
    ASSERT_EQ(nullptr, pBox->m_pMovingListNode);
    scene.Step(k_fDt);                  // the wheel stands on it
    EXPECT_NE(nullptr, pBox->m_pMovingListNode);
    EXPECT_EQ(1, scene.Car().m_wheels[0].m_bCollision);
    const float share = std::fmin(1.0f, 10.0f * pBox->m_fMass / scene.Car().m_fMass);
    const float pressed = -share * scene.Car().m_wheels[0].m_v3SuspensionImpulse.y * pBox->m_fInverseMass;
    EXPECT_LT(pressed, -1.0f);
    EXPECT_NEAR(pressed, pBox->m_v3LinearVelocity.y, 0.05f * std::fabs(pressed));
    ContactImpulse::s_pBody = pBox;
    ContactImpulse::s_fSum = 0.0f;
    scene.World().m_pPostProcessCollisionCallBack = &ContactImpulse::OnContact;
    scene.Step(k_fDt);
    scene.World().m_pPostProcessCollisionCallBack = nullptr;
    EXPECT_GT(ContactImpulse::s_fSum, 5.0f * pBox->m_fMass * k_fGravity * k_fDt);
}

// The controls are read by the step: a car the world has put to rest stays there when the host steps on it.
TEST(CarOnMesh, NewControlsDoNotWakeARestingCar)
{
    CarScene scene(KQTest::GROUND_MESH);
    ASSERT_TRUE(scene.IsReady());
    scene.Car().m_fRestTimeMultiplier = 1.0f;
    scene.Run(3.0f, k_fDt);
    ASSERT_EQ(nullptr, scene.Car().m_pMovingListNode);
    const Vec3 resting = scene.Position();
    Drive(scene.Car(), 1.0f, -1);
    scene.Run(1.0f, k_fDt);
    EXPECT_EQ(nullptr, scene.Car().m_pMovingListNode);
    EXPECT_TRUE(KQTest::Vec3Near(resting, scene.Position(), 0.0f));
}

INSTANTIATE_TEST_SUITE_P(Grounds, CarSceneTest, ::testing::Values(KQTest::GROUND_PLANE, KQTest::GROUND_MESH),
                         [](const ::testing::TestParamInfo<KQTest::CarGround>& info)
                         { return info.param == KQTest::GROUND_MESH ? "Mesh" : "Plane"; });
