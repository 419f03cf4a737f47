// The x86-64 build's OpenGL matrix output. This program defines glMultMatrixf itself, so the library's call lands
// in a recorder instead of a driver: DynamicObjectMultOpenGLMatrix makes exactly one call, with gF16, which holds
// the body's current frame in OpenGL order; a null body makes none and leaves gF16. The car-wheel forms likewise,
// with the wheel's world or local frame.
#include "flat/FlatCarChecks.h"
#include "flat/FlatShapeChecks.h"
#include "flat/FlatTestValues.h"
#include "kq/kqflat.h"
#include <GL/gl.h>
#include <string.h>

namespace
{
int s_nCalls = 0;
const GLfloat* s_pLastMatrix = nullptr;
GLfloat s_lastValues[16];
} // namespace

extern "C" void glMultMatrixf(const GLfloat* m)
{
    ++s_nCalls;
    s_pLastMatrix = m;
    memcpy(s_lastValues, m, sizeof s_lastValues);
}

TEST(FlatOpenGl, MultOpenGlMatrixHandsTheCurrentFrameToOpenGlThroughGF16)
{
    KQ::DynamicObject body;
    body.SetFrame(KQ::MFrame(KQ::EulerAngles(0.3f, -0.5f, 1.2f).GetAsMat33(), KQ::Vec3(1.0f, 2.0f, 3.0f)));
    float expected[16];
    body.m_frame.GetOpenGlMatrix(expected);
    const int before = s_nCalls;

    DynamicObjectMultOpenGLMatrix(&body);
    ASSERT_EQ(before + 1, s_nCalls);
    EXPECT_EQ(gF16, s_pLastMatrix);
    EXPECT_EQ(0, memcmp(expected, s_lastValues, sizeof expected));
    EXPECT_EQ(0, memcmp(expected, gF16, sizeof expected));

    float held[16];
    memcpy(held, gF16, sizeof held);
    DynamicObjectMultOpenGLMatrix(nullptr);
    EXPECT_EQ(before + 1, s_nCalls);
    EXPECT_EQ(0, memcmp(held, gF16, sizeof held));
}

// A car's wheel: the world form builds the wheel's world frame in gFRAME and hands it on through gF16; the local
// form hands on the local frame and leaves gFRAME. A wheel the car does not have, or a null car, makes no call.
TEST(FlatOpenGl, TheWheelFormsHandTheWorldAndLocalFramesToOpenGlThroughGF16)
{
    FlatTest::KeptWheelRegister keptWheel;
    KQ::DynamicObjectCar* car = FlatTest::NewFlatCar();
    ASSERT_NE(nullptr, car);
    car->SetFrame(KQ::MFrame(KQ::EulerAngles(0.3f, -0.5f, 1.2f).GetAsMat33(), KQ::Vec3(1.0f, 2.0f, 3.0f)));
    car->m_wheels[1].m_localFrame =
        KQ::MFrame(KQ::EulerAngles(-0.7f, 0.4f, 0.2f).GetAsMat33(), KQ::Vec3(0.8f, -0.4f, 1.3f));
    KQ::MFrame world;
    DynamicObjectCarWheelGetFrame(car, 1, &world);
    float expectedWorld[16], expectedLocal[16];
    world.GetOpenGlMatrix(expectedWorld);
    car->m_wheels[1].m_localFrame.GetOpenGlMatrix(expectedLocal);

    int before = s_nCalls;
    FlatTest::Registers::Mark();
    DynamicObjectCarWheelMultOpenGLMatrix(car, 1);
    ASSERT_EQ(before + 1, s_nCalls);
    EXPECT_EQ(gF16, s_pLastMatrix);
    EXPECT_EQ(0, memcmp(expectedWorld, s_lastValues, sizeof expectedWorld));
    EXPECT_TRUE(FlatTest::SameBits(world, gFRAME));

    before = s_nCalls;
    const FlatTest::Registers marked = FlatTest::Registers::Mark();
    DynamicObjectCarWheelMultLocalOpenGLMatrix(car, 1);
    ASSERT_EQ(before + 1, s_nCalls);
    EXPECT_EQ(gF16, s_pLastMatrix);
    EXPECT_EQ(0, memcmp(expectedLocal, s_lastValues, sizeof expectedLocal));
    EXPECT_EQ(0, memcmp(expectedLocal, gF16, sizeof expectedLocal));
    EXPECT_TRUE(FlatTest::SameRegisters(marked, FlatTest::Registers::Now()));

    for (const int i : { -1, FlatTest::k_nFlatCarWheels, 99 })
    {
        DynamicObjectCarWheelMultOpenGLMatrix(car, i);
        DynamicObjectCarWheelMultLocalOpenGLMatrix(car, i);
    }
    DynamicObjectCarWheelMultOpenGLMatrix(nullptr, 0);
    DynamicObjectCarWheelMultLocalOpenGLMatrix(nullptr, 0);
    EXPECT_EQ(before + 1, s_nCalls);
    EXPECT_EQ(0, memcmp(expectedLocal, gF16, sizeof expectedLocal));
    DynamicObjectCarRelease(&car);
}
