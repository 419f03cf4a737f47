// FlatMat33.h
//
// What the flat matrix and frame functions share.
#pragma once
#include "kq/maths/Mat33.h"

namespace KQ
{
namespace Flat
{
// The elementary rotation by angle about axis 0, 1 or 2, as PreRotate applies it to the identity. Only the nine
// elements are written; any other axis leaves the matrix unchanged.
void InitialiseRotationAxis(Mat33& m, int axis, float angle);
} // namespace Flat
} // namespace KQ
