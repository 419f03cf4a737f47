// The wheel description register: its defaults from load (the wheel is constant-initialised), each setter writing
// its own field only and read back through the register and through the wheel a template copies, the points in
// plain and V3 form with the registers they leave, the three flag bits beside a foreign one, and Clear.
#include "flat/FlatWheelChecks.h"
#include "flat/FlatShapeChecks.h"
#include "kq/kqflat.h"
#include "support/Held.h"

namespace
{
using FlatTest::Marked;
using FlatTest::SameBits;
using FlatTest::SameWheel;
using KQ::Vec3;
typedef KQ::CarTemplate::Wheel Wheel;

// Built at compile time: a wheel with static storage holds these values before any code runs.
constexpr Wheel k_defaultWheel;

// The wheel the template copied last.
const Wheel& LastWheel(const KQ::CarTemplate& t)
{
    return t.m_wheelList.m_pTail->m_wheel;
}

typedef FlatTest::BegunTemplate WheelRegister;

struct ScalarField
{
    const char* pName;
    void (*pSet)(float);
    float (*pGet)();
    float Wheel::*pField;
};

const ScalarField k_scalarFields[] =
{
    { "radius", CarTemplateWheelSetRadius, CarTemplateWheelGetRadius, &Wheel::m_fRadius },
    { "inertia", CarTemplateWheelSetInertia, CarTemplateWheelGetInertia, &Wheel::m_fInertia },
    { "brake torque", CarTemplateWheelSetBrakeTorque, CarTemplateWheelGetBrakeTorque, &Wheel::m_fBrakeTorque },
    { "roll resistance", CarTemplateWheelSetRollResistance, CarTemplateWheelGetRollResistance,
      &Wheel::m_fRollResistance },
    { "spring constant", CarTemplateWheelSetSuspensionSpringConstant, CarTemplateWheelGetSuspensionSpringConstant,
      &Wheel::m_fSuspensionSpringConstant },
    { "damping constant", CarTemplateWheelSetSuspensionDampingConstant,
      CarTemplateWheelGetSuspensionDampingConstant, &Wheel::m_fSuspensionDampingConstant },
};

struct PointField
{
    const char* pName;
    void (*pSetPlain)(float, float, float);
    void (*pSetV3)(const Vec3*);
    void (*pGetPlain)(float*, float*, float*);
    void (*pGetV3)(Vec3*);
    Vec3 Wheel::*pField;
};

const PointField k_pointFields[] =
{
    { "suspension top", CarTemplateWheelSetSuspensionTop, CarTemplateWheelV3SetSuspensionTop,
      CarTemplateWheelGetSuspensionTop, CarTemplateWheelV3GetSuspensionTop, &Wheel::m_v3SuspensionTop },
    { "suspension bottom", CarTemplateWheelSetSuspensionBottom, CarTemplateWheelV3SetSuspensionBottom,
      CarTemplateWheelGetSuspensionBottom, CarTemplateWheelV3GetSuspensionBottom, &Wheel::m_v3SuspensionBottom },
};

struct FlagField
{
    const char* pName;
    void (*pSet)(int);
    int (*pGet)();
    unsigned int nBit;
};

const FlagField k_flagFields[] =
{
    { "steering", CarTemplateWheelSetSteeringFlag, CarTemplateWheelGetSteeringFlag,
      KQ::CAR_TEMPLATE_WHEEL_FLAG_STEERING },
    { "driving", CarTemplateWheelSetDrivingFlag, CarTemplateWheelGetDrivingFlag, KQ::CAR_TEMPLATE_WHEEL_FLAG_DRIVING },
    { "hand brake", CarTemplateWheelSetHandBrakeFlag, CarTemplateWheelGetHandBrakeFlag,
      KQ::CAR_TEMPLATE_WHEEL_FLAG_HAND_BRAKE },
};
} // namespace

// Every test that edits the register puts it back, so it still holds what it held at load.
TEST(WheelRegisterAtLoad, HoldsTheWheelDefaults)
{
    EXPECT_TRUE(SameWheel(k_defaultWheel, gCarTemplateWheel));
    EXPECT_EQ(0.35f, CarTemplateWheelGetRadius());
    EXPECT_EQ(0, CarTemplateWheelGetSteeringFlag());
}

TEST_F(WheelRegister, EachScalarSetterWritesOnlyItsField)
{
    float value = 0.5f;
    for (const ScalarField& f : k_scalarFields)
    {
        SCOPED_TRACE(f.pName);
        value *= 3.0f;
        Wheel expected = gCarTemplateWheel;
        expected.*f.pField = value;
        f.pSet(value);
        EXPECT_TRUE(SameWheel(expected, gCarTemplateWheel));
        EXPECT_EQ(value, f.pGet());
        CarTemplateAddWheel(m_pTemplate);
        EXPECT_TRUE(SameWheel(expected, LastWheel(*m_pTemplate)));
    }
}

// Plain points get a fourth float of 0, V3 points are copied whole; the plain getter passes gV3.
TEST_F(WheelRegister, EachPointIsWrittenInBothFormsAndReadBack)
{
    for (const PointField& f : k_pointFields)
    {
        SCOPED_TRACE(f.pName);
        Wheel expected = gCarTemplateWheel;
        expected.*f.pField = Vec3(1.0f, -2.0f, 3.0f);
        f.pSetPlain(1.0f, -2.0f, 3.0f);
        EXPECT_TRUE(SameWheel(expected, gCarTemplateWheel));
        const Vec3 point = Marked(-4.0f, 5.0f, 0.5f);
        expected.*f.pField = point;
        f.pSetV3(&point);
        EXPECT_TRUE(SameWheel(expected, gCarTemplateWheel));
        CarTemplateAddWheel(m_pTemplate);
        EXPECT_TRUE(SameWheel(expected, LastWheel(*m_pTemplate)));

        FlatTest::Registers::Mark();
        float x, y, z;
        f.pGetPlain(&x, &y, &z);
        EXPECT_TRUE(x == -4.0f && y == 5.0f && z == 0.5f && SameBits(point, gV3));
        Vec3 out;
        f.pGetV3(&out);
        EXPECT_TRUE(SameBits(point, out));
    }
}

// Each flag setter sets and clears its own bit; a bit the flat interface does not name is kept.
TEST_F(WheelRegister, EachFlagSetterChangesOnlyItsBit)
{
    for (const FlagField& f : k_flagFields)
    {
        SCOPED_TRACE(f.pName);
        for (const unsigned int others : { 0x80u, 0xFFu & ~f.nBit })
        {
            gCarTemplateWheel.m_nWheelFlags = static_cast<unsigned char>(others);
            f.pSet(2);
            EXPECT_EQ(others | f.nBit, gCarTemplateWheel.m_nWheelFlags);
            EXPECT_EQ(1, f.pGet());
            CarTemplateAddWheel(m_pTemplate);
            EXPECT_EQ(others | f.nBit, LastWheel(*m_pTemplate).m_nWheelFlags);
            f.pSet(0);
            EXPECT_EQ(others, gCarTemplateWheel.m_nWheelFlags);
            EXPECT_EQ(0, f.pGet());
        }
    }
}

// Clear gives back every default, the curves too, and keeps the points' fourth floats and any foreign flag bit.
TEST_F(WheelRegister, ClearRestoresTheDefaults)
{
    for (const ScalarField& f : k_scalarFields)
        f.pSet(-9.0f);
    const Vec3 point = Marked(7.0f, 8.0f, 9.0f);
    CarTemplateWheelV3SetSuspensionTop(&point);
    CarTemplateWheelV3SetSuspensionBottom(&point);
    CarTemplateWheelSetSteeringFlag(1);
    CarTemplateWheelSetDrivingFlag(1);
    CarTemplateWheelSetHandBrakeFlag(1);
    gCarTemplateWheel.m_nWheelFlags |= 0x40u;
    gCarTemplateWheel.m_pSlipRatioCurve = nullptr;
    gCarTemplateWheel.m_pSlipAngleCurve = nullptr;

    CarTemplateWheelClear();
    Wheel expected = k_defaultWheel;
    expected.m_v3SuspensionTop.w = FlatTest::k_fSentinel;
    expected.m_v3SuspensionBottom.w = FlatTest::k_fSentinel;
    expected.m_nWheelFlags = 0x40u;
    EXPECT_TRUE(SameWheel(expected, gCarTemplateWheel));
}
