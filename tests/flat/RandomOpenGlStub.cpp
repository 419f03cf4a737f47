// RandomOpenGlStub.cpp
//
// The random program calls DynamicObjectMultOpenGLMatrix with no OpenGL context: on x86-64 this program defines
// glMultMatrixf itself, so that the library's call lands here rather than in a driver with nothing current.
#include <GL/gl.h>

extern "C" void glMultMatrixf(const GLfloat*)
{
}
