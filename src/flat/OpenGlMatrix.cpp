// OpenGlMatrix.cpp
//
// The x86-64 build: the host's current OpenGL context receives the frame, through gF16.
#include "flat/OpenGlMatrix.h"
#include "kq/kqflat.h"
#include <GL/gl.h>

namespace KQ
{
void MultOpenGlMatrix(const MFrame& frame)
{
    frame.GetOpenGlMatrix(gF16);
    glMultMatrixf(gF16);
}

void MultOpenGlMatrixThroughGFrame(const MFrame& frame)
{
    gFRAME = frame;
    MultOpenGlMatrix(gFRAME);
}
} // namespace KQ
