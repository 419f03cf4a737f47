// OpenGlMatrixNone.cpp
//
// The i386 build has no OpenGL: the frame goes nowhere, and neither gF16 nor gFRAME is written.
#include "flat/OpenGlMatrix.h"

namespace KQ
{
void MultOpenGlMatrix(const MFrame&)
{
}

void MultOpenGlMatrixThroughGFrame(const MFrame&)
{
}
} // namespace KQ
