// OpenGlMatrix.cpp
//
// The x86-64 build: the host's current OpenGL context receives the matrix.
#include "flat/OpenGlMatrix.h"
#include <GL/gl.h>

namespace KQ
{
void MultOpenGlMatrix(const float* pMatrix)
{
    glMultMatrixf(pMatrix);
}
} // namespace KQ
