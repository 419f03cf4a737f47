// The x86-64 build's OpenGL matrix output. This program defines glMultMatrixf itself, so the library's call lands
// in a recorder instead of a driver: DynamicObjectMultOpenGLMatrix makes exactly one call, with gF16, which holds
// the body's current frame in OpenGL order; a null body makes none and leaves gF16.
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
