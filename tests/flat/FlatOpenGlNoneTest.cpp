// The i386 build has no OpenGL: DynamicObjectMultOpenGLMatrix does nothing at all, so gF16 stays as it was at load,
// zero, and the body is not touched. The car-wheel forms do nothing either.
#include "flat/FlatCarChecks.h"
#include "flat/FlatShapeChecks.h"
#include "flat/FlatTestValues.h"
#include "kq/kqflat.h"

TEST(FlatOpenGl, MultOpenGlMatrixDoesNothingWithoutOpenGl)
{
    KQ::DynamicObject body;
    body.SetFrame(KQ::MFrame(KQ::EulerAngles(0.3f, -0.5f, 1.2f).GetAsMat33(), KQ::Vec3(1.0f, 2.0f, 3.0f)));
    const KQ::MFrame frame = body.m_frame;
    DynamicObjectMultOpenGLMatrix(&body);
    for (float f : gF16)
        EXPECT_EQ(0u, FlatTest::BitsOf(f));
    EXPECT_TRUE(FlatTest::SameBits(frame, body.m_frame));
}

// Neither wheel form does anything either: gF16 stays zero and gFRAME is not built.
TEST(FlatOpenGl, TheWheelFormsDoNothingWithoutOpenGl)
{
    FlatTest::KeptWheelRegister keptWheel;
    KQ::DynamicObjectCar* car = FlatTest::NewFlatCar();
    ASSERT_NE(nullptr, car);
    car->SetFrame(KQ::MFrame(KQ::EulerAngles(0.3f, -0.5f, 1.2f).GetAsMat33(), KQ::Vec3(1.0f, 2.0f, 3.0f)));
    const std::vector<unsigned char> wheels = FlatTest::WheelBytes(*car);
    const FlatTest::Registers marked = FlatTest::Registers::Mark();
    for (int i = 0; i < FlatTest::k_nFlatCarWheels; ++i)
    {
        DynamicObjectCarWheelMultOpenGLMatrix(car, i);
        DynamicObjectCarWheelMultLocalOpenGLMatrix(car, i);
    }
    for (float f : gF16)
        EXPECT_EQ(0u, FlatTest::BitsOf(f));
    EXPECT_TRUE(FlatTest::SameRegisters(marked, FlatTest::Registers::Now()));
    EXPECT_EQ(wheels, FlatTest::WheelBytes(*car));
    DynamicObjectCarRelease(&car);
}
