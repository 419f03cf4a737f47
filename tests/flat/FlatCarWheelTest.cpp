// The flat car wheels: the wheel register's values reaching an initialised car's wheels; each scalar setter writing
// its field only, the camber setter also the rebuild flag; the three flags and the contact; the local and world
// frames with rotations that do not commute, and the local frame as an OpenGL matrix, Euler angles and a position;
// and every wheel function at indices outside the wheels and on a null car.
#include "flat/FlatCarChecks.h"
#include "flat/FlatHandleChecks.h"
#include "support/Held.h"
#include <climits>
#include <cmath>
#include <cstddef>

namespace
{
using FlatTest::Marked;
using FlatTest::SameBits;
using KQ::DynamicObjectCar;
using KQ::Mat33;
using KQ::MFrame;
using KQ::Vec3;
using KQTest::Held;
typedef DynamicObjectCar::Wheel Wheel;
typedef FlatTest::FlatCarTest FlatCarWheel;

// The byte offset of a wheel field.
template <class Field>
size_t OffsetOf(Field Wheel::*field)
{
    static Wheel s_wheel;
    return static_cast<size_t>(reinterpret_cast<const unsigned char*>(&(s_wheel.*field)) -
                               reinterpret_cast<const unsigned char*>(&s_wheel));
}

// The bytes of the car's wheels with one field of wheel i replaced by value.
template <class Field>
std::vector<unsigned char> WithField(std::vector<unsigned char> bytes, int i, Field Wheel::*field, Field value)
{
    memcpy(&bytes[sizeof(Wheel) * static_cast<size_t>(i) + OffsetOf(field)], &value, sizeof value);
    return bytes;
}
} // namespace

// Each value of the register reaches the wheel made from it; the inertia arrives as its inverse. Two wheels added
// after one radius setting both get it, and Clear brings the register back to 0.35.
TEST(FlatCarWheelRegister, EachRegisterValueReachesTheCarsWheel)
{
    FlatTest::KeptWheelRegister keptWheel;
    Held<KQ::CarTemplate> carTemplate(CarTemplateCreateNew());
    Held<KQ::CollisionObjectConvex> box(CollisionObjectConvexCreateNew());
    ASSERT_TRUE(carTemplate && box);
    CarTemplateBeginInitialise(carTemplate.Get());
    CollisionObjectConvexInitialiseAsACube(box.Get(), 0.0f, 0.5f, 0.0f, 1.0f);
    CarTemplateAddCollisionObjectConvex(carTemplate.Get(), box.Get());
    CarTemplateSetMass(carTemplate.Get(), 1000.0f);
    CarTemplateWheelClear();
    CarTemplateWheelSetRadius(0.5f);
    CarTemplateWheelSetInertia(2.0f);
    CarTemplateWheelSetBrakeTorque(1234.0f);
    CarTemplateWheelSetRollResistance(3.5f);
    CarTemplateWheelSetSuspensionSpringConstant(25000.0f);
    CarTemplateWheelSetSuspensionDampingConstant(1500.0f);
    CarTemplateWheelSetSuspensionTop(1.0f, 0.0f, 2.0f);
    CarTemplateWheelSetSuspensionBottom(1.0f, -0.75f, 2.0f);
    CarTemplateWheelSetSteeringFlag(1);
    CarTemplateWheelSetHandBrakeFlag(1);
    CarTemplateAddWheel(carTemplate.Get());
    CarTemplateWheelSetSteeringFlag(0);
    CarTemplateWheelSetDrivingFlag(1);
    CarTemplateAddWheel(carTemplate.Get());
    CarTemplateEndInitialise(carTemplate.Get());
    CarTemplateWheelClear();
    EXPECT_EQ(0.35f, CarTemplateWheelGetRadius());

    Held<DynamicObjectCar> car(DynamicObjectCarCreateNew());
    ASSERT_TRUE(car);
    DynamicObjectCarInitialise(car.Get(), carTemplate.Get());
    ASSERT_EQ(2, DynamicObjectCarGetNumWheels(car.Get()));
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(0.5f, DynamicObjectCarWheelGetRadius(car.Get(), i));
        EXPECT_EQ(0.5f, DynamicObjectCarWheelGetInvInertia(car.Get(), i));
        EXPECT_EQ(1234.0f, DynamicObjectCarWheelGetBrakeTorque(car.Get(), i));
        EXPECT_EQ(3.5f, DynamicObjectCarWheelGetRollResistance(car.Get(), i));
        EXPECT_EQ(25000.0f, DynamicObjectCarWheelGetSuspensionSpringConstant(car.Get(), i));
        EXPECT_EQ(1500.0f, DynamicObjectCarWheelGetSuspensionDampingConstant(car.Get(), i));
        EXPECT_EQ(1, DynamicObjectCarWheelGetHandBrakeFlag(car.Get(), i));
        EXPECT_EQ(i == 0 ? 1 : 0, DynamicObjectCarWheelGetSteeringFlag(car.Get(), i));
        EXPECT_EQ(i == 1 ? 1 : 0, DynamicObjectCarWheelGetDrivingFlag(car.Get(), i));
        // At full extension the centre is one radius above the bottom of the line, along the car's up.
        float x, y, z;
        DynamicObjectCarWheelGetLocalPosition(car.Get(), i, &x, &y, &z);
        EXPECT_TRUE(x == 1.0f && y == -0.25f && z == 2.0f);
    }
}

namespace
{
struct ScalarCase
{
    const char* pName;
    void (*pSet)(DynamicObjectCar*, int, float);
    float (*pGet)(DynamicObjectCar*, int);
    float Wheel::*pField;
};

const ScalarCase k_scalarCases[] =
{
    { "radius", DynamicObjectCarWheelSetRadius, DynamicObjectCarWheelGetRadius, &Wheel::m_fRadius },
    { "inverse inertia", DynamicObjectCarWheelSetInvInertia, DynamicObjectCarWheelGetInvInertia,
      &Wheel::m_fInverseInertia },
    { "brake torque", DynamicObjectCarWheelSetBrakeTorque, DynamicObjectCarWheelGetBrakeTorque,
      &Wheel::m_fBrakeTorque },
    { "roll resistance", DynamicObjectCarWheelSetRollResistance, DynamicObjectCarWheelGetRollResistance,
      &Wheel::m_fRollResistance },
    { "spring constant", DynamicObjectCarWheelSetSuspensionSpringConstant,
      DynamicObjectCarWheelGetSuspensionSpringConstant, &Wheel::m_fSuspensionSpringConstant },
    { "damping constant", DynamicObjectCarWheelSetSuspensionDampingConstant,
      DynamicObjectCarWheelGetSuspensionDampingConstant, &Wheel::m_fSuspensionDampingConstant },
    { "yaw", DynamicObjectCarWheelSetYaw, DynamicObjectCarWheelGetYaw, &Wheel::m_fYaw },
    { "pitch", DynamicObjectCarWheelSetPitch, DynamicObjectCarWheelGetPitch, &Wheel::m_fPitch },
    { "pitch velocity", DynamicObjectCarWheelSetPitchVelocity, DynamicObjectCarWheelGetPitchVelocity,
      &Wheel::m_fPitchVelocity },
};
} // namespace

// Each setter writes its own field of its own wheel and nothing else, padding included.
TEST_F(FlatCarWheel, EachScalarSetterWritesItsFieldOnly)
{
    float value = 0.625f;
    for (const ScalarCase& c : k_scalarCases)
    {
        SCOPED_TRACE(c.pName);
        for (int i = 0; i < FlatTest::k_nFlatCarWheels; ++i)
        {
            value += 0.5f;
            const std::vector<unsigned char> expected = WithField(FlatTest::WheelBytes(*m_pCar), i, c.pField, value);
            c.pSet(m_pCar, i, value);
            EXPECT_EQ(expected, FlatTest::WheelBytes(*m_pCar));
            EXPECT_EQ(value, c.pGet(m_pCar, i));
        }
    }
}

// The camber setter also marks the resting rotation for a rebuild, which the car's rotation then follows.
TEST_F(FlatCarWheel, TheCamberSetterAlsoSetsTheRebuildFlag)
{
    const int flags = m_pCar->m_wheels[1].m_nWheelFlags;
    std::vector<unsigned char> expected = WithField(FlatTest::WheelBytes(*m_pCar), 1, &Wheel::m_fCamberAngle, 0.2f);
    expected = WithField(expected, 1, &Wheel::m_nWheelFlags, flags | 8);
    DynamicObjectCarWheelSetCamberAngle(m_pCar, 1, 0.2f);
    EXPECT_EQ(expected, FlatTest::WheelBytes(*m_pCar));
    EXPECT_EQ(0.2f, DynamicObjectCarWheelGetCamberAngle(m_pCar, 1));

    m_pCar->UpdateDefaultWheelRotation(m_pCar->m_wheels[1]);
    EXPECT_EQ(flags, m_pCar->m_wheels[1].m_nWheelFlags);
    EXPECT_NEAR(std::sin(0.2f), std::fabs(m_pCar->m_wheels[1].m_m33DefaultRotation[0].y), 1.0e-6f);
}

namespace
{
struct FlagCase
{
    const char* pName;
    void (*pSet)(DynamicObjectCar*, int, int);
    int (*pGet)(DynamicObjectCar*, int);
    int nBit;
};

const FlagCase k_flagCases[] =
{
    { "steering", DynamicObjectCarWheelSetSteeringFlag, DynamicObjectCarWheelGetSteeringFlag, 0x1 },
    { "driving", DynamicObjectCarWheelSetDrivingFlag, DynamicObjectCarWheelGetDrivingFlag, 0x2 },
    { "hand brake", DynamicObjectCarWheelSetHandBrakeFlag, DynamicObjectCarWheelGetHandBrakeFlag, 0x4 },
};
} // namespace

// Any non-zero int sets the bit, 0 clears it; the other bits, the rebuild flag among them, stay.
TEST_F(FlatCarWheel, EachFlagSetterChangesItsBitOnly)
{
    for (const FlagCase& c : k_flagCases)
    {
        SCOPED_TRACE(c.pName);
        for (const int others : { 0x0, 0xF })
        {
            Wheel& wheel = m_pCar->m_wheels[2];
            wheel.m_nWheelFlags = others & ~c.nBit;
            c.pSet(m_pCar, 2, -3);
            EXPECT_EQ((others & ~c.nBit) | c.nBit, wheel.m_nWheelFlags);
            EXPECT_EQ(1, c.pGet(m_pCar, 2));
            c.pSet(m_pCar, 2, 0);
            EXPECT_EQ(others & ~c.nBit, wheel.m_nWheelFlags);
            EXPECT_EQ(0, c.pGet(m_pCar, 2));
        }
    }
}

// The contact byte reads 0 to 255, never negative; the attribute is -1 without a contact.
TEST_F(FlatCarWheel, TheContactIsReadAsAByteAndAnAttribute)
{
    EXPECT_EQ(0, DynamicObjectCarWheelGetCollisionFlag(m_pCar, 0));
    EXPECT_EQ(-1, DynamicObjectCarWheelGetCollisionAttribute(m_pCar, 0));
    m_pCar->m_wheels[3].m_bCollision = 255;
    m_pCar->m_wheels[3].m_nCollisionAttribute = 12;
    EXPECT_EQ(255, DynamicObjectCarWheelGetCollisionFlag(m_pCar, 3));
    EXPECT_EQ(12, DynamicObjectCarWheelGetCollisionAttribute(m_pCar, 3));
    m_pCar->m_wheels[3].m_bCollision = 1;
    EXPECT_EQ(1, DynamicObjectCarWheelGetCollisionFlag(m_pCar, 3));
}

namespace
{
// A car turned and placed in the world, and a wheel turned and placed in it by another rotation, such that the two
// rotations do not commute. Fourth floats are marked, so that a whole copy shows.
class FlatCarWheelFrames : public FlatTest::FlatCarTest
{
protected:
    void SetUp() override
    {
        FlatTest::FlatCarTest::SetUp();
        if (HasFatalFailure())
            return;
        m_pCar->SetFrame(MFrame(KQ::EulerAngles(0.3f, -0.5f, 1.2f).GetAsMat33(), Vec3(1.0f, 2.0f, 3.0f)));
        m_local = Marked(MFrame(KQ::EulerAngles(-0.7f, 0.4f, 0.2f).GetAsMat33(), Vec3(0.8f, -0.4f, 1.3f)));
        m_pCar->m_wheels[k_nWheel].m_localFrame = m_local;
    }

    static constexpr int k_nWheel = 2;
    MFrame m_local;
};

} // namespace

// The world frame places a point of the wheel as the local frame, then the car's frame, would: p·Rw·Rc + tw·Rc + tc.
// The other order of the rotations gives another frame.
TEST_F(FlatCarWheelFrames, TheWorldFrameIsTheLocalFrameCarriedByTheCarsFrame)
{
    const MFrame& carFrame = m_pCar->m_frame;
    ASSERT_FALSE(KQTest::Mat33Near(m_local.m_m33Rotation * carFrame.m_m33Rotation,
                                   carFrame.m_m33Rotation * m_local.m_m33Rotation, 0.1f));
    MFrame world = Marked(MFrame());
    FlatTest::Registers before = FlatTest::Registers::Mark();
    DynamicObjectCarWheelGetFrame(m_pCar, k_nWheel, &world);
    EXPECT_TRUE(FlatTest::SameRegisters(before, FlatTest::Registers::Now()));
    EXPECT_TRUE(FlatTest::FourthFloatsAre(0.0f, world));
    for (const Vec3& p : { Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1), Vec3(-2, 3, 0.5f) })
    {
        const Vec3 expected = (p * m_local) * carFrame;
        EXPECT_TRUE(KQTest::Vec3Near(expected, p * world, 1.0e-5f));
    }

    MFrame local;
    DynamicObjectCarWheelGetLocalFrame(m_pCar, k_nWheel, &local);
    EXPECT_TRUE(SameBits(m_local, local));
}

// Both local OpenGL forms write the local frame's 16 floats; the rotation and position getters read the same frame.
TEST_F(FlatCarWheelFrames, TheLocalFrameAsOpenGlEulerAnglesAndPosition)
{
    float expected[16], matrix[16], frame[16];
    m_local.GetOpenGlMatrix(expected);
    DynamicObjectCarWheelGetLocalOpenGLMatrix(m_pCar, k_nWheel, matrix);
    DynamicObjectCarWheelGetLocalOpenGLFrame(m_pCar, k_nWheel, frame);
    EXPECT_EQ(0, memcmp(expected, matrix, sizeof expected));
    EXPECT_EQ(0, memcmp(expected, frame, sizeof expected));
    EXPECT_EQ(0.8f, matrix[12]);
    EXPECT_EQ(1.0f, matrix[15]);

    // Angles that give the rotation back; the degree form is the same angles in degrees.
    float x, y, z, dx, dy, dz;
    DynamicObjectCarWheelGetLocalRotation(m_pCar, k_nWheel, &x, &y, &z);
    DynamicObjectCarWheelGetLocalRotationD(m_pCar, k_nWheel, &dx, &dy, &dz);
    EXPECT_TRUE(KQTest::Mat33Near(m_local.m_m33Rotation, KQ::EulerAngles(x, y, z).GetAsMat33(), 1.0e-5f));
    EXPECT_NEAR(x * 57.29578f, dx, 1.0e-4f);
    EXPECT_NEAR(y * 57.29578f, dy, 1.0e-4f);
    EXPECT_NEAR(z * 57.29578f, dz, 1.0e-4f);

    FlatTest::Registers::Mark();
    DynamicObjectCarWheelGetLocalPosition(m_pCar, k_nWheel, &x, &y, &z);
    EXPECT_TRUE(x == 0.8f && y == -0.4f && z == 1.3f);
    EXPECT_TRUE(SameBits(m_local.m_v3Translation, gV3));
    Vec3 position;
    DynamicObjectCarWheelV3GetLocalPosition(m_pCar, k_nWheel, &position);
    EXPECT_TRUE(SameBits(m_local.m_v3Translation, position));
}

namespace
{
// Every wheel function on wheel i of the car; true when every result it gives is zero. Setters give a value that
// would show.
struct WheelCall
{
    const char* pName;
    bool (*pCall)(DynamicObjectCar*, int);
};

#define KQ_WHEEL_SETTER(Name) { #Name, [](DynamicObjectCar* c, int i) { Name(c, i, 5.0f); return true; } }
#define KQ_WHEEL_FLAG_SETTER(Name) { #Name, [](DynamicObjectCar* c, int i) { Name(c, i, 1); return true; } }
#define KQ_WHEEL_GETTER(Name) { #Name, [](DynamicObjectCar* c, int i) { return Name(c, i) == 0; } }

const WheelCall k_wheelCalls[] =
{
    { "GetLocalFrame", [](DynamicObjectCar* c, int i)
      { FlatTest::Out o; DynamicObjectCarWheelGetLocalFrame(c, i, &o.frame); return o.ZeroFrame(); } },
    { "GetFrame", [](DynamicObjectCar* c, int i)
      { FlatTest::Out o; DynamicObjectCarWheelGetFrame(c, i, &o.frame); return o.ZeroFrame(); } },
    { "GetLocalOpenGLMatrix", [](DynamicObjectCar* c, int i)
      { FlatTest::Out o; DynamicObjectCarWheelGetLocalOpenGLMatrix(c, i, o.m16); return o.ZeroM16(); } },
    { "GetLocalOpenGLFrame", [](DynamicObjectCar* c, int i)
      { FlatTest::Out o; DynamicObjectCarWheelGetLocalOpenGLFrame(c, i, o.m16); return o.ZeroM16(); } },
    { "MultOpenGLMatrix", [](DynamicObjectCar* c, int i) { DynamicObjectCarWheelMultOpenGLMatrix(c, i); return true; } },
    { "MultLocalOpenGLMatrix", [](DynamicObjectCar* c, int i)
      { DynamicObjectCarWheelMultLocalOpenGLMatrix(c, i); return true; } },
    { "GetLocalRotation", [](DynamicObjectCar* c, int i)
      { FlatTest::Out o; DynamicObjectCarWheelGetLocalRotation(c, i, &o.x, &o.y, &o.z); return o.ZeroPlain(); } },
    { "GetLocalRotationD", [](DynamicObjectCar* c, int i)
      { FlatTest::Out o; DynamicObjectCarWheelGetLocalRotationD(c, i, &o.x, &o.y, &o.z); return o.ZeroPlain(); } },
    { "GetLocalPosition", [](DynamicObjectCar* c, int i)
      { FlatTest::Out o; DynamicObjectCarWheelGetLocalPosition(c, i, &o.x, &o.y, &o.z); return o.ZeroPlain(); } },
    { "V3GetLocalPosition", [](DynamicObjectCar* c, int i)
      { FlatTest::Out o; DynamicObjectCarWheelV3GetLocalPosition(c, i, &o.v); return o.ZeroV3(); } },
    KQ_WHEEL_SETTER(DynamicObjectCarWheelSetRadius),
    KQ_WHEEL_GETTER(DynamicObjectCarWheelGetRadius),
    KQ_WHEEL_SETTER(DynamicObjectCarWheelSetInvInertia),
    KQ_WHEEL_GETTER(DynamicObjectCarWheelGetInvInertia),
    KQ_WHEEL_SETTER(DynamicObjectCarWheelSetBrakeTorque),
    KQ_WHEEL_GETTER(DynamicObjectCarWheelGetBrakeTorque),
    KQ_WHEEL_SETTER(DynamicObjectCarWheelSetRollResistance),
    KQ_WHEEL_GETTER(DynamicObjectCarWheelGetRollResistance),
    KQ_WHEEL_SETTER(DynamicObjectCarWheelSetSuspensionSpringConstant),
    KQ_WHEEL_GETTER(DynamicObjectCarWheelGetSuspensionSpringConstant),
    KQ_WHEEL_SETTER(DynamicObjectCarWheelSetSuspensionDampingConstant),
    KQ_WHEEL_GETTER(DynamicObjectCarWheelGetSuspensionDampingConstant),
    KQ_WHEEL_SETTER(DynamicObjectCarWheelSetYaw),
    KQ_WHEEL_GETTER(DynamicObjectCarWheelGetYaw),
    KQ_WHEEL_SETTER(DynamicObjectCarWheelSetPitch),
    KQ_WHEEL_GETTER(DynamicObjectCarWheelGetPitch),
    KQ_WHEEL_SETTER(DynamicObjectCarWheelSetPitchVelocity),
    KQ_WHEEL_GETTER(DynamicObjectCarWheelGetPitchVelocity),
    KQ_WHEEL_SETTER(DynamicObjectCarWheelSetCamberAngle),
    KQ_WHEEL_GETTER(DynamicObjectCarWheelGetCamberAngle),
    KQ_WHEEL_FLAG_SETTER(DynamicObjectCarWheelSetSteeringFlag),
    KQ_WHEEL_GETTER(DynamicObjectCarWheelGetSteeringFlag),
    KQ_WHEEL_FLAG_SETTER(DynamicObjectCarWheelSetDrivingFlag),
    KQ_WHEEL_GETTER(DynamicObjectCarWheelGetDrivingFlag),
    KQ_WHEEL_FLAG_SETTER(DynamicObjectCarWheelSetHandBrakeFlag),
    KQ_WHEEL_GETTER(DynamicObjectCarWheelGetHandBrakeFlag),
    KQ_WHEEL_GETTER(DynamicObjectCarWheelGetCollisionFlag),
    KQ_WHEEL_GETTER(DynamicObjectCarWheelGetCollisionAttribute),
};

#undef KQ_WHEEL_SETTER
#undef KQ_WHEEL_FLAG_SETTER
#undef KQ_WHEEL_GETTER

// Every call at wheel i reports zero, writes no register (gF16 included) and takes no block; the wheels of the car,
// when there is one, are left as they were.
void CheckMissingWheel(DynamicObjectCar* car, int i)
{
    static_assert(sizeof k_wheelCalls / sizeof k_wheelCalls[0] == 38, "every car-wheel function");
    for (const WheelCall& c : k_wheelCalls)
    {
        SCOPED_TRACE(c.pName);
        const std::vector<unsigned char> wheels = car != nullptr ? FlatTest::WheelBytes(*car)
                                                                 : std::vector<unsigned char>();
        float f16[16];
        memcpy(f16, gF16, sizeof f16);
        const FlatTest::Registers before = FlatTest::Registers::Mark();
        const int allocations = KQTest::GetAllocCount();
        EXPECT_TRUE(c.pCall(car, i));
        EXPECT_TRUE(FlatTest::SameRegisters(before, FlatTest::Registers::Now()));
        EXPECT_EQ(0, memcmp(f16, gF16, sizeof f16));
        EXPECT_EQ(allocations, KQTest::GetAllocCount());
        if (car != nullptr)
        {
            EXPECT_EQ(wheels, FlatTest::WheelBytes(*car));
        }
    }
}
} // namespace

// Outside [0, count) no wheel is named: as for a missing object, nothing changes and everything reads zero.
TEST_F(FlatCarWheel, EveryWheelFunctionOutsideTheWheelsChangesNothingAndReportsZero)
{
    for (const int i : { -1, FlatTest::k_nFlatCarWheels, 99, INT_MIN, INT_MAX })
    {
        SCOPED_TRACE(i);
        CheckMissingWheel(m_pCar, i);
    }

    // A car without wheels has none to name, not even wheel 0.
    Held<DynamicObjectCar> bare(DynamicObjectCarCreateNew());
    ASSERT_TRUE(bare);
    CheckMissingWheel(bare.Get(), 0);
}

TEST(FlatCarWheelHandles, ANullCarChangesNothingAndReportsZero)
{
    CheckMissingWheel(nullptr, 0);
}
