// OpenGlMatrixNone.cpp
//
// The i386 build has no OpenGL: the frame goes nowhere, and gF16 is not written.
#include "flat/OpenGlMatrix.h"

namespace KQ
{
void MultOpenGlMatrix(const MFrame&)
{
}
} // namespace KQ
