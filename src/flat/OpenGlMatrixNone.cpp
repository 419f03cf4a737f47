// OpenGlMatrixNone.cpp
//
// The i386 build has no OpenGL: the matrix goes nowhere.
#include "flat/OpenGlMatrix.h"

namespace KQ
{
void MultOpenGlMatrix(const float*)
{
}
} // namespace KQ
