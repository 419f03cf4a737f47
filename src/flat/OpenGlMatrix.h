// OpenGlMatrix.h
//
// The one platform call of the library: multiply the host's current OpenGL matrix by a frame. The x86-64 build
// writes the frame into gF16 in OpenGL order and calls glMultMatrixf(gF16); the i386 build has no OpenGL and does
// nothing at all, gF16 included.
#pragma once
#include "kq/maths/MFrame.h"

namespace KQ
{
void MultOpenGlMatrix(const MFrame& frame);
}
