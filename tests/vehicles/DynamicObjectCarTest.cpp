// The car's life outside the step: construction, the build from a template and the templates it refuses, the gear
// ratios, the wheel rotations, the controls, the wheel speed, Finalise, and refused blocks.
#include "vehicles/CarTestSupport.h"
#include "dynamics/BodyTestSupport.h"
#include "dynamics/TestWorld.h"
#include "kq/collision/CollisionObjectCombo.h"
#include "support/KQTest.h"
#include "support/Near.h"
#include "support/RefusedBlocks.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
using KQ::CarTemplate;
using KQ::DynamicObjectCar;
using KQ::Mat33;
using KQ::Vec3;
using KQTest::CarKit;
using KQTest::Held;

// Takes GetCount entries, not the capacity, into a vector, so that a whole gear list is compared
// and printed by one EXPECT_EQ. An array without entries gives an empty vector.
std::vector<float> RatiosOf(const DynamicObjectCar& car)
{
    return std::vector<float>(car.m_gearRatios.GetData(), car.m_gearRatios.GetData() + car.m_gearRatios.GetCount());
}

// Copies the bytes instead of casting the pointer, which would break the aliasing rule. It relies
// on unsigned being as wide as float.
unsigned BitsOf(float x)
{
    unsigned bits;
    std::memcpy(&bits, &x, sizeof(bits));
    return bits;
}

// The state that construction, a build, Finalise and ClearControls have in common: inputs at zero
// and gear 1, whose ratio in the table is 0. The requested gear is left out because clearing keeps
// it, so the tests check it themselves.
void ExpectControlsCleared(const DynamicObjectCar& car)
{
    EXPECT_EQ(0.0f, car.m_fSteering);
    EXPECT_EQ(0.0f, car.m_fAccelerator);
    EXPECT_EQ(0.0f, car.m_fBrake);
    EXPECT_EQ(0.0f, car.m_fHandBrake);
    EXPECT_EQ(0, car.m_bSteeringAssist);
    EXPECT_EQ(0.0f, car.m_fTractionControl);
    EXPECT_EQ(1, car.m_nGear);
}
} // namespace

TEST(DynamicObjectCar, ANewCarIsEmptyInNeutralAndAsksForReverse)
{
    Held<DynamicObjectCar> car(DynamicObjectCar::CreateNew());
    ASSERT_TRUE(car);
    ExpectControlsCleared(*car);
    // Requested gear 0 is the entry with the negative ratio, -2.9 in the default table, while the
    // gear in use starts at 1. The two fields therefore differ from the start.
    EXPECT_EQ(0, car->m_nRequestedGear);
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(), car->m_v3Forward, 0.0f));
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(), car->m_v3Up, 0.0f));
    EXPECT_EQ(0, car->m_wheels.GetCount());
    EXPECT_EQ(0, car->m_gearRatios.GetCount());
    EXPECT_EQ(0.0f, car->m_fEngineAngularVelocity);
    // Both inverse counts stay 0 until a build has wheels to count, and Finalise brings them back
    // to 0.
    EXPECT_EQ(0.0f, car->m_fInverseNumDrivingWheels);
    EXPECT_EQ(0.0f, car->m_fInverseNumWheels);
    EXPECT_EQ(0.0f, car->m_fDifferentialRatio);
    EXPECT_EQ(0.0f, car->m_fTransmissionEfficiency);
    EXPECT_EQ(0.0f, car->m_fTorqueMultiplier);
    EXPECT_EQ(0.0f, car->m_fAntiRollFudge);
    EXPECT_EQ(nullptr, car->m_pTorqueCurve);
    EXPECT_EQ(0.0f, car->m_fAirResistance);
    EXPECT_EQ(0.0f, car->m_fDownForce);
    EXPECT_EQ(nullptr, car->m_pCollisionObject);
    EXPECT_EQ(1.0f, car->m_fFriction);          // a body underneath
}

// A curve with an address of its own, so that the pointer check below cannot pass on the standard
// curve. The test compares the address and has no call of its own to the function.
float HalfTorque(float engineAngularVelocity)
{
    return 0.5f * CarTemplate::StandardTorqueCurve(engineAngularVelocity);
}

// The engine and drag values as the host set them on the template, each its own, so that none can stand for another.
TEST(DynamicObjectCar, InitialiseCopiesTheTemplate)
{
    // The kit has already built the car from the default template. The values below are changed
    // afterwards and the car is built a second time, so one left over from the first build would
    // show up.
    CarKit kit;
    ASSERT_TRUE(kit.IsBuilt());
    CarTemplate& t = *kit.m_template;
    t.m_fMass = 1200.0f;
    t.m_fDifferentialRatio = 3.1f;
    t.m_fTransmissionEfficiency = 0.6f;
    t.m_fTorqueMultiplier = 1.5f;
    t.m_pTorqueCurve = &HalfTorque;
    t.m_fAirResistance = 0.5f;
    t.m_fDownForce = 2.5f;
    t.m_fAntiRollFudge = 0.25f;
    // The last of the eight ratios, 0.5 by default. Changing it shows that the copy reaches the
    // end of the table.
    t.m_gearRatios[7] = 0.4f;
    // Each wheel its own values too.
    float k = 0.0f;
    // k counts along with the list, so the radii run 0.30, 0.31, 0.32, 0.33 and the inertias 2, 3,
    // 4, 5. A wheel that took its neighbour's description would fail.
    for (CarTemplate::WheelNode* pNode = t.m_wheelList.m_pHead; pNode; pNode = pNode->m_pNext, k += 1.0f)
    {
        CarTemplate::Wheel& description = pNode->m_wheel;
        description.m_fRadius = 0.3f + 0.01f * k;
        description.m_fInertia = 2.0f + k;
        description.m_fBrakeTorque = 3000.0f + k;
        description.m_fRollResistance = 0.5f + k;
        description.m_fSuspensionSpringConstant = 30000.0f + k;
        description.m_fSuspensionDampingConstant = 8000.0f + k;
    }
    // Just the head wheel loses its slip ratio curve. The null has to arrive in that wheel as it
    // is, with no default put in its place, while the others keep their curves.
    t.m_wheelList.m_pHead->m_wheel.m_pSlipRatioCurve = nullptr;
    kit.m_car->Initialise(&t);
    const DynamicObjectCar& car = *kit.m_car;
    EXPECT_EQ(t.m_pCollisionObjectCombo, car.m_pCollisionObject);
    EXPECT_FLOAT_EQ(1200.0f, car.m_fMass);
    // The centre of the body box alone. The probe lines, which run from y = 0 to -1, must not pull
    // it down.
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(0.0f, 0.25f, 0.0f), car.m_v3CenterOffset, 1.0e-5f));
    EXPECT_EQ(KQTest::k_nCarWheels, car.m_lineIntersections.GetCount());
    EXPECT_EQ(std::vector<float>({ -2.9f, 0.0f, 2.66f, 1.78f, 1.3f, 1.0f, 0.74f, 0.4f }), RatiosOf(car));
    EXPECT_EQ(8, car.m_gearRatios.GetCapacity());
    EXPECT_EQ(-1, car.m_gearRatios.m_nGrowStep);
    EXPECT_EQ(3.1f, car.m_fDifferentialRatio);
    EXPECT_EQ(0.6f, car.m_fTransmissionEfficiency);
    EXPECT_EQ(1.5f, car.m_fTorqueMultiplier);
    EXPECT_EQ(&HalfTorque, car.m_pTorqueCurve);
    EXPECT_EQ(0.5f, car.m_fAirResistance);
    EXPECT_EQ(2.5f, car.m_fDownForce);
    EXPECT_EQ(0.25f, car.m_fAntiRollFudge);
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(0, 0, 1), car.m_v3Forward, 0.0f));
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(0, 1, 0), car.m_v3Up, 0.0f));
    // Four wheels give 1/4, and the two rear wheels that drive give 1/2.
    EXPECT_EQ(0.25f, car.m_fInverseNumWheels);
    EXPECT_EQ(0.5f, car.m_fInverseNumDrivingWheels);
    EXPECT_EQ(0.0f, car.m_fEngineAngularVelocity);
    ExpectControlsCleared(car);
    ASSERT_EQ(KQTest::k_nCarWheels, car.m_wheels.GetCount());
    EXPECT_EQ(KQTest::k_nCarWheels, car.m_wheels.GetCapacity());
    int i = 0;
    // List and array are walked side by side: wheel i of the car must come from the i-th node of
    // the template. The tests that pick a wheel by index, front 0 and 1, rear 2 and 3, depend on
    // this order.
    for (const CarTemplate::WheelNode* pNode = t.m_wheelList.m_pHead; pNode; pNode = pNode->m_pNext, ++i)
    {
        SCOPED_TRACE(i);
        const DynamicObjectCar::Wheel& wheel = car.m_wheels[i];
        const CarTemplate::Wheel& description = pNode->m_wheel;
        EXPECT_EQ(static_cast<int>(description.m_nWheelFlags), wheel.m_nWheelFlags);
        EXPECT_EQ(description.m_fRadius, wheel.m_fRadius);
        // Exact equality is possible because the expected value is the same single precision
        // division.
        EXPECT_EQ(1.0f / description.m_fRadius, wheel.m_fInverseRadius);
        EXPECT_EQ(1.0f / description.m_fInertia, wheel.m_fInverseInertia);
        EXPECT_EQ(description.m_fBrakeTorque, wheel.m_fBrakeTorque);
        EXPECT_EQ(description.m_fRollResistance, wheel.m_fRollResistance);
        EXPECT_EQ(description.m_fSuspensionSpringConstant, wheel.m_fSuspensionSpringConstant);
        EXPECT_EQ(description.m_fSuspensionDampingConstant, wheel.m_fSuspensionDampingConstant);
        EXPECT_EQ(description.m_pSlipRatioCurve, wheel.m_pSlipRatioCurve);
        EXPECT_EQ(description.m_pSlipAngleCurve, wheel.m_pSlipAngleCurve);
        EXPECT_EQ(0.0f, wheel.m_fPitchVelocity);
        EXPECT_EQ(0.0f, wheel.m_fPitch);
        EXPECT_EQ(0.0f, wheel.m_fCamberAngle);
        EXPECT_EQ(0.0f, wheel.m_fYaw);
        EXPECT_EQ(0, wheel.m_bCollision);
        EXPECT_EQ(-1, wheel.m_nCollisionAttribute);
        // Forward +z and up +y: axle +x, and the wheel hangs one radius above the bottom of its line.
        EXPECT_TRUE(KQTest::Mat33Near(KQ::k_m33Identity, wheel.m_m33DefaultRotation, 0.0f));
        EXPECT_TRUE(KQTest::Mat33Near(KQ::k_m33Identity, wheel.m_m33SteeredRotation, 0.0f));
        // For wheel 0 the bottom is (0.8, -1, 1.3) and the radius 0.3, so the hub lies at (0.8,
        // -0.7, 1.3).
        EXPECT_TRUE(KQTest::FrameNear(
            KQ::MFrame(KQ::k_m33Identity, description.m_v3SuspensionBottom + Vec3(0.0f, description.m_fRadius, 0.0f)),
            wheel.m_localFrame, 1.0e-6f));
    }
}

// A template's flags beyond the three wheel bits, and an inertia that is not positive, do not reach the car.
TEST(DynamicObjectCar, TheWheelTakesOnlyTheTemplateBitsAndAUsableInertia)
{
    Held<CarTemplate> t(CarTemplate::CreateNew());
    Held<DynamicObjectCar> car(DynamicObjectCar::CreateNew());
    ASSERT_TRUE(t && car);
    t->BeginInitialise();
    KQTest::AddCarBody(*t);
    // One description is altered and added twice. The results 0x7 and 0x0 below can both hold only
    // if AddWheel takes the values at the time of the call.
    CarTemplate::Wheel wheel = KQTest::CarWheel(0);
    wheel.m_nWheelFlags = 0xFF;
    wheel.m_fInertia = 0.0f;
    t->AddWheel(wheel);
    wheel.m_nWheelFlags = 0xF0;
    wheel.m_fInertia = -2.0f;
    t->AddWheel(wheel);
    t->EndInitialise();
    car->Initialise(t.Get());
    ASSERT_EQ(2, car->m_wheels.GetCount());
    // 0xFF keeps its low three bits and 0xF0 keeps none. The car has flags of its own in the same
    // field, the rebuild flag among them, so foreign bits must not get in from the template.
    EXPECT_EQ(0x7, car->m_wheels[0].m_nWheelFlags);
    EXPECT_EQ(0x0, car->m_wheels[1].m_nWheelFlags);
    // Inertias of 0 and -2 both end as an inverse of 1, as if the inertia were 1. Dividing by the
    // zero would give infinity, and the negative value would turn the wheel against its torque.
    EXPECT_EQ(1.0f, car->m_wheels[0].m_fInverseInertia);
    EXPECT_EQ(1.0f, car->m_wheels[1].m_fInverseInertia);
    // Wheel 0 drives and wheel 1 has no flags left, so this is 1/1.
    EXPECT_EQ(1.0f, car->m_fInverseNumDrivingWheels);
    // Without driving wheels the inverse count is 1.
    car->m_wheels[0].m_nWheelFlags = 0;
    // Set to something other than zero so that the reset in InitialiseCommon can be seen. That
    // call also counts the driving wheels afresh from the flags as they stand now.
    car->m_fEngineAngularVelocity = 50.0f;
    car->InitialiseCommon();
    EXPECT_EQ(1.0f, car->m_fInverseNumDrivingWheels);
    EXPECT_EQ(0.0f, car->m_fEngineAngularVelocity);
}

// Below three ratios the template has no forward gear: the car takes -2.9, 0, 2.6 (not the template's 2.66).
TEST(DynamicObjectCar, FewerThanThreeGearsGiveTheFallbackRatios)
{
    // 2 and 3 lie on either side of the limit, -1 and 0 are counts without any gear, and 8 is the
    // full table.
    const int counts[] = { -1, 0, 1, 2, 3, 8 };
    for (int count : counts)
    {
        SCOPED_TRACE(count);
        CarKit kit;
        ASSERT_TRUE(kit.IsBuilt());
        kit.m_template->SetNumGears(count);
        kit.m_car->Initialise(kit.m_template.Get());
        const std::vector<float> ratios = RatiosOf(*kit.m_car);
        if (count < 3)
        {
            EXPECT_EQ(std::vector<float>({ -2.9f, 0.0f, 2.6f }), ratios);
            ASSERT_EQ(3u, ratios.size());
            // 2.6 is 1.3 × 2, which in single precision is 0x40266666. The bits pin the constant
            // itself, apart from any rounding in a comparison.
            EXPECT_EQ(0x40266666u, BitsOf(ratios[2]));
        }
        else
        {
            const std::vector<float> expected = { -2.9f, 0.0f, 2.66f, 1.78f, 1.3f, 1.0f, 0.74f, 0.5f };
            // From three gears on the car takes the first entries of the template's table: a count
            // of 3 gives -2.9, 0, 2.66.
            EXPECT_EQ(std::vector<float>(expected.begin(), expected.begin() + count), ratios);
        }
        // The kit's car held eight ratios before this build, so a shorter table must also bring
        // the capacity down to its count.
        EXPECT_EQ(kit.m_car->m_gearRatios.GetCount(), kit.m_car->m_gearRatios.GetCapacity());
    }
}

// The rows are the axle up × forward (normalised), the wheel's up forward × axle, and forward as stored.
TEST(DynamicObjectCar, TheDefaultRotationFollowsForwardAndUp)
{
    // Forward +x with up +y shows the order of the products: y × x is -z for the axle, then x × -z
    // is +y for the wheel's up. When forward and up are parallel or one is zero the first product
    // vanishes, there is no axle to normalise, and the identity is used.
    struct Case
    {
        const char* pName;
        Vec3 v3Forward, v3Up;
        Mat33 m33Rotation;
    };
    const Case cases[] = {
        { "forward +z, up +y", Vec3(0, 0, 1), Vec3(0, 1, 0), KQ::k_m33Identity },
        { "forward +x, up +y", Vec3(1, 0, 0), Vec3(0, 1, 0), Mat33(Vec3(0, 0, -1), Vec3(0, 1, 0), Vec3(1, 0, 0)) },
        { "forward +z, up +x", Vec3(0, 0, 1), Vec3(1, 0, 0), Mat33(Vec3(0, -1, 0), Vec3(1, 0, 0), Vec3(0, 0, 1)) },
        { "forward twice as long", Vec3(0, 0, 2), Vec3(0, 1, 0), Mat33(Vec3(1, 0, 0), Vec3(0, 2, 0), Vec3(0, 0, 2)) },
        { "parallel: the identity", Vec3(0, 1, 0), Vec3(0, 2, 0), KQ::k_m33Identity },
        { "no forward: the identity", Vec3(), Vec3(0, 1, 0), KQ::k_m33Identity },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pName);
        CarKit kit;
        ASSERT_TRUE(kit.IsBuilt());
        kit.m_template->SetOrientation(c.v3Forward, c.v3Up);
        kit.m_car->Initialise(kit.m_template.Get());
        for (int i = 0; i < kit.m_car->m_wheels.GetCount(); ++i)
        {
            const DynamicObjectCar::Wheel& wheel = kit.m_car->m_wheels[i];
            EXPECT_TRUE(KQTest::Mat33Near(c.m33Rotation, wheel.m_m33DefaultRotation, 1.0e-6f));
            EXPECT_TRUE(KQTest::Mat33Near(c.m33Rotation, wheel.m_localFrame.m_m33Rotation, 1.0e-6f));
            // Row 1 is the wheel's up and 0.35 the default radius. The row is not normalised: with
            // forward twice as long it is (0, 2, 0), which lifts the hub by 0.7 to y = -0.3. With
            // up +x the shift goes sideways, and wheel 0 moves from x = 0.8 to 1.15.
            EXPECT_TRUE(KQTest::Vec3Near(KQTest::CarWheel(i).m_v3SuspensionBottom + c.m33Rotation[1] * 0.35f,
                                         wheel.m_localFrame.m_v3Translation, 1.0e-6f));
        }
    }
}

// The camber turns the wheel about its forward axis; the host asks for it with the rebuild flag.
TEST(DynamicObjectCar, TheCamberAngleTurnsTheDefaultRotationAboutForward)
{
    CarKit kit;
    ASSERT_TRUE(kit.IsBuilt());
    DynamicObjectCar::Wheel& wheel = kit.m_car->m_wheels[1];
    // Kept from before the rebuild flag is set. The comparison at the end shows that the update
    // clears that flag and leaves the wheel's other bits alone.
    const int flags = wheel.m_nWheelFlags;
    wheel.m_fCamberAngle = 0.1f;
    wheel.m_nWheelFlags |= KQ::CAR_WHEEL_FLAG_REBUILD_ROTATION;
    // Overwritten so that the update must write the steered rotation as well as the default one.
    wheel.m_m33SteeredRotation = Mat33();
    kit.m_car->UpdateDefaultWheelRotation(wheel);
    const float c = std::cos(0.1f);
    const float s = std::sin(0.1f);
    const Mat33 expected(Vec3(c, s, 0), Vec3(-s, c, 0), Vec3(0, 0, 1));
    EXPECT_TRUE(KQTest::Mat33Near(expected, wheel.m_m33DefaultRotation, 1.0e-6f));
    EXPECT_TRUE(KQTest::Mat33Near(expected, wheel.m_m33SteeredRotation, 0.0f));
    EXPECT_EQ(flags, wheel.m_nWheelFlags);
}

TEST(DynamicObjectCar, SetOrientationRebuildsEveryWheel)
{
    CarKit kit;
    ASSERT_TRUE(kit.IsBuilt());
    for (int i = 0; i < kit.m_car->m_wheels.GetCount(); ++i)
        kit.m_car->m_wheels[i].m_m33DefaultRotation = Mat33();
    // Called on the car and not on the template: the wheels already built take the new axes at
    // once, with no second Initialise. Both rotations of a wheel are rebuilt.
    kit.m_car->SetOrientation(Vec3(1, 0, 0), Vec3(0, 1, 0));
    const Mat33 expected(Vec3(0, 0, -1), Vec3(0, 1, 0), Vec3(1, 0, 0));
    for (int i = 0; i < kit.m_car->m_wheels.GetCount(); ++i)
    {
        EXPECT_TRUE(KQTest::Mat33Near(expected, kit.m_car->m_wheels[i].m_m33DefaultRotation, 1.0e-6f));
        EXPECT_TRUE(KQTest::Mat33Near(expected, kit.m_car->m_wheels[i].m_m33SteeredRotation, 1.0e-6f));
    }
}

// A template the body cannot stand on leaves the car without a shape, and the world will not take such a car.
TEST(DynamicObjectCar, TemplatesWithoutABodyThatWeighsAreRefused)
{
    struct Case
    {
        const char* pName;
        // The lambdas capture nothing, so they convert to plain function pointers and the table
        // needs no wrapper.
        void (*pPrepare)(CarTemplate&);
    };
    const Case cases[] = {
        { "constructed", [](CarTemplate&) {} },
        { "finalised", [](CarTemplate& t) { KQTest::DescribeCar(t); t.Finalise(); } },
        { "probe lines only",
          [](CarTemplate& t)
          {
              // A description that is begun and ended properly but holds only a line. A line has
              // no volume, so there is nothing to take a mass or a centre from.
              t.BeginInitialise();
              t.AddWheel(KQTest::CarWheel(0));
              t.EndInitialise();
          } },
        { "nothing at all", [](CarTemplate& t) { t.BeginInitialise(); } },
    };
    KQTest::TestWorld world;
    ASSERT_TRUE(world.Get());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pName);
        Held<CarTemplate> t(CarTemplate::CreateNew());
        Held<DynamicObjectCar> car(DynamicObjectCar::CreateNew());
        ASSERT_TRUE(t && car);
        c.pPrepare(*t);
        car->Initialise(t.Get());
        EXPECT_EQ(nullptr, car->m_pCollisionObject);
        EXPECT_EQ(0, car->m_wheels.GetCount());
        // The call is made for a car without a shape, and the refusal is read from m_bInWorld.
        world->AddDynamicObject(car.Get(), true);
        EXPECT_FALSE(car->m_bInWorld);
    }
    Held<DynamicObjectCar> car(DynamicObjectCar::CreateNew());
    ASSERT_TRUE(car);
    car->Initialise(nullptr);
    EXPECT_EQ(nullptr, car->m_pCollisionObject);
}

// A car built again outside the world lets go of its old shape first; one in the world is left as it is.
TEST(DynamicObjectCar, InitialiseAgainReplacesTheCarOutsideTheWorldOnly)
{
    CarKit kit;
    ASSERT_TRUE(kit.IsBuilt());
    Held<CarTemplate> other(CarTemplate::CreateNew());
    ASSERT_TRUE(other);
    KQTest::DescribeCar(*other, 2);
    other->m_fMass = 1000.0f;
    // The template still holds this shape after the car has let go of it, which keeps the pointer
    // valid for the count below. Exactly one reference, the car's, must be gone.
    KQ::CollisionObjectCombo* pOldShape = kit.m_template->m_pCollisionObjectCombo;
    const int oldCount = pOldShape->m_nRefCount;
    // Fills the controls before the second build, so that their clearing and the survival of
    // requested gear 3 can both be seen.
    kit.m_car->UpdateControls(0.1f, 1.0f, 0.0f, 0.0f, true, 1.0f, 3);
    kit.m_car->Initialise(other.Get());
    EXPECT_EQ(oldCount - 1, pOldShape->m_nRefCount);
    EXPECT_EQ(other->m_pCollisionObjectCombo, kit.m_car->m_pCollisionObject);
    EXPECT_EQ(2, kit.m_car->m_wheels.GetCount());
    EXPECT_EQ(2, kit.m_car->m_lineIntersections.GetCount());
    EXPECT_FLOAT_EQ(1000.0f, kit.m_car->m_fMass);
    ExpectControlsCleared(*kit.m_car);
    EXPECT_EQ(3, kit.m_car->m_nRequestedGear);      // the host's choice of gear is kept

    KQTest::TestWorld world;
    ASSERT_TRUE(world.Get());
    world->AddDynamicObject(kit.m_car.Get(), true);
    ASSERT_TRUE(kit.m_car->m_bInWorld);
    // The template offered here has four wheels. The car must still have the other template's
    // shape, two wheels and its place on the moving list, because the world is using them.
    kit.m_car->Initialise(kit.m_template.Get());
    EXPECT_EQ(other->m_pCollisionObjectCombo, kit.m_car->m_pCollisionObject);
    EXPECT_EQ(2, kit.m_car->m_wheels.GetCount());
    EXPECT_NE(nullptr, kit.m_car->m_pMovingListNode);
}

// The wheel array stays at four while the line intersections follow the new shape down to none.
// The two counts can therefore differ, and code that pairs wheel i with line i must not take one
// for the other. The inverse driving count still comes from the two rear wheels that were kept.
TEST(DynamicObjectCar, ATemplateWithoutWheelsKeepsTheWheelsThereAre)
{
    CarKit kit;
    ASSERT_TRUE(kit.IsBuilt());
    Held<CarTemplate> bare(CarTemplate::CreateNew());
    ASSERT_TRUE(bare);
    KQTest::DescribeCar(*bare, 0);
    kit.m_car->Initialise(bare.Get());
    ASSERT_NE(nullptr, kit.m_car->m_pCollisionObject);
    EXPECT_EQ(KQTest::k_nCarWheels, kit.m_car->m_wheels.GetCount());
    EXPECT_EQ(0, kit.m_car->m_lineIntersections.GetCount());
    EXPECT_EQ(0.5f, kit.m_car->m_fInverseNumDrivingWheels);
}

// Zero leaves the template without a torque curve or mass; the mass is clamped like any body's.
TEST(DynamicObjectCar, AZeroedTemplateGivesACarWithoutTorque)
{
    CarKit kit;
    ASSERT_TRUE(kit.IsBuilt());
    // Zero leaves the shape in place, so the build still succeeds. The differential ratio reaches
    // the car as 4.4, not as 0 like the efficiency and the air resistance.
    kit.m_template->Zero();
    kit.m_car->Initialise(kit.m_template.Get());
    ASSERT_NE(nullptr, kit.m_car->m_pCollisionObject);
    EXPECT_EQ(nullptr, kit.m_car->m_pTorqueCurve);
    EXPECT_EQ(KQ::DynamicObject::k_fMinMass, kit.m_car->m_fMass);
    EXPECT_EQ(0.0f, kit.m_car->m_fTransmissionEfficiency);
    EXPECT_EQ(0.0f, kit.m_car->m_fAirResistance);
    EXPECT_EQ(4.4f, kit.m_car->m_fDifferentialRatio);
    // A mass of zero has no finite inverse; the clamp to k_fMinMass comes in before the inertia is
    // used.
    EXPECT_TRUE(KQTest::IsFiniteMat33(kit.m_car->m_m33InverseWorldInertia));
}

TEST(DynamicObjectCar, UpdateControlsStoresFiniteInputsAndWakesNothing)
{
    CarKit kit;
    ASSERT_TRUE(kit.IsBuilt());
    DynamicObjectCar& car = *kit.m_car;
    // Distinct values that binary floats hold exactly, so a swapped pair of arguments fails an
    // exact comparison. Gear 12 lies past the eight ratios and is stored unchanged, as -1 is
    // later.
    car.UpdateControls(0.5f, 0.25f, 0.125f, 1.0f, true, 0.75f, 12);
    EXPECT_EQ(0.5f, car.m_fSteering);
    EXPECT_EQ(0.25f, car.m_fAccelerator);
    EXPECT_EQ(0.125f, car.m_fBrake);
    EXPECT_EQ(1.0f, car.m_fHandBrake);
    EXPECT_EQ(1, car.m_bSteeringAssist);
    EXPECT_EQ(0.75f, car.m_fTractionControl);
    EXPECT_EQ(12, car.m_nRequestedGear);
    EXPECT_EQ(1, car.m_nGear);                      // the gear in use changes in the step
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // NaN and both infinities are stored as 0. The fields hold other values from the call before,
    // so ignoring the bad input would not pass.
    car.UpdateControls(nan, inf, -inf, nan, false, inf, -1);
    EXPECT_EQ(0.0f, car.m_fSteering);
    EXPECT_EQ(0.0f, car.m_fAccelerator);
    EXPECT_EQ(0.0f, car.m_fBrake);
    EXPECT_EQ(0.0f, car.m_fHandBrake);
    EXPECT_EQ(0, car.m_bSteeringAssist);
    EXPECT_EQ(0.0f, car.m_fTractionControl);
    EXPECT_EQ(-1, car.m_nRequestedGear);

    KQTest::TestWorld world;
    ASSERT_TRUE(world.Get());
    // With false the car enters the world off the moving list. Full throttle alone must not put it
    // there, so waking a resting car is not part of UpdateControls.
    world->AddDynamicObject(&car, false);
    ASSERT_TRUE(car.m_bInWorld);
    car.UpdateControls(0.0f, 1.0f, 0.0f, 0.0f, false, 1.0f, -1);
    EXPECT_EQ(nullptr, car.m_pMovingListNode);
    car.ClearControls();
    ExpectControlsCleared(car);
    EXPECT_EQ(-1, car.m_nRequestedGear);
}

TEST(DynamicObjectCar, TheSpeedFromWheelsIsTheMeanRimSpeedOfTheDrivingWheels)
{
    CarKit kit;
    ASSERT_TRUE(kit.IsBuilt());
    DynamicObjectCar& car = *kit.m_car;
    car.m_wheels[0].m_fPitchVelocity = 100.0f;      // front: not driving
    car.m_wheels[1].m_fPitchVelocity = -100.0f;
    car.m_wheels[2].m_fPitchVelocity = 10.0f;
    car.m_wheels[3].m_fPitchVelocity = 20.0f;
    // Changed without touching the inverse radius, so the speed must use the wheel's own radius:
    // (3.5 + 10) × 0.5 = 6.75.
    car.m_wheels[3].m_fRadius = 0.5f;
    EXPECT_FLOAT_EQ((10.0f * 0.35f + 20.0f * 0.5f) * 0.5f, car.GetCarSpeedFromWheels());
}

// Finalise keeps the wheels and ratios for the destructor (the leak check sees them go) and the car can be built
// again.
TEST(DynamicObjectCar, FinaliseEmptiesTheBodyAndTheCarCanBeBuiltAgain)
{
    CarKit kit;
    ASSERT_TRUE(kit.IsBuilt());
    DynamicObjectCar& car = *kit.m_car;
    car.UpdateControls(0.5f, 1.0f, 0.0f, 0.0f, false, 1.0f, 4);
    car.m_fEngineAngularVelocity = 300.0f;
    car.Finalise();
    EXPECT_EQ(nullptr, car.m_pCollisionObject);
    EXPECT_EQ(0, car.m_lineIntersections.GetCount());
    ExpectControlsCleared(car);
    EXPECT_EQ(4, car.m_nRequestedGear);
    EXPECT_EQ(0.0f, car.m_fEngineAngularVelocity);
    EXPECT_EQ(0.0f, car.m_fInverseNumDrivingWheels);
    EXPECT_EQ(0.0f, car.m_fInverseNumWheels);
    // Four wheels and eight ratios remain, so a wheel count above zero does not mean that the car
    // is built. The shape pointer tells that, as CarKit::IsBuilt does.
    EXPECT_EQ(KQTest::k_nCarWheels, car.m_wheels.GetCount());
    EXPECT_EQ(8, car.m_gearRatios.GetCount());
    car.Initialise(kit.m_template.Get());
    EXPECT_NE(nullptr, car.m_pCollisionObject);
    EXPECT_EQ(0.25f, car.m_fInverseNumWheels);
    EXPECT_EQ(KQTest::k_nCarWheels, car.m_lineIntersections.GetCount());
}

// Every block of a build refused in turn: the car is either whole or without a shape, and nothing leaks.
TEST(DynamicObjectCar, ABuildWithTooFewBlocksLeavesNoHalfCar)
{
    Held<CarTemplate> t(CarTemplate::CreateNew());
    ASSERT_TRUE(t);
    // Described before any block is refused, so the allowance is spent on the car alone.
    KQTest::DescribeCar(*t);
    bool completed = false;
    // The allowance grows by one until a build comes out whole. The bound of 20 ends the loop if
    // none does, and the last check then fails.
    for (int allowed = 0; !completed && allowed < 20; ++allowed)
    {
        SCOPED_TRACE(allowed);
        KQTest::RefusedBlocks refused(allowed);
        DynamicObjectCar* pCar = DynamicObjectCar::CreateNew();
        // Creation itself can be refused; there is then no car to release, and the scope of the
        // refusal ends with this pass.
        if (!pCar)
            continue;
        pCar->Initialise(t.Get());
        // Ended before the checks, so that the test framework can get memory for its own messages.
        refused.End();
        // A shape promises the wheels, ratios and line intersections too. Without one the car
        // counts as not built, and releasing it must still free whatever blocks it did get.
        if (pCar->m_pCollisionObject)
        {
            EXPECT_EQ(KQTest::k_nCarWheels, pCar->m_wheels.GetCount());
            EXPECT_EQ(8, pCar->m_gearRatios.GetCount());
            EXPECT_EQ(KQTest::k_nCarWheels, pCar->m_lineIntersections.GetCount());
            completed = true;
        }
        pCar->Release();
    }
    EXPECT_TRUE(completed);
}
