// The flat car: its life, the build from a template under the body-initialiser rule (a car in a world, a null
// template and one never begun change nothing; a built car starts again from the new template), the two control
// calls, engine speed in revolutions a minute, the three speeds with the wheel speed's sign, gears, the two tuned
// fields copied from the template, the orientation stored as given, the frame; gears outside the ratios through
// UpdateControls in a stepping world; and every car function given a null car.
#include "flat/FlatBodyChecks.h"
#include "flat/FlatCarChecks.h"
#include "flat/FlatHandleChecks.h"
#include "vehicles/CarScene.h"
#include "support/Held.h"
#include <climits>
#include <cmath>

namespace
{
using FlatTest::Marked;
using FlatTest::SameBits;
using KQ::CarTemplate;
using KQ::DynamicObjectCar;
using KQ::Vec3;
using KQTest::Held;
typedef FlatTest::FlatCarTest FlatCar;

// The parts of a built car that come from its template, compared bit for bit.
::testing::AssertionResult SameBuild(const DynamicObjectCar& expected, const DynamicObjectCar& actual)
{
    if (expected.m_pCollisionObject != actual.m_pCollisionObject)
        return ::testing::AssertionFailure() << "shapes differ";
    ::testing::AssertionResult mass = FlatTest::SameMassProperties(expected, actual);
    if (!mass)
        return mass;
    if (!FlatTest::SameArray(expected.m_gearRatios, actual.m_gearRatios))
        return ::testing::AssertionFailure() << "gear ratios differ";
    if (expected.m_wheels.GetCount() != actual.m_wheels.GetCount())
        return ::testing::AssertionFailure() << "wheel counts differ";
    for (int i = 0; i < expected.m_wheels.GetCount(); ++i)
    {
        const DynamicObjectCar::Wheel& e = expected.m_wheels[i];
        const DynamicObjectCar::Wheel& a = actual.m_wheels[i];
        if (!SameBits(e.m_localFrame, a.m_localFrame) || e.m_nWheelFlags != a.m_nWheelFlags ||
            !FlatTest::SameFloat(e.m_fRadius, a.m_fRadius) ||
            !FlatTest::SameFloat(e.m_fInverseInertia, a.m_fInverseInertia))
            return ::testing::AssertionFailure() << "wheel " << i << " differs";
    }
    const float e[] = { expected.m_fDifferentialRatio, expected.m_fTransmissionEfficiency, expected.m_fTorqueMultiplier,
                        expected.m_fAirResistance, expected.m_fDownForce, expected.m_fAntiRollFudge };
    const float a[] = { actual.m_fDifferentialRatio, actual.m_fTransmissionEfficiency, actual.m_fTorqueMultiplier,
                        actual.m_fAirResistance, actual.m_fDownForce, actual.m_fAntiRollFudge };
    for (size_t i = 0; i < sizeof e / sizeof e[0]; ++i)
    {
        if (!FlatTest::SameFloat(e[i], a[i]))
            return ::testing::AssertionFailure() << "engine value " << i << " differs";
    }
    return ::testing::AssertionSuccess();
}
} // namespace

TEST(FlatCarLife, CarsLiveByTheirHandles)
{
    FlatTest::CheckHandleLife(DynamicObjectCarCreateNew, DynamicObjectCarRelease);
}

// The flat build is the class's build; the car keeps the template's shape after the template is released.
TEST(FlatCarLife, InitialiseBuildsTheCarAsTheClassDoes)
{
    FlatTest::KeptWheelRegister keptWheel;
    Held<CarTemplate> carTemplate(FlatTest::NewFlatTemplate());
    Held<DynamicObjectCar> flat(DynamicObjectCarCreateNew());
    Held<DynamicObjectCar> expected(DynamicObjectCar::CreateNew());
    ASSERT_TRUE(carTemplate && flat && expected);
    CarTemplateSetDifferentialRatio(carTemplate.Get(), 3.5f);
    CarTemplateSetTorqueMultiplier(carTemplate.Get(), 1.25f);
    CarTemplateSetAntiRollFudge(carTemplate.Get(), 0.3f);
    DynamicObjectCarInitialise(flat.Get(), carTemplate.Get());
    expected->Initialise(carTemplate.Get());
    EXPECT_TRUE(SameBuild(*expected, *flat));
    EXPECT_EQ(1500.0f, flat->m_fMass);
    EXPECT_EQ(4, DynamicObjectCarGetNumWheels(flat.Get()));

    KQ::CollisionObject* const pShape = flat->m_pCollisionObject;
    expected.Release();
    carTemplate.Release();
    EXPECT_EQ(1, pShape->m_nRefCount);
}

// A car a world holds keeps what it has; so does any car given a null template or one never begun. A built car
// given another template is finalised first: it starts as a new car would, on the new template's wheels.
TEST_F(FlatCar, InitialiseKeepsTheBodyInitialiserRule)
{
    KQ::CollisionObject* const pShape = m_pCar->m_pCollisionObject;
    Held<CarTemplate> twoWheels(FlatTest::NewFlatTemplate(2));
    Held<CarTemplate> neverBegun(CarTemplateCreateNew());
    ASSERT_TRUE(twoWheels && neverBegun);
    const std::vector<unsigned char> wheels = FlatTest::WheelBytes(*m_pCar);

    m_pCar->m_bInWorld = 1;
    DynamicObjectCarInitialise(m_pCar, twoWheels.Get());
    m_pCar->m_bInWorld = 0;
    DynamicObjectCarInitialise(m_pCar, nullptr);
    DynamicObjectCarInitialise(m_pCar, neverBegun.Get());
    EXPECT_EQ(pShape, m_pCar->m_pCollisionObject);
    EXPECT_EQ(wheels, FlatTest::WheelBytes(*m_pCar));
    DynamicObjectCarInitialise(nullptr, twoWheels.Get());

    DynamicObjectSetUserData(m_pCar, this);
    m_pCar->m_nFlags |= DynamicObjectCar::DYNAMIC_OBJECT_FLAG_GHOST;
    DynamicObjectCarUpdateControls(m_pCar, 0.5f, 1.0f, 0.0f, 0.0f, 0, 0.0f, 3);
    DynamicObjectCarInitialise(m_pCar, twoWheels.Get());
    EXPECT_EQ(twoWheels->m_pCollisionObjectCombo, m_pCar->m_pCollisionObject);
    EXPECT_EQ(2, DynamicObjectCarGetNumWheels(m_pCar));
    EXPECT_EQ(nullptr, m_pCar->m_pUserData);
    EXPECT_EQ(0u, m_pCar->m_nFlags & DynamicObjectCar::DYNAMIC_OBJECT_FLAG_GHOST);
    EXPECT_EQ(0.0f, m_pCar->m_fSteering);
    EXPECT_EQ(DynamicObjectCar::k_nNeutralGear, DynamicObjectCarGetGear(m_pCar));
}

TEST_F(FlatCar, ClearControlsAsksForTheAutomaticGearboxWithAssistAndTractionControl)
{
    DynamicObjectCarUpdateControls(m_pCar, 0.3f, 0.5f, 0.2f, 1.0f, 0, 0.4f, 4);
    m_pCar->m_nGear = 4;
    DynamicObjectCarClearControls(m_pCar);
    EXPECT_EQ(0.0f, m_pCar->m_fSteering);
    EXPECT_EQ(0.0f, m_pCar->m_fAccelerator);
    EXPECT_EQ(0.0f, m_pCar->m_fBrake);
    EXPECT_EQ(0.0f, m_pCar->m_fHandBrake);
    EXPECT_EQ(1, m_pCar->m_bSteeringAssist);
    EXPECT_EQ(1.0f, m_pCar->m_fTractionControl);
    EXPECT_EQ(-1, m_pCar->m_nRequestedGear);
    EXPECT_EQ(DynamicObjectCar::k_nNeutralGear, DynamicObjectCarGetGear(m_pCar));
}

// Any non-zero int turns the assist on; the gear and the other inputs are passed on as given.
TEST_F(FlatCar, UpdateControlsPassesTheInputsOn)
{
    const struct
    {
        int nAssist;
        unsigned char bExpected;
        int nGear;
    } cases[] = { { 0, 0, 3 }, { 1, 1, -1 }, { -7, 1, 99 }, { INT_MIN, 1, 0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.nAssist);
        DynamicObjectCarUpdateControls(m_pCar, -0.25f, 0.75f, 0.5f, 0.125f, c.nAssist, 0.625f, c.nGear);
        EXPECT_EQ(-0.25f, m_pCar->m_fSteering);
        EXPECT_EQ(0.75f, m_pCar->m_fAccelerator);
        EXPECT_EQ(0.5f, m_pCar->m_fBrake);
        EXPECT_EQ(0.125f, m_pCar->m_fHandBrake);
        EXPECT_EQ(c.bExpected, m_pCar->m_bSteeringAssist);
        EXPECT_EQ(0.625f, m_pCar->m_fTractionControl);
        EXPECT_EQ(c.nGear, m_pCar->m_nRequestedGear);
    }
}

// One radian a second gives the factor itself, bits 0x4118C9F3; a turn a second is 60 to within the factor's own
// error (it lies 8e-7 above 60 / 2π).
TEST_F(FlatCar, RpmIsTheEngineSpeedInRevolutionsAMinute)
{
    m_pCar->m_fEngineAngularVelocity = 1.0f;
    EXPECT_EQ(0x4118C9F3u, FlatTest::BitsOf(DynamicObjectCarGetRPM(m_pCar)));
    m_pCar->m_fEngineAngularVelocity = 6.2831855f;
    EXPECT_NEAR(60.0f, DynamicObjectCarGetRPM(m_pCar), 60.0f * 1.0e-6f);
    m_pCar->m_fEngineAngularVelocity = -104.719755f;
    EXPECT_NEAR(-1000.0f, DynamicObjectCarGetRPM(m_pCar), 1000.0f * 1.0e-6f);
}

namespace
{
// The driving (rear) wheels at radius 0.5 spinning at 2w: a wheel speed of exactly w.
void SetWheelSpeed(DynamicObjectCar* car, float w)
{
    for (int i = 0; i < DynamicObjectCarGetNumWheels(car); ++i)
    {
        DynamicObjectCarWheelSetRadius(car, i, 0.5f);
        DynamicObjectCarWheelSetPitchVelocity(car, i, DynamicObjectCarWheelGetDrivingFlag(car, i) ? 2.0f * w : 0.0f);
    }
}

struct SpeedCase
{
    const char* pName;
    Vec3 v3Velocity;
    float fWheelSpeed;
    float fFromVelocity, fSpeed;
};

const SpeedCase k_speedCases[] =
{
    { "backwards at 10, wheels at -8", Vec3(0, 0, -10), -8.0f, -10.0f, -9.4f },
    { "forwards at 5, wheels at 6", Vec3(3, 0, 4), 6.0f, 5.0f, 5.3f },
    { "sliding sideways, wheels still", Vec3(10, 0, 0), 0.0f, 10.0f, 7.0f },
    { "wheels at -0 roll forwards", Vec3(0, -10, 0), -0.0f, 10.0f, 7.0f },
    { "standing, wheels spinning back", Vec3(0, 0, 0), -2.0f, -0.0f, -0.6f },
};
} // namespace

TEST_F(FlatCar, SpeedsTakeTheSignOfTheWheelSpeed)
{
    for (const SpeedCase& c : k_speedCases)
    {
        SCOPED_TRACE(c.pName);
        m_pCar->m_v3LinearVelocity = c.v3Velocity;
        SetWheelSpeed(m_pCar, c.fWheelSpeed);
        EXPECT_EQ(c.fWheelSpeed, DynamicObjectCarGetSpeedFromWheels(m_pCar));
        EXPECT_EQ(c.fFromVelocity, DynamicObjectCarGetSpeedFromVelocity(m_pCar));
        EXPECT_NEAR(c.fSpeed, DynamicObjectCarGetSpeed(m_pCar), 1.0e-6f);
    }
}

// The blend is formed in double and rounded once: some speeds give another float than the same sum in float.
TEST_F(FlatCar, TheBlendedSpeedIsRoundedOnceFromDouble)
{
    FlatTest::Random random;
    int differFromFloat = 0;
    for (int trial = 0; trial < 200; ++trial)
    {
        const Vec3 velocity = random.Vector(-20.0f, 20.0f);
        const float w = random.Uniform(-30.0f, 30.0f);
        m_pCar->m_v3LinearVelocity = velocity;
        SetWheelSpeed(m_pCar, w);
        const float s = w < 0.0f ? -velocity.GetMagnitude() : velocity.GetMagnitude();
        const float expected = static_cast<float>(0.7 * static_cast<double>(s) + 0.3 * static_cast<double>(w));
        ASSERT_EQ(FlatTest::BitsOf(expected), FlatTest::BitsOf(DynamicObjectCarGetSpeed(m_pCar)));
        differFromFloat += expected != 0.7f * s + 0.3f * w ? 1 : 0;
    }
    EXPECT_GT(differFromFloat, 10);
}

// The gear in use and the ratio count; a template of fewer than three gears gives the car three.
TEST_F(FlatCar, GearsAreTheCarsOwn)
{
    EXPECT_EQ(8, DynamicObjectCarGetNumGears(m_pCar));
    m_pCar->m_nGear = 5;
    EXPECT_EQ(5, DynamicObjectCarGetGear(m_pCar));

    Held<CarTemplate> twoGears(FlatTest::NewFlatTemplate());
    ASSERT_TRUE(twoGears);
    CarTemplateSetNumGears(twoGears.Get(), 2);
    DynamicObjectCarInitialise(m_pCar, twoGears.Get());
    EXPECT_EQ(3, DynamicObjectCarGetNumGears(m_pCar));
    EXPECT_EQ(DynamicObjectCar::k_nNeutralGear, DynamicObjectCarGetGear(m_pCar));
}

// Copied from the template at Initialise, then the car's own: a later change to the template does not reach it.
TEST_F(FlatCar, TorqueMultiplierAndAntiRollFudgeAreCopiedThenTheCarsOwn)
{
    Held<CarTemplate> carTemplate(FlatTest::NewFlatTemplate());
    ASSERT_TRUE(carTemplate);
    CarTemplateSetTorqueMultiplier(carTemplate.Get(), 1.5f);
    CarTemplateSetAntiRollFudge(carTemplate.Get(), 0.25f);
    DynamicObjectCarInitialise(m_pCar, carTemplate.Get());
    CarTemplateSetTorqueMultiplier(carTemplate.Get(), 9.0f);
    CarTemplateSetAntiRollFudge(carTemplate.Get(), 9.0f);
    EXPECT_EQ(1.5f, DynamicObjectCarGetTorqueMultiplier(m_pCar));
    EXPECT_EQ(0.25f, DynamicObjectCarGetAntiRollFudge(m_pCar));
    DynamicObjectCarSetTorqueMultiplier(m_pCar, 2.0f);
    DynamicObjectCarSetAntiRollFudge(m_pCar, -0.5f);
    EXPECT_EQ(2.0f, m_pCar->m_fTorqueMultiplier);
    EXPECT_EQ(-0.5f, m_pCar->m_fAntiRollFudge);
    EXPECT_EQ(9.0f, carTemplate->m_fTorqueMultiplier);
}

// Unlike the template's plain form, the car's stores the vectors as given, and the wheels' resting rotations follow
// them at once; the V3 form keeps the fourth floats.
TEST_F(FlatCar, TheOrientationIsStoredAsGiven)
{
    DynamicObjectCarSetOrientation(m_pCar, 2.0f, 0.0f, 0.0f, 0.0f, 0.5f, 0.0f);
    EXPECT_TRUE(SameBits(Vec3(2.0f, 0.0f, 0.0f), m_pCar->m_v3Forward));
    EXPECT_TRUE(SameBits(Vec3(0.0f, 0.5f, 0.0f), m_pCar->m_v3Up));
    for (int i = 0; i < FlatTest::k_nFlatCarWheels; ++i)
        EXPECT_TRUE(SameBits(Vec3(2.0f, 0.0f, 0.0f), m_pCar->m_wheels[i].m_m33DefaultRotation[2]));

    const Vec3 forward = Marked(0.0f, 0.0f, -3.0f), up = Marked(0.1f, 0.2f, 0.3f);
    DynamicObjectCarV3SetOrientation(m_pCar, &forward, &up);
    FlatTest::Registers::Mark();
    float x, y, z;
    DynamicObjectCarGetForward(m_pCar, &x, &y, &z);
    EXPECT_TRUE(x == 0.0f && y == 0.0f && z == -3.0f && SameBits(forward, gV3));
    DynamicObjectCarGetUp(m_pCar, &x, &y, &z);
    EXPECT_TRUE(x == 0.1f && y == 0.2f && z == 0.3f && SameBits(up, gV3));
    Vec3 out;
    DynamicObjectCarV3GetForward(m_pCar, &out);
    EXPECT_TRUE(SameBits(forward, out));
    DynamicObjectCarV3GetUp(m_pCar, &out);
    EXPECT_TRUE(SameBits(up, out));
}

TEST_F(FlatCar, TheCarsFrameIsTheBodysFrame)
{
    m_pCar->SetFrame(KQ::MFrame(KQ::EulerAngles(0.3f, -0.5f, 1.2f).GetAsMat33(), Marked(1.0f, 2.0f, 3.0f)));
    KQ::MFrame car = Marked(KQ::MFrame()), body;
    DynamicObjectCarGetFrame(m_pCar, &car);
    DynamicObjectGetFrame(m_pCar, &body);
    EXPECT_TRUE(SameBits(m_pCar->m_frame, car));
    EXPECT_TRUE(SameBits(body, car));
}

// A manual gear the car has no ratio for drives as neutral on every sub-step of a real world's step, with no read
// outside the ratios (the sanitizer build watches): the car stands with the engine stopped, in the host's gear.
TEST(FlatCarInAWorld, GearsOutsideTheRatiosThroughUpdateControlsLeaveTheCarStanding)
{
    for (const int gear : { -2, 8, 99, INT_MAX, INT_MIN })
    {
        SCOPED_TRACE(gear);
        KQTest::CarScene scene(KQTest::GROUND_MESH);
        ASSERT_TRUE(scene.IsReady());
        DynamicObjectCar* car = &scene.Car();
        ASSERT_EQ(8, DynamicObjectCarGetNumGears(car));
        scene.Run(0.5f, 1.0f / 60.0f);
        const Vec3 start = scene.Position();
        DynamicObjectCarUpdateControls(car, 0.0f, 1.0f, 0.0f, 0.0f, 1, 1.0f, gear);
        scene.Run(0.5f, 1.0f / 60.0f);
        EXPECT_EQ(gear, DynamicObjectCarGetGear(car));
        EXPECT_EQ(0.0f, DynamicObjectCarGetRPM(car));
        EXPECT_LT(KQ::Distance(start, scene.Position()), 0.01f);
        EXPECT_LT(std::fabs(DynamicObjectCarGetSpeed(car)), 0.01f);
        for (int i = 0; i < DynamicObjectCarGetNumWheels(car); ++i)
            EXPECT_EQ(1, DynamicObjectCarWheelGetCollisionFlag(car, i));       // on its wheels all along
    }
}

namespace
{
const Vec3 k_v3Input = Marked(1.0f, 2.0f, 3.0f);

const FlatTest::NullCase k_nullCarCases[] =
{
    { "Release", [] { DynamicObjectCarRelease(nullptr); return true; } },
    { "Initialise", [] { DynamicObjectCarInitialise(nullptr, nullptr); return true; } },
    { "ClearControls", [] { DynamicObjectCarClearControls(nullptr); return true; } },
    { "UpdateControls",
      [] { DynamicObjectCarUpdateControls(nullptr, 1.0f, 1.0f, 1.0f, 1.0f, 1, 1.0f, 2); return true; } },
    { "GetRPM", [] { return DynamicObjectCarGetRPM(nullptr) == 0.0f; } },
    { "GetGear", [] { return DynamicObjectCarGetGear(nullptr) == 0; } },
    { "GetNumGears", [] { return DynamicObjectCarGetNumGears(nullptr) == 0; } },
    { "GetSpeedFromWheels", [] { return DynamicObjectCarGetSpeedFromWheels(nullptr) == 0.0f; } },
    { "GetSpeedFromVelocity", [] { return DynamicObjectCarGetSpeedFromVelocity(nullptr) == 0.0f; } },
    { "GetSpeed", [] { return DynamicObjectCarGetSpeed(nullptr) == 0.0f; } },
    { "SetTorqueMultiplier", [] { DynamicObjectCarSetTorqueMultiplier(nullptr, 1.0f); return true; } },
    { "GetTorqueMultiplier", [] { return DynamicObjectCarGetTorqueMultiplier(nullptr) == 0.0f; } },
    { "SetAntiRollFudge", [] { DynamicObjectCarSetAntiRollFudge(nullptr, 1.0f); return true; } },
    { "GetAntiRollFudge", [] { return DynamicObjectCarGetAntiRollFudge(nullptr) == 0.0f; } },
    { "SetOrientation",
      [] { DynamicObjectCarSetOrientation(nullptr, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f); return true; } },
    { "V3SetOrientation", [] { DynamicObjectCarV3SetOrientation(nullptr, &k_v3Input, &k_v3Input); return true; } },
    { "GetForward",
      [] { FlatTest::Out o; DynamicObjectCarGetForward(nullptr, &o.x, &o.y, &o.z); return o.ZeroPlain(); } },
    { "V3GetForward", [] { FlatTest::Out o; DynamicObjectCarV3GetForward(nullptr, &o.v); return o.ZeroV3(); } },
    { "GetUp", [] { FlatTest::Out o; DynamicObjectCarGetUp(nullptr, &o.x, &o.y, &o.z); return o.ZeroPlain(); } },
    { "V3GetUp", [] { FlatTest::Out o; DynamicObjectCarV3GetUp(nullptr, &o.v); return o.ZeroV3(); } },
    { "GetNumWheels", [] { return DynamicObjectCarGetNumWheels(nullptr) == 0; } },
    { "GetFrame", [] { FlatTest::Out o; DynamicObjectCarGetFrame(nullptr, &o.frame); return o.ZeroFrame(); } },
};
} // namespace

TEST(FlatCarHandles, ANullCarChangesNothingAndReportsZero)
{
    static_assert(sizeof k_nullCarCases / sizeof k_nullCarCases[0] == 22, "every car function but CreateNew");
    FlatTest::CheckNullCases(k_nullCarCases);
}
