// The i386 build has no OpenGL: DynamicObjectMultOpenGLMatrix does nothing at all, so gF16 stays as it was at load,
// zero, and the body is not touched.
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
