// OpenGlMatrix.h
//
// The one platform call of the library: multiply the current OpenGL matrix by 16 floats in OpenGL order. The
// x86-64 build calls glMultMatrixf; the i386 build has no OpenGL and does nothing.
#pragma once

namespace KQ
{
void MultOpenGlMatrix(const float* pMatrix);
}
