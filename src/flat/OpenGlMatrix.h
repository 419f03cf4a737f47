// OpenGlMatrix.h
//
// The one platform call of the library: multiply the host's current OpenGL matrix by a frame. The x86-64 build
// writes the frame into gF16 in OpenGL order and calls glMultMatrixf(gF16); the i386 build has no OpenGL and does
// nothing at all, gF16 included. The second form is for a frame the flat call builds in gFRAME: x86-64 copies it
// there whole first; i386 leaves gFRAME alone too.
#pragma once
#include "kq/maths/MFrame.h"

namespace KQ
{
void MultOpenGlMatrix(const MFrame& frame);
void MultOpenGlMatrixThroughGFrame(const MFrame& frame);
}
